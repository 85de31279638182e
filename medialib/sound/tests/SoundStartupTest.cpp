// The sound library's start-up: the parameters and their settling, a machine
// without sound, the arena, the shutdown's peak use and reconfiguration.
#include "SoundTestSetup.h"

#include "base/core/PrintChannels.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Checks the sound library's life cycle, mostly on the fixture's headless device and 65536-byte
// arena. Settings can be changed before the start, and reading them back gives the settled values,
// not the ones written. Start hands over the arena and brings the library up; after that a new
// output rate waits for SndReconfigure. Several tests look past the calls into gSnd and the arena
// header, so they depend on that state's layout. The fixture forgets the settings before and after
// each test, which keeps one test's values out of the next.
TEST_F(SoundTest, WithoutASoundDeviceNothingStarts)
{
    // Replaces the headless device that SetUp chose, so the start meets the default backend with
    // VX_AUDIO_DEVICE set to none.
    AudioDeviceUseBackend(AUDIO_BACKEND_DEFAULT);
    setenv("VX_AUDIO_DEVICE", "none", 1);
    SndParams params;
    EXPECT_EQ(SndGetParams(&params), SND_ERR_NOT_READY);
    EXPECT_EQ(Start(), -9);
    EXPECT_EQ(SndIsReady(), SND_ERR_NOT_READY);
    EXPECT_EQ(SndArenaPeakPercent(), SND_ERR_NOT_READY);
    EXPECT_EQ(SndInit(ArenaBlock(), ArenaSize, SND_VERSION), SND_ERR_NOT_READY);
    // Begins at 1 so that the 0 checked below proves the failing call still wrote its answer.
    int available = 1;
    EXPECT_EQ(SndIsSpeakerModeAvailable(SND_SPEAKERS_STEREO, &available), SndMapError(SND_ERR_NOT_READY));
    EXPECT_EQ(available, 0);
    EXPECT_EQ(SndShutdown(), SND_ERR_NO_STARTUP);
    EXPECT_EQ(SndGetOutputDelay(), 0);
    // TearDown does not touch the environment, so a value left set would reach later tests in the
    // same process.
    unsetenv("VX_AUDIO_DEVICE");
}

TEST_F(SoundTest, TheControlPeriodSettlesBetween10And100Milliseconds)
{
    struct Case
    {
        // Only -1 asks for the default of 20; another negative such as -7 is clamped like any low
        // value, to 10.
        float Period;
        float Expected;
    } cases[] = {{-1.0f, 20.0f}, {5.0f, 10.0f}, {500.0f, 100.0f}, {35.0f, 35.0f}, {-7.0f, 10.0f}};
    SndParams params;
    for (const Case &k : cases)
    {
        ASSERT_EQ(SndGetParams(&params), SND_OK);
        params.Settable.ControlPeriod = k.Period;
        SndSetParams(&params);
        SndGetParams(&params);
        EXPECT_EQ(params.Settable.ControlPeriod, k.Expected) << k.Period;
    }
    // The last case left a period of 10, so the 20 read back must come from the rate: 1000 ms / 50
    // = 20 ms.
    SndSetControlRate(50.0f);
    SndGetParams(&params);
    EXPECT_EQ(params.Settable.ControlPeriod, 20.0f);
    SndSetControlRate(-1.0f);
    SndGetParams(&params);
    EXPECT_EQ(params.Settable.ControlPeriod, 20.0f);
}

TEST_F(SoundTest, AnOutputRateBeyondSixteenBitsIsStoredAs65535AndSettledToTheDevicesMaximum)
{
    EXPECT_EQ(SndSetOutputRate(1, 22050), SND_ERR_NOT_NOW);
    EXPECT_EQ(SndSetOutputRate(0, 70000), SND_OK);
    SndParams params;
    SndGetParams(&params);
    EXPECT_EQ(params.Settable.OutputRate, 48000);
    EXPECT_EQ(SndSetOutputRate(0, 8000), SND_OK);
    SndGetParams(&params);
    EXPECT_EQ(params.Settable.OutputRate, 11025);

    // While the library runs the value waits for the reconfiguration.
    SndSetOutputRate(0, 22050);
    ASSERT_EQ(Start(), SND_OK);
    EXPECT_EQ(SndSetOutputRate(0, 70000), SND_OK);
    // The pending field holds the value cut to 16 bits but not yet settled; the device's limit of
    // 48000 is applied by the reconfiguration.
    EXPECT_EQ(gSnd.PendingOutputRate, 65535);
    SndGetParams(&params);
    EXPECT_EQ(params.Settable.OutputRate, 22050);
    EXPECT_EQ(SndReconfigure(), SND_OK);
    SndGetParams(&params);
    EXPECT_EQ(params.Settable.OutputRate, 48000);
    SndOutputInfo info;
    SndGetOutputInfo(&info);
    // Half a second of frames at the new rate: 48000 / 2 = 24000.
    EXPECT_EQ(info.BufferFrames, 24000u);
}

TEST_F(SoundTest, SettlingKeepsSpeakersVoicesAndStreamsWithinTheDevice)
{
    UseDevice(44100, 0x3); // mono and stereo only
    SndParams params;
    ASSERT_EQ(SndGetParams(&params), SND_OK);
    EXPECT_EQ(params.Device.MaxSpeakerMode, 2);
    params.Settable.Speakers = 4;
    params.Settable.StreamChannels = 40;
    params.Settable.VoiceClassCount = 4;
    // Classes with a count of 0 are dropped and the rest move up in order: 0, 5, 0, 9 becomes 5, 9
    // with a class count of 2.
    params.Settable.VoiceClasses[0] = 0;
    params.Settable.VoiceClasses[1] = 5;
    params.Settable.VoiceClasses[2] = 0;
    params.Settable.VoiceClasses[3] = 9;
    params.Settable.DeviceOption = 7;
    SndSetParams(&params);
    SndGetParams(&params);
    EXPECT_EQ(params.Settable.Speakers, 2);
    EXPECT_EQ(params.Settable.ExtraChannels, 0);
    EXPECT_EQ(params.Settable.StreamChannels, 32);
    EXPECT_EQ(params.Settable.VoiceClassCount, 2);
    EXPECT_EQ(params.Settable.VoiceClasses[0], 5);
    EXPECT_EQ(params.Settable.VoiceClasses[1], 9);
    EXPECT_EQ(params.Settable.DeviceOption, 0);
    EXPECT_EQ(SndSetSpeakerMode(SND_SPEAKERS_QUAD), SND_ERR_NOT_NOW);
    EXPECT_EQ(SndSetSpeakerMode(SND_SPEAKERS_STEREO), SND_OK);
}

TEST_F(SoundTest, ArenaBlocksAreAlignedFirstFitAndAForeignPointerChangesNothing)
{
    ASSERT_EQ(Start(), SND_OK);
    SndLock();
    // Sizes round up to a multiple of 16, so 100 takes 112 bytes and 1 takes 16. The blocks lie
    // back to back, with no header between them.
    uint8_t *a = (uint8_t *)SndAlloc(100);
    uint8_t *b = (uint8_t *)SndAlloc(1);
    uint8_t *c = (uint8_t *)SndAlloc(64);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ((uintptr_t)a % 16, 0u);
    EXPECT_EQ(b, a + 112);
    EXPECT_EQ(c, b + 16);
    const std::vector<uint8_t> before(ArenaBlock(), ArenaBlock() + ArenaSize);
    int local = 0;
    // Three kinds of foreign pointer: one outside the arena, one inside a block but not at its
    // start, and one just past the arena. The buffer is 16 bytes longer than the arena and
    // alignment shifts the arena by at most 15, so the buffer's last byte is never part of it.
    SndFree(&local);
    SndFree(a + 16);
    SndFree(Arena.data() + Arena.size() - 1);
    EXPECT_EQ(std::memcmp(before.data(), ArenaBlock(), (size_t)ArenaSize), 0);
    // The freed gap is found first when the block fits.
    SndFree(a);
    EXPECT_EQ(SndAlloc(96), a);
    EXPECT_EQ(SndAlloc(ArenaSize), nullptr);
    SndUnlock();
}

TEST_F(SoundTest, TheShutdownAnswersTheArenasPeakUseInPercent)
{
    ASSERT_EQ(Start(), SND_OK);
    // What the start-up took (voice and bank tables, the mix frame), with
    // their table entries below the table top.
    const SndArenaHeader *header = (const SndArenaHeader *)gSnd.Arena;
    // LowestFree is a low-water mark, so the total less this mark is the most that was ever in use
    // at once.
    const uint32_t startUp = header->TotalSize - header->LowestFree;
    const int before = SndArenaPeakPercent();
    EXPECT_EQ(before, (int)((uint64_t)startUp * 100 / (uint32_t)ArenaSize));
    SndLock();
    // 32768 is already a multiple of 16, so no padding is added. It is half the arena, which lifts
    // the peak by about 50 points.
    void *big = SndAlloc(32768);
    ASSERT_NE(big, nullptr);
    SndFree(big);
    SndUnlock();
    // The big block and its table entry raised the mark; freeing it does not lower it.
    const int expected = (int)((uint64_t)(startUp + 32768 + 8) * 100 / (uint32_t)ArenaSize);
    EXPECT_EQ(SndArenaPeakPercent(), expected);
    // The peak has to be read before this call, because afterwards the library is down and a
    // second shutdown is an error.
    EXPECT_EQ(SndShutdown(), expected);
    EXPECT_EQ(SndIsReady(), SND_ERR_NOT_READY);
    EXPECT_EQ(SndShutdown(), SND_ERR_NO_STARTUP);
}

TEST_F(SoundTest, AStartUpWithoutArenaOrWithOneTooSmallFailsAndStaysDown)
{
    // Muted while the start-ups below fail on purpose. The fixture does not restore the channel,
    // so the test turns it on again itself.
    SysSetPrintChannel(PRINT_CH_ALERT, false);
    SndSetArena(0, nullptr, 409600);
    // SndStart answers with the mapped error, while SndInit below returns the plain code for the
    // same failure.
    EXPECT_EQ(SndStart(SND_VERSION), SndMapError(SND_ERR_NOTHING_FREE));
    EXPECT_EQ(SndIsReady(), SND_ERR_NOT_READY);
    EXPECT_EQ(SndInit(nullptr, 409600, SND_VERSION), SND_ERR_NOTHING_FREE);
    // Room for the header but not for the voice and bank tables.
    std::vector<uint8_t> small(256, 0xAB);
    // The 0xAB fill gives the start-up memory that is not zero, unlike the fixture's cleared
    // arena.
    EXPECT_EQ(SndInit(small.data(), (int)small.size(), SND_VERSION), SND_ERR_NOTHING_FREE);
    EXPECT_EQ(SndIsReady(), SND_ERR_NOT_READY);
    EXPECT_EQ(SndArenaPeakPercent(), SND_ERR_NOT_READY);
    SysSetPrintChannel(PRINT_CH_ALERT, true);
    // A proper arena then starts.
    EXPECT_EQ(Start(), SND_OK);
    EXPECT_EQ(SndIsReady(), 1);
}

TEST_F(SoundTest, ReconfiguringNeedsARunningLibraryWithNothingPlaying)
{
    EXPECT_EQ(SndReconfigure(), SND_ERR_NOT_NOW);
    ASSERT_EQ(Start(), SND_OK);
    SndOutputInfo info;
    SndGetOutputInfo(&info);
    EXPECT_EQ(info.BufferFrames, 22048u);
    SndSetOutputRate(0, 22050);
    SndSetVoiceCount(0, 64);
    int voices = 0;
    SndGetVoiceCount(0, &voices);
    EXPECT_EQ(voices, 64);

    // Marks a voice as playing directly in the table, without a real sound. The refused call must
    // leave the old buffer size in place, and the mark must be cleared before the next try.
    gSnd.VoiceTable[3].Active = 1;
    EXPECT_EQ(SndReconfigure(), SND_ERR_NOT_NOW);
    SndGetOutputInfo(&info);
    EXPECT_EQ(info.BufferFrames, 22048u);
    gSnd.VoiceTable[3].Active = 0;

    EXPECT_EQ(SndReconfigure(), SND_OK);
    SndGetOutputInfo(&info);
    EXPECT_EQ(info.BufferFrames, 11024u);
    EXPECT_EQ(gSnd.VoiceTableSize, 64);
    EXPECT_EQ(SndMixStep(3), 3);
}

// A hook is a plain function without arguments, so it can only count its runs in a variable
// outside the test.
int sServiceRuns;
void ServiceHook() { sServiceRuns++; }
void OtherHook() {}

TEST_F(SoundTest, ServiceHooksRunWhileTheLibraryRuns)
{
    sServiceRuns = 0;
    SndAddServiceHook(ServiceHook);
    EXPECT_EQ(SndService(), 0);
    ASSERT_EQ(Start(), SND_OK);
    SndAddServiceHook(ServiceHook);
    SndAddServiceHook(OtherHook);
    // ServiceHook was added both before and after the start, yet it counts once: two hooks run,
    // not three.
    EXPECT_EQ(SndService(), 2);
    EXPECT_EQ(sServiceRuns, 1);
    // The answer is the number of hooks left, so removing one that is already gone repeats the 1.
    EXPECT_EQ(SndRemoveServiceHook(OtherHook), 1);
    EXPECT_EQ(SndRemoveServiceHook(OtherHook), 1);
    EXPECT_EQ(SndRemoveServiceHook(ServiceHook), 0);
    EXPECT_EQ(SndService(), 0);
}

TEST_F(SoundTest, TheRandomGeneratorRepeatsFromItsSeedAndSpreadsWithinItsRange)
{
    SndParams params;
    SndGetParams(&params);
    params.Settable.RandomSeed = 1234;
    SndSetParams(&params);
    ASSERT_EQ(Start(), SND_OK);
    uint32_t first[8];
    for (uint32_t &v : first)
        v = SndRandom();
    // The seed is taken up at start-up and the settings outlive the shutdown, so the second start
    // gives the same eight numbers.
    SndShutdown();
    ASSERT_EQ(Start(), SND_OK);
    for (uint32_t v : first)
        EXPECT_EQ(SndRandom(), v);
    int below = 0, above = 0;
    for (int i = 0; i < 1000; i++)
    {
        const int32_t spread = RandomSpread(300);
        // The range is half open: -300 can occur, 300 cannot.
        EXPECT_GE(spread, -300);
        EXPECT_LT(spread, 300);
        below += spread < 0;
        above += spread > 0;
    }
    // An even spread puts about 500 of the 1000 draws on each side, so 300 leaves a wide margin.
    // With the fixed seed the counts do not vary between runs.
    EXPECT_GT(below, 300);
    EXPECT_GT(above, 300);
    EXPECT_EQ(RandomSpread(-5), 0);
}

} // namespace

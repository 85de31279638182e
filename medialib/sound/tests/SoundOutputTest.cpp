// The sound library's output: the probe, the ring's length, the tick grid,
// the write-ahead round the ring's end, stall recovery, the control clock and
// what the headless device plays.
#include "SoundTestSetup.h"

#include "base/core/SysThread.h"
#include "base/core/SysTicks.h"
#include "medialib/StreamReader.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{

TEST_F(SoundTest, TheRingHoldsHalfASecondInWholeBlocksOf16Frames)
{
    struct Case
    {
        int Rate;
        uint32_t Frames;
    } cases[] = {{44100, 22048}, {22050, 11024}, {11025, 5504}};
    for (const Case &k : cases)
    {
        SndForgetSettings();
        SndSetOutputRate(0, k.Rate);
        ASSERT_EQ(Start(), SND_OK);
        SndOutputInfo info;
        SndGetOutputInfo(&info);
        EXPECT_EQ(info.BufferFrames, k.Frames) << k.Rate;
        EXPECT_EQ(info.Channels, 2);
    }
}

TEST_F(SoundTest, TheProbeTakesTheDevicesRateAtMost44100And11025WhenItSaysNone)
{
    struct Case
    {
        uint32_t Reported;
        uint32_t Probed;
    } cases[] = {{0, 11025}, {48000, 44100}, {22050, 22050}};
    for (const Case &k : cases)
    {
        SndForgetSettings();
        UseDevice(k.Reported, 0x2B);
        SndParams params;
        ASSERT_EQ(SndGetParams(&params), SND_OK);
        AudioHeadlessStats stats;
        AudioHeadlessGetStats(&stats);
        EXPECT_EQ(stats.LastTrialRate, k.Probed) << k.Reported;
        EXPECT_EQ(params.Device.MaxSpeakerMode, 5);
    }
}

TEST_F(SoundTest, AStereoOnlyDeviceSettlesFourSpeakersToTwo)
{
    UseDevice(44100, 0x2);
    int available = 0;
    EXPECT_EQ(SndIsSpeakerModeAvailable(SND_SPEAKERS_QUAD, &available), SND_OK);
    EXPECT_EQ(available, 0);
    EXPECT_EQ(SndIsSpeakerModeAvailable(SND_SPEAKERS_STEREO, &available), SND_OK);
    EXPECT_EQ(available, 1);
    SndParams params;
    SndGetParams(&params);
    EXPECT_EQ(params.Device.MaxSpeakerMode, 2);
    params.Settable.Speakers = 4;
    SndSetParams(&params);
    SndGetParams(&params);
    EXPECT_EQ(params.Settable.Speakers, 2);
}

// Counts the frames each tick hands out.
std::vector<uint32_t> sTickFrames;
uint32_t sFramesThisTick;
void CountTick()
{
    sTickFrames.push_back(sFramesThisTick);
    sFramesThisTick = 0;
}
void CountFrames(int16_t *out, uint32_t frames, int channels, void *)
{
    std::memset(out, 0, (size_t)frames * (size_t)channels * 2);
    sFramesThisTick += frames;
}

TEST_F(SoundTest, TicksHandOutWholeBlocksThatAverage10Milliseconds)
{
    ASSERT_EQ(Start(), SND_OK);
    sTickFrames.clear();
    sFramesThisTick = 0;
    SndSetMixRoutine(CountFrames, nullptr);
    SndAddTickHook(CountTick);
    SndMixStep(150);
    // The first entry is the hook's first call (nothing before it); the last
    // tick may still be under way.
    ASSERT_GT(sTickFrames.size(), 102u);
    uint32_t total = 0;
    for (size_t i = 1; i <= 100; i++)
    {
        EXPECT_TRUE(sTickFrames[i] == 432 || sTickFrames[i] == 448) << i << ": " << sTickFrames[i];
        total += sTickFrames[i];
    }
    // A multiple of 16 frames a tick, the remainder carried: 441 a tick in the long run.
    EXPECT_NEAR((double)total, 44100.0, 15.0);
}

int sControlRuns;
void ControlTask(void *argument) { sControlRuns += *(int *)argument; }

TEST_F(SoundTest, TheControlListRunsWhenTheRoundedControlClockMoves)
{
    ASSERT_EQ(Start(), SND_OK); // control period 20 ms: every second tick
    int one = 1;
    SndTask task{nullptr, nullptr, ControlTask, &one};
    SndAddTask(&task);
    sControlRuns = 0;
    SndOutputInfo before, after;
    SndGetOutputInfo(&before);
    SndMixStep(60);
    SndGetOutputInfo(&after);
    const int ticks = (int)(after.TickCounter - before.TickCounter);
    ASSERT_GT(ticks, 40);
    // Every second tick, and once more where the clock wraps after 30.
    EXPECT_NEAR(sControlRuns, ticks / 2, 2);
    SndRemoveTask(&task);
    sControlRuns = 0;
    SndMixStep(10);
    EXPECT_EQ(sControlRuns, 0);
}

TEST_F(SoundTest, AWriteThatWrapsFillsTheRingsTailThenItsHead)
{
    ASSERT_EQ(Start(), SND_OK);
    const uint32_t ringBytes = 22048 * 4;
    for (int pass = 0; pass < 80; pass++)
    {
        AudioHeadlessResetStats();
        SndMixStep(1);
        AudioHeadlessStats stats;
        AudioHeadlessGetStats(&stats);
        if (stats.Locks < 2) continue;
        ASSERT_EQ(stats.Locks, 2u);
        EXPECT_EQ(stats.LockOffsets[0] + stats.LockBytes[0], ringBytes);
        EXPECT_EQ(stats.LockOffsets[1], 0u);
        SndOutputInfo info;
        SndGetOutputInfo(&info);
        EXPECT_EQ(stats.LockBytes[1], info.LastWritten * 4);
        EXPECT_GT(info.LastWritten, 0u);
        return;
    }
    FAIL() << "no pass wrote round the ring's end";
}

TEST_F(SoundTest, AWriteCursorStandingStillFor100PassesReopensTheDevice)
{
    UseDevice(48000, 0x2B, true);
    ASSERT_EQ(Start(), SND_OK);
    SndOutputInfo info;
    SndMixStep(100); // the first pass sees the cursor, 99 stalls follow
    SndGetOutputInfo(&info);
    EXPECT_EQ(info.Opens, 1u);
    SndMixStep(1);
    SndGetOutputInfo(&info);
    EXPECT_EQ(info.Opens, 2u);
    AudioHeadlessStats stats;
    AudioHeadlessGetStats(&stats);
    EXPECT_EQ(stats.Opens, 3u); // the probe's, the start-up's and the reopening
}

// A 441 Hz tone whose phase lives in the context, so each run starts it afresh.
void Tone(int16_t *out, uint32_t frames, int channels, void *context)
{
    uint32_t *phase = (uint32_t *)context;
    for (uint32_t f = 0; f < frames; f++, (*phase)++)
    {
        const int16_t v = (int16_t)(10000.0 * std::sin(2.0 * 3.14159265358979 * (*phase % 100) / 100.0));
        for (int c = 0; c < channels; c++)
            out[f * (uint32_t)channels + (uint32_t)c] = c == 0 ? v : (int16_t)-v;
    }
}

std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two seconds of game time handed over in 60 Hz frames.
std::vector<uint8_t> RecordTone(SoundTest &test, const std::string &path)
{
    SoundTest::UseDevice(48000, 0x2B, false, path.c_str());
    uint32_t phase = 0;
    if (test.Start() != SND_OK) return {};
    SndSetMixRoutine(Tone, &phase);
    for (int frame = 0; frame < 120; frame++)
        SndAdvanceTime(1.0f / 60.0f);
    SndShutdown();
    SndSetMixRoutine(nullptr, nullptr);
    return ReadFile(path);
}

TEST_F(SoundTest, TheHeadlessDevicePlays44100FramesPerSecondOfHandedTimeTheSameInEveryRun)
{
    const std::string dir = testing::TempDir();
    const std::string first = dir + "/sound_tone_a.wav", second = dir + "/sound_tone_b.wav";
    const std::vector<uint8_t> a = RecordTone(*this, first);
    SndForgetSettings();
    const std::vector<uint8_t> b = RecordTone(*this, second);
    ASSERT_EQ(a.size(), 44u + 88200u * 4u);
    EXPECT_EQ(a, b);
    uint32_t dataBytes;
    std::memcpy(&dataBytes, a.data() + 40, 4);
    EXPECT_EQ(dataBytes, 88200u * 4u);
    EXPECT_EQ(std::memcmp(a.data(), "RIFF", 4), 0);
    // The tone starts after the lead of silence and then plays on.
    const int16_t *samples = (const int16_t *)(a.data() + 44);
    EXPECT_EQ(samples[0], 0);
    int loud = 0;
    for (size_t i = 44100; i < 44100 + 200; i += 2)
        loud += std::abs(samples[i]) > 5000;
    EXPECT_GT(loud, 40);
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST_F(SoundTest, TheOutputDelayIsTheMixedSoundAheadOfThePlayCursor)
{
    ASSERT_EQ(Start(), SND_OK);
    SndMixStep(5);
    const int delay = SndGetOutputDelay();
    // Written to the lead ahead of the write cursor (45 ms at first, cut to 16-frame blocks).
    EXPECT_GE(delay, 40);
    EXPECT_LE(delay, 45);
}

// The passes already made each time the service ran.
std::vector<uint64_t> sServiceAtPass;
void NoteService() { sServiceAtPass.push_back(gSnd.PacedPasses); }

// On the headless device the service (which feeds the streams and starts
// their voices) runs once before each pass for handed time, the core's
// service alarm, whose clock keeps no step with the frames, leaves it alone,
// and the streams' file reads are waited for: what a stream plays then
// depends only on the time handed over.
TEST_F(SoundTest, OnAHeadlessDeviceTheServiceRunsBeforeEachHandedPassNotOnTheAlarm)
{
    SysInitMainThread();
    ASSERT_EQ(Start(), SND_OK);
    ASSERT_TRUE(SndServicedByHandedTime());
    EXPECT_TRUE(StreamReaderWaitsForReads()) << "stream file reads arrive in the service that asks";
    SndRegisterServiceTask();
    sServiceAtPass.clear();
    SndAddServiceHook(NoteService);
    for (int tick = 0; tick < 5; tick++)
    {
        SysAdvanceAlarmClock(1);
        SysPollAlarms();
    }
    EXPECT_TRUE(sServiceAtPass.empty()) << "the alarm ran the service " << sServiceAtPass.size() << " times";
    SndAdvanceTime(0.025f); // two whole passes
    SndAdvanceTime(0.005f); // and the third completes
    SndAdvanceTime(0.004f); // none
    EXPECT_EQ(sServiceAtPass, (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_EQ(gSnd.PacedPasses, 3u);
    SndRemoveServiceHook(NoteService);
    EXPECT_GE(SndShutdown(), 0);
    EXPECT_FALSE(SndServicedByHandedTime());
    EXPECT_FALSE(StreamReaderWaitsForReads());
}

// A clock gone wrong hands over far more than a frame: the passes for one call
// stop at a second of game time (100 passes), whatever it claims, and the
// time beyond is dropped, not made up later.
TEST_F(SoundTest, OneHandingOverMakesAtMostASecondOfPasses)
{
    ASSERT_EQ(Start(), SND_OK);
    ASSERT_TRUE(SndServicedByHandedTime());
    const struct
    {
        float Seconds;
        uint64_t Passes;  // made by this call
    } cases[] = {{429287.0f, 100}, {std::numeric_limits<float>::infinity(), 100}, {1.0f, 100},
                 {0.5f, 50},       {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Seconds);
        const uint64_t before = gSnd.PacedPasses;
        SndAdvanceTime(c.Seconds);
        EXPECT_EQ(gSnd.PacedPasses - before, c.Passes);
    }
    EXPECT_GE(SndShutdown(), 0);
}

// On a device that plays by itself (SDL's dummy driver here) the mixing
// thread makes its passes by the system clock, without handed time.
TEST_F(SoundTest, OnARealDeviceTheMixingThreadWritesAheadByItself)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioDeviceUseBackend(AUDIO_BACKEND_SDL);
    ASSERT_EQ(Start(), SND_OK);
    SndOutputInfo info{};
    for (int wait = 0; wait < 300 && info.TickCounter < 20; wait++)
    {
        PlatformSleep(10);
        SndGetOutputInfo(&info);
    }
    EXPECT_GE(info.TickCounter, 20u);
    const int delay = SndGetOutputDelay();
    EXPECT_GT(delay, 0);
    EXPECT_LT(delay, 500); // within the ring
    EXPECT_GE(SndShutdown(), 0);
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace

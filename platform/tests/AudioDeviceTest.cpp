// The audio device: the backend chosen by the environment and the clock, the
// headless ring's locks round its end, and its cursor moving only with handed time.
#include <gtest/gtest.h>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

#include <cstdlib>
#include <string>

namespace
{

// Opens audio devices through each backend and drives their rings by the lock, play, status and
// cursor calls. The choice of backend hangs on process-wide state, namely AudioDeviceUseBackend,
// environment variables and the clock, so a test sets what it depends on first and undoes it at
// the end. The headless device moves only by AudioDeviceAdvance, which allows exact cursor checks;
// the SDL device plays by itself and has to be polled.
TEST(AudioDeviceTest, TheEnvironmentAndTheClockChooseTheBackend)
{
    AudioDeviceUseBackend(AUDIO_BACKEND_DEFAULT);
    const struct
    {
        const char *Value;
        bool Virtual;
        AudioBackendKind Kind;
    } cases[] = {{"none", false, AUDIO_BACKEND_NONE},       {"headless", false, AUDIO_BACKEND_HEADLESS},
                 {"sdl", true, AUDIO_BACKEND_SDL},          {nullptr, true, AUDIO_BACKEND_HEADLESS},
                 {nullptr, false, AUDIO_BACKEND_SDL}};
    for (const auto &k : cases)
    {
        if (k.Value != nullptr) setenv("VX_AUDIO_DEVICE", k.Value, 1);
        else unsetenv("VX_AUDIO_DEVICE");
        if (k.Virtual) PlatformUseVirtualClock(100);
        EXPECT_EQ(AudioDeviceChosenBackend(), k.Kind) << (k.Value ? k.Value : "unset") << " virtual " << k.Virtual;
        PlatformUseRealClock();
    }
    setenv("VX_AUDIO_DEVICE", "none", 1);
    AudioDevice *device = nullptr;
    EXPECT_EQ(AudioDeviceOpen(&device), AUDIO_ERR_NO_DEVICE);
    EXPECT_EQ(device, nullptr);
    unsetenv("VX_AUDIO_DEVICE");
}

// SDL audio that opens no device, chosen by the environment or by default:
// the headless device serves in its place, and the run says so once.
TEST(AudioDeviceTest, SdlThatCannotOpenFallsBackToTheHeadlessDeviceAndSaysSo)
{
    // SDL has no driver of this name, so opening fails even on a machine with sound hardware.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioDeviceUseBackend(AUDIO_BACKEND_DEFAULT);
    AudioHeadlessSetOptions(nullptr);
    const char *const choices[] = {"sdl", nullptr};
    // The order of the rounds matters: the notice comes once per process, so the first round
    // expects it and the second expects silence. An earlier fallback in the same process would
    // already have used it up.
    for (int i = 0; i < 2; i++)
    {
        const char *choice = choices[i];
        SCOPED_TRACE(choice != nullptr ? choice : "unset");
        if (choice != nullptr) setenv("VX_AUDIO_DEVICE", choice, 1);
        else unsetenv("VX_AUDIO_DEVICE");
        // The choice is still SDL here; the headless device takes over only inside
        // AudioDeviceOpen.
        ASSERT_EQ(AudioDeviceChosenBackend(), AUDIO_BACKEND_SDL);
        testing::internal::CaptureStderr();
        AudioDevice *device = nullptr;
        const int result = AudioDeviceOpen(&device);
        // The capture ends before the first assertion, so a failing one cannot leave stderr
        // redirected.
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(result, AUDIO_OK);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(AudioDeviceKind(device), AUDIO_BACKEND_HEADLESS);
        EXPECT_EQ(AudioDeviceCreateRing(device, 2, 44100, 1000), AUDIO_OK);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix. SDL's own reason follows it and is not compared.
        if (i == 0)
            EXPECT_EQ(said.rfind("audio device: SDL audio cannot open (", 0), 0u) << said;
        else
            EXPECT_EQ(said, "") << "said once";
        if (i == 0)
            EXPECT_NE(said.find("); the headless device plays in its place, and no sound is heard\n"), std::string::npos)
                << said;
        AudioDeviceClose(device);
    }
    unsetenv("VX_AUDIO_DEVICE");
    unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioDeviceTest, TheHeadlessRingLocksInTwoPiecesRoundItsEndAndPlaysOnlyHandedTime)
{
    AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
    AudioHeadlessSetOptions(nullptr);
    AudioDevice *device = nullptr;
    ASSERT_EQ(AudioDeviceOpen(&device), AUDIO_OK);
    EXPECT_TRUE(AudioDeviceIsPaced(device));
    // Three channels are refused, while the stereo ring below is accepted.
    EXPECT_EQ(AudioDeviceTryFormat(device, 3, 44100), AUDIO_ERR_FAILED);
    ASSERT_EQ(AudioDeviceCreateRing(device, 2, 44100, 1000), AUDIO_OK);

    void *first, *second;
    uint32_t firstBytes, secondBytes;
    // The ring is 1000 frames of 4 bytes, 4000 in all. From 3600 there are 400 bytes to the end,
    // and the other 400 continue at the start.
    ASSERT_EQ(AudioDeviceLock(device, 3600, 800, &first, &firstBytes, &second, &secondBytes), AUDIO_OK);
    EXPECT_EQ(firstBytes, 400u);
    EXPECT_EQ(secondBytes, 400u);
    // The second piece begins at the ring's first byte, so the first lies 3600 bytes after it.
    EXPECT_EQ((uint8_t *)first - (uint8_t *)second, 3600);
    AudioDeviceUnlock(device, first, firstBytes, second, secondBytes);
    // Offset 4000 is one past the last byte, and offset 2 in the next call falls inside a frame;
    // both are refused.
    EXPECT_EQ(AudioDeviceLock(device, 4000, 4, &first, &firstBytes, &second, &secondBytes), AUDIO_ERR_FAILED);
    EXPECT_EQ(AudioDeviceLock(device, 2, 4, &first, &firstBytes, &second, &secondBytes), AUDIO_ERR_FAILED);

    // Starting at 1 shows that the zero checked below was written by the call.
    uint32_t play = 1, write = 1, status = 0;
    AudioDeviceAdvance(device, 300); // stopped: nothing moves
    AudioDeviceGetCursors(device, &play, &write);
    EXPECT_EQ(play, 0u);
    ASSERT_EQ(AudioDevicePlay(device), AUDIO_OK);
    AudioDeviceGetStatus(device, &status);
    EXPECT_EQ(status, (uint32_t)AUDIO_STATUS_PLAYING);
    AudioDeviceAdvance(device, 300);
    // 300 + 800 = 1100 frames go once round the 1000 and end at frame 100, byte 400. Had the 300
    // handed over while stopped counted, it would be frame 400.
    AudioDeviceAdvance(device, 800);
    AudioDeviceGetCursors(device, &play, &write);
    EXPECT_EQ(play, 100u * 4u);
    EXPECT_EQ(write, play);
    AudioDeviceClose(device);
    AudioDeviceUseBackend(AUDIO_BACKEND_DEFAULT);
}

} // namespace

namespace
{

// SDL's dummy driver plays without sound hardware: its callback pulls from
// the ring in real time.
TEST(AudioDeviceTest, TheSdlBackendPullsFramesOutOfTheRing)
{
    // Set before the device is opened, because SDL picks its driver when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioDeviceUseBackend(AUDIO_BACKEND_SDL);
    AudioDevice *device = nullptr;
    ASSERT_EQ(AudioDeviceOpen(&device), AUDIO_OK);
    EXPECT_EQ(AudioDeviceKind(device), AUDIO_BACKEND_SDL);
    EXPECT_FALSE(AudioDeviceIsPaced(device));
    EXPECT_EQ(AudioDeviceTryFormat(device, 2, 44100), AUDIO_OK);
    ASSERT_EQ(AudioDeviceCreateRing(device, 2, 44100, 22048), AUDIO_OK);
    uint32_t status = 0, play = 0, write = 0;
    AudioDeviceGetStatus(device, &status);
    // Only the playing bit is checked before the start; after it the whole status must equal that
    // bit.
    EXPECT_EQ(status & AUDIO_STATUS_PLAYING, 0u);
    ASSERT_EQ(AudioDevicePlay(device), AUDIO_OK);
    AudioDeviceGetStatus(device, &status);
    EXPECT_EQ(status, (uint32_t)AUDIO_STATUS_PLAYING);
    // Waits at most 200 times 10 ms, about two seconds, and stops as soon as the cursor has moved.
    // The ring holds about half a second, so a poll this often sees the cursor long before it
    // wraps.
    for (int wait = 0; wait < 200 && play == 0; wait++)
    {
        PlatformSleep(10);
        AudioDeviceGetCursors(device, &play, &write);
    }
    EXPECT_GT(play, 0u);
    // The cursor counts bytes, and whole stereo frames of 4 bytes are taken, so it stays a
    // multiple of 4.
    EXPECT_EQ(play % 4, 0u);
    AudioDeviceClose(device);
    AudioDeviceUseBackend(AUDIO_BACKEND_DEFAULT);
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace

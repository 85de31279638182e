// The audio manager: the pacing of its frame work, pauses and resumes by
// reason, and the split of the front-end sound ids.
#include "audio/AudioManager.h"
#include "audio/AudioRandom.h"
#include "audio/banks/BankLoader.h"
#include "audio/frontend/FrontEndSounds.h"
#include "audio/music/MusicPathController.h"
#include "audio/states/SoundStates.h"
#include "audio/streams/StreamManager.h"
#include "audio/tests/AudioTestSetup.h"
#include "medialib/sound/sources/SampleSource.h"
#include "base/bRandom.h"
#include "cars/ride/DriverInfo.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"

using namespace audiotest;

namespace
{

int sCallbacks;
void CountCallback(int32_t) { sCallbacks++; }

// Gives each test an unpaused audio manager with idle music and streams set up in mode 1, so that
// both channels exist for the pause checks.
class AudioManagerTest : public AudioTest
{
  public:
    void SetUp() override
    {
        AudioTest::SetUp();
        M = TheAudioManager;
        M->Paused = M->PausedFlag = M->SystemPausePending = M->SystemPauseNested = 0;
        M->Music->State = 0;
        M->Streams->Setup(1);
        sCallbacks = 0;
    }
    void TearDown() override
    {
        M->Streams->StopAll();
        M->Paused = M->PausedFlag = M->SystemPausePending = M->SystemPauseNested = 0;
        // Some tests end with the front end still loaded, so it is unloaded here when present.
        if (M->FeFrontEnd != nullptr) M->UnloadFrontEnd();
    }
    AudioManager *M = nullptr;
};

TEST_F(AudioManagerTest, ASecondUpdateWithin15MsOnlyPollsTheBankLoader)
{
    // Puts the last paced frame at the current clock, so the first update below is 16 ms after it
    // and runs.
    M->LastUpdateMs = M->ClockMs;
    const float before = M->RunTime;
    M->Update(0.016f);
    EXPECT_FLOAT_EQ(M->RunTime, before + 0.016f);
    M->Update(0.010f);
    // Only 10 ms have passed since the paced frame, so the run time stands still.
    EXPECT_FLOAT_EQ(M->RunTime, before + 0.016f);
    M->Update(0.010f);  // 20 ms since the last paced frame
    // The frame adds its own 10 ms only: 16 + 10 = 26, and the skipped update's time is not made
    // up.
    EXPECT_FLOAT_EQ(M->RunTime, before + 0.026f);
}

TEST_F(AudioManagerTest, PausesAndResumesByReason)
{
    RaceCoordinator coordinator;
    RaceCoordinator *saved = TheRaceCoordinator;
    // The global points at a local object, so it must be put back before the test returns.
    TheRaceCoordinator = &coordinator;

    // A window deactivation during a game pause: its resume leaves the game pause.
    M->Pause(1, false);
    M->Pause(-1, true);
    M->Resume(-1);
    EXPECT_EQ(M->Paused, 1);
    EXPECT_EQ(M->Music->State, MUSIC_STATE_PAUSE);
    M->Resume(1);
    EXPECT_EQ(M->Paused, 0);
    EXPECT_EQ(M->Music->State, MUSIC_STATE_PLAYING);  // resumed

    // Reason 13 keeps music and streams going, and the states get no time.
    M->Pause(13, false);
    EXPECT_EQ(M->Paused, 1);
    EXPECT_EQ(M->Music->State, MUSIC_STATE_PLAYING);
    EXPECT_EQ(M->Streams->Speech->PausedByManager, 0);
    EXPECT_EQ(M->Streams->Scene->PausedByManager, 0);
    SndStateManager *main = M->StateManagers[0];
    main->Active = 1;
    const float elapsed = main->Elapsed;
    // Moving the last update back 20 ms takes the next one past the 15 ms pacing, so an unchanged
    // Elapsed comes from the pause and not from a skipped frame.
    M->LastUpdateMs = M->ClockMs - 20.0f;
    M->Update(0.02f);
    EXPECT_EQ(main->Elapsed, elapsed);
    M->Resume(1);

    // Resume(2) after Pause(18): the music stays as it was, the streams resume.
    M->Music->State = MUSIC_STATE_PAUSE;
    // Marks both channels as paused, so the zeros checked below show that Resume(2) really reached
    // the streams.
    M->Streams->PauseAll();
    M->Pause(18, false);
    M->Resume(2);
    EXPECT_EQ(M->Music->State, MUSIC_STATE_PAUSE);
    EXPECT_EQ(M->Streams->Speech->PausedByManager, 0);
    EXPECT_EQ(M->Streams->Scene->PausedByManager, 0);
    TheRaceCoordinator = saved;
}

TEST_F(AudioManagerTest, FrontEndIdsSplitBetweenTheTwoStates)
{
    M->LoadFrontEnd(CountCallback, 7);
    EXPECT_EQ(sCallbacks, 1);  // the front end's loader calls back at once
    ASSERT_NE(M->FeFrontEnd, nullptr);
    // Id 94 is returned as it came but creates no instance, which the next check confirms.
    EXPECT_EQ(M->PlayFrontEndSound(94), 94);
    EXPECT_TRUE(CreatedInstances().empty());
    // Id 23 reaches the front-end sample as 0, while id 4 reaches the common sample unchanged.
    M->PlayFrontEndSound(23);
    M->PlayFrontEndSound(4);
    const std::vector<Created> fe = CreatedOf("PlayFrontEndSample"), common = CreatedOf("PlayCommonSample");
    ASSERT_EQ(fe.size(), 1u);
    EXPECT_EQ(fe[0].Words[0], 0);
    ASSERT_EQ(common.size(), 1u);
    EXPECT_EQ(common[0].Words[0], 4);
    EXPECT_EQ(common[0].Words[2], 4096);
}

TEST_F(AudioManagerTest, EachBankListDrawsAFreshSpeechSeedFromTheAudioSequence)
{
    // Taken before any audio draw, to show at the end that the audio sequence is separate from the
    // world's.
    const unsigned int world = bGetRandomSeed();
    SeedAudioRandom(1234);
    M->LoadFrontEnd(nullptr, 0);
    const int32_t first = M->SpeechSeed;
    M->UnloadFrontEnd();
    M->LoadFrontEnd(nullptr, 0);
    // Drawn without seeding again, so it is the next value of the sequence and must differ from
    // the first.
    const int32_t second = M->SpeechSeed;
    EXPECT_NE(first, second);
    EXPECT_GE(first, 0);
    // Seeding with the same number restarts the sequence, so the next load draws the first seed
    // again.
    SeedAudioRandom(1234);
    M->UnloadFrontEnd();
    M->LoadFrontEnd(nullptr, 0);
    EXPECT_EQ(M->SpeechSeed, first);  // the same sequence gives the same seed
    EXPECT_EQ(bGetRandomSeed(), world);  // the world's sequence never moves
}

TEST_F(AudioManagerTest, TheSoundDriverRegistersTheLayer3Sources)
{
    ASSERT_NE(M->Driver, nullptr);
    // The second argument picks the source here: 1 finds the one-shot source and 0 the streamed
    // one.
    EXPECT_EQ(FindSourceCodec(SND_CODEC_LAYER3, 1, 0)->Create, CreateLayer3OneShotSource);
    EXPECT_EQ(FindSourceCodec(SND_CODEC_LAYER3, 0, 0)->Create, CreateLayer3StreamedSource);
}

TEST_F(AudioManagerTest, WithAudioOffNothingLoadsAndTheLoaderStillCallsBack)
{
    AudioEnabledSetting = 0;
    LoadFrontEndAudio(CountCallback, 0);
    LoadInGameAudio(CountCallback, 0);
    EXPECT_EQ(M->PlayFrontEndSound(23), 0);
    AudioEnabledSetting = 1;
    // One callback from each loader: a caller waiting for the load to finish is answered even
    // though nothing was loaded.
    EXPECT_EQ(sCallbacks, 2);
    EXPECT_EQ(M->FeFrontEnd, nullptr);
    EXPECT_TRUE(CreatedInstances().empty());
}

TEST_F(AudioManagerTest, ARaceOfTwoLocalPlayersIsASharedScreen)
{
    const struct
    {
        // The screen is shared when two drivers are of kind 1, wherever they stand: {1, 2, 2} has
        // one and gives 0, while {1, 2, 1} and {2, 1, 1} have two and give 1.
        int Kinds[3];
        int Count;
        int32_t Shared;
    } cases[] = {{{1, 2, 2}, 3, 0}, {{1, 2, 1}, 3, 1}, {{2, 1, 1}, 3, 1}};
    for (const auto &c : cases)
    {
        TheRaceParameters.SetDefaults();
        TheRaceParameters.ClearDrivers();
        for (int i = 0; i < c.Count; i++)
            ASSERT_TRUE(TheRaceParameters.AddDriver(DriverInfo(i + 1, c.Kinds[i], nullptr, "Two", 0, 0)));
        LoadInGameAudio(nullptr, 0);
        EXPECT_EQ(M->SecondPlayerPresent, c.Shared) << c.Kinds[0] << c.Kinds[1] << c.Kinds[2];
        // The second player's car state must exist exactly when the screen is shared.
        EXPECT_EQ(M->PlayerCarState(1) != nullptr, c.Shared != 0);
        // Released after each case, so the next one loads its race audio from a fresh start.
        M->ReleaseRaceSounds();
        UnloadInGameAudio();
    }
    // The race parameters and this flag are shared with other tests, so they go back to their
    // defaults.
    M->SecondPlayerPresent = 0;
    TheRaceParameters.ClearDrivers();
    TheRaceParameters.SetDefaults();
}

} // namespace

// The interface sound objects: linking into the channels they serve, the
// scene-stream object's start, button-through and backup cleanup, and the
// front-end sounds' silence between two interface objects.
#include "audio/frontend/FrontEndSounds.h"
#include "audio/frontend/SFXObj_FEHUD.h"
#include "audio/states/SoundStates.h"
#include "audio/tests/streams/StreamTestSetup.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "race/coordinator/RaceCoordinator.h"
#include "tools/DemoSceneData.h"

using namespace streamtest;

namespace
{

class InterfaceObjectsTest : public StreamTest
{
  public:
    void SetUp() override
    {
        StreamTest::SetUp();
        LinkObjects();
        SavedCoordinator = TheRaceCoordinator;
        SavedTicks = gWorldTime.Ticks4000;
    }
    void TearDown() override
    {
        TheRaceCoordinator = SavedCoordinator;
        gWorldTime.Ticks4000 = SavedTicks;
        StreamTest::TearDown();
    }
    StreamChannel *Scene() const { return S->Scene; }
    StreamChannel *Speech() const { return S->Speech; }

    // Serves the scene channel until its request's data is there, running its update.
    bool Prepare()
    {
        for (int i = 0; i < 10000; i++)
        {
            S->Update();
            SndService();
            if (Scene()->DataReady())
            {
                S->Update();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    RaceCoordinator *SavedCoordinator = nullptr;
    int32_t SavedTicks = 0;
};

TEST_F(InterfaceObjectsTest, ObjectsLinkIntoTheirChannelsAndUnlinkWhenTheyGo)
{
    EXPECT_EQ(Speech()->VolumeSource, SpeechObject);
    EXPECT_EQ(Scene()->VolumeSource, SceneObject);
    EXPECT_EQ(Scene()->AllowedKind, 1);
    EXPECT_EQ(Scene()->Backup, Speech()->Stream) << "in a race the speech stream backs the scene up";
    EXPECT_EQ(SceneObject->Cleaned, 1);
    // An object that is no longer linked leaves the newer link alone.
    SFXObj_Speech second;
    second.Init();
    delete SpeechObject;
    SpeechObject = nullptr;
    EXPECT_EQ(Speech()->VolumeSource, &second);
    delete SceneObject;
    SceneObject = nullptr;
    EXPECT_EQ(Scene()->VolumeSource, nullptr);
}

// The demo's intro scene asks for its soundtrack by its own name, as the scene loader does: the
// name is an intro key, so its stream is chosen, prepared and played (an unknown name is
// reported and nothing is queued).
TEST_F(InterfaceObjectsTest, TheDemoIntroScenesOwnNameQueuesItsSoundtrack)
{
    EXPECT_EQ(TheAudioManager->PlayEventStream(2, bStringHash("DemoSceneWithoutSound"), 0, nullptr, 0), 0);
    EXPECT_TRUE(Said("NO MATCHING NIS HASHID"));
    ASSERT_EQ(TheAudioManager->PlayEventStream(2, bStringHash(DEMO_INTRO_SCENE_NAME), 0, nullptr, 0), 1);
    ASSERT_TRUE(Prepare());
    TheAudioManager->SetNISReady();
    SceneObject->Update(0.0f);
    EXPECT_TRUE(Plays(Scene()->Stream)) << "the intro's soundtrack plays";
}

TEST_F(InterfaceObjectsTest, AnIntroSceneStartsWhenReadyAndASkipWaitsForTheButtonThrough)
{
    ASSERT_EQ(TheAudioManager->PlayEventStream(2, bStringHash("IntroNis01"), 1, nullptr, 0), 1);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(gNISAudioReady, 1) << "the ready callback ran";
    SceneObject->Update(0.0f);
    EXPECT_FALSE(Plays(Scene()->Stream)) << "the scene is not ready yet";
    TheAudioManager->SetNISReady();
    SceneObject->Update(0.0f);
    EXPECT_TRUE(Plays(Scene()->Stream)) << "the scene's stream plays";
    EXPECT_EQ(SceneObject->Cleaned, 0);
    ASSERT_NE(Scene()->Queued, nullptr);
    EXPECT_EQ(Scene()->Queued->Kind, STREAM_KIND_BACKUP) << "the button-through is queued behind an intro";
    EXPECT_TRUE(Said("Queue Button THrough"));

    // A skip before the button-through is prepared changes nothing. (Its readiness is told by the
    // channels' update, which does not run between the queue and the skip, however fast the read.)
    TheAudioManager->RequestNISSkip();
    ASSERT_EQ(gNISButtonThroughReady, 0);
    SceneObject->Update(0.0f);
    EXPECT_TRUE(Plays(Scene()->Stream));
    EXPECT_FALSE(Plays(Speech()->Stream));

    for (int i = 0; i < 10000 && gNISButtonThroughReady == 0; i++)
    {
        SndService();
        S->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(gNISButtonThroughReady, 1);
    SceneObject->Update(0.0f);
    EXPECT_TRUE(Scene()->Stream->IsFree()) << "the scene's stream stops";
    EXPECT_TRUE(Plays(Speech()->Stream)) << "the button-through plays on the backup";
    EXPECT_EQ(Scene()->BackupPlaying, 1);

    TheAudioManager->NISStreamStatus(false);
    EXPECT_EQ(Scene()->BackupPlaying, 0) << "over once the scene's stream has stopped";
    EXPECT_EQ(SceneObject->Cleaned, 1);
    EXPECT_EQ(Scene()->Queued, nullptr);
    EXPECT_TRUE(Said("Cleaningup Backup Stream NIS IS OVER"));
}

TEST_F(InterfaceObjectsTest, TheBackupStreamIsCleanedInTheCountdownOrAtFifteenSeconds)
{
    struct Case
    {
        int CoordinatorState;
        bool SpeechPlays;
        float Seconds;
        int Cleaned;
    } cases[] = {
        {3, false, 5.0f, 1},   // in the countdown once the speech is quiet
        {3, true, 5.0f, 0},    // not while the speech plays
        {4, false, 5.0f, 0},   // left the countdown: waits
        {4, false, 14.9f, 0},
        {4, true, 15.0f, 1},   // cleaned at 15 s
        {2, true, 20.0f, 1},
    };
    RaceCoordinator coordinator;
    TheRaceCoordinator = &coordinator;
    for (const Case &c : cases)
    {
        coordinator.State = c.CoordinatorState;
        gWorldTime.Ticks4000 = (int32_t)(c.Seconds * 4000.0f);
        Speech()->Stream->Stop();
        if (c.SpeechPlays)
            ASSERT_GE(SndStreamQueue(Speech()->Stream->Channel, -1, Speech()->FileName, 0), 0);
        Scene()->BackupPlaying = 1;
        SceneObject->Cleaned = 0;
        SceneObject->Update(0.0f);
        EXPECT_EQ(SceneObject->Cleaned, c.Cleaned) << c.CoordinatorState << " at " << c.Seconds;
        EXPECT_EQ(Scene()->BackupPlaying, c.Cleaned == 1 ? 0 : 1);
        EXPECT_EQ(SceneObject->RaceInState2, c.CoordinatorState == 2 ? 1 : 0);
    }
}

class FrontEndInterfaceTest : public audiotest::AudioTest
{
};

TEST_F(FrontEndInterfaceTest, FrontEndSoundsAreSilentBetweenTwoInterfaceObjects)
{
    AudioManager *m = TheAudioManager;
    m->LoadFrontEnd(nullptr, 0);
    ASSERT_NE(m->FeFrontEnd->VolumeSource, nullptr);
    const size_t before = audiotest::CreatedOf("PlayFrontEndSample").size();
    m->FeFrontEnd->PlayById(3);
    const size_t played = audiotest::CreatedOf("PlayFrontEndSample").size();
    ASSERT_EQ(played, before + 1);

    SndStateManager *main = m->StateManagers[SND_KIND_MAIN];
    main->DestroyAll();
    EXPECT_EQ(m->FeFrontEnd->VolumeSource, nullptr);
    EXPECT_EQ(m->FeCommon->VolumeSource, nullptr);
    EXPECT_EQ(m->FeFrontEnd->PlayById(3), 0);
    EXPECT_EQ(audiotest::CreatedOf("PlayFrontEndSample").size(), played) << "no sound without the interface object";

    main->CreateStates(m->Mode);
    main->Start();
    ASSERT_NE(m->FeFrontEnd->VolumeSource, nullptr);
    m->FeFrontEnd->PlayById(3);
    EXPECT_EQ(audiotest::CreatedOf("PlayFrontEndSample").size(), played + 1);
}

} // namespace

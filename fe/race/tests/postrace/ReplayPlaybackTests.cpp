// The replay opened after a race, on a real recording: it keeps the present, plays the race's last
// seconds again up to the race's end, holds there, and on leaving puts the world back as it stood
// when the replay opened, with the coordinator back in the post-race state.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "fe/race/postrace/PostRaceMenu.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "fe/race/postrace/ReplayMenu.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "race/RaceLinks.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/replay/ReplayLinks.h"
#include "race/replay/ReplayManager.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"

namespace
{

// The game state of this test: the world clock and one value that every world step moves on by
// its time step, so a frame stepped twice or skipped shows in it.
uint32_t sWorld;
std::vector<uint32_t> sFrontEnd;

void SnapshotWorld(SnapshotStream *stream)
{
    gWorldTime.Serialize(stream);
    stream->Value32(&sWorld);
}

class ReplayPlaybackTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SavedReplay = gReplayLinks;
        SavedAudio = gRaceAudioLinks;
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        gWorldTime.Reset();
        gWorldTime.FrameCounter = 500;
        TheFrameClock.RealTime4000 = 0;
        sWorld = 1;
        sFrontEnd.clear();
        InstallReplayMenuLinks();
        gReplayLinks.SnapshotRaceCoordinator = SnapshotWorld;
        gReplayLinks.SendFrontEndMessage = [](uint32_t m) { sFrontEnd.push_back(m); };
        gRaceAudioLinks.Pause = [](int) {};
        TheRaceCoordinator = &Rc;
        TheReplayManager = &Rm;
        Rc.PostRaceScenePending = 0;
        SetReplayReturnPackage(POSTRACE_MENU_PACKAGE);
    }
    void TearDown() override
    {
        TheReplayManager = nullptr;
        TheRaceCoordinator = nullptr;
        gReplayLinks = SavedReplay;
        gRaceAudioLinks = SavedAudio;
        TheRaceParameters.SetDefaults();
        gWorldTime.Reset();
    }

    // One frame of the main loop: the coordinator's messages and update, the replay menu, then the
    // world step unless the coordinator is loading or the replay holds the world. True when the
    // world stepped.
    bool Frame()
    {
        FrameBeforeWorld();
        return WorldStep();
    }
    void FrameBeforeWorld()
    {
        Rc.DispatchMessages();
        Rc.PostMessage(RCMSG_UPDATE, 0);
        ReplayUpdate();
        TheFrameClock.RealTime4000 += 40;
    }
    bool WorldStep()
    {
        if (Rc.State == RCSTATE_LOADING) return false;
        Rm.Update();
        if (Rm.Frozen)
        {
            Rm.PostUpdate();
            return false;
        }
        const float dt = Rm.GetReplayTimeStep(0.01f);
        sWorld = sWorld * 33u + (uint32_t)(dt * 1800.0f + 0.5f);
        Rm.CheckWorldChecksum((uint8_t)(sWorld ^ sWorld >> 8));
        Rm.PostUpdate();
        gWorldTime.Ticks4000 += (int32_t)(dt * 4000.0f + 0.5f);
        gWorldTime.Ticks60 = (int32_t)((int64_t)gWorldTime.Ticks4000 * 60 / 4000);
        gWorldTime.FrameCounter++;
        return true;
    }

    ReplayLinks SavedReplay;
    RaceAudioLinks SavedAudio;
    RaceCoordinator Rc;
    ReplayManager Rm;
    FEScreenCreateData Data{REPLAY_MENU_PACKAGE, nullptr, 0, 0, nullptr};
};

TEST_F(ReplayPlaybackTest, TheReplayPlaysToTheRaceEndAndComesBackToThePresent)
{
    // Twelve seconds of race, recorded; the race ends; two seconds of the post-race world go on
    // unrecorded.
    Rc.State = RCSTATE_POSTRACE;
    Rm.StartRecording();
    ASSERT_NE(Rm.Input, nullptr);
    for (int i = 0; i < 1200; i++) ASSERT_TRUE(Frame());
    Rm.MarkRaceEnd();
    const int32_t raceEnd = Rm.PresentFrame;
    for (int i = 0; i < 200; i++) ASSERT_TRUE(Frame());
    EXPECT_EQ(Rm.PresentFrame, raceEnd) << "nothing after the race's end is recorded";
    const int32_t presentFrame = gWorldTime.FrameCounter;
    const uint32_t presentWorld = sWorld;

    ReplayMenu *menu = new ReplayMenu(&Data);
    ASSERT_GE(menu->PointCount, 2);
    const float lastPoint = menu->Points[menu->PointCount - 1].Time;
    const int32_t lastFrame = menu->Points[menu->PointCount - 1].Snapshot->CreatedFrame;
    EXPECT_EQ(menu->TargetTime, lastPoint) << "from the race the first jump goes to the last point";

    // Loading the jump, then playing from the last point up to the race's end, where it holds.
    int played = 0, held = 0;
    for (int i = 0; i < 1500 && held < 50; i++)
    {
        const bool stepped = Frame();
        if (i == 0) EXPECT_NE(Rm.FindSnapshot("THE_PRESENT", 0), nullptr) << "the present is kept first";
        if (stepped && Rc.State == RCSTATE_INSTANT_REPLAY) played++;
        if (!stepped && Rm.HoldAtPresent) held++;
    }
    EXPECT_TRUE(Rc.ReplayFlag);
    EXPECT_EQ(Rc.State, RCSTATE_INSTANT_REPLAY);
    EXPECT_EQ(gWorldTime.FrameCounter, raceEnd) << "the replay holds at the race's end";
    EXPECT_EQ(played, raceEnd - lastFrame);
    EXPECT_EQ(menu->PlayedFrames, played);
    EXPECT_EQ(Rm.Desynced, 0) << "every played frame matched its recorded checksum";
    EXPECT_EQ(sFrontEnd, std::vector<uint32_t>{REPLAY_AT_PRESENT_MESSAGE}) << "told once";

    // Skip back from the race's end: the last point again, and it plays on from there.
    menu->NotificationMessage(FE_PAD_LTRIGGER, nullptr, 0, nullptr);
    EXPECT_EQ(menu->TargetTime, lastPoint);
    int again = 0;
    for (int i = 0; i < 200 && again < 20; i++)
        if (Frame() && Rc.State == RCSTATE_INSTANT_REPLAY) again++;
    EXPECT_EQ(again, 20);
    EXPECT_EQ(Rm.HoldAtPresent, 0);
    EXPECT_EQ(gWorldTime.FrameCounter, lastFrame + 20);

    // Leaving while it plays jumps to the present and goes back to the post-race state.
    ReplayExit();
    for (int i = 0; i < 200; i++)
    {
        FrameBeforeWorld();
        if (menu->Left) break;
        WorldStep();
    }
    ASSERT_TRUE(menu->Left);
    EXPECT_EQ(gWorldTime.FrameCounter, presentFrame);
    EXPECT_EQ(sWorld, presentWorld) << "the world stands as it stood when the replay opened";
    EXPECT_EQ(Rc.State, RCSTATE_POSTRACE);
    EXPECT_FALSE(Rc.ReplayFlag);
    EXPECT_EQ(Rm.FindSnapshot("THE_PRESENT", 0), nullptr) << "the next replay keeps a new present";
    EXPECT_EQ(Rm.Desynced, 0);
    delete menu;

    // The post-race world goes on from the present, unrecorded.
    EXPECT_TRUE(Frame());
    EXPECT_NE(sWorld, presentWorld);
    EXPECT_EQ(Rm.PresentFrame, raceEnd);
}

} // namespace

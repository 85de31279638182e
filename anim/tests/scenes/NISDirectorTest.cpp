// The director's slots: what counts as finished and what a stop leaves.
#include "anim/NISDirector.h"
#include "anim/scenes/AnimSceneManager.h"

#include <gtest/gtest.h>

TEST(NISDirectorTest, AnEmptySlotOrAGoneSceneCountsAsFinished)
{
    NISDirector d{};
    EXPECT_TRUE(d.IsSceneSlot1Finished());
    d.Slots[1].SceneId = 4242; // no such scene any more
    EXPECT_TRUE(d.IsSceneSlot1Finished()) << "nothing waits on a scene that is gone";
    EXPECT_TRUE(d.HasSceneSlot1());
    d.TrafficRunning = 1;
    d.StopSlot(1);
    EXPECT_FALSE(d.HasSceneSlot1());
    EXPECT_EQ(d.Slots[1].SceneHash, 0u);
    EXPECT_FALSE(d.IsIntroHoldingRace());
}

TEST(NISDirectorTest, TrafficPausesAndResumesOnce)
{
    NISDirector d{};
    d.TrafficActive = d.TrafficRunning = 1;
    d.PauseTraffic();
    EXPECT_EQ(d.TrafficActive, 0);
    EXPECT_EQ(d.TrafficRunning, 0);
    EXPECT_TRUE(d.TrafficStopped) << "the intro's release gives back the traffic the director stopped";
    d.PauseTraffic();
    d.ResumeTraffic();
    EXPECT_EQ(d.TrafficActive, 1);
    EXPECT_EQ(d.TrafficRunning, 1);
    EXPECT_FALSE(d.TrafficStopped);
}

// The requests of the shop, the start line and the loaders are kept until cleared; a track
// switch forgets them.
TEST(NISDirectorTest, SceneRequestsHoldTheirMarkerUntilClearedOrTheTrackSwitches)
{
    NISDirector d{};
    d.RequestDynoScene(0x1111);
    d.RequestStartLineScene(0x2222);
    d.FinishSceneRequested = true;
    EXPECT_TRUE(d.IsDynoSceneRequested());
    EXPECT_EQ(d.DynoRequestParameter, 0x1111u);
    EXPECT_TRUE(d.IsStartLineSceneRequested());
    EXPECT_EQ(d.StartLineRequestParameter, 0x2222u);
    EXPECT_TRUE(d.IsFinishSceneRequested());
    d.ClearDynoSceneRequest();
    d.ClearFinishSceneRequest();
    EXPECT_FALSE(d.IsDynoSceneRequested());
    EXPECT_FALSE(d.IsFinishSceneRequested());
    EXPECT_TRUE(d.IsStartLineSceneRequested());
    d.ClearStartLineSceneRequest();
    EXPECT_FALSE(d.IsStartLineSceneRequested());
    d.RequestDynoScene(0x3333);
    d.OnTrackSwitch(false, false);
    EXPECT_FALSE(d.IsDynoSceneRequested());
}

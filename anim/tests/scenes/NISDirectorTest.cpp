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
    d.PauseTraffic();
    d.ResumeTraffic();
    EXPECT_EQ(d.TrafficActive, 1);
    EXPECT_EQ(d.TrafficRunning, 1);
}

// The director's slots: what counts as finished and what a stop leaves.
#include "anim/NISDirector.h"
#include "anim/scenes/AnimSceneManager.h"
#include "anim/SceneDirector.h"
#include "race/RaceLinks.h"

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

// The race in progress serves the director's own dyno, finish and start-line requests, each as its
// kind, and clears the one it served.
TEST(NISDirectorTest, TheRaceSeesTheDirectorsRequestsByKindAndClearsTheOneItServed)
{
    const NISDirector saved = TheNISDirector;
    InstallAnimRaceLinks();
    TheSceneDirector.Reset();
    struct Case
    {
        int Kind;
        void (*Request)(NISDirector *);
        bool (*Asked)(const NISDirector &);
    } cases[] = {
        {RACE_SCENE_REQUEST_DYNO, [](NISDirector *d) { d->RequestDynoScene(0x11); },
         [](const NISDirector &d) { return d.IsDynoSceneRequested(); }},
        {RACE_SCENE_REQUEST_FINISH, [](NISDirector *d) { d->FinishSceneRequested = true; },
         [](const NISDirector &d) { return d.IsFinishSceneRequested(); }},
        {RACE_SCENE_REQUEST_START_LINE, [](NISDirector *d) { d->RequestStartLineScene(0x22); },
         [](const NISDirector &d) { return d.IsStartLineSceneRequested(); }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Kind);
        TheNISDirector.OnTrackSwitch(true, false);
        c.Request(&TheNISDirector);
        for (int k = 0; k < RACE_SCENE_REQUEST_KINDS; k++)
            EXPECT_EQ(gRaceSceneLinks.HasEventSceneRequest(k), k == c.Kind) << k;
        for (int k = 0; k < RACE_SCENE_REQUEST_KINDS; k++)
            if (k != c.Kind) gRaceSceneLinks.ClearEventSceneRequest(k);
        EXPECT_TRUE(c.Asked(TheNISDirector)) << "another kind's clear leaves it";
        gRaceSceneLinks.ClearEventSceneRequest(c.Kind);
        EXPECT_FALSE(c.Asked(TheNISDirector));
        EXPECT_FALSE(gRaceSceneLinks.HasEventSceneRequest(c.Kind));
    }
    // The event slot's scene is what the race sees playing, and what its stop ends.
    TheNISDirector.Slots[2].SceneId = 4242;
    EXPECT_TRUE(gRaceSceneLinks.IsEventScenePlaying());
    gRaceSceneLinks.StopEventScene();
    EXPECT_FALSE(gRaceSceneLinks.IsEventScenePlaying());
    ResetRaceLinks();
    TheNISDirector = saved;
}

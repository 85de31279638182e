// Event tracks: reading "EVENT:" scripts, the sequences' expansions, the sort, and which events a
// tick plays.
#include "anim/scenes/AnimEventTrack.h"
#include "base/StringHash.h"
#include "base/files/TextScript.h"
#include "tools/DemoSceneData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One recorded action. A and B take whatever two values the action has; for the hydraulics A is
// the wheel.
struct Played
{
    std::string What;
    // The fake car pointer as a number, or the target's name hash for a world message.
    int Car;
    float A, B;
};
std::vector<Played> gPlayed;
// Stand for the cars by slot, from 0. The recorder just turns these pointers back into numbers, so
// small integers will do; a null slot has no car.
void *gCars[8];

// Replaces the track's outgoing actions with ones that append to gPlayed, so a test can check what
// was played and in which order. The lambdas capture nothing and work on the file's globals, which
// are therefore cleared first.
void InstallRecorder()
{
    gPlayed.clear();
    for (int i = 0; i < 8; i++) gCars[i] = nullptr;
    ResetEventTrackActions();
    EventTrackActions &a = gEventTrackActions;
    a.GetSlotCar = [](int slot) { return gCars[slot]; };
    a.EmitEffect = [](void *car, int code, float intensity, int param) {
        gPlayed.push_back({"emit" + std::to_string(code), (int)(intptr_t)car, intensity, (float)param});
    };
    a.SetTorque = [](void *car, float v1, float v2) { gPlayed.push_back({"torque", (int)(intptr_t)car, v1, v2}); };
    a.SetBurnout = [](void *car, float v) { gPlayed.push_back({"burnout", (int)(intptr_t)car, v, 0}); };
    a.SetHydraulic = [](void *car, bool extend, int wheel, float v) {
        gPlayed.push_back({extend ? "extend" : "bounce", (int)(intptr_t)car, (float)wheel, v});
    };
    a.SendWorldMessage = [](uint32_t message, uint32_t target, float v1, float v2) {
        // Any message other than the door control one is recorded as "generic".
        gPlayed.push_back({message == bStringHash("WAM_NIS_DOOR_CONTROL_MSG") ? "door" : "generic", (int)target, v1, v2});
    };
}

void Read(CAnimEventTrack *track, const char *text)
{
    // Lets one test read several scripts in turn without events of the one before.
    track->Clear();
    TextScript script;
    script.OpenFromMemory("Track.txt", text, false);
    track->ReadScript(&script);
}

class EventTrackTest : public ::testing::Test
{
  protected:
    void SetUp() override { InstallRecorder(); }
    // Takes the recorder out again, so it does not stay installed for tests that follow.
    void TearDown() override { ResetEventTrackActions(); }
    CAnimEventTrack track;
};
} // namespace

// Script times are frames, 30 to the second, while the update takes seconds. At 0.99 s the track
// stands at frame 29.7 and plays nothing new; at 1.01 s it is at 30.3 and both events of frame 30
// play, in the order of the file.
TEST_F(EventTrackTest, EventsOfOneFrameBothPlayInTheTickThatPassesItAndFrameZeroWaitsForTime)
{
    gCars[0] = (void *)1;
    Read(&track, "EVENT: 30 CAR_BURNOUT_ADDITIVE 1 4\nEVENT: 0 CAR_BURNOUT_ADDITIVE 1 1\n"
                 "EVENT: 30 CAR_ENGINE_TORQUE 1 0.25 -0.25\n");
    ASSERT_EQ(track.Count, 3);
    // The frame 0 event is second in the script, so this shows the sort.
    EXPECT_EQ(track.Events[0].Time, 0.0f);
    EXPECT_EQ(track.Events[1].Kind, ANIM_EVENT_CAR_BURNOUT_ADDITIVE) << "equal times keep the file's order";
    track.UpdateEventTrack(0.0f);
    EXPECT_TRUE(gPlayed.empty()) << "frame 0 plays only once time has passed";
    track.UpdateEventTrack(0.01f);
    ASSERT_EQ(gPlayed.size(), 1u);
    track.UpdateEventTrack(0.98f); // 0.99 s
    EXPECT_EQ(gPlayed.size(), 1u);
    track.UpdateEventTrack(0.02f); // 1.01 s
    ASSERT_EQ(gPlayed.size(), 3u);
    EXPECT_EQ(gPlayed[1].What, "burnout");
    EXPECT_EQ(gPlayed[2].What, "torque");
    EXPECT_FLOAT_EQ(gPlayed[2].B, -0.25f);

    // A restart followed by a seek of 5 s plays everything up to 5 s again.
    gPlayed.clear();
    track.Restart();
    track.UpdateEventTrack(5.0f);
    EXPECT_EQ(gPlayed.size(), 3u);
}

TEST_F(EventTrackTest, SequencesExpandToTheirEvents)
{
    // One line becomes four events, the later three 2, 5 and 10 frames after the start. Value 3
    // times a scale of 0.5 gives 1.5.
    Read(&track, "EVENT: 10 SEQ_CAR_NITRO 2 3");
    ASSERT_EQ(track.Count, 4);
    EXPECT_EQ(track.Events[0].Value1, 1.5f) << "value1 times the scale";
    EXPECT_EQ(track.Events[1].Kind, ANIM_EVENT_CAR_TRIGGER_EFFECT);
    EXPECT_EQ(track.Events[1].Time, 12.0f);
    EXPECT_EQ(track.Events[2].Time, 15.0f);
    EXPECT_EQ(track.Events[3].Time, 20.0f);

    Read(&track, "EVENT: 0 SEQ_CAR_BURNOUT 1 60");
    ASSERT_EQ(track.Count, 16);
    EXPECT_EQ(track.Events[15].Time, 60.0f);
    // The last event sets 0, so the burnout does not stay on after the sequence.
    EXPECT_EQ(track.Events[15].Value1, 0.0f);

    // Duration 0: the start and, one interval later, the end.
    Read(&track, "EVENT: 5 SEQ_CAR_TORQUE 1 0 1 4");
    ASSERT_EQ(track.Count, 2);
    EXPECT_EQ(track.Events[1].Time, 9.0f);
    EXPECT_EQ(track.Events[1].Value1, 0.0f);

    // Toggles alternate from (-0.5, 0.5); the end comes one interval after the last.
    Read(&track, "EVENT: 0 SEQ_CAR_TORQUE 1 8 2 4");
    ASSERT_EQ(track.Count, 4);
    EXPECT_EQ(track.Events[1].Value1, -1.0f);
    EXPECT_EQ(track.Events[1].Value2, 0.5f);
    EXPECT_EQ(track.Events[2].Value1, 1.0f);
    EXPECT_EQ(track.Events[2].Value2, -0.5f);
    EXPECT_EQ(track.Events[3].Time, 12.0f);

    // An interval of 0 or less does not loop for ever: start and end only.
    Read(&track, "EVENT: 0 SEQ_CAR_TORQUE 1 30 1 0\nEVENT: 0 SEQ_CAR_TORQUE 1 30 1 -3");
    EXPECT_EQ(track.Count, 4);
}

// 30 sequences of 4 events ask for 120 places. The track keeps its maximum of 100 and counts the
// other 20 as refused.
TEST_F(EventTrackTest, ATrackRefusesEventsBeyondItsRoom)
{
    std::string text;
    for (int i = 0; i < 30; i++) text += "EVENT: " + std::to_string(i) + " SEQ_CAR_NITRO 1 1\n";
    Read(&track, text.c_str());
    EXPECT_EQ(track.Count, EVENT_TRACK_MAX_EVENTS);
    EXPECT_EQ(track.Refused, 20);
}

// A trigger effect is a lasting state, not a single action: it emits on each update until another
// event sets its intensity to 0. The ninth tick still emits and the tenth no longer does. The
// unknown effect adds nothing to the nine.
TEST_F(EventTrackTest, ANitroEffectEmitsEveryFrameUntilSetToZero)
{
    // Car 2 of the script is slot 1.
    gCars[1] = (void *)2;
    Read(&track, "EVENT: 0 CAR_TRIGGER_EFFECT 2 CARFX_NITRO 2 3\nEVENT: 9 CAR_TRIGGER_EFFECT 2 CARFX_NITRO 0 3\n"
                 "EVENT: 0 CAR_TRIGGER_EFFECT 2 CARFX_UNKNOWN 2 3\n");
    for (int i = 0; i < 9; i++) track.UpdateEventTrack(1.0f / 30.0f);
    ASSERT_EQ(gPlayed.size(), 9u);
    EXPECT_EQ(gPlayed[0].What, "emit10");
    EXPECT_EQ(gPlayed[0].Car, 2);
    EXPECT_EQ(gPlayed[0].A, 2.0f);
    EXPECT_EQ(gPlayed[0].B, 3.0f);
    track.UpdateEventTrack(1.0f / 30.0f);
    track.UpdateEventTrack(1.0f / 30.0f);
    EXPECT_EQ(gPlayed.size(), 9u) << "intensity 0 stops it";
}

TEST_F(EventTrackTest, CarNumbersOutsideOneToEightAndUnknownWheelsDoNothing)
{
    // All eight slots are filled, so a car number that plays nothing is refused for its range and
    // not for want of a car.
    for (int i = 0; i < 8; i++) gCars[i] = (void *)(intptr_t)(i + 1);
    Read(&track, "EVENT: 0 CAR_BURNOUT_ADDITIVE 0 1\nEVENT: 0 CAR_BURNOUT_ADDITIVE 9 1\n"
                 "EVENT: 0 CAR_HYDRAULIC_BOUNCE 1 CAR_WHEEL_XX 1\nEVENT: 0 CAR_HYDRAULIC_EXTEND 3 CAR_WHEEL_RL 0.5\n"
                 "EVENT: 0 NO_SUCH_EVENT 1 2\nEVENT: 0 WORLD_ANIM_EVENT\n");
    // Car numbers and wheels are judged when an event plays, not when it is read, so the three
    // useless car events still take up room.
    EXPECT_EQ(track.Count, 4) << "stored, except the unknown name and the nameless world event";
    track.UpdateEventTrack(0.1f);
    ASSERT_EQ(gPlayed.size(), 1u);
    EXPECT_EQ(gPlayed[0].What, "extend");
    EXPECT_EQ(gPlayed[0].Car, 3);
    // The wheel's index, recorded as a float.
    EXPECT_EQ(gPlayed[0].A, 3.0f);
}

// The message name picks the action: the door position goes out as a door message, the animation
// position as a generic one to the named target, and the unknown name sends nothing.
TEST_F(EventTrackTest, WorldMessagesGoToTheWorldAnimations)
{
    Read(&track, "EVENT: 0 WORLD_MESSAGE DOOR_POSITION 1 30\nEVENT: 1 WORLD_MESSAGE ANIM_POSITION 0.5 0 Flag\n"
                 "EVENT: 2 WORLD_MESSAGE SOMETHING 1 1\n");
    track.UpdateEventTrack(1.0f);
    ASSERT_EQ(gPlayed.size(), 2u);
    EXPECT_EQ(gPlayed[0].What, "door");
    EXPECT_EQ(gPlayed[0].B, 30.0f);
    EXPECT_EQ(gPlayed[1].What, "generic");
    // The hash was stored in an int, so it is cast back before comparing.
    EXPECT_EQ((uint32_t)gPlayed[1].Car, bStringHash("Flag"));
}

TEST_F(EventTrackTest, TheDemoIntroTrackHoldsItsSequencesAndTheDoor)
{
    const DemoFile file = BuildDemoSceneEventTrackFile();
    EXPECT_EQ(file.Name, "NIS\\Scene_IntroNis01_EvtTrk.txt");
    const std::string text(file.Data.begin(), file.Data.end());
    Read(&track, text.c_str());
    EXPECT_EQ(track.Count, 4 + 16 + 3) << "the nitro expands to 4 events, the burnout to 16";
    for (int i = 1; i < track.Count; i++) EXPECT_LE(track.Events[i - 1].Time, track.Events[i].Time);
    // 2.1 s is frame 63, reached in a single update.
    track.UpdateEventTrack(2.1f);
    int door = 0, generic = 0;
    for (const Played &p : gPlayed)
    {
        // A comparison adds 1 when it holds, so these lines count the matches.
        door += p.What == "door";
        generic += p.What == "generic" && (uint32_t)p.Car == bStringHash("DemoGarageDoor_Panel");
    }
    EXPECT_EQ(door, 1);
    EXPECT_EQ(generic, 1);
}

// The goals' junction choice: which links each kind must take and where it
// remembers its choice, the racers' draw by the junction probabilities of
// their skill, the scripted route list, the get-away car's chances, the
// traffic's rules on its own link types, and a chasing car that keeps to its
// road at every optional junction.
#include "ai/tests/goals/GoalTestSupport.h"
#include "ai/tests/goals/RoadGraphSupport.h"

#include "ai/AITuning.h"
#include "ai/goals/AIGoals.h"
#include "ai/goals/GoalDecisions.h"
#include "ai/route/FuturePoints.h"
#include "ai/route/RouteTable.h"
#include "race/rules/Race.h"
#include "tools/AIDataWriter.h"
#include "tools/DemoAITuning.h"

#include <set>

namespace aitest
{
namespace
{

// Puts hand-made road links to each kind of goal and checks what MustTakeConnection,
// RemembersDecisions and WantsConnection answer. The fixture loads a track of four roads, adds a
// racer's and a human's car, and puts the racer under a test controller whose lane the tests set.
// Answers that go by chance are checked by peeking at the world's next random draw just before the
// goal makes the same draw. The last test goes through FuturePoints instead and looks at the roads
// its points lie on. The random seed, the race, the route table and its switch are global state
// shared with the goals.
const uint32_t kKeepAIOff = 1u << 20;
const uint32_t kTurnLink = 1u << 26;
const uint32_t kLesserShortcut = 1u << 27;

// A link onto road 2 (from road 1) of a type for the racers' class (and the
// other nibble for traffic).
RoadLink Link(int type, int otherType = 0, uint32_t flags = 0)
{
    // Zeroed first, so every field not set below reads as zero.
    RoadLink l = {};
    l.RoadA = 2;
    l.RoadB = 1;
    l.SegmentA = 0;
    l.SegmentB = 5;
    // The low four bits hold the racers' type and the next four the traffic's: Link(7, 4) gives
    // 0x47. The extra flags the tests pass are bit 20 or higher, so they cannot disturb either
    // type.
    l.Flags = (uint32_t)type | (uint32_t)otherType << 4 | flags;
    return l;
}

// Most questions are asked about Racer, the car that drives under the inherited Controller; Human
// is the target of the chase goals and the one car that may take a type 8 link.
class JunctionChoiceTest : public GoalControllerTest
{
  protected:
    Car *Racer = nullptr;
    Car *Human = nullptr;

    void SetUp() override
    {
        GoalControllerTest::SetUp();
        // Road 1 runs east, with an optional link onto road 2 (north) at its
        // fifth segment and a forced one onto road 4 (south) at its twelfth.
        // Road 3 is closed to the AI. Every road has lane slot 2 only.
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 20));
        track.Roads.Roads.push_back(StraightRoad(2, bVector2(55, 5), bVector2(0, 1), 10));
        track.Roads.Roads.push_back(StraightRoad(3, bVector2(300, 0), bVector2(0, 1), 10));
        track.Roads.Roads.push_back(StraightRoad(4, bVector2(125, -5), bVector2(0, -1), 10));
        // Index 2 is road 3: the list goes by order of insertion, not by road id.
        track.Roads.Roads[2].Flags |= ROAD_EXCLUDED;
        for (RoadDesc &road : track.Roads.Roads)
            road.Lanes[1][0] = 0;
        AddRoadLink(&track.Roads, 1, 4, 2, 0, LINK_NONE);
        AddRoadLink(&track.Roads, 1, 11, 4, 0, LINK_CONNECTION);
        LoadTrack(track);
        Racer = AddCar(40, DRIVER_KIND_RACER, 20.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
        Human = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
        // Comes last because the controller is built for a car that must already exist. It takes
        // the place of the one AddCar gave the racer until TearDown.
        UseController(Racer);
    }

    void TearDown() override
    {
        // The switch and the route table are globals that outlive the fixture; left set, they
        // would make the race goals of later tests follow the scripted list.
        gRouteTestSwitch = false;
        FreeRouteTable(&TheRouteTable);
        GoalControllerTest::TearDown();
    }

    // The tuning table with every skill's junction probabilities.
    void LoadJunctionProbabilities(float first, float second, float third)
    {
        // All skills get the same three numbers, so the controller's Skill does not affect the
        // result. The numbers act as rising bounds for one draw from 0 up to 1: below the first
        // takes a branch, below the second a turn-off, anything higher neither. A bound of -1 is
        // never met and one of 1 or more always is.
        AITuningDesc desc = BuildDemoAITuning();
        for (auto &p : desc.JunctionProbabilities)
        {
            p[0] = first;
            p[1] = second;
            p[2] = third;
        }
        LoadTuning(desc);
    }

    // The world's next draw below 1, the generator put back.
    static float NextDraw()
    {
        // Restoring the seed makes the goal's own draw return the same number. The peek holds for
        // one draw only, so it has to be repeated before each question.
        const uint32_t seed = TheWorld->RandomSeed;
        const float r = TheWorld->RandomFloat(1.0f);
        TheWorld->RandomSeed = seed;
        return r;
    }
};

TEST_F(JunctionChoiceTest, EachKindMustTakeAndRemembersByItsLinkTypes)
{
    const struct
    {
        int Goal;
        std::set<int> Must, Forgets;
        bool Traffic;
    } kinds[] = {
        {AI_GOAL_WIN_ROAD_RACE, {2}, {2, 5, 7, 9, 10}, false},
        {AI_GOAL_WIN_DRAG_RACE, {2}, {2, 5, 7, 9, 10}, false},
        {AI_GOAL_ROLLING_START, {2}, {2, 5, 7, 9, 10}, false},
        {AI_GOAL_GET_AWAY, {2}, {2, 5, 7, 9, 10}, false},
        {AI_GOAL_STEER_PLAYER_IN_DRAG_RACE, {2, 8}, {2, 4, 5, 7, 9, 10}, false},
        {AI_GOAL_CHASE_CAR, {2}, {2, 5, 7, 10}, false},
        {AI_GOAL_OFFSET_PURSUIT, {2}, {2, 5, 7, 10}, false},
        {AI_GOAL_ROLLING_ROADBLOCK, {2}, {2, 5, 7, 10}, false},
        {AI_GOAL_PARK, {2}, {2, 5, 7, 10}, false},
        {AI_GOAL_BE_TRAFFIC_CAR, {2}, {2, 5, 7, 10}, true},
        {AI_GOAL_BE_AMBIENT_TRAFFIC_CAR, {2}, {2, 5, 7, 10}, true},
    };
    // Must lists the types a kind has to take. Forgets lists those whose decision it does not
    // remember, so RemembersDecisions is expected to be true for every type outside that set.
    for (const auto &k : kinds)
    {
        AIGoal *goal = CreateGoal(k.Goal);
        ASSERT_NE(goal, nullptr);
        for (int type = 0; type <= 10; type++)
        {
            // The kind reads its own nibble; the other one holds a type that
            // would answer differently.
            RoadLink link = k.Traffic ? Link(7, type) : Link(type, 2);
            EXPECT_EQ(goal->MustTakeConnection(&link), k.Must.count(type) == 1) << k.Goal << " type " << type;
            EXPECT_EQ(goal->RemembersDecisions(&link), k.Forgets.count(type) == 0) << k.Goal << " type " << type;
        }
        // CreateGoal hands over a new object each round, and the test has to delete it.
        delete goal;
    }
}

TEST_F(JunctionChoiceTest, ARacerDrawsItsJunctionsByItsSkillsProbabilitiesAndNeverTakesClosedLinks)
{
    AIGoalWinRoadRace goal;
    RoadLink connection = Link(2), human = Link(8), branch = Link(1), turnOff = Link(0), plain = Link(6);
    // Each draw is below 1 and so under the first bound: the branch is taken every time and the
    // turn-off never. Repeating the question shows that the changing draw has no effect.
    LoadJunctionProbabilities(1.0f, 1.0f, 1.0f);   // every draw takes a branch
    for (int i = 0; i < 5; i++)
    {
        EXPECT_TRUE(goal.WantsConnection(&branch, Racer));
        EXPECT_FALSE(goal.WantsConnection(&turnOff, Racer));
    }
    // No draw is below -1, so the branch is ruled out, and all are below 2, so the turn-off always
    // wins. A type 6 link is refused even then.
    LoadJunctionProbabilities(-1.0f, 2.0f, 3.0f);  // every draw takes a turn-off
    for (int i = 0; i < 5; i++)
    {
        EXPECT_FALSE(goal.WantsConnection(&branch, Racer));
        EXPECT_TRUE(goal.WantsConnection(&turnOff, Racer));
        EXPECT_FALSE(goal.WantsConnection(&plain, Racer));
    }
    LoadJunctionProbabilities(-1.0f, -1.0f, 2.0f); // a draw between the second and third takes neither
    EXPECT_FALSE(goal.WantsConnection(&turnOff, Racer));
    // A type 2 link is taken although the bounds now loaded let no draw choose a branch or
    // turn-off.
    EXPECT_TRUE(goal.WantsConnection(&connection, Racer));
    EXPECT_TRUE(goal.WantsConnection(&human, Human)) << "a human's car takes type 8";
    EXPECT_FALSE(goal.WantsConnection(&human, Racer));

    // Back to the bounds under which an open turn-off is always taken, so the refusals below come
    // from the closed road, the flag or the type and not from the draw.
    LoadJunctionProbabilities(-1.0f, 2.0f, 3.0f);
    RoadLink closedRoad = Link(0);
    closedRoad.RoadA = 3;
    RoadLink marked = Link(0, 0, kKeepAIOff);
    EXPECT_FALSE(goal.WantsConnection(&closedRoad, Racer));
    EXPECT_FALSE(goal.WantsConnection(&marked, Racer));
    for (int type : {5, 7, 10})
    {
        RoadLink avoided = Link(type);
        EXPECT_FALSE(goal.WantsConnection(&avoided, Racer)) << type;
    }
}

TEST_F(JunctionChoiceTest, ShortcutsOpenOnceTheStartNoLongerHoldsTheCarAndGoByChance)
{
    AIGoalWinRoadRace goal;
    RoadLink shortcut = Link(4), lesser = Link(4, 0, kLesserShortcut);
    Car *held = AddCar(101, DRIVER_KIND_RACER, 30.0f, 0.0f, CONTROLLER_KIND_NULL);
    // Without this the refusals below could pass merely by an unlucky draw.
    ASSERT_TRUE(IsRacerHeldAtStart(held));
    for (int i = 0; i < 4; i++)
        EXPECT_FALSE(goal.WantsConnection(&shortcut, held)) << "held at the start";
    for (int i = 0; i < 8; i++)
    {
        const float r = NextDraw();
        EXPECT_EQ(goal.WantsConnection(&shortcut, Racer), r < 0.5f);
        // Peeked only now, because the question above has used up the first draw. A draw of 0.4
        // would take the plain shortcut but not the lesser one.
        const float s = NextDraw();
        EXPECT_EQ(goal.WantsConnection(&lesser, Racer), s < 0.333f);
    }
    // In a drag race the car's lane must go on beyond the shortcut.
    TheRaceParameters.DragRace = 1;
    // Slot 2 is the only lane the fixture's roads have, so lane 2 continues on road 2 and lane 3
    // does not.
    Controller->SetLane(2);
    EXPECT_TRUE(goal.WantsConnection(&shortcut, Racer));
    Controller->SetLane(3);
    EXPECT_FALSE(goal.WantsConnection(&shortcut, Racer));
    RoadLink reversing = Link(4, 0, 1u << 23);
    // The same lane that was accepted above, so the flag on the link alone changes the answer.
    Controller->SetLane(2);
    EXPECT_FALSE(goal.WantsConnection(&reversing, Racer)) << "the other direction's slot 6 is absent";
}

TEST_F(JunctionChoiceTest, WithTheScriptedRouteListARaceGoalTakesExactlyItsRoads)
{
    gRouteTestSwitch = true;
    const std::vector<uint8_t> file = WriteRouteTableFile({1, 2});
    ReadRouteTable(&TheRouteTable, file.data(), (int)file.size());
    ASSERT_EQ(TheRouteTable.Count, 2);
    // The checks below read OffRoute through Racer->Racing, so the car needs its racer record
    // before the first question.
    TheRace->Racers[0].Init(Racer);
    AIGoalWinDragRace goal;
    // Road 2 is on the list and road 3 is not. Types 5 and 7, which a racer otherwise avoids, are
    // taken onto road 2, and the forced type 2 is refused onto road 3: the list overrides the
    // type.
    for (int type : {0, 1, 2, 4, 5, 7})
    {
        RoadLink onto2 = Link(type);
        RoadLink onto3 = Link(type);
        onto3.RoadA = 3;
        EXPECT_TRUE(goal.WantsConnection(&onto2, Racer)) << type;
        EXPECT_FALSE(goal.WantsConnection(&onto3, Racer)) << "even a forced link: " << type;
    }
    EXPECT_EQ(Racer->Racing->OffRoute, 0);
    RoadLink fromUnlisted = Link(0);
    fromUnlisted.RoadB = 3;
    EXPECT_TRUE(goal.WantsConnection(&fromUnlisted, Racer));
    EXPECT_EQ(Racer->Racing->OffRoute, 1) << "a car on a road the list lacks has left the route";
    // A road-end link leads onto its own road.
    RoadLink end = Link(3);
    // A type 0 link between the same two roads was accepted just above. For type 3 it is road 3
    // that gets looked up, and the list lacks it.
    end.RoadB = 3;
    EXPECT_FALSE(goal.WantsConnection(&end, Racer));
    // Unhooks the car from the race's record before the fixture is torn down.
    Racer->Racing = nullptr;
}

TEST_F(JunctionChoiceTest, TheGetAwayCarTurnsOffMoreReadilyWithTheChaserClose)
{
    AIGoalChaseCar away(AI_GOAL_GET_AWAY, Human);
    Car *chaser = AddCar(102, DRIVER_KIND_RACER, 120.0f, 0.0f, CONTROLLER_KIND_NULL);
    // The chaser is found through the race's racers, so it has to be entered there. It stands at x
    // = 120 and the racer at x = 20, which makes 100 m, inside the 150 m limit.
    TheRace->RacerCount = 2;
    TheRace->Racers[1].TheCar = chaser;
    RoadLink optional = Link(0), turnShortcut = Link(4, 0, kTurnLink), closed = Link(0, 0, kKeepAIOff);
    for (int i = 0; i < 6; i++)
    {
        const float r = NextDraw();
        EXPECT_EQ(away.WantsConnection(&optional, Racer), r < 0.75f) << "the chaser within 150 m";
    }
    for (int i = 0; i < 6; i++)
    {
        const float r = NextDraw();
        EXPECT_EQ(away.WantsConnection(&turnShortcut, Racer), r < 0.5f);
    }
    // Now 380 m away. The human's car, the goal's target, still stands 20 m from the racer, yet
    // the chance drops to 0.1: only the chaser's distance counts.
    chaser->Body.position = bVector3(400.0f, 0.0f, 0.0f);
    for (int i = 0; i < 6; i++)
    {
        const float r = NextDraw();
        EXPECT_EQ(away.WantsConnection(&optional, Racer), r < 0.1f) << "the chaser far";
    }
    EXPECT_FALSE(away.WantsConnection(&closed, Racer));
    RoadLink forced = Link(2);
    EXPECT_TRUE(away.WantsConnection(&forced, Racer));
    // Put back by hand so that the race does not go on listing this test's car.
    TheRace->RacerCount = 0;
    TheRace->Racers[1].TheCar = nullptr;
}

TEST_F(JunctionChoiceTest, TrafficTakesItsForcedLinksAndOptionalTurnsOnlyWhereItsLaneGoesOn)
{
    AIGoalTraffic traffic(AI_GOAL_BE_TRAFFIC_CAR);
    // Each link carries a different type for the racers, so reading the wrong nibble would show:
    // the optional ones would be forced, and the forced one a mere turn-off.
    RoadLink forced = Link(0, 2), optional = Link(2, 4), turn = Link(2, 4, kTurnLink), other = Link(2, 0);
    EXPECT_TRUE(traffic.WantsConnection(&forced, Racer));
    EXPECT_FALSE(traffic.WantsConnection(&other, Racer)) << "the racers' nibble does not count";
    for (int i = 0; i < 6; i++)
    {
        const float r = NextDraw();
        EXPECT_EQ(traffic.WantsConnection(&optional, Racer), r < 0.5f);
    }
    Controller->SetLane(2);
    // Kept to prove that a turn is decided by the lane alone; a hidden draw would also shift the
    // random sequence for everything after it.
    const uint32_t seed = TheWorld->RandomSeed;
    EXPECT_TRUE(traffic.WantsConnection(&turn, Racer));
    EXPECT_EQ(TheWorld->RandomSeed, seed) << "a turn draws nothing";
    Controller->SetLane(4);
    EXPECT_FALSE(traffic.WantsConnection(&turn, Racer));
}

TEST_F(JunctionChoiceTest, TheDragPlayerGoalTakesTurnOffsAndItsForcedLinks)
{
    AIGoalSteerPlayerInDragRace goal;
    Controller->SetLane(2);
    const struct
    {
        int Type;
        bool Wanted;
    } cases[] = {{0, true}, {1, false}, {2, true}, {4, true}, {6, false}, {8, true}};
    // Types 0 and 4 are wanted here without being links the goal must take; only 2 and 8 are both.
    // No draw is peeked at, as the answers are fixed.
    for (const auto &c : cases)
    {
        RoadLink link = Link(c.Type);
        EXPECT_EQ(goal.WantsConnection(&link, Racer), c.Wanted) << c.Type;
    }
}

TEST_F(JunctionChoiceTest, AChasingCarTakesOnlyTheLinksItMustTakeAndFollowsItsRoadElsewhere)
{
    Controller->SetGoalChase(Human);
    Controller->SetLane(0);
    FuturePoints &points = Controller->DrivingInfo.Points;
    // The test controller's Update does nothing, so the points have to be built by a direct call.
    points.UpdateRoute(Racer, -1, SegmentAt(1, 0), false, 300.0f);
    bool onRoad4 = false;
    for (int i = 0; i < points.GetCount(); i++)
    {
        EXPECT_NE(points.GetPoint(i)->RoadIndex, 2) << "the optional link is passed by";
        onRoad4 = onRoad4 || points.GetPoint(i)->RoadIndex == 4;
    }
    // Needed beside the check in the loop, which an empty or too short list of points would also
    // pass.
    EXPECT_TRUE(onRoad4) << "the forced link is taken";
}

} // namespace
} // namespace aitest

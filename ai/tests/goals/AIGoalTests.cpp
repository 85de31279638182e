// AI goals: the kinds the setters make (and the ambient-traffic fallback),
// their fixed answers, retargeting a goal of the same kind, the goal pool,
// the road-following mode a new goal brings, and the "AIGoalPtr" block with
// its refusals.
#include "ai/tests/goals/GoalTestSupport.h"

#include "ai/AIPools.h"
#include "ai/actions/RacingActions.h"
#include "ai/goals/AIGoals.h"
#include "base/SlotPool.h"

#include <string>

namespace aitest
{
namespace
{

// A traffic car under test and a human's car ahead of it, which serves as the target of chases and
// pursuits. The controller is driven by calls alone: no test here steps the world.
class AIGoalTest : public GoalControllerTest
{
  protected:
    Car *TheCar = nullptr;
    Car *Other = nullptr;

    void SetUp() override
    {
        GoalControllerTest::SetUp();
        FlatTrackDesc track;
        RoadDesc road = StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 20);
        // Negative offsets lie to the left of the centre line. Entries 2 to 5 run from 3 m left to
        // 3 m right, and 6 to 9 repeat them in reverse order; the lane test below relies on entry
        // 3 being 1 m left.
        for (RoadSegmentDesc &s : road.Segments)
            s.LaneOffsets = {0.0f, 0.0f, -3.0f, -1.0f, 1.0f, 3.0f, 3.0f, 1.0f, -1.0f, -3.0f};
        track.Roads.Roads.push_back(road);
        LoadTrack(track);
        TheCar = AddCar(51, DRIVER_KIND_TRAFFIC, 35.0f, 1.2f, CONTROLLER_KIND_TRAFFIC);
        Other = AddCar(7, DRIVER_KIND_HUMAN, 60.0f, 0.0f, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
        UseController(TheCar);
        // The segment is set by hand, as it decides whether a goal that follows lanes can find
        // one.
        Controller->CurrentSegment = SegmentAt(1, 3);
    }

    // Tests compare this count before and after an operation, so a goal that is not given back
    // shows as a missing slot.
    static int FreeGoalSlots() { return GetAIPool(AI_POOL_GOALS)->CountFree(); }
};

TEST_F(AIGoalTest, SetGoalMakesTheKindsItKnowsAndAmbientTrafficForEveryOther)
{
    // Asked is the number given to SetGoal and Made is the type that comes back. A chase made this
    // way has no target, so it names car -1. A cap of 1e9 is no limit in practice, and 0 keeps a
    // parked car still.
    const struct
    {
        int Asked, Made;
        const char *Description;
        int Category, RouteMode;
        float Cap;
    } cases[] = {
        {1, 1, "Win road race", AI_GOAL_CATEGORY_RACING, AI_ROUTE_MODE_FREE, 1e9f},
        {2, 2, "Win drag race", AI_GOAL_CATEGORY_RACING, AI_ROUTE_MODE_LANES, 1e9f},
        {3, 3, "Steer player in drag race", AI_GOAL_CATEGORY_RACING, AI_ROUTE_MODE_LANES, 1e9f},
        {5, 5, "Chase car -1", AI_GOAL_CATEGORY_RACING, AI_ROUTE_MODE_FREE, 1e9f},
        {7, 7, "Be traffic car", AI_GOAL_CATEGORY_TRAFFIC, AI_ROUTE_MODE_LANES, 24.5865f},
        {8, 8, "Be ambient traffic car", AI_GOAL_CATEGORY_AMBIENT_TRAFFIC, AI_ROUTE_MODE_LANES, 24.5865f},
        {11, 11, "Park", AI_GOAL_CATEGORY_OTHER, AI_ROUTE_MODE_LANES, 0.0f},
        // The kinds that need their own setters, and numbers of no kind.
        {4, 8, "Be ambient traffic car", AI_GOAL_CATEGORY_AMBIENT_TRAFFIC, AI_ROUTE_MODE_LANES, 24.5865f},
        {6, 8, "Be ambient traffic car", AI_GOAL_CATEGORY_AMBIENT_TRAFFIC, AI_ROUTE_MODE_LANES, 24.5865f},
        {9, 8, "Be ambient traffic car", AI_GOAL_CATEGORY_AMBIENT_TRAFFIC, AI_ROUTE_MODE_LANES, 24.5865f},
        {10, 8, "Be ambient traffic car", AI_GOAL_CATEGORY_AMBIENT_TRAFFIC, AI_ROUTE_MODE_LANES, 24.5865f},
        {0, 8, "Be ambient traffic car", AI_GOAL_CATEGORY_AMBIENT_TRAFFIC, AI_ROUTE_MODE_LANES, 24.5865f},
        {12, 8, "Be ambient traffic car", AI_GOAL_CATEGORY_AMBIENT_TRAFFIC, AI_ROUTE_MODE_LANES, 24.5865f},
    };
    // Counted while the controller has no goal, so holding one must always leave exactly one slot
    // fewer.
    const int free = FreeGoalSlots();
    for (const auto &c : cases)
    {
        AIGoal *goal = Controller->SetGoal(c.Asked);
        ASSERT_NE(goal, nullptr) << c.Asked;
        EXPECT_EQ(Controller->Goal, goal);
        EXPECT_EQ(goal->Type, c.Made) << c.Asked;
        EXPECT_STREQ(goal->GetDescription(), c.Description) << c.Asked;
        EXPECT_EQ(goal->GetCategory(), c.Category) << c.Asked;
        EXPECT_EQ(goal->GetRouteMode(TheCar), c.RouteMode) << c.Asked;
        EXPECT_FLOAT_EQ(goal->GetSpeedCap(&Controller->DrivingInfo), c.Cap) << c.Asked;
        EXPECT_EQ(goal->HasTimeLimit, 0);
        // If replacing a goal kept the old one, this count would fall by one more with each case.
        EXPECT_EQ(FreeGoalSlots(), free - 1) << "the old goal went back to the pool";
    }
    Controller->ClearGoal();
    EXPECT_EQ(Controller->Goal, nullptr);
    EXPECT_EQ(FreeGoalSlots(), free);
}

TEST_F(AIGoalTest, TheKindsWithATargetNameItsCarAndTheRollingStartCapsAtItsSpeed)
{
    EXPECT_STREQ(Controller->SetGoalChase(Other)->GetDescription(), "Chase car 7");
    EXPECT_STREQ(Controller->SetGoalGetAwayFrom(Other)->GetDescription(), "Get away from car 7");
    // The arguments are the target, the distance along, the offset to the side and the duration in
    // seconds.
    AIGoal *pursuit = Controller->SetGoalOffsetPursuit(Other, 8.0f, -2.0f, 3.0f);
    EXPECT_STREQ(pursuit->GetDescription(), "Offset pursuit of car 7");
    EXPECT_EQ(pursuit->GetPursuitTarget(), Other);
    EXPECT_EQ(pursuit->GetCategory(), AI_GOAL_CATEGORY_OTHER);
    EXPECT_TRUE(Controller->IsGoalTarget(Other));
    EXPECT_FALSE(Controller->IsGoalTarget(TheCar));
    // Setting this goal releases the pursuit before it, so the pursuit pointer must not be used
    // from here on.
    AIGoal *start = Controller->SetGoalRollingStart(17.5f);
    EXPECT_EQ(start->Type, AI_GOAL_ROLLING_START);
    EXPECT_FLOAT_EQ(start->GetSpeedCap(&Controller->DrivingInfo), 17.5f);
    EXPECT_FALSE(Controller->IsGoalTarget(Other)) << "a chase's target is no pursuit target";
    // A human's car parks on free routes outside drag races.
    AIGoalPark park;
    // This goal lives on the stack, outside the pool and the controller. The same kind answered
    // with lanes for the traffic car in the table above, so the route mode depends on the car that
    // is passed in.
    EXPECT_EQ(park.GetRouteMode(Other), AI_ROUTE_MODE_FREE);
    // The drag race flag is read when the question is asked, so the same goal object now gives
    // another answer.
    TheRaceParameters.DragRace = 1;
    EXPECT_EQ(park.GetRouteMode(Other), AI_ROUTE_MODE_LANES);
}

TEST_F(AIGoalTest, AChaseSetOnAChasingCarOnlyRetargetsIt)
{
    Car *third = AddCar(9, DRIVER_KIND_RACER, 80.0f, 0.0f, CONTROLLER_KIND_NULL);
    AIGoal *chase = Controller->SetGoalChase(Other);
    // Counted with the chase already held. Retargeting must return the same object and leave this
    // number alone.
    const int free = FreeGoalSlots();
    EXPECT_EQ(Controller->SetGoalChase(third), chase);
    EXPECT_EQ(chase->GetTargetCar(), third);
    EXPECT_EQ(FreeGoalSlots(), free);

    AIGoal *away = Controller->SetGoalGetAwayFrom(Other);
    EXPECT_EQ(away->Type, AI_GOAL_GET_AWAY) << "another kind is a new goal";
    EXPECT_EQ(Controller->SetGoalGetAwayFrom(third), away);

    // A pursuit is retargeted with its offsets and a new end.
    AIGoalOffsetPursuit *pursuit =
        static_cast<AIGoalOffsetPursuit *>(Controller->SetGoalOffsetPursuit(Other, 8.0f, -2.0f, 3.0f));
    // The end is in world clock ticks, 4000 to the second: 3 s is 12000 ticks, and the 0.5 s given
    // below is 2000, counted again from now and not from the first end.
    EXPECT_EQ(pursuit->EndStamp, gWorldTime.Ticks4000 + 12000);
    // Its drive-at-offset action follows the new target and offsets.
    Controller->CurrentAction = pursuit->CreateDefaultAction();
    // The action is put in place by hand because no update runs to create it. The retarget has to
    // reach through the controller's current action, or the car would go on driving at the old
    // target's offset.
    ASSERT_NE(Controller->CurrentAction, nullptr);
    EXPECT_EQ(Controller->SetGoalOffsetPursuit(third, 5.0f, 1.5f, 0.5f), pursuit);
    EXPECT_EQ(pursuit->Target, third);
    EXPECT_FLOAT_EQ(pursuit->Distance, 5.0f);
    EXPECT_FLOAT_EQ(pursuit->SideOffset, 1.5f);
    EXPECT_EQ(pursuit->EndStamp, gWorldTime.Ticks4000 + 2000);
    const AIActionDriveAtOffset *drive = static_cast<const AIActionDriveAtOffset *>(Controller->CurrentAction);
    // The cast above is unchecked, so the type is confirmed before fields that only this action
    // has are read.
    ASSERT_EQ(drive->Type, AI_ACTION_DRIVE_AT_OFFSET);
    EXPECT_EQ(drive->TargetCar, third);
    EXPECT_FLOAT_EQ(drive->AlongOffset, 5.0f);
    EXPECT_FLOAT_EQ(drive->LateralOffset, 1.5f);
}

TEST_F(AIGoalTest, TheGoalPoolHolds22GoalsOfEveryKind)
{
    SlotPool *pool = GetAIPool(AI_POOL_GOALS);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->CountTotal(), 22);
    EXPECT_EQ(pool->SlotSize, AI_GOAL_SLOT_SIZE);
    // Goals of all kinds share one slot size, so a kind that gains fields must still fit. The
    // pursuit is the one measured here.
    EXPECT_GE(pool->SlotSize, (int)sizeof(AIGoalOffsetPursuit));
    std::vector<AIGoal *> goals;
    // 1 + i % 11 runs through types 1 to 11 twice, which fills the 22 slots with two goals of each
    // kind.
    for (int i = 0; i < 22; i++)
        goals.push_back(CreateGoal(1 + i % 11));
    for (AIGoal *g : goals)
        ASSERT_NE(g, nullptr);
    EXPECT_EQ(CreateGoal(AI_GOAL_PARK), nullptr) << "the 23rd";
    EXPECT_EQ(Controller->SetGoal(AI_GOAL_WIN_ROAD_RACE), nullptr) << "a full pool leaves the car without a goal";
    EXPECT_EQ(Controller->Goal, nullptr);
    // Deleting a goal returns its slot to the pool. The kind made in it next need not be the kind
    // that left it.
    delete goals.back();
    goals.pop_back();
    ASSERT_NE(Controller->SetGoal(4), nullptr);
    EXPECT_EQ(Controller->Goal->Type, AI_GOAL_BE_AMBIENT_TRAFFIC_CAR) << "the slot left serves the fallback";
    // Only the goals made by the test are deleted. The one set through the controller is not in
    // the list and stays with it.
    for (AIGoal *g : goals)
        delete g;
}

TEST_F(AIGoalTest, ANewGoalBringsItsRoadFollowingMode)
{
    ASSERT_EQ(Controller->GetLane(), DRIVING_LINE_NONE);
    Controller->SetGoal(AI_GOAL_BE_TRAFFIC_CAR);
    // The car is at -1.2 in the road's offsets. Entry 3 at -1.0 is 0.2 m away, entry 2 at -3.0 is
    // 1.8 m away, so lane 3 is taken.
    EXPECT_EQ(Controller->GetLane(), 3) << "the lane nearest the car, 1.2 m left of the centre";
    // Lane 5 is not the nearest, so finding it unchanged after the next goal shows that the lane
    // was kept and not chosen again.
    Controller->SetLane(5);
    Controller->SetGoal(AI_GOAL_BE_AMBIENT_TRAFFIC_CAR);
    EXPECT_EQ(Controller->GetLane(), 5) << "already in lanes";
    Controller->SetGoalChase(Other);
    EXPECT_EQ(Controller->GetLane(), DRIVING_LINE_RACING);
    EXPECT_FLOAT_EQ(Controller->DrivingInfo.Choice.Rate, DRIVING_RATE_SET_LINE);
    Controller->SetGoal(AI_GOAL_WIN_ROAD_RACE);
    EXPECT_EQ(Controller->GetLane(), DRIVING_LINE_RACING);
    // Off every road there is no lane to move into.
    Controller->CurrentSegment = nullptr;
    // Parking asks this car for lanes, but without a segment the line in use stays as it was.
    Controller->SetGoal(AI_GOAL_PARK);
    EXPECT_EQ(Controller->GetLane(), DRIVING_LINE_RACING);
}

// Goals of every kind with their fields, as a snapshot would hold them.
std::vector<AIGoal *> GoalsOfEveryKind(Car *target)
{
    // The caller owns the goals and must delete them, since they take slots from the pool. Type t
    // lands at index t - 1, and the unchecked casts below rely on that: index 4 is type 5, the
    // chase, and index 8 is type 9, the pursuit.
    std::vector<AIGoal *> goals;
    for (int type = 1; type < NUM_AI_GOAL_TYPES; type++)
    {
        AIGoal *g = CreateGoal(type);
        g->StartStamp = 4000 + type;
        g->Status = type % 4;
        goals.push_back(g);
    }
    static_cast<AIGoalChaseCar *>(goals[4])->Target = target;
    static_cast<AIGoalChaseCar *>(goals[5])->Target = target;
    AIGoalOffsetPursuit *pursuit = static_cast<AIGoalOffsetPursuit *>(goals[8]);
    pursuit->Target = target;
    pursuit->Distance = 12.0f;
    pursuit->SideOffset = -3.5f;
    AIGoalRollingRoadblock *block = static_cast<AIGoalRollingRoadblock *>(goals[9]);
    block->Target = target;
    block->LateralOffset = 1.25f;
    block->SpeedMargin = 4.0f;
    return goals;
}

TEST_F(AIGoalTest, EveryKindReadBackOverAHeldGoalIsTheSameGoalAndNoSlotIsLost)
{
    std::vector<AIGoal *> goals = GoalsOfEveryKind(Other);
    // The held goal starts as another kind than the first one read, so the loop covers both
    // replacing a goal by a new kind and reading over the same kind.
    AIGoal *held = CreateGoal(AI_GOAL_PARK);
    const int free = FreeGoalSlots();
    for (AIGoal *g : goals)
    {
        SnapshotStream s;
        s.Start(SNAPSHOT_WRITE);
        SnapshotGoalPtr(&s, &g);
        s.Finish();
        // A hundred reads are far more than the 22 slots, so losing even one slot per read would
        // empty the pool and fail the test.
        for (int i = 0; i < 100; i++)
        {
            s.Start(SNAPSHOT_READ);
            SnapshotGoalPtr(&s, &held);
            ASSERT_FALSE(s.Failed);
            ASSERT_EQ(s.Position, s.Size);
        }
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->Type, g->Type);
        EXPECT_EQ(held->GetTargetCar(), g->GetTargetCar()) << g->Type;
        EXPECT_EQ(held->HasTimeLimit, 0) << "the plan's block sets it";
        // Hashing what each goal writes compares all its saved fields at once, including those of
        // a single kind, without naming them.
        EXPECT_EQ(HashOf([&](SnapshotStream *h) { SnapshotGoalPtr(h, &held); }),
                  HashOf([&](SnapshotStream *h) { SnapshotGoalPtr(h, &g); }))
            << g->Type;
        EXPECT_EQ(FreeGoalSlots(), free) << g->Type;
    }
    // A record of no goal releases the one held.
    AIGoal *none = nullptr;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    SnapshotGoalPtr(&s, &none);
    s.Finish();
    s.Start(SNAPSHOT_READ);
    SnapshotGoalPtr(&s, &held);
    EXPECT_EQ(held, nullptr);
    // The count was taken with a goal held, so releasing it leaves one slot more than before.
    EXPECT_EQ(FreeGoalSlots(), free + 1);
    for (AIGoal *g : goals)
        delete g;
}

TEST_F(AIGoalTest, AGoalPointerOfATypeWithoutAKindIsRefusedAndLeavesTheOldGoal)
{
    AIGoal *goal = CreateGoal(AI_GOAL_WIN_ROAD_RACE);
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    SnapshotGoalPtr(&s, &goal);
    s.Finish();
    // The type is the byte at index 1, which the loop below overwrites, so the record must reach
    // that far.
    ASSERT_GE(s.Size, 2);
    AIGoal *held = CreateGoal(AI_GOAL_BE_TRAFFIC_CAR);
    // A status that a new goal read from the record would not be expected to have, so a refused
    // read that still touched the held goal would show.
    held->Status = 2;
    const int free = FreeGoalSlots();
    // Types run from 1 to 11, so 12 is just past the end and 0 just before the start. -3 is stored
    // as the byte 0xFD.
    for (int type : {12, 0, -3, 0x7F})
    {
        s.Data[1] = (uint8_t)type;
        s.Start(SNAPSHOT_READ);
        SnapshotGoalPtr(&s, &held);
        EXPECT_TRUE(s.Failed) << type;
        EXPECT_EQ(held->Type, AI_GOAL_BE_TRAFFIC_CAR) << type;
        EXPECT_EQ(held->Status, 2) << "nothing read into it";
        EXPECT_EQ(FreeGoalSlots(), free);
        // The failure mark is cleared by hand so that the next type is judged on its own read.
        s.Failed = false;
    }
    // Of no goal held, nothing is made.
    AIGoal *empty = nullptr;
    // The record still carries the last refused type, 0x7F, so this read must leave the pointer
    // null.
    s.Start(SNAPSHOT_READ);
    SnapshotGoalPtr(&s, &empty);
    EXPECT_EQ(empty, nullptr);
    delete goal;
    delete held;
}

TEST_F(AIGoalTest, TheControllerKeepsItsGoalInItsBlock)
{
    // A pursuit is used because it refers to another car: reading it back has to find that same
    // car again, not just copy numbers.
    Controller->SetGoalOffsetPursuit(Other, 6.0f, 2.0f, 1.0f);
    Controller->SpeedOffset = 0.25f;
    Controller->NotedConnection = 3;
    // A second controller for the same car, with no goal of its own, so the goal found in it
    // afterwards must come from the block.
    GoalTestController back(TheCar);
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    Controller->DoSnapshot(&s);
    s.Finish();
    s.Start(SNAPSHOT_READ);
    back.DoSnapshot(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(s.Position, s.Size);
    ASSERT_NE(back.Goal, nullptr);
    EXPECT_EQ(back.Goal->Type, AI_GOAL_OFFSET_PURSUIT);
    EXPECT_EQ(back.Goal->GetPursuitTarget(), Other);
    EXPECT_FLOAT_EQ(back.SpeedOffset, 0.25f);
    EXPECT_EQ(back.NotedConnection, 3);
    EXPECT_EQ(back.CurrentSegment, SegmentAt(1, 3));
}

} // namespace
} // namespace aitest

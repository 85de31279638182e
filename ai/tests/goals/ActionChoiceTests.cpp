// How a racer's controller chooses its action: the factory by type, the goal's
// choice replacing the current action only with a strictly higher priority,
// a timed-out action without a time limit kept, a requested type made in its
// place; and the candidates a drag racer's goals find at a wall and a car, and
// the stuck test held off after a placement.
#include "ai/tests/AITestSupport.h"

#include "ai/actions/RacingActions.h"
#include "ai/actions/RecoveryActions.h"
#include "ai/controllers/RaceCarController.h"
#include "ai/goals/AIGoal.h"
#include "ai/goals/GoalDecisions.h"
#include "base/WorldTime.h"
#include "control/CarDriver.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "race/rules/RacingCar.h"
#include "ai/AITuning.h"
#include "tools/AIDataWriter.h"
#include "tools/DemoAITuning.h"
#include "tools/FlatTestTrack.h"
#include "tools/TrackDataWriter.h"
#include "world/surfaces/SurfaceType.h"

#include <gtest/gtest.h>

#include <memory>

namespace aitest
{
namespace
{

// A Just Drive whose time test always says its time is up, counting its ends.
class TimedOutDrive : public AIActionJustDrive
{
  public:
    // Priority 0 equals what the road race goal's default Just Drive has, so priority alone can't
    // push this action out; only the time-up path can.
    TimedOutDrive() : AIActionJustDrive(0, AI_PLAN_NO_TIME_LIMIT) {}
    bool IsTimeUp(DrivingInformation *) override { return true; }
    void OnEnd(DrivingInformation *info) override
    {
        Ends++;
        AIActionJustDrive::OnEnd(info);
    }
    // Static, so the count can still be read after the controller has replaced the action that
    // raised it. A test must zero it before use.
    static int Ends;
};
int TimedOutDrive::Ends = 0;

// Gives each test one racer at the origin under a real race car controller, with no goal set yet.
// A derived fixture supplies a track by overriding LoadScene, which runs before the car is added.
class ActionChoiceTest : public AITest
{
  protected:
    Car *TheCar = nullptr;
    RaceCarController *Controller = nullptr;

    // The track the fixture's cars are put on: none here.
    virtual void LoadScene() {}

    void SetUp() override
    {
        AITest::SetUp();
        LoadScene();
        TheCar = AddCar(1, DRIVER_KIND_RACER, 0.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
        ASSERT_NE(TheCar, nullptr);
        GetWorld()->RebuildCarArray();
        // The cast is unchecked and relies on the car having been added with
        // CONTROLLER_KIND_RACE_CAR just above; change the two together.
        Controller = static_cast<RaceCarController *>(GetAIController(TheCar));
        ASSERT_NE(Controller, nullptr);
    }

    // Runs the controller's factory and hands back what it wrote, or null when it made nothing.
    // The result does not become the current action: the caller must delete it or store it in
    // CurrentAction, which passes it to the controller.
    AIAction *Make(int type)
    {
        AIAction *a = nullptr;
        Controller->CreateAction(&a, type);
        return a;
    }
};

TEST_F(ActionChoiceTest, TheFactoryMakesJustDriveTheTypeAskedAndWithoutAGoalADriveTrafficLane)
{
    // No goal is set in this test, so the AI_ACTION_CHOOSE row shows the factory's own fallback,
    // while the other rows get the type they name.
    const struct
    {
        int Asked;
        int Made;
    } cases[] = {{AI_ACTION_CHOOSE, AI_ACTION_DRIVE_TRAFFIC_LANE},
                 {AI_ACTION_JUST_DRIVE, AI_ACTION_JUST_DRIVE},
                 {AI_ACTION_STOP_DRIVING, AI_ACTION_STOP_DRIVING},
                 {AI_ACTION_ROLLING_START, AI_ACTION_ROLLING_START}};
    for (const auto &c : cases)
    {
        AIAction *a = Make(c.Asked);
        ASSERT_NE(a, nullptr) << c.Asked;
        EXPECT_EQ(a->Type, c.Made) << c.Asked;
        EXPECT_EQ(a->Priority, 0) << c.Asked;
        EXPECT_EQ(a->HasTimeLimit, 0) << c.Asked;
        delete a;
    }
    EXPECT_EQ(Make(10), nullptr) << "a type without a class";
    // The base controller makes nothing.
    AIAction *a = nullptr;
    // The qualified name bypasses the override, so the base version runs on the same object. The
    // pointer starts null because an untouched output is the expected result.
    Controller->AICarController::CreateAction(&a, AI_ACTION_JUST_DRIVE);
    EXPECT_EQ(a, nullptr);
}

TEST_F(ActionChoiceTest, OnlyAStrictlyHigherPriorityReplacesTheCurrentAction)
{
    // Parked, the goal's stop (600) outranks a Just Drive (0) ...
    Controller->SetGoalPark();
    // Stored after the goal is set, since changing the goal can drop the current action, as the
    // SetGoal call further down shows. From here the controller owns it.
    Controller->CurrentAction = Make(AI_ACTION_JUST_DRIVE);
    Controller->ChooseAction();
    ASSERT_NE(Controller->CurrentAction, nullptr);
    EXPECT_EQ(Controller->CurrentAction->Type, AI_ACTION_STOP_DRIVING);
    // ... and another stop of the same priority leaves the first in place.
    AIAction *stop = Controller->CurrentAction;
    // The pointer alone would not prove that the stop was kept, because a pool can hand a freed
    // slot out again at the same address. The clock moves on by 400 ticks, 0.1 s, so that a newly
    // made stop would also differ in its stamp.
    const int32_t start = stop->StartStamp;
    gWorldTime.Ticks4000 += 400;
    Controller->ChooseAction();
    EXPECT_EQ(Controller->CurrentAction, stop);
    EXPECT_EQ(Controller->CurrentAction->StartStamp, start);

    // A racer's default (0) against its current Just Drive (0): kept.
    Controller->SetGoal(AI_GOAL_WIN_ROAD_RACE);
    EXPECT_EQ(Controller->CurrentAction, nullptr) << "the goal went with its action";
    Controller->ChooseAction();
    ASSERT_NE(Controller->CurrentAction, nullptr);
    EXPECT_EQ(Controller->CurrentAction->Type, AI_ACTION_JUST_DRIVE);
    AIAction *drive = Controller->CurrentAction;
    gWorldTime.Ticks4000 += 400;
    Controller->ChooseAction();
    EXPECT_EQ(Controller->CurrentAction, drive);
    EXPECT_EQ(Controller->CurrentAction->StartStamp, drive->StartStamp);

    // A requested type is made in its place whatever its priority.
    Controller->RequestedActionType = AI_ACTION_ROLLING_START;
    Controller->ChooseAction();
    ASSERT_NE(Controller->CurrentAction, nullptr);
    EXPECT_EQ(Controller->CurrentAction->Type, AI_ACTION_ROLLING_START);
    EXPECT_EQ(Controller->RequestedActionType, AI_ACTION_CHOOSE);
    Controller->ClearGoal();
    EXPECT_EQ(Controller->CurrentAction, nullptr);
}

TEST_F(ActionChoiceTest, ATimedOutActionEndsOnlyWithATimeLimit)
{
    Controller->SetGoal(AI_GOAL_WIN_ROAD_RACE);
    TimedOutDrive::Ends = 0;
    // Owned by the controller once it is the current action, so the test never deletes it.
    TimedOutDrive *held = new TimedOutDrive;
    ASSERT_NE(held, nullptr);
    Controller->CurrentAction = held;
    Controller->ChooseAction();
    EXPECT_EQ(Controller->CurrentAction, held);
    // Being kept does not mean going unnoticed: the status already says timed out, yet OnEnd has
    // not run.
    EXPECT_EQ(held->Status, AI_PLAN_TIMED_OUT);
    EXPECT_EQ(TimedOutDrive::Ends, 0);

    // Only this flag changes between the two calls, so it alone decides the outcome. The second
    // call ends the action once and puts a fresh Just Drive in its place; held must not be used
    // after it.
    held->HasTimeLimit = 1;
    Controller->ChooseAction();
    EXPECT_EQ(TimedOutDrive::Ends, 1);
    ASSERT_NE(Controller->CurrentAction, nullptr);
    EXPECT_EQ(Controller->CurrentAction->Type, AI_ACTION_JUST_DRIVE);
    EXPECT_EQ(Controller->CurrentAction->Status, AI_PLAN_RUNNING);
}

TEST_F(ActionChoiceTest, AFullActionPoolLeavesTheCarWithoutAnActionUntilASlotFrees)
{
    Controller->SetGoal(AI_GOAL_WIN_ROAD_RACE);
    std::vector<AIAction *> held;
    // The loop stops only because the factory returns null once the pool has no free slot. The 23
    // actions are all held here, outside the controller.
    while (AIAction *a = Make(AI_ACTION_JUST_DRIVE))
        held.push_back(a);
    ASSERT_EQ(held.size(), 23u);
    Controller->ChooseAction();
    EXPECT_EQ(Controller->CurrentAction, nullptr);
    // Gives back one slot, which the next ChooseAction takes for the controller's own action. That
    // action is not in held, so the clean-up loop below does not delete it as well.
    delete held.back();
    held.pop_back();
    Controller->ChooseAction();
    ASSERT_NE(Controller->CurrentAction, nullptr);
    EXPECT_EQ(Controller->CurrentAction->Type, AI_ACTION_JUST_DRIVE);
    for (AIAction *a : held)
        delete a;
}

TEST_F(ActionChoiceTest, AnOverturnedCarIsProposedARecoveryByTheGoalsThatRecoverOnly)
{
    // No wheel down and the up axis pointing straight down make the car overturned. Stamping the
    // placement with the current time keeps the stuck test quiet, so a recovery can come only from
    // the overturned state.
    TheCar->Body.wheelsOnGround = 0;
    TheCar->Body.matrix.v2.z = -1.0f;
    TheCar->LastPlacementTime = gWorldTime.Ticks4000;  // no stuck test yet
    // AI_ACTION_CHOOSE with priority -1 stands for having no current action. Over a recovery of
    // 500 or a stop of 600 the road race falls back to Just Drive, while the offset pursuit still
    // proposes a recovery over a Get Unstuck of 500.
    const struct
    {
        int Goal;
        int CurrentType;
        int CurrentPriority;
        int Proposed;
    } cases[] = {
        {AI_GOAL_WIN_ROAD_RACE, AI_ACTION_CHOOSE, -1, AI_ACTION_ACCIDENT_RECOVERY},
        {AI_GOAL_WIN_ROAD_RACE, AI_ACTION_JUST_DRIVE, 0, AI_ACTION_ACCIDENT_RECOVERY},
        {AI_GOAL_WIN_ROAD_RACE, AI_ACTION_ACCIDENT_RECOVERY, 500, AI_ACTION_JUST_DRIVE},
        {AI_GOAL_WIN_ROAD_RACE, AI_ACTION_STOP_DRIVING, 600, AI_ACTION_JUST_DRIVE},
        {AI_GOAL_CHASE_CAR, AI_ACTION_CHOOSE, -1, AI_ACTION_ACCIDENT_RECOVERY},
        {AI_GOAL_GET_AWAY, AI_ACTION_CHOOSE, -1, AI_ACTION_ACCIDENT_RECOVERY},
        {AI_GOAL_OFFSET_PURSUIT, AI_ACTION_CHOOSE, -1, AI_ACTION_ACCIDENT_RECOVERY},
        {AI_GOAL_OFFSET_PURSUIT, AI_ACTION_GET_UNSTUCK, 500, AI_ACTION_ACCIDENT_RECOVERY},
        {AI_GOAL_ROLLING_START, AI_ACTION_CHOOSE, -1, AI_ACTION_ROLLING_START},
        {AI_GOAL_ROLLING_ROADBLOCK, AI_ACTION_CHOOSE, -1, AI_ACTION_ROLLING_ROADBLOCK},
        {AI_GOAL_PARK, AI_ACTION_CHOOSE, -1, AI_ACTION_STOP_DRIVING},
        {AI_GOAL_BE_TRAFFIC_CAR, AI_ACTION_CHOOSE, -1, AI_ACTION_DRIVE_TRAFFIC_LANE},
        {AI_GOAL_WIN_DRAG_RACE, AI_ACTION_CHOOSE, -1, AI_ACTION_DRIVE_TRAFFIC_LANE},
    };
    for (const auto &c : cases)
    {
        AIGoal *goal = CreateGoal(c.Goal);
        ASSERT_NE(goal, nullptr);
        // The goal is asked directly and told the current type and priority as arguments, so no
        // such action has to exist in the controller.
        AIAction *a = goal->ChooseAction(&Controller->DrivingInfo, c.CurrentType, c.CurrentPriority);
        ASSERT_NE(a, nullptr) << c.Goal;
        EXPECT_EQ(a->Type, c.Proposed) << c.Goal << " over " << c.CurrentType;
        delete a;
        delete goal;
    }
}

TEST_F(ActionChoiceTest, ACarTheChanceFailedOnIsLetBeForASecond)
{
    Car *other = AddCar(2, DRIVER_KIND_RACER, 20.0f, 0.0f, CONTROLLER_KIND_NULL);
    ASSERT_NE(other, nullptr);
    std::unique_ptr<TestChunk> tuning;
    // Swaps in tuning where every skill has the same chance, so the outcome does not depend on the
    // car's skill. The old chunk is unloaded before reset frees its memory; on the first call
    // there is none.
    auto chance = [&](float c) {
        if (tuning) UnloadAITuning(tuning->Chunk());
        AITuningDesc desc = BuildDemoAITuning();
        for (AISkillDesc &skill : desc.Skills)
            skill.Fields[0] = c;
        tuning.reset(new TestChunk(BCHUNK_AI_TUNING, WriteAITuningPayload(desc)));
        ASSERT_EQ(LoadAITuning(tuning->Chunk()), 1);
    };
    chance(1.0f);
    EXPECT_TRUE(Controller->RollChance(other));
    EXPECT_EQ(Controller->RememberedCar, nullptr);
    chance(0.0f);
    EXPECT_FALSE(Controller->RollChance(other));
    EXPECT_EQ(Controller->RememberedCar, other);
    chance(1.0f);
    // 3600 ticks are 0.9 s, inside the second. With the chance back at 1 a roll could not fail, so
    // the refusal comes from the remembered car.
    gWorldTime.Ticks4000 += 3600;
    EXPECT_FALSE(Controller->RollChance(other)) << "remembered for 1 s";
    EXPECT_TRUE(Controller->RollChance(TheCar)) << "another car rolls";
    // Brings the total to 4400 ticks, 1.1 s after the failed roll, so the car is rolled for again
    // and the memory is cleared.
    gWorldTime.Ticks4000 += 800;
    EXPECT_TRUE(Controller->RollChance(other));
    EXPECT_EQ(Controller->RememberedCar, nullptr);
    UnloadAITuning(tuning->Chunk());
}

// A drag racer at the start of a straight road facing a wall 3 m ahead, with
// another racer behind it.
class DragContactTest : public ActionChoiceTest
{
  protected:
    Car *Other = nullptr;
    // The cars only point at these records, so TearDown has to detach them before the cars are
    // torn down.
    RacingCar Records[2] = {};

    void LoadScene() override
    {
        FlatTrackDesc desc;
        desc.Polygons.push_back(MakeWallPolygon(bVector2(3.0f, -5.0f), bVector2(3.0f, 5.0f), SURFACE_SOLID_WALL));
        desc.Roads.Roads.push_back(StraightRoad(0, bVector2(-20.0f, 0.0f), bVector2(1.0f, 0.0f), 4));
        LoadTrack(desc);
    }

    void SetUp() override
    {
        ActionChoiceTest::SetUp();
        Other = AddCar(2, DRIVER_KIND_RACER, -6.0f, 0.0f, CONTROLLER_KIND_NULL);
        ASSERT_NE(Other, nullptr);
        GetWorld()->RebuildCarArray();
        TheCar->SetMover(MOVER_KIND_NONE);
        TheCar->SetMover(MOVER_KIND_PHYSICS);
        TheCar->Racing = &Records[0];
        Other->Racing = &Records[1];
        // Marks the last event as just now, which holds off a Get Unstuck. Tests that want one
        // must set the stamp back themselves.
        Controller->LastEventStamp = gWorldTime.Ticks4000;
    }

    void TearDown() override
    {
        TheCar->Racing = Other->Racing = nullptr;
        ActionChoiceTest::TearDown();
    }

    // The other car closing at 10 m/s, touching this one, in its table.
    CollisionBodyWitness *HitFromBehind()
    {
        MoveBody(Other, Other->Body.position, bVector3(10.0f, 0.0f, 0.0f));
        CollisionBodyWitness *pair = new CollisionBodyWitness(TheCar->CarBody, Other->CarBody);
        const bVector3 point = TheCar->Body.position - bVector3(2.0f, 0.0f, 0.0f);
        if (pair != nullptr) pair->CreateCollision(&point);
        DrivingInformation &info = Controller->DrivingInfo;
        info.ClearNearby();
        info.Nearby[0] = NearbyCar{};
        info.Nearby[0].AvoidableId = Other->AvoidableRecord->Id;
        info.NearbyCount = 1;
        return pair;
    }

    // Driven into the wall until the two touch.
    bool DriveIntoTheWall()
    {
        DriveTarget ahead;
        ahead.Clear();
        for (int k = 1; k <= 10; k++)
            ahead.AddPoint(bVector3(10.0f * (float)k, 0.0f, 0.0f), DRIVE_TARGET_NO_ROAD, DRIVE_TARGET_NO_ROAD,
                           DRIVE_TARGET_NO_LINE, false, nullptr);
        TheCar->Driver->SetDriveTarget(ahead);
        for (int w = 0; w < CAR_WHEELS; w++)
            TheCar->Body.wheelOnGround[w] = 1;
        TheCar->Body.wheelsOnGround = 4;
        TheCar->Driver->SetSpeedCommand(20.0f, 0.0f, 0.0f, true);
        for (int f = 0; f < 300; f++)
        {
            // Zeroes the other car's velocity before each step, so that it stays behind and does
            // not disturb the run.
            MoveBody(Other, Other->Body.position, bVector3(0.0f, 0.0f, 0.0f));
            Step(0.01f);
            if (IsTouchingWall(TheCar)) return true;
        }
        return false;
    }

    // Reports only the type the factory would pick, or -1 for none, and frees the action, so
    // repeated calls leave the current action alone.
    int Chosen()
    {
        AIAction *a = Make(AI_ACTION_CHOOSE);
        const int type = a != nullptr ? a->Type : -1;
        delete a;
        return type;
    }
};

TEST_F(DragContactTest, ADragRacerTouchingAWallAndACarGetsTheWallAction)
{
    for (int goal : {AI_GOAL_WIN_DRAG_RACE, AI_GOAL_STEER_PLAYER_IN_DRAG_RACE})
    {
        Controller->SetGoal(goal);
        EXPECT_EQ(Chosen(), AI_ACTION_DRIVE_TRAFFIC_LANE) << goal;
        CollisionBodyWitness *pair = HitFromBehind();
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(Chosen(), AI_ACTION_I_JUST_GOT_HIT_DRAG_RACE) << goal;
        // Ends the contact, so the next goal in the loop again starts from Drive Traffic Lane.
        delete pair;
    }
    // From here the wall contact lasts through both goals, and each adds the car contact on top,
    // so the result shows which of the two wins.
    ASSERT_TRUE(DriveIntoTheWall());
    for (int goal : {AI_GOAL_WIN_DRAG_RACE, AI_GOAL_STEER_PLAYER_IN_DRAG_RACE})
    {
        Controller->SetGoal(goal);
        CollisionBodyWitness *pair = HitFromBehind();
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(Chosen(), AI_ACTION_HIT_WALL_DRAG_RACE) << goal;
        delete pair;
    }
}

TEST_F(DragContactTest, NoCarIsStuckWithinTwoSecondsOfItsPlacement)
{
    ASSERT_TRUE(DriveIntoTheWall());
    Controller->CurrentSegment = TheRoadNetwork.GetRoad(0)->GetSegment(2);
    ASSERT_NE(Controller->CurrentSegment, nullptr);
    // Pressed against the wall for a while and touching it still.
    const CarCollisionBody *body = TheCar->CarBody;
    for (int n = 0; n < body->CollisionCount; n++)
    {
        // Makes each contact 1 s old with its last impulse 0.05 s ago: long-standing, but still
        // active.
        body->GetCollision(n)->CreatedTime = gWorldTime.Ticks4000 - 4000;
        body->GetCollision(n)->LastImpulseTime = gWorldTime.Ticks4000 - 200;
    }
    MoveBody(TheCar, TheCar->Body.position, bVector3(0.5f, 0.0f, 0.0f));
    const struct
    {
        float SincePlacement;  // s; below 0 never placed
        // The limit itself still counts as too early: 2.0 s is 8000 ticks and gives no candidate,
        // 2.1 s is about 8400 and does. A stamp of 0 means never placed and holds nothing off.
        int Priority;
    } cases[] = {{0.5f, AI_CANDIDATE_NONE}, {2.0f, AI_CANDIDATE_NONE}, {2.1f, AI_STUCK_PRIORITY},
                 {-1.0f, AI_STUCK_PRIORITY}};
    for (const auto &c : cases)
    {
        TheCar->LastPlacementTime =
            c.SincePlacement < 0.0f ? 0 : gWorldTime.Ticks4000 - (int32_t)(c.SincePlacement * 4000.0f);
        EXPECT_EQ(StuckTest(&Controller->DrivingInfo), c.Priority) << c.SincePlacement;
    }
    // Stuck, a racer backs out once its last Get Unstuck is old.
    TheCar->LastPlacementTime = 0;
    Controller->SetGoal(AI_GOAL_WIN_ROAD_RACE);
    // 7 s back, past the 6 s wait between two Get Unstuck actions.
    Controller->LastEventStamp = gWorldTime.Ticks4000 - 7 * 4000;
    AIAction *a = Make(AI_ACTION_CHOOSE);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Type, AI_ACTION_GET_UNSTUCK);
    EXPECT_EQ(a->Priority, AI_STUCK_PRIORITY);
    // The stamp moves when the action is made, not when it becomes current: this one never reaches
    // CurrentAction, yet it blocks the next request.
    EXPECT_EQ(Controller->LastEventStamp, gWorldTime.Ticks4000);
    delete a;
    a = Make(AI_ACTION_CHOOSE);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->Type, AI_ACTION_GET_UNSTUCK) << "not again within 6 s";
    delete a;
}

} // namespace
} // namespace aitest

namespace aitest
{
namespace
{

// Two racers pressed together at a standstill while one reacts to the other's
// hit: the stuck test outranks the reaction, and a car that never needed a
// Get Unstuck before may have its first.
TEST_F(DragContactTest, AStuckRacerReactingToAHitBacksOutEvenWithNoGetUnstuckBefore)
{
    ASSERT_TRUE(DriveIntoTheWall());
    Controller->CurrentSegment = TheRoadNetwork.GetRoad(0)->GetSegment(2);
    const CarCollisionBody *body = TheCar->CarBody;
    for (int n = 0; n < body->CollisionCount; n++)
    {
        body->GetCollision(n)->CreatedTime = gWorldTime.Ticks4000 - 4000;
        body->GetCollision(n)->LastImpulseTime = gWorldTime.Ticks4000 - 200;
    }
    MoveBody(TheCar, TheCar->Body.position, bVector3(0.5f, 0.0f, 0.0f));
    TheCar->LastPlacementTime = 0;
    ASSERT_EQ(StuckTest(&Controller->DrivingInfo), AI_STUCK_PRIORITY);
    Controller->SetGoal(AI_GOAL_WIN_ROAD_RACE);
    Controller->LastEventStamp = 0;  // no Get Unstuck made yet
    EXPECT_TRUE(Controller->IsEventOld()) << "an event never stamped is long past";
    // Set after SetGoal, which would drop it. Make leaves CurrentAction alone, so the reaction and
    // the new candidate exist side by side and their priorities can be compared.
    Controller->CurrentAction = new AIActionIJustGotHit(AI_HIT_PRIORITY, AI_PLAN_NO_TIME_LIMIT, Other->AvoidableRecord);
    AIAction *a = Make(AI_ACTION_CHOOSE);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Type, AI_ACTION_GET_UNSTUCK);
    EXPECT_GT(a->Priority, Controller->CurrentAction->Priority) << "it replaces the reaction to the hit";
    EXPECT_EQ(Controller->LastEventStamp, gWorldTime.Ticks4000);
    delete a;
    delete Controller->CurrentAction;
    // The test deleted the action itself, so the pointer is cleared to keep the controller from
    // using or freeing it again.
    Controller->CurrentAction = nullptr;
}

} // namespace
} // namespace aitest

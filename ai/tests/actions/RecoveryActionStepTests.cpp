// The recovery actions' updates: the reverse speed of Get Unstuck, the one
// reset of Accident recovery, the speed floor of I just got hit! once a race
// has run 10 s, and the pace of Pull over's replans; the coasting speed and
// the placement of a reset traffic car.
#include "ai/actions/RecoveryActions.h"
#include "ai/controllers/AICarController.h"
#include "ai/route/NearestRoadSegment.h"
#include "ai/tests/AITestSupport.h"
#include "ai/AIRaceLinks.h"
#include "control/CarMover.h"
#include "physics/vehicle/CarSpecification.h"
#include "race/RaceLinks.h"
#include "world/roads/RoadNetwork.h"
#include "base/WorldTime.h"
#include "race/world/Car.h"
#include "race/world/World.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

class RecoveryStepTest : public AITest
{
  protected:
    void SetUp() override
    {
        AITest::SetUp();
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 30));
        LoadTrack(track);
    }

    Car *OnRoad(int id, int controllerKind, float x)
    {
        Car *car = AddCar(id, controllerKind == CONTROLLER_KIND_TRAFFIC ? DRIVER_KIND_TRAFFIC : DRIVER_KIND_RACER, x,
                          0.0f, controllerKind);
        GetWorld()->RebuildCarArray();
        AICarController *c = GetAIController(car);
        c->ResnapRoadSegment(false);
        EXPECT_NE(c->CurrentSegment, nullptr);
        return car;
    }

    static void Advance(float seconds)
    {
        racetest::AdvanceWorldClock(seconds);
    }
};

TEST_F(RecoveryStepTest, AnotherGetUnstuckWaitsSixSecondsForARacerTwoForTrafficAndNoneForTheFirst)
{
    AICarController *racer = GetAIController(OnRoad(20, CONTROLLER_KIND_RACE_CAR, 50.0f));
    AICarController *traffic = GetAIController(OnRoad(21, CONTROLLER_KIND_TRAFFIC, 80.0f));
    Advance(10.0f);
    const struct
    {
        float Age;  // s since the last Get Unstuck; below 0 none yet
        bool RacerOld, TrafficOld;
    } rows[] = {{-1.0f, true, true}, {1.9f, false, false}, {2.1f, false, true}, {6.1f, true, true}};
    for (const auto &row : rows)
    {
        const int32_t stamp = row.Age < 0.0f ? 0 : gWorldTime.Ticks4000 - (int32_t)(row.Age * 4000.0f);
        racer->LastEventStamp = traffic->LastEventStamp = stamp;
        EXPECT_EQ(racer->IsEventOld(), row.RacerOld) << row.Age;
        EXPECT_EQ(traffic->IsEventOld(), row.TrafficOld) << row.Age;
    }
}

TEST_F(RecoveryStepTest, GetUnstuckReversesFasterForARaceCar)
{
    const struct
    {
        int Kind;
        float Speed;
    } rows[] = {{CONTROLLER_KIND_RACE_CAR, -15.0f}, {CONTROLLER_KIND_TRAFFIC, -6.0f}};
    int id = 20;
    for (const auto &row : rows)
    {
        const int carId = id++;
        Car *car = OnRoad(carId, row.Kind, 40.0f + 30.0f * (float)(carId % 2));
        AICarController *c = GetAIController(car);
        AIActionGetUnstuck action(500, 5.0f, -1.0f);
        action.Update(&c->DrivingInfo);
        EXPECT_EQ(action.TargetSpeed, row.Speed);
        EXPECT_EQ(action.UseRouteSpeed, 0);
        EXPECT_EQ(action.CatchUpAllowed, 0);
    }
}

TEST_F(RecoveryStepTest, AccidentRecoveryAsksOneResetFiveSecondsInThenCompletes)
{
    Car *car = OnRoad(20, CONTROLLER_KIND_RACE_CAR, 50.0f);
    AICarController *c = GetAIController(car);
    car->Body.matrix.v2.z = -1.0f;   // on its roof
    AIActionAccidentRecovery action(500, -1.0f);
    int resets = 0;
    for (int i = 0; i < 700; i++)
    {
        car->ResetRequest = 0;
        action.Update(&c->DrivingInfo);
        resets += car->ResetRequest;
        if (resets == 0)
        {
            EXPECT_FALSE(action.IsComplete(&c->DrivingInfo)) << i;
            EXPECT_LT(i, 501);
        }
        EXPECT_EQ(action.Go, 0);
        EXPECT_EQ(action.TargetSpeed, 0.0f);
        Advance(0.01f);
    }
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(action.IsComplete(&c->DrivingInfo));
}

// A racer hit by the human's car standing 8 m ahead follows it down to a crawl
// early in the race; once the race has run 10 s it drives at least 20 m/s.
TEST_F(RecoveryStepTest, AfterTenSecondsOfRacingAHitCarDrivesAtLeast20)
{
    InstallAIRaceLinks(); // the scan's reach
    Car *car = OnRoad(20, CONTROLLER_KIND_RACE_CAR, 50.0f);
    Car *human = AddCar(1, DRIVER_KIND_HUMAN, 58.0f, 0.0f, CONTROLLER_KIND_REAL);
    GetWorld()->RebuildCarArray();
    MoveBody(car, bVector3(50.0f, 0.0f, 0.0f), bVector3(15.0f, 0.0f, 0.0f));
    MoveBody(human, bVector3(58.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    AICarController *c = GetAIController(car);
    DrivingInformation &info = c->DrivingInfo;
    const struct
    {
        float SinceStart;
        bool Floored;
    } rows[] = {{5.0f, false}, {10.5f, true}, {60.0f, true}};
    for (const auto &row : rows)
    {
        TheRace->GoTime = Timer(gWorldTime.Ticks4000 - (int32_t)(row.SinceStart * 4000.0f));
        info.Points.UpdateRoute(car, -1, FindNearestRoadSegment(car, 1024, 0.0f), false, 200.0f);
        info.Choice.Set(DRIVING_LINE_RACING, 0.0f, 0.1f);
        info.ScanNearbyCars(info.Points, DRIVING_LINE_RACING);
        ASSERT_NE(info.GetEntryOf(human->AvoidableRecord), nullptr) << "the human's car is seen ahead";
        AIActionIJustGotHit action(400, -1.0f, human->AvoidableRecord);
        action.Update(&info);
        ASSERT_FALSE(action.UseRouteSpeed) << row.SinceStart;
        if (row.Floored)
            EXPECT_GE(action.TargetSpeed, 20.0f) << row.SinceStart;
        else
            EXPECT_LT(action.TargetSpeed, 20.0f) << row.SinceStart;
    }
    ResetRaceLinks();
}

TEST_F(RecoveryStepTest, PullOverReplansAtMostEveryThreeTenthsOfASecond)
{
    Car *car = OnRoad(20, CONTROLLER_KIND_TRAFFIC, 50.0f);
    AICarController *c = GetAIController(car);
    c->DrivingInfo.Choice.Set(DRIVING_LINE_FIRST_LANE, 0.0f, 0.1f);
    ASSERT_TRUE(c->UpdateDrivingInformation()) << "the route ahead is laid";
    AIActionPullOver action(600, -1.0f, -999.0f, &c->DrivingInfo);
    int replans = 0;
    int32_t last = action.ReplanStamp;
    for (int i = 0; i < 100; i++)
    {
        action.Update(&c->DrivingInfo);
        c->Driver->SetDriveTarget(action.Target);
        if (action.ReplanStamp != last)
        {
            if (replans > 0)
            {
                EXPECT_GT(action.ReplanStamp - last, 1200) << "more than 0.3 s apart";
            }
            replans++;
            last = action.ReplanStamp;
        }
        EXPECT_EQ(action.HoldTime, 0.2f);
        Advance(0.05f);
    }
    EXPECT_GE(replans, 10);
    EXPECT_LE(replans, 17);
}

// A car rolling free slows by its tyres' rolling and its air drag: at rest
// only the tyres count (g times their rolling coefficient), and the faster
// car loses more over the same time, which is what the target holds.
TEST_F(RecoveryStepTest, ACoastingCarSlowsByItsRollingAndItsDragTheFasterTheMore)
{
    Car *car = OnRoad(20, CONTROLLER_KIND_RACE_CAR, 50.0f);
    const CarCoastingSpecification spec = GetCoastingSpecification(car->Tuning);
    ASSERT_GT(spec.Mass, 0.0f);
    EXPECT_NEAR(GetCoastingDeceleration(car, 0.0f), -9.8f * (spec.Rolling[0] + spec.Rolling[1]) * 0.5f, 1e-6f);
    float lost[2] = {0.0f, 0.0f};
    const float speeds[2] = {10.0f, 40.0f};
    for (int i = 0; i < 2; i++)
    {
        car->Body.speed = speeds[i];
        AIActionPullOver action(600, -1.0f, -999.0f, &GetAIController(car)->DrivingInfo);
        CoastSpeed(&action, car, 0.2f);
        EXPECT_EQ(action.HoldTime, 0.2f);
        lost[i] = speeds[i] - action.TargetSpeed;
        EXPECT_GT(lost[i], 0.0f) << speeds[i];
        EXPECT_LT(lost[i], 0.2f * 9.8f) << "coasting never brakes harder than 1 g";
    }
    EXPECT_GT(lost[1], lost[0]) << "more drag at 40 m/s";
    const TuningRecord *tuning = car->Tuning;
    car->Tuning = nullptr;
    EXPECT_EQ(GetCoastingDeceleration(car, 30.0f), 0.0f) << "a car without tuning keeps its speed";
    car->Tuning = tuning;
}

// A traffic car's reset puts it at its segment's reference point on its own
// lane, heading its travel direction at its cruise speed, on the traffic
// mover and without a spawn fade; without a segment it stays where it is.
TEST_F(RecoveryStepTest, AResetTrafficCarReappearsOnItsLaneAtCruiseSpeed)
{
    InstallAIRaceLinks();
    Car *car = OnRoad(20, CONTROLLER_KIND_TRAFFIC, 53.0f);
    AICarController *c = GetAIController(car);
    RoadSegment *segment = c->CurrentSegment;
    ASSERT_NE(segment, nullptr);
    segment->SetLaneOffset(3, 2.5f);
    const float offset = segment->GetLaneOffset(3);
    ASSERT_NE(offset, 0.0f);
    c->SetLane(3);
    c->TravelDirection = 0;  // against the road
    MoveBody(car, bVector3(57.0f, 3.5f, 0.0f), bVector3(3.0f, 1.0f, 0.0f));
    car->RequestReset();
    car->Update(0.01f);
    EXPECT_EQ(car->ResetRequest, 0);
    const bVector2 d = segment->GetDirection();
    // The side of a segment is its direction turned a quarter turn clockwise.
    EXPECT_NEAR(car->Body.position.x, segment->X + d.y * offset, 0.05f);
    EXPECT_NEAR(car->Body.position.y, segment->Y - d.x * offset, 0.05f);
    const bVector3 f = car->GetForwardVector();
    EXPECT_LT(f.x * d.x + f.y * d.y, -0.99f) << "heading against the road";
    EXPECT_NEAR(car->Body.forwardSpeed, c->GetSpeedLimit(), 0.5f);
    EXPECT_LE(c->GetSpeedLimit(), 24.5865f);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_TRAFFIC);
    EXPECT_FALSE(car->IsSpawnFadeRunning());

    c->SetRoadSegment(nullptr);
    const bVector3 before = car->Body.position;
    PlaceTrafficCarOnLane(car);
    EXPECT_EQ(car->Body.position.x, before.x);
    EXPECT_EQ(car->Body.position.y, before.y);
    ResetRaceLinks();
}

} // namespace
} // namespace aitest

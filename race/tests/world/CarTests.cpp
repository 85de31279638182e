/*
 * Checks the life of a single car: how it is built and placed, parked and activated, reset to its
 * road, faded in, and how it reads its engine, jumps, wheels and world section. Most cars get the
 * null controller, so the state a test writes into the body is not driven by anything else. Some
 * operations act at once, while a reset is just a request that the next world step carries out,
 * which is why those tests rebuild the world's car array first. Time passes only where a test
 * moves the world clock or steps the world.
 */
#include "race/tests/RaceTestSupport.h"

#include "control/CarMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/world/Avoidable.h"
#include "world/roads/RoadNetwork.h"

#include <cmath>
#include <limits>

namespace racetest
{
namespace
{

// One road (id 5) of two segments of 50 heading +x from the origin.
FlatTrackDesc TrackWithRoad()
{
    FlatTrackDesc d;
    RoadDesc road = {5, 0, ROAD_ENABLED, "", {}, {}, {{1, 0, 0, 0}, {0, 0, 0, 0}}, {}};
    for (int i = 0; i < 2; i++)
    {
        RoadSegmentDesc segment;
        // The segments start at x = 0 and x = 50 and are 50 long, so the second begins where the
        // first ends.
        segment.Position = bVector3(50.0f * i, 0.0f, 0.0f);
        segment.Direction = bVector2(1.0f, 0.0f);
        segment.Length = 50.0f;
        segment.LeftHalfWidth = segment.RightHalfWidth = 6.0f;
        // Open in both directions for class 0.
        segment.Permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS0_BACKWARD;
        road.Segments.push_back(segment);
    }
    d.Roads.Roads.push_back(road);
    return d;
}

class CarTest : public RaceTest
{
};

TEST_F(CarTest, NewCarStartsAsSpecified)
{
    Car *car = AddCar(7, DRIVER_KIND_RACER, 3, 4, CONTROLLER_KIND_NULL);
    EXPECT_EQ(car->CarId, 7);
    EXPECT_EQ(car->ControllerKind, CONTROLLER_KIND_NULL);
    EXPECT_NE(car->Controller, nullptr);
    // Car, controller and mover share one driver object. Even with mover kind NONE there is a
    // mover to hold the pointer.
    EXPECT_EQ(car->Driver, car->Controller->Driver);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_NONE);
    EXPECT_EQ(car->Mover->Driver, car->Driver);
    ASSERT_NE(car->AvoidableRecord, nullptr);
    EXPECT_EQ(car->AvoidableRecord->Owner, car);
    // The record points into the body instead of copying the position, so it follows the car
    // without being updated.
    EXPECT_EQ(car->AvoidableRecord->Position, &car->Body.position);
    ASSERT_NE(car->CarBody, nullptr);
    EXPECT_STREQ(car->CarBody->Name, "Car7");
    EXPECT_FLOAT_EQ(car->GripFactor, 1.0f);
    EXPECT_FLOAT_EQ(car->SpawnFadeDuration, 2.0f);
    EXPECT_EQ(car->HonkTimes[2], -1.0f);
    EXPECT_EQ(car->Body.gear, 1);
    EXPECT_EQ(car->InWorld, 1);
    EXPECT_EQ(car->LastGroundedXY[0], 3.0f);
    // Standing on the flat test track: the centre of mass rides at the
    // wheels' ride height plus its own height above the ground.
    EXPECT_FLOAT_EQ(car->Body.position.z, 0.3f + 0.45f);
    EXPECT_FLOAT_EQ(car->Body.referencePoint.z, 0.3f);
}

TEST_F(CarTest, WheelsWithoutASpanKeepTheFlatHeading)
{
    Car *car = AddCar(7, DRIVER_KIND_RACER, 3, 4, CONTROLLER_KIND_NULL);
    // The changes go into a copy, which leaves the tuning record the car was created with
    // untouched.
    TuningRecord flat = *car->Tuning;
    for (int i = 0; i < CAR_WHEELS; i++)
        flat.Wheels[i].Position[0] = flat.Wheels[i].Position[1] = 0.0f;
    car->Tuning = &flat;
    // Headings are 16-bit angles with 0x10000 for a full turn, so 0x4000 is 90 degrees. Forward
    // turns to +y and the side axis to -x. With the wheels all at one point there is no slope to
    // measure, and up stays vertical.
    car->Place(bVector3(3, 4, 0), 0.0f, 0x4000);
    EXPECT_NEAR(car->Body.matrix.v0.y, 1.0f, 1e-4f);
    EXPECT_NEAR(car->Body.matrix.v1.x, -1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(car->Body.matrix.v2.z, 1.0f);
}

TEST_F(CarTest, RoadParameterSnapsOrIsKept)
{
    FlatTrackDesc d;
    d.RouteLength = 1000.0f;
    LoadTrack(d);
    ASSERT_TRUE(TheTrackPathManager.SelectRoute(FLAT_TRACK_ROUTE, false));
    const bVector3 at(120.0f, 5.0f, 0.0f);
    // A negative road parameter asks for the nearest place on the route, found here at about 120.
    // The 0.0 of the next car is taken as it is, although both cars stand at the same point.
    Car snapped(NewDriver(1, DRIVER_KIND_RACER), &at, 0, -1.0f);
    Car kept(NewDriver(2, DRIVER_KIND_RACER), &at, 0, 0.0f);
    ASSERT_NE(snapped.RoadPosition.Point, nullptr) << "the position is found on the route";
    EXPECT_NEAR(snapped.RoadPosition.Distance, 120.0f, 2.0f);
    EXPECT_NEAR(kept.RoadPosition.Distance, 0.0f, 2.0f) << "the given road parameter, not the position";
    Car traffic(NewDriver(3, DRIVER_KIND_TRAFFIC), &at, 0, -1.0f);
    EXPECT_FLOAT_EQ(traffic.RoadPosition.Threshold, 16.0f);
}

TEST_F(CarTest, ParkingPlaceCountsWithinAThousandth)
{
    Car *car = AddCar(1, DRIVER_KIND_TRAFFIC, 0, 0, CONTROLLER_KIND_TRAFFIC);
    EXPECT_TRUE(car->IsInPlay());
    car->Park();
    EXPECT_FALSE(car->IsInPlay());
    EXPECT_EQ(car->InWorld, 0);
    EXPECT_EQ(car->ControllerKind, CONTROLLER_KIND_NULL);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_NONE);
    // Suspension is a count, so parking and activating have to stay paired: Park raises it to 1
    // and Activate brings it back to 0.
    EXPECT_EQ(car->CarBody->SuspendCount, 1);
    car->Body.position.z = CAR_PARKED_Z + 0.0009f;
    EXPECT_FALSE(car->IsInPlay());
    // The tolerance lies on one side only. A height 0.0009 above the parking height still counts
    // as parked, but the very next float towards zero is already in play.
    car->Body.position.z = std::nextafter(CAR_PARKED_Z, 0.0f);
    EXPECT_TRUE(car->IsInPlay());

    car->Activate();
    // Park had put the car on the null controller and no mover. Activate brings back the kinds a
    // traffic car runs on.
    EXPECT_EQ(car->ControllerKind, CONTROLLER_KIND_TRAFFIC);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_TRAFFIC);
    EXPECT_EQ(car->CarBody->SuspendCount, 0);
}

TEST_F(CarTest, ResetRacerReturnsAtMostEightMetresASecond)
{
    LoadTrack(TrackWithRoad());
    RoadSegment *segment = SegmentAt(5, 0);
    ASSERT_NE(segment, nullptr);
    struct Case
    {
        float speed;
        float placed;
    };
    // Pairs of speed before and after the reset: 20 is cut to 8, 3 is kept, and reversing at -4
    // becomes 0.
    const Case cases[] = {{20.0f, 8.0f}, {3.0f, 3.0f}, {-4.0f, 0.0f}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.speed);
        // The old world is destroyed first. Passing the new one straight to reset would build it
        // while the old one still existed.
        TheTestWorld.reset();
        TheTestWorld.reset(new World);
        Car *car = AddCar(1, DRIVER_KIND_RACER, 20, 1, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
        // The null controller does not look for a road, so the segment that the reset returns to
        // is set by hand.
        car->Controller->CurrentSegment = segment;
        car->Body.SetVelocity(bVector3(c.speed, 0, 0));
        // This only records the request. The step below moves the car and clears the flag.
        car->RequestReset();
        Step();
        EXPECT_EQ(car->ResetRequest, 0);
        EXPECT_FLOAT_EQ(car->Body.forwardSpeed, c.placed);
        EXPECT_FLOAT_EQ(car->Body.position.x, 0.0f) << "back at the segment's start";
        EXPECT_TRUE(car->IsSpawnFadeRunning());
    }
}

TEST_F(CarTest, ResetWithoutARoadStaysPut)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 20, 1, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    car->RequestReset();
    Step();
    // The request is used up even though there is no segment to return to, so it does not linger
    // and fire later.
    EXPECT_EQ(car->ResetRequest, 0);
    EXPECT_FLOAT_EQ(car->Body.position.x, 20.0f);
}

TEST_F(CarTest, PlacementTimeAndSpawnFade)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    // 99999 is the reading of a car that has not been teleported yet.
    EXPECT_FLOAT_EQ(car->GetTimeSincePlacement(), 99999.0f);
    car->Teleport(bVector3(5, 5, 0), 12.0f, 0x4000, true);
    EXPECT_FLOAT_EQ(car->GetTimeSincePlacement(), 0.0f);
    EXPECT_NEAR(car->Body.velocity.y, 12.1f, 1e-4f) << "forward (now +y) times speed + 0.1";
    EXPECT_TRUE(car->IsSpawnFadeRunning());
    // The fade lasts 2 s: after 1 s it still runs, and at exactly 2 s it is over.
    AdvanceWorldClock(1.0f);
    EXPECT_FLOAT_EQ(car->GetTimeSincePlacement(), 1.0f);
    EXPECT_TRUE(car->IsSpawnFadeRunning());
    AdvanceWorldClock(1.0f);
    EXPECT_FALSE(car->IsSpawnFadeRunning());
    // A duration of zero is not taken over, and the fade keeps its 2 s.
    car->StartSpawnFade(0.0f);
    EXPECT_FLOAT_EQ(car->SpawnFadeDuration, 2.0f);
}

TEST_F(CarTest, SplashWindowGrowsInWholeSteps)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    gWorldTime.Ticks60 = 10;
    // The window is sized in steps of 82 ticks that must cover the requested span: 190 - 70 = 120
    // needs two steps, so it ends at 234 and not at 190.
    car->ExtendSplashWindow(70, 190);
    EXPECT_EQ(car->SplashWindowStart, 70);
    EXPECT_EQ(car->SplashWindowEnd, 70 + 2 * 82);
    gWorldTime.Ticks60 = 100;
    // At tick 100 the window up to 234 still runs, so its start stays at 70 and its end grows by
    // whole steps until it covers 280: 70 + 3 * 82 = 316.
    car->ExtendSplashWindow(160, 280);
    EXPECT_EQ(car->SplashWindowStart, 70) << "the window runs on";
    EXPECT_EQ(car->SplashWindowEnd, 70 + 3 * 82);
    gWorldTime.Ticks60 = 400;
    // Tick 400 lies past 316, so a new window starts at 460. Its span of 120 again takes two
    // steps.
    car->ExtendSplashWindow(460, 580);
    EXPECT_EQ(car->SplashWindowStart, 460) << "an old window is over";
    EXPECT_EQ(car->SplashWindowEnd, 460 + 2 * 82);
}

TEST_F(CarTest, SimulatedEngineFollowsSpeedBands)
{
    Car *car = AddCar(1, DRIVER_KIND_TRAFFIC, 0, 0, CONTROLLER_KIND_NULL);
    car->Body.speed = 30.0f;
    car->SmoothedSpeed = 30.0f;
    car->UpdateSimulatedEngine();
    EXPECT_EQ(car->Body.gear, 3);
    // A speed of 30 lies in the band from 25.38 to 40.89, about 30 percent of the way up, which
    // gives roughly 7096 rpm.
    EXPECT_NEAR(car->Body.rpm, 6500.0f + 2000.0f * (30.0f - 25.38f) / (40.89f - 25.38f), 0.01f);
    const float before = car->Body.rpm;
    car->Body.speed = 40.0f;
    car->UpdateSimulatedEngine();
    EXPECT_FLOAT_EQ(car->Body.rpm, before + 50.0f) << "same gear: at most 50 a call";
    car->Body.speed = 5.0f;
    car->SmoothedSpeed = 5.0f;
    car->UpdateSimulatedEngine();
    EXPECT_EQ(car->Body.gear, 2);
    // A change of gear is not held to 50 a call: the revs drop at once from above 7000 to about
    // 2478, the value for 5 m/s in the lower band.
    EXPECT_NEAR(car->Body.rpm, 1000.0f + 7500.0f * 5.0f / 25.38f, 0.01f);
    car->Body.speed = 200.0f;
    car->UpdateSimulatedEngine();
    EXPECT_EQ(car->Body.gear, 6) << "the top band keeps gear 6";
}

// The jump prediction walks a step per 3 m: a speed beyond the body's limit
// (only damaged state holds one) walks no further than the limit, and a speed
// or span that is not a number walks nothing.
TEST_F(CarTest, AJumpIsPredictedNoFurtherThanTheSpeedLimitAllows)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_NULL);
    car->Body.position.z += 20.0f;
    // Speed and velocity are separate fields. The velocity stays zero, so the cases below differ
    // in the speed field alone.
    car->Body.velocity = bVector3(0.0f, 0.0f, 0.0f);
    float highest = 0.0f, air = 0.0f;
    car->Body.speed = 200.0f;
    // The reference result at the limit: 200 m/s for 1.5 s covers 300 m, which at 3 m a step makes
    // the 100 steps.
    const float atLimit = car->PredictJump(1.5f, &highest, &air, false);
    EXPECT_GT(atLimit, 0.0f);
    EXPECT_FLOAT_EQ(air, 1.5f) << "100 steps of 15 ms";
    // A huge value, one close to the largest float and infinity must all end at the reference
    // result, not in an endless or overflowing count of steps.
    for (const float speed : {1.0e30f, 3.4e38f, std::numeric_limits<float>::infinity()})
    {
        car->Body.speed = speed;
        EXPECT_FLOAT_EQ(car->PredictJump(1.5f, &highest, &air, false), atLimit) << speed;
        EXPECT_FLOAT_EQ(air, 1.5f);
    }
    // Comparisons with NaN are false, so a plain upper limit would let it through. Both the result
    // and the air time, still 1.5 from the call before, must come back as 0.
    car->Body.speed = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(car->PredictJump(1.5f, &highest, &air, false), 0.0f);
    EXPECT_EQ(air, 0.0f);
    car->Body.speed = 30.0f;
    EXPECT_EQ(car->PredictJump(std::numeric_limits<float>::quiet_NaN(), &highest, &air, false), 0.0f);
}

TEST_F(CarTest, WheelQueriesFollowTheBody)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_NULL);
    EXPECT_FALSE(car->NoDrivenWheelOnGround());
    // Wheels 2 and 3 are the rear pair, the driven ones on this car.
    car->Body.SetWheelOnGround(2, false);
    car->Body.SetWheelOnGround(3, false);
    EXPECT_TRUE(car->NoDrivenWheelOnGround()) << "rear-wheel drive with the rear wheels up";
    EXPECT_FALSE(car->HasDriverInput());
    car->Driver->HydraulicBounce[1] = 0.5f;
    EXPECT_TRUE(car->HasDriverInput());
    // The two queries look at different places. The driver's bounce command counts for the first,
    // while the second needs the body's hydraulic height to have changed.
    EXPECT_FALSE(car->HasAnyInput());
    car->Body.hydraulicHeight[3] = 0.1f;
    EXPECT_TRUE(car->HasAnyInput());
    EXPECT_TRUE(car->LeavesSkidMarks()) << "standing on the track";
    Track.UnloadCollision();
    // Unloading the track does not reach the car by itself. It learns of the missing section when
    // it looks again, and the same holds after the reload.
    car->UpdateWorldSection();
    EXPECT_FALSE(car->LeavesSkidMarks()) << "no section under the car";
    ASSERT_TRUE(Track.LoadCollision());
    car->UpdateWorldSection();
    EXPECT_TRUE(car->LeavesSkidMarks());
    EXPECT_FLOAT_EQ(car->GetHalfWidth(), 0.971f);
}

TEST_F(CarTest, SectionLossTellsTheControllerAndLiftsTheWheels)
{
    // Counts the controller's notifications by direction, so that a repeated or a missing one
    // shows up.
    struct Watcher : public TestController
    {
        using TestController::TestController;
        int Lost = 0, Gained = 0;
        void OnWorldGeometryChanged(bool present) override { (present ? Gained : Lost)++; }
    };
    const CarControllerRow watcher = {4, [](Car *car) -> CarController * { return new Watcher(car, 4); }};
    // The row has to be registered before the car is added, because AddCar builds the controller
    // for kind 4 from it. That also makes the cast to Watcher below valid.
    RegisterCarControllerRows(&watcher, 1);
    Car *car = AddCar(1, DRIVER_KIND_TRAFFIC, 0, 0, 4);
    Watcher *w = static_cast<Watcher *>(car->Controller);
    Track.UnloadCollision();
    car->UpdateWorldSection();
    EXPECT_EQ(car->InSection, 0);
    EXPECT_EQ(w->Lost, 1);
    // With no section there is no ground to stand on, so the wheels are lifted in the same update
    // that tells the controller.
    EXPECT_EQ(car->Body.wheelsOnGround, 0);
    car->UpdateWorldSection();
    EXPECT_EQ(w->Lost, 1) << "told only of a change";
    ASSERT_TRUE(Track.LoadCollision());
    car->UpdateWorldSection();
    EXPECT_EQ(w->Gained, 1);
}

} // namespace
} // namespace racetest

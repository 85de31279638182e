// The dyno: the rollers placed under the wheels and the heights of their
// surfaces, and the run's states from the shift up to the stop.
#include "race/tests/RaceRulesTestSupport.h"

#include "base/StringHash.h"
#include "race/DynoManager.h"
#include "race/RacingCar.h"
#include "render/ModelPool.h"

#include <cmath>

namespace racetest
{
namespace
{

// Gives the roller model a radius of 0.5 in the shared model pool, which the expected heights
// below are worked out from, and sets it back to 0 afterwards so that later tests do not inherit
// it.
class DynoTest : public RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        ModelPool::SetBounds(bStringHash("XO_DYNOROLLERA_1A_01"), 0.5f);
    }
    void TearDown() override
    {
        ModelPool::SetBounds(bStringHash("XO_DYNOROLLERA_1A_01"), 0.0f);
        RaceTest::TearDown();
    }
};

TEST_F(DynoTest, RollerSurfacesRiseAboveTheAxisAndEndARadiusAway)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    DynoManager dyno(car);
    const DynoRoller &r = dyno.Rollers[0];
    EXPECT_FLOAT_EQ(dyno.GetRollerRadius(0), 0.5f);
    // The rollers sit 0.175 below the ground under the wheels.
    EXPECT_NEAR(r.Position.z, -0.175f, 1e-4f);
    // Test points are laid out along the roller's own forward axis, so the cases do not depend on
    // which way the car faces.
    const bVector3 forward = r.Base.v0.Vec3();
    const struct
    {
        float Ahead;
        float Height;
    } cases[] = {{0.0f, 0.5f - 0.215f}, {0.5f, 0.0f}, {0.3f, std::sqrt(0.25f - 0.09f) - 0.215f}, {2.0f, 0.0f}};
    // The height follows the circle: 0.3 ahead gives sqrt(0.25 - 0.09) = 0.4, less 0.215 = 0.185.
    // At exactly one radius, 0.5, and beyond it the result is 0, not a negative height.
    for (const auto &c : cases)
    {
        const bVector3 p = r.Position + forward * c.Ahead;
        EXPECT_NEAR(dyno.GetRollerHeight(p), c.Height, 1e-4f) << c.Ahead;
    }
}

// Walks one run through its states in order. Gear, revs and speed are written straight into the
// body, so each change of state depends on the values set here and not on simulated driving.
TEST_F(DynoTest, ARunShiftsUpSweepsAndBrakesToAStop)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    DynoManager dyno(car);
    dyno.StartRun();
    EXPECT_EQ(dyno.State, DYNO_STATE_SHIFTING);
    EXPECT_EQ(dyno.TargetGear, 2);
    EXPECT_EQ(car->MoverKind, 1);

    // Already in gear index 4: straight to the sweep.
    car->Body.gear = 4;
    dyno.Update(1.0f / 60.0f);
    EXPECT_EQ(dyno.State, DYNO_STATE_SWEEP);
    // A high average makes no progress while the car is out of gear index 4.
    car->Body.gear = 3;
    car->Body.rpm = 20000.0f;
    // Filling the average with high revs makes sure that the zero progress comes from the wrong
    // gear and not from a low average.
    for (int i = 0; i < 20; i++)
        dyno.RpmAverage.Record(car->Body.rpm);
    EXPECT_FLOAT_EQ(dyno.GetSweepProgress(), 0.0f);

    // Stopped without haste it brakes first, then resets once still.
    car->Body.gear = 4;
    dyno.StopRun(false);
    EXPECT_EQ(dyno.State, DYNO_STATE_BRAKING);
    car->Body.speed = 5.0f;
    // At speed 5 the car is still moving, so the state must hold and the driver's brake must be
    // fully on.
    dyno.Update(1.0f / 60.0f);
    EXPECT_EQ(dyno.State, DYNO_STATE_BRAKING);
    EXPECT_FLOAT_EQ(car->Driver->Brake, 1.0f);
    car->Body.speed = 0.0f;
    dyno.Update(1.0f / 60.0f);
    EXPECT_EQ(dyno.State, DYNO_STATE_FINISHED);
    // The finished state lasts for one update; the next one returns the dyno to idle, ready for
    // another run.
    dyno.Update(1.0f / 60.0f);
    EXPECT_EQ(dyno.State, DYNO_STATE_IDLE);
}

TEST_F(DynoTest, TheSweepEndsWhenTheAverageReachesTheTopRevs)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    DynoManager dyno(car);
    dyno.StartRun();
    car->Body.gear = 4;
    dyno.Update(1.0f / 60.0f);
    ASSERT_EQ(dyno.State, DYNO_STATE_SWEEP);
    car->Body.rpm = car->Tuning->Engine.MaxRpm;
    int frames = 0;
    // The cap of 100 frames keeps a sweep that never ends from hanging the test; the real limit is
    // the 20 frames checked at the end, a third of a second.
    while (dyno.State == DYNO_STATE_SWEEP && frames < 100)
    {
        // The gear is put back each frame because the sweep makes progress only in gear index 4.
        car->Body.gear = 4;
        dyno.Update(1.0f / 60.0f);
        frames++;
    }
    EXPECT_EQ(dyno.State, DYNO_STATE_BRAKING);
    EXPECT_EQ(car->Driver->GetGearRequest(), -1);
    EXPECT_LE(frames, 20);
}


// Uses the race fixture because starting a run also reaches into the race, its racer's statistics
// and its clock.
class DynoRaceTest : public RaceRulesTest
{
};

TEST_F(DynoRaceTest, ARunClearsTheRacersStatisticsAndRestartsTheRaceClock)
{
    Car *car = AddRacer(DRIVER_KIND_HUMAN, 0.0f);
    Race *race = MakeRace();
    RacingCar *racer = race->FindRacer(car);
    ASSERT_NE(racer, nullptr);
    // The statistics and the clock start from non-zero values, so a run that left them alone would
    // fail the checks.
    racer->Stats.TopSpeed = 50.0f;
    racer->Stats.ShiftCount = 7;
    race->RaceTime = 500;
    // World time moves on first, so the start stamp can match the current time only if StartRun
    // sets it again.
    for (int i = 0; i < 30; i++)
        Tick();
    DynoManager dyno(car);
    dyno.StartRun();
    EXPECT_FLOAT_EQ(racer->Stats.TopSpeed, 0.0f);
    EXPECT_EQ(racer->Stats.ShiftCount, 0);
    // Clearing the statistics must reset the values without losing the averaging object they point
    // to.
    EXPECT_NE(racer->Stats.LateralAverage, nullptr) << "the racer keeps a lateral average";
    EXPECT_EQ(race->RaceTime, 0);
    EXPECT_EQ(race->StartTime.Ticks, gWorldTime.Ticks4000);
}

} // namespace
} // namespace racetest

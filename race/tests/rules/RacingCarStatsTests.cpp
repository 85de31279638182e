// A racer's statistics: what a computer racer's top speed may count, the
// good shifts, and the launch that wheelspin arms and grip records.
#include "race/tests/RaceRulesTestSupport.h"
#include "tools/DemoStyleData.h"

#include "physics/vehicle/DriveTrain.h"
#include "physics/movers/PhysicsMover.h"
#include "race/rules/RacingCar.h"
#include "race/style/StylePointAccumulator.h"

namespace racetest
{
namespace
{

// Each test puts cars into a fixed world, makes a race that is one second into racing, writes
// gear, speed, wheel contact or slip straight into the car's body, and calls Stats.Update to see
// what the racer's statistics make of it. No physics step runs between the updates, so a change in
// a statistic comes from the values just written. The statistics carry state from one update to
// the next (the best speed, the last gear, the armed launch), so the order of the updates within a
// test matters.
class RacingCarStatsTest : public RaceRulesTest
{
  protected:
    DemoStyleTableLoader Table;

    // A race of the cars, racing for a second.
    Race *Racing()
    {
        Race *race = MakeRace();
        race->Stage = RACE_STAGE_RACING;
        // Race time runs at 4000 ticks to the second, so this lies inside the five seconds in
        // which a launch may arm.
        race->RaceTime = 4000;
        return race;
    }
    // Keeps the count and the per-wheel flags in agreement: with down = 2, wheels 0 and 1 are
    // flagged and the others cleared.
    static void Wheels(Car *car, int down)
    {
        car->Body.wheelsOnGround = down;
        for (int i = 0; i < CAR_WHEELS; i++)
            car->Body.wheelOnGround[i] = i < down ? 1 : 0;
    }
};

TEST_F(RacingCarStatsTest, AComputerRacersTopSpeedIsWhatItsEngineAndTuningAllow)
{
    // The test tuning: 7500 rpm at most, wheels of 0.32 m, final drive 3.7,
    // a 150 mph limit; first gear 3.2, third 1.5, fifth 0.92.
    const float engineTop = 7500.0f / 9.549304f * 0.32f / 3.7f;
    // About 67.05 m/s, just under the 67.93 m/s of engineTop. The fifth gear case needs that gap:
    // its ratio of 0.92 taken as it stands, or as 1, gives an engine speed above the limit, so the
    // limit decides.
    const float limit = 150.0f * 0.44702727f;
    struct Case
    {
        const char *What;
        int Kind;
        float Speed;
        // Gear numbers are shifted by one: 0 is reverse, 2 is first, 4 is third and 6 is fifth.
        // First gear therefore allows 67.93 / 3.2, about 21.2 m/s, and third about 45.3 m/s.
        int Gear;
        int Down;
        float Expected;
    } cases[] = {
        {"first gear holds it to its revs", DRIVER_KIND_RACER, 30.0f, 2, 4, engineTop / 3.2f},
        {"third gear allows the speed", DRIVER_KIND_RACER, 30.0f, 4, 4, 30.0f},
        {"a ratio below 1 counts as 1, the limit is lower", DRIVER_KIND_RACER, 90.0f, 6, 4, limit},
        {"reversing counts its size", DRIVER_KIND_RACER, -15.0f, 0, 4, 15.0f},
        {"two wheels down count nothing", DRIVER_KIND_RACER, 30.0f, 4, 2, 0.0f},
        {"a human keeps what it measures", DRIVER_KIND_HUMAN, 90.0f, 6, 4, 90.0f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        // The top speed only climbs, so each case needs a fresh world, car and race to start again
        // from nothing.
        RemakeWorld(B_RANDOM_DEFAULT_SEED);
        NextX = 0;
        Car *car = AddRacer(c.Kind, 10.0f);
        Race *race = Racing();
        RacingCar *r = race->FindRacer(car);
        ASSERT_NE(r, nullptr);
        car->Body.speed = c.Speed;
        car->Body.gear = c.Gear;
        Wheels(car, c.Down);
        r->Stats.Update(*r);
        EXPECT_NEAR(r->Stats.TopSpeed, c.Expected, 1e-3f);
        // A lower candidate never lowers it.
        car->Body.speed = 5.0f;
        r->Stats.Update(*r);
        EXPECT_NEAR(r->Stats.TopSpeed, c.Expected, 1e-3f);
        delete TheRace;
    }
    // Dividing by the ratio as it stands would divide by zero here; with 1 in its place the result
    // is the undivided engine speed.
    EXPECT_FLOAT_EQ(EngineTopSpeedInGear(*GetTestTuning(), 7), engineTop) << "a ratio of 0 counts as 1";
}

// Shifts are found by comparing the gear with the one seen at the previous update, so each row of
// the table builds on the row before it.
TEST_F(RacingCarStatsTest, AnUpShiftIsGoodWhenTheFullPhysicsShiftQualityIsAboveHalf)
{
    Car *human = AddRacer(DRIVER_KIND_HUMAN, 10.0f);
    Car *computer = AddRacer(DRIVER_KIND_RACER, 12.0f);
    computer->SetMover(MOVER_KIND_MELLOW);
    ASSERT_EQ(human->MoverKind, MOVER_KIND_PHYSICS);
    Race *race = Racing();
    // The cast is valid only because the assertion above has established that this car runs on the
    // full physics mover.
    DriveTrain *box = static_cast<PhysicsMover *>(human->Mover)->driveTrain;
    ASSERT_NE(box, nullptr);
    struct Step
    {
        int Gear;
        float Quality;
        int Shifts;
        int Good;
    } steps[] = {
        {2, 0.9f, 1, 1},  // from the set-up's gear 1
        {3, 0.5f, 2, 1},  // exactly a half is not good
        {3, 0.9f, 2, 1},  // no shift
        {2, 0.9f, 2, 1},  // down-shifts count nothing
        {4, 0.85f, 3, 2},
    };
    RacingCar *r = race->FindRacer(human);
    for (const Step &s : steps)
    {
        human->Body.gear = s.Gear;
        // Gear and quality are both written before the update, which judges the shift in the same
        // call that notices it. The last row jumps from 2 to 4 and still counts as one shift.
        box->shiftQuality = s.Quality;
        r->Stats.Update(*r);
        EXPECT_EQ(r->Stats.ShiftCount, s.Shifts) << s.Gear;
        EXPECT_EQ(r->Stats.GoodShiftCount, s.Good) << s.Gear;
    }
    // Under the light mover there is no shift quality.
    RacingCar *c = race->FindRacer(computer);
    computer->Body.gear = 3;
    c->Stats.Update(*c);
    EXPECT_EQ(c->Stats.ShiftCount, 1);
    EXPECT_EQ(c->Stats.GoodShiftCount, 0);
}

TEST_F(RacingCarStatsTest, WheelspinArmsTheLaunchAndGripRecordsItsDistance)
{
    // The moment table has to be loaded before the race is made, as the race fills its moment pool
    // from it.
    ASSERT_TRUE(Table.Load());
    Car *car = AddRacer(DRIVER_KIND_HUMAN, 10.0f);
    Race *race = Racing();
    RacingCar *r = race->FindRacer(car);
    ASSERT_NE(r->StyleAccumulator, nullptr) << "the race's pool gave the racer its moments";
    ASSERT_NE(r->StyleAccumulator->GetMoment(26), nullptr);
    Wheels(car, 4);
    // One frame of driving: only the rear wheels, indices 2 and 3, slip. Wheelspin is the mean
    // slip of the four wheels divided by the speed, with the speed taken as at least 1 m/s, and
    // must exceed a half to arm the launch.
    auto frame = [&](float forward, float rearSlip) {
        car->Body.forwardSpeed = forward;
        car->Body.speed = forward;
        for (int i = 0; i < CAR_WHEELS; i++)
            car->Body.wheelSlip[i][0] = i >= 2 ? rearSlip : 0.0f;
        r->Stats.Update(*r);
    };
    // -1 stands for no launch yet, 0 for an armed one, and a positive value for the recorded
    // distance.
    EXPECT_FLOAT_EQ(r->Stats.LaunchMeasure, -1.0f);
    frame(0.5f, 1.0f);  // (0 + 0 + 1 + 1) / 4 over 1 m/s: exactly a half
    EXPECT_FLOAT_EQ(r->Stats.LaunchMeasure, -1.0f);
    frame(0.5f, 3.0f);  // 1.5
    EXPECT_FLOAT_EQ(r->Stats.LaunchMeasure, 0.0f) << "armed";
    // Set while the wheels still spin, so the next check shows that the distance is not taken
    // before grip returns.
    car->Body.distanceTravelled = 14.5f;
    frame(8.0f, 10.0f);  // 20 / 4 / 8 = 0.625: still spinning
    EXPECT_FLOAT_EQ(r->Stats.LaunchMeasure, 0.0f);
    frame(12.0f, 2.0f);  // 1 / 12
    EXPECT_FLOAT_EQ(r->Stats.LaunchMeasure, 14.5f) << "the metres it took";
    EXPECT_EQ(r->StyleAccumulator->GetMoment(26)->Banked, 145.0f) << "10 points a metre";
    // A distance other than 14.5, so a second recording would show.
    car->Body.distanceTravelled = 30.0f;
    frame(0.5f, 3.0f);
    frame(12.0f, 0.0f);
    EXPECT_FLOAT_EQ(r->Stats.LaunchMeasure, 14.5f) << "one launch a race";

    // Wheelspin only arms in the first 5 s of racing, while racing, outside get-away races.
    struct Case
    {
        const char *What;
        int32_t RaceTime;
        int Stage;
        int Mode;
        int Down;
    } refused[] = {
        {"after 5 s", 20000, RACE_STAGE_RACING, RACE_MODE_RACE, 4},
        {"in the countdown", 0, RACE_STAGE_COUNTDOWN, RACE_MODE_RACE, 4},
        {"in a get-away", 4000, RACE_STAGE_RACING, RACE_MODE_GET_AWAY, 4},
        {"in the air", 4000, RACE_STAGE_RACING, RACE_MODE_RACE, 0},
    };
    for (const Case &c : refused)
    {
        // Without the reset the launch recorded above would block arming by itself, and the cases
        // would prove nothing. The slip used below is the one that armed the launch earlier, so
        // only the changed condition can refuse it.
        r->Stats.Reset();
        race->RaceTime = c.RaceTime;
        race->Stage = c.Stage;
        TheRaceParameters.GameMode = c.Mode;
        Wheels(car, c.Down);
        frame(0.5f, 3.0f);
        EXPECT_FLOAT_EQ(r->Stats.LaunchMeasure, -1.0f) << c.What;
    }
    TheRaceParameters.GameMode = RACE_MODE_RACE;
}

} // namespace
} // namespace racetest

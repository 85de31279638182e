/*
 * Checks what a CarPerformance works out for a car type: class, score, force curve, launch times
 * and the tuning record behind them. A test puts physics data into the fixture's tables or uses
 * the demo cars there, updates a car or lets a getter do it, and compares the result with known
 * numbers or with a second car. The tables are shared, so a car type or race flag set in them
 * counts for the cars computed afterwards. Score matching also needs stored part sets, which are
 * there only while a LoadedCarPerformanceData lives.
 */
#include "performance/CarPerformance.h"

#include "performance/tests/PerformanceTestData.h"
#include "performance/PerformanceLinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using CarPerformanceTest = PerformanceTest;

// These numbers serve as car types, as arguments choosing the demo physics data and as indices
// into PartSets, so the three uses have to stay in step.
static const int COUPE = 0;
static const int HATCH = 1;
static const int MUSCLE = 2;

// Without a car type the getters still give usable defaults. The default curve keeps the usual
// rule for Scale, 63 intervals between 64 samples over the top speed: 63 / 55.555557 = 1.134.
TEST_F(CarPerformanceTest, NothingIsComputedWithoutACarType)
{
    CarPerformance car;
    EXPECT_EQ(car.GetCarType(), -1);
    EXPECT_EQ(car.GetClass(), 255);
    EXPECT_TRUE(car.IsStale());
    const LookupTable &curve = car.GetForceCurve();
    EXPECT_EQ(curve.Count, 64);
    EXPECT_FLOAT_EQ(curve.MaxX, 55.555557f);
    EXPECT_FLOAT_EQ(curve.Scale, 1.134f);
    EXPECT_FLOAT_EQ(curve.GetValue(10.0f), 4.0f);
    EXPECT_FLOAT_EQ(curve.Values[63], 0.0f);
    EXPECT_FLOAT_EQ(car.GetTuning(true).Body.Mass, 0.1f);
    EXPECT_FLOAT_EQ(car.GetTuning(true).Body.YawInertiaScale, 1.0f);
    car.MatchScore(300.0f, false, -1.0f);
    EXPECT_EQ(car.GetScore(), 0.0f);

    // A car type the tables do not hold stays uncomputed too.
    car.SetCarType(40);
    EXPECT_EQ(car.GetClass(), 255);
    car.SetCarType(COUPE);
    // Setting a car type only marks the results stale. Asking for the class computes them and
    // clears the mark, so the order of these three checks matters.
    EXPECT_TRUE(car.IsStale());
    EXPECT_EQ(car.GetClass(), 2);
    EXPECT_FALSE(car.IsStale());
    EXPECT_GT(car.GetScore(), 273.0f);
}

// A lower class number is the faster class. The bounds 273, 401 and 500 still belong to the slower
// side: 273.0 gives 3 and 273.5 gives 2.
TEST_F(CarPerformanceTest, ClassesFromScores)
{
    struct Case
    {
        float Value;
        // When true, Value is an index whose range 0..10 spans the scores 150..720, 57 points a
        // step: 5 stands for 150 + 285 = 435, which is class 1. Indices outside the range land in
        // the end classes.
        bool IsIndex;
        int Class;
    };
    // The index score bounds of the demo data run from 150 to 720.
    const Case cases[] = {{273.0f, false, 3}, {273.5f, false, 2}, {401.0f, false, 2}, {401.5f, false, 1},
                          {500.0f, false, 1}, {500.5f, false, 0}, {0.0f, false, 3},   {0.0f, true, 3},
                          {10.0f, true, 0},   {-4.0f, true, 3},   {25.0f, true, 0},   {5.0f, true, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(CarPerformance::ClassFromScore(c.Value, c.IsIndex), c.Class) << c.Value << " " << c.IsIndex;

    // The demo cars land in three classes.
    CarPerformance coupe, hatch, muscle;
    MakeCar(&coupe, COUPE, 0);
    MakeCar(&hatch, HATCH, 0);
    MakeCar(&muscle, MUSCLE, 0);
    EXPECT_EQ(coupe.GetClass(), 2);
    EXPECT_EQ(hatch.GetClass(), 3);
    EXPECT_EQ(muscle.GetClass(), 1);
    MakeCar(&coupe, COUPE, 3);
    EXPECT_EQ(coupe.GetClass(), 0);
}

// The same car is computed twice, once with the mode chosen from the race flags and once with the
// mode named outright; equal checksums show the choice. Where flags are combined, short track
// beats drag and drift beats short track.
TEST_F(CarPerformanceTest, RaceKindsChooseTheProfile)
{
    CarPerformance plain;
    MakeCar(&plain, COUPE, 2);
    struct Case
    {
        int Flags;
        int Mode;
    };
    const Case cases[] = {
        {0, PERFORMANCE_MODE_NONE},
        {PERFORMANCE_RACE_DRAG, PERFORMANCE_MODE_DRAG},
        {PERFORMANCE_RACE_DRAG | PERFORMANCE_RACE_SHORT_TRACK, PERFORMANCE_MODE_SHORT_TRACK},
        {PERFORMANCE_RACE_DRIFT, PERFORMANCE_MODE_DRIFT},
        {PERFORMANCE_RACE_DRIFT | PERFORMANCE_RACE_SHORT_TRACK, PERFORMANCE_MODE_DRIFT},
        {PERFORMANCE_RACE_SHORT_TRACK, PERFORMANCE_MODE_SHORT_TRACK},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Flags);
        Tables.SetRaceKindFlags(c.Flags);
        CarPerformance raced = plain;
        raced.Update(true, true, true);
        CarPerformance direct = plain;
        direct.Compute(c.Mode, true, true);
        EXPECT_EQ(TuningChecksum(raced.GetTuning(false)), TuningChecksum(direct.GetTuning(false)));
        // Guards the check above: if a profile changed nothing, the two records would agree
        // whichever mode had been chosen.
        EXPECT_EQ(TuningChecksum(raced.GetTuning(false)) == TuningChecksum(plain.GetTuning(false)),
                  c.Mode == PERFORMANCE_MODE_NONE);
        // Class and score describe the car without the profile; the curve carries it.
        EXPECT_EQ(raced.GetClass(), plain.GetClass());
        EXPECT_EQ(raced.GetScore(), plain.GetScore());
        EXPECT_EQ(raced.GetTimeTo60(), plain.GetTimeTo60());
    }
    // The drag profile itself: more downforce, the nitrous kept.
    Tables.SetRaceKindFlags(PERFORMANCE_RACE_DRAG);
    CarPerformance drag = plain;
    drag.Update(true, true, true);
    EXPECT_GT(drag.GetTuning(false).Aero.Downforce[0], plain.GetTuning(false).Aero.Downforce[0]);
    EXPECT_EQ(drag.GetTuning(false).Nitrous.Duration, plain.GetTuning(false).Nitrous.Duration);
    // Without the race mode the flags do not count.
    CarPerformance ignored = plain;
    // The drag flag is still set in the tables; only the last argument keeps its profile out.
    ignored.Update(true, true, false);
    EXPECT_EQ(TuningChecksum(ignored.GetTuning(false)), TuningChecksum(plain.GetTuning(false)));
}

TEST_F(CarPerformanceTest, ForceCurveEndsAtZeroOnAThreeMphStep)
{
    for (int car : {COUPE, HATCH, MUSCLE})
    {
        CarPerformance p;
        MakeCar(&p, car, car);
        const LookupTable &curve = p.GetForceCurve();
        EXPECT_EQ(curve.Count, 64);
        EXPECT_EQ(curve.Values[63], 0.0f);
        EXPECT_EQ(curve.MinX, 0.0f);
        // The top speed has to be a whole number of speed steps, so the quotient may differ from
        // its rounded value by no more than float error.
        const float steps = curve.MaxX / PERFORMANCE_SPEED_STEP;
        EXPECT_NEAR(steps, roundf(steps), 1e-4f);
        EXPECT_EQ(p.GetCurveTopSpeed(), curve.MaxX);
        EXPECT_FLOAT_EQ(curve.Scale, 63.0f / curve.MaxX);
        EXPECT_GT(curve.GetValue(1.0f), curve.GetValue(curve.MaxX * 0.9f));
    }
    // An engine that never reaches the top gear's shift point: 92 samples.
    CarPhysicsData data = BuildDemoCarPhysicsData(COUPE);
    // With the engine limits this high, the end of the curve is set by the cap on samples and not
    // by the car. Car type 7 takes the changed data, so the demo coupe under 0 stays as it was.
    data.Base.Engine.MaxRpm = 60000.0f;
    data.Base.Engine.RedlineRpm = 59000.0f;
    Tables.SetCarType(7, data);
    CarPerformance p;
    p.SetCarType(7);
    p.Update(false, true, false);
    // 92 steps of 3 mph, 1.34112 m/s each, come to 276 mph or 123.38 m/s.
    EXPECT_FLOAT_EQ(p.GetCurveTopSpeed(), 92.0f * PERFORMANCE_SPEED_STEP);
    EXPECT_NEAR(p.GetCurveTopSpeed(), 123.38f, 0.01f);

    // Shift points: launch point, redline - 100, the landing rpm, and the top gear's out of reach.
    const TuningRecord &t = p.GetTuning(false);
    float shift[8], after[8];
    CarPerformance::ComputeShiftPoints(t.Drivetrain, t.Engine, shift, after);
    EXPECT_FLOAT_EQ(shift[1], t.Engine.IdleRpm + (t.Engine.RedlineRpm - t.Engine.IdleRpm) * 0.85f);
    // 59000 - 100 for the gears that shift up. The last gear gets 60000 + 500, above the engine's
    // maximum, so no shift out of it can come.
    EXPECT_FLOAT_EQ(shift[2], 58900.0f);
    EXPECT_FLOAT_EQ(shift[6], 58900.0f);
    EXPECT_FLOAT_EQ(shift[7], 60500.0f);
    // Road speed is the same before and after a shift, so the engine speed changes by the ratio of
    // the new gear to the old one. Entry 2 has no landing speed and stays 0.
    EXPECT_FLOAT_EQ(after[3], 58900.0f * t.Drivetrain.Ratios[3] / t.Drivetrain.Ratios[2]);
    EXPECT_EQ(after[2], 0.0f);
}

TEST_F(CarPerformanceTest, LaunchSimulation)
{
    CarPerformance coupe;
    MakeCar(&coupe, COUPE, 0);
    EXPECT_GT(coupe.GetTimeTo60(), 3.0f);
    EXPECT_LT(coupe.GetTimeTo60(), 8.0f);
    EXPECT_GT(coupe.GetTimeTo100(), coupe.GetTimeTo60());
    EXPECT_GT(coupe.GetQuarterMileTime(), 10.0f);
    EXPECT_GT(coupe.GetQuarterMileSpeed(), 30.0f);
    // The launch takes as many steps as the slowest result needs: here the quarter mile.
    const int steps = coupe.SimulateLaunch();
    // The step count can be compared with the quarter mile only if that is the last result
    // reached, so this is asserted first.
    ASSERT_GT(coupe.GetQuarterMileTime(), coupe.GetTimeTo100() / 1.22f);
    // The simulation runs 60 steps a second, so a quarter mile of 12 s would take about 720 steps;
    // one step is allowed for rounding.
    EXPECT_NEAR(steps, coupe.GetQuarterMileTime() * 60.0f, 1.0f);

    // Car types 31..45 have no time factors: their times count as reached at 0, and the launch
    // ends with the quarter mile.
    Tables.SetCarType(35, BuildDemoCarPhysicsData(COUPE));
    CarPerformance late;
    late.SetCarType(35);
    late.Update(false, true, false);
    const int lateSteps = late.SimulateLaunch();
    EXPECT_EQ(late.GetTimeTo60(), 0.0f);
    EXPECT_EQ(late.GetTimeTo100(), 0.0f);
    EXPECT_FLOAT_EQ(late.GetQuarterMileTime(), coupe.GetQuarterMileTime());
    EXPECT_NEAR(lateSteps, late.GetQuarterMileTime() * 60.0f, 1.0f);

    // A car that cannot reach 100 mph: that time stays 0, the quarter mile still comes, and the
    // launch ends once the speed stops growing.
    CarPhysicsData slow = BuildDemoCarPhysicsData(HATCH);
    // This drag leaves a top speed between 60 and 100 mph, so one speed time is reached and the
    // other is not.
    slow.Base.Aero.DragCoefficient = 0.004f;
    Tables.SetCarType(8, slow);
    CarPerformance p;
    p.SetCarType(8);
    p.Update(false, true, false);
    const int slowSteps = p.SimulateLaunch();
    EXPECT_GT(p.GetTimeTo60(), 0.0f);
    EXPECT_EQ(p.GetTimeTo100(), 0.0f);
    EXPECT_GT(p.GetQuarterMileTime(), 0.0f);
    // Waiting for 100 mph alone would never end. The limit of 10000 steps is about 167 s of
    // driving.
    EXPECT_LT(slowSteps, 10000);

    // Nor the quarter mile, when the engine gives nothing: the launch ends at once.
    CarPhysicsData dead = slow;
    for (float &t : dead.Base.Engine.Torque)
        t = 0.0f;
    for (float &t : dead.Base.Engine.Turbo)
        t = 0.0f;
    Tables.SetCarType(9, dead);
    // The object still holds the slow car's quarter mile time, so the 0 below also shows that a
    // new run clears old results.
    p.SetCarType(9);
    p.Update(false, true, false);
    EXPECT_EQ(p.SimulateLaunch(), 1);
    EXPECT_EQ(p.GetQuarterMileTime(), 0.0f);
}

// The last argument of SetCarType fixes the class here: the muscle data would otherwise rate class
// 1. Score and times stay 0, but the force curve is computed, as its Scale is no longer the
// default 1.134.
TEST_F(CarPerformanceTest, FixedClassCars)
{
    Tables.SetCarType(5, BuildDemoCarPhysicsData(MUSCLE), 1);
    CarPerformance p;
    p.SetCarType(5);
    EXPECT_EQ(p.GetClass(), 3);
    EXPECT_EQ(p.GetScore(), 0.0f);
    EXPECT_EQ(p.GetTimeTo60(), 0.0f);
    EXPECT_GT(p.GetForceCurve().MaxX, 0.0f);
    EXPECT_NE(p.GetForceCurve().Scale, 1.134f);
}

// CarTuningSettings keeps raw pointers to its car's upgrades and tuning record, so both the copy
// constructor and the assignment must aim them at the new car. The original is destroyed before
// the checks, so that nothing can lean on it.
TEST_F(CarPerformanceTest, CopiesStandOnTheirOwn)
{
    std::unique_ptr<CarPerformance> original(new CarPerformance);
    MakeCar(original.get(), COUPE, 1);
    CarPerformance copy = *original;
    CarPerformance assigned;
    assigned = *original;
    const float top = original->GetCurveTopSpeed();
    const uint32_t sum = TuningChecksum(original->GetTuning(false));
    original.reset();

    for (CarPerformance *c : {&copy, &assigned})
    {
        EXPECT_FALSE(c->IsStale());
        EXPECT_EQ(c->GetCurveTopSpeed(), top);
        EXPECT_FLOAT_EQ(c->GetForceCurve().GetValue(top), 0.0f);
        EXPECT_GT(c->GetForceCurve().GetValue(1.0f), 0.0f);
        EXPECT_EQ(TuningChecksum(c->GetTuning(false)), sum);
        // The copy's sliders write into the copy's own record.
        CarTuningSettings &s = c->GetTuningSettings();
        const float high = s.GetRangeMax(TUNING_SETTING_FRONT_SPRING, 0, false);
        s.SetValue(high, TUNING_SETTING_FRONT_SPRING, 0, false);
        EXPECT_EQ(c->GetTuning(false).Suspension[0].SpringRate, high);
        // Upgrades the copy and computes it again: class 0 shows that its results come from its
        // own upgrades.
        c->GetUpgrades().InstallPackage(3, -1);
        c->Update(true, true, false);
        EXPECT_EQ(c->GetClass(), 0);
    }
}

TEST_F(CarPerformanceTest, MatchingScores)
{
    CarPerformanceDataDesc desc = BuildDemoCarPerformanceData();
    // Each set holds one part of its own, so the installed part tells which set was chosen.
    desc.PartSets[COUPE] = {TestPartSet(100.0f, {0}), TestPartSet(200.0f, {1}), TestPartSet(300.0f, {2})};
    desc.PartSets[HATCH] = {TestPartSet(250.0f, {3})};
    desc.PartSets[MUSCLE].clear();
    LoadedCarPerformanceData loaded(desc);

    struct Case
    {
        float Target;
        int Part;
    };
    // The nearest score wins and a tie goes to the higher set: 150 lies midway between 100 and 200
    // and takes part 1, while 149 takes part 0. A target beyond the last set takes the last.
    const Case cases[] = {{150.0f, 1}, {149.0f, 0}, {50.0f, 0}, {250.0f, 2}, {249.0f, 1}, {1000.0f, 2}};
    CarPerformance p;
    p.SetCarType(COUPE);
    for (const Case &c : cases)
    {
        // Fills the car with packages first, so that a match which only added parts would leave
        // some behind. Part 40, checked below, is in none of the sets.
        p.GetUpgrades().InstallPackage(3, -1);
        p.MatchScore(c.Target, false, -1.0f);
        for (int part = 0; part < 3; part++)
            EXPECT_EQ(p.GetUpgrades().IsPartInstalled(part), part == c.Part) << c.Target << " part " << part;
        EXPECT_FALSE(p.GetUpgrades().IsPartInstalled(40));
        EXPECT_FALSE(p.IsStale());
    }
    // By index: 150..720 over 0..10, so index 0 is the score 150 (half way: the higher set).
    p.MatchScore(0.0f, true, -1.0f);
    EXPECT_TRUE(p.GetUpgrades().IsPartInstalled(1));
    // A handling target moves the target once: one point of handling is 150 points of score.
    p.MatchScore(150.0f, false, -1.0f);
    // Read after matching 150, so asking for one point more moves the target to 150 + 150 = 300,
    // the score of the third set.
    const float handling = p.GetHandlingRating();
    p.MatchScore(150.0f, false, handling + 1.0f);
    EXPECT_TRUE(p.GetUpgrades().IsPartInstalled(2));

    float lowest, highest;
    EXPECT_TRUE(CarPerformance::GetScoreRange(COUPE, &lowest, &highest));
    EXPECT_EQ(lowest, 100.0f);
    EXPECT_EQ(highest, 300.0f);
    EXPECT_FALSE(CarPerformance::GetScoreRange(MUSCLE, &lowest, &highest));
    EXPECT_EQ(highest, 0.0f);

    // One set: always that one. None: nothing changes.
    CarPerformance hatch;
    hatch.SetCarType(HATCH);
    hatch.MatchScore(0.0f, false, -1.0f);
    EXPECT_TRUE(hatch.GetUpgrades().IsPartInstalled(3));
    CarPerformance muscle;
    MakeCar(&muscle, MUSCLE, 2);
    const uint32_t before = TuningChecksum(muscle.GetTuning(false));
    // With no stored sets the car keeps the parts it was built with, and its tuning record must
    // come out the same.
    muscle.MatchScore(0.0f, false, -1.0f);
    EXPECT_EQ(TuningChecksum(muscle.GetTuning(false)), before);
}

// The player is updated after the nitrous is added, so that its score is current when the opponent
// is matched. Scores need only come within 20 points, but the nitrous level must be the same.
TEST_F(CarPerformanceTest, MatchingAnotherCar)
{
    LoadedCarPerformanceData loaded(BuildDemoCarPerformanceData());
    CarPerformance player;
    MakeCar(&player, COUPE, 2);
    player.GetUpgrades().InstallPackage(3, PERF_PACKAGE_TYPE_NOS);
    player.Update(true, true, false);
    CarPerformance opponent;
    opponent.SetCarType(COUPE);
    opponent.MatchPerformance(player, true, false);
    EXPECT_NEAR(opponent.GetScore(), player.GetScore(), 20.0f);
    EXPECT_EQ(opponent.GetUpgrades().GetLevel(PERF_PACKAGE_TYPE_NOS), 3);
}

TEST_F(CarPerformanceTest, ReferenceCurvesAndRenderFactor)
{
    CarPerformanceDataDesc desc = BuildDemoCarPerformanceData();
    desc.Curves[2].TopSpeed = 0.0f;
    LookupTable table;
    EXPECT_FALSE(CarPerformance::SetReferenceCurve(table, 0)); // nothing loaded
    {
        // The curves can be had only inside this scope; once the object is gone, the same request
        // fails again.
        LoadedCarPerformanceData loaded(desc);
        ASSERT_TRUE(CarPerformance::SetReferenceCurve(table, 0));
        EXPECT_EQ(table.Count, 64);
        EXPECT_FLOAT_EQ(table.MaxX, 85.0f);
        EXPECT_FLOAT_EQ(table.Scale, 63.0f / 85.0f);
        EXPECT_FLOAT_EQ(table.GetValue(0.0f), 10.0f);
        EXPECT_FLOAT_EQ(table.GetValue(85.0f), 0.0f);
        // A top speed of 0 would make Scale 63 / 0, so the curve is refused. The table still holds
        // curve 0 at this point and is emptied, so that a caller cannot go on reading the old one.
        EXPECT_FALSE(CarPerformance::SetReferenceCurve(table, 2));
        EXPECT_EQ(table.Count, 0);
        EXPECT_EQ(table.GetValue(10.0f), 0.0f);
        EXPECT_FALSE(CarPerformance::SetReferenceCurve(table, 4));
    }
    EXPECT_FALSE(CarPerformance::SetReferenceCurve(table, 0)); // unloaded

    CarPerformance p;
    EXPECT_EQ(p.GetRenderPartFactor(), 0.0f);
    // The factor follows the installed flags directly, with no car type or update: parts 35 and 36
    // add 0.5 each.
    p.GetUpgrades().Installed[35] = 1;
    EXPECT_EQ(p.GetRenderPartFactor(), 0.5f);
    p.GetUpgrades().Installed[36] = 1;
    EXPECT_EQ(p.GetRenderPartFactor(), 1.0f);
}

// The value, the tenths flag and the mapped value come back as given, and no car type is needed
// for that.
TEST_F(CarPerformanceTest, CustomTuningIsKept)
{
    CarPerformance p;
    p.SetCustomTuning(3.0f, true, 0.3f);
    EXPECT_EQ(p.GetCustomTuningValue(), 3.0f);
    EXPECT_TRUE(p.IsCustomTuningInTenths());
    EXPECT_EQ(p.GetCustomTuningMapped(), 0.3f);
    EXPECT_EQ(GetTuningRangeRecord()->InputHigh, 1.0f);
}

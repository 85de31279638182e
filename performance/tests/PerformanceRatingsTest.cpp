/*
 * Compares a demo car's ratings, top speed, performance index and engine peaks with values worked
 * out by hand or from its tuning. Measures are scaled by low and high bounds kept in one shared
 * table, which the tests overwrite pair by pair to force a known result. The base fixture loads
 * the demo bounds before each test and resets them afterwards, so such changes do not leak into
 * the next test. A change to a car type reaches the car through Update.
 */
#include "performance/PerformanceRatings.h"

#include "performance/tests/PerformanceTestData.h"

#include <gtest/gtest.h>

#include <cmath>

class PerformanceRatingsTest : public PerformanceTest
{
  protected:
    void SetUp() override
    {
        // The base fills the tables and bounds first, because MakeCar computes the car from them.
        PerformanceTest::SetUp();
        MakeCar(&Car, 0, 1);
    }
    // A pair takes two neighbouring floats, low then high: pair 9 is entries 18 and 19.
    void SetPair(int pair, float low, float high)
    {
        GetRatingBounds()[2 * pair] = low;
        GetRatingBounds()[2 * pair + 1] = high;
    }
    CarPerformance Car;
};

TEST_F(PerformanceRatingsTest, BoundsStartEmptyAndWiden)
{
    ResetRatingBounds();
    // An empty pair has its low above its high, so the first value widened into it becomes both
    // ends: 1.5 gives 1.5..1.5, then 1.2 moves only the low end.
    EXPECT_EQ(GetRatingBounds()[0], 10000.0f);
    EXPECT_EQ(GetRatingBounds()[29], -10000.0f);
    WidenRatingPair(RATING_PAIR_MASS, 1.5f);
    WidenRatingPair(RATING_PAIR_MASS, 1.2f);
    EXPECT_EQ(GetRatingBounds()[18], 1.2f);
    EXPECT_EQ(GetRatingBounds()[19], 1.5f);
    // (1.35 - 1.2) / (1.5 - 1.2) = 0.5.
    EXPECT_FLOAT_EQ(NormaliseRating(1.35f, RATING_PAIR_MASS), 0.5f);
    // A pair without width gives its term 0.
    SetPair(RATING_PAIR_MASS, 1.0f, 1.0f);
    EXPECT_EQ(NormaliseRating(5.0f, RATING_PAIR_MASS), 0.0f);
}

TEST_F(PerformanceRatingsTest, AccelerationRating)
{
    // Without nitrous the nitrous term is 0.1 × (-low / (high - low)), not 0.
    CarPerformance stock;
    MakeCar(&stock, 0, 0);
    ASSERT_EQ(stock.GetTuning(false).Nitrous.Torque, 0.0f);
    // With no nitrous the product is 0, which these bounds place at (0 + 1) / (3 + 1) = 0.25,
    // adding 0.025 to the rating.
    SetPair(RATING_PAIR_NITROUS, -1.0f, 3.0f);
    const float a = NormaliseRating(stock.GetAccelerationMeasure(), RATING_PAIR_ACCELERATION);
    EXPECT_NEAR(stock.GetAccelerationRating(), 0.82f * a + 0.1f * (1.0f / 4.0f), 1e-6f);
    // The drivetrain level adds 0.08 × level / 3.
    const TuningRecord &t = Car.GetTuning(false);
    const float n = NormaliseRating(t.Nitrous.Torque * t.Nitrous.Duration, RATING_PAIR_NITROUS);
    const float a1 = NormaliseRating(Car.GetAccelerationMeasure(), RATING_PAIR_ACCELERATION);
    // Car has level 1 in the drivetrain, so that term is 0.08 / 3, about 0.027. The nitrous bounds
    // are still the -1..3 set above.
    EXPECT_NEAR(Car.GetAccelerationRating(), 0.82f * a1 + 0.1f * n + 0.08f / 3.0f, 1e-6f);
    // Clamped to 0.03..1.
    SetPair(RATING_PAIR_ACCELERATION, 0.0f, 1.0f);
    EXPECT_EQ(Car.GetAccelerationRating(), 1.0f);
    // The measure lies far below the low bound, so its term is about -1 and the sum falls under
    // the floor.
    SetPair(RATING_PAIR_ACCELERATION, 1e6f, 2e6f);
    EXPECT_EQ(Car.GetAccelerationRating(), 0.03f);
    // The measure: excess acceleration over 3-mph steps up to 100 mph, where the score goes on.
    EXPECT_GT(Car.GetAccelerationMeasure(), stock.GetAccelerationMeasure());
    EXPECT_LT(Car.GetAccelerationMeasure(), Car.GetScore());
}

TEST_F(PerformanceRatingsTest, HandlingRating)
{
    const float rating = Car.GetHandlingRating();
    // Strictly inside the clamp, so the demo bounds do not push this car to either end.
    EXPECT_GT(rating, 0.03f);
    EXPECT_LT(rating, 1.0f);
    // Every term at its best: the weights sum to 1.10, so the rating is clamped to 1.
    for (int pair : {RATING_PAIR_GRIP, RATING_PAIR_BRAKES, RATING_PAIR_SUSPENSION, RATING_PAIR_FRONT_DOWNFORCE,
                     RATING_PAIR_REAR_DOWNFORCE})
        SetPair(pair, -1000.0f, -999.0f);
    // Less is better for these three, which count as 1 - term, so their bounds lie far above the
    // car's values instead of far below.
    for (int pair : {RATING_PAIR_MASS, RATING_PAIR_COM_HEIGHT, RATING_PAIR_YAW_INERTIA})
        SetPair(pair, 999.0f, 1000.0f);
    EXPECT_EQ(Car.GetHandlingRating(), 1.0f);
    for (int pair = 6; pair <= 13; pair++)
        SetPair(pair, 0.0f, 0.0f);
    // Pairs without width count 0: the three "1 - term" terms give 0.45, and the drive share of
    // a rear-wheel-drive car gives (1 - 1) × 2.5 = 0.
    EXPECT_FLOAT_EQ(Car.GetHandlingRating(), 0.45f);
}

TEST_F(PerformanceRatingsTest, TopSpeed)
{
    // The coupe's limiter is 155 mph; without it the drag decides.
    EXPECT_FLOAT_EQ(Car.GetTopSpeed(), 155.0f * 0.44702727f);
    CarPhysicsData data = BuildDemoCarPhysicsData(0);
    // A limit of 0 means no limiter.
    data.Base.TopSpeedLimit = 0.0f;
    Tables.SetCarType(0, data);
    // Recomputes the car from the replaced table entry before its speed is read.
    Car.Update(true, true, false);
    const float free = Car.GetTopSpeed();
    EXPECT_GT(free, 55.0f);
    // The free top speed falls on a whole number of speed steps; the tolerance only absorbs float
    // rounding.
    const float steps = free / PERFORMANCE_SPEED_STEP;
    EXPECT_NEAR(steps, roundf(steps), 1e-3f);
    // At the returned speed drag already outweighs the acceleration the force curve offers, so the
    // result lies just past the balance point.
    EXPECT_GT(Car.GetTuning(false).Aero.DragCoefficient * free * free / Car.GetTuning(false).Body.Mass,
              Car.GetForceCurve().GetValue(free));
    data.Base.TopSpeedLimit = 100.0f;
    Tables.SetCarType(0, data);
    Car.Update(true, true, false);
    EXPECT_FLOAT_EQ(Car.GetTopSpeed(), 44.702727f);

    // Half of the upper bound gives 0.5, and the nitrous pair without width adds 0, leaving 0.915
    // × 0.5 = 0.4575.
    SetPair(RATING_PAIR_TOP_SPEED, 0.0f, 44.702727f * 2.0f);
    SetPair(RATING_PAIR_NITROUS, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Car.GetTopSpeedRating(), 0.915f * 0.5f);
}

TEST_F(PerformanceRatingsTest, PerformanceIndex)
{
    const float score = Car.GetScore();
    // With false the raw score comes back, and a negative reference leaves out the handling
    // correction.
    EXPECT_EQ(Car.GetPerformanceIndex(false, -1.0f), score);
    SetPair(RATING_PAIR_SCORE_INDEX, 100.0f, score);
    EXPECT_EQ(Car.GetPerformanceIndex(true, -1.0f), 10.0f);
    SetPair(RATING_PAIR_SCORE_INDEX, 100.0f, score - 10.0f);
    // The index is not capped: a score above the upper bound goes past 10.
    EXPECT_GT(Car.GetPerformanceIndex(true, -1.0f), 10.0f);
    SetPair(RATING_PAIR_SCORE_INDEX, score, score);
    EXPECT_EQ(Car.GetPerformanceIndex(true, -1.0f), 0.0f);

    // A handling reference takes 150 points of score per point of handling, but never below
    // the car type's lowest stored part set.
    const float handling = Car.GetHandlingRating();
    // The car is 0.1 short of the reference, which costs 0.1 × 150 = 15 points.
    EXPECT_NEAR(Car.GetPerformanceIndex(false, handling + 0.1f), score - 15.0f, 1e-3f);
    CarPerformanceDataDesc desc = BuildDemoCarPerformanceData();
    desc.PartSets[0] = {TestPartSet(score - 5.0f, {}), TestPartSet(score + 100.0f, {1})};
    // The part sets stay loaded until this object is destroyed at the end of the test, so they
    // apply to both calls below.
    LoadedCarPerformanceData loaded(desc);
    // score - 15 would fall below the lowest set, so score - 5 is returned.
    EXPECT_EQ(Car.GetPerformanceIndex(false, handling + 0.1f), score - 5.0f);
    EXPECT_EQ(Car.GetPerformanceIndex(false, -1.0f), score);
}

TEST_F(PerformanceRatingsTest, PeakPowerAndTorque)
{
    const EngineTuning &e = Car.GetTuning(false).Engine;
    float rpm;
    const float torque = Car.GetPeakTorque(&rpm, false);
    EXPECT_GE(rpm, e.IdleRpm);
    EXPECT_LT(rpm, e.MaxRpm);
    // Nine torque points span idle to maximum rpm in 8 equal intervals, so the fourth value is
    // intervals per rpm. The peak must equal the curve read at the reported rpm.
    EXPECT_NEAR(torque, LookupTable({9, e.IdleRpm, e.MaxRpm, 8.0f / (e.MaxRpm - e.IdleRpm), e.Torque}).GetValue(rpm),
                1e-6f);
    const float power = Car.GetPeakPower(&rpm, false);
    EXPECT_LT(rpm, e.MaxRpm);
    EXPECT_GT(power, torque * 1000.0f * e.IdleRpm * 0.00010471204f);
    EXPECT_EQ(Car.GetPeakPower(nullptr, false), power);
    // Normalised: clamped to its pair first.
    SetPair(RATING_PAIR_PEAK_TORQUE, 0.0f, torque * 2.0f);
    EXPECT_FLOAT_EQ(Car.GetPeakTorque(nullptr, true), 0.5f);
    SetPair(RATING_PAIR_PEAK_POWER, 0.0f, power / 2.0f);
    // The power is twice the upper bound; without the clamp the result would be 2.
    EXPECT_FLOAT_EQ(Car.GetPeakPower(nullptr, true), 1.0f);
}

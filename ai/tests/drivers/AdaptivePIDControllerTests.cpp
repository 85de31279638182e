// The adaptive PID controllers: the output, the gains' turns and limits, the
// rules, the simple controller's terms and its guards against a zero time
// step, and the three snapshot blocks.
#include "ai/drivers/AdaptivePIDController.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Adaptation steps of 1/100 s over the world clock, with an error that
// swings so that the error's rate keeps moving.
void Drive(AdaptivePIDControllerBase *pid, int steps, float dt = 0.01f)
{
    for (int i = 0; i < steps; i++)
    {
        // The clock counts 4000 ticks a second, so a step of 0.01 s adds 40. Adding 0.5 before the
        // cast rounds to the nearest tick, since 0.01 has no exact float value.
        gWorldTime.Ticks4000 += (int32_t)(dt * 4000.0f + 0.5f);
        // The error swings between -1.5 and 2.5 and takes about 524 steps of 0.01 s for a full
        // period. It depends on the clock alone, so equal start times give equal errors.
        pid->Adapt(std::sin(0.0003f * (float)gWorldTime.Ticks4000) * 2.0f + 0.5f, dt, 1.5f);
    }
}

// The world clock is global and the tests advance it. Resetting it on both sides gives each test
// the same sequence of errors whatever ran before.
class AdaptivePIDControllerTest : public ::testing::Test
{
  protected:
    void SetUp() override { gWorldTime.Reset(); }
    void TearDown() override { gWorldTime.Reset(); }
};

TEST_F(AdaptivePIDControllerTest, ZeroGainsGiveNoOutputAndTermsAreHeldToTheirLimits)
{
    AdaptivePIDControllerComplicated pid(0, 1.0f);
    pid.Terms[0] = 5.0f;
    pid.Terms[1] = -3.0f;
    pid.Terms[2] = 7.0f;
    EXPECT_EQ(pid.Output(), 0.0f);
    pid.Gains[0] = 0.5f;
    pid.Gains[2] = 0.25f;
    pid.OutputLimits[2][1] = 4.0f;
    // Term 2 is cut from 7 to its upper limit of 4, so the sum is 2.5 + 1.0 = 3.5. Term 1 adds
    // nothing because its gain is still zero.
    EXPECT_FLOAT_EQ(pid.Output(), 0.5f * 5.0f + 0.25f * 4.0f);
    // An index past the three terms reads as zero.
    EXPECT_EQ(pid.GetTerm(3), 0.0f);
}

TEST_F(AdaptivePIDControllerTest, AQuietTermKeepsItsGainWhileTheOthersTakeTheirTurns)
{
    AdaptivePIDControllerComplicated pid(0, 1.0f);
    pid.Terms[0] = 1.0f;
    pid.Terms[1] = 0.005f;  // below the threshold of 0.01
    pid.Terms[2] = 1.0f;
    for (float &g : pid.Gains)
        g = 0.5f;
    for (float &r : pid.Rates)
        r = 0.5f;
    // The gains are adapted in turns, so the run has to be long enough for both loud terms to get
    // one; 300 steps are 3 s of world time.
    Drive(&pid, 300);
    // The comparison is exact because a term under its threshold must not be stepped at all, not
    // even by a small amount.
    EXPECT_EQ(pid.Gains[1], 0.5f);
    EXPECT_NE(pid.Gains[0], 0.5f);
    EXPECT_NE(pid.Gains[2], 0.5f);
}

TEST_F(AdaptivePIDControllerTest, GainsStayWithinTheirLimitsUnderEveryRule)
{
    for (int rule = 0; rule < PID_RULES; rule++)
    {
        AdaptivePIDControllerComplicated pid(rule, 0.5f);
        for (int k = 0; k < PID_TERMS; k++)
        {
            pid.Terms[k] = 2.0f;
            // The huge rate makes steps overshoot the narrow band from 0.1 to 0.6, so that the
            // limits, and not small steps, are what keep the gains inside.
            pid.Rates[k] = 1.0e6f;
            pid.Gains[k] = 0.3f;
            pid.GainLimits[k][0] = 0.1f;
            pid.GainLimits[k][1] = 0.6f;
        }
        bool moved = false;
        for (int i = 0; i < 200; i++)
        {
            // One step at a time, so that a gain outside its band is seen even if a later step
            // would bring it back.
            Drive(&pid, 1);
            for (int k = 0; k < PID_TERMS; k++)
            {
                EXPECT_GE(pid.Gains[k], 0.1f) << rule;
                EXPECT_LE(pid.Gains[k], 0.6f) << rule;
                moved = moved || pid.Gains[k] != 0.3f;
            }
        }
        // Without this a rule that changed nothing would pass the limit checks with its gains
        // resting at 0.3.
        EXPECT_TRUE(moved) << rule;
    }
}

TEST_F(AdaptivePIDControllerTest, RulesFromSixOnLeaveTheGainsAsTheyAre)
{
    for (int rule : {6, 7, 100})
    {
        AdaptivePIDControllerComplicated pid(rule, 1.0f);
        for (int k = 0; k < PID_TERMS; k++)
        {
            // The terms are loud and the rates high, so a rule that did take a step would show in
            // the gains.
            pid.Terms[k] = 3.0f;
            pid.Rates[k] = 10.0f;
            pid.Gains[k] = 0.4f;
        }
        Drive(&pid, 200);
        for (float g : pid.Gains)
            EXPECT_EQ(g, 0.4f) << rule;
    }
}

TEST_F(AdaptivePIDControllerTest, RuleOneWithoutNormalisationAndSensitivityTakesNoStep)
{
    // s = 0 while nothing has been seen; s x s + 0 would divide 0 by 0.
    AdaptivePIDControllerComplicated pid(1, 1.0f);
    pid.Normalisation = 0.0f;
    for (int k = 0; k < PID_TERMS; k++)
    {
        pid.Terms[k] = 1.0f;
        pid.Gains[k] = 0.5f;
    }
    // Adapt is called directly because Drive passes a sensitivity of 1.5, and this case needs
    // zero.
    pid.Adapt(1.0f, 0.01f, 0.0f);
    for (float g : pid.Gains)
        EXPECT_EQ(g, 0.5f);
    // The gains could still read 0.5 with a NaN already recorded among their changes, so the means
    // are checked separately.
    for (int k = 0; k < PID_TERMS; k++)
        EXPECT_FALSE(std::isnan(pid.GainChanges[k]->Mean)) << k;
}

TEST_F(AdaptivePIDControllerTest, AZeroTimeStepIsTakenAsAThousandthOfASecond)
{
    AdaptivePIDControllerComplicated pid(0, 1.0f);
    pid.Adapt(1.0f, 0.0f, 0.0f);
    // The last error starts at zero, so the error rises by 1 in 0.001 s, a rate of 1000.
    EXPECT_FLOAT_EQ(pid.ErrorRate.Mean, 1000.0f);
    EXPECT_EQ(pid.LastError, 1.0f);
    pid.Adapt(0.5f, -2.0f, 0.0f);
    // A negative step is replaced in the same way: the error falls by 0.5 in 0.001 s, a rate of
    // -500, and the mean of the two samples is 250.
    EXPECT_FLOAT_EQ(pid.ErrorRate.Mean, (1000.0f - 500.0f) / 2.0f);
    for (float g : pid.Gains)
        EXPECT_FALSE(std::isnan(g));
}

TEST_F(AdaptivePIDControllerTest, TheSimpleControllerComputesItsTermsFromItsErrorRecord)
{
    AdaptivePIDControllerSimple pid(1, 1.0f, 5, 10);
    EXPECT_EQ(pid.GetTerm(PID_TERM_I), 0.0f) << "no integral sample yet";
    // Steps of no time have nothing to divide the integral by.
    pid.Update(0.0f, 2.0f, 0.0f, 0.0f, PID_UPDATE_ALL);
    pid.Update(0.0f, 4.0f, 0.0f, 0.0f, PID_UPDATE_ALL);
    EXPECT_EQ(pid.Error.Integral.Count, 2);
    EXPECT_EQ(pid.GetTerm(PID_TERM_I), 0.0f);
    EXPECT_EQ(pid.GetTerm(PID_TERM_D), 0.0f);

    AdaptivePIDControllerSimple timed(1, 1.0f, 5, 10);
    // The error is the second argument less the first, here 3 - 1.
    timed.Update(1.0f, 3.0f, 0.0f, 0.1f, PID_UPDATE_ALL);     // error 2
    timed.Update(1.0f, 5.0f, 0.0f, 0.1f, PID_UPDATE_ALL);     // error 4
    EXPECT_EQ(timed.GetTerm(PID_TERM_P), 4.0f);
    // Integral samples 0.1 (0 to 2) and 0.3 (2 to 4), over 0.2 s x 30.
    EXPECT_NEAR(timed.GetTerm(PID_TERM_I), (0.1f + 0.3f) * 2.0f / (0.2f * 30.0f), 1e-5f);
    // The error rises by 2 in each 0.1 s, first from 0 and then from 2, so both rates are 20 and
    // so is their mean.
    EXPECT_NEAR(timed.GetTerm(PID_TERM_D), (20.0f + 20.0f) / 2.0f, 1e-3f);
    timed.Update(1.0f, 6.0f, 0.0f, 0.1f, PID_UPDATE_ERROR_ONLY);
    // A full update would have put 0.45 here, the mean of errors 4 and 5 over 0.1 s, and a rate of
    // 10 in the derivative.
    EXPECT_EQ(timed.Error.Integral.Samples[2], 0.0f);
    EXPECT_EQ(timed.Error.Derivative.Samples[2], 0.0f);
    EXPECT_EQ(timed.Error.Constant, 30.0f);
}

TEST_F(AdaptivePIDControllerTest, BothControllersReadBackTheirBlocks)
{
    AdaptivePIDControllerSimple simple(3, 1.0f, 5, 10);
    AdaptivePIDControllerComplicated complicated(-2, 1.0f);
    simple.Gains[1] = 0.75f;
    simple.Thresholds[2] = 0.5f;
    complicated.Terms[1] = 9.0f;
    complicated.Gains[0] = 0.2f;
    for (int i = 0; i < 20; i++)
    {
        // 40 ticks are the same 0.01 s that is passed to Update, which keeps the clock and the
        // time step in agreement.
        gWorldTime.Ticks4000 += 40;
        simple.Update(0.0f, (float)i, 0.0f, 0.01f, PID_UPDATE_ALL);
    }
    Drive(&complicated, 20);
    static uint8_t buffer[16384];
    SnapshotStream s;
    s.SetBuffer(buffer, sizeof(buffer));
    s.Start(SNAPSHOT_WRITE);
    simple.DoSnapshot(&s);
    complicated.DoSnapshot(&s);
    s.Finish();
    // The copies start with rule 0, so the rules 3 and -2 found in them later can only have come
    // from the stream.
    AdaptivePIDControllerSimple simpleBack(0, 1.0f, 5, 10);
    AdaptivePIDControllerComplicated complicatedBack(0, 1.0f);
    s.Start(SNAPSHOT_READ);
    // The two blocks follow each other in one stream, so they must be read in the order they were
    // written.
    simpleBack.DoSnapshot(&s);
    complicatedBack.DoSnapshot(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(s.Position, s.Size);
    EXPECT_EQ(simpleBack.Rule, 3);
    EXPECT_EQ(complicatedBack.Rule, -2) << "the rule's low byte, read back signed";
    EXPECT_EQ(simpleBack.Gains[1], 0.75f);
    EXPECT_EQ(simpleBack.Thresholds[2], 0.5f);
    EXPECT_EQ(simpleBack.Error.Current, simple.Error.Current);
    EXPECT_EQ(simpleBack.GetTerm(PID_TERM_I), simple.GetTerm(PID_TERM_I));
    EXPECT_EQ(simpleBack.ErrorRate.Mean, simple.ErrorRate.Mean);
    EXPECT_EQ(complicatedBack.Terms[1], 9.0f);
    // This compares with the live gain and not with the 0.2 set above, so it holds whether or not
    // the 20 steps moved it.
    EXPECT_EQ(complicatedBack.Gains[0], complicated.Gains[0]);
    EXPECT_EQ(complicatedBack.LastError, complicated.LastError);
    EXPECT_EQ(complicatedBack.GainChanges[0]->Mean, complicated.GainChanges[0]->Mean);
}

} // namespace

// Ramps and envelopes: durations, curves, mapping ranges and the carrying of
// time from one envelope segment into the next.
#include "audio/states/SndRamp.h"

#include <gtest/gtest.h>

#include <cmath>

// Exercises the two time-driven value sources of the sound states, each test on objects of its
// own. A ramp is set up with Init and moved by Advance, or set up as a range and read with Map,
// which takes an input instead of time. An envelope strings ramps together: AddSegment fills it,
// Advance walks it and returns the index of the current segment. Output, Elapsed and Done hold the
// result between calls, so the order of the Advance calls matters in each test.
TEST(SndRamp, ADurationOfZeroOrLessLastsTenMilliseconds)
{
    const struct
    {
        float Milliseconds;
        float Seconds;
    } cases[] = {{0.0f, 0.01f}, {-40.0f, 0.01f}, {250.0f, 0.25f}};
    for (const auto &c : cases)
    {
        SndRamp r;
        r.Init(3.0f, 7.0f, c.Milliseconds, SND_CURVE_LINEAR);
        EXPECT_FLOAT_EQ(r.Duration, c.Seconds) << c.Milliseconds << " ms";
        EXPECT_EQ(r.Output, 3.0f);
        // One millisecond past the end keeps float rounding from leaving the ramp just short of
        // Done.
        r.Advance(c.Seconds + 0.001f);
        EXPECT_EQ(r.Output, 7.0f) << c.Milliseconds << " ms: past the duration gives the end";
        EXPECT_EQ(r.Done, 1);
    }
}

TEST(SndRamp, AHeldRampKeepsItsStartUntilTheDurationHasPassed)
{
    SndRamp r;
    r.Init(0.0f, 1.0f, 100.0f, SND_CURVE_HOLD);
    r.Advance(0.05f);
    EXPECT_EQ(r.Output, 0.0f);
    r.Advance(0.04f);
    EXPECT_EQ(r.Output, 0.0f) << "0.09 s";
    EXPECT_EQ(r.Done, 0);
    r.Advance(0.02f);
    EXPECT_EQ(r.Output, 1.0f) << "0.11 s";
    EXPECT_EQ(r.Done, 1);
    r.Advance(5.0f);
    // Elapsed keeps the overshoot of the last step, 0.05 + 0.04 + 0.02 = 0.11, and is not cut back
    // to the 0.1 s duration; the 5 s step after Done adds nothing.
    EXPECT_NEAR(r.Elapsed, 0.11f, 1e-6f) << "a finished ramp stands still";
}

TEST(SndRamp, EachCurveShapesTheWayFromStartToEnd)
{
    // From 10 to 20 over one second, read at a quarter of it.
    const struct
    {
        int Curve;
        // With t = 0.25 the square gives 10 + 10 * 0.0625 and the inverse square 10 + 10 * (1 -
        // 0.75 * 0.75). The curve numbers 4, 5, 7 and 99 come out the same as linear.
        float Expected;
    } cases[] = {
        {SND_CURVE_LINEAR, 12.5f},
        {SND_CURVE_SQUARE, 10.625f},
        {SND_CURVE_INVERSE_SQUARE, 14.375f},
        {4, 12.5f},
        {5, 12.5f},
        {7, 12.5f},
        {99, 12.5f},
        // The squared quarter cosine at 0x7FFF - 0x1FFF: cos(3/8 pi) squared.
        {SND_CURVE_MIX_RESPONSE, 10.0f + 10.0f * 0.146447f},
    };
    for (const auto &c : cases)
    {
        SndRamp r;
        r.Init(10.0f, 20.0f, 1000.0f, c.Curve);
        r.Advance(0.25f);
        EXPECT_NEAR(r.Output, c.Expected, 0.01f) << "curve " << c.Curve;
    }
}

TEST(SndRamp, AMappingRampHoldsItsOutputRangeOutsideTheInputRange)
{
    SndRamp r = SndMakeRangeRamp(kSndSpeedRamp);
    const struct
    {
        // The middle row fixes the slope: (31.5 - 18) / (45 - 18) = 0.5.
        float Input;
        float Output;
    } cases[] = {{10.0f, 0.0f}, {18.0f, 0.0f}, {31.5f, 0.5f}, {45.0f, 1.0f}, {60.0f, 1.0f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(r.Map(c.Input), c.Output) << "input " << c.Input;

    SndRamp wind = SndMakeRangeRamp(kSndWeatherWindRamp);
    EXPECT_FLOAT_EQ(wind.Map(35.0f), 0.625f) << "a falling output range";
}

TEST(SndRamp, AnEmptyInputRangeIsWidenedInsteadOfDividingByZero)
{
    SndRamp r;
    r.InitRange(0.0f, 1.0f, 5.0f, 5.0f);
    // Only the order of the bounds is required, not a width; the full output at 6 shows that the
    // widening is at most 1.
    EXPECT_GT(r.InEnd, r.InStart);
    EXPECT_EQ(r.Map(5.0f), 0.0f);
    EXPECT_EQ(r.Map(6.0f), 1.0f);
    // A scale of 0 empties the range of a shared ramp: widened after scaling.
    SndRamp scaled = SndMakeRangeRamp(kSndWorldImpactRamp, 0.0f);
    EXPECT_FALSE(std::isnan(scaled.Map(0.5f)));
    EXPECT_EQ(scaled.Map(0.5f), 1.0f);
}

TEST(SndEnvelope, ASixthSegmentIsRefusedAndChangesNothing)
{
    SndEnvelope e;
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(e.AddSegment((float)i, (float)i + 1.0f, 100.0f, SND_CURVE_LINEAR), i + 1);
    EXPECT_EQ(e.Output, 0.0f) << "the first segment's start";
    // Moves Output and Elapsed off their starting values, so a refused segment that reset them
    // would show in the comparison below.
    e.Advance(0.02f);
    const SndEnvelope before = e;
    EXPECT_EQ(e.AddSegment(50.0f, 60.0f, 100.0f, SND_CURVE_SQUARE), -1);
    EXPECT_EQ(e.SegmentCount, 5);
    EXPECT_EQ(e.Output, before.Output);
    EXPECT_EQ(e.Elapsed, before.Elapsed);
    EXPECT_EQ(e.Done, before.Done);
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(e.Starts[i] == before.Starts[i] && e.Ends[i] == before.Ends[i] && e.Curves[i] == before.Curves[i] &&
                    e.Durations[i] == before.Durations[i])
            << "segment " << i;
}

TEST(SndEnvelope, TimeLeftOverFromASegmentCarriesIntoTheNext)
{
    SndEnvelope e;
    e.AddSegment(0.0f, 1.0f, 100.0f, SND_CURVE_LINEAR);
    e.AddSegment(1.0f, 3.0f, 100.0f, SND_CURVE_LINEAR);
    // The step that crosses a boundary reports the new segment's index but still outputs the old
    // segment's end. The remaining 0.05 s shapes the output only at the next Advance, even one of
    // zero length: 1 + (3 - 1) * 0.5 = 2.
    EXPECT_EQ(e.Advance(0.15f), 1);
    EXPECT_NEAR(e.Elapsed, 0.05f, 1e-6f);
    EXPECT_EQ(e.Output, 1.0f) << "the first segment's end";
    e.Advance(0.0f);
    EXPECT_NEAR(e.Output, 2.0f, 1e-5f) << "half-way along the second";
    e.Advance(0.06f);
    EXPECT_EQ(e.Output, 3.0f);
    EXPECT_EQ(e.Done, 1);
    EXPECT_EQ(e.Advance(1.0f), 1) << "a finished envelope stays on its last segment";
}

TEST(SndEnvelope, AChainedSegmentStartsFromThePreviousEnd)
{
    SndEnvelope e;
    // Start supplies segment 0, so the segment added next has index 1, the one that is chained.
    e.Start(0.0f, 4.0f, 100.0f);
    e.AddSegment(0.0f, 10.0f, 100.0f, SND_CURVE_LINEAR);
    e.ChainSegment(1, true);
    e.Advance(0.1f + 0.05f);
    e.Advance(0.0f);
    // Chaining replaces the given start of 0 by 4: 4 + (10 - 4) * 0.5 = 7, where the unchained
    // segment would give 5.
    EXPECT_NEAR(e.Output, 7.0f, 1e-4f) << "from 4, not 0, half-way to 10";

    SndEnvelope empty;
    EXPECT_EQ(empty.Advance(1.0f), 0);
    EXPECT_EQ(empty.Elapsed, 0.0f) << "no segments: nothing moves";
}

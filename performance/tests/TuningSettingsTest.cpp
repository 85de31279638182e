/*
 * Checks the sliders with which a player adjusts a built car: how they are stored, which ranges
 * they may move in, how they are shown, and how they change the tuning record. Range records in
 * the shared tables decide which settings exist and how far they reach, and a car picks up new
 * ones only when it is updated. An edit writes the record at once and stores a slider, and the
 * next update computes the record again from the sliders. Tests that replace the ranges therefore
 * update the car before they read or edit anything.
 */
#include "performance/TuningSettings.h"

#include "performance/tests/PerformanceTestData.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TuningSettingValuesTest, FractionsAndResets)
{
    struct Case
    {
        float Fraction;
        int Byte;
    };
    // A byte is 100 + 100 times the fraction, rounded to the nearest and held to 0..200: 0.004
    // gives 100.4 and so 100, -0.994 gives 0.6 and so 1, -0.999 gives 0.1 and so 0. NAN ends at 0,
    // the lowest position.
    const Case cases[] = {{1.0f, 200}, {-1.0f, 0}, {0.004f, 100}, {0.5f, 150}, {-0.994f, 1},
                          {-0.999f, 0}, {3.0f, 200}, {-5.0f, 0},  {NAN, 0}};
    TuningSettingValues v;
    v.Reset();
    for (const Case &c : cases)
    {
        EXPECT_EQ(v.SetFraction(c.Fraction, 7, 0), c.Byte) << c.Fraction;
        EXPECT_EQ(v.Values[7], c.Byte);
    }
    // Curve points live at 23 + k and 32 + k.
    v.Reset();
    // Point 4 of the torque curve is byte 23 + 4 = 27, set to 100 + 25; point 8 of the turbo curve
    // is byte 32 + 8 = 40, set to 100 - 25.
    v.SetFraction(0.25f, TUNING_SETTING_TORQUE_CURVE, 4);
    v.SetFraction(-0.25f, TUNING_SETTING_TURBO_CURVE, 8);
    EXPECT_EQ(v.Values[27], 125);
    EXPECT_EQ(v.Values[40], 75);
    EXPECT_FLOAT_EQ(v.GetFraction(TUNING_SETTING_TORQUE_CURVE, 4), 0.25f);
    // A curve has points 0 to 8, so point 9 reads as neutral and not as the first byte of the
    // turbo curve.
    EXPECT_EQ(v.GetFraction(TUNING_SETTING_TORQUE_CURVE, 9), 0.0f);
    // Byte 25 belongs to the torque curve and can be reached only through that setting and a
    // point. The call still returns the byte it worked out.
    EXPECT_EQ(v.SetFraction(1.0f, 25, 0), 200); // no such setting: nothing stored
    v.Values[3] = 250;                           // out of range bytes clamp through the fraction
    EXPECT_FLOAT_EQ(v.GetFraction(3, 0), 1.0f);

    TuningSettingValues w = v;
    EXPECT_TRUE(w.IsEqual(v));
    // Resetting a curve needs no point number: its byte 27 goes back to 100 while the turbo
    // curve's byte 40 keeps 75.
    w.Reset(TUNING_SETTING_TORQUE_CURVE);
    EXPECT_EQ(w.Values[27], 100);
    EXPECT_EQ(w.Values[40], 75);
    w.Reset(3);
    EXPECT_EQ(w.Values[3], 100);
    EXPECT_FALSE(w.IsEqual(v));
    // The -1 stands for all settings at once.
    w.Reset(-1);
    for (uint8_t b : w.Values)
        EXPECT_EQ(b, 100);
}

class TuningSettingsTest : public PerformanceTest
{
  protected:
    // The coupe with every level-1 package: every setting available.
    void SetUp() override
    {
        PerformanceTest::SetUp();
        MakeCar(&Car, 0, 1);
    }
    CarTuningSettings &Settings() { return Car.GetTuningSettings(); }
    // Returns the car's live record by reference, and it stays in place across updates and edits.
    // A test that compares before and after has to copy what it needs first.
    const TuningRecord &Record() { return Car.GetTuning(false); }
    CarPerformance Car;
};

TEST_F(TuningSettingsTest, NeutralSlidersLeaveTheRecord)
{
    ASSERT_EQ(Settings().GetAvailableCount(), TUNING_SETTING_COUNT);
    // This must be a copy, because the update below recomputes the record that Record() refers to.
    const TuningRecord withSettings = Record();
    // With no range records no setting is available, so the next update gives the record without
    // any slider's influence.
    Tables.SetRanges({});
    Car.Update(true, true, false);
    ASSERT_EQ(Settings().GetAvailableCount(), 0);
    const TuningRecord &plain = Record();
    // The tolerance is absolute near 0 and relative for large values. Integer fields are read as
    // floats here too, and a small integer's bits make a number so close to 0 that a difference
    // would pass; the gear count is therefore compared on its own.
    const float *a = (const float *)&withSettings;
    const float *b = (const float *)&plain;
    for (int i = 0; i < TUNING_RECORD_SIZE / 4; i++)
        EXPECT_NEAR(a[i], b[i], 1e-5f * (1.0f + fabsf(b[i]))) << "byte " << 4 * i;
    EXPECT_EQ(withSettings.Drivetrain.GearCount, plain.Drivetrain.GearCount);
}

TEST_F(TuningSettingsTest, AvailabilityFollowsTheRangeRecords)
{
    // Without the parts, nothing is available and nothing moves.
    CarPerformance stock;
    MakeCar(&stock, 0, 0);
    CarTuningSettings &s = stock.GetTuningSettings();
    EXPECT_EQ(s.GetAvailableCount(), 0);
    EXPECT_FALSE(s.IsSettingAvailable(TUNING_SETTING_FRONT_SPRING));
    // These starting values show that an unavailable setting leaves the caller's variables
    // untouched, so callers have to initialise them.
    float low = -7.0f, high = -7.0f;
    s.GetAdjustRange(TUNING_SETTING_FRONT_SPRING, &low, &high, 0, false);
    EXPECT_EQ(low, -7.0f);
    EXPECT_EQ(high, -7.0f);
    const TuningRecord before = stock.GetTuning(false);
    // Both ways in are tried: an edit through SetValue, and a slider written directly, which is
    // stored but must have no effect when the car is updated.
    s.SetValue(99.0f, TUNING_SETTING_FRONT_SPRING, 0, false);
    s.GetSliders().SetFraction(1.0f, TUNING_SETTING_FRONT_SPRING, 0);
    stock.Update(true, true, false);
    EXPECT_EQ(stock.GetTuning(false).Suspension[0].SpringRate, before.Suspension[0].SpringRate);

    // The hatch has five gears: no sixth-gear setting, and its ratio stays 0.
    CarPerformance hatch;
    MakeCar(&hatch, 1, 1);
    // Gear g, counted from 0, is setting GEAR_1 + g and lives in Ratios[2 + g], so the fifth gear
    // is + 4 and the sixth is Ratios[7].
    EXPECT_TRUE(hatch.GetTuningSettings().IsSettingAvailable(TUNING_SETTING_GEAR_1 + 4));
    EXPECT_FALSE(hatch.GetTuningSettings().IsSettingAvailable(TUNING_SETTING_GEAR_6));
    EXPECT_EQ(hatch.GetTuning(false).Drivetrain.Ratios[7], 0.0f);

    // Among usable records the highest priority wins: nitrous part 14's range.
    CarPerformance nitrous;
    nitrous.SetCarType(0);
    nitrous.GetUpgrades().InstallPackage(1, -1);
    // Part 14 comes on top of the level-1 package, so two range records apply to the same setting.
    // The fixture's car has only the package and keeps the other record's maximum of 10.
    nitrous.GetUpgrades().Installed[14] = 1;
    nitrous.Update(true, true, false);
    EXPECT_FLOAT_EQ(nitrous.GetTuningSettings().GetRangeMin(TUNING_SETTING_NITROUS_DURATION, 0, false), 1.0f);
    EXPECT_FLOAT_EQ(nitrous.GetTuningSettings().GetRangeMax(TUNING_SETTING_NITROUS_DURATION, 0, false), 11.0f);
    EXPECT_FLOAT_EQ(Settings().GetRangeMax(TUNING_SETTING_NITROUS_DURATION, 0, false), 10.0f);
}

TEST_F(TuningSettingsTest, RangeModes)
{
    struct Case
    {
        int Setting;
        int Mode;
        float A, B;
    };
    const Case cases[] = {
        {TUNING_SETTING_FRONT_SPRING, 0, 1.0f, 5.0f},    {TUNING_SETTING_FRONT_SPRING, 1, -2.0f, 3.0f},
        {TUNING_SETTING_FRONT_SPRING, 2, 0.0f, 0.1f},    {TUNING_SETTING_FRONT_SPRING, 3, -0.1f, 0.1f},
        {TUNING_SETTING_FRONT_SPRING, 4, 30.0f, 70.0f},  {TUNING_SETTING_FRONT_SPRING, 7, 30.0f, 70.0f},
        {TUNING_SETTING_REAR_LOWERING, 0, 0.0f, 0.01f},  {TUNING_SETTING_REAR_LOWERING, 2, 0.0f, 0.25f},
    };
    // The full range of the springs: base 40 and 36, targets 56 and 52; of the lowering: the
    // negated mount-height changes 0.04 and 0.035, and 0.
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "setting " << c.Setting << " mode " << c.Mode);
        // Each case replaces the whole range list, so the setting under test has just this one
        // record.
        Tables.SetRanges({{31, 1, c.Setting, c.Mode, c.A, c.B}});
        Car.Update(true, true, false);
        CarTuningSettings &s = Settings();
        const bool spring = c.Setting == TUNING_SETTING_FRONT_SPRING;
        // Both axles share one full range, so the springs run from the lower base, 36, to the
        // higher target, 56.
        float lo = spring ? 36.0f : 0.0f, hi = spring ? 56.0f : 0.04f;
        // The adjustable window is placed around one value for both axles: the higher spring base,
        // or the smaller lowering base.
        const float d = spring ? std::max(s.GetBaseValue(0), s.GetBaseValue(4))
                               : std::min(s.GetBaseValue(3), s.GetBaseValue(7));
        float expectLow = lo, expectHigh = hi;
        switch (c.Mode)
        {
        case 0:
            // Mode 0 adds A and B to the ends, so the springs get 37 to 61. The window is limited
            // on one side only: a spring may go down to 37 but at most 5 above d, while a lowering
            // may go up to the end but at most 0.01 below d.
            lo += c.A;
            hi += c.B;
            expectLow = spring ? lo : std::max(lo, d - c.B);
            expectHigh = spring ? std::min(hi, d + c.B) : hi;
            break;
        case 1:
            // Mode 1 moves the ends in the same way, here to 34 and 59, but limits both sides: the
            // window is d - 2 to d + 3, cut to those ends.
            lo += c.A;
            hi += c.B;
            expectLow = std::max(lo, d + c.A);
            expectHigh = std::min(hi, d + c.B);
            break;
        case 2:
        {
            // Mode 2 is mode 0 with shares of the width. The springs' width of 20 raises the top
            // by 2 to 58, and the second share is taken of the new width, so the window reaches
            // 2.2 above d and not 2.
            const float w = hi - lo;
            lo += w * c.A;
            hi += w * c.B;
            expectLow = spring ? lo : std::max(lo, d - (hi - lo) * c.B);
            expectHigh = spring ? std::min(hi, d + (hi - lo) * c.B) : hi;
            break;
        }
        case 3:
        {
            // Mode 3 is mode 1 with shares: 36 to 56 becomes 34 to 58, and the window then reaches
            // a tenth of the new width, 2.4, to either side of d.
            const float w = hi - lo;
            lo += w * c.A;
            hi += w * c.B;
            expectLow = std::max(lo, d + (hi - lo) * c.A);
            expectHigh = std::min(hi, d + (hi - lo) * c.B);
            break;
        }
        case 4:
            // Mode 4 takes A and B as the limits themselves, whatever d is. The full range only
            // grows to contain them, here from 36..56 to 30..70.
            lo = std::min(lo, c.A);
            hi = std::max(hi, c.B);
            expectLow = c.A;
            expectHigh = c.B;
            break;
        default:
            // Other modes ignore A and B, so the window is the whole full range.
            expectLow = lo;
            expectHigh = hi;
            break;
        }
        float rawLo, rawHi, low, high;
        s.GetRawRange(c.Setting, &rawLo, &rawHi, 0, true);
        EXPECT_NEAR(rawLo, lo, 1e-5f);
        EXPECT_NEAR(rawHi, hi, 1e-5f);
        s.GetAdjustRange(c.Setting, &low, &high, 0, false);
        EXPECT_NEAR(low, expectLow, 1e-5f);
        EXPECT_NEAR(high, expectHigh, 1e-5f);
    }
    // A range that collapses to a point is widened by 0.01.
    Tables.SetRanges({{31, 1, TUNING_SETTING_FRONT_SPRING, 4, 50.0f, 50.0f}});
    Car.Update(true, true, false);
    // Only the upper end moves, from 50 to 50.01, which leaves the range a width above 0.
    EXPECT_FLOAT_EQ(Settings().GetRangeMax(TUNING_SETTING_FRONT_SPRING, 0, false), 50.01f);
}

TEST_F(TuningSettingsTest, DisplayUnits)
{
    CarTuningSettings &s = Settings();
    EXPECT_FLOAT_EQ(s.UnitFactor(TUNING_SETTING_FRONT_LOWERING, 0.05f, true), 5.0f);
    EXPECT_FLOAT_EQ(s.ToDisplay(TUNING_SETTING_FRONT_LOWERING, 0.05f, true), 5.0f);
    EXPECT_FLOAT_EQ(s.UnitFactor(TUNING_SETTING_TORQUE_CURVE, 0.3f, true), 300.0f);
    // UnitFactor scales a speed for the gear settings, here m/s to km/h. ToDisplay takes a gear
    // ratio instead and turns it into a speed first.
    EXPECT_FLOAT_EQ(s.UnitFactor(TUNING_SETTING_GEAR_1, 10.0f, true), 36.0f);
    EXPECT_FLOAT_EQ(s.UnitFactor(TUNING_SETTING_FRONT_SPRING, 10.0f, true), 10.0f);
    // The other units show the same lengths in inches, torque in pound-feet and speeds in mph.
    // They are switched back below because the later checks expect km/h.
    s.SetUnits(0);
    EXPECT_NEAR(s.ToDisplay(TUNING_SETTING_FRONT_LOWERING, 0.05f, true), 1.9685f, 1e-4f);
    EXPECT_NEAR(s.ToDisplay(TUNING_SETTING_FRONT_LOWERING, 1.9685f, false), 0.05f, 1e-5f);
    EXPECT_NEAR(s.UnitFactor(TUNING_SETTING_TORQUE_CURVE, 0.3f, true), 221.26863f, 1e-3f);
    EXPECT_NEAR(s.UnitFactor(TUNING_SETTING_GEAR_1, 10.0f, true), 22.37f, 1e-4f);
    s.SetUnits(TUNING_UNITS_METRIC);

    // Gears show as the speed at redline: a gear and its speed turn into each other.
    const float ratio = Record().Drivetrain.Ratios[3];
    // The speed is a constant divided by the ratio, so applying the function twice returns the
    // ratio and the same call serves both directions.
    EXPECT_NEAR(s.RatioSpeed(s.RatioSpeed(ratio)), ratio, 1e-5f);
    EXPECT_NEAR(s.ToDisplay(TUNING_SETTING_GEAR_1 + 1, ratio, true), s.RatioSpeed(ratio) * 3.6f, 1e-3f);
    EXPECT_NEAR(s.ToDisplay(TUNING_SETTING_GEAR_1 + 1, s.RatioSpeed(ratio) * 3.6f, false), ratio, 1e-4f);
    float min, max;
    // Since speed falls as the ratio rises, the largest ratio gives the lower end, about 4 km/h,
    // and the smallest the upper end, about 402 km/h. The ends have to be swapped to keep min
    // below max.
    s.GetDisplayRange(TUNING_SETTING_GEAR_1, &min, &max, 0, true);
    EXPECT_NEAR(min, 1.1175681f * 3.6f, 1e-3f);
    EXPECT_NEAR(max, 111.75682f * 3.6f, 1e-2f);
    // An unused gear has ratio 0 and shows as speed 0, without a division by it.
    EXPECT_EQ(s.RatioSpeed(0.0f), 0.0f);

    // Brake balance shows 0..100 by its record's overrides.
    s.GetDisplayRange(TUNING_SETTING_BRAKE_BALANCE, &min, &max, 0, true);
    EXPECT_FLOAT_EQ(min, 0.0f);
    EXPECT_FLOAT_EQ(max, 100.0f);
    // The raw range is 0 to 1.2, so 0.6 lies halfway and shows as 50.
    EXPECT_NEAR(s.ToDisplay(TUNING_SETTING_BRAKE_BALANCE, 0.6f, true), 50.0f, 1e-4f);
    s.GetDisplayRange(TUNING_SETTING_BRAKE_BALANCE, &min, &max, 0, false);
    EXPECT_FLOAT_EQ(max, 1.2f);
    float low, high;
    s.GetAdjustRange(TUNING_SETTING_BRAKE_BALANCE, &low, &high, 0, true);
    EXPECT_NEAR(high, (Record().Brakes.Balance + 0.2f) / 1.2f * 100.0f, 1e-3f);
}

TEST_F(TuningSettingsTest, GearsKeepTheirGaps)
{
    CarTuningSettings &s = Settings();
    const float *ratios = Record().Drivetrain.Ratios;
    // The values are copied because ratios points into the live record and changes with every
    // edit.
    const float before[8] = {ratios[0], ratios[1], ratios[2], ratios[3], ratios[4], ratios[5], ratios[6], ratios[7]};
    // Gear 3 lowered near gear 4: gear 4 is pushed 0.05 below it; gear 5 is already lower.
    s.SetValue(before[5] + 0.02f, TUNING_SETTING_GEAR_1 + 2, 0, false);
    EXPECT_FLOAT_EQ(ratios[4], before[5] + 0.02f);
    EXPECT_FLOAT_EQ(ratios[5], before[5] + 0.02f - 0.05f);
    EXPECT_FLOAT_EQ(ratios[6], before[6]);
    EXPECT_FLOAT_EQ(ratios[2], before[2]);
    // The gear sliders follow the record.
    for (int g = 0; g < 6; g++)
    {
        float low, high;
        s.GetAdjustRange(TUNING_SETTING_GEAR_1 + g, &low, &high, 0, false);
        // A slider moves in steps of 0.01 of the range, so rounding can put it off by half a step,
        // 0.005 of the width; 0.006 leaves a little room.
        EXPECT_NEAR(s.GetValue(TUNING_SETTING_GEAR_1 + g, 0, false), ratios[2 + g], (high - low) * 0.006f) << g;
    }
    // Raised past the lower gear: that one goes up too.
    const float gear4High = s.GetRangeMax(TUNING_SETTING_GEAR_1 + 3, 0, false);
    // This makes sure that gear 3 really has to move; otherwise the check of its new ratio would
    // show nothing.
    ASSERT_GT(gear4High + 0.05f, ratios[4]);
    s.SetValue(gear4High, TUNING_SETTING_GEAR_1 + 3, 0, false);
    EXPECT_FLOAT_EQ(ratios[5], gear4High);
    EXPECT_FLOAT_EQ(ratios[4], gear4High + 0.05f);
    // A push the neighbour cannot take comes back to the gear: gear 6 may move 0.01 only.
    std::vector<TuningRangeDesc> ranges;
    // Mode 1 gives gears 1 to 5 a window of 0.5 to either side and gear 6 only 0.01.
    for (int g = 0; g < 6; g++)
        ranges.push_back({6, 1, TUNING_SETTING_GEAR_1 + g, 1, g == 5 ? -0.01f : -0.5f, g == 5 ? 0.01f : 0.5f});
    Tables.SetRanges(ranges);
    Car.Update(true, true, false);
    const float gear6 = ratios[7];
    // Gear 5 asks to go 0.4 below its old ratio, but gear 6 can give way by only 0.01. Gear 5
    // therefore stops 0.05 above that, at the old gear 6 ratio + 0.04.
    s.SetValue(ratios[6] - 0.4f, TUNING_SETTING_GEAR_1 + 4, 0, false);
    EXPECT_FLOAT_EQ(ratios[7], gear6 - 0.01f);
    EXPECT_FLOAT_EQ(ratios[6], gear6 - 0.01f + 0.05f);
}

TEST_F(TuningSettingsTest, CurvePointSpreadKeepsTheSum)
{
    // Wide ranges, so that no point is clamped.
    Tables.SetRanges({{47, 1, TUNING_SETTING_TORQUE_CURVE, 4, -100.0f, 100.0f}});
    Car.Update(true, true, false);
    const EngineTuning &e = Record().Engine;
    // The record's torque includes the turbo, while the setting adjusts the torque without it, so
    // the turbo is subtracted before comparing.
    float before[9];
    for (int i = 0; i < 9; i++)
        before[i] = e.Torque[i] - e.Turbo[i];
    Settings().SetValue(before[4] + 1.0f, TUNING_SETTING_TORQUE_CURVE, 4, false);
    // The edited point gains 1, its two neighbours gain 0.25 each, and the other six lose 0.25
    // each: 1 + 0.5 - 1.5 = 0.
    const float expected[9] = {-0.25f, -0.25f, -0.25f, 0.25f, 1.0f, 0.25f, -0.25f, -0.25f, -0.25f};
    float sumBefore = 0.0f, sumAfter = 0.0f;
    for (int i = 0; i < 9; i++)
    {
        EXPECT_NEAR(e.Torque[i] - e.Turbo[i] - before[i], expected[i], 1e-5f) << i;
        sumBefore += before[i];
        sumAfter += e.Torque[i] - e.Turbo[i];
    }
    EXPECT_NEAR(sumAfter, sumBefore, 1e-4f);

    // A turbo point moves the torque point with it.
    Tables.SetRanges({{25, 1, TUNING_SETTING_TURBO_CURVE, 4, -100.0f, 100.0f}});
    Car.Update(true, true, false);
    // These are read after the update, which has just recomputed both curves and dropped the edit
    // above.
    const float torque2 = e.Torque[2], turbo2 = e.Turbo[2];
    Settings().SetValue(turbo2 + 0.1f, TUNING_SETTING_TURBO_CURVE, 2, false);
    EXPECT_NEAR(e.Turbo[2], turbo2 + 0.1f, 1e-6f);
    EXPECT_NEAR(e.Torque[2], torque2 + 0.1f, 1e-6f);
}

TEST_F(TuningSettingsTest, SlidersApplyAndEditsComeBackAsSliders)
{
    CarTuningSettings &s = Settings();
    // A copy from before any edit, to tell later which fields moved and which did not.
    const TuningRecord neutral = Record();
    float low, high;
    s.GetAdjustRange(TUNING_SETTING_FRONT_SPRING, &low, &high, 0, false);
    const float base = s.GetBaseValue(TUNING_SETTING_FRONT_SPRING);

    // An edit stores the slider; the next computation applies it again.
    const float target = base + (high - base) * 0.5f;
    s.SetValue(target, TUNING_SETTING_FRONT_SPRING, 0, false);
    EXPECT_FLOAT_EQ(Record().Suspension[0].SpringRate, target);
    // The fraction is a share of the whole range and not of the part above the base, so a target
    // halfway from base to high gives less than 0.5 unless the base is at the low end.
    const float fraction = s.GetSliders().GetFraction(TUNING_SETTING_FRONT_SPRING, 0);
    EXPECT_NEAR(fraction, (target - base) / (high - low), 0.006f);
    // The edit put the exact target into the record, but the slider keeps only hundredths. After
    // an update the value is the base plus the stored fraction of the range, which may differ
    // slightly from the target.
    Car.Update(true, true, false);
    EXPECT_NEAR(Record().Suspension[0].SpringRate, base + fraction * (high - low), 1e-4f);
    EXPECT_NEAR(s.GetValue(TUNING_SETTING_FRONT_SPRING, 0, false), Record().Suspension[0].SpringRate, 1e-4f);
    // Values beyond the range are held to it.
    s.SetValue(high + 100.0f, TUNING_SETTING_FRONT_SPRING, 0, false);
    EXPECT_FLOAT_EQ(Record().Suspension[0].SpringRate, high);

    // Damping: each field at its own place in its own range.
    s.SetValue(s.GetRangeMax(TUNING_SETTING_FRONT_DAMPING, 0, false), TUNING_SETTING_FRONT_DAMPING, 0, false);
    float lo, hi;
    // One damping setting drives several fields, and point 1 is the rebound damping. It has to
    // follow the slider within its own limits and not take over the raw value of the first field.
    s.GetRawRange(TUNING_SETTING_FRONT_DAMPING, &lo, &hi, 1, false);
    EXPECT_GT(Record().Suspension[0].ReboundDamping, neutral.Suspension[0].ReboundDamping);
    EXPECT_LE(Record().Suspension[0].ReboundDamping, hi + 1e-5f);

    // Lowering moves both wheels of the axle down from their base height.
    s.SetValue(0.05f, TUNING_SETTING_REAR_LOWERING, 0, false);
    // The height is measured from the unmodified car data, so a lowering of 0.05 replaces what the
    // upgrades had lowered and is not added to it.
    const float baseHeight = BuildDemoCarPhysicsData(0).Base.Wheels[2].Position[2];
    EXPECT_FLOAT_EQ(Record().Wheels[2].Position[2], baseHeight - 0.05f);
    EXPECT_FLOAT_EQ(Record().Wheels[3].Position[2], baseHeight - 0.05f);
    EXPECT_FLOAT_EQ(Record().Wheels[0].Position[2], neutral.Wheels[0].Position[2]);
    EXPECT_NEAR(s.GetRawValue(TUNING_SETTING_REAR_LOWERING, 0), 0.05f, 1e-6f);

    // Nitrous duration and torque trade: more duration, proportionally less torque.
    const float duration = s.GetBaseValue(TUNING_SETTING_NITROUS_DURATION);
    const float torque = s.GetBaseValue(TUNING_SETTING_NITROUS_TORQUE);
    s.SetValue(duration + 2.0f, TUNING_SETTING_NITROUS_DURATION, 0, false);
    EXPECT_FLOAT_EQ(Record().Nitrous.Duration, duration + 2.0f);
    // Two of 8 is a quarter, and a quarter of 0.45 is 0.1125, which is what the torque loses.
    EXPECT_NEAR(Record().Nitrous.Torque, torque - 2.0f / 8.0f * 0.45f, 1e-5f);
    // The traded torque is stored in its own slider as well, so the next update keeps the trade.
    EXPECT_LT(s.GetSliders().GetFraction(TUNING_SETTING_NITROUS_TORQUE, 0), 0.0f);

    // Display units in, raw values out.
    s.SetValue(4.0f, TUNING_SETTING_FRONT_LOWERING, 0, true);
    EXPECT_NEAR(s.GetRawValue(TUNING_SETTING_FRONT_LOWERING, 0), 0.04f, 1e-6f);
    EXPECT_EQ(s.GetStripDepth(), 0);
}

TEST_F(TuningSettingsTest, CurveSlidersKeepTheTorqueSum)
{
    float sum = 0.0f;
    for (float t : Record().Engine.Torque)
        sum += t;
    // The slider is written directly here, so it is the update and not SetValue that has to spread
    // the change over the other points.
    Settings().GetSliders().SetFraction(0.5f, TUNING_SETTING_TORQUE_CURVE, 4);
    Car.Update(true, true, false);
    float after = 0.0f;
    for (float t : Record().Engine.Torque)
        after += t;
    EXPECT_NEAR(after, sum, 1e-3f);
}

/*
 * Turns 41 slider bytes into changes to a car's tuning record, and turns edits in raw or display
 * units back into slider positions. Bind attaches a record and its upgrades; Apply then reads the
 * record's values as the base, works out how far each setting may move and writes the slid values.
 * Range records, shared by all instances and chosen by installed parts, decide which settings can
 * be tuned and how far. SetValue edits one setting against the same base values, so Apply has to
 * run first. Gears, the nitrous pair and the curves also move their neighbours, whose sliders are
 * then stored anew.
 */
#include "performance/TuningSettings.h"

#include "base/bMath.h"
#include "performance/CarPhysicsData.h"
#include "performance/PerformanceLinks.h"
#include "performance/PerformanceUpgrades.h"
#include "performance/TuningRecord.h"

#include <cmath>
#include <cstring>

// A display limit holding exactly this value tells GetDisplayRange to compute the limit from the
// raw range.
static const float DISPLAY_COMPUTED = -99.99f;
static const float GEAR_GAP = 0.05f;

// The records of the career database, where they lie.
static const TuningRangeRecord *sRangeRecords = nullptr;
static int sNumRangeRecords = 0;

// Keeps a pointer into the caller's block instead of copying it, so the block must stay in place
// while settings are in use. Null clears the table and succeeds. A block not aligned to 4 bytes is
// refused, and the table loaded before stays in force.
bool LoadTuningRangeRecords(const void *records, uint32_t size)
{
    if (records == nullptr)
    {
        sRangeRecords = nullptr;
        sNumRangeRecords = 0;
        return true;
    }
    if (((uintptr_t)records & 3) != 0)
        return false;
    sRangeRecords = (const TuningRangeRecord *)records;
    // The division drops an incomplete record at the end of the block.
    sNumRangeRecords = (int)(size / sizeof(TuningRangeRecord));
    return true;
}

int GetTuningRangeRecordCount()
{
    return sNumRangeRecords;
}

const TuningRangeRecord *GetTuningRangeRecords()
{
    return sRangeRecords;
}

// The slider byte of a setting's point; -1 outside the 41.
static int ValueIndex(int setting, int point)
{
    // Single settings use their own number as the index; torque points take 23 to 31 and turbo
    // points 32 to 40, so turbo point 2 is byte 34. BaseValues is laid out the same way.
    if (setting >= 0 && setting < TUNING_SETTING_SINGLE_COUNT)
        return setting;
    if ((setting == TUNING_SETTING_TORQUE_CURVE || setting == TUNING_SETTING_TURBO_CURVE) && point >= 0 &&
        point < TUNING_NUM_CURVE_POINTS)
        return (setting == TUNING_SETTING_TORQUE_CURVE ? 23 : 32) + point;
    return -1;
}

void TuningSettingValues::Reset()
{
    // 100 is the middle of a slider and means no change; SetFraction stores 0 to 200.
    memset(Values, 100, sizeof(Values));
}

// -1 resets the whole set and a curve setting resets its nine points together; other numbers
// outside the settings are ignored.
void TuningSettingValues::Reset(int setting)
{
    if (setting == -1)
        Reset();
    else if (setting >= 0 && setting < TUNING_SETTING_SINGLE_COUNT)
        Values[setting] = 100;
    else if (setting == TUNING_SETTING_TORQUE_CURVE || setting == TUNING_SETTING_TURBO_CURVE)
        memset(Values + ValueIndex(setting, 0), 100, TUNING_NUM_CURVE_POINTS);
}

// Compares stored bytes rather than fractions, so 200 and 255 differ although GetFraction gives 1
// for both.
bool TuningSettingValues::IsEqual(const TuningSettingValues &other) const
{
    return memcmp(Values, other.Values, sizeof(Values)) == 0;
}

float TuningSettingValues::GetFraction(int setting, int point) const
{
    int i = ValueIndex(setting, point);
    if (i < 0)
        return 0.0f;
    // Byte 125 gives 0.25 and byte 40 gives -0.6; the clamp holds bytes above 200 at 1.
    return bClamp((float)((int)Values[i] - 100) * 0.01f, -1.0f, 1.0f);
}

int TuningSettingValues::SetFraction(float f, int setting, int point)
{
    // The extra 0.5 rounds to the nearest step before the cast truncates: 0.25 becomes 125.5 and
    // is stored as 125.
    float raw = f * 100.0f + 100.5f;
    int value;
    // The negated test also sends a NaN to 0, which would otherwise reach the cast with an
    // undefined result.
    if (!(raw >= 1.0f))
        value = 0;
    else if (raw >= 201.0f)
        value = 200;
    else
        value = (int)raw;
    int i = ValueIndex(setting, point);
    if (i >= 0)
        Values[i] = (uint8_t)value;
    return value;
}

static bool IsGear(int setting)
{
    return setting >= TUNING_SETTING_GEAR_1 && setting <= TUNING_SETTING_GEAR_6;
}

static bool IsCurve(int setting)
{
    return setting == TUNING_SETTING_TORQUE_CURVE || setting == TUNING_SETTING_TURBO_CURVE;
}

// Damping and grip: two fields, each with its own range.
static bool IsPairedField(int setting)
{
    return setting == TUNING_SETTING_FRONT_DAMPING || setting == TUNING_SETTING_REAR_DAMPING ||
           setting == TUNING_SETTING_FRONT_GRIP || setting == TUNING_SETTING_REAR_GRIP;
}

static int AxleOf(int setting)
{
    return (setting >= TUNING_SETTING_REAR_SPRING && setting <= TUNING_SETTING_REAR_LOWERING) ||
                   setting == TUNING_SETTING_REAR_GRIP || setting == TUNING_SETTING_REAR_DOWNFORCE
               ? TUNING_REAR
               : TUNING_FRONT;
}

// In modes 0 and 2 GetAdjustRange ties the low end of these settings to the base value and leaves
// the high end at the raw limit; for the others it is the reverse.
static bool CountsDownward(int setting)
{
    return setting == TUNING_SETTING_FRONT_LOWERING || setting == TUNING_SETTING_REAR_LOWERING ||
           setting == TUNING_SETTING_FINAL_DRIVE;
}

// Works from an inverted start: with lo at 100000 and hi at -100000 the first ordinary value
// becomes both ends, and later ones stretch them.
static void Widen(float *lo, float *hi, float x)
{
    if (x < *lo)
        *lo = x;
    if (x > *hi)
        *hi = x;
}

// Shapes a range by a range record (modes 0..4; other modes leave it).
static void ApplyRecordMode(const TuningRangeRecord *record, float *lo, float *hi)
{
    if (record == nullptr)
        return;
    switch (record->Mode)
    {
    // Absolute offsets: 10 to 20 with A -1 and B 2 becomes 9 to 22.
    case 0:
    case 1:
        *lo += record->A;
        *hi += record->B;
        break;
    // Shares of the width, which is taken before either end moves: 10 to 20 with A -0.1 and B 0.2
    // becomes 9 to 22.
    case 2:
    case 3:
    {
        float w = *hi - *lo;
        *lo += w * record->A;
        *hi += w * record->B;
        break;
    }
    // Grows the range until it holds A and B; it does not shrink it.
    case 4:
        *lo = bMin(*lo, record->A);
        *hi = bMax(*hi, record->B);
        break;
    default:
        break;
    }
}

CarTuningSettings::CarTuningSettings()
    : CarType(-1), Units(TUNING_UNITS_METRIC), Upgrades(nullptr), Tuning(nullptr), AvailableCount(0), StripDepth(0)
{
    Sliders.Reset();
    memset(BaseValues, 0, sizeof(BaseValues));
}

// Stores the pointers as they are, so both objects must outlive their use here. Sliders and base
// values stay as they were until Apply runs.
void CarTuningSettings::Bind(int carType, PerformanceUpgrades *upgrades, TuningRecord *tuning)
{
    CarType = carType;
    Upgrades = upgrades;
    Tuning = tuning;
}

float CarTuningSettings::GetBaseValue(int index) const
{
    return index >= 0 && index < TUNING_SETTING_VALUE_COUNT ? BaseValues[index] : 0.0f;
}

// Entering at depth 0 and leaving back to it are where fixed upgrades' contributions would be
// taken out of the record and put back; no operation sets a fixed flag, so only the depth moves.
void CarTuningSettings::EnterStrip()
{
    // Calls nest: Apply enters, its SetValue enters again and GetRawValue once more, so each enter
    // needs its own leave.
    StripDepth++;
}

void CarTuningSettings::LeaveStrip()
{
    if (StripDepth > 0)
        StripDepth--;
}

// Scans the table for records of this setting whose part is installed and keeps the highest
// priority; on a tie the earlier record stays. Null means that no installed part opens the
// setting, which is how the rest of the class tells that it cannot be tuned.
const TuningRangeRecord *CarTuningSettings::FindRangeRecord(int setting) const
{
    if (Upgrades == nullptr || setting < 0 || setting >= TUNING_SETTING_COUNT)
        return nullptr;
    const TuningRangeRecord *best = nullptr;
    for (int i = 0; i < sNumRangeRecords; i++)
    {
        const TuningRangeRecord &r = sRangeRecords[i];
        if (r.Setting != setting || !Upgrades->IsPartInstalled(r.PartId))
            continue;
        if (best == nullptr || r.Priority > best->Priority)
            best = &r;
    }
    return best;
}

bool CarTuningSettings::IsSettingAvailable(int setting) const
{
    if (FindRangeRecord(setting) == nullptr)
        return false;
    // A range record alone is not enough for a gear: with five forward gears, gear 6 has offset 5
    // and fails against the count of 5.
    if (IsGear(setting))
        return Tuning != nullptr && setting - TUNING_SETTING_GEAR_1 < Tuning->Drivetrain.GearCount;
    return true;
}

// Also refreshes the cached count, which does not follow later changes of parts or gear count by
// itself.
int CarTuningSettings::CountAvailable()
{
    int count = 0;
    for (int s = 0; s < TUNING_SETTING_COUNT; s++)
    {
        if (IsSettingAvailable(s))
            count++;
    }
    AvailableCount = count;
    return count;
}

// Reads what the record holds now, in raw units, whatever the sliders say. WriteValue is the
// counterpart, so a rule changed here must change there too.
float CarTuningSettings::GetRawValue(int setting, int point)
{
    if (Tuning == nullptr)
        return 0.0f;
    EnterStrip();
    const TuningRecord &t = *Tuning;
    const int axle = AxleOf(setting);
    const int k = point < 0 ? 0 : (point > 8 ? 8 : point);
    float value = 0.0f;
    switch (setting)
    {
    case TUNING_SETTING_FRONT_SPRING:
    case TUNING_SETTING_REAR_SPRING:
        value = t.Suspension[axle].SpringRate;
        break;
    case TUNING_SETTING_FRONT_DAMPING:
    case TUNING_SETTING_REAR_DAMPING:
        value = (t.Suspension[axle].BumpDamping + t.Suspension[axle].ReboundDamping) * 0.5f;
        break;
    case TUNING_SETTING_FRONT_ANTI_ROLL:
    case TUNING_SETTING_REAR_ANTI_ROLL:
        value = t.Suspension[axle].AntiRoll;
        break;
    case TUNING_SETTING_FRONT_LOWERING:
    case TUNING_SETTING_REAR_LOWERING:
    {
        const int wheel = axle == TUNING_FRONT ? 0 : 2;
        const CarPhysicsData *data = GetCarPhysicsData(CarType);
        float base = data != nullptr ? data->Base.Wheels[wheel].Position[2] : t.Wheels[wheel].Position[2];
        // Positive when the mount sits below the car type's own height: a base of 0.30 and a
        // current 0.26 give 0.04. Without car data the base is the record itself and the result is
        // 0.
        value = base - t.Wheels[wheel].Position[2];
        break;
    }
    case TUNING_SETTING_BRAKE_BASE:
        value = t.Brakes.Base;
        break;
    case TUNING_SETTING_FINAL_DRIVE:
        value = t.Drivetrain.FinalDrive[point == 1 ? 1 : 0];
        break;
    case TUNING_SETTING_NITROUS_DURATION:
        value = t.Nitrous.Duration;
        break;
    case TUNING_SETTING_NITROUS_TORQUE:
        value = t.Nitrous.Torque;
        break;
    case TUNING_SETTING_BRAKE_BALANCE:
        value = t.Brakes.Balance;
        break;
    case TUNING_SETTING_FRONT_GRIP:
    case TUNING_SETTING_REAR_GRIP:
        value = (t.Tyres[axle].GripA + t.Tyres[axle].GripB) * 0.5f;
        break;
    case TUNING_SETTING_FRONT_DOWNFORCE:
    case TUNING_SETTING_REAR_DOWNFORCE:
        value = t.Aero.Downforce[axle];
        break;
    case TUNING_SETTING_TORQUE_CURVE:
        // The record's torque includes the turbo share, so it is taken out here to let the two
        // curves be tuned apart.
        value = t.Engine.Torque[k] - t.Engine.Turbo[k];
        break;
    case TUNING_SETTING_TURBO_CURVE:
        value = t.Engine.Turbo[k];
        break;
    default:
        // Ratios starts with reverse and neutral, so first gear sits at index 2.
        if (IsGear(setting))
            value = t.Drivetrain.Ratios[2 + setting - TUNING_SETTING_GEAR_1];
        break;
    }
    LeaveStrip();
    return value;
}

// The range of one of a paired setting's two fields: low = its base value, high = its target.
static void GetPairedFieldRange(const CarPhysicsData &p, int setting, int field, float *lo, float *hi)
{
    const int axle = AxleOf(setting);
    if (setting == TUNING_SETTING_FRONT_GRIP || setting == TUNING_SETTING_REAR_GRIP)
    {
        *lo = field == 0 ? p.Base.Tyres[axle].GripA : p.Base.Tyres[axle].GripB;
        *hi = field == 0 ? p.TyreTargets[axle].GripA : p.TyreTargets[axle].GripB;
    }
    else
    {
        *lo = field == 0 ? p.Base.Suspension[axle].BumpDamping : p.Base.Suspension[axle].ReboundDamping;
        *hi = field == 0 ? p.SuspensionTargets[axle].BumpDamping : p.SuspensionTargets[axle].ReboundDamping;
    }
}

// The smallest interval over the listed values of the car type's data (settings other than the
// paired ones, the gears and the fixed ranges).
static void WidenOverData(const CarPhysicsData &p, int setting, float *lo, float *hi)
{
    switch (setting)
    {
    case TUNING_SETTING_FRONT_SPRING:
    case TUNING_SETTING_REAR_SPRING:
        for (int a = 0; a < 2; a++)
        {
            Widen(lo, hi, p.Base.Suspension[a].SpringRate);
            Widen(lo, hi, p.SuspensionTargets[a].SpringRate);
        }
        break;
    case TUNING_SETTING_FRONT_ANTI_ROLL:
    case TUNING_SETTING_REAR_ANTI_ROLL:
        for (int a = 0; a < 2; a++)
        {
            Widen(lo, hi, p.Base.Suspension[a].AntiRoll);
            Widen(lo, hi, p.SuspensionTargets[a].AntiRoll);
        }
        break;
    case TUNING_SETTING_FRONT_LOWERING:
    case TUNING_SETTING_REAR_LOWERING:
        // Negated because lowering counts down from the base height: a mount change of -0.05
        // becomes 0.05. The 0 keeps the untouched height inside the range.
        Widen(lo, hi, -p.MountHeightChange[0]);
        Widen(lo, hi, -p.MountHeightChange[1]);
        Widen(lo, hi, 0.0f);
        break;
    case TUNING_SETTING_BRAKE_BASE:
        Widen(lo, hi, p.Base.Brakes.Base);
        Widen(lo, hi, p.BrakeBaseTarget);
        break;
    case TUNING_SETTING_FINAL_DRIVE:
        Widen(lo, hi, p.Base.Drivetrain.FinalDrive[0]);
        Widen(lo, hi, p.DrivetrainOptions[2].FinalDrive[0]);
        break;
    case TUNING_SETTING_FRONT_DOWNFORCE:
    case TUNING_SETTING_REAR_DOWNFORCE:
        for (int a = 0; a < 2; a++)
        {
            Widen(lo, hi, p.Base.Aero.Downforce[a]);
            Widen(lo, hi, p.Base.Aero.Downforce[a] + p.AeroAdd1[a] + p.AeroAdd2[a]);
        }
        break;
    case TUNING_SETTING_TORQUE_CURVE:
        for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
        {
            // The four combinations matter because an addition may be negative: base 0.40 with
            // +0.05 and -0.01 spans 0.39 to 0.45.
            const float base = p.Base.Engine.Torque[i];
            Widen(lo, hi, base);
            Widen(lo, hi, base + p.EngineTorqueAdd[i]);
            Widen(lo, hi, base + p.EcuTorqueAdd[i]);
            Widen(lo, hi, base + p.EngineTorqueAdd[i] + p.EcuTorqueAdd[i]);
        }
        break;
    case TUNING_SETTING_TURBO_CURVE:
        for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
        {
            Widen(lo, hi, p.Base.Engine.Turbo[i]);
            Widen(lo, hi, p.TurboTarget[i]);
        }
        break;
    default:
        break;
    }
}

// Gives the limits from the car type's data and the range record, before base values play any
// part. A bad setting or a car without data gives 0 to 0. For damping and grip, averaged asks for
// the mean of the two field ranges; otherwise point picks the field. Gears and nitrous duration
// return early, so the record's mode does not shape them here.
void CarTuningSettings::GetRawRange(int setting, float *lo, float *hi, int point, bool averaged) const
{
    *lo = 0.0f;
    *hi = 0.0f;
    const CarPhysicsData *data = GetCarPhysicsData(CarType);
    if (data == nullptr || setting < 0 || setting >= TUNING_SETTING_COUNT)
        return;
    const TuningRangeRecord *record = FindRangeRecord(setting);
    if (IsPairedField(setting))
    {
        float lows[2], highs[2];
        for (int field = 0; field < 2; field++)
        {
            GetPairedFieldRange(*data, setting, field, &lows[field], &highs[field]);
            ApplyRecordMode(record, &lows[field], &highs[field]);
        }
        const int field = point == 1 ? 1 : 0;
        *lo = averaged ? (lows[0] + lows[1]) * 0.5f : lows[field];
        *hi = averaged ? (highs[0] + highs[1]) * 0.5f : highs[field];
        return;
    }
    // RatioSpeed undoes itself, so feeding it a speed in m/s gives the ratio that reaches this
    // speed at the redline. The high speed belongs to the low end because a taller gear has the
    // smaller ratio.
    if (IsGear(setting))
    {
        *lo = RatioSpeed(111.75682f);
        *hi = RatioSpeed(1.1175681f);
        return;
    }
    switch (setting)
    {
    case TUNING_SETTING_NITROUS_DURATION:
        *lo = 1.0f;
        *hi = 11.0f;
        return;
    case TUNING_SETTING_NITROUS_TORQUE:
        *lo = 0.1f;
        *hi = 0.9f;
        break;
    case TUNING_SETTING_BRAKE_BALANCE:
        *lo = 0.0f;
        *hi = 1.0f;
        break;
    default:
        *lo = 100000.0f;
        *hi = -100000.0f;
        WidenOverData(*data, setting, lo, hi);
        break;
    }
    ApplyRecordMode(record, lo, hi);
    // A record's offsets can carry a curve's limits below zero, where no torque or turbo point may
    // go.
    if (IsCurve(setting))
    {
        *lo = bMax(*lo, 0.0f);
        *hi = bMax(*hi, 0.0f);
    }
}

float CarTuningSettings::PeakPowerOfBase(int setting) const
{
    const float *points = BaseValues + ValueIndex(setting, 0);
    return FindEngineCurvePeak(points, Tuning->Engine.IdleRpm, Tuning->Engine.MaxRpm, true, nullptr);
}

// Narrows the raw range to what the installed part allows around the base value. Without a range
// record or a bound tuning record it returns with low and high untouched, and callers count on
// that: they preset both or put the raw range there first.
void CarTuningSettings::GetAdjustRange(int setting, float *low, float *high, int point, bool inDisplayUnits)
{
    const TuningRangeRecord *record = FindRangeRecord(setting);
    if (record == nullptr || Tuning == nullptr)
        return;
    float lo, hi;
    GetRawRange(setting, &lo, &hi, point, true);
    const int k = point < 0 ? 0 : (point > 8 ? 8 : point);
    if (IsCurve(setting))
    {
        const float *points = BaseValues + ValueIndex(setting, 0);
        float largest = 0.0f;
        for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
            largest = bMax(largest, points[i]);
        // No point may rise above the highest base point, so tuning can fill out a curve but not
        // lift its top.
        hi = bMin(hi, largest);
        // No single point may push the power past the base curve's peak.
        const float peak = PeakPowerOfBase(setting);
        // Nine points divide idle to maximum rpm into eight steps: with 1000 and 9000 rpm, point 4
        // lies at 5000.
        const float u =
            Tuning->Engine.IdleRpm + (Tuning->Engine.MaxRpm - Tuning->Engine.IdleRpm) * (float)k / 8.0f;
        // At 5000 rpm a hi of 0.4 is 209.4 kW. With a base peak of 180 kW the correction is -29.4
        // / 523.56 = -0.056, so hi drops to 0.344, which gives 180 kW again.
        const float q = hi * 1000.0f * u * 0.00010471204f;
        if (peak < q)
            hi = bMax(0.0f, hi + (peak - q) / (u * 0.10471204f));
        lo = bMax(lo, 0.0f);
    }

    // d is the value from which the part's reach is measured. Front and rear share one figure
    // below, so the reach of both axles starts from the same place even when their base values
    // differ.
    float d = BaseValues[IsCurve(setting) ? ValueIndex(setting, k) : setting];
    if (setting == TUNING_SETTING_FRONT_SPRING || setting == TUNING_SETTING_REAR_SPRING)
        d = bMax(BaseValues[TUNING_SETTING_FRONT_SPRING], BaseValues[TUNING_SETTING_REAR_SPRING]);
    else if (setting == TUNING_SETTING_FRONT_ANTI_ROLL || setting == TUNING_SETTING_REAR_ANTI_ROLL)
        d = bMax(BaseValues[TUNING_SETTING_FRONT_ANTI_ROLL], BaseValues[TUNING_SETTING_REAR_ANTI_ROLL]);
    else if (setting == TUNING_SETTING_FRONT_DOWNFORCE || setting == TUNING_SETTING_REAR_DOWNFORCE)
        d = bMax(BaseValues[TUNING_SETTING_FRONT_DOWNFORCE], BaseValues[TUNING_SETTING_REAR_DOWNFORCE]);
    else if (setting == TUNING_SETTING_FRONT_LOWERING || setting == TUNING_SETTING_REAR_LOWERING)
        d = bMin(BaseValues[TUNING_SETTING_FRONT_LOWERING], BaseValues[TUNING_SETTING_REAR_LOWERING]);

    const bool downward = CountsDownward(setting);
    const float a = record->A;
    const float b = record->B;
    float resultLow = lo;
    float resultHigh = hi;
    switch (record->Mode)
    {
    case 0:
        if (downward)
            resultLow = bMax(lo, d - b);
        else
            resultHigh = bMin(hi, d + b);
        break;
    case 1:
        resultLow = bMax(lo, d + a);
        resultHigh = bMin(hi, d + b);
        break;
    // B is a share of the raw width, which already includes this record's own shift: data of 100
    // to 200 with A 0 and B 0.1 arrives as 100 to 210, so a base of 150 may rise by 11 to 161.
    case 2:
        if (downward)
            resultLow = bMax(lo, d - (hi - lo) * b);
        else
            resultHigh = bMin(hi, d + (hi - lo) * b);
        break;
    case 3:
        resultLow = bMax(lo, d + (hi - lo) * a);
        resultHigh = bMin(hi, d + (hi - lo) * b);
        break;
    // A and B are the limits themselves here; base value and raw range are ignored.
    case 4:
        resultLow = a;
        resultHigh = b;
        break;
    default:
        break;
    }
    if (inDisplayUnits)
    {
        resultLow = ToDisplay(setting, resultLow, true);
        resultHigh = ToDisplay(setting, resultHigh, true);
        // Ratio and speed run opposite ways, so a gear's two ends change places in the conversion.
        if (resultLow > resultHigh)
        {
            float t = resultLow;
            resultLow = resultHigh;
            resultHigh = t;
        }
    }
    // StoreSlider and WriteNitrousPair divide by this width, so equal ends are opened a little.
    if (resultLow == resultHigh)
        resultHigh += 0.01f;
    *low = resultLow;
    *high = resultHigh;
}

// A setting without a range record gives 0, the preset value.
float CarTuningSettings::GetRangeMin(int setting, int point, bool inDisplayUnits)
{
    float low = 0.0f, high = 0.0f;
    GetAdjustRange(setting, &low, &high, point, inDisplayUnits);
    return low;
}

float CarTuningSettings::GetRangeMax(int setting, int point, bool inDisplayUnits)
{
    float low = 0.0f, high = 0.0f;
    GetAdjustRange(setting, &low, &high, point, inDisplayUnits);
    return high;
}

// The adjust range, or the raw range for a setting without a range record (a neighbour gear or
// the other nitrous value may lack one).
void CarTuningSettings::GetAdjustOrRawRange(int setting, float *low, float *high, int point)
{
    // The order matters: the raw range goes in first, and GetAdjustRange overwrites it only when a
    // range record exists.
    GetRawRange(setting, low, high, point, true);
    if (*low == *high)
        *high += 0.01f;
    GetAdjustRange(setting, low, high, point, false);
}

void CarTuningSettings::GetDisplayRange(int setting, float *min, float *max, int point, bool useOverrides) const
{
    float lo, hi;
    GetRawRange(setting, &lo, &hi, point, true);
    const TuningRangeRecord *record = useOverrides ? FindRangeRecord(setting) : nullptr;
    // A gear's raw range holds ratios, so they are turned back into speeds before the unit
    // conversion.
    float a = IsGear(setting) ? RatioSpeed(lo) : lo;
    float b = IsGear(setting) ? RatioSpeed(hi) : hi;
    // Each end can be overridden on its own. A computed metric gear range runs from about 4.02 to
    // 402.3 km/h, after the swap below has put the ends in order.
    a = record != nullptr && record->DisplayMin != DISPLAY_COMPUTED ? record->DisplayMin : UnitFactor(setting, a, true);
    b = record != nullptr && record->DisplayMax != DISPLAY_COMPUTED ? record->DisplayMax : UnitFactor(setting, b, true);
    if (a > b)
    {
        float t = a;
        a = b;
        b = t;
    }
    if (a == b)
        b += 0.01f;
    *min = a;
    *max = b;
}

float CarTuningSettings::GetDisplayMin(int setting, int point, bool useOverrides) const
{
    float min, max;
    GetDisplayRange(setting, &min, &max, point, useOverrides);
    return min;
}

float CarTuningSettings::GetDisplayMax(int setting, int point, bool useOverrides) const
{
    float min, max;
    GetDisplayRange(setting, &min, &max, point, useOverrides);
    return max;
}

// Maps between raw range and display range in a straight line with clamping, so overridden display
// limits stretch the scale instead of cutting it off.
float CarTuningSettings::ToDisplay(int setting, float value, bool toDisplay) const
{
    float lo, hi, dmin, dmax;
    GetRawRange(setting, &lo, &hi, 0, true);
    if (lo == hi)
        hi += 0.01f;
    GetDisplayRange(setting, &dmin, &dmax, 0, true);
    // Speed goes with the inverse of the ratio, so gears are mapped by speed and not by ratio. The
    // way back uses only the unit factor and RatioSpeed; SetValue limits the result afterwards.
    if (IsGear(setting))
    {
        if (!toDisplay)
            return RatioSpeed(UnitFactor(setting, value, false));
        float a = RatioSpeed(lo);
        float b = RatioSpeed(hi);
        if (a > b)
        {
            float t = a;
            a = b;
            b = t;
        }
        return bRemapClamped(RatioSpeed(value), a, b, dmin, dmax);
    }
    return toDisplay ? bRemapClamped(value, lo, hi, dmin, dmax) : bRemapClamped(value, dmin, dmax, lo, hi);
}

// The slider's fraction is a share of the whole adjust range, not of the distance to its nearer
// end: base 50, range 40 to 60 and byte 125 give 50 + 0.25 * 20 = 55.
float CarTuningSettings::GetValue(int setting, int point, bool inDisplayUnits)
{
    const int index = ValueIndex(setting, point);
    if (index < 0)
        return 0.0f;
    float low = 0.0f, high = 0.0f;
    GetAdjustRange(setting, &low, &high, point, false);
    float value = BaseValues[index] + Sliders.GetFraction(setting, point) * (high - low);
    return inDisplayUnits ? ToDisplay(setting, value, true) : value;
}

// The slider that stands for a raw value.
void CarTuningSettings::StoreSlider(int setting, int point, float value)
{
    float low = 0.0f, high = 0.0f;
    GetAdjustRange(setting, &low, &high, point, false);
    if (high == low)
        return;
    // The inverse of GetValue: there, 55 gives (55 - 50) / 20 = 0.25 and so byte 125. The byte has
    // steps of one hundredth, so the slider is a rounded image of the value in the record.
    Sliders.SetFraction((value - BaseValues[ValueIndex(setting, point)]) / (high - low), setting, point);
}

// Does nothing for a setting that cannot be tuned. Otherwise it limits the value to the adjust
// range, stores the slider, writes the record and then stores the sliders of whatever the write
// moved along.
void CarTuningSettings::SetValue(float value, int setting, int point, bool fromDisplayUnits)
{
    if (ValueIndex(setting, point) < 0 || Tuning == nullptr || FindRangeRecord(setting) == nullptr)
        return;
    EnterStrip();
    if (fromDisplayUnits)
        value = ToDisplay(setting, value, false);
    float low = 0.0f, high = 0.0f;
    GetAdjustRange(setting, &low, &high, point, false);
    const float f = bMin(bMax(value, low), high);
    StoreSlider(setting, point, f);
    WriteValue(setting, point, f);
    if (IsGear(setting))
    {
        // WriteGear may have pushed neighbours or held this gear back, so the available gears'
        // sliders are taken again from the record. Otherwise the sliders would describe ratios the
        // car no longer has.
        for (int g = TUNING_SETTING_GEAR_1; g <= TUNING_SETTING_GEAR_6; g++)
        {
            if (IsSettingAvailable(g))
                StoreSlider(g, 0, GetRawValue(g, 0));
        }
    }
    else if (setting == TUNING_SETTING_NITROUS_DURATION || setting == TUNING_SETTING_NITROUS_TORQUE)
    {
        const int other = setting == TUNING_SETTING_NITROUS_DURATION ? TUNING_SETTING_NITROUS_TORQUE
                                                                     : TUNING_SETTING_NITROUS_DURATION;
        if (IsSettingAvailable(other))
            StoreSlider(other, 0, GetRawValue(other, 0));
    }
    else if (IsCurve(setting))
    {
        // A spread edit can move all nine points, so the one slider stored above is not enough.
        for (int k = 0; k < TUNING_NUM_CURVE_POINTS; k++)
            StoreSlider(setting, k, GetRawValue(setting, k));
    }
    LeaveStrip();
}

// Writes a value into the record by the setting's write rule.
void CarTuningSettings::WriteValue(int setting, int point, float value)
{
    TuningRecord &t = *Tuning;
    const int axle = AxleOf(setting);
    switch (setting)
    {
    case TUNING_SETTING_FRONT_SPRING:
    case TUNING_SETTING_REAR_SPRING:
        t.Suspension[axle].SpringRate = value;
        break;
    case TUNING_SETTING_FRONT_ANTI_ROLL:
    case TUNING_SETTING_REAR_ANTI_ROLL:
        t.Suspension[axle].AntiRoll = value;
        break;
    case TUNING_SETTING_FRONT_DAMPING:
    case TUNING_SETTING_REAR_DAMPING:
    case TUNING_SETTING_FRONT_GRIP:
    case TUNING_SETTING_REAR_GRIP:
    {
        // Each field at the same place in its own range as the value in the averaged one.
        float lo, hi, fieldLo[2], fieldHi[2];
        // With bump ranging 2 to 4 and rebound 4 to 8 the averaged range is 3 to 6. A value of 4.5
        // is halfway, so bump becomes 3 and rebound 6, and their mean reads back as 4.5.
        GetRawRange(setting, &lo, &hi, 0, true);
        GetRawRange(setting, &fieldLo[0], &fieldHi[0], 0, false);
        GetRawRange(setting, &fieldLo[1], &fieldHi[1], 1, false);
        float a = bRemapClamped(value, lo, hi, fieldLo[0], fieldHi[0]);
        float b = bRemapClamped(value, lo, hi, fieldLo[1], fieldHi[1]);
        if (setting == TUNING_SETTING_FRONT_GRIP || setting == TUNING_SETTING_REAR_GRIP)
        {
            t.Tyres[axle].GripA = a;
            t.Tyres[axle].GripB = b;
        }
        else
        {
            t.Suspension[axle].BumpDamping = a;
            t.Suspension[axle].ReboundDamping = b;
        }
        break;
    }
    case TUNING_SETTING_FRONT_LOWERING:
    case TUNING_SETTING_REAR_LOWERING:
    {
        const CarPhysicsData *data = GetCarPhysicsData(CarType);
        const int first = axle == TUNING_FRONT ? 0 : 2;
        // Both wheels of the axle move, each from its own base height, though GetRawValue reads
        // only the first.
        for (int w = first; w < first + 2; w++)
        {
            float base = data != nullptr ? data->Base.Wheels[w].Position[2] : t.Wheels[w].Position[2];
            t.Wheels[w].Position[2] = base - value;
        }
        break;
    }
    case TUNING_SETTING_BRAKE_BASE:
        t.Brakes.Base = value;
        break;
    case TUNING_SETTING_FINAL_DRIVE:
        t.Drivetrain.FinalDrive[0] = value;
        t.Drivetrain.FinalDrive[1] = value;
        break;
    case TUNING_SETTING_NITROUS_DURATION:
    case TUNING_SETTING_NITROUS_TORQUE:
        WriteNitrousPair(setting, value);
        break;
    case TUNING_SETTING_BRAKE_BALANCE:
        t.Brakes.Balance = value;
        break;
    case TUNING_SETTING_FRONT_DOWNFORCE:
    case TUNING_SETTING_REAR_DOWNFORCE:
        t.Aero.Downforce[axle] = value;
        break;
    case TUNING_SETTING_TORQUE_CURVE:
    case TUNING_SETTING_TURBO_CURVE:
        // Spread is on for single edits. Apply and ResetSetting call WriteCurvePoint directly with
        // it off, because they set every point themselves.
        WriteCurvePoint(setting, point, value, true);
        break;
    default:
        if (IsGear(setting))
            WriteGear(setting, value);
        break;
    }
}

// Sets gear g (0..5) of the working ratios to x within its range, pushing a neighbour that would
// come within 0.05 along by the same rule; returns the part of x that could not be taken. A push
// travels one way only (push: -1 toward gear 1, +1 toward gear 6, 0 either from the edited gear),
// so a gear whose range turns the push around cannot send it back.
float CarTuningSettings::SetGearRatio(int g, float x, float *ratios, int push)
{
    float low, high;
    GetAdjustOrRawRange(TUNING_SETTING_GEAR_1 + g, &low, &high, 0);
    const float clamped = bMin(bMax(x, low), high);
    float unabsorbed = x - clamped;
    const int count = Tuning->Drivetrain.GearCount;
    // ratios[g] still holds the old value here, which tells the direction of the edit. Ratios fall
    // from gear 1 to gear 6, so raising one presses on the gear before it and lowering one on the
    // gear after it.
    if (push <= 0 && clamped > ratios[g] && g > 0 && ratios[g - 1] < clamped + GEAR_GAP)
        unabsorbed += SetGearRatio(g - 1, clamped + GEAR_GAP, ratios, -1);
    else if (push >= 0 && clamped < ratios[g] && g + 1 < TUNING_MAX_FORWARD_GEARS && g + 1 < count &&
             ratios[g + 1] > clamped - GEAR_GAP)
        unabsorbed += SetGearRatio(g + 1, clamped - GEAR_GAP, ratios, 1);
    // What a pushed neighbour could not take comes off this gear too. With gear 1 at 3.0 and
    // limited to 3.1, setting gear 2 to 3.2 asks gear 1 for 3.25; 0.15 comes back, gear 1 ends at
    // 3.1 and gear 2 at 3.05, still 0.05 apart.
    ratios[g] = x - unabsorbed;
    return unabsorbed;
}

void CarTuningSettings::WriteGear(int setting, float x)
{
    float *ratios = Tuning->Drivetrain.Ratios + 2;
    float working[TUNING_MAX_FORWARD_GEARS];
    memcpy(working, ratios, sizeof(working));
    SetGearRatio(setting - TUNING_SETTING_GEAR_1, x, working, 0);
    // Gears beyond the box's count are stored as 0. The inner test keeps a negative count from
    // writing before the array.
    for (int g = Tuning->Drivetrain.GearCount; g < TUNING_MAX_FORWARD_GEARS; g++)
    {
        if (g >= 0)
            working[g] = 0.0f;
    }
    memcpy(ratios, working, sizeof(working));
}

// Nitrous duration and torque trade against each other: raising one lowers the other by the
// same share of its range.
void CarTuningSettings::WriteNitrousPair(int setting, float x)
{
    const int other =
        setting == TUNING_SETTING_NITROUS_DURATION ? TUNING_SETTING_NITROUS_TORQUE : TUNING_SETTING_NITROUS_DURATION;
    float lowS, highS, lowO, highO;
    GetAdjustOrRawRange(setting, &lowS, &highS, 0);
    GetAdjustOrRawRange(other, &lowO, &highO, 0);
    // Measured from the base values, not the current ones, so repeated edits do not add up. With
    // ranges 10 and 0.8 wide and bases 5 and 0.5, a duration of 7 uses 0.2 of its range and torque
    // falls to 0.5 - 0.2 * 0.8 = 0.34.
    const float otherValue = BaseValues[other] - (x - BaseValues[setting]) / (highS - lowS) * (highO - lowO);
    float *duration = &Tuning->Nitrous.Duration;
    float *torque = &Tuning->Nitrous.Torque;
    *(setting == TUNING_SETTING_NITROUS_DURATION ? duration : torque) = x;
    *(setting == TUNING_SETTING_NITROUS_DURATION ? torque : duration) = otherValue;
}

// One curve point; with spread the two adjacent points follow by a quarter each and the farther
// ones give the difference back, so the curve's sum stays where it was.
void CarTuningSettings::WriteCurvePoint(int setting, int k, float x, bool spread)
{
    // The shares cancel out: the edit counts 1, two quarters bring it to 1.5 and six give-backs
    // end at 0. Each k has eight other points, near the ends as well, so the ninth entry is
    // reached only when something is left over.
    static const float factors[9] = {0.25f, 0.25f, -0.25f, -0.25f, -0.25f, -0.25f, -0.25f, -0.25f, 0.0f};
    if (k < 0 || k >= TUNING_NUM_CURVE_POINTS)
        return;
    EngineTuning &e = Tuning->Engine;
    float points[TUNING_NUM_CURVE_POINTS];
    float oldTurbo[TUNING_NUM_CURVE_POINTS];
    for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
    {
        // Kept because the last loop overwrites the turbo point before it works out the torque.
        oldTurbo[i] = e.Turbo[i];
        points[i] = setting == TUNING_SETTING_TORQUE_CURVE ? e.Torque[i] - e.Turbo[i] : e.Turbo[i];
    }
    const float d = x - points[k];
    float low, high;
    GetAdjustOrRawRange(setting, &low, &high, k);
    points[k] = bMin(bMax(x, low), high);
    if (d == 0.0f)
        return;
    if (spread && fabsf(d) > 1e-7f)
    {
        // r is how far the curve's sum is off so far. For an edit of 0.04 at point 4 it grows to
        // 0.05 and 0.06, then falls by 0.01 a point until point 0 brings it to 0, provided no
        // limit is hit.
        float r = d;
        int changed = 0;
        // Neighbours k+1, k-1, k+2, k-2, ...; the offset wraps back to 1 after 8.
        for (int step = 0; changed < 20 && fabsf(r) > 1e-7f; step++)
        {
            const int offset = 1 + (step / 2) % 8;
            const int j = step % 2 == 0 ? k + offset : k - offset;
            if (j < 0 || j >= TUNING_NUM_CURVE_POINTS)
                continue;
            float w;
            if (changed < 9)
            {
                w = d * factors[changed];
                // A give-back never carries the sum past where it was.
                if ((r > 0.0f && w < -r) || (r < 0.0f && w > -r))
                    w = -r;
            }
            else
            {
                // The planned shares are used up, so each further point is offered the whole
                // remainder.
                w = -r;
            }
            GetAdjustOrRawRange(setting, &low, &high, j);
            const float moved = bMin(bMax(points[j] + w, low), high);
            // Counts what the point really moved, which the limits may have made different from w.
            r += moved - points[j];
            points[j] = moved;
            changed++;
        }
    }
    for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
    {
        // Torque in the record must go on including the turbo. A torque edit adds it back; a turbo
        // edit keeps the rest of the torque, so 0.50 with turbo going from 0.10 to 0.15 becomes
        // 0.55.
        if (setting == TUNING_SETTING_TORQUE_CURVE)
        {
            e.Torque[i] = points[i] + e.Turbo[i];
        }
        else
        {
            e.Turbo[i] = points[i];
            e.Torque[i] = (e.Torque[i] - oldTurbo[i]) + points[i];
        }
    }
}

void CarTuningSettings::ResetSetting(int setting)
{
    if (setting < 0 || setting >= TUNING_SETTING_COUNT)
        return;
    if (Tuning == nullptr || !IsSettingAvailable(setting))
    {
        // There is nothing to write, but the slider goes back to the middle so that it is neutral
        // if a part opens the setting later.
        Sliders.Reset(setting);
        return;
    }
    EnterStrip();
    if (IsCurve(setting))
    {
        // Each point goes to its own base value without spread, which would disturb the points
        // already restored.
        Sliders.Reset(setting);
        for (int k = 0; k < TUNING_NUM_CURVE_POINTS; k++)
            WriteCurvePoint(setting, k, BaseValues[ValueIndex(setting, k)], false);
    }
    else
        SetValue(BaseValues[setting], setting, 0, false);
    LeaveStrip();
}

// Takes whatever the record holds as the base, so it must carry untuned values on entry; a second
// call on the same record would slide the slid values again.
void CarTuningSettings::Apply()
{
    if (Tuning == nullptr)
        return;
    EnterStrip();
    memset(BaseValues, 0, sizeof(BaseValues));
    bool available[TUNING_SETTING_COUNT];
    for (int s = 0; s < TUNING_SETTING_COUNT; s++)
        available[s] = IsSettingAvailable(s);
    // The single settings' bases are read before the first write, because a write can move other
    // settings and GetAdjustRange compares the front and rear bases.
    for (int s = 0; s < TUNING_SETTING_SINGLE_COUNT; s++)
    {
        if (available[s])
            BaseValues[s] = GetRawValue(s, 0);
    }
    // Of the nitrous pair, the setting met first decides both: its SetValue stores the other's
    // slider to match before the loop gets there.
    for (int s = 0; s < TUNING_SETTING_SINGLE_COUNT; s++)
    {
        if (!available[s])
            continue;
        float low = 0.0f, high = 0.0f;
        GetAdjustRange(s, &low, &high, 0, false);
        const float value = BaseValues[s] + Sliders.GetFraction(s, 0) * (high - low);
        // SetValue would store the sliders of all available gears from the record and so wipe the
        // positions of gears this loop has yet to reach.
        if (IsGear(s))
            WriteGear(s, value);
        else
            SetValue(value, s, 0, false);
    }
    // Once more through the full edit, so that the gaps between the gears hold.
    for (int s = TUNING_SETTING_GEAR_1; s <= TUNING_SETTING_GEAR_6; s++)
    {
        if (!available[s])
            continue;
        float low = 0.0f, high = 0.0f;
        // The final drive has its tuned value by now, and the gear ranges depend on it through
        // RatioSpeed.
        GetAdjustRange(s, &low, &high, 0, false);
        SetValue(BaseValues[s] + Sliders.GetFraction(s, 0) * (high - low), s, 0, false);
    }
    float sumBefore = 0.0f;
    for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
        sumBefore += Tuning->Engine.Torque[i];
    for (int s = TUNING_SETTING_TORQUE_CURVE; s <= TUNING_SETTING_TURBO_CURVE; s++)
    {
        if (!available[s])
            continue;
        // All nine bases are needed before the first range is asked for, because GetAdjustRange
        // takes the largest point and the peak power of the whole base curve.
        for (int k = 0; k < TUNING_NUM_CURVE_POINTS; k++)
            BaseValues[ValueIndex(s, k)] = GetRawValue(s, k);
        for (int k = 0; k < TUNING_NUM_CURVE_POINTS; k++)
        {
            float low = 0.0f, high = 0.0f;
            GetAdjustRange(s, &low, &high, k, false);
            WriteCurvePoint(s, k, BaseValues[ValueIndex(s, k)] + Sliders.GetFraction(s, k) * (high - low), false);
        }
    }
    float sumAfter = 0.0f;
    for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
        sumAfter += Tuning->Engine.Torque[i];
    if (fabsf(sumBefore - sumAfter) > 0.001f)
    {
        // Slides without spread can change the total, so the difference is shared out evenly: a
        // sum that went from 2.70 to 2.79 takes 0.01 off each point. The turbo curve is left
        // alone.
        const float shift = (sumBefore - sumAfter) / 9.0f;
        for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
            Tuning->Engine.Torque[i] += shift;
    }
    LeaveStrip();
}

// Converts raw metres, m/s and kN·m to centimetres, km/h and N·m, or to inches, mph and lb·ft, and
// back. For a gear the value must be a speed, not a ratio. Other settings pass through unchanged.
float CarTuningSettings::UnitFactor(int setting, float value, bool toDisplay) const
{
    const bool metric = Units == TUNING_UNITS_METRIC;
    if (setting == TUNING_SETTING_FRONT_LOWERING || setting == TUNING_SETTING_REAR_LOWERING)
    {
        if (metric)
            return toDisplay ? value * 100.0f : value * 0.01f;
        return toDisplay ? value * 39.37f : value * 0.025400052f;
    }
    if (IsGear(setting))
    {
        if (metric)
            return toDisplay ? value * 3.6f : value * 0.2777778f;
        return toDisplay ? value * 2.237f : value * 0.44702727f;
    }
    if (IsCurve(setting))
    {
        if (metric)
            return toDisplay ? value * 1000.0f : value * 0.001f;
        return toDisplay ? value * 1000.0f * 0.7375621f : value * 1.35581795f * 0.001f;
    }
    return value;
}

// Road speed in m/s at the redline for a gear ratio, or the ratio for such a speed, since x only
// divides. With radius 0.3, 8000 rpm and final drive 4, a ratio of 3 gives 0.3 * 837.8 / 12 =
// 20.9, and 20.9 gives back 3.
float CarTuningSettings::RatioSpeed(float x) const
{
    if (Tuning == nullptr)
        return 0.0f;
    const TuningRecord &t = *Tuning;
    const float share = t.Drivetrain.RearDriveShare;
    const float front = t.Wheels[0].Radius;
    const float rear = t.Wheels[2].Radius;
    float r;
    // A car driven almost wholly by one axle uses that axle's wheel radius; from 0.2 to 0.8 the
    // two are blended, with 0.5 giving their mean.
    if (share < 0.2f)
        r = front;
    else if (share > 0.8f)
        r = rear;
    else
        r = share * rear + (1.0f - share) * front;
    const float omega = t.Engine.RedlineRpm * 0.10471967f;
    const float divisor = x * t.Drivetrain.FinalDrive[0];
    // A ratio of 0, as stored for gears the box lacks, gives speed 0 instead of a division by
    // zero.
    if (divisor == 0.0f)
        return 0.0f;
    return r * omega / divisor;
}

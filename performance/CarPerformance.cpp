/*
 * Turns a car type, its parts and its tuning sliders into a tuning record, then derives a
 * drive-force curve, a score, a class and standing-start times from it. Compute runs those steps
 * in order and may finish by applying a race profile and sampling the curve again. Class doubles
 * as the stale flag: getters that go through EnsureComputed compute on first use and then return
 * kept results. MatchScore works the other way, picking a stored part set for a wanted score.
 * Parts changed through GetUpgrades do not mark the results stale, so the caller must follow with
 * Update.
 */
#include "performance/CarPerformance.h"

#include "base/bMath.h"
#include "performance/CarDataChunk.h"
#include "performance/CarPhysicsData.h"
#include "performance/PerformanceLinks.h"
#include "performance/PerformanceRatings.h"

#include <cstring>

// Standing-start times are scaled per car type; types 31..45 have no factors.
static const float sTimeTo60Factors[46] = {
    1.02f,  1.164f, 1.056f, 1.32f,  1.152f, 1.068f, 1.248f, 1.044f, 1.224f, 1.08f, 1.08f,  1.056f,
    1.164f, 1.272f, 1.296f, 1.14f,  1.092f, 1.212f, 1.14f,  1.092f, 1.236f, 1.284f, 1.344f, 1.176f,
    1.212f, 0.972f, 0.96f,  1.008f, 0.81f,  1.008f, 0.984f,
};
static const float sTimeTo100Factors[46] = {
    1.22f, 1.31f, 1.22f, 1.3f,  1.15f, 1.18f, 1.27f, 1.09f, 1.26f, 1.24f, 1.38f, 1.15f, 1.18f, 1.28f, 1.27f, 1.05f,
    1.12f, 1.06f, 1.17f, 1.31f, 1.0f,  1.28f, 1.18f, 1.17f, 1.26f, 1.06f, 1.15f, 1.11f, 1.1f,  1.21f, 1.0f,
};

// 60 / (2 * pi), from radians per second to revolutions per minute.
static const float RPM_PER_RAD_S = 9.549304f;
static const float LAUNCH_STEP = 1.0f / 60.0f;
// A backstop for the launch loop, about 4.6 hours of simulated time.
static const int LAUNCH_MAX_STEPS = 999999;
static const float QUARTER_MILE = 400.5f;

// Starts as the identity mapping, 0..1 onto 0..1. There is one range for all cars, and a pointer
// from GetTuningRangeRecord sees later changes to it.
static CustomTuningRange sCustomTuningRange = {0.0f, 1.0f, 0.0f, 1.0f};

const CustomTuningRange *GetTuningRangeRecord()
{
    return &sCustomTuningRange;
}

void SetTuningRangeRecord(const CustomTuningRange &range)
{
    sCustomTuningRange = range;
}

// Update does nothing while the car type is -1, so the values set here are what the getters return
// until a type is chosen.
CarPerformance::CarPerformance()
    : CarType(-1), Class(CAR_CLASS_STALE), Score(0.0f), AccelerationMeasure(0.0f), CurveTopSpeed(0.0f),
      TimeTo60(0.0f), TimeTo100(0.0f), QuarterMileTime(0.0f), QuarterMileSpeed(0.0f), CustomTuningValue(0.0f),
      CustomTuningInTenths(0), CustomTuningMapped(-1.0f)
{
    memset(&Tuning, 0, sizeof(Tuning));
    // Must not be zero, because DragPerTonne divides by the mass.
    Tuning.Body.Mass = 0.1f;
    Tuning.Body.Dimensions[0] = 1.0f;
    Tuning.Body.Dimensions[1] = 1.0f;
    Tuning.Body.Dimensions[2] = 1.0f;
    Tuning.Body.YawInertiaScale = 1.0f;
    TuningSettings.Bind(-1, &Upgrades, &Tuning);
    for (int i = 0; i < FORCE_CURVE_POINTS - 1; i++)
        ForceValues[i] = 4.0f;
    ForceValues[FORCE_CURVE_POINTS - 1] = 0.0f;
    ForceCurve.Count = FORCE_CURVE_POINTS;
    ForceCurve.MinX = 0.0f;
    ForceCurve.MaxX = 55.555557f;
    // 63 intervals over 55.555557 give 1.134 table positions per m/s.
    ForceCurve.Scale = 1.134f;
    ForceCurve.Values = ForceValues;
}

CarPerformance::CarPerformance(const CarPerformance &other)
{
    *this = other;
}

// A byte-for-byte copy whose curve and tuning settings then point at the copy's own values,
// upgrades and record, so that the copy outlives the original.
CarPerformance &CarPerformance::operator=(const CarPerformance &other)
{
    // Also keeps the memcpy below from copying a buffer onto itself.
    if (this == &other)
        return *this;
    CarType = other.CarType;
    Class = other.Class;
    Score = other.Score;
    AccelerationMeasure = other.AccelerationMeasure;
    CurveTopSpeed = other.CurveTopSpeed;
    TimeTo60 = other.TimeTo60;
    TimeTo100 = other.TimeTo100;
    QuarterMileTime = other.QuarterMileTime;
    QuarterMileSpeed = other.QuarterMileSpeed;
    Tuning = other.Tuning;
    Upgrades = other.Upgrades;
    TuningSettings = other.TuningSettings;
    // Has to follow the copy of TuningSettings, which would otherwise overwrite this binding.
    TuningSettings.Bind(CarType, &Upgrades, &Tuning);
    memcpy(ForceValues, other.ForceValues, sizeof(ForceValues));
    ForceCurve = other.ForceCurve;
    ForceCurve.Values = ForceValues;
    CustomTuningValue = other.CustomTuningValue;
    CustomTuningInTenths = other.CustomTuningInTenths;
    CustomTuningMapped = other.CustomTuningMapped;
    return *this;
}

// The tuning record, force curve and acceleration measure keep their previous contents until the
// next computation.
void CarPerformance::SetCarType(int carType)
{
    CarType = carType;
    Class = CAR_CLASS_STALE;
    Score = 0.0f;
    CurveTopSpeed = 0.0f;
    TimeTo60 = 0.0f;
    TimeTo100 = 0.0f;
    QuarterMileTime = 0.0f;
    QuarterMileSpeed = 0.0f;
    memset(Upgrades.Installed, 0, sizeof(Upgrades.Installed));
    TuningSettings.Bind(carType, &Upgrades, &Tuning);
}

void CarPerformance::Update(bool simulateLaunch, bool partsAreCurrent, bool useRaceMode)
{
    if (CarType == -1)
        return;
    int mode = PERFORMANCE_MODE_NONE;
    if (useRaceMode)
    {
        const int kind = gPerformanceLinks.GetRaceKindFlags();
        const bool shortTrack = (kind & PERFORMANCE_RACE_SHORT_TRACK) != 0;
        // Drag is tested before drift, and a short track overrides drag but not drift: drag plus
        // short track gives the short-track mode, drift plus short track stays drift.
        if (kind & PERFORMANCE_RACE_DRAG)
            mode = shortTrack ? PERFORMANCE_MODE_SHORT_TRACK : PERFORMANCE_MODE_DRAG;
        else if (kind & PERFORMANCE_RACE_DRIFT)
            mode = PERFORMANCE_MODE_DRIFT;
        else if (shortTrack)
            mode = PERFORMANCE_MODE_SHORT_TRACK;
    }
    Compute(mode, simulateLaunch, partsAreCurrent);
}

float CarPerformance::DragPerTonne(float speed) const
{
    // Divided by the mass like the samples of ForceCurve, so the two can be subtracted directly.
    return speed * speed * Tuning.Aero.DragCoefficient / Tuning.Body.Mass;
}

void CarPerformance::Compute(int mode, bool simulateLaunch, bool partsAreCurrent)
{
    if (CarType == -1)
        return;
    CarTypePerformanceData data;
    // Returning here leaves Class as it was; if it was stale, the next getter tries again.
    if (!gPerformanceLinks.GetCarTypeData(CarType, &data) || data.Physics == nullptr)
        return;
    // The order matters: the sliders are applied to the record just built, and the force curve is
    // sampled from the result.
    data.Physics->BuildTuning(&Tuning, &Upgrades, partsAreCurrent);
    TuningSettings.Bind(CarType, &Upgrades, &Tuning);
    if (TuningSettings.CountAvailable() > 0)
        TuningSettings.Apply();
    ComputeForceCurve();

    // Any non-zero FixedClass gives class 3 and skips both scoring and the launch, so the score
    // and times keep what they held, 0 after SetCarType.
    if (data.FixedClass != 0)
    {
        Class = 3;
    }
    else
    {
        float score = 0.0f;
        // The score is the area between force and drag over speed, summed in 3 mph steps up to the
        // first speed where drag wins or the curve ends. A surplus of 5 m/s² at one step adds 5 *
        // 1.341, about 6.7.
        for (float v = ForceCurve.MinX; v <= ForceCurve.MaxX; v += PERFORMANCE_SPEED_STEP)
        {
            const float force = ForceCurve.GetValue(v);
            const float drag = DragPerTonne(v);
            if (force < drag)
                break;
            score += (force - drag) * PERFORMANCE_SPEED_STEP;
        }
        Score = score;
        Class = (uint8_t)ClassFromScore(score, false);
        // Runs before any race profile is applied, so the times describe the same plain car as the
        // score.
        if (simulateLaunch)
            SimulateLaunch();
    }

    // The class and score describe the car without a race-kind profile; the record and the
    // curve carry it.
    RaceProfile profile;
    if (mode == PERFORMANCE_MODE_DRIFT)
        profile = RACE_PROFILE_DRIFT;
    else if (mode == PERFORMANCE_MODE_SHORT_TRACK || mode == PERFORMANCE_MODE_SHORT_TRACK_OLD)
        profile = RACE_PROFILE_SHORT_TRACK;
    else if (mode == PERFORMANCE_MODE_DRAG)
        profile = RACE_PROFILE_DRAG;
    else
        return;
    // The profile changes the record, so the curve sampled from it is out of date and is computed
    // again; this also replaces CurveTopSpeed.
    ApplyRaceProfile(&Tuning, Upgrades.Level, profile);
    ComputeForceCurve();
}

void CarPerformance::EnsureComputed()
{
    // Results then stay as computed for the race kind of that moment, until an explicit Update or
    // a new car type. If nothing could be computed, Class stays stale and each call tries again.
    if (Class == CAR_CLASS_STALE)
        Update(true, true, true);
}

uint8_t CarPerformance::GetClass()
{
    EnsureComputed();
    return Class;
}

const TuningRecord &CarPerformance::GetTuning(bool computeIfStale)
{
    // Without the flag the caller gets the record as it stands, stale or not.
    if (computeIfStale)
        EnsureComputed();
    return Tuning;
}

const LookupTable &CarPerformance::GetForceCurve()
{
    EnsureComputed();
    return ForceCurve;
}

float CarPerformance::GetScore()
{
    EnsureComputed();
    return Score;
}

void CarPerformance::ComputeShiftPoints(const DrivetrainTuning &drivetrain, const EngineTuning &engine,
                                        float *shiftRpm, float *rpmAfterShift)
{
    for (int i = 0; i < TUNING_NUM_GEAR_RATIOS; i++)
    {
        shiftRpm[i] = 0.0f;
        rpmAfterShift[i] = 0.0f;
    }
    // Forward gears use indices 2 to n + 1, so five gears occupy 2..6. The clamp bounds the
    // highest index written.
    const int n = bClamp((int)drivetrain.GearCount, 0, TUNING_MAX_FORWARD_GEARS);
    // With idle 1000, redline 7000 and a fraction of 0.5 the launch point is 4000 rpm.
    shiftRpm[1] = engine.IdleRpm + (engine.RedlineRpm - engine.IdleRpm) * drivetrain.UpshiftFraction;
    for (int i = 2; i <= n; i++)
    {
        shiftRpm[i] = engine.RedlineRpm - 100.0f;
        const float ratio = drivetrain.Ratios[i];
        // Road speed is the same on both sides of a shift, so rpm scales with the ratios: shifting
        // at 6900 from ratio 3.0 to 2.0 lands on 4600. A ratio near zero gives 0 instead of a
        // division by it.
        rpmAfterShift[i + 1] = fabsf(ratio) <= 0.00001f ? 0.0f : shiftRpm[i] * drivetrain.Ratios[i + 1] / ratio;
    }
    // With no forward gear this is index 1 and replaces the launch point.
    shiftRpm[n + 1] = engine.MaxRpm + 500.0f;
}

// What the force curve and the launch share: the effective wheel radius and final drive, and
// the engine's torque table from idle to maximum rpm.
struct DriveGeometry
{
    float Radius;
    float FinalDrive;
    LookupTable Torque;
    int TopGear; // gear index of the top gear; below 2 when there is no forward gear
};

static DriveGeometry GetDriveGeometry(const TuningRecord &t)
{
    DriveGeometry g;
    const float s = t.Drivetrain.RearDriveShare;
    // Radius and final drive are blended by the rear share: at 0.6, radii of 0.35 rear and 0.30
    // front give 0.33.
    g.Radius = s * t.Wheels[2].Radius + (1.0f - s) * t.Wheels[0].Radius;
    g.FinalDrive = (1.0f - s) * t.Drivetrain.FinalDrive[0] + s * t.Drivetrain.FinalDrive[1];
    const float idle = t.Engine.IdleRpm;
    const float max = t.Engine.MaxRpm;
    g.Torque.Count = TUNING_NUM_CURVE_POINTS;
    g.Torque.MinX = idle;
    g.Torque.MaxX = max;
    // Spreads 8 intervals over the rpm range: with idle 1000 and maximum 9000, 5000 rpm falls at
    // position 4. An empty range gets scale 0 rather than a division by zero.
    g.Torque.Scale = max > idle ? 8.0f / (max - idle) : 0.0f;
    // Points into the caller's record, so the geometry must not outlive it.
    g.Torque.Values = t.Engine.Torque;
    g.TopGear = bClamp((int)t.Drivetrain.GearCount, 0, TUNING_MAX_FORWARD_GEARS) + 1;
    return g;
}

static float EngineRpm(const DriveGeometry &g, float speed, float ratio)
{
    // At 10 m/s with radius 0.25 the wheel turns at 40 rad/s; ratio 3 and final drive 4 make that
    // 480 rad/s, about 4584 rpm.
    return speed / g.Radius * ratio * g.FinalDrive * RPM_PER_RAD_S;
}

void CarPerformance::ComputeForceCurve()
{
    const DriveGeometry g = GetDriveGeometry(Tuning);
    float shiftRpm[TUNING_NUM_GEAR_RATIOS], rpmAfterShift[TUNING_NUM_GEAR_RATIOS];
    ComputeShiftPoints(Tuning.Drivetrain, Tuning.Engine, shiftRpm, rpmAfterShift);
    const float *ratios = Tuning.Drivetrain.Ratios;
    const float mass = Tuning.Body.Mass;

    float samples[FORCE_CURVE_MAX_SAMPLES];
    int count = 0;
    int gear = 2;
    // One sample per speed step, starting at standstill in first gear; the count limit keeps the
    // writes inside samples.
    while (g.TopGear >= 2 && count < FORCE_CURVE_MAX_SAMPLES)
    {
        const float v = (float)count * PERFORMANCE_SPEED_STEP;
        float rpm = EngineRpm(g, v, ratios[gear]);
        if (rpm >= shiftRpm[gear])
        {
            // In the top gear the shift point lies 500 rpm above the maximum, and reaching it ends
            // the curve.
            if (gear >= g.TopGear)
                break;
            gear++;
            // The sample at this speed belongs to the new gear, so its rpm is worked out again. At
            // most one upshift happens per step.
            rpm = EngineRpm(g, v, ratios[gear]);
        }
        samples[count++] = g.Torque.GetValue(rpm) * ratios[gear] * g.FinalDrive / g.Radius / mass;
    }
    // Without a forward gear one zero sample stands in, which also keeps vEnd above 0 for the
    // divisions below.
    if (count == 0)
        samples[count++] = 0.0f;
    // The curve ends in zero force, whatever the last gear still delivered.
    samples[count - 1] = 0.0f;

    const float vEnd = (float)count * PERFORMANCE_SPEED_STEP;
    const LookupTable taken = {count, 0.0f, vEnd, (float)(count - 1) / vEnd, samples};
    // Resamples the variable number of samples to the fixed 64 points. For the full 92 samples
    // vEnd is about 123.4 m/s and the points lie about 1.96 m/s apart.
    for (int j = 0; j < FORCE_CURVE_POINTS - 1; j++)
        ForceValues[j] = taken.GetValue((float)j * vEnd / (float)(FORCE_CURVE_POINTS - 1));
    ForceValues[FORCE_CURVE_POINTS - 1] = samples[count - 1];
    ForceCurve.Count = FORCE_CURVE_POINTS;
    ForceCurve.MinX = 0.0f;
    ForceCurve.MaxX = vEnd;
    ForceCurve.Scale = (float)(FORCE_CURVE_POINTS - 1) / vEnd;
    ForceCurve.Values = ForceValues;
    // Set by gearing or by the sample limit; drag plays no part in it.
    CurveTopSpeed = vEnd;
}

int CarPerformance::SimulateLaunch()
{
    // Reads ForceCurve, so ComputeForceCurve must already have run on the current record.
    AccelerationMeasure = ComputeAccelerationMeasure();
    TimeTo60 = 0.0f;
    TimeTo100 = 0.0f;
    QuarterMileTime = 0.0f;
    QuarterMileSpeed = 0.0f;
    const DriveGeometry g = GetDriveGeometry(Tuning);
    // Without a forward gear all launch times stay 0.
    if (g.TopGear < 2)
        return 0;
    float shiftRpm[TUNING_NUM_GEAR_RATIOS], rpmAfterShift[TUNING_NUM_GEAR_RATIOS];
    ComputeShiftPoints(Tuning.Drivetrain, Tuning.Engine, shiftRpm, rpmAfterShift);
    const float *ratios = Tuning.Drivetrain.Ratios;
    const float mass = Tuning.Body.Mass;
    const bool typed = CarType >= 0 && CarType < 46;
    // A factor of 0, for an unknown type or one of 31..45, makes the reported time 0 even though
    // the speed was reached.
    const float factor60 = typed ? sTimeTo60Factors[CarType] : 0.0f;
    const float factor100 = typed ? sTimeTo100Factors[CarType] : 0.0f;

    float speed = 0.0f, distance = 0.0f, time = 0.0f;
    int gear = 2;
    // The clutch value only paces the shift and never scales the drive force. engaged says whether
    // it is on its way down or back up, and pending makes the next step a driving one.
    float clutch = 1.0f;
    bool engaged = true;
    bool pending = false;
    bool reached60 = false, reached100 = false, reachedQuarter = false;
    int step = 0;
    while (step < LAUNCH_MAX_STEPS)
    {
        step++;
        const float rpm = EngineRpm(g, speed, ratios[gear]);
        // No shift past the top gear.
        const bool atShiftPoint = gear < g.TopGear && rpm >= shiftRpm[gear] - 100.0f;
        float drive;
        bool shiftStep = false;
        if (pending)
        {
            // Every unfinished shift step is followed by one step of drive in the old gear, so a
            // shift slows the car's gain instead of stopping it altogether.
            drive = g.Torque.GetValue(rpm) * ratios[gear] * g.FinalDrive / g.Radius / mass;
            pending = false;
        }
        else if (atShiftPoint)
        {
            drive = 0.0f;
            shiftStep = true;
            pending = true;
            // Each shift step moves the clutch by -0.05 while opening and +0.025 while closing, so
            // a full shift takes about 20 + 40 such steps, nearly 2 seconds with the driving steps
            // between them. If the rpm drops below the shift point meanwhile, the clutch keeps its
            // progress.
            clutch += (engaged ? -3.0f : 1.5f) * LAUNCH_STEP;
            if (clutch <= 0.0f)
            {
                clutch = 0.0f;
                engaged = false;
            }
            else if (clutch >= 1.0f)
            {
                clutch = 1.0f;
                engaged = true;
                // The gear changes only once the clutch has fully closed again; clearing pending
                // lets the next step judge the new gear afresh.
                gear++;
                pending = false;
            }
        }
        else
        {
            drive = g.Torque.GetValue(rpm) * ratios[gear] * g.FinalDrive / g.Radius / mass;
        }
        const float a = drive - speed * speed * Tuning.Aero.DragCoefficient / mass;
        const float speedBefore = speed;
        time += LAUNCH_STEP;
        // This is v * dt + a * dt² / 2 with dt = 1/60, so it must use the speed from before the
        // step and come ahead of the speed update.
        distance += (speed + a / 120.0f) / 60.0f;
        speed += a / 60.0f;
        // 2.237 converts m/s to mph, so 60 mph is reached at about 26.8 m/s. Reached after 300
        // steps, it counts as 5 s, and car type 0 reports 5 * 1.02 = 5.1 s.
        if (!reached60 && speed * 2.237f >= 60.0f)
        {
            TimeTo60 = time * factor60;
            reached60 = true;
        }
        if (!reached100 && speed * 2.237f >= 100.0f)
        {
            TimeTo100 = time * factor100;
            reached100 = true;
        }
        if (!reachedQuarter && distance >= QUARTER_MILE)
        {
            // Unlike the two speed times, this one takes no car type factor.
            QuarterMileTime = time;
            QuarterMileSpeed = speed;
            reachedQuarter = true;
        }
        if (reached60 && reached100 && reachedQuarter)
            break;
        // A driving step outside a shift that gains no speed (the drag has caught up, or the gain
        // is too small to change the speed): the car goes no faster in any gear, so the speeds
        // not reached never will be; only the distance may still come.
        if (!shiftStep && !atShiftPoint && !(speed > speedBefore))
        {
            // Marks the speeds as settled without writing a time, so one that was never reached
            // reports 0. A moving car runs on to finish the quarter mile; a standing one stops
            // here.
            reached60 = true;
            reached100 = true;
            if (reachedQuarter || !(speed > 0.0f))
                break;
        }
    }
    return step;
}

// Sums the same surplus as the score, but only up to about 100 mph: at most 34 samples, the last
// at 44.26 m/s. It ends sooner when drag exceeds force.
float CarPerformance::ComputeAccelerationMeasure() const
{
    float sum = 0.0f;
    for (float v = 0.0f;; v += PERFORMANCE_SPEED_STEP)
    {
        const float force = ForceCurve.GetValue(v);
        const float drag = DragPerTonne(v);
        if (force < drag)
            break;
        sum += (force - drag) * PERFORMANCE_SPEED_STEP;
        if (!(v + PERFORMANCE_SPEED_STEP < 44.70273f))
            break;
    }
    return sum;
}

// The stored part set nearest a score: walking from the second entry while the target reaches
// the entry's score gives a pair; the lower one wins only when strictly nearer.
static const uint8_t *NearestPartSet(const uint8_t *first, int count, float target)
{
    if (count == 1)
        return first;
    // Needs at least two entries in ascending order of score. With scores 100, 200 and 300, a
    // target of 240 stops at the pair 200 and 300 and takes 200; a target of 250 is a tie and
    // takes 300.
    int i = 1;
    while (i < count - 1 && target >= GetPartSetScore(first + i * PERFORMANCE_PART_SET_SIZE))
        i++;
    const uint8_t *previous = first + (i - 1) * PERFORMANCE_PART_SET_SIZE;
    const uint8_t *current = first + i * PERFORMANCE_PART_SET_SIZE;
    if (fabsf(target - GetPartSetScore(previous)) < fabsf(target - GetPartSetScore(current)))
        return previous;
    return current;
}

// The score of an index 0..10 between the index score bounds (rating pair 5).
static float ScoreOfIndex(float index)
{
    const float *bounds = GetRatingBounds();
    const float lowest = bounds[2 * RATING_PAIR_SCORE_INDEX];
    const float highest = bounds[2 * RATING_PAIR_SCORE_INDEX + 1];
    // With bounds 200 and 500, index 5 gives 350; an index of 12 counts as 10.
    return lowest + (highest - lowest) * bClamp(index, 0.0f, 10.0f) * 0.1f;
}

void CarPerformance::MatchScore(float target, bool targetIsIndex, float handlingTarget)
{
    if (CarType == -1)
        return;
    if (targetIsIndex)
        target = ScoreOfIndex(target);
    const uint8_t *first;
    const int count = GetStoredPartSets(CarType, &first);
    // A car type without stored sets keeps its present parts and results.
    if (count == 0)
        return;
    // The first round picks by score alone; the second, run only for a handling target of 0 or
    // more, picks again with the corrected score.
    for (int round = 0; round < 2; round++)
    {
        Upgrades.Unpack(NearestPartSet(first, count, target));
        // Unpacking parts does not mark the model stale, so without this the handling rating would
        // still describe the previous parts.
        Update(true, true, true);
        if (round > 0 || handlingTarget < 0.0f)
            break;
        // Handling that falls 0.1 short of its target raises the wanted score by 15; a surplus
        // lowers it.
        target += (handlingTarget - GetHandlingRating()) * 150.0f;
    }
}

void CarPerformance::MatchPerformance(CarPerformance &other, bool matchNitrous, bool matchHandling)
{
    const float score = other.GetScore();
    // A handling target of -1 switches the correction off.
    MatchScore(score, false, matchHandling ? other.GetHandlingRating() : -1.0f);
    if (matchNitrous)
    {
        // Comes after MatchScore, which unpacks a whole part set into the same Upgrades. It is
        // done even when MatchScore found no sets, and the package needs its own Update to count.
        Upgrades.InstallPackage(other.Upgrades.GetLevel(PERF_PACKAGE_TYPE_NOS), PERF_PACKAGE_TYPE_NOS);
        Update(true, true, true);
    }
}

// Looks only at the two ends of the list, so it relies on the sets being stored in ascending
// score.
bool CarPerformance::GetScoreRange(int carType, float *lowest, float *highest)
{
    const uint8_t *first;
    const int count = GetStoredPartSets(carType, &first);
    if (count == 0)
    {
        *lowest = 0.0f;
        *highest = 0.0f;
        return false;
    }
    *lowest = GetPartSetScore(first);
    *highest = GetPartSetScore(first + (count - 1) * PERFORMANCE_PART_SET_SIZE);
    return true;
}

int CarPerformance::ClassFromScore(float value, bool valueIsIndex)
{
    if (valueIsIndex)
        value = ScoreOfIndex(value);
    // The limits themselves fall into the slower class: exactly 500 gives class 1, exactly 273
    // gives class 3.
    if (value > 500.0f)
        return 0;
    if (value > 401.0f)
        return 1;
    if (value > 273.0f)
        return 2;
    return 3;
}

bool CarPerformance::SetReferenceCurve(LookupTable &table, int carClass)
{
    float topSpeed;
    const float *values;
    // Written as a negated comparison so that a NaN top speed is turned down too; the scale below
    // divides by it.
    if (!GetReferenceCurve(carClass, &topSpeed, &values) || !(topSpeed > 0.0f))
    {
        table.Count = 0;
        table.MinX = 0.0f;
        table.MaxX = 0.0f;
        table.Scale = 0.0f;
        table.Values = nullptr;
        return false;
    }
    table.Count = FORCE_CURVE_POINTS;
    table.MinX = 0.0f;
    table.MaxX = topSpeed;
    table.Scale = (float)(FORCE_CURVE_POINTS - 1) / topSpeed;
    // The table borrows the loaded chunk's memory, so it must not be used after the chunk is
    // unloaded.
    table.Values = values;
    return true;
}

float CarPerformance::GetRenderPartFactor() const
{
    return (Upgrades.IsPartInstalled(35) ? 0.5f : 0.0f) + (Upgrades.IsPartInstalled(36) ? 0.5f : 0.0f);
}

// Leaves Class alone, so storing an override triggers no recomputation.
void CarPerformance::SetCustomTuning(float value, bool inTenths, float mappedValue)
{
    CustomTuningValue = value;
    CustomTuningInTenths = inTenths ? 1 : 0;
    CustomTuningMapped = mappedValue;
}

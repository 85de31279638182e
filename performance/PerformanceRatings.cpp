/*
 * Turns a car's tuning record into ratings, a top speed, a performance index and engine peaks. A
 * raw quantity is scaled by its (low, high) pair from one shared bounds table, then weighted,
 * summed and clamped to 0.03..1 to make a rating. The table must hold its real bounds before a
 * rating is asked for. The ratings, top speed and index call EnsureComputed before they read the
 * car's results, while the engine peaks read the record as it stands.
 */
#include "performance/PerformanceRatings.h"

#include "base/bMath.h"
#include "performance/CarDataChunk.h"
#include "performance/CarPerformance.h"

// The bounds start inverted so that the first widening sets both ends: x = 5 gives min(10000, 5) =
// 5 and max(-10000, 5) = 5.
static float sRatingBounds[2 * NUM_RATING_PAIRS] = {
    10000, -10000, 10000, -10000, 10000, -10000, 10000, -10000, 10000, -10000,
    10000, -10000, 10000, -10000, 10000, -10000, 10000, -10000, 10000, -10000,
    10000, -10000, 10000, -10000, 10000, -10000, 10000, -10000, 10000, -10000,
};

float *GetRatingBounds()
{
    return sRatingBounds;
}

void ResetRatingBounds()
{
    for (int pair = 0; pair < NUM_RATING_PAIRS; pair++)
    {
        sRatingBounds[2 * pair] = 10000.0f;
        sRatingBounds[2 * pair + 1] = -10000.0f;
    }
}

void WidenRatingPair(int pair, float x)
{
    if (pair < 0 || pair >= NUM_RATING_PAIRS)
        return;
    sRatingBounds[2 * pair] = bMin(sRatingBounds[2 * pair], x);
    sRatingBounds[2 * pair + 1] = bMax(sRatingBounds[2 * pair + 1], x);
}

// A pair whose bounds meet has no width to divide by: its term counts 0.
float NormaliseRating(float x, int pair)
{
    // There is no range check here, so pair must be 0..14.
    const float low = sRatingBounds[2 * pair];
    const float high = sRatingBounds[2 * pair + 1];
    if (high == low)
        return 0.0f;
    // The result is not clamped: with bounds 2 and 6, x = 5 gives 0.75 but x = 8 gives 1.5. The
    // ratings clamp only their finished sum.
    return (x - low) / (high - low);
}

static float ClampRating(float rating)
{
    // Written as a negated test so that a NaN, which fails every comparison, also ends at 0.03.
    if (!(rating > 0.03f))
        return 0.03f;
    return rating > 1.0f ? 1.0f : rating;
}

float CarPerformance::GetAccelerationMeasure()
{
    EnsureComputed();
    return ComputeAccelerationMeasure();
}

float CarPerformance::GetAccelerationRating()
{
    EnsureComputed();
    const float a = NormaliseRating(ComputeAccelerationMeasure(), RATING_PAIR_ACCELERATION);
    const float n = NormaliseRating(Tuning.Nitrous.Torque * Tuning.Nitrous.Duration, RATING_PAIR_NITROUS);
    const float level = (float)Upgrades.GetLevel(PERF_PACKAGE_TYPE_DRIVETRAIN);
    // The weights add up to 1, and the drivetrain level brings its full 0.08 at level 3.
    return ClampRating(0.82f * a + 0.1f * n + 0.08f * level / 3.0f);
}

float CarPerformance::GetHandlingRating()
{
    EnsureComputed();
    const TuningRecord &t = Tuning;
    const float m = t.Body.Mass;
    const TyreTuning &ft = t.Tyres[TUNING_FRONT];
    const TyreTuning &rt = t.Tyres[TUNING_REAR];
    const SuspensionTuning &fs = t.Suspension[TUNING_FRONT];
    const SuspensionTuning &rs = t.Suspension[TUNING_REAR];
    const float s = t.Drivetrain.RearDriveShare;

    // The nine weights add up to 1.10, so a car strong in everything reaches the upper clamp
    // before every term is full.
    float sum = 0.0f;
    sum += 0.14f * NormaliseRating((ft.GripA + ft.GripB + rt.GripA + rt.GripB) / 4.0f / m, RATING_PAIR_GRIP);
    sum += 0.10f * NormaliseRating((0.65f * t.Brakes.Torque + 0.35f * t.Brakes.HandbrakeTorque) / m,
                                   RATING_PAIR_BRAKES);
    sum += 0.15f * NormaliseRating(
                       (fs.Progression * fs.SpringRate + fs.AntiRoll + rs.Progression * rs.SpringRate + rs.AntiRoll) /
                           4.0f / m,
                       RATING_PAIR_SUSPENSION);
    // Mass, centre of mass height and yaw inertia count inverted: the low bound earns the full
    // weight.
    sum += 0.15f * (1.0f - NormaliseRating(m, RATING_PAIR_MASS));
    // The rear drive share scores best at 0.6, where both branches give 1. It falls to 0.25 at a
    // share of 0 and to 0 at a share of 1.
    sum += 0.10f * (s <= 0.6f ? (s + 0.2f) * 1.25f : (1.0f - s) * 2.5f);
    sum += 0.15f * (1.0f - NormaliseRating(t.CentreOfMass[2], RATING_PAIR_COM_HEIGHT));
    sum += 0.15f * (1.0f - NormaliseRating(t.Body.YawInertiaScale, RATING_PAIR_YAW_INERTIA));
    sum += 0.08f * NormaliseRating(t.Aero.Downforce[TUNING_FRONT], RATING_PAIR_FRONT_DOWNFORCE);
    sum += 0.08f * NormaliseRating(t.Aero.Downforce[TUNING_REAR], RATING_PAIR_REAR_DOWNFORCE);
    return ClampRating(sum);
}

float CarPerformance::GetTopSpeed()
{
    EnsureComputed();
    // Steps up from the lowest speed of the force curve until drag exceeds drive force. The result
    // is the first step past the balance, or just past MaxX when drag never wins.
    float v = ForceCurve.MinX;
    while (v <= ForceCurve.MaxX)
    {
        if (DragPerTonne(v) > ForceCurve.GetValue(v))
            break;
        v += PERFORMANCE_SPEED_STEP;
    }
    // A limit of 0 or less means the car has none.
    if (Tuning.TopSpeedLimit > 0.0f)
        v = bMin(v, Tuning.TopSpeedLimit * 0.44702727f);
    return v;
}

float CarPerformance::GetTopSpeedRating()
{
    const float top = GetTopSpeed();
    const float n = NormaliseRating(Tuning.Nitrous.Torque * Tuning.Nitrous.Duration, RATING_PAIR_NITROUS);
    return ClampRating(0.915f * NormaliseRating(top, RATING_PAIR_TOP_SPEED) + 0.085f * n);
}

float CarPerformance::GetPerformanceIndex(bool asIndex, float handlingReference)
{
    EnsureComputed();
    float r = Score;
    if (handlingReference >= 0.0f)
    {
        // Each 0.01 of handling below the reference costs 1.5 points, and handling above it adds
        // as much.
        r -= (handlingReference - GetHandlingRating()) * 150.0f;
        const uint8_t *first;
        // Applied after the handling correction, so the score of the first stored part set is a
        // floor for the corrected value.
        if (GetStoredPartSets(CarType, &first) > 0)
            r = bMax(r, GetPartSetScore(first));
    }
    return asIndex ? NormaliseRating(r, RATING_PAIR_SCORE_INDEX) * 10.0f : r;
}

// The peak of the torque curve (kN·m) or of the power (kW) over the engine's range; read from
// the current record without recomputing.
static float EnginePeak(const TuningRecord &t, bool power, float *rpmOut, bool normalised)
{
    float value = FindEngineCurvePeak(t.Engine.Torque, t.Engine.IdleRpm, t.Engine.MaxRpm, power, rpmOut);
    if (normalised)
    {
        const int pair = power ? RATING_PAIR_PEAK_POWER : RATING_PAIR_PEAK_TORQUE;
        const float *bounds = GetRatingBounds();
        // Clamping to the pair first keeps the scaled peak within 0..1. The rpm already stored in
        // rpmOut is not affected.
        value = bMin(bMax(value, bounds[2 * pair]), bounds[2 * pair + 1]);
        value = NormaliseRating(value, pair);
    }
    return value;
}

float CarPerformance::GetPeakPower(float *rpmOut, bool normalised)
{
    return EnginePeak(Tuning, true, rpmOut, normalised);
}

float CarPerformance::GetPeakTorque(float *rpmOut, bool normalised)
{
    return EnginePeak(Tuning, false, rpmOut, normalised);
}

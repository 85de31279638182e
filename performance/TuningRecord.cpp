/*
 * Derives values from a tuning record: the peaks of its engine curves, the inertia of its body and
 * a checksum over its fields. For the checksum, BuildTuningChecksumImage writes the fields as
 * 32-bit words in a fixed order, and TuningChecksum runs a CRC over that image. The inertia is
 * part of the image, so ComputeInertia must run after a change of mass or dimensions and before
 * the checksum is taken.
 */
#include "performance/TuningRecord.h"

#include "base/LookupTable.h"
#include "base/StringHash.h"

#include <cstring>

// The largest of the nine points of a curve, never below 0.
static float PeakOf(const float *points)
{
    float peak = 0.0f;
    for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
    {
        if (points[i] > peak)
            peak = points[i];
    }
    return peak;
}

float EngineTuning::GetPeakValue() const
{
    return PeakOf(Turbo);
}

float EngineTuning::GetPeakTorquePoint() const
{
    return PeakOf(Torque);
}

float FindEngineCurvePeak(const float *points, float idleRpm, float maxRpm, bool power, float *rpmOut)
{
    // A walk of 50 rpm steps; a damaged range cannot make it long.
    const int maxSteps = ENGINE_CURVE_MAX_STEPS;
    // Starting from 0 means that a curve without a positive value reports a peak of 0 at 0 rpm.
    float best = 0.0f;
    float bestRpm = 0.0f;
    // An empty or reversed range skips the walk, which also keeps the division below from a zero
    // width.
    if (maxRpm > idleRpm)
    {
        // Nine points span eight intervals: from 800 to 7200 rpm the scale is 8 / 6400 = 0.00125,
        // one point every 800 rpm.
        LookupTable curve = {TUNING_NUM_CURVE_POINTS, idleRpm, maxRpm, 8.0f / (maxRpm - idleRpm), points};
        float rpm = idleRpm;
        // The walk stops before maxRpm, so a peak exactly at the end of the range is reported from
        // the last step below it.
        for (int step = 0; rpm < maxRpm && step < maxSteps; step++, rpm += 50.0f)
        {
            float value = curve.GetValue(rpm);
            // Turns kN·m into kW: 0.3 at 5000 rpm becomes 300 * 5000 * 0.00010471204, about 157.
            if (power)
                value = value * 1000.0f * rpm * 0.00010471204f;
            // Of equal peaks the one at the lowest rpm is kept.
            if (value > best)
            {
                best = value;
                bestRpm = rpm;
            }
        }
    }
    if (rpmOut != nullptr)
        *rpmOut = bestRpm;
    return best;
}

// Uses the inertia of a solid box about its centre. A mass of 12 with dimensions 2, 4 and 1 gives
// 17, 5 and 20 on the diagonal.
void TuningRecord::ComputeInertia()
{
    const float m = Body.Mass;
    const float x = Body.Dimensions[0];
    const float y = Body.Dimensions[1];
    const float z = Body.Dimensions[2];
    memset(Body.Inertia, 0, sizeof(Body.Inertia));
    Body.Inertia[0][0] = m * (y * y + z * z) / 12.0f;
    Body.Inertia[1][1] = m * (x * x + z * z) / 12.0f;
    Body.Inertia[2][2] = m * (x * x + y * y) / 12.0f;
    // Completes the 4x4 matrix; the last column has no part in the inertia itself.
    Body.Inertia[3][3] = 1.0f;
}

// One little-endian word at the image cursor.
static void PutWord(uint8_t *image, int *cursor, uint32_t u)
{
    // Writing by shifts gives the same bytes whatever the byte order of the machine. The caller
    // must leave room for four bytes at the cursor.
    image[*cursor + 0] = (uint8_t)u;
    image[*cursor + 1] = (uint8_t)(u >> 8);
    image[*cursor + 2] = (uint8_t)(u >> 16);
    image[*cursor + 3] = (uint8_t)(u >> 24);
    *cursor += 4;
}

// Writes value as a 16.16 fixed-point word (truncated toward zero) at the image cursor. Values
// outside the 32-bit range saturate rather than overflow the conversion.
static void PutFixed(uint8_t *image, int *cursor, float value)
{
    int32_t word;
    // 1.5 becomes 98304 and -0.5 becomes -32768; values from 32768 upward saturate.
    float scaled = value * 65536.0f;
    // Only a NaN differs from itself. It is stored as 0 because its conversion to an integer is
    // undefined.
    if (!(scaled == scaled))
        word = 0;
    else if (scaled >= 2147483647.0f)
        word = 2147483647;
    else if (scaled <= -2147483648.0f)
        word = (int32_t)0x80000000u;
    else
        word = (int32_t)scaled;
    PutWord(image, cursor, (uint32_t)word);
}

// An integer field converted the same way: its value times 65536 as a 32-bit word.
static void PutFixedInt(uint8_t *image, int *cursor, int32_t value)
{
    // The shift is done unsigned so that large values wrap instead of overflowing: 5 gives 327680,
    // and bits above the low 16 are lost.
    PutWord(image, cursor, (uint32_t)value << 16);
}

static void PutSuspension(uint8_t *image, int *cursor, const SuspensionTuning &s)
{
    PutFixed(image, cursor, s.Progression);
    PutFixed(image, cursor, s.SpringRate);
    PutFixed(image, cursor, s.BumpDamping);
    PutFixed(image, cursor, s.ReboundDamping);
    PutFixed(image, cursor, s.AntiRoll);
    PutFixed(image, cursor, s.MaxCompression);
    PutFixed(image, cursor, s.MaxExtension);
    PutFixed(image, cursor, s.VisualCompression);
}

static void PutTyre(uint8_t *image, int *cursor, const TyreTuning &t)
{
    // The order of these writes is part of the checksum, so it must stay as it is even where it
    // differs from the order of use.
    PutFixed(image, cursor, t.GripB);
    PutFixed(image, cursor, t.LateralScale);
    PutFixed(image, cursor, t.NominalLoad);
    PutFixed(image, cursor, t.MaxSlipAngle);
    PutFixed(image, cursor, t.GripA);
}

void BuildTuningChecksumImage(const TuningRecord &r, uint8_t image[TUNING_RECORD_SIZE])
{
    // Bytes that no field reaches must have a fixed value, since the CRC covers the whole image
    // and the caller's buffer is uninitialised.
    memset(image, 0, TUNING_RECORD_SIZE);
    int c = 0;
    PutFixed(image, &c, r.Aero.DownforceLoadFactor);
    PutFixed(image, &c, r.Aero.DragCoefficient);
    PutFixed(image, &c, r.Aero.Downforce[0]);
    PutFixed(image, &c, r.Aero.Downforce[1]);
    for (int row = 0; row < 4; row++)
    {
        // Only three columns are written, so the 1 in the corner of the matrix does not enter the
        // checksum.
        for (int col = 0; col < 3; col++)
            PutFixed(image, &c, r.Body.Inertia[row][col]);
    }
    PutFixed(image, &c, r.Body.YawInertiaScale);
    PutFixed(image, &c, r.Body.Mass);
    for (int i = 0; i < 3; i++)
        PutFixed(image, &c, r.Body.Dimensions[i]);
    for (int i = 0; i < 3; i++)
        PutFixed(image, &c, r.CentreOfMass[i]);
    PutFixed(image, &c, r.Brakes.Torque);
    PutFixed(image, &c, r.Brakes.Balance);
    PutFixed(image, &c, r.Brakes.HandbrakeTorque);
    PutFixed(image, &c, r.Brakes.YawTorqueLimit[0]);
    PutFixed(image, &c, r.Brakes.YawTorqueLimit[1]);
    PutFixed(image, &c, r.TopSpeedLimit);
    PutFixed(image, &c, r.Brakes.Base);
    PutFixed(image, &c, r.Brakes.HandbrakeGrip[0]);
    PutFixed(image, &c, r.Brakes.HandbrakeGrip[1]);
    const DrivetrainTuning &d = r.Drivetrain;
    PutFixed(image, &c, d.UpshiftFraction);
    PutFixed(image, &c, d.GearboxValue);
    PutFixed(image, &c, d.FinalDrive[0]);
    PutFixed(image, &c, d.FinalDrive[1]);
    PutFixed(image, &c, d.RearDriveShare);
    PutFixed(image, &c, d.ClutchStiffness);
    PutFixedInt(image, &c, d.GearCount);
    PutFixed(image, &c, d.ClutchRate);
    for (int i = 0; i < TUNING_NUM_GEAR_RATIOS; i++)
        PutFixed(image, &c, d.Ratios[i]);
    const EngineTuning &e = r.Engine;
    PutFixed(image, &c, e.IdleRpm);
    PutFixed(image, &c, e.RedlineRpm);
    PutFixed(image, &c, e.MaxRpm);
    PutFixed(image, &c, e.CrankInertia);
    for (int i = 0; i < TUNING_NUM_BRAKING_POINTS; i++)
        PutFixed(image, &c, e.Braking[i]);
    // The two curves are interleaved point by point: torque 0, turbo 0, torque 1, turbo 1 and so
    // on.
    for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
    {
        PutFixed(image, &c, e.Torque[i]);
        PutFixed(image, &c, e.Turbo[i]);
    }
    PutFixedInt(image, &c, r.Nitrous.Charges);
    PutFixed(image, &c, r.Nitrous.Value);
    PutFixed(image, &c, r.Nitrous.Torque);
    PutFixed(image, &c, r.Nitrous.Duration);
    // Each axle is written as a block, suspension then tyre, the front before the rear.
    PutSuspension(image, &c, r.Suspension[TUNING_FRONT]);
    PutTyre(image, &c, r.Tyres[TUNING_FRONT]);
    PutSuspension(image, &c, r.Suspension[TUNING_REAR]);
    PutTyre(image, &c, r.Tyres[TUNING_REAR]);
    for (int w = 0; w < TUNING_NUM_WHEELS; w++)
    {
        const WheelTuning &wheel = r.Wheels[w];
        PutFixed(image, &c, wheel.Position[0]);
        PutFixed(image, &c, wheel.Position[1]);
        PutFixed(image, &c, wheel.Position[2]);
        PutFixed(image, &c, wheel.Radius);
        PutFixedInt(image, &c, wheel.Index);
        PutFixed(image, &c, wheel.WideHubOffset);
        PutFixed(image, &c, wheel.Width);
        PutFixed(image, &c, wheel.HubOffset);
    }
}

uint32_t TuningChecksum(const TuningRecord &record)
{
    uint8_t image[TUNING_RECORD_SIZE];
    BuildTuningChecksumImage(record, image);
    // The CRC sees the fixed-point words, so changes too small to alter a word, well under
    // 1/65536, leave the checksum the same.
    return bCrc32(image, TUNING_RECORD_SIZE, 0xFFFFFFFFu);
}

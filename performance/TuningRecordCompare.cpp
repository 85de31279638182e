/*
 * Decides whether two tuning records drive the same by comparing field after field and stopping at
 * the first difference. The whole-record check calls the smaller ones for wheels, tyres,
 * suspension, drivetrain and engine, and a shared float-array loop handles the longer runs. Only
 * the wheel mount positions get a tolerance; the other compared floats must be equal. Reserved
 * words and the wheel index take no part, so records that differ just there still match.
 */
#include "performance/TuningRecordCompare.h"

#include <cmath>

// Compares values, not bytes: 0.0 and -0.0 count as equal, while a NaN makes two arrays differ
// even when their bits agree, unlike memcmp. A count of 0 gives true.
static bool FloatsEqual(const float *a, const float *b, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

bool SuspensionTuningEqual(const SuspensionTuning &a, const SuspensionTuning &b)
{
    return a.Progression == b.Progression && a.SpringRate == b.SpringRate && a.BumpDamping == b.BumpDamping &&
           a.ReboundDamping == b.ReboundDamping && a.AntiRoll == b.AntiRoll && a.MaxCompression == b.MaxCompression &&
           a.MaxExtension == b.MaxExtension && a.VisualCompression == b.VisualCompression;
}

// Both pointers must reach nine readable floats, since the length is not passed in.
bool CurveEqual(const float *a, const float *b)
{
    return FloatsEqual(a, b, TUNING_NUM_CURVE_POINTS);
}

bool DrivetrainTuningEqual(const DrivetrainTuning &a, const DrivetrainTuning &b)
{
    return FloatsEqual(a.Ratios, b.Ratios, TUNING_NUM_GEAR_RATIOS) && a.UpshiftFraction == b.UpshiftFraction &&
           a.GearboxValue == b.GearboxValue && a.FinalDrive[0] == b.FinalDrive[0] &&
           a.FinalDrive[1] == b.FinalDrive[1] && a.RearDriveShare == b.RearDriveShare &&
           a.ClutchStiffness == b.ClutchStiffness && a.GearCount == b.GearCount && a.ClutchRate == b.ClutchRate;
}

bool EngineTuningEqual(const EngineTuning &a, const EngineTuning &b)
{
    return a.IdleRpm == b.IdleRpm && a.RedlineRpm == b.RedlineRpm && a.MaxRpm == b.MaxRpm &&
           a.CrankInertia == b.CrankInertia && CurveEqual(a.Torque, b.Torque) && CurveEqual(a.Turbo, b.Turbo) &&
           FloatsEqual(a.Braking, b.Braking, TUNING_NUM_BRAKING_POINTS);
}

static bool WheelsEqual(const WheelTuning &a, const WheelTuning &b)
{
    for (int k = 0; k < 3; k++)
    {
        // Each axis is judged alone: mounts at 0.3000 and 0.3008 match, mounts at 0.300 and 0.302
        // do not.
        if (std::fabs(a.Position[k] - b.Position[k]) > 0.001f)
            return false;
    }
    return a.Radius == b.Radius && a.Width == b.Width && a.HubOffset == b.HubOffset && a.WideHubOffset == b.WideHubOffset;
}

static bool TyresEqual(const TyreTuning &a, const TyreTuning &b)
{
    return a.MaxSlipAngle == b.MaxSlipAngle && a.NominalLoad == b.NominalLoad && a.LateralScale == b.LateralScale &&
           a.GripA == b.GripA && a.GripB == b.GripB;
}

int RideRecordsEqual(const TuningRecord &a, const TuningRecord &b)
{
    for (int w = 0; w < TUNING_NUM_WHEELS; w++)
    {
        if (!WheelsEqual(a.Wheels[w], b.Wheels[w]))
            return 0;
    }
    for (int axle = 0; axle < 2; axle++)
    {
        if (!TyresEqual(a.Tyres[axle], b.Tyres[axle]) || !SuspensionTuningEqual(a.Suspension[axle], b.Suspension[axle]))
            return 0;
    }
    const BodyTuning &ba = a.Body, &bb = b.Body;
    // The inertia is a 4 by 4 array in one block, so it is walked as 16 floats from its first
    // element.
    if (!FloatsEqual(a.CentreOfMass, b.CentreOfMass, 3) || ba.Mass != bb.Mass ||
        !FloatsEqual(ba.Dimensions, bb.Dimensions, 3) || !FloatsEqual(&ba.Inertia[0][0], &bb.Inertia[0][0], 16) ||
        ba.YawInertiaScale != bb.YawInertiaScale)
        return 0;
    if (!DrivetrainTuningEqual(a.Drivetrain, b.Drivetrain) || !EngineTuningEqual(a.Engine, b.Engine))
        return 0;
    if (a.Aero.DragCoefficient != b.Aero.DragCoefficient || !FloatsEqual(a.Aero.Downforce, b.Aero.Downforce, 2) ||
        a.Aero.DownforceLoadFactor != b.Aero.DownforceLoadFactor)
        return 0;
    const BrakeTuning &ra = a.Brakes, &rb = b.Brakes;
    if (ra.Base != rb.Base || ra.Torque != rb.Torque || ra.HandbrakeTorque != rb.HandbrakeTorque ||
        ra.Balance != rb.Balance || !FloatsEqual(ra.HandbrakeGrip, rb.HandbrakeGrip, 2) ||
        !FloatsEqual(ra.YawTorqueLimit, rb.YawTorqueLimit, 2))
        return 0;
    const NitrousTuning &na = a.Nitrous, &nb = b.Nitrous;
    return a.TopSpeedLimit == b.TopSpeedLimit && na.Duration == nb.Duration && na.Charges == nb.Charges &&
                   na.Value == nb.Value && na.Torque == nb.Torque
               ? 1
               : 0;
}

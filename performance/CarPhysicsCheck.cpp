/*
 * Screens a car's physics record by walking a table of float runs, each given by byte offset and
 * length, and then checking the forward gears. The scan reads every run as raw floats, so covering
 * another float takes only one more table row. It stops at the first bad value and returns that
 * row's name, which makes table order the order of reporting. The gear check comes second because
 * the gear count is not among the table's floats, and by then the ratios are known to be finite.
 */
#include "performance/CarPhysicsCheck.h"

#include <cmath>
#include <cstring>

namespace
{
// A run of float fields of the car physics data.
struct FloatField
{
    // Handed to the caller as the result, so it must outlive the call; the table uses string
    // literals.
    const char *Name;
    // Bytes from the start of CarPhysicsData, not from the start of the enclosing member.
    size_t Offset;
    // Consecutive 4-byte floats from Offset. A run must hold nothing but floats, since the bits of
    // an integer would be judged as a float.
    int Count;
    bool Divisor; // the model divides by it: above 0
};

// Takes the offset from the member itself, so a row follows its member when the layout moves; the
// count is given by hand and has to match the member's length.
#define VX_FIELD(name, member, count, divisor) {name, offsetof(CarPhysicsData, member), count, divisor}

// Rows over a whole struct, such as 16 floats for a 64-byte DrivetrainOption, take in its members
// unnamed; for level 3 that includes the clutch targets in Words20. Base.Drivetrain.Ratios is not
// marked as a divisor because unused gear slots may hold 0; the gears in use are tested
// separately.
const FloatField kFields[] = {
    VX_FIELD("Base.CentreOfMass", Base.CentreOfMass, 3, false),
    VX_FIELD("Base.Wheels[0].Position", Base.Wheels[0].Position, 3, false),
    VX_FIELD("Base.Wheels[0].Radius", Base.Wheels[0].Radius, 1, true),
    VX_FIELD("Base.Wheels[0].Width", Base.Wheels[0].Width, 1, false),
    VX_FIELD("Base.Wheels[1].Position", Base.Wheels[1].Position, 3, false),
    VX_FIELD("Base.Wheels[1].Radius", Base.Wheels[1].Radius, 1, true),
    VX_FIELD("Base.Wheels[1].Width", Base.Wheels[1].Width, 1, false),
    VX_FIELD("Base.Wheels[2].Position", Base.Wheels[2].Position, 3, false),
    VX_FIELD("Base.Wheels[2].Radius", Base.Wheels[2].Radius, 1, true),
    VX_FIELD("Base.Wheels[2].Width", Base.Wheels[2].Width, 1, false),
    VX_FIELD("Base.Wheels[3].Position", Base.Wheels[3].Position, 3, false),
    VX_FIELD("Base.Wheels[3].Radius", Base.Wheels[3].Radius, 1, true),
    VX_FIELD("Base.Wheels[3].Width", Base.Wheels[3].Width, 1, false),
    VX_FIELD("Base.Tyres[0]", Base.Tyres[0], 5, false),
    VX_FIELD("Base.Tyres[1]", Base.Tyres[1], 5, false),
    VX_FIELD("Base.Body.Mass", Base.Body.Mass, 1, true),
    VX_FIELD("Base.Body.Dimensions", Base.Body.Dimensions, 3, true),
    VX_FIELD("Base.Body.Inertia", Base.Body.Inertia, 16, false),
    VX_FIELD("Base.Body.YawInertiaScale", Base.Body.YawInertiaScale, 1, true),
    VX_FIELD("Base.Suspension[0]", Base.Suspension[0], 8, false),
    VX_FIELD("Base.Suspension[1]", Base.Suspension[1], 8, false),
    VX_FIELD("Base.Drivetrain.UpshiftFraction", Base.Drivetrain.UpshiftFraction, 1, false),
    VX_FIELD("Base.Drivetrain.GearboxValue", Base.Drivetrain.GearboxValue, 1, false),
    VX_FIELD("Base.Drivetrain.FinalDrive", Base.Drivetrain.FinalDrive, 2, false),
    VX_FIELD("Base.Drivetrain.RearDriveShare", Base.Drivetrain.RearDriveShare, 1, false),
    VX_FIELD("Base.Drivetrain.ClutchStiffness", Base.Drivetrain.ClutchStiffness, 1, false),
    VX_FIELD("Base.Drivetrain.ClutchRate", Base.Drivetrain.ClutchRate, 1, false),
    VX_FIELD("Base.Drivetrain.Ratios", Base.Drivetrain.Ratios, TUNING_NUM_GEAR_RATIOS, false),
    VX_FIELD("Base.Engine.IdleRpm", Base.Engine.IdleRpm, 1, false),
    VX_FIELD("Base.Engine.RedlineRpm", Base.Engine.RedlineRpm, 1, false),
    VX_FIELD("Base.Engine.MaxRpm", Base.Engine.MaxRpm, 1, false),
    VX_FIELD("Base.Engine.CrankInertia", Base.Engine.CrankInertia, 1, true),
    VX_FIELD("Base.Engine.Torque", Base.Engine.Torque, TUNING_NUM_CURVE_POINTS, false),
    VX_FIELD("Base.Engine.Turbo", Base.Engine.Turbo, TUNING_NUM_CURVE_POINTS, false),
    VX_FIELD("Base.Engine.Braking", Base.Engine.Braking, TUNING_NUM_BRAKING_POINTS, false),
    VX_FIELD("Base.Aero", Base.Aero, 4, false),
    VX_FIELD("Base.Brakes", Base.Brakes, 8, false),
    VX_FIELD("Base.TopSpeedLimit", Base.TopSpeedLimit, 1, false),
    VX_FIELD("Base.Nitrous.Duration", Base.Nitrous.Duration, 1, false),
    VX_FIELD("Base.Nitrous.Torque", Base.Nitrous.Torque, 1, false),
    VX_FIELD("WeightMassFactor", WeightMassFactor, 1, false),
    VX_FIELD("WeightComShift", WeightComShift, 1, false),
    VX_FIELD("WeightYawInertiaTarget", WeightYawInertiaTarget, 1, false),
    VX_FIELD("DrivetrainOptions[0]", DrivetrainOptions[0], 16, false),
    VX_FIELD("DrivetrainOptions[1]", DrivetrainOptions[1], 16, false),
    VX_FIELD("DrivetrainOptions[2]", DrivetrainOptions[2], 16, false),
    VX_FIELD("CrankInertiaAdd", CrankInertiaAdd, 1, false),
    VX_FIELD("EngineTorqueAdd", EngineTorqueAdd, TUNING_NUM_CURVE_POINTS, false),
    VX_FIELD("EngineBrakingAdd", EngineBrakingAdd, TUNING_NUM_BRAKING_POINTS, false),
    VX_FIELD("EcuRpmAdd1", EcuRpmAdd1, 3, false),
    VX_FIELD("EcuRpmAdd2", EcuRpmAdd2, 3, false),
    VX_FIELD("EcuRpmAdd3", EcuRpmAdd3, 3, false),
    VX_FIELD("EcuTorqueAdd", EcuTorqueAdd, TUNING_NUM_CURVE_POINTS, false),
    VX_FIELD("EcuBrakingAdd", EcuBrakingAdd, TUNING_NUM_BRAKING_POINTS, false),
    VX_FIELD("TurboTarget", TurboTarget, TUNING_NUM_CURVE_POINTS, false),
    VX_FIELD("TyreTargets[0]", TyreTargets[0], 5, false),
    VX_FIELD("TyreTargets[1]", TyreTargets[1], 5, false),
    VX_FIELD("NitrousDurationTarget", NitrousDurationTarget, 1, false),
    VX_FIELD("NitrousTorque", NitrousTorque, 1, false),
    VX_FIELD("AeroAdd1", AeroAdd1, 3, false),
    VX_FIELD("AeroAdd2", AeroAdd2, 3, false),
    VX_FIELD("BrakeTorqueTarget", BrakeTorqueTarget, 1, false),
    VX_FIELD("HandbrakeTorqueTarget", HandbrakeTorqueTarget, 1, false),
    VX_FIELD("BrakeBalanceTarget", BrakeBalanceTarget, 1, false),
    VX_FIELD("BrakeBaseTarget", BrakeBaseTarget, 1, false),
    VX_FIELD("SuspensionTargets[0]", SuspensionTargets[0], 8, false),
    VX_FIELD("SuspensionTargets[1]", SuspensionTargets[1], 8, false),
    VX_FIELD("ComLowering", ComLowering, 1, false),
    VX_FIELD("MountHeightChange", MountHeightChange, 2, false),
};

#undef VX_FIELD

// Copying the bytes yields a float from a plain byte offset without a pointer cast to float. The
// caller keeps offset + 4 within the struct.
float FloatAt(const CarPhysicsData &data, size_t offset)
{
    float value;
    memcpy(&value, reinterpret_cast<const uint8_t *>(&data) + offset, sizeof(value));
    return value;
}
}  // namespace

const char *FindUnusableCarPhysicsField(const CarPhysicsData &data)
{
    for (const FloatField &field : kFields)
    {
        for (int i = 0; i < field.Count; i++)
        {
            // With Count 3, as for Base.Body.Dimensions, the reads fall at Offset, Offset + 4 and
            // Offset + 8.
            const float value = FloatAt(data, field.Offset + 4 * (size_t)i);
            // NaN and both infinities fail on every row; 0 and -1 fail only where Divisor is set.
            // The name stands for the whole run, so a 0 in the third body dimension is reported
            // without its index.
            if (!std::isfinite(value) || (field.Divisor && !(value > 0.0f)))
                return field.Name;
        }
    }
    const DrivetrainTuning &d = data.Base.Drivetrain;
    // Has to precede the loop: it limits the index 2 + g to 7 at six gears, the last of the eight
    // ratio slots.
    if (d.GearCount < 1 || d.GearCount > TUNING_MAX_FORWARD_GEARS)
        return "Base.Drivetrain.GearCount";
    for (int g = 0; g < d.GearCount; g++)
    {
        // Forward gears start at slot 2, so a count of 5 tests slots 2..6 and lets slots 0, 1 and
        // 7 be 0 or negative.
        if (!(d.Ratios[2 + g] > 0.0f))
            return "Base.Drivetrain.Ratios";
    }
    return nullptr;
}

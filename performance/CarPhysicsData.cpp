/*
 * Turns a car type's base record into the tuning for its installed upgrades, and can then bend
 * that tuning for a race kind. BuildTuning copies the base, has the upgrades object compute each
 * category's level, and passes the result to a helper that edits the record in place.
 * ApplyRaceProfile works on a finished record, picking a table row by rear drive share and
 * blending low and high values by level. Both recompute inertia after their mass changes. Since
 * many edits add or multiply in place, each step belongs once in a build from a fresh base.
 */
#include "performance/CarPhysicsData.h"

#include "performance/PerformanceUpgrades.h"

#include <cstring>

// The drive-type records. Floats 0..14 are the drivetrain's ([0..3] the traction value of
// performance classes 0..3 for the launch boost and wheel hop, [4] first-gear upshift scale,
// [10..12] slide-assist yaw gain by AI skill, [13] slide/yaw blend, [14] rear grip scale); the
// race-kind profiles follow, 11 low values then 11 high values each: brake balance add, drive
// share add, front and rear downforce factors, yaw inertia scale factor, mass factor,
// centre-of-mass lowering, front and rear grip A factors, front and rear grip B factors.
static const float sDriveTypeRecords[3][DRIVE_TYPE_RECORD_FLOATS] = {
    {
        0.55f, 0.7f, 0.85f, 1.0f, 1.0f, 0, 0, 0, 0, 0, -10, -7, -4, 0.35f, 1,
        // drift
        0, 0.15f, 1, 1, 0.95f, 1, 0, 0.95f, 0.95f, 1, 1,
        0, 0.15f, 1, 1, 0.95f, 1, 0, 0.9f, 0.9f, 0.9f, 0.9f,
        // short track
        0, 0, 1.1f, 1.1f, 0.92f, 1, 0.02f, 1.08f, 1.1f, 1.1f, 1.09f,
        0, 0, 1.12f, 1.4f, 0.88f, 0.95f, 0.02f, 1.1f, 1.12f, 1.15f, 1.1f,
        // drag
        0, 0, 1.2f, 1.2f, 0.9f, 0.95f, 0, 1, 1, 1, 1,
        0, 0, 1.4f, 1.4f, 0.9f, 0.95f, 0, 1, 1, 1, 1,
    },
    {
        5.0f, 4.6f, 4.3f, 4.0f, 1.2f, 0, 0, 0, 0, 0, -7.5f, -5, -4, 0.55f, 1,
        0, 0, 1, 1, 0.95f, 1, 0, 1, 1, 1, 1,
        0, 0, 1, 1, 0.9f, 1, 0, 1, 1, 1.1f, 1.1f,
        -0.015f, 0, 1.07f, 1.4f, 0.88f, 0.985f, 0.02f, 1.12f, 1.1f, 1.35f, 1.12f,
        -0.01f, 0, 1.15f, 1.3f, 0.95f, 0.95f, 0.03f, 1.15f, 1.075f, 1.3f, 1.075f,
        0, 0, 1.2f, 1.2f, 0.9f, 0.95f, 0, 1, 1, 1, 1,
        0, 0, 1.4f, 1.4f, 0.9f, 0.95f, 0, 1, 1, 1, 1,
    },
    {
        0.6f, 0.7f, 0.85f, 1.0f, 1.1f, 0, 0, 0, 0, 0, -15, -10, -6, 0.5f, 1.125f,
        0, -0.15f, 1, 1, 0.95f, 1, 0, 1, 1, 1, 1,
        0, -0.15f, 1, 1, 0.95f, 1, 0, 1, 1, 1, 1,
        0, 0, 1.13f, 1.35f, 0.9f, 1, 0.02f, 1.06f, 1.1f, 1.1f, 1.1f,
        0, 0, 1.3f, 1.6f, 0.8f, 0.9f, 0, 1.15f, 1.15f, 1.14f, 1.1f,
        0, 0, 1.2f, 1.2f, 0.9f, 0.95f, 0, 1, 1, 1, 1,
        0, 0, 1.4f, 1.4f, 0.9f, 0.95f, 0, 1, 1, 1, 1,
    },
};

// Both limits belong to row 1: a share of 0.8f or 0.2f gives 1, while 0.81 gives 2 and 0.19 gives
// 0.
int GetDriveTypeRow(float rearDriveShare)
{
    if (rearDriveShare > 0.8f)
        return 2;
    if (rearDriveShare >= 0.2f)
        return 1;
    return 0;
}

// Points into the static table, so callers may keep the pointer and must not free it; a row
// outside 0..2 gives null.
const float *GetDriveTypeRecord(int row)
{
    return row >= 0 && row < 3 ? sDriveTypeRecords[row] : nullptr;
}

// Level 0 and anything else outside 1..3 gives null, which BlendEcu takes as no rpm change. The
// three arrays lie apart in the stored layout, hence a switch and not an index.
const float *CarPhysicsData::GetEcuRpmAdd(int level) const
{
    switch (level)
    {
    case 1:
        return EcuRpmAdd1;
    case 2:
        return EcuRpmAdd2;
    case 3:
        return EcuRpmAdd3;
    default:
        return nullptr;
    }
}

// Gives x at f = 0 and the target at f = 1; f is not clamped, so a fraction above 1 overshoots.
static float Lerp(float x, float target, float f)
{
    return x + (target - x) * f;
}

// Adding 0.5 before the truncating cast rounds non-negative levels to the nearest, halves upward:
// 1.4 gives 1, 1.5 gives 2.
static int RoundLevel(float x)
{
    return (int)(x + 0.5f);
}

// Weight reduction: mass, centre of mass and yaw inertia toward their full-level targets.
static void BlendWeight(const CarPhysicsData &p, TuningRecord *r, float f)
{
    if (f == 0.0f)
        return;
    r->CentreOfMass[0] += f * p.WeightComShift;
    r->Body.YawInertiaScale = Lerp(r->Body.YawInertiaScale, p.WeightYawInertiaTarget, f);
    // The factor is blended from 1: with WeightMassFactor 0.9 and f = 0.5 the mass is multiplied
    // by 0.95.
    r->Body.Mass *= 1.0f + f * (p.WeightMassFactor - 1.0f);
}

// Drivetrain: the gearbox of the level stat f2 selects, then clutch and crankshaft.
static void BlendDrivetrain(const CarPhysicsData &p, TuningRecord *r, const float *f)
{
    DrivetrainTuning &d = r->Drivetrain;
    // f[2] is a fraction of the full level, so 2/3 scales back to 2 and picks
    // DrivetrainOptions[1]. Gearboxes are swapped whole, not mixed; a result of 0 keeps the base
    // one.
    int k = RoundLevel(3.0f * f[2]);
    if (k >= 1 && k <= 3)
    {
        const DrivetrainOption &o = p.DrivetrainOptions[k - 1];
        d.UpshiftFraction = o.UpshiftFraction;
        d.GearboxValue = o.GearboxValue;
        d.FinalDrive[0] = o.FinalDrive[0];
        d.FinalDrive[1] = o.FinalDrive[1];
        d.RearDriveShare = o.RearDriveShare;
        memcpy(d.Ratios, o.Ratios, sizeof(d.Ratios));
        int gears = 0;
        // An option stores no gear count, so it is counted from slot 2 up to the first 0 or the
        // gear limit: ratios in slots 2..6 with 0 in slot 7 give 5 gears.
        while (gears < TUNING_MAX_FORWARD_GEARS && d.Ratios[2 + gears] != 0.0f)
            gears++;
        d.GearCount = gears;
    }
    if (f[0] != 0.0f)
    {
        d.ClutchRate = Lerp(d.ClutchRate, p.GetClutchRateTarget(), f[0]);
        d.ClutchStiffness = Lerp(d.ClutchStiffness, p.GetClutchStiffnessTarget(), f[0]);
    }
    if (f[1] != 0.0f)
        r->Engine.CrankInertia += p.CrankInertiaAdd * f[1];
}

// Duration moves with the level, but torque jumps to the upgrade's value at any nonzero level.
static void BlendNitrous(const CarPhysicsData &p, TuningRecord *r, float f)
{
    if (f == 0.0f)
        return;
    r->Nitrous.Duration = Lerp(r->Nitrous.Duration, p.NitrousDurationTarget, f);
    r->Nitrous.Torque = p.NitrousTorque;
}

// Shared by the engine and ECU upgrades; because it adds to the curves, the two contributions
// stack.
static void AddCurves(EngineTuning *e, const float *torqueAdd, const float *brakingAdd, float f)
{
    for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
        e->Torque[i] += f * torqueAdd[i];
    for (int j = 0; j < TUNING_NUM_BRAKING_POINTS; j++)
        e->Braking[j] += f * brakingAdd[j];
}

// Turbo, applied at every level: the turbo curve moves toward its target and then rides on top
// of the torque curve.
static void BlendTurbo(const CarPhysicsData &p, TuningRecord *r, float f)
{
    // There is no early return at f = 0, since the base turbo curve must still reach the torque
    // curve. With turbo 10, target 30, f = 0.5 and torque 100, the point becomes turbo 20 and
    // torque 120.
    EngineTuning &e = r->Engine;
    for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
    {
        e.Turbo[i] = Lerp(e.Turbo[i], p.TurboTarget[i], f);
        e.Torque[i] += e.Turbo[i];
    }
}

// Anti-roll follows its own fraction f1 and the other members follow f0, so with f0 = 0 only
// AntiRoll changes.
static void BlendSuspensionBlock(SuspensionTuning *s, const SuspensionTuning &t, float f0, float f1)
{
    s->Progression = Lerp(s->Progression, t.Progression, f0);
    s->SpringRate = Lerp(s->SpringRate, t.SpringRate, f0);
    s->BumpDamping = Lerp(s->BumpDamping, t.BumpDamping, f0);
    s->ReboundDamping = Lerp(s->ReboundDamping, t.ReboundDamping, f0);
    s->AntiRoll = Lerp(s->AntiRoll, t.AntiRoll, f1);
    s->MaxCompression = Lerp(s->MaxCompression, t.MaxCompression, f0);
    s->MaxExtension = Lerp(s->MaxExtension, t.MaxExtension, f0);
    s->VisualCompression = Lerp(s->VisualCompression, t.VisualCompression, f0);
}

// Suspension: springs and dampers (f0), anti-roll (f1), ride height (f0) and the brake block
// base (f2).
static void BlendSuspension(const CarPhysicsData &p, TuningRecord *r, const float *f)
{
    for (int axle = 0; axle < 2; axle++)
    {
        if (f[0] != 0.0f || f[1] != 0.0f)
            BlendSuspensionBlock(&r->Suspension[axle], p.SuspensionTargets[axle], f[0], f[1]);
    }
    if (f[0] != 0.0f)
    {
        for (int w = 0; w < TUNING_NUM_WHEELS; w++)
            r->Wheels[w].Position[2] += f[0] * p.MountHeightChange[w < 2 ? TUNING_FRONT : TUNING_REAR];
        r->CentreOfMass[2] -= f[0] * p.ComLowering;
    }
    // Brakes.Base follows a suspension stat, so it is set here and BlendBrakes leaves it alone.
    if (f[2] != 0.0f)
        r->Brakes.Base = Lerp(r->Brakes.Base, p.BrakeBaseTarget, f[2]);
}

static void BlendBrakes(const CarPhysicsData &p, TuningRecord *r, float f)
{
    if (f == 0.0f)
        return;
    r->Brakes.Torque = Lerp(r->Brakes.Torque, p.BrakeTorqueTarget, f);
    r->Brakes.HandbrakeTorque = Lerp(r->Brakes.HandbrakeTorque, p.HandbrakeTorqueTarget, f);
    r->Brakes.Balance = Lerp(r->Brakes.Balance, p.BrakeBalanceTarget, f);
}

// ECU: the speed limiter goes with parts 45, 46 and 51 at any level; the rpm additions of the
// rounded level and the curve additions scale with the level.
static void BlendEcu(const CarPhysicsData &p, TuningRecord *r, const PerformanceUpgrades &u, float f)
{
    // Tested before the level check below, so these parts remove the limiter even when the
    // category level comes out 0.
    if (u.IsPartInstalled(45) || u.IsPartInstalled(46) || u.IsPartInstalled(51))
        r->TopSpeedLimit = 0.0f;
    if (!(f > 0.0f))
        return;
    // Level is fresh here because BuildTuning calls LevelFraction to get f. A level of 1.4 adds
    // the whole level 1 rpm set but scales the curves by 1.4 / 3, about 0.47; a level of 0.4
    // rounds to 0 and changes only the curves.
    const float *add = p.GetEcuRpmAdd(RoundLevel(u.Level[PERF_PACKAGE_TYPE_ECU]));
    if (add != nullptr)
    {
        r->Engine.IdleRpm += add[0];
        r->Engine.RedlineRpm += add[1];
        r->Engine.MaxRpm += add[2];
    }
    AddCurves(&r->Engine, p.EcuTorqueAdd, p.EcuBrakingAdd, f);
}

static void BlendTyres(const CarPhysicsData &p, TuningRecord *r, float f)
{
    if (f == 0.0f)
        return;
    for (int axle = 0; axle < 2; axle++)
    {
        TyreTuning &t = r->Tyres[axle];
        const TyreTuning &target = p.TyreTargets[axle];
        t.MaxSlipAngle = Lerp(t.MaxSlipAngle, target.MaxSlipAngle, f);
        t.NominalLoad = Lerp(t.NominalLoad, target.NominalLoad, f);
        t.LateralScale = Lerp(t.LateralScale, target.LateralScale, f);
        t.GripA = Lerp(t.GripA, target.GripA, f);
        t.GripB = Lerp(t.GripB, target.GripB, f);
    }
}

static void BlendAero(const CarPhysicsData &p, TuningRecord *r, const float *f)
{
    // The load factor is one value for both ends, so it takes the mean: front 1 and rear 0 add
    // half of the two parts' sum.
    const float mean = (f[0] + f[1]) * 0.5f;
    if (f[0] != 0.0f)
        r->Aero.Downforce[0] += (p.AeroAdd1[0] + p.AeroAdd2[0]) * f[0];
    if (f[1] != 0.0f)
        r->Aero.Downforce[1] += (p.AeroAdd1[1] + p.AeroAdd2[1]) * f[1];
    if (mean != 0.0f)
        r->Aero.DownforceLoadFactor += mean * (p.AeroAdd1[2] + p.AeroAdd2[2]);
}

// The fraction of a one-stat category: its level / 3.
static float LevelFraction(PerformanceUpgrades *u, int category)
{
    // The result is read back from Level, so the call also leaves the level in the upgrades for
    // BlendEcu and the caller.
    u->ComputeCategoryLevel(category);
    return u->Level[category] / 3.0f;
}

void CarPhysicsData::BuildTuning(TuningRecord *record, PerformanceUpgrades *upgrades, bool partsAreCurrent) const
{
    *record = Base;
    if (!partsAreCurrent)
    {
        // Must run before the levels are cleared below, as the old levels say which packages to
        // install. With partsAreCurrent set, the incoming levels go unused.
        for (int c = 0; c < NUM_PERFORMANCE_CATEGORIES; c++)
            upgrades->InstallPackage(RoundLevel(upgrades->Level[c]), c);
    }
    for (int c = 0; c < NUM_PERFORMANCE_CATEGORIES; c++)
        upgrades->Level[c] = 0.0f;

    BlendWeight(*this, record, LevelFraction(upgrades, PERF_PACKAGE_TYPE_WEIGHT_REDUCTION));
    // One buffer serves drivetrain, suspension and aero in turn, so each blend must run before the
    // next call refills it.
    float stats[PERFORMANCE_PART_NUM_STATS];
    upgrades->ComputeCategoryLevel(PERF_PACKAGE_TYPE_DRIVETRAIN, 3, stats);
    BlendDrivetrain(*this, record, stats);
    BlendNitrous(*this, record, LevelFraction(upgrades, PERF_PACKAGE_TYPE_NOS));
    float engine = LevelFraction(upgrades, PERF_PACKAGE_TYPE_ENGINE);
    if (engine != 0.0f)
        AddCurves(&record->Engine, EngineTorqueAdd, EngineBrakingAdd, engine);
    BlendTurbo(*this, record, LevelFraction(upgrades, PERF_PACKAGE_TYPE_TURBO));
    upgrades->ComputeCategoryLevel(PERF_PACKAGE_TYPE_SUSPENSION, 3, stats);
    BlendSuspension(*this, record, stats);
    BlendBrakes(*this, record, LevelFraction(upgrades, PERF_PACKAGE_TYPE_BRAKES));
    BlendEcu(*this, record, *upgrades, LevelFraction(upgrades, PERF_PACKAGE_TYPE_ECU));
    BlendTyres(*this, record, LevelFraction(upgrades, PERF_PACKAGE_TYPE_TIRES));
    upgrades->ComputeCategoryLevel(PERF_PACKAGE_TYPE_AERO, 2, stats);
    BlendAero(*this, record, stats);
    // Comes after the blends that change mass and yaw inertia scale, so none of them leaves the
    // inertia out of step.
    record->ComputeInertia();
}

// Edits the record in place, so a second call would compound the factors. A profile outside the
// enum changes nothing.
void ApplyRaceProfile(TuningRecord *r, const float *levels, RaceProfile profile)
{
    static const int starts[3] = {DRIVE_TYPE_DRIFT_PROFILE, DRIVE_TYPE_SHORT_TRACK_PROFILE, DRIVE_TYPE_DRAG_PROFILE};
    if (profile < RACE_PROFILE_DRIFT || profile > RACE_PROFILE_DRAG)
        return;
    // The row is picked before the share changes: in row 2 drift lowers a share of 0.85 to 0.70,
    // which would select row 1 if looked up again. GetDriveTypeRow yields only 0..2, so the record
    // is not null.
    const float *p = GetDriveTypeRecord(GetDriveTypeRow(r->Drivetrain.RearDriveShare)) + starts[profile];
    float L[NUM_PERFORMANCE_CATEGORIES];
    for (int c = 0; c < NUM_PERFORMANCE_CATEGORIES; c++)
        L[c] = levels[c] / 3.0f;
    // Entry n is the low value and n + 11 the high one. For drag in row 0 the front downforce
    // factors are 1.2 and 1.4, so level 1.5 gives L = 0.5 and a factor of 1.3.
    r->Aero.Downforce[0] *= Lerp(p[2], p[13], L[9]);
    r->Aero.Downforce[1] *= Lerp(p[3], p[14], L[9]);
    r->Body.YawInertiaScale *= Lerp(p[4], p[15], L[0]);
    r->Body.Mass *= Lerp(p[5], p[16], L[0]);
    r->CentreOfMass[2] -= Lerp(p[6], p[17], L[5]);
    r->Tyres[TUNING_FRONT].GripA *= Lerp(p[7], p[18], L[8]);
    r->Tyres[TUNING_REAR].GripA *= Lerp(p[8], p[19], L[8]);
    r->Tyres[TUNING_FRONT].GripB *= Lerp(p[9], p[20], L[8]);
    r->Tyres[TUNING_REAR].GripB *= Lerp(p[10], p[21], L[8]);
    r->Brakes.Balance += Lerp(p[0], p[11], L[6]);
    r->Drivetrain.RearDriveShare += Lerp(p[1], p[12], L[1]);
    // The lowering above is a plain subtraction and could take the height below 0; brake balance
    // is likewise held to 0..1 after its addition.
    if (r->CentreOfMass[2] < 0.0f)
        r->CentreOfMass[2] = 0.0f;
    r->Brakes.Balance = r->Brakes.Balance < 0.0f ? 0.0f : (r->Brakes.Balance > 1.0f ? 1.0f : r->Brakes.Balance);
    r->ComputeInertia();
    if (profile != RACE_PROFILE_DRAG)
        r->Nitrous.Duration = 0.0f;
}

#include "tools/DemoPerformanceData.h"

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "performance/CarPerformance.h"
#include "performance/PerformanceUpgrades.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"

#include <algorithm>
#include <cstring>

// The engine, gearbox and body of each demo car type. Torque in kN·m over nine points from
// idle to maximum rpm; gear ratios of gears 1..6 (0: no such gear).
struct DemoCarPhysics
{
    float Mass;
    float Length, Width, Height;
    float ComHeight;
    float ComForward;     // the centre of mass ahead of the middle of the wheelbase
    float DragCoefficient;
    float RearDriveShare;
    float WheelRadius;
    float Ratios[6];
    float FinalDrive;
    float IdleRpm, RedlineRpm, MaxRpm;
    float Torque[9];
    float Turbo[9];       // the base turbo curve (only the hatch has one)
    float TurboTarget[9];
    float EngineAdd;      // torque added at every point by the full engine upgrade
    float EcuAdd;         // and by the full ECU upgrade
    float TopSpeedLimit;  // mph; lifted by ECU parts 45, 46 and 51
    float Downforce[2];
    int FixedClass;
    int TopSpeedBonus;
};

static const DemoCarPhysics sDemoCarPhysics[] = {
    // COUPE: rear-wheel drive, six gears.
    {1.30f, 4.4f, 1.8f, 1.3f, 0.48f, 0.0f, 0.00045f, 1.0f, 0.32f,
     {3.30f, 2.10f, 1.55f, 1.20f, 0.97f, 0.78f}, 3.70f, 900.0f, 7200.0f, 7600.0f,
     {0.20f, 0.24f, 0.27f, 0.29f, 0.30f, 0.30f, 0.29f, 0.27f, 0.24f},
     {0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0.00f, 0.02f, 0.05f, 0.07f, 0.08f, 0.08f, 0.07f, 0.06f, 0.05f},
     0.04f, 0.02f, 155.0f, {0.02f, 0.03f}, 0, 0},
    // HATCH: front-wheel drive, nose-heavy, five gears, a turbo from the factory.
    {1.10f, 4.0f, 1.7f, 1.4f, 0.52f, 0.25f, 0.00042f, 0.0f, 0.30f,
     {3.05f, 2.00f, 1.35f, 1.00f, 0.72f, 0.0f}, 3.90f, 850.0f, 6500.0f, 6900.0f,
     {0.13f, 0.16f, 0.18f, 0.19f, 0.19f, 0.185f, 0.18f, 0.17f, 0.15f},
     {0.00f, 0.01f, 0.03f, 0.04f, 0.045f, 0.045f, 0.04f, 0.035f, 0.03f},
     {0.00f, 0.03f, 0.06f, 0.08f, 0.09f, 0.09f, 0.08f, 0.07f, 0.06f},
     0.03f, 0.015f, 130.0f, {0.01f, 0.016f}, 0, 1},
    // MUSCLE: rear-biased all-wheel drive, six gears, a big engine.
    {1.60f, 4.8f, 1.9f, 1.35f, 0.50f, 0.0f, 0.00052f, 0.85f, 0.34f,
     {2.90f, 1.90f, 1.40f, 1.10f, 0.90f, 0.72f}, 3.40f, 700.0f, 6000.0f, 6400.0f,
     {0.48f, 0.55f, 0.60f, 0.63f, 0.63f, 0.62f, 0.59f, 0.55f, 0.50f},
     {0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0.00f, 0.03f, 0.07f, 0.10f, 0.11f, 0.11f, 0.10f, 0.09f, 0.07f},
     0.06f, 0.03f, 170.0f, {0.024f, 0.04f}, 0, 0},
};

static const int DEMO_CAR_COUNT = (int)(sizeof(sDemoCarPhysics) / sizeof(sDemoCarPhysics[0]));

// The drivetrain upgrade of each level: its gear ratios are those of the car scaled by these,
// its final drive by the second column.
static const float sGearboxRatioScale[3] = {0.97f, 0.94f, 0.91f};
static const float sGearboxFinalDriveScale[3] = {1.03f, 1.06f, 1.10f};
// The ECU levels' rpm additions: idle, redline, maximum.
static const float sEcuRpmAdd[3][3] = {{0, 150, 150}, {0, 300, 300}, {0, 500, 500}};

int GetDemoPerformanceCarCount()
{
    return DEMO_CAR_COUNT;
}

static void SetSuspension(SuspensionTuning *s, float scale)
{
    s->Progression = 1.0f * scale;
    s->SpringRate = 40.0f * scale;
    s->BumpDamping = 3.0f * scale;
    s->ReboundDamping = 3.5f * scale;
    s->AntiRoll = 12.0f * scale;
    s->MaxCompression = 0.12f;
    s->MaxExtension = -0.10f;
    s->VisualCompression = 0.08f;
}

// The maximum slip angle is stored in degrees: the lateral force curves read
// it so, and the tyres slide from wheel slip and locking, not from the angle.
static void SetTyre(TyreTuning *t, float grip)
{
    t->MaxSlipAngle = 8.0f;
    t->NominalLoad = 2.0f;
    t->LateralScale = 1.0f;
    t->GripA = grip;
    t->GripB = grip * 0.85f;
}

CarPhysicsData BuildDemoCarPhysicsData(int carType)
{
    CarPhysicsData p;
    memset(&p, 0, sizeof(p));
    if (carType < 0 || carType >= DEMO_CAR_COUNT)
        return p;
    const DemoCarPhysics &c = sDemoCarPhysics[carType];
    TuningRecord &b = p.Base;

    b.CentreOfMass[0] = c.ComForward;
    b.CentreOfMass[2] = c.ComHeight;
    const float halfBase = c.Length * 0.3f;
    const float halfTrack = c.Width * 0.42f;
    for (int w = 0; w < TUNING_NUM_WHEELS; w++)
    {
        WheelTuning &wheel = b.Wheels[w];
        wheel.Position[0] = w < 2 ? halfBase : -halfBase;
        wheel.Position[1] = w % 2 == 0 ? halfTrack : -halfTrack;
        wheel.Position[2] = 0.30f;
        wheel.Radius = c.WheelRadius;
        wheel.Width = 0.22f;
        wheel.Index = w;
        // The car draw stands a wheel's outer face at its hub offset, a wide body's wider out.
        const float side = w % 2 == 0 ? 1.0f : -1.0f;
        wheel.HubOffset = side * (halfTrack + 0.5f * wheel.Width);
        wheel.WideHubOffset = side * (halfTrack + 0.5f * wheel.Width + 0.05f);
    }
    SetTyre(&b.Tyres[TUNING_FRONT], 1.5f);
    SetTyre(&b.Tyres[TUNING_REAR], 1.575f);
    b.Body.Mass = c.Mass;
    b.Body.Dimensions[0] = c.Length;
    b.Body.Dimensions[1] = c.Width;
    b.Body.Dimensions[2] = c.Height;
    b.Body.YawInertiaScale = 1.0f;
    SetSuspension(&b.Suspension[TUNING_FRONT], 1.0f);
    SetSuspension(&b.Suspension[TUNING_REAR], 0.9f);

    DrivetrainTuning &d = b.Drivetrain;
    d.UpshiftFraction = 0.85f;
    d.GearboxValue = 1.0f;
    d.FinalDrive[0] = c.FinalDrive;
    d.FinalDrive[1] = c.FinalDrive;
    d.RearDriveShare = c.RearDriveShare;
    d.ClutchStiffness = 0.012f;
    d.ClutchRate = 2.0f;
    d.Ratios[0] = -3.2f;
    d.GearCount = 0;
    for (int g = 0; g < 6; g++)
    {
        d.Ratios[2 + g] = c.Ratios[g];
        if (c.Ratios[g] != 0.0f && d.GearCount == g)
            d.GearCount = g + 1;
    }

    EngineTuning &e = b.Engine;
    e.IdleRpm = c.IdleRpm;
    e.RedlineRpm = c.RedlineRpm;
    e.MaxRpm = c.MaxRpm;
    e.CrankInertia = 0.0002f;
    memcpy(e.Torque, c.Torque, sizeof(e.Torque));
    memcpy(e.Turbo, c.Turbo, sizeof(e.Turbo));
    e.Braking[0] = 0.02f;
    e.Braking[1] = 0.03f;
    e.Braking[2] = 0.05f;

    b.Aero.DragCoefficient = c.DragCoefficient;
    b.Aero.Downforce[0] = c.Downforce[0];
    b.Aero.Downforce[1] = c.Downforce[1];
    b.Aero.DownforceLoadFactor = 1.0f;
    b.Brakes.Base = 1.0f;
    b.Brakes.Torque = 0.2f * c.Mass;
    b.Brakes.HandbrakeTorque = 0.12f * c.Mass;
    b.Brakes.Balance = 0.4f;
    b.Brakes.HandbrakeGrip[0] = 0.6f;
    b.Brakes.HandbrakeGrip[1] = 0.4f;
    b.Brakes.YawTorqueLimit[0] = 3.0f;
    b.Brakes.YawTorqueLimit[1] = 5.0f;
    b.TopSpeedLimit = c.TopSpeedLimit;
    b.Nitrous.Charges = 3;
    b.Nitrous.Value = 1.0f;

    // The targets of the upgrades.
    p.WeightMassFactor = 0.88f;
    p.WeightComShift = 0.02f;
    p.WeightYawInertiaTarget = 0.92f;
    for (int k = 0; k < 3; k++)
    {
        DrivetrainOption &o = p.DrivetrainOptions[k];
        o.UpshiftFraction = 0.88f + 0.02f * (float)k;
        o.GearboxValue = 1.0f + 0.1f * (float)(k + 1);
        o.FinalDrive[0] = c.FinalDrive * sGearboxFinalDriveScale[k];
        o.FinalDrive[1] = o.FinalDrive[0];
        o.RearDriveShare = c.RearDriveShare;
        o.Ratios[0] = -3.2f;
        for (int g = 0; g < 6; g++)
            o.Ratios[2 + g] = c.Ratios[g] * sGearboxRatioScale[k];
    }
    p.DrivetrainOptions[2].Words20[0] = 0.016f; // clutch stiffness target
    p.DrivetrainOptions[2].Words20[2] = 4.0f; // clutch rate target
    p.CrankInertiaAdd = -0.00004f;
    for (int i = 0; i < 9; i++)
    {
        p.EngineTorqueAdd[i] = c.EngineAdd;
        p.EcuTorqueAdd[i] = c.EcuAdd;
        p.TurboTarget[i] = c.TurboTarget[i];
    }
    p.EngineBrakingAdd[2] = 0.01f;
    p.EcuBrakingAdd[2] = 0.01f;
    memcpy(p.EcuRpmAdd1, sEcuRpmAdd[0], sizeof(p.EcuRpmAdd1));
    memcpy(p.EcuRpmAdd2, sEcuRpmAdd[1], sizeof(p.EcuRpmAdd2));
    memcpy(p.EcuRpmAdd3, sEcuRpmAdd[2], sizeof(p.EcuRpmAdd3));
    SetTyre(&p.TyreTargets[TUNING_FRONT], 1.875f);
    SetTyre(&p.TyreTargets[TUNING_REAR], 1.95f);
    p.NitrousDurationTarget = 8.0f;
    p.NitrousTorque = 0.3f;
    p.AeroAdd1[0] = 0.016f;
    p.AeroAdd1[1] = 0.02f;
    p.AeroAdd1[2] = 0.1f;
    p.AeroAdd2[0] = 0.012f;
    p.AeroAdd2[1] = 0.024f;
    p.AeroAdd2[2] = 0.1f;
    p.BrakeTorqueTarget = 0.32f * c.Mass;
    p.HandbrakeTorqueTarget = 0.176f * c.Mass;
    p.BrakeBalanceTarget = 0.45f;
    p.BrakeBaseTarget = 1.3f;
    SetSuspension(&p.SuspensionTargets[TUNING_FRONT], 1.4f);
    SetSuspension(&p.SuspensionTargets[TUNING_REAR], 1.3f);
    p.ComLowering = 0.04f;
    p.MountHeightChange[0] = -0.04f;
    p.MountHeightChange[1] = -0.035f;
    return p;
}

int GetDemoFixedClass(int carType)
{
    return carType >= 0 && carType < DEMO_CAR_COUNT ? sDemoCarPhysics[carType].FixedClass : 0;
}

int GetDemoTopSpeedBonus(int carType)
{
    return carType >= 0 && carType < DEMO_CAR_COUNT ? sDemoCarPhysics[carType].TopSpeedBonus : 0;
}

// A part and its stat contributions (-1: none).
struct DemoPart
{
    int Id;
    float Stats[3];
};

// The packages: category, level and up to four parts. The stats of each category's parts add up
// to 1.0 per stat over the three levels. Nitrous part 13 replaces part 12; turbo part 30 needs
// part 28; ECU parts 45, 46 and 51 lift the speed limiter; suspension parts 35 and 36 show on the
// car (the renderer's part factor).
struct DemoPackage
{
    int Category;
    int Level;
    DemoPart Parts[4];
};

static const DemoPackage sDemoPackages[] = {
    {PERF_PACKAGE_TYPE_WEIGHT_REDUCTION, 1, {{0, {0.20f, -1, -1}}, {1, {0.13f, -1, -1}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_WEIGHT_REDUCTION, 2, {{2, {0.17f, -1, -1}}, {3, {0.17f, -1, -1}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_WEIGHT_REDUCTION, 3, {{4, {0.15f, -1, -1}}, {5, {0.18f, -1, -1}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_DRIVETRAIN, 1, {{6, {0.20f, 0.13f, 0.17f}}, {7, {0.13f, 0.20f, 0.16f}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_DRIVETRAIN, 2, {{8, {0.17f, 0.17f, 0.17f}}, {9, {0.16f, 0.16f, 0.17f}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_DRIVETRAIN, 3, {{10, {0.17f, 0.17f, 0.16f}}, {11, {0.17f, 0.17f, 0.17f}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_NOS, 1, {{12, {0.34f, -1, -1}}, {-1}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_NOS, 2, {{13, {0.67f, -1, -1}}, {-1}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_NOS, 3, {{14, {0.33f, -1, -1}}, {-1}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_ENGINE, 1, {{15, {0.13f, -1, -1}}, {16, {0.10f, -1, -1}}, {17, {0.10f, -1, -1}}, {-1}}},
    {PERF_PACKAGE_TYPE_ENGINE, 2, {{18, {0.11f, -1, -1}}, {19, {0.12f, -1, -1}}, {20, {0.10f, -1, -1}}, {-1}}},
    {PERF_PACKAGE_TYPE_ENGINE, 3,
     {{21, {0.08f, -1, -1}}, {22, {0.08f, -1, -1}}, {23, {0.08f, -1, -1}}, {24, {0.10f, -1, -1}}}},
    {PERF_PACKAGE_TYPE_TURBO, 1, {{25, {0.18f, -1, -1}}, {26, {0.15f, -1, -1}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_TURBO, 2, {{27, {0.17f, -1, -1}}, {28, {0.17f, -1, -1}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_TURBO, 3, {{29, {0.16f, -1, -1}}, {30, {0.17f, -1, -1}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_SUSPENSION, 1,
     {{31, {0.12f, 0.11f, 0.11f}}, {32, {0.11f, 0.11f, 0.11f}}, {33, {0.10f, 0.11f, 0.11f}}, {-1}}},
    {PERF_PACKAGE_TYPE_SUSPENSION, 2,
     {{34, {0.11f, 0.11f, 0.11f}}, {35, {0.11f, 0.11f, 0.11f}}, {36, {0.11f, 0.11f, 0.11f}}, {-1}}},
    {PERF_PACKAGE_TYPE_SUSPENSION, 3,
     {{37, {0.11f, 0.12f, 0.11f}}, {38, {0.12f, 0.11f, 0.12f}}, {39, {0.12f, 0.12f, 0.12f}}, {-1}}},
    {PERF_PACKAGE_TYPE_BRAKES, 1, {{40, {0.33f, -1, -1}}, {-1}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_BRAKES, 2, {{41, {0.17f, -1, -1}}, {42, {0.17f, -1, -1}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_BRAKES, 3, {{43, {0.18f, -1, -1}}, {44, {0.15f, -1, -1}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_ECU, 1, {{47, {0.17f, -1, -1}}, {48, {0.16f, -1, -1}}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_ECU, 2, {{45, {0.11f, -1, -1}}, {49, {0.11f, -1, -1}}, {50, {0.11f, -1, -1}}, {-1}}},
    {PERF_PACKAGE_TYPE_ECU, 3, {{46, {0.12f, -1, -1}}, {51, {0.11f, -1, -1}}, {52, {0.11f, -1, -1}}, {-1}}},
    {PERF_PACKAGE_TYPE_TIRES, 1, {{53, {0.33f, -1, -1}}, {-1}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_TIRES, 2, {{54, {0.34f, -1, -1}}, {-1}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_TIRES, 3, {{55, {0.33f, -1, -1}}, {-1}, {-1}, {-1}}},
    {PERF_PACKAGE_TYPE_AERO, 1,
     {{56, {0.10f, 0.05f, -1}}, {59, {0.08f, 0.08f, -1}}, {62, {0.05f, 0.08f, -1}}, {65, {0.10f, 0.12f, -1}}}},
    {PERF_PACKAGE_TYPE_AERO, 2,
     {{57, {0.10f, 0.05f, -1}}, {60, {0.08f, 0.08f, -1}}, {63, {0.05f, 0.08f, -1}}, {66, {0.10f, 0.12f, -1}}}},
    {PERF_PACKAGE_TYPE_AERO, 3,
     {{58, {0.10f, 0.05f, -1}}, {61, {0.09f, 0.09f, -1}}, {64, {0.05f, 0.09f, -1}}, {67, {0.10f, 0.11f, -1}}}},
};

// Prices grow with the level.
static const int sDemoLevelPrices[4] = {0, 500, 1500, 4000};

std::vector<PerformancePackageDesc> GetDemoPerformancePackages()
{
    std::vector<PerformancePackageDesc> packages;
    for (const DemoPackage &p : sDemoPackages)
    {
        PerformancePackageDesc d;
        d.Category = p.Category;
        d.Level = p.Level;
        for (const DemoPart &part : p.Parts)
        {
            if (part.Id < 0)
                continue;
            PerformancePartDesc pd;
            pd.Id = part.Id;
            pd.Price = sDemoLevelPrices[p.Level];
            pd.NameLabel = GetDemoPerformancePartLabel(part.Id);
            pd.Brands = GetDemoPerformancePartBrands(part.Id);
            for (int i = 0; i < 3; i++)
                pd.Stats[i] = part.Stats[i];
            if (part.Id == 13)
                pd.Removes[0] = 12;
            if (part.Id == 30)
                pd.Prerequisites[0] = 28;
            d.Parts.push_back(pd);
        }
        packages.push_back(d);
    }
    return packages;
}

// Which part unlocks each setting, how the range record shapes its range (modes 0..4), and the
// display overrides (-99.99: computed).
static const TuningRangeDesc sDemoTuningRanges[] = {
    // part, priority, setting, mode, A, B, display min, display max
    {31, 1, 0, 3, -0.25f, 0.25f},
    {31, 1, 4, 3, -0.25f, 0.25f},
    {31, 1, 1, 2, 0.0f, 0.2f},
    {31, 1, 5, 2, 0.0f, 0.2f},
    {31, 1, 2, 2, 0.0f, 0.3f},
    {31, 1, 6, 2, 0.0f, 0.3f},
    {31, 1, 3, 4, 0.0f, 0.06f},
    {31, 1, 7, 4, 0.0f, 0.06f},
    {31, 1, 8, 0, 0.0f, 0.2f},
    {6, 1, 9, 3, -0.1f, 0.1f},
    {6, 1, 10, 1, -0.5f, 0.5f},
    {6, 1, 11, 1, -0.5f, 0.5f},
    {6, 1, 12, 1, -0.4f, 0.4f},
    {6, 1, 13, 1, -0.3f, 0.3f},
    {6, 1, 14, 1, -0.3f, 0.3f},
    {6, 1, 15, 1, -0.3f, 0.3f},
    {12, 1, 16, 4, 2.0f, 10.0f},
    {14, 2, 16, 4, 1.0f, 11.0f},
    {12, 1, 17, 4, 0.15f, 0.6f},
    {40, 1, 18, 0, 0.0f, 0.2f, 0.0f, 100.0f},
    {53, 1, 19, 2, 0.0f, 0.1f},
    {53, 1, 20, 2, 0.0f, 0.1f},
    {65, 1, 21, 3, -0.3f, 0.3f},
    {65, 1, 22, 3, -0.3f, 0.3f},
    {47, 1, 23, 0, 0.0f, 0.05f},
    {25, 1, 24, 1, -0.02f, 0.03f},
};

std::vector<TuningRangeDesc> GetDemoTuningRanges()
{
    return std::vector<TuningRangeDesc>(std::begin(sDemoTuningRanges), std::end(sDemoTuningRanges));
}

void FillDemoPerformanceTables(PerformanceTables &tables)
{
    for (int c = 0; c < DEMO_CAR_COUNT; c++)
        tables.SetCarType(c, BuildDemoCarPhysicsData(c), GetDemoFixedClass(c), GetDemoTopSpeedBonus(c));
    tables.SetPackages(GetDemoPerformancePackages());
    tables.SetRanges(GetDemoTuningRanges());
}

// The part sets each demo car offers opponents: the level of each category (weight, drivetrain,
// nitrous, engine, turbo, suspension, brakes, ECU, tyres, aero).
static const int sDemoPartSetLevels[][10] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 0, 1, 0, 1, 1, 0, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {2, 1, 1, 2, 2, 1, 1, 2, 1, 1},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    {3, 2, 2, 3, 3, 2, 2, 3, 2, 2},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
};

// The rating bounds: (low, high) of top speed, acceleration measure, peak torque, peak power,
// nitrous product, index score range, suspension, grip, brakes, mass, centre-of-mass height, yaw
// inertia scale, front and rear downforce, and one unused pair.
static const float sDemoRatingBounds[30] = {
    40.0f,  100.0f, // top speed (m/s)
    150.0f, 550.0f, // acceleration measure
    0.10f,  0.90f,  // peak torque (kN·m)
    50.0f,  500.0f, // peak power (kW)
    0.0f,   3.0f,   // nitrous torque × duration
    150.0f, 720.0f, // score of index 0 and index 10
    5.0f,   40.0f,  // suspension stiffness per tonne
    0.75f,  1.95f,  // tyre grip per tonne
    0.12f,  0.36f,  // brake torque per tonne
    0.9f,   2.0f,   // mass (t)
    0.30f,  0.60f,  // centre-of-mass height (m)
    0.85f,  1.05f,  // yaw inertia scale
    0.0f,   0.08f,  // front downforce
    0.0f,   0.10f,  // rear downforce
    0.0f,   1.0f,   // not used
};

// Reference force curves of classes 0..3: top speed, and the force per tonne at standstill that
// falls linearly to 0 there.
static const float sDemoReferenceCurves[4][2] = {{85.0f, 10.0f}, {78.0f, 8.5f}, {70.0f, 7.0f}, {60.0f, 5.5f}};

CarPerformanceDataDesc BuildDemoCarPerformanceData()
{
    CarPerformanceDataDesc desc;
    PerformanceTables tables;
    FillDemoPerformanceTables(tables);
    for (int c = 0; c < DEMO_CAR_COUNT; c++)
    {
        std::vector<PartSetDesc> sets;
        for (const int *levels : sDemoPartSetLevels)
        {
            CarPerformance performance;
            performance.SetCarType(c);
            PerformanceUpgrades &upgrades = performance.GetUpgrades();
            for (int category = 0; category < NUM_PERFORMANCE_CATEGORIES; category++)
                upgrades.InstallPackage(levels[category], category);
            performance.Update(false, true, false);
            PartSetDesc set;
            set.Score = performance.GetScore();
            memcpy(set.Installed, upgrades.Installed, sizeof(set.Installed));
            sets.push_back(set);
        }
        std::stable_sort(sets.begin(), sets.end(),
                         [](const PartSetDesc &a, const PartSetDesc &b) { return a.Score < b.Score; });
        desc.PartSets.push_back(sets);
    }
    memcpy(desc.RatingBounds, sDemoRatingBounds, sizeof(desc.RatingBounds));
    for (int k = 0; k < 4; k++)
    {
        ReferenceCurveDesc &curve = desc.Curves[k];
        curve.TopSpeed = sDemoReferenceCurves[k][0];
        for (int i = 0; i < 64; i++)
            curve.Values[i] = sDemoReferenceCurves[k][1] * (float)(63 - i) / 63.0f;
    }
    return desc;
}

void AppendDemoPerformanceChunks(ChunkWriter &w)
{
    AppendDemoCareerDatabases(w);
    w.AlignNextPayload(16);
    WriteCarPerformanceDataChunk(w, BuildDemoCarPerformanceData());
}

uint32_t GetDemoPerformancePartLabel(int partId)
{
    return partId >= 0 && partId < 68 ? FEHashFormat("PERF_PART_%d", partId) : 0;
}

std::vector<uint32_t> GetDemoPerformancePartBrands(int partId)
{
    if (partId == 26)
        return {bStringHash("HOSHIRO"), bStringHash("KRONOS"), bStringHash("RAYZEN")};
    if (partId == 48)
        return {bStringHash("TENZO")};
    return {};
}

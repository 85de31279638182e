// Fuzz target: the performance sub-chunks of the career database (packages 0x34A15, tuning-range
// records 0x34A1A). The input is the database container's payload. It is loaded through the
// career database's loader; then every part is installed with its prerequisites, parts are
// chosen for a target, and a small car is computed with every tuning slider, range and display
// conversion the records allow. Damaged records must be left out, never read past.
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/PerformancePackageTable.h"
#include "performance/CarPerformance.h"
#include "performance/CarPhysicsData.h"
#include "performance/PerformanceLinks.h"

#include <cstdlib>
#include <cstring>

// A small rear-wheel-drive car with every upgrade target set.
static CarPhysicsData MakeCar()
{
    CarPhysicsData p;
    std::memset(&p, 0, sizeof(p));
    TuningRecord &b = p.Base;
    b.CentreOfMass[2] = 0.5f;
    for (int w = 0; w < 4; w++)
    {
        b.Wheels[w].Position[0] = w < 2 ? 1.3f : -1.3f;
        b.Wheels[w].Position[1] = w % 2 ? -0.75f : 0.75f;
        b.Wheels[w].Position[2] = 0.3f;
        b.Wheels[w].Radius = 0.32f;
        b.Wheels[w].Index = w;
    }
    for (int a = 0; a < 2; a++)
    {
        b.Tyres[a].GripA = 1.0f;
        b.Tyres[a].GripB = 0.9f;
        b.Suspension[a].SpringRate = 40.0f;
        b.Suspension[a].BumpDamping = 3.0f;
        b.Suspension[a].ReboundDamping = 3.5f;
        b.Suspension[a].AntiRoll = 12.0f;
        p.TyreTargets[a].GripA = 1.3f;
        p.TyreTargets[a].GripB = 1.1f;
        p.SuspensionTargets[a].SpringRate = 55.0f;
        p.SuspensionTargets[a].BumpDamping = 4.0f;
        p.SuspensionTargets[a].ReboundDamping = 4.5f;
        p.SuspensionTargets[a].AntiRoll = 16.0f;
    }
    b.Body.Mass = 1.3f;
    b.Body.Dimensions[0] = 4.4f;
    b.Body.Dimensions[1] = 1.8f;
    b.Body.Dimensions[2] = 1.3f;
    b.Body.YawInertiaScale = 1.0f;
    DrivetrainTuning &d = b.Drivetrain;
    static const float ratios[8] = {-3.2f, 0.0f, 3.3f, 2.1f, 1.55f, 1.2f, 1.0f, 0.85f};
    std::memcpy(d.Ratios, ratios, sizeof(ratios));
    d.GearCount = 6;
    d.FinalDrive[0] = d.FinalDrive[1] = 3.7f;
    d.RearDriveShare = 1.0f;
    d.UpshiftFraction = 0.85f;
    for (int k = 0; k < 3; k++)
    {
        p.DrivetrainOptions[k] = {
            0.9f, 1.0f, {3.8f, 3.8f}, 1.0f, {0, 0, 0}, {-3.2f, 0, 3.2f, 2.0f, 1.5f, 1.2f, 1.0f, 0.8f}};
        p.EcuRpmAdd1[k] = p.EcuRpmAdd2[k] = p.EcuRpmAdd3[k] = 100.0f;
    }
    EngineTuning &e = b.Engine;
    e.IdleRpm = 900.0f;
    e.RedlineRpm = 7000.0f;
    e.MaxRpm = 7500.0f;
    for (int i = 0; i < 9; i++)
    {
        e.Torque[i] = 0.3f;
        e.Turbo[i] = 0.02f;
        p.TurboTarget[i] = 0.08f;
        p.EngineTorqueAdd[i] = 0.04f;
        p.EcuTorqueAdd[i] = 0.02f;
    }
    b.Aero.DragCoefficient = 0.00045f;
    b.Aero.Downforce[0] = 0.1f;
    b.Aero.Downforce[1] = 0.15f;
    b.Brakes.Base = 1.0f;
    b.Brakes.Torque = 3.0f;
    b.Brakes.Balance = 0.4f;
    b.TopSpeedLimit = 155.0f;
    p.WeightMassFactor = 0.9f;
    p.NitrousDurationTarget = 8.0f;
    p.NitrousTorque = 0.3f;
    p.MountHeightChange[0] = p.MountHeightChange[1] = -0.04f;
    p.BrakeBaseTarget = 1.3f;
    return p;
}

static const CarPhysicsData sCar = MakeCar();

static bool LinkCarTypeData(int carType, CarTypePerformanceData *out)
{
    if (carType != 0)
        return false;
    out->Physics = &sCar;
    out->FixedClass = 0;
    out->TopSpeedBonus = 0;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = [] {
        SysSetPrintChannel(PRINT_CH_ALERT, false);
        InstallCareerPerformanceLinks();
        gPerformanceLinks.GetCarTypeData = LinkCarTypeData;
        return true;
    }();
    (void)installed;
    if (size > (1u << 20))
        return 0;
    uint8_t *buffer = (uint8_t *)std::malloc(BCHUNK_HEADER_SIZE + size);
    bChunk *chunk = (bChunk *)buffer;
    chunk->SetID(BCHUNK_CAREER_DATABASE);
    chunk->SetSize((uint32_t)size);
    std::memcpy(buffer + BCHUNK_HEADER_SIZE, data, size);
    CareerDatabase::Load(chunk);

    CarPerformance car;
    car.SetCarType(0);
    PerformanceUpgrades &u = car.GetUpgrades();
    for (int id = -1; id <= NUM_PERFORMANCE_PARTS; id++)
        u.InstallPartById(id, true, true);
    u.IsConsistent(0);
    u.ChoosePartsForTarget(0.5f, nullptr, 0);
    u.InstallPackage(3, -1);
    car.Update(false, true, false);
    CarTuningSettings &s = car.GetTuningSettings();
    float sum = 0.0f;
    for (int setting = 0; setting < TUNING_SETTING_COUNT; setting++)
    {
        for (int point = 0; point < 9; point++)
        {
            float low = 0.0f, high = 0.0f, min = 0.0f, max = 0.0f;
            s.GetAdjustRange(setting, &low, &high, point, true);
            s.GetDisplayRange(setting, &min, &max, point, true);
            sum += low + high + min + max + s.ToDisplay(setting, low, true) + s.GetValue(setting, point, true);
            s.SetValue((low + high) * 0.5f, setting, point, true);
            if (setting < TUNING_SETTING_TORQUE_CURVE)
                break;
        }
    }
    s.GetSliders().SetFraction(1.0f, TUNING_SETTING_TORQUE_CURVE, 4);
    s.GetSliders().SetFraction(-1.0f, TUNING_SETTING_GEAR_1 + 2, 0);
    car.Update(false, true, false);
    if (sum == 12345.678f)
        std::abort(); // keeps the reads

    CareerDatabase::Unload(chunk);
    std::free(buffer);
    return 0;
}

#pragma once
// The car physics data: a block inside each car type record (272 bytes into it) that holds the
// car type's base tuning record and the targets every performance upgrade moves it toward.
// Used in place in the global bundle, so the layout is fixed byte for byte; the targets of the
// drivetrain and ECU levels lie in 64-byte strides that overlap other targets, which is why a
// few of them are reached through accessors.
#include "performance/TuningRecord.h"

#include <cstddef>
#include <cstdint>

struct PerformanceUpgrades;

enum
{
    CAR_PHYSICS_DATA_SIZE = 1548,
    // Where the block and the two single fields the performance model reads lie in a car type
    // record: the block at 272, then the fixed-class flag and the top-speed bonus byte in the
    // reserved bytes right after it.
    CAR_TYPE_PHYSICS_DATA_OFFSET = 272,
    CAR_TYPE_FIXED_CLASS_OFFSET = 1820,
    CAR_TYPE_TOP_SPEED_BONUS_OFFSET = 1824,
};

// The gearbox of one drivetrain level.
struct DrivetrainOption
{
    float UpshiftFraction;
    float GearboxValue;
    float FinalDrive[2];
    float RearDriveShare;
    float Words20[3]; // unused by the option itself (level 3's hold the clutch targets)
    float Ratios[TUNING_NUM_GEAR_RATIOS];
};
static_assert(sizeof(DrivetrainOption) == 64, "stored layout");

struct CarPhysicsData
{
    TuningRecord Base;                     // 0
    uint8_t Reserved688[144];              // 688..831
    float WeightMassFactor;                // 832: mass factor at full level
    float WeightComShift;                  // 836: centre-of-mass x shift at full level
    float WeightYawInertiaTarget;          // 840
    uint32_t Reserved844;
    DrivetrainOption DrivetrainOptions[3]; // 848, 912, 976: levels 1..3
    uint32_t Reserved1040[3];
    float CrankInertiaAdd;                 // 1052
    float EngineTorqueAdd[TUNING_NUM_CURVE_POINTS];   // 1056
    float EngineBrakingAdd[TUNING_NUM_BRAKING_POINTS]; // 1092
    float EcuRpmAdd1[3];                   // 1104: idle, redline, maximum rpm of ECU level 1
    uint32_t Reserved1116[13];
    float EcuRpmAdd2[3];                   // 1168
    uint32_t Reserved1180[13];
    float EcuRpmAdd3[3];                   // 1232
    uint32_t Reserved1244;
    float EcuTorqueAdd[TUNING_NUM_CURVE_POINTS];   // 1248
    float EcuBrakingAdd[TUNING_NUM_BRAKING_POINTS]; // 1284
    float TurboTarget[TUNING_NUM_CURVE_POINTS];    // 1296
    uint32_t Reserved1332[3];
    TyreTuning TyreTargets[2];             // 1344, 1376: floats +0..+16 are targets
    float NitrousDurationTarget;           // 1408
    uint32_t Reserved1412[2];
    float NitrousTorque;                   // 1420
    float AeroAdd1[3];                     // 1424: front, rear downforce and load factor (first part)
    uint32_t Reserved1436;
    float AeroAdd2[3];                     // 1440: the same (second part)
    uint32_t Reserved1452;
    float BrakeTorqueTarget;               // 1456
    float HandbrakeTorqueTarget;           // 1460
    float BrakeBalanceTarget;              // 1464
    float BrakeBaseTarget;                 // 1468 (a suspension target)
    SuspensionTuning SuspensionTargets[2]; // 1472, 1504
    float ComLowering;                     // 1536
    float MountHeightChange[2];            // 1540, 1544: front and rear wheels

    float GetClutchStiffnessTarget() const { return DrivetrainOptions[2].Words20[0]; } // 996
    float GetClutchRateTarget() const { return DrivetrainOptions[2].Words20[2]; }      // 1004
    // The rpm additions (idle, redline, maximum) of ECU level 1..3.
    const float *GetEcuRpmAdd(int level) const;

    // The blend: the base record with the installed parts' categories applied one by one at
    // their levels, which it computes into the upgrades. Unless the parts are current, each
    // category's packages are first re-installed up to its rounded level.
    void BuildTuning(TuningRecord *record, PerformanceUpgrades *upgrades, bool partsAreCurrent) const;
};
static_assert(sizeof(CarPhysicsData) == CAR_PHYSICS_DATA_SIZE, "stored layout");
static_assert(offsetof(CarPhysicsData, WeightMassFactor) == 832, "stored layout");
static_assert(offsetof(CarPhysicsData, DrivetrainOptions) == 848, "stored layout");
static_assert(offsetof(CarPhysicsData, DrivetrainOptions[2].Words20[0]) == 996, "stored layout");
static_assert(offsetof(CarPhysicsData, DrivetrainOptions[2].Words20[2]) == 1004, "stored layout");
static_assert(offsetof(CarPhysicsData, CrankInertiaAdd) == 1052, "stored layout");
static_assert(offsetof(CarPhysicsData, EngineTorqueAdd) == 1056, "stored layout");
static_assert(offsetof(CarPhysicsData, EngineBrakingAdd) == 1092, "stored layout");
static_assert(offsetof(CarPhysicsData, EcuRpmAdd1) == 1104, "stored layout");
static_assert(offsetof(CarPhysicsData, EcuRpmAdd2) == 1168, "stored layout");
static_assert(offsetof(CarPhysicsData, EcuRpmAdd3) == 1232, "stored layout");
static_assert(offsetof(CarPhysicsData, EcuTorqueAdd) == 1248, "stored layout");
static_assert(offsetof(CarPhysicsData, EcuBrakingAdd) == 1284, "stored layout");
static_assert(offsetof(CarPhysicsData, TurboTarget) == 1296, "stored layout");
static_assert(offsetof(CarPhysicsData, TyreTargets) == 1344, "stored layout");
static_assert(offsetof(CarPhysicsData, NitrousDurationTarget) == 1408, "stored layout");
static_assert(offsetof(CarPhysicsData, NitrousTorque) == 1420, "stored layout");
static_assert(offsetof(CarPhysicsData, AeroAdd1) == 1424, "stored layout");
static_assert(offsetof(CarPhysicsData, AeroAdd2) == 1440, "stored layout");
static_assert(offsetof(CarPhysicsData, BrakeTorqueTarget) == 1456, "stored layout");
static_assert(offsetof(CarPhysicsData, BrakeBaseTarget) == 1468, "stored layout");
static_assert(offsetof(CarPhysicsData, SuspensionTargets) == 1472, "stored layout");
static_assert(offsetof(CarPhysicsData, ComLowering) == 1536, "stored layout");
static_assert(offsetof(CarPhysicsData, MountHeightChange) == 1540, "stored layout");

// The race-kind profiles: drift, short track and drag.
enum RaceProfile
{
    RACE_PROFILE_DRIFT = 0,
    RACE_PROFILE_SHORT_TRACK = 1,
    RACE_PROFILE_DRAG = 2,
};

// Applies one race-kind profile, its row chosen by the rear drive share and each factor blended
// by a category level (levels: the ten category levels 0..3). The drift and short-track profiles
// also take the nitrous away.
void ApplyRaceProfile(TuningRecord *record, const float *levels, RaceProfile profile);

// The drive-type records: three rows of 81 floats, row 2 above a rear drive share of 0.8, row 1
// from 0.2 up, row 0 below. Floats 0..14 belong to the drivetrain, then the race-kind profiles
// (22 floats each: 11 low values, 11 high values) at floats 15 (drift), 37 (short track) and
// 59 (drag).
enum
{
    DRIVE_TYPE_RECORD_FLOATS = 81,
    DRIVE_TYPE_FIRST_GEAR_SCALE = 4,  // scales the launch shift point
    DRIVE_TYPE_DRIFT_PROFILE = 15,
    DRIVE_TYPE_SHORT_TRACK_PROFILE = 37,
    DRIVE_TYPE_DRAG_PROFILE = 59,
};
int GetDriveTypeRow(float rearDriveShare);
const float *GetDriveTypeRecord(int row);

/*
 * Checks how a car's base data and its installed upgrades combine into a tuning record, how race
 * profiles then change that record, and how the record is reduced to a checksum. Many cases build
 * a record from demo data through one helper and compare its fields with values worked out from
 * the same data. The checksum cases work with raw byte offsets instead, because the checksum image
 * arranges the fields in another order than the record. The engine curve scan is tested by itself
 * on plain arrays.
 */
#include "performance/TuningRecord.h"

#include "performance/tests/PerformanceTestData.h"
#include "base/StringHash.h"
#include "performance/CarPhysicsData.h"

#include <gtest/gtest.h>

#include <cstddef>

using TuningRecordTest = PerformanceTest;

static const int COUPE = 0;
static const int HATCH = 1;

// A record built from a demo car's data with the upgrades as they stand.
static TuningRecord Build(int carType, PerformanceUpgrades *u)
{
    TuningRecord r;
    // With true the parts in u stay as they are; PartsAreReinstalledUnlessCurrent passes false to
    // have them chosen from the levels. The upgrades go in by pointer because a build may rewrite
    // both.
    BuildDemoCarPhysicsData(carType).BuildTuning(&r, u, true);
    return r;
}

TEST_F(TuningRecordTest, WithoutPartsTheRecordIsTheBase)
{
    for (int car : {COUPE, HATCH})
    {
        SCOPED_TRACE(car);
        const CarPhysicsData data = BuildDemoCarPhysicsData(car);
        PerformanceUpgrades u;
        TuningRecord r = Build(car, &u);
        // The torque carries the turbo curve (the hatch has one at level 0), the inertia is derived.
        for (int i = 0; i < TUNING_NUM_CURVE_POINTS; i++)
            EXPECT_FLOAT_EQ(r.Engine.Torque[i], data.Base.Engine.Torque[i] + data.Base.Engine.Turbo[i]);
        // The expected inertia is that of a solid box with sides x, y and z: about each axis, the
        // mass times the sum of the squares of the other two sides, over 12. These are the coupe's
        // sides, so the hatch skips the two checks that use them.
        const float m = data.Base.Body.Mass, x = 4.4f, y = 1.8f, z = 1.3f;
        if (car == COUPE)
        {
            EXPECT_FLOAT_EQ(r.Body.Inertia[0][0], m * (y * y + z * z) / 12.0f);
            EXPECT_FLOAT_EQ(r.Body.Inertia[2][2], m * (x * x + y * y) / 12.0f);
        }
        EXPECT_FLOAT_EQ(r.Body.Inertia[3][3], 1.0f);
        EXPECT_FLOAT_EQ(r.Body.Inertia[0][1], 0.0f);
        // Everything else byte for byte.
        TuningRecord expected = data.Base;
        // Taking the two derived arrays from the result leaves memcmp to judge only what must come
        // through from the base unchanged. It compares raw bytes, so the reserved words have to
        // match too.
        memcpy(expected.Engine.Torque, r.Engine.Torque, sizeof(r.Engine.Torque));
        memcpy(expected.Body.Inertia, r.Body.Inertia, sizeof(r.Body.Inertia));
        EXPECT_EQ(memcmp(&expected, &r, sizeof(r)), 0);
        for (int c = 0; c < NUM_PERFORMANCE_CATEGORIES; c++)
            EXPECT_EQ(u.Level[c], 0.0f);
    }
    // Any of ECU parts 45, 46, 51 lifts the speed limiter, whatever the ECU level.
    for (int part : {45, 46, 51})
    {
        PerformanceUpgrades u;
        u.Installed[part] = 1;
        EXPECT_EQ(Build(COUPE, &u).TopSpeedLimit, 0.0f) << part;
    }
    PerformanceUpgrades u;
    // An ECU level alone does not lift the limit: the level-1 package contains none of the three
    // parts above, so the limit stays at 155.
    u.InstallPackage(1, PERF_PACKAGE_TYPE_ECU);
    EXPECT_EQ(Build(COUPE, &u).TopSpeedLimit, 155.0f);
}

TEST_F(TuningRecordTest, CategoriesBlendTowardTheirTargets)
{
    const CarPhysicsData data = BuildDemoCarPhysicsData(COUPE);
    const TuningRecord &base = data.Base;
    PerformanceUpgrades u;
    // The -1 installs the package in every category, as the loop over the levels confirms. The
    // levels end near 3 and not exactly on it, so blended fields are compared with a tolerance.
    u.InstallPackage(3, -1);
    const TuningRecord r = Build(COUPE, &u);
    for (int c = 0; c < NUM_PERFORMANCE_CATEGORIES; c++)
        EXPECT_NEAR(u.Level[c], 3.0f, 0.05f) << c;
    // Near full level: the targets, within the few hundredths the stats leave.
    EXPECT_NEAR(r.Body.Mass, base.Body.Mass * data.WeightMassFactor, 0.01f);
    EXPECT_NEAR(r.Body.YawInertiaScale, data.WeightYawInertiaTarget, 0.005f);
    // Gearbox options are chosen by rounded level, not blended: option k belongs to level k + 1,
    // so level 3 takes index 2 as it stands. That is why the tolerance is so tight.
    EXPECT_NEAR(r.Drivetrain.FinalDrive[0], data.DrivetrainOptions[2].FinalDrive[0], 1e-6f);
    EXPECT_NEAR(r.Drivetrain.ClutchRate, data.GetClutchRateTarget(), 0.05f);
    EXPECT_NEAR(r.Nitrous.Duration, data.NitrousDurationTarget, 0.05f);
    EXPECT_EQ(r.Nitrous.Torque, data.NitrousTorque);
    EXPECT_NEAR(r.Engine.RedlineRpm, base.Engine.RedlineRpm + data.EcuRpmAdd3[1], 1e-3f);
    EXPECT_NEAR(r.Engine.Turbo[4], data.TurboTarget[4], 1e-3f);
    // The turbo curve is added as already blended, so the record's own Turbo[4] is used here and
    // not the target.
    EXPECT_NEAR(r.Engine.Torque[4],
                base.Engine.Torque[4] + data.EngineTorqueAdd[4] + data.EcuTorqueAdd[4] + r.Engine.Turbo[4], 2e-3f);
    EXPECT_NEAR(r.Suspension[0].SpringRate, data.SuspensionTargets[0].SpringRate, 0.3f);
    EXPECT_NEAR(r.Wheels[2].Position[2], base.Wheels[2].Position[2] + data.MountHeightChange[1], 1e-3f);
    EXPECT_NEAR(r.CentreOfMass[2], base.CentreOfMass[2] - data.ComLowering, 1e-3f);
    EXPECT_NEAR(r.Brakes.Torque, data.BrakeTorqueTarget, 0.05f);
    EXPECT_NEAR(r.Tyres[1].GripA, data.TyreTargets[1].GripA, 0.01f);
    EXPECT_NEAR(r.Aero.Downforce[1], base.Aero.Downforce[1] + data.AeroAdd1[1] + data.AeroAdd2[1], 0.01f);
    EXPECT_EQ(r.TopSpeedLimit, 0.0f);
}

TEST_F(TuningRecordTest, DrivetrainOptionSetsTheGearCount)
{
    CarPhysicsData data = BuildDemoCarPhysicsData(COUPE);
    // The zero in fourth place ends the gearbox: counting stops there, so the count is 3 although
    // two more ratios follow. All three options get these ratios, so the result does not depend on
    // which one the level selects.
    const float ratios[6] = {3.1f, 2.0f, 1.4f, 0.0f, 1.0f, 0.8f};
    for (int k = 0; k < 3; k++)
        memcpy(data.DrivetrainOptions[k].Ratios + 2, ratios, sizeof(ratios));
    Tables.SetCarType(COUPE, data);
    PerformanceUpgrades u;
    u.InstallPackage(1, PERF_PACKAGE_TYPE_DRIVETRAIN);
    TuningRecord r;
    data.BuildTuning(&r, &u, true);
    EXPECT_EQ(r.Drivetrain.GearCount, 3);
    EXPECT_FLOAT_EQ(r.Drivetrain.Ratios[4], 1.4f);
    // A level that rounds to 0 keeps the base gearbox.
    PerformanceUpgrades none;
    // The record still holds three gears from the first build, so a count of 6 also shows that a
    // build overwrites what was there.
    data.BuildTuning(&r, &none, true);
    EXPECT_EQ(r.Drivetrain.GearCount, 6);
}

TEST_F(TuningRecordTest, PartsAreReinstalledUnlessCurrent)
{
    PerformanceUpgrades u;
    u.Level[PERF_PACKAGE_TYPE_BRAKES] = 2.4f; // rounds to 2
    TuningRecord r;
    // With false the parts follow the level: 2.4 rounds to 2, package 2 is installed, and the
    // level is then worked out again from the parts, which gives about 2.01 instead of 2.4.
    BuildDemoCarPhysicsData(COUPE).BuildTuning(&r, &u, false);
    EXPECT_TRUE(u.IsPackageInstalled(PERF_PACKAGE_TYPE_BRAKES, 2));
    EXPECT_FALSE(u.IsPartInstalled(43));
    EXPECT_NEAR(u.Level[PERF_PACKAGE_TYPE_BRAKES], 2.01f, 0.01f);
}

TEST_F(TuningRecordTest, RaceProfiles)
{
    PerformanceUpgrades u;
    u.InstallPackage(1, PERF_PACKAGE_TYPE_NOS);
    const TuningRecord front = Build(HATCH, &u); // front-wheel drive: row 0
    // Without a duration above 0 here, the zero expected after the drift profile would prove
    // nothing.
    ASSERT_GT(front.Nitrous.Duration, 0.0f);

    // A profile edits the record in place, so each one gets its own copy of the same starting
    // record.
    TuningRecord drift = front;
    ApplyRaceProfile(&drift, u.Level, RACE_PROFILE_DRIFT);
    EXPECT_FLOAT_EQ(drift.Drivetrain.RearDriveShare, front.Drivetrain.RearDriveShare + 0.15f);
    EXPECT_EQ(drift.Nitrous.Duration, 0.0f);
    EXPECT_FLOAT_EQ(drift.Body.YawInertiaScale, front.Body.YawInertiaScale * 0.95f);
    EXPECT_FLOAT_EQ(drift.Tyres[0].GripA, front.Tyres[0].GripA * 0.95f);

    TuningRecord drag = front;
    ApplyRaceProfile(&drag, u.Level, RACE_PROFILE_DRAG);
    EXPECT_EQ(drag.Nitrous.Duration, front.Nitrous.Duration);
    EXPECT_FLOAT_EQ(drag.Aero.Downforce[0], front.Aero.Downforce[0] * 1.2f);
    EXPECT_FLOAT_EQ(drag.Body.Mass, front.Body.Mass * 0.95f);
    // The inertia has to be rebuilt from the reduced mass; left alone it would still describe the
    // heavier car. The hatch's y and z sides are 1.7 and 1.4.
    EXPECT_FLOAT_EQ(drag.Body.Inertia[0][0], drag.Body.Mass * (1.7f * 1.7f + 1.4f * 1.4f) / 12.0f);

    // Short track on a rear-wheel-drive car (row 2) at full aero: the high values.
    PerformanceUpgrades full;
    full.InstallPackage(3, -1);
    const TuningRecord rear = Build(COUPE, &full);
    TuningRecord shortTrack = rear;
    ApplyRaceProfile(&shortTrack, full.Level, RACE_PROFILE_SHORT_TRACK);
    // The level over 3 gives a share that blends the factor from 1.35 to 1.6: level 0 gives 1.35,
    // level 3 gives 1.6. The real level is used because it is only close to 3.
    const float aeroLevel = full.Level[PERF_PACKAGE_TYPE_AERO] / 3.0f;
    EXPECT_FLOAT_EQ(shortTrack.Aero.Downforce[1], rear.Aero.Downforce[1] * (1.35f + (1.6f - 1.35f) * aeroLevel));
    EXPECT_EQ(shortTrack.Nitrous.Duration, 0.0f);
    // Whatever the profile does to these two fields, the centre of mass may not sink below 0 and
    // the brake balance may not pass 1.
    EXPECT_GE(shortTrack.CentreOfMass[2], 0.0f);
    EXPECT_LE(shortTrack.Brakes.Balance, 1.0f);
}

TEST_F(TuningRecordTest, EnginePeaksAndTurboCeiling)
{
    EngineTuning e = BuildDemoCarPhysicsData(HATCH).Base.Engine;
    EXPECT_FLOAT_EQ(e.GetPeakValue(), 0.045f);
    // The peak is taken from the turbo points and starts at 0, so a curve that is negative
    // throughout gives 0 and not -1.
    for (float &t : e.Turbo)
        t = -1.0f;
    EXPECT_EQ(e.GetPeakValue(), 0.0f);

    // A curve rising to its last point: the scan stops short of the maximum rpm.
    const float rising[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    float rpm = -1.0f;
    // Samples lie 50 rpm apart and the maximum itself is left out, so the last one is at 4950. The
    // curve climbs 8 over 4000 rpm, or 0.1 per sample, which makes the value there 8.9.
    float peak = FindEngineCurvePeak(rising, 1000.0f, 5000.0f, false, &rpm);
    EXPECT_FLOAT_EQ(rpm, 4950.0f);
    EXPECT_FLOAT_EQ(peak, 9.0f - 50.0f * 8.0f / 4000.0f);
    // A flat curve: the first maximum wins; nothing above 0 gives rpm 0.
    const float flat[9] = {2, 2, 2, 2, 2, 2, 2, 2, 2};
    // Only a strictly greater value replaces the peak, so on a flat curve the first sample, at
    // idle, keeps it.
    FindEngineCurvePeak(flat, 1000.0f, 5000.0f, false, &rpm);
    EXPECT_FLOAT_EQ(rpm, 1000.0f);
    const float zero[9] = {};
    // No sample exceeds the starting peak of 0. The rpm left at 1000 by the previous call must
    // still be overwritten with 0.
    EXPECT_EQ(FindEngineCurvePeak(zero, 1000.0f, 5000.0f, true, &rpm), 0.0f);
    EXPECT_EQ(rpm, 0.0f);
    // A maximum below idle leaves no sample to scan, and the rpm pointer may be null.
    EXPECT_EQ(FindEngineCurvePeak(flat, 5000.0f, 1000.0f, true, nullptr), 0.0f);
}

// A range wider than any engine runs, or one where 50 rpm no longer moves the float, is scanned
// for a bounded number of steps only.
TEST_F(TuningRecordTest, ADamagedEngineRangeIsScannedOnlyAsFarAsAnyEngineRuns)
{
    const float rising[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const struct
    {
        // PeakRpm is the last sample visited, since the curve rises: sample n lies at idle + 50n,
        // and n ends at the step cap minus 1. At 3e9 neighbouring floats are 256 apart, so adding
        // 50 changes nothing and the sample stays at idle.
        float Idle, Max, PeakRpm;
    } cases[] = {
        {1000.0f, 1e9f, 1000.0f + (ENGINE_CURVE_MAX_STEPS - 1) * 50.0f},
        {1000.0f, 2e6f, 1000.0f + (ENGINE_CURVE_MAX_STEPS - 1) * 50.0f},
        {3e9f, 4e9f, 3e9f}, // idle + 50 rounds back to idle: only the cap ends the walk
    };
    for (const auto &c : cases)
    {
        float rpm = -1.0f;
        EXPECT_GT(FindEngineCurvePeak(rising, c.Idle, c.Max, false, &rpm), 0.0f) << c.Max;
        EXPECT_FLOAT_EQ(rpm, c.PeakRpm) << c.Max;
    }
}

// The checksum image word of each field: (record offset, image offset).
struct ChecksumPlace
{
    int Record;
    int Image;
};
// Runs such as the curves are given by their first and last word. The two curves at 512 and 548
// interleave in the image: point k of the first lands at 224 + 8k, so its last, 544, goes to 288.
// A wheel takes 48 bytes in the record but 32 in the image, so 16, 64 and 160 go to 416, 448 and
// 512.
static const ChecksumPlace kChecksumPlaces[] = {
    {620, 0},   {608, 4},   {612, 8},   {616, 12},  {288, 16},  {292, 20},  {296, 24},  {304, 28},
    {336, 52},  {344, 60},  {352, 64},  {272, 68},  {276, 72},  {284, 80},  {0, 84},    {8, 92},
    {628, 96},  {636, 100}, {632, 104}, {648, 108}, {652, 112}, {656, 116}, {624, 120}, {640, 124},
    {644, 128}, {432, 132}, {448, 148}, {452, 152}, {460, 160}, {464, 164}, {492, 192}, {496, 196},
    {508, 208}, {584, 212}, {592, 220}, {512, 224}, {548, 228}, {516, 232}, {544, 288}, {580, 292},
    {680, 300}, {684, 304}, {672, 308}, {368, 312}, {396, 340}, {224, 344}, {216, 348}, {212, 352},
    {208, 356}, {220, 360}, {400, 364}, {428, 392}, {256, 396}, {240, 408}, {252, 412}, {16, 416},
    {32, 428},  {48, 436},  {36, 440},  {44, 444},  {64, 448},  {160, 512}, {188, 540},
};

TEST_F(TuningRecordTest, ChecksumImagePlacesEveryField)
{
    TuningRecord r;
    memset(&r, 0, sizeof(r));
    uint8_t image[TUNING_RECORD_SIZE];
    for (const ChecksumPlace &p : kChecksumPlaces)
    {
        SCOPED_TRACE(testing::Message() << "record " << p.Record);
        // One float is set at a time in a record that is otherwise zero, so a single non-zero
        // image word proves that the field lands in its place and nowhere else.
        TuningRecord moved = r;
        const float value = -1.5f;
        memcpy((uint8_t *)&moved + p.Record, &value, 4);
        BuildTuningChecksumImage(moved, image);
        int32_t word;
        memcpy(&word, image + p.Image, 4);
        EXPECT_EQ(word, -98304); // -1.5 as 16.16, toward zero
        int nonzero = 0;
        for (int i = 0; i < TUNING_RECORD_SIZE; i += 4)
        {
            int32_t w;
            memcpy(&w, image + i, 4);
            nonzero += w != 0;
        }
        EXPECT_EQ(nonzero, 1);
    }
    // The integer fields go in by their value.
    TuningRecord ints = r;
    // Integers are scaled by 65536 like the floats, so 6 becomes 393216; copying their bits would
    // leave a plain 6.
    ints.Drivetrain.GearCount = 6;
    ints.Nitrous.Charges = -2;
    ints.Wheels[3].Index = 3;
    BuildTuningChecksumImage(ints, image);
    int32_t word;
    memcpy(&word, image + 156, 4);
    EXPECT_EQ(word, 6 * 65536);
    memcpy(&word, image + 296, 4);
    EXPECT_EQ(word, -2 * 65536);
    // The wheels start at 416, three wheels of 32 bytes come before the last one, and the index
    // sits 16 bytes into a wheel.
    memcpy(&word, image + 416 + 96 + 16, 4);
    EXPECT_EQ(word, 3 * 65536);
}

TEST_F(TuningRecordTest, ChecksumIgnoresReservedWordsAndTinyChanges)
{
    PerformanceUpgrades u;
    const TuningRecord r = Build(COUPE, &u);
    const uint32_t sum = TuningChecksum(r);
    uint8_t image[TUNING_RECORD_SIZE];
    BuildTuningChecksumImage(r, image);
    // The CRC runs over the image and not over the record, so whatever the image leaves out cannot
    // change the sum.
    EXPECT_EQ(sum, bCrc32(image, TUNING_RECORD_SIZE, 0xFFFFFFFFu));

    TuningRecord reserved = r;
    reserved.Reserved12 = 0xDEADBEEF;
    reserved.Reserved660[1] = 7;
    reserved.Wheels[1].Reserved36[0] = 9;
    reserved.Engine.Reserved[2] = 3;
    EXPECT_EQ(TuningChecksum(reserved), sum);

    TuningRecord tiny = r;
    tiny.Body.Mass = 2.0f;
    TuningRecord tinier = tiny;
    // One unit of 16.16 is 1/65536. Half a unit is cut off, so both masses become 131072; the
    // 1/32768 used below is two units and gives 131074.
    tinier.Body.Mass = 2.0f + 1.0f / 131072.0f;
    EXPECT_EQ(TuningChecksum(tinier), TuningChecksum(tiny));
    tinier.Body.Mass = 2.0f + 1.0f / 32768.0f;
    EXPECT_NE(TuningChecksum(tinier), TuningChecksum(tiny));
}

#include "performance/PerformanceUpgrades.h"

#include "performance/tests/PerformanceTestData.h"

#include "base/core/tests/AlertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using PerformanceUpgradesTest = PerformanceTest;

TEST_F(PerformanceUpgradesTest, CategoryLevelFromTheStats)
{
    struct Case
    {
        int Category;
        std::vector<PerformancePartDesc> Parts;
        float Mean;
        float Level;
    };
    // One package per case in a category of its own stat count; every part installed.
    const Case cases[] = {
        // Three stats with a mean inside 0..1: nothing clamped, even the stat above 1.
        {PERF_PACKAGE_TYPE_DRIVETRAIN, {TestPerformancePart(6, 1.2f, 0.3f, 0.0f)}, 0.5f, 1.5f},
        // One stat summing to 1.4: clamped to 1.
        {PERF_PACKAGE_TYPE_ENGINE, {TestPerformancePart(15, 0.9f), TestPerformancePart(16, 0.5f)}, 1.0f, 3.0f},
        // Unset contributions (-1) add nothing.
        {PERF_PACKAGE_TYPE_AERO, {TestPerformancePart(56, 0.4f, -1.0f), TestPerformancePart(57, -1.0f, 0.2f)}, 0.3f,
         0.9f},
        // A mean below 0 clamps every stat to 0.
        {PERF_PACKAGE_TYPE_SUSPENSION, {TestPerformancePart(31, -0.5f, 0.2f, 0.0f)}, 0.2f / 3.0f, 0.2f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Category);
        Tables.SetPackages({TestPerformancePackage(c.Category, 1, c.Parts)});
        PerformanceUpgrades u;
        EXPECT_GT(u.InstallPackage(1, c.Category), 0);
        float stats[4];
        EXPECT_NEAR(u.ComputeCategoryLevel(c.Category, GetPerformanceCategoryStatCount(c.Category), stats), c.Mean,
                    1e-6f);
        EXPECT_NEAR(u.Level[c.Category], c.Level, 1e-6f);
        EXPECT_EQ(u.GetLevel(c.Category), (int)(c.Level + 0.5f));
    }
    // The stats themselves: the drivetrain's keep 1.2.
    Tables.SetPackages({TestPerformancePackage(1, 1, {TestPerformancePart(6, 1.2f, 0.3f, 0.0f)})});
    PerformanceUpgrades u;
    u.InstallPackage(1, 1);
    float stats[3];
    u.ComputeCategoryLevel(1, 3, stats);
    EXPECT_FLOAT_EQ(stats[0], 1.2f);
    EXPECT_FLOAT_EQ(stats[1], 0.3f);
}

TEST_F(PerformanceUpgradesTest, InstallPackageLeavesExactlyTheLevelsAsked)
{
    PerformanceUpgrades u;
    u.InstallPackage(3, PERF_PACKAGE_TYPE_TURBO);
    EXPECT_EQ(u.InstallPackage(2, PERF_PACKAGE_TYPE_TURBO), 4);
    for (int part = 0; part < NUM_PERFORMANCE_PARTS; part++)
        EXPECT_EQ(u.IsPartInstalled(part), part >= 25 && part <= 28) << part;
    EXPECT_TRUE(u.IsPackageInstalled(PERF_PACKAGE_TYPE_TURBO, 2));
    EXPECT_FALSE(u.IsPackageInstalled(PERF_PACKAGE_TYPE_TURBO, 3));
    EXPECT_TRUE(u.IsPackageInstalled(PERF_PACKAGE_TYPE_TURBO, 4)); // no such package

    // All categories, then one cleared.
    EXPECT_GT(u.InstallPackage(3, -1), 60);
    EXPECT_EQ(u.ClearCategory(PERF_PACKAGE_TYPE_AERO), 12);
    EXPECT_FALSE(u.IsPartInstalled(67));
    EXPECT_TRUE(u.IsPartInstalled(55));
}

TEST_F(PerformanceUpgradesTest, RemovalListsAndPrerequisites)
{
    PerformanceUpgrades u;
    // Nitrous part 13 replaces part 12.
    EXPECT_EQ(u.InstallPartById(12, true, false), 1);
    EXPECT_EQ(u.InstallPartById(12, true, false), 0);
    EXPECT_EQ(u.InstallPartById(13, true, false), 1);
    EXPECT_FALSE(u.IsPartInstalled(12));
    EXPECT_TRUE(u.IsPartInstalled(13));
    EXPECT_TRUE(u.IsConsistent(0));

    // Turbo part 30 needs part 28: refused without it, installed with it and counted.
    EXPECT_EQ(u.InstallPartById(30, true, false), 0);
    EXPECT_FALSE(u.IsPartInstalled(30));
    EXPECT_EQ(u.InstallPartById(30, true, true), 2);
    EXPECT_TRUE(u.IsPartInstalled(28));
    EXPECT_TRUE(u.IsPartInstalled(30));
    EXPECT_EQ(u.InstallPartById(30, false, false), 1);
    EXPECT_EQ(u.InstallPartById(30, false, false), 0);
    EXPECT_EQ(u.InstallPartById(99, true, true), 0);  // no such id
    EXPECT_EQ(u.InstallPartById(-1, false, true), 0);

    // Both removed and removing installed: inconsistent; so are too many fixed flags.
    u.Installed[12] = 1;
    EXPECT_FALSE(u.IsConsistent(0));
    u.Installed[12] = 0;
    u.FixedFlags[3] = 1;
    EXPECT_FALSE(u.IsConsistent(0));
    EXPECT_TRUE(u.IsConsistent(1));
}

TEST_F(PerformanceUpgradesTest, PrerequisiteCyclesInstallEachPartOnce)
{
    // 1 needs 2, 2 needs 3, 3 needs 1 and 2: a cycle the walk must leave.
    PerformancePartDesc a = TestPerformancePart(1, 0.1f), b = TestPerformancePart(2, 0.1f),
                        c = TestPerformancePart(3, 0.1f);
    a.Prerequisites[0] = 2;
    b.Prerequisites[0] = 3;
    c.Prerequisites[0] = 1;
    c.Prerequisites[1] = 2;
    Tables.SetPackages({TestPerformancePackage(0, 1, {a, b, c})});
    PerformanceUpgrades u;
    EXPECT_EQ(u.InstallPartById(1, true, true), 3);
    for (int part : {1, 2, 3})
        EXPECT_TRUE(u.IsPartInstalled(part)) << part;
    // Without the prerequisites flag, a package of such parts installs nothing that lacks one.
    PerformanceUpgrades v;
    EXPECT_EQ(v.InstallPackage(1, 0), 0);
}

TEST_F(PerformanceUpgradesTest, PackAndUnpackAreExact)
{
    PerformanceUpgrades u;
    u.InstallPackage(2, -1);
    u.Installed[67] = 1;
    u.Installed[0] = 0;
    PerformanceUpgradesPacked packed;
    memset(packed.Bytes, 0xEE, sizeof(packed.Bytes));
    u.Pack(packed, 0x01020304);
    EXPECT_EQ(packed.Bytes[0], 0x04);
    EXPECT_EQ(packed.Bytes[3], 0x01);
    EXPECT_EQ(packed.Bytes[4], 0xEE); // not written by packing
    EXPECT_EQ(packed.Bytes[13] & 0x0F, 0); // parts 68..71 do not exist
    EXPECT_EQ(packed.Bytes[5] & 0x80, 0);  // part 0
    EXPECT_EQ(packed.Bytes[13] & 0x10, 0x10); // part 67

    PerformanceUpgrades back;
    back.Installed[40] = 1;
    back.Installed[66] = 1;
    back.Unpack(packed.Bytes);
    EXPECT_EQ(memcmp(back.Installed, u.Installed, sizeof(u.Installed)), 0);

    packed.Clear();
    EXPECT_EQ(packed.Bytes[0], 0);
    EXPECT_EQ(packed.Bytes[4], 0xEE);
    back.Unpack(packed.Bytes);
    for (int part = 0; part < NUM_PERFORMANCE_PARTS; part++)
        EXPECT_FALSE(back.IsPartInstalled(part));
}

TEST_F(PerformanceUpgradesTest, FindPartAndChoosePartsForTarget)
{
    PerformanceUpgrades u;
    const int turbo = PERF_PACKAGE_TYPE_TURBO;
    ASSERT_NE(u.FindPart(1, &turbo, 1, true), nullptr);
    EXPECT_EQ(u.FindPart(1, &turbo, 1, true)->Id, 26);  // 0.15
    EXPECT_EQ(u.FindPart(1, &turbo, 1, false)->Id, 25); // 0.18
    EXPECT_EQ(u.FindPart(0, &turbo, 1, false)->Id, 25); // over levels 1..3
    u.InstallPackage(3, turbo);
    EXPECT_EQ(u.FindPart(0, &turbo, 1, false), nullptr);

    // A target of 0 leaves the category empty.
    const int aero = PERF_PACKAGE_TYPE_AERO;
    u.InstallPackage(3, aero);
    EXPECT_FLOAT_EQ(u.ChoosePartsForTarget(0.0f, &aero, 1), 0.0f);
    for (int part = 56; part <= 67; part++)
        EXPECT_FALSE(u.IsPartInstalled(part)) << part;

    // Half way: the chosen parts come within 0.05 of it, or as near as the parts allow.
    const int categories[2] = {PERF_PACKAGE_TYPE_ENGINE, PERF_PACKAGE_TYPE_WEIGHT_REDUCTION};
    float achieved = u.ChoosePartsForTarget(0.5f, categories, 2);
    EXPECT_NEAR(achieved, 0.5f, 0.05f);
    for (int c : categories)
        EXPECT_NEAR(u.ComputeCategoryLevel(c), 0.5f, 0.05f);
    // All ten at full.
    EXPECT_NEAR(u.ChoosePartsForTarget(1.0f, nullptr, 0), 1.0f, 0.05f);
}

// Two parts that each remove the other would bring every pass back to a set it
// has held: the choice stops there, says so, and keeps the nearer of the sets.
TEST_F(PerformanceUpgradesTest, PartsThatRemoveEachOtherEndTheChoice)
{
    AlertCapture alerts;
    PerformancePartDesc high = TestPerformancePart(15, 0.9f);
    PerformancePartDesc low = TestPerformancePart(16, 0.1f);
    high.Removes[0] = 16;
    low.Removes[0] = 15;
    Tables.SetPackages({TestPerformancePackage(PERF_PACKAGE_TYPE_ENGINE, 1, {high, low})});
    PerformanceUpgrades u;
    const int engine = PERF_PACKAGE_TYPE_ENGINE;
    const float achieved = u.ChoosePartsForTarget(0.5f, &engine, 1);
    const std::string &said = alerts.Get();
    EXPECT_NEAR(std::fabs(achieved - 0.5f), 0.4f, 1e-5f) << "either part alone is 0.4 from the target";
    EXPECT_NE(u.IsPartInstalled(15), u.IsPartInstalled(16)) << "never both";
    EXPECT_NE(said.find("the parts of category 3 level 1 remove each other"), std::string::npos) << said;
}

TEST_F(PerformanceUpgradesTest, WithoutTheCareerDatabaseNothingInstalls)
{
    ResetPerformanceLinks();
    PerformanceUpgrades u;
    EXPECT_EQ(u.InstallPackage(3, -1), 0);
    EXPECT_EQ(u.InstallPartById(12, true, true), 0);
    EXPECT_TRUE(u.IsPackageInstalled(4, 2));
    EXPECT_FLOAT_EQ(u.ComputeCategoryLevel(4), 0.0f);
    EXPECT_EQ(u.GetLevel(4), 0);
}

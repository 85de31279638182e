/*
 * Checks that FindUnusableCarPhysicsField accepts sound car physics data and names the field that
 * makes damaged data unusable. Demo records go through the check untouched and must give a null
 * result. Then a table of cases each spoils one value in a new copy of car 0, and the returned
 * text must match the field name in the table.
 */
#include "performance/CarPhysicsCheck.h"

#include "tools/DemoPerformanceData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

// Every demo car passes; a car with one damaged value is refused by that value's field.
TEST(CarPhysicsCheckTest, ADamagedValueIsNamedByItsField)
{
    // With no demo cars the loop below would run zero times and prove nothing.
    ASSERT_GT(GetDemoPerformanceCarCount(), 0);
    for (int car = 0; car < GetDemoPerformanceCarCount(); car++)
        EXPECT_EQ(FindUnusableCarPhysicsField(BuildDemoCarPhysicsData(car)), nullptr) << car;

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char *Field;
        // Some lambdas capture nan or inf, so a plain function pointer could not hold them.
        std::function<void(CarPhysicsData &)> Damage;
    };
    // A wheel is named with its index, as in Base.Wheels[2].Radius, while damage to one entry of
    // Torque, Ratios, Dimensions, TurboTarget or MountHeightChange is reported under the whole
    // array's name.
    const Case cases[] = {
        {"Base.Body.Mass", [&](CarPhysicsData &p) { p.Base.Body.Mass = nan; }},
        {"Base.Body.Mass", [](CarPhysicsData &p) { p.Base.Body.Mass = 0.0f; }},
        {"Base.Body.Mass", [](CarPhysicsData &p) { p.Base.Body.Mass = -1.3f; }},
        {"Base.Body.Dimensions", [](CarPhysicsData &p) { p.Base.Body.Dimensions[2] = 0.0f; }},
        {"Base.Body.YawInertiaScale", [](CarPhysicsData &p) { p.Base.Body.YawInertiaScale = -1.0f; }},
        {"Base.Wheels[2].Radius", [](CarPhysicsData &p) { p.Base.Wheels[2].Radius = 0.0f; }},
        {"Base.Engine.CrankInertia", [](CarPhysicsData &p) { p.Base.Engine.CrankInertia = 0.0f; }},
        {"Base.Engine.Torque", [&](CarPhysicsData &p) { p.Base.Engine.Torque[4] = inf; }},
        {"Base.Drivetrain.Ratios", [](CarPhysicsData &p) { p.Base.Drivetrain.Ratios[2] = 0.0f; }},
        {"Base.Drivetrain.Ratios", [](CarPhysicsData &p) { p.Base.Drivetrain.Ratios[3] = -2.0f; }},
        {"Base.Drivetrain.GearCount", [](CarPhysicsData &p) { p.Base.Drivetrain.GearCount = 0; }},
        {"Base.Drivetrain.GearCount", [](CarPhysicsData &p) { p.Base.Drivetrain.GearCount = 7; }},
        {"TurboTarget", [&](CarPhysicsData &p) { p.TurboTarget[8] = -inf; }},
        {"MountHeightChange", [&](CarPhysicsData &p) { p.MountHeightChange[1] = nan; }},
    };
    for (const Case &c : cases)
    {
        // Each case starts from a new record; otherwise damage from an earlier case could be the
        // one reported.
        CarPhysicsData p = BuildDemoCarPhysicsData(0);
        c.Damage(p);
        const char *field = FindUnusableCarPhysicsField(p);
        ASSERT_NE(field, nullptr) << c.Field;
        EXPECT_STREQ(field, c.Field);
    }
    // The reverse ratio is negative and neutral is 0 in sound data.
    CarPhysicsData p = BuildDemoCarPhysicsData(0);
    // Ratios 0 and 1 therefore have to be exempt from the rule that refuses 0 and -2 in entries 2
    // and 3 above.
    EXPECT_LT(p.Base.Drivetrain.Ratios[0], 0.0f);
    EXPECT_EQ(p.Base.Drivetrain.Ratios[1], 0.0f);
    EXPECT_EQ(FindUnusableCarPhysicsField(p), nullptr);
}

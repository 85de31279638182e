// Whether two computed tuning records match, field group by field group.
#include "performance/TuningRecordCompare.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TuningRecordCompareTest, EveryGroupDecidesAndWheelPositionsHaveATolerance)
{
    TuningRecord a;
    // Starting from zero bytes means each non-zero value assigned in the cases below is a real
    // difference.
    memset(&a, 0, sizeof(a));
    // Two values are non-zero so that equality is not tested on blank records alone.
    a.Wheels[2].Position[1] = 0.75f;
    a.Engine.Torque[4] = 0.3f;
    const TuningRecord b = a;
    EXPECT_EQ(RideRecordsEqual(a, b), 1);

    struct Case
    {
        const char *What;
        // The lambdas capture nothing, so they convert to a plain function pointer.
        void (*Change)(TuningRecord &r);
        int Equal;
    };
    // Only the wheel position is tried with a small change that must pass: 0.75 + 0.0005 still
    // matches, 0.75 + 0.01 does not. Reserved words may differ freely, and one differing value in
    // another listed group makes the records unequal.
    const Case cases[] = {
        {"wheel within 0.001", [](TuningRecord &r) { r.Wheels[2].Position[1] += 0.0005f; }, 1},
        {"wheel beyond 0.001", [](TuningRecord &r) { r.Wheels[2].Position[1] += 0.01f; }, 0},
        {"wheel radius", [](TuningRecord &r) { r.Wheels[0].Radius = 0.3f; }, 0},
        {"tyre grip", [](TuningRecord &r) { r.Tyres[1].GripB = 1.0f; }, 0},
        {"suspension", [](TuningRecord &r) { r.Suspension[0].VisualCompression = 0.1f; }, 0},
        {"body inertia", [](TuningRecord &r) { r.Body.Inertia[3][3] = 1.0f; }, 0},
        {"gear ratio", [](TuningRecord &r) { r.Drivetrain.Ratios[7] = 0.8f; }, 0},
        {"gear count", [](TuningRecord &r) { r.Drivetrain.GearCount = 5; }, 0},
        {"turbo curve", [](TuningRecord &r) { r.Engine.Turbo[8] = 0.1f; }, 0},
        {"braking point", [](TuningRecord &r) { r.Engine.Braking[2] = 0.1f; }, 0},
        {"downforce", [](TuningRecord &r) { r.Aero.Downforce[1] = 0.2f; }, 0},
        {"brake balance", [](TuningRecord &r) { r.Brakes.Balance = 0.4f; }, 0},
        {"top speed", [](TuningRecord &r) { r.TopSpeedLimit = 150.0f; }, 0},
        {"nitrous charges", [](TuningRecord &r) { r.Nitrous.Charges = 2; }, 0},
        {"reserved words", [](TuningRecord &r) { r.Reserved660[1] = 7; }, 1},
    };
    for (const Case &c : cases)
    {
        // A new copy per case keeps the named change the only difference, so a result of 0 can be
        // put down to that field.
        TuningRecord changed = b;
        c.Change(changed);
        EXPECT_EQ(RideRecordsEqual(a, changed), c.Equal) << c.What;
    }
    // The group comparisons are also called directly. Both a and b still hold their starting
    // values here, since the cases changed only copies.
    EXPECT_TRUE(CurveEqual(a.Engine.Torque, b.Engine.Torque));
    EXPECT_TRUE(EngineTuningEqual(a.Engine, b.Engine));
    EXPECT_TRUE(DrivetrainTuningEqual(a.Drivetrain, b.Drivetrain));
    EXPECT_TRUE(SuspensionTuningEqual(a.Suspension[1], b.Suspension[1]));
}

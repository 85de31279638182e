// The racing actions' updates: Drive at offset takes hold of its place near
// the target car and lets go only well beyond it.
#include "ai/actions/RacingActions.h"
#include "ai/tests/actions/ActionTestSupport.h"
#include "race/world/Car.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

class RacingActionStepTest : public ActionTest
{
  protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        LoadRoad();
    }
};

TEST_F(RacingActionStepTest, DriveAtOffsetEngagesWithin30MetresAndLetsGoBeyond50)
{
    Car *own = Racer(20, 0.0f, 1.5f, 20.0f);
    Car *target = Racer(21, 40.0f, 1.5f, 20.0f);
    // The place is 10 m behind the target: d = gap - 10.
    AIActionDriveAtOffset action(300, -1.0f, target, -10.0f, 0.0f);
    DrivingInformation *info = Look(own);
    const struct
    {
        float Gap;
        int Engaged;
    } rows[] = {
        {70.0f, 0},  // d = 60: too far to take hold
        {45.0f, 0},  // d = 35: still not within 30
        {39.0f, 1},  // d = 29: engaged
        {55.0f, 1},  // d = 45: held on the way out
        {60.0f, 1},  // d = 50: not beyond 50 yet
        {61.0f, 0},  // d = 51: let go
        {45.0f, 0},  // d = 35: not taken again above 30
        {-19.0f, 1}, // d = -29: the target behind counts by distance
        {-45.0f, 0}, // d = -55: beyond 50 behind
    };
    for (const auto &row : rows)
    {
        MoveBody(target, bVector3(row.Gap, 1.5f, 0.0f), bVector3(20.0f, 0.0f, 0.0f));
        Refresh(info);
        ASSERT_NE(info->GetEntryOf(target), nullptr) << row.Gap;
        action.Update(info);
        EXPECT_EQ(action.Engaged, row.Engaged) << "gap " << row.Gap;
        if (row.Engaged)
        {
            EXPECT_EQ(action.UseRouteSpeed, 0) << "an engaged car matches the target's speed";
        }
        else
        {
            EXPECT_EQ(action.UseRouteSpeed, 1) << "a free car drives by the route";
        }
    }
    // A target gone from the table releases the hold.
    MoveBody(target, bVector3(39.0f, 1.5f, 0.0f), bVector3(20.0f, 0.0f, 0.0f));
    Refresh(info);
    action.Update(info);
    ASSERT_EQ(action.Engaged, 1);
    info->ClearNearby();
    action.Update(info);
    EXPECT_EQ(action.Engaged, 0);
}

} // namespace
} // namespace aitest

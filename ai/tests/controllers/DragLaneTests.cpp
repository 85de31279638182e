// The drag controller's lanes: a lane request moves the car's choice one
// lane at a time while the route allows each change, and the range of lanes
// being left clears once the car sits within 0.5 m of its new lane.
#include "ai/controllers/DragController.h"
#include "ai/route/FuturePoints.h"
#include "ai/tests/AITestSupport.h"
#include "base/bRandom.h"
#include "race/world/Car.h"
#include "race/world/World.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

class DragLaneTest : public AITest
{
  protected:
    // A straight road along +x with lane slots 2 to 5 at 1.5, 4.5, 7.5 and
    // 10.5 m right of the centre, those present marked.
    void LoadStrip(const uint8_t present[4])
    {
        RoadDesc road = StraightRoad(1, bVector2(-100.0f, 0.0f), bVector2(1.0f, 0.0f), 60);
        for (int k = 0; k < 4; k++)
            road.Lanes[0][k] = present[k];
        for (RoadSegmentDesc &s : road.Segments)
        {
            s.LeftHalfWidth = s.RightHalfWidth = 12.0f;
            s.LaneOffsets = {0.0f, 0.0f, 1.5f, 4.5f, 7.5f, 10.5f, 0.0f, 0.0f, 0.0f, 0.0f};
            s.LaneSpeeds = {30, 30, 30, 30, 30, 30, 0, 0, 0, 0};
        }
        FlatTrackDesc desc;
        desc.Roads.Roads = {road};
        LoadTrack(desc);
    }

    // A drag racer on the lane's line, its route ahead laid.
    DragController *RacerOnLane(float lateral)
    {
        TheRaceParameters.DragRace = 1;
        Car *car = AddCar(10, DRIVER_KIND_RACER, 0.0f, -lateral, CONTROLLER_KIND_DRAG);
        GetWorld()->RebuildCarArray();
        DragController *c = static_cast<DragController *>(GetAIController(car));
        EXPECT_NE(c, nullptr);
        if (c == nullptr) return nullptr;
        c->ResnapRoadSegment(false);
        EXPECT_TRUE(c->UpdateDrivingInformation());
        return c;
    }
};

TEST_F(DragLaneTest, ALaneRequestMovesLaneByLaneWhileEachChangeIsAllowed)
{
    const struct
    {
        uint8_t Present[4];
        int Shift, Reached;
        bool Moved;
    } rows[] = {
        {{1, 1, 1, 1}, 4, 5, true},   // every lane there: to the last
        {{1, 1, 1, 0}, 4, 4, true},   // lane 5 missing: stops at 4
        {{1, 1, 0, 1}, 4, 3, true},   // lane 4 missing: never jumps it to 5
        {{1, 1, 1, 1}, 1, 3, true},   // one lane asked, one lane moved
        {{1, 1, 1, 1}, -4, 2, false}, // no lane below the first
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.Shift << " " << row.Reached);
        RemakeWorld(B_RANDOM_DEFAULT_SEED);
        LoadStrip(row.Present);
        DragController *c = RacerOnLane(1.5f);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ShiftLanes(row.Shift), row.Moved);
        EXPECT_EQ(c->DrivingInfo.Choice.Line, row.Reached);
        EXPECT_EQ(c->DrivingInfo.Choice.Offset, 0.0f);
    }
}

TEST_F(DragLaneTest, TheRangeBeingLeftClearsWithinHalfAMetreOfTheNewLane)
{
    const uint8_t present[4] = {1, 1, 1, 1};
    LoadStrip(present);
    DragController *c = RacerOnLane(1.5f);
    ASSERT_NE(c, nullptr);
    Car *car = c->Owner;
    c->RequestLaneChange(DRAG_LANE_RIGHT);
    c->Update(0.01f);
    EXPECT_EQ(c->Changing, 1);
    EXPECT_EQ(c->LaneProgress[0], 2);
    EXPECT_EQ(c->LaneProgress[1], 2) << "lane 2 is being left";
    EXPECT_EQ(c->DrivingInfo.Choice.Line, 5);
    c->ReleaseLaneChange();
    // Halfway to lane 3 and 0.8 m off lane 5's line: the range stays.
    for (float lateral : {3.0f, 9.7f})
    {
        MoveBody(car, bVector3(car->Body.position.x, -lateral, 0.0f), car->Body.velocity);
        c->Update(0.01f);
        EXPECT_EQ(c->LaneProgress[0], 2) << lateral;
    }
    MoveBody(car, bVector3(car->Body.position.x, -10.2f, 0.0f), car->Body.velocity);
    c->Update(0.01f);
    EXPECT_EQ(c->LaneProgress[0], 255);
    EXPECT_EQ(c->LaneProgress[1], 255);
    EXPECT_EQ(c->Changing, 0);
}

}  // namespace
}  // namespace aitest

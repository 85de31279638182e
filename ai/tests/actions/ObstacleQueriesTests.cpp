// The geometric queries of the obstacle tests: the contact time of two moving
// boxes, the crossing of two segments, the gap and time to one avoidable
// along a car's heading, and the first obstacle in a car's corridor among the
// nearby cars of its driving information.
#include "ai/actions/DrivingInformation.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/tests/AITestSupport.h"
#include "race/world/Avoidable.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

MovingBox Box(float x, float y, float vx, float halfLength, float halfWidth)
{
    MovingBox b;
    b.Centre = bVector2(x, y);
    b.Axes[0] = bVector2(1.0f, 0.0f);
    b.Axes[1] = bVector2(0.0f, 1.0f);
    b.HalfExtents[0] = halfLength;
    b.HalfExtents[1] = halfWidth;
    b.Velocity = bVector2(vx, 0.0f);
    return b;
}

TEST(BoxContactTime, BoxesMeetWhenTheirGapClosesAndOverlappingOnesPartAtOnce)
{
    // 18 m between the faces, closing at 10 m/s.
    EXPECT_NEAR(BoxContactTime(Box(0, 0, 5, 1, 1), Box(20, 0, -5, 1, 1)), 1.8f, 1e-4f);
    // Overlapping and separating: touching now.
    EXPECT_EQ(BoxContactTime(Box(0, 0, -1, 1, 1), Box(1, 0, 1, 1, 1)), 0.0f);
    // Moving apart, or passing side by side 5 m apart: never.
    EXPECT_EQ(BoxContactTime(Box(0, 0, -5, 1, 1), Box(20, 0, 5, 1, 1)), NO_OBSTACLE);
    EXPECT_EQ(BoxContactTime(Box(0, 0, 5, 1, 1), Box(20, 5, -5, 1, 1)), NO_OBSTACLE);
    // A box turned a quarter turn presents its length across.
    MovingBox turned = Box(10, 0, 0, 2, 0.5f);
    turned.Axes[0] = bVector2(0.0f, 1.0f);
    turned.Axes[1] = bVector2(-1.0f, 0.0f);
    EXPECT_NEAR(BoxContactTime(Box(0, 0, 1, 1, 1), turned), 8.5f, 1e-4f);
}

TEST(SegmentsIntersect, CrossingSegmentsMeetAndParallelOnesNever)
{
    bVector2 p;
    EXPECT_TRUE(SegmentsIntersect(bVector2(0, 0), bVector2(10, 0), bVector2(4, -5), bVector2(4, 5), &p));
    EXPECT_NEAR(p.x, 4.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_FALSE(SegmentsIntersect(bVector2(0, 0), bVector2(10, 0), bVector2(12, -5), bVector2(12, 5), &p))
        << "beyond the end";
    p = bVector2(7, 7);
    EXPECT_FALSE(SegmentsIntersect(bVector2(0, 0), bVector2(10, 0), bVector2(2, 0), bVector2(8, 0), &p))
        << "collinear and overlapping";
    EXPECT_EQ(p, bVector2(0, 0));
    EXPECT_FALSE(SegmentsIntersect(bVector2(0, 0), bVector2(10, 0), bVector2(0, 1), bVector2(10, 1), &p));
}

class ObstacleQueriesTest : public AITest
{
  protected:
    // A car's half-length and half-width.
    static void Halves(const Car *car, float *length, float *width)
    {
        bVector3 min, max;
        car->GetLocalBounds(&min, &max);
        *length = (max.x - min.x) * 0.5f;
        *width = (max.y - min.y) * 0.5f;
    }

    // A nearby entry of a car at a route distance and racing-line lateral.
    static NearbyCar Entry(const Car *car, float route, float lateral, float along)
    {
        NearbyCar e{};
        Halves(car, &e.HalfLength, &e.HalfWidth);
        e.RouteDistance = route;
        e.Laterals[0] = lateral;
        e.Along = along;
        e.AvoidableId = (int16_t)car->AvoidableRecord->Id;
        return e;
    }
};

TEST_F(ObstacleQueriesTest, TheGapToAnAvoidableIsTakenAlongTheCarsCorridor)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *ahead = AddCar(2, DRIVER_KIND_RACER, 30, 0.5f, CONTROLLER_KIND_NULL);
    float length, width;
    Halves(car, &length, &width);
    MoveBody(car, bVector3(0, 0, 0), bVector3(10, 0, 0));
    MoveBody(ahead, bVector3(30, 0.5f, 0), bVector3(4, 0, 0));
    float gap, time;
    GapToAvoidable(ahead->AvoidableRecord, car, &gap, &time);
    EXPECT_NEAR(gap, 30.0f - 2.0f * length, 1e-3f);
    EXPECT_NEAR(time, gap / 6.0f, 1e-3f) << "gained on at 6 m/s";

    // At rest: no time; behind the car or far to its side: no gap.
    MoveBody(car, bVector3(0, 0, 0), bVector3(0, 0, 0));
    GapToAvoidable(ahead->AvoidableRecord, car, &gap, &time);
    EXPECT_LT(gap, NO_OBSTACLE);
    EXPECT_EQ(time, NO_OBSTACLE);
    MoveBody(car, bVector3(0, 0, 0), bVector3(10, 0, 0));
    for (const bVector3 &p : {bVector3(-10, 0, 0), bVector3(30, 6, 0)})
    {
        MoveBody(ahead, p, bVector3(0, 0, 0));
        GapToAvoidable(ahead->AvoidableRecord, car, &gap, &time);
        EXPECT_EQ(gap, NO_OBSTACLE) << p.x << ", " << p.y;
        EXPECT_EQ(time, NO_OBSTACLE);
    }
}

TEST_F(ObstacleQueriesTest, TheFirstObstacleAheadInTheCorridorIsFound)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *far = AddCar(2, DRIVER_KIND_RACER, 60, 0, CONTROLLER_KIND_NULL);
    Car *aside = AddCar(3, DRIVER_KIND_RACER, 20, 8, CONTROLLER_KIND_NULL);
    Car *near = AddCar(4, DRIVER_KIND_RACER, 12, 0, CONTROLLER_KIND_NULL);
    MoveBody(car, bVector3(0, 0, 0), bVector3(20, 0, 0));
    MoveBody(near, bVector3(12, 0, 0), bVector3(25, 0, 0));
    DrivingInformation info(car);
    // Ahead the furthest first, then the car's own entry.
    info.Nearby[0] = Entry(far, 60, 0, -10.0f);
    info.Nearby[1] = Entry(aside, 20, 8, -20.0f);
    info.Nearby[2] = Entry(near, 12, 0, 5.0f);
    info.Nearby[3] = Entry(car, 0, 0, 0.0f);
    info.NearbyCount = 4;
    info.OwnIndex = 3;
    float time, gap;
    // Beyond the near distance the car pulling away is passed over for the closing one.
    EXPECT_EQ(FindObstacleAhead(DRIVING_LINE_RACING, 0.0f, 3.0f, info, &time, &gap), far->AvoidableRecord);
    EXPECT_GT(time, 0.0f);
    EXPECT_LT(time, NO_OBSTACLE);
    // Within the near distance it is taken at once with time 0, though it pulls away.
    EXPECT_EQ(FindObstacleAhead(DRIVING_LINE_RACING, 0.0f, 15.0f, info, &time, &gap), near->AvoidableRecord);
    EXPECT_EQ(time, 0.0f);
    // Out of the corridor of the lateral asked: none.
    EXPECT_EQ(FindObstacleAhead(DRIVING_LINE_RACING, -30.0f, 15.0f, info, &time, &gap), nullptr);
    EXPECT_EQ(time, NO_OBSTACLE);
    EXPECT_EQ(gap, NO_OBSTACLE);
    // Without an own entry nothing is looked for.
    info.OwnIndex = NEARBY_NO_ENTRY;
    EXPECT_EQ(FindObstacleAhead(DRIVING_LINE_RACING, 0.0f, 15.0f, info, &time, &gap), nullptr);
}

TEST_F(AITest, ACarThatAcceleratesHarderThanItsTargetCatchesItSooner)
{
    Car *self = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *ahead = AddCar(2, DRIVER_KIND_RACER, 15, 0, CONTROLLER_KIND_NULL);
    ASSERT_NE(ahead->AvoidableRecord, nullptr);
    const struct
    {
        float Own, Target;
        bool Caught;
    } rows[] = {{4.0f, 0.0f, true}, {0.0f, 4.0f, false}, {0.0f, 0.0f, false}};
    for (const auto &row : rows)
    {
        MoveBody(self, bVector3(0, 0, 0), bVector3(10, 0, 0));
        MoveBody(ahead, bVector3(15, 0, 0), bVector3(10, 0, 0));
        self->Body.acceleration = bVector3(row.Own, 0, 0);
        ahead->Body.acceleration = bVector3(row.Target, 0, 0);
        // 12 m ahead at the same speed: 3 s of 4 m/s² more make up 18 m.
        EXPECT_EQ(CanCatch(ahead->AvoidableRecord, self, 12.0f, 0.0f), row.Caught) << row.Own << " vs " << row.Target;
    }
}

} // namespace
} // namespace aitest

// The drive target's queries: the straight target, the current point found
// once a tick, the lateral offset, the point ahead and the acceptance of
// appended points.
#include "control/DriveTarget.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"

#include <gtest/gtest.h>

namespace
{

DriveTarget Line(std::initializer_list<bVector3> points)
{
    DriveTarget t;
    t.Clear();
    for (const bVector3 &p : points)
        EXPECT_TRUE(t.AddPoint(p, 1, 2, 3, false, nullptr));
    return t;
}

TEST(DriveTarget, AStraightTargetFromACarAtRestPointsAlongItsHeading)
{
    gWorldTime.Ticks4000 = 12000;
    DriveTarget t;
    t.Clear();
    t.FromChoice = 1;
    const int north = 0x4000;
    BuildStraightTarget(&t, 125.0f, bVector3(0, 0, 0), bVector3(10, 20, 0), north);
    ASSERT_EQ(t.Count, 5);
    for (int k = 0; k < 5; k++)
    {
        EXPECT_NEAR(t.Points[k].x, 10.0f, 1e-4f) << k;
        EXPECT_NEAR(t.Points[k].y, 20.0f + 25.0f * (float)k, 1e-3f) << k;
        EXPECT_EQ(t.RoadNumbers[k], DRIVE_TARGET_NO_ROAD);
        EXPECT_EQ(t.LaneCodes[k], DRIVE_TARGET_NO_LINE);
    }
    EXPECT_NEAR(t.Length, 100.0f, 1e-3f);
    EXPECT_EQ(t.ClearedTime, 12000);
    EXPECT_EQ(t.FromChoice, 0);

    // A velocity of 1 m/s or more gives the direction instead of the heading.
    BuildStraightTarget(&t, 50.0f, bVector3(3, 0, 0), bVector3(0, 0, 0), north);
    EXPECT_NEAR(t.Points[4].x, 40.0f, 1e-4f);
    EXPECT_NEAR(t.Points[4].y, 0.0f, 1e-4f);
}

TEST(DriveTarget, TheCurrentPointIsFoundOnceATick)
{
    DriveTarget t = Line({bVector3(0, 0, 0), bVector3(10, 0, 0), bVector3(20, 0, 0)});
    gWorldTime.Ticks4000 = 40000;
    EXPECT_EQ(t.FindCurrentPoint(bVector3(5, 0, 0), bVector3(1, 0, 0)), 1);
    EXPECT_EQ(t.FindCurrentPoint(bVector3(15, 0, 0), bVector3(1, 0, 0)), 1) << "cached within the tick";
    gWorldTime.Ticks4000 += 67;
    EXPECT_EQ(t.FindCurrentPoint(bVector3(15, 0, 0), bVector3(1, 0, 0)), 2);
    gWorldTime.Ticks4000 += 67;
    EXPECT_EQ(t.FindCurrentPoint(bVector3(25, 0, 0), bVector3(1, 0, 0)), 2) << "none ahead: the last";
    gWorldTime.Ticks4000 += 67;
    EXPECT_EQ(t.FindCurrentPoint(bVector3(5, 0, 0), bVector3(-1, 0, 0)), 0);
    DriveTarget empty;
    empty.Clear();
    EXPECT_EQ(empty.FindCurrentPoint(bVector3(0, 0, 0), bVector3(1, 0, 0)), 0);
}

TEST(DriveTarget, LateralOffsetIsSignedAlongThePathAndPlainForOnePoint)
{
    DriveTarget empty;
    empty.Clear();
    EXPECT_EQ(empty.GetLateralOffset(bVector3(3, 4, 0)), 0.0f);

    for (const bVector3 &p : {bVector3(3, 4, 0), bVector3(-3, -4, 0), bVector3(0, 0, 0)})
    {
        DriveTarget one = Line({bVector3(0, 0, 0)});
        EXPECT_GE(one.GetLateralOffset(p), 0.0f);
        EXPECT_NEAR(one.GetLateralOffset(p), bLength(p), 1e-5f);
    }

    // Along +x then turning to +y: right of the path is -y on the first leg, +x on the second.
    DriveTarget bend = Line({bVector3(0, 0, 0), bVector3(10, 0, 0), bVector3(10, 10, 0)});
    EXPECT_NEAR(bend.GetLateralOffset(bVector3(5, -2, 0)), 2.0f, 1e-5f);
    EXPECT_NEAR(bend.GetLateralOffset(bVector3(5, -3, 0)), 3.0f, 1e-5f);
    EXPECT_NEAR(bend.GetLateralOffset(bVector3(12, 5, 0)), 2.0f, 1e-5f) << "past the bend: the second leg";
    EXPECT_NEAR(bend.GetLateralOffset(bVector3(5, 3, 0)), -5.0f, 1e-5f) << "ahead of the second leg's start";
}

TEST(DriveTarget, ThePointAheadWalksThePathWithItsBends)
{
    gWorldTime.Ticks4000 = 80000;
    const bVector3 car(0, 0, 0), velocity(1, 0, 0);
    bVector3 out;
    DriveTarget empty;
    empty.Clear();
    EXPECT_EQ(empty.GetPointAhead(car, velocity, 5.0f, 1.0f, &out), -1);
    EXPECT_EQ(out, car);

    DriveTarget one = Line({bVector3(0, 10, 0)});
    EXPECT_EQ(one.GetPointAhead(car, velocity, 4.0f, 1.0f, &out), 0);
    EXPECT_NEAR(out.y, 4.0f, 1e-5f);

    DriveTarget straight = Line({bVector3(10, 0, 0), bVector3(20, 0, 0), bVector3(30, 0, 0)});
    EXPECT_EQ(straight.GetPointAhead(car, velocity, 5.0f, 1.0f, &out), -1) << "on the leg from the car";
    EXPECT_NEAR(out.x, 5.0f, 1e-5f);
    EXPECT_EQ(straight.GetPointAhead(car, velocity, 25.0f, 1.0f, &out), 1);
    EXPECT_NEAR(out.x, 25.0f, 1e-4f);
    EXPECT_EQ(straight.GetPointAhead(car, velocity, 40.0f, 1.0f, &out), 2) << "past the end the last leg goes on";
    EXPECT_NEAR(out.x, 40.0f, 1e-4f);

    // A right-angle bend adds its detour (10 + 10 - 14.14) x the weight.
    DriveTarget bend = Line({bVector3(10, 0, 0), bVector3(10, 10, 0)});
    const float detour = 20.0f - bSqrt(200.0f);
    bend.GetPointAhead(car, velocity, 10.0f + (10.0f + detour) * 0.5f, 1.0f, &out);
    EXPECT_NEAR(out.y, 5.0f, 1e-3f);
    gWorldTime.Ticks4000 += 67;
    bend.GetPointAhead(car, velocity, 10.0f + (10.0f + 7.0f * detour) * 0.5f, 7.0f, &out);
    EXPECT_NEAR(out.y, 5.0f, 1e-3f) << "weighted 7 early in the race";
}

TEST(DriveTarget, AppendedPointsAreTestedAgainstTheCarAndTheLastLeg)
{
    const DriveTargetCar car = {bVector3(0, 0, 0), bVector3(1, 0, 0)};
    DriveTarget t;
    t.Clear();
    EXPECT_FALSE(t.AddPoint(bVector3(0.5f, 0, 0), 0, 0, 0, true, &car)) << "closer than 1 m";
    EXPECT_FALSE(t.AddPoint(bVector3(-10, 0, 0), 0, 0, 0, true, &car)) << "10 m behind";
    EXPECT_TRUE(t.AddPoint(bVector3(-25, 0, 0), 0, 0, 0, true, &car)) << "more than 20 m away";
    t.Clear();
    t.NearFirstPoint = 1;
    EXPECT_TRUE(t.AddPoint(bVector3(-10, 0, 0), 0, 0, 0, true, &car)) << "8 m with the near-first-point flag";
    EXPECT_EQ(t.NearFirstPoint, 0);
    EXPECT_FALSE(t.AddPoint(bVector3(0, 5, 0), 0, 0, 0, true, &car)) << "back toward the car within 20 m";
    EXPECT_TRUE(t.AddPoint(bVector3(-20, 0, 0), 0, 0, 0, true, &car));
    EXPECT_FALSE(t.AddPoint(bVector3(-15, 0, 0), 0, 0, 0, true, &car)) << "turning back on the last leg";
    EXPECT_TRUE(t.AddPoint(bVector3(-15, 0, 0), 0, 0, 0, false, &car)) << "without the check";
    EXPECT_EQ(t.Count, 3);
    EXPECT_NEAR(t.Length, 15.0f, 1e-5f);
    for (int i = 3; i < DRIVE_TARGET_MAX_POINTS; i++)
        EXPECT_TRUE(t.AddPoint(bVector3(10.0f * (float)i, 50, 0), 0, 0, 0, false, nullptr));
    EXPECT_FALSE(t.AddPoint(bVector3(500, 0, 0), 0, 0, 0, false, nullptr)) << "full";
}

} // namespace

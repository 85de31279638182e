// The drive target's queries: the straight target, the current point found
// once a tick, the lateral offset, the point ahead and the acceptance of
// appended points.
#include "control/DriveTarget.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"

#include <gtest/gtest.h>

namespace
{

// Builds a target from literal points, giving each one road 1, segment 2 and lane code 3. With no
// car and no direction check, a point is refused only when it lies closer than 1 m to the one
// before or the target is full. A refusal is reported as a failure, but the shorter target is
// still returned.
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
    // Set beforehand so that the 0 expected at the end shows that building a straight target
    // clears it.
    t.FromChoice = 1;
    const int north = 0x4000;
    // The zero direction is shorter than 1, so the heading decides: 0x4000 is a quarter of the
    // 16-bit circle, which is +y here. The spacing is 125 x 0.2 = 25 m.
    BuildStraightTarget(&t, 125.0f, bVector3(0, 0, 0), bVector3(10, 20, 0), north);
    ASSERT_EQ(t.Count, 5);
    for (int k = 0; k < 5; k++)
    {
        EXPECT_NEAR(t.Points[k].x, 10.0f, 1e-4f) << k;
        EXPECT_NEAR(t.Points[k].y, 20.0f + 25.0f * (float)k, 1e-3f) << k;
        EXPECT_EQ(t.RoadNumbers[k], DRIVE_TARGET_NO_ROAD);
        EXPECT_EQ(t.LaneCodes[k], DRIVE_TARGET_NO_LINE);
    }
    // The first point is the start itself, so five points make only four legs: 4 x 25 = 100 m, not
    // the 125 m asked for.
    EXPECT_NEAR(t.Length, 100.0f, 1e-3f);
    EXPECT_EQ(t.ClearedTime, 12000);
    EXPECT_EQ(t.FromChoice, 0);

    // A velocity of 1 m/s or more gives the direction instead of the heading.
    BuildStraightTarget(&t, 50.0f, bVector3(3, 0, 0), bVector3(0, 0, 0), north);
    // The spacing is now 50 x 0.2 = 10 m, so the fifth point is at 4 x 10 = 40. The direction's
    // length of 3 does not stretch it. The target was not cleared in between, because building
    // restarts it.
    EXPECT_NEAR(t.Points[4].x, 40.0f, 1e-4f);
    EXPECT_NEAR(t.Points[4].y, 0.0f, 1e-4f);
}

TEST(DriveTarget, TheCurrentPointIsFoundOnceATick)
{
    DriveTarget t = Line({bVector3(0, 0, 0), bVector3(10, 0, 0), bVector3(20, 0, 0)});
    gWorldTime.Ticks4000 = 40000;
    // From x = 5 the offsets along +x are -5, 5 and 15, so index 1 is the first one ahead.
    EXPECT_EQ(t.FindCurrentPoint(bVector3(5, 0, 0), bVector3(1, 0, 0)), 1);
    EXPECT_EQ(t.FindCurrentPoint(bVector3(15, 0, 0), bVector3(1, 0, 0)), 1) << "cached within the tick";
    // Only a changed world time makes the search run again. Without this step the next call would
    // still return 1, although the point at x = 10 is now behind.
    gWorldTime.Ticks4000 += 67;
    EXPECT_EQ(t.FindCurrentPoint(bVector3(15, 0, 0), bVector3(1, 0, 0)), 2);
    gWorldTime.Ticks4000 += 67;
    EXPECT_EQ(t.FindCurrentPoint(bVector3(25, 0, 0), bVector3(1, 0, 0)), 2) << "none ahead: the last";
    gWorldTime.Ticks4000 += 67;
    // The search starts over from the first point, so the index can also go back: facing -x from x
    // = 5, the point at 0 has the offset -5 and a positive dot product.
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

    // A single point has no leg to give a side, so opposite positions such as (3, 4) and (-3, -4)
    // both give +5.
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
    // The position is 3 m left of the first leg, but at y = 3 it is already past the second leg's
    // start in that leg's direction. The second leg is therefore used, and x = 5 is 5 m to the
    // left of x = 10.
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
    // Without points the output is still written, with the car's own position, so a caller can use
    // it even when the index is -1.
    EXPECT_EQ(out, car);

    DriveTarget one = Line({bVector3(0, 10, 0)});
    // The point is square to the velocity, so its dot product is 0 and it does not count as ahead;
    // it is used as the last point. The result lies 4 m along the line from the car to it, and a
    // lone point gives index 0 here, not -1.
    EXPECT_EQ(one.GetPointAhead(car, velocity, 4.0f, 1.0f, &out), 0);
    EXPECT_NEAR(out.y, 4.0f, 1e-5f);

    DriveTarget straight = Line({bVector3(10, 0, 0), bVector3(20, 0, 0), bVector3(30, 0, 0)});
    EXPECT_EQ(straight.GetPointAhead(car, velocity, 5.0f, 1.0f, &out), -1) << "on the leg from the car";
    EXPECT_NEAR(out.x, 5.0f, 1e-5f);
    // 10 m to the first point, 10 m to the second and 5 m on the leg after it: the leg starts at
    // index 1 and x is 25.
    EXPECT_EQ(straight.GetPointAhead(car, velocity, 25.0f, 1.0f, &out), 1);
    EXPECT_NEAR(out.x, 25.0f, 1e-4f);
    // The path ends 30 m from the car; the other 10 m continue in the direction of the last leg.
    EXPECT_EQ(straight.GetPointAhead(car, velocity, 40.0f, 1.0f, &out), 2) << "past the end the last leg goes on";
    EXPECT_NEAR(out.x, 40.0f, 1e-4f);

    // A right-angle bend adds its detour (10 + 10 - 14.14) x the weight.
    DriveTarget bend = Line({bVector3(10, 0, 0), bVector3(10, 10, 0)});
    // Going by way of the first point takes 10 + 10 m, while the straight line from the car to the
    // second is 14.14 m, so the detour is about 5.86 m.
    const float detour = 20.0f - bSqrt(200.0f);
    // The detour lengthens the leg after the bend: it counts as 10 + 5.86 = 15.86 m. At t = 10 +
    // 7.93 the point is halfway along that leg, at y = 5. With weight 7 the same leg counts as
    // about 51 m, so t has to be about 35.5 to reach the same place.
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
    // Also behind the car, but 25 m is over the 20 m limit, and distance alone is enough for a
    // first point.
    EXPECT_TRUE(t.AddPoint(bVector3(-25, 0, 0), 0, 0, 0, true, &car)) << "more than 20 m away";
    // The target has to be empty again, since the rule about the car's distance applies to a first
    // point only.
    t.Clear();
    t.NearFirstPoint = 1;
    EXPECT_TRUE(t.AddPoint(bVector3(-10, 0, 0), 0, 0, 0, true, &car)) << "8 m with the near-first-point flag";
    // The flag serves one first point: accepting it clears the flag.
    EXPECT_EQ(t.NearFirstPoint, 0);
    // With one point stored, the last leg is the one from the car to it, along -x. The step (10,
    // 5) runs against that and is about 11.2 m long, inside the 20 m in which direction is
    // checked.
    EXPECT_FALSE(t.AddPoint(bVector3(0, 5, 0), 0, 0, 0, true, &car)) << "back toward the car within 20 m";
    EXPECT_TRUE(t.AddPoint(bVector3(-20, 0, 0), 0, 0, 0, true, &car));
    EXPECT_FALSE(t.AddPoint(bVector3(-15, 0, 0), 0, 0, 0, true, &car)) << "turning back on the last leg";
    EXPECT_TRUE(t.AddPoint(bVector3(-15, 0, 0), 0, 0, 0, false, &car)) << "without the check";
    EXPECT_EQ(t.Count, 3);
    // The legs are -10 to -20 and back to -15, 10 + 5 = 15 m. The way from the car to the first
    // point is not counted.
    EXPECT_NEAR(t.Length, 15.0f, 1e-5f);
    // Seventeen more points, indices 3 to 19, fill the target to its 20. The next one is far from
    // the last and has no direction check, so only the full target can refuse it.
    for (int i = 3; i < DRIVE_TARGET_MAX_POINTS; i++)
        EXPECT_TRUE(t.AddPoint(bVector3(10.0f * (float)i, 50, 0), 0, 0, 0, false, nullptr));
    EXPECT_FALSE(t.AddPoint(bVector3(500, 0, 0), 0, 0, 0, false, nullptr)) << "full";
}

TEST(DriveTarget, PointAtClampsItsFractionToThePoints)
{
    DriveTarget t = Line({bVector3(0, 0, 0), bVector3(10, 0, 0), bVector3(10, 20, 0)});
    // The fraction counts points, not metres: 0.25 is a quarter of the 10 m leg, x = 2.5, and 1.5
    // is half of the 20 m leg, y = 10. Values below 0 or above 2 give the end points, and 2.0
    // itself must work although no point follows it.
    const struct
    {
        float Fraction;
        bVector3 Expected;
    } cases[] = {{-3.0f, bVector3(0, 0, 0)}, {0.0f, bVector3(0, 0, 0)}, {0.25f, bVector3(2.5f, 0, 0)},
                 {1.5f, bVector3(10, 10, 0)}, {2.0f, bVector3(10, 20, 0)}, {7.5f, bVector3(10, 20, 0)}};
    for (const auto &c : cases)
    {
        const bVector3 p = t.PointAt(c.Fraction);
        EXPECT_NEAR(p.x, c.Expected.x, 1e-5f) << c.Fraction;
        EXPECT_NEAR(p.y, c.Expected.y, 1e-5f) << c.Fraction;
    }
    DriveTarget empty;
    empty.Clear();
    EXPECT_EQ(empty.PointAt(1.0f), bVector3(0, 0, 0));
}

TEST(DriveTarget, RespacingPlacesThreeOrMorePointsEvenlyAlongThePath)
{
    // One and two points stay where they are.
    DriveTarget one = Line({bVector3(3, 4, 0)});
    DriveTarget two = Line({bVector3(0, 0, 0), bVector3(7, 0, 0)});
    one.Respace();
    two.Respace();
    EXPECT_EQ(one.Points[0], bVector3(3, 4, 0));
    EXPECT_EQ(two.Points[1], bVector3(7, 0, 0));

    // Legs of 2, 8 and 20 m: four points every 10 m of the 30 m path.
    gWorldTime.Ticks4000 = 90000;
    DriveTarget t = Line({bVector3(0, 0, 0), bVector3(2, 0, 0), bVector3(10, 0, 0), bVector3(10, 20, 0)});
    // Stamps the current point with the tick 90000, so that the 0 expected below proves that
    // respacing dropped it.
    t.FindCurrentPoint(bVector3(-1, 0, 0), bVector3(1, 0, 0));
    t.Respace();
    // The three gaps share 30 m. The mark at 10 m falls on the corner, after the legs of 2 and 8
    // m, and the mark at 20 m lies 10 m up the last leg. Both ends stay in place.
    const bVector3 expected[4] = {bVector3(0, 0, 0), bVector3(10, 0, 0), bVector3(10, 10, 0), bVector3(10, 20, 0)};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_NEAR(t.Points[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(t.Points[i].y, expected[i].y, 1e-4f) << i;
    }
    EXPECT_EQ(t.NextPointTime, 0) << "the current point is found again";
    EXPECT_EQ(t.RoadNumbers[2], 1) << "the road positions stay";
}

TEST(DriveTarget, DroppingLeadingPointsMovesTheRestDown)
{
    DriveTarget t = Line({bVector3(0, 0, 0), bVector3(10, 0, 0), bVector3(20, 0, 0), bVector3(30, 0, 0)});
    // Marks one point's lane code, to show that the road data moves down together with its point.
    t.LaneCodes[2] = 7;
    t.NextPoint = 3;
    t.DropLeading(4, true);
    EXPECT_EQ(t.Count, 4) << "not below the count: nothing";
    t.DropLeading(2, false);
    EXPECT_EQ(t.Count, 2);
    EXPECT_EQ(t.Points[0], bVector3(20, 0, 0));
    EXPECT_EQ(t.LaneCodes[0], 7);
    // The current point was index 3; with two points gone the same point is index 1.
    EXPECT_EQ(t.NextPoint, 1);
    EXPECT_NEAR(t.Length, 30.0f, 1e-5f) << "not recomputed";
    t.DropLeading(1, true);
    EXPECT_EQ(t.NextPoint, 0);
    // One point is left and so no leg, which makes the recomputed length 0.
    EXPECT_EQ(t.Length, 0.0f);
}

TEST(DriveTarget, ARestartKeepsOnlyThePathAheadOfABuiltTarget)
{
    gWorldTime.Ticks4000 = 123456;
    const bVector3 car(15, 0, 0), velocity(10, 0, 0);
    // Gives each case its own target, because a restart changes the target in place. Both flags
    // are set so that the checks can tell which of them a restart clears.
    auto built = []() {
        DriveTarget t = Line({bVector3(0, 0, 0), bVector3(10, 0, 0), bVector3(20, 0, 0), bVector3(30, 0, 0),
                              bVector3(40, 0, 0), bVector3(50, 0, 0), bVector3(60, 0, 0)});
        t.FromChoice = 1;
        t.NearFirstPoint = 1;
        return t;
    };
    // Keeping nothing, or a target not built from a choice, empties it.
    const struct
    {
        // 0.0005 m is above 0 but still counts as keeping nothing. The last case has a good
        // distance and is emptied only because its built flag is 0.
        float Keep;
        uint8_t Built;
    } emptying[] = {{0.0f, 1}, {-5.0f, 1}, {0.0005f, 1}, {30.0f, 0}};
    for (const auto &c : emptying)
    {
        DriveTarget t = built();
        t.FromChoice = c.Built;
        t.Restart(car, velocity, c.Keep);
        EXPECT_EQ(t.Count, 0) << c.Keep;
        EXPECT_EQ(t.Length, 0.0f);
        EXPECT_EQ(t.ClearedTime, 123456);
        EXPECT_EQ(t.FromChoice, 0);
        EXPECT_EQ(t.NearFirstPoint, 0);
    }

    // 30 m kept: from the point at 20 m to the one 35 m on (5 m to it, then 10 m legs).
    DriveTarget t = built();
    // From x = 15 the points at 20, 30, 40 and 50 are 5, 15, 25 and 35 m along the path. 35 is the
    // first to reach 30 m, so the point at 50 is kept and the one at 60 cut.
    t.Restart(car, velocity, 30.0f);
    ASSERT_EQ(t.Count, 4);
    EXPECT_EQ(t.Points[0], bVector3(20, 0, 0));
    EXPECT_EQ(t.Points[3], bVector3(50, 0, 0));
    EXPECT_NEAR(t.Length, 30.0f, 1e-5f);
    EXPECT_EQ(t.FromChoice, 1) << "still built";
    EXPECT_EQ(t.NearFirstPoint, 0);
    EXPECT_EQ(t.NextPointTime, 0);

    // A keep distance beyond the path cuts nothing; no point ahead empties it.
    t = built();
    t.Restart(car, velocity, 500.0f);
    // Only the points at 0 and 10 are behind the car, so five of the seven remain.
    EXPECT_EQ(t.Count, 5);
    t = built();
    // The car has passed the last point, at 60. FindCurrentPoint would fall back to that last
    // point, but a restart must not keep it.
    t.Restart(bVector3(70, 0, 0), velocity, 30.0f);
    EXPECT_EQ(t.Count, 0);
}

TEST(DriveTarget, APathFromMotionStepsTheBodyAheadATenthOfASecondAtATime)
{
    const int east = 0;
    DriveTarget t;
    t.Clear();
    t.FromChoice = 1;
    // 10 m/s with no acceleration: a point a metre on each step, stopped by the length.
    t.BuildFromMotion(5.5f, bVector3(0, 0, 3), bVector3(10, 0, 0), bVector3(0, 0, 0), east);
    // The first point is one step ahead of the body, not at its position. Five steps cover 5 m,
    // short of 5.5, so a sixth is added and the path ends a little past the length, at 6 m.
    ASSERT_EQ(t.Count, 6);
    EXPECT_NEAR(t.Points[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(t.Points[5].x, 6.0f, 1e-4f);
    EXPECT_EQ(t.Points[0].z, 0.0f) << "on the ground plane";
    EXPECT_EQ(t.RoadNumbers[0], DRIVE_TARGET_NO_ROAD);
    EXPECT_EQ(t.FromChoice, 0);

    // A long length: at most 20 steps.
    t.BuildFromMotion(500.0f, bVector3(0, 0, 0), bVector3(10, 0, 0), bVector3(0, 0, 0), east);
    // The path covers only 20 of the 500 m: the limit on points ends it first.
    EXPECT_EQ(t.Count, 20);

    // Braking gently: the path ends where the velocity turns back.
    t.BuildFromMotion(500.0f, bVector3(0, 0, 0), bVector3(0, 10, 0), bVector3(0, -7, 0), east);
    // 7 is under 0.75 x 10 = 7.5, so the motion is stepped. The speed drops by 0.7 a step and
    // would turn negative at the fifteenth, before the limit of 20 points.
    EXPECT_LT(t.Count, 20);
    for (int i = 1; i < t.Count; i++)
        EXPECT_GT(t.Points[i].y, t.Points[i - 1].y);

    // Braking harder than 0.75 x the speed: the straight target along the velocity.
    t.BuildFromMotion(50.0f, bVector3(0, 0, 0), bVector3(0, 10, 0), bVector3(0, -8, 0), east);
    // 8 is over 7.5, so the result has the straight target's five points, 50 x 0.2 = 10 m apart
    // from the start, the last at 40.
    ASSERT_EQ(t.Count, 5);
    EXPECT_NEAR(t.Points[4].y, 40.0f, 1e-4f);
}

} // namespace

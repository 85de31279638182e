// The belt mover on the flat test track: targets it cannot lay a spline on,
// segments that end, the sideways offset and the slide easing away, the
// predicted jump, the heading and body without a section, the wheels placed
// on the ground, and its snapshot block.
#include "base/QuickSpline.h"
#include "base/SnapshotStream.h"
#include "physics/vehicle/Wheel.h"
#include "physics/tests/LightRig.h"
#include "tools/FlatTestTrack.h"
#include "world/surfaces/SurfaceType.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace physicstest
{
namespace
{

// Sets up the driver's target and the car's state, then makes a belt mover, which lays a spline
// through the target as it is made. Target, speed and driver inputs therefore have to be in place
// before Make; a later change counts when the belt next lays its spline. A step on which the
// spline is laid leaves the car where it is with zero speed, and movement starts on the step
// after.
class BeltMoverTest : public LightTest
{
  protected:
    // The driver's target through the points, its length their sum.
    void SetTarget(std::initializer_list<bVector3> points)
    {
        DriveTarget &t = Driver.Target;
        t.Clear();
        for (const bVector3 &p : points)
        {
            // Measured before Count goes up, so Count - 1 is still the previous point. A single
            // point leaves the length at 0.
            if (t.Count > 0) t.Length += bDistBetween(t.Points[t.Count - 1], p);
            t.Points[t.Count++] = p;
        }
    }

    // A straight road along +x, a point every 10 m from x0.
    void SetStraightTarget(float x0, int count)
    {
        DriveTarget &t = Driver.Target;
        t.Clear();
        for (int i = 0; i < count; i++)
            t.Points[i] = bVector3(x0 + 10.0f * i, 0.0f, 0.0f);
        t.Count = (int8_t)count;
        // There is one gap fewer than there are points: 4 points make 30 m.
        t.Length = 10.0f * (count - 1);
    }

    // The car on the road at (x, y), moving along +x, wanting 20 m/s.
    BeltMover *Build(float x, float y, float speed)
    {
        Stand(x, y);
        // The target's points lie at z = 0, so the car is put at the same height and starts with
        // no vertical offset from the path.
        State().position.z = 0.0f;
        State().SetVelocity(bVector3(speed, 0.0f, 0.0f));
        State().forwardSpeed = speed;
        Driver.TopSpeed = 20.0f;
        Driver.Response = 0.5f;
        Make(MOVER_KIND_BELT);
        return Belt();
    }
};

TEST_F(BeltMoverTest, ATargetOfOnePointLeavesTheCarStillAndIsTriedEveryFrame)
{
    Stand(0.0f, 0.0f);
    SetTarget({bVector3(5, 0, 0)});
    Driver.TopSpeed = 20.0f;
    BeltMover *m = static_cast<BeltMover *>(Make(MOVER_KIND_BELT));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->valid, 0);
    const bVector3 start = State().position;
    for (int f = 0; f < 5; f++)
    {
        Step();
        EXPECT_EQ(State().position, start);
        EXPECT_EQ(State().speed, 0.0f);
        EXPECT_EQ(m->valid, 0);
    }
    // The target grows: the next frame lays the spline, the one after moves.
    SetStraightTarget(0.0f, 4);
    // This step finds a usable target and lays the spline but does not move the car, hence the
    // unchanged position below.
    Step();
    EXPECT_EQ(m->valid, 1);
    EXPECT_EQ(State().position, start);
    Step();
    EXPECT_GT(State().position.x, start.x);
}

TEST_F(BeltMoverTest, APathOfNoLengthIsRefused)
{
    // NaN is in the list because it compares false with everything: a test for length <= 0 alone
    // would let it through.
    for (const float length : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(length);
        Stand(0.0f, 0.0f);
        SetTarget({bVector3(0, 0, 0), bVector3(0, 0, 0)});
        // SetTarget has already worked out 0 from the two equal points; the length under test
        // replaces it.
        Driver.Target.Length = length;
        Driver.TopSpeed = 20.0f;
        BeltMover *m = static_cast<BeltMover *>(Make(MOVER_KIND_BELT));
        EXPECT_EQ(m->valid, 0);
        // The scale stays at 0, so no division by the bad length has reached the mover.
        EXPECT_EQ(m->paramPerMetre, 0.0f);
        const bVector3 start = State().position;
        for (int f = 0; f < 3; f++)
            Step();
        EXPECT_EQ(State().position, start);
        EXPECT_EQ(State().speed, 0.0f);
    }
}

TEST_F(BeltMoverTest, AtTheEndOfItsSplineTheCarStartsANewSegmentFromWhereItIs)
{
    SetStraightTarget(0.0f, 4);
    BeltMover *m = Build(0.0f, 0.0f, 10.0f);
    ASSERT_EQ(m->valid, 1);
    // The parameter grows by 1 per gap between points: 3 gaps over 30 m give 0.1 per metre.
    EXPECT_NEAR(m->paramPerMetre, 0.1f, 1e-6f);
    // Dividing by the parameter per metre turns the acceleration back into m/s². Going from 10 to
    // 20 m/s within the 0.5 s response would need 20 m/s², more than the car's drive gives.
    EXPECT_NEAR(m->paramAccel / m->paramPerMetre, Light->NetDrive, 1e-4f) << "held to the car's net drive";
    // The driver's target moves on; the belt keeps its spline to the end.
    SetStraightTarget(0.0f, 8);
    int frame = 0;
    float lastX = State().position.x;
    // elapsed is 0 both before the first step and after the spline is laid again, so the frame
    // count is what lets the loop start.
    while (m->elapsed > 0.0f || frame == 0)
    {
        Step();
        ASSERT_LT(++frame, 400);
        // The frame that lays the new spline does not advance the car, so it leaves before the
        // check for progress. lastX then holds the end of the first spline.
        if (m->elapsed == 0.0f) break;
        EXPECT_GT(State().position.x, lastX);
        lastX = State().position.x;
    }
    EXPECT_NEAR(lastX, 30.0f, 1.0f) << "the end of the first spline";
    EXPECT_EQ(State().speed, 0.0f);
    EXPECT_EQ(m->spline->GetNumPoints(), 8) << "laid again through the new target";
    // The new spline has 7 gaps over 70 m, again 0.1 per metre, so a car near x = 30 starts at
    // about 3 and not at 0.
    EXPECT_NEAR(m->startParam, lastX * 0.1f, 0.01f) << "from the car's position";
    Step();
    EXPECT_GT(State().position.x, lastX) << "on its way the next frame";
    EXPECT_GT(State().speed, 0.0f);
}

TEST_F(BeltMoverTest, TheSplineRunsThroughTheTargetRespacedEvenly)
{
    // Legs of 2, 8 and 20 m: the spline's points stand every 10 m, so its
    // parameter per metre holds along the whole path.
    SetTarget({bVector3(0, 0, 0), bVector3(2, 0, 0), bVector3(10, 0, 0), bVector3(30, 0, 0)});
    BeltMover *m = Build(0.0f, 0.0f, 10.0f);
    ASSERT_EQ(m->valid, 1);
    const QuickSplinePoint *p = m->spline->GetPoints();
    // 30 m over 3 gaps makes 10 m each. With the target's own spacing one parameter unit would
    // cover 2 m in the first gap and 20 m in the last, and a steady parameter rate would not be a
    // steady speed.
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(p[i].x, 10.0f * (float)i, 1e-4f) << i;
    EXPECT_EQ(Driver.Target.Points[1], bVector3(2, 0, 0)) << "the driver's own target is left as it is";
}

TEST_F(BeltMoverTest, ACarThatNeitherMovesNorAcceleratesStartsAgainEveryFrame)
{
    SetStraightTarget(0.0f, 4);
    BeltMover *m = Build(0.0f, 0.0f, 0.0f);
    Driver.TopSpeed = 0.0f;
    // Build laid the spline for a wanted speed of 20 m/s. The acceleration is fixed when the
    // spline is laid, so it has to be laid again for the new speed of 0 to count.
    m->RebuildSpline();
    EXPECT_EQ(m->paramAccel, 0.0f);
    for (int f = 0; f < 5; f++)
    {
        Step();
        // With neither speed nor acceleration there is no progress along the path, so the segment
        // restarts each frame. Unlike a refused path, the spline stays valid.
        EXPECT_EQ(m->elapsed, 0.0f);
        EXPECT_EQ(State().speed, 0.0f);
        EXPECT_EQ(m->valid, 1);
    }
}

TEST_F(BeltMoverTest, TheSidewaysOffsetEasesAwayInHalfASecond)
{
    SetStraightTarget(0.0f, 8);
    BeltMover *m = Build(5.0f, 1.0f, 10.0f);
    ASSERT_EQ(m->valid, 1);
    // The blend is negative for a car to the left of the path, the opposite sign to world y here.
    EXPECT_NEAR(m->lateralBlend.Position, -1.0f, 1e-4f) << "one metre to the left of the path";
    float last = 1.0f;
    // Half a second is 30 frames. The first 29 must each bring the car closer, and the two steps
    // after them carry the blend past its end.
    for (int f = 0; f < 29; f++)
    {
        Step();
        EXPECT_LT(State().position.y, last) << f;
        EXPECT_GT(State().position.y, -1e-4f) << f;
        last = State().position.y;
    }
    Step();
    Step();
    EXPECT_EQ(m->lateralBlend.Position, 0.0f);
    EXPECT_NEAR(State().position.y, 0.0f, 1e-5f) << "on the path after 0.5 s";
}

TEST_F(BeltMoverTest, TheSlideBlendAlwaysEasesToNothing)
{
    // A quarter circle of 20 m taken at 20 m/s: 20 m/s² of lateral acceleration.
    DriveTarget &t = Driver.Target;
    t.Clear();
    for (int i = 0; i <= 9; i++)
    {
        // 0.17453292 is ten degrees in radians, so the ten points run from 0 to 90 degrees around
        // a circle centred on (0, 20).
        const float a = (float)i * 0.17453292f;
        t.Points[i] = bVector3(20.0f * std::sin(a), 20.0f - 20.0f * std::cos(a), 0.0f);
        if (i > 0) t.Length += bDistBetween(t.Points[i - 1], t.Points[i]);
    }
    t.Count = 10;
    BeltMover *m = Build(0.0f, 0.0f, 20.0f);
    bool slid = false;
    // 60 frames are one second, about 20 m at this speed, and the arc is about 31 m long, so the
    // car is still in the bend when the loop ends.
    for (int f = 0; f < 60 && m->valid && m->elapsed >= 0.0f; f++)
    {
        Step();
        // Latched, since one sliding frame is enough and the flag may drop again before the end.
        slid = slid || m->sliding;
        // The slide blend stays at zero even in frames where the mover reports sliding, so it adds
        // no offset to the path.
        EXPECT_EQ(m->slideBlend.Axis[0].Position, 0.0f);
        EXPECT_EQ(m->slideBlend.Axis[1].Position, 0.0f);
    }
    EXPECT_TRUE(slid) << "over the grip limit in the bend";
    EXPECT_GT(State().position.y, 2.0f) << "the car follows the bend";
}

TEST_F(BeltMoverTest, AJumpAheadStartsTheControllersAirborneTimer)
{
    // A ramp up to 4 m, then the path falls away.
    SetTarget({bVector3(0, 0, 0), bVector3(10, 0, 2), bVector3(20, 0, 4), bVector3(30, 0, -2), bVector3(40, 0, -8),
               bVector3(50, 0, -14)});
    Stand(15.0f, 0.0f);
    Driver.TopSpeed = 25.0f;
    // Halfway up the second leg the ramp is 3 m high, and 5 m/s up for 25 m/s ahead matches its
    // slope of 0.2, so the car starts on the path and moves along it.
    State().position.z = 3.0f;
    State().SetVelocity(bVector3(25.0f, 0.0f, 5.0f));
    State().forwardSpeed = 25.0f;
    // The section is looked up before the mover is made; with one, the step takes the branch that
    // stands the body on the ground, counted by BodyOffsets.
    Light->Collider.UpdateSection(State().position, 0.0f);
    ASSERT_TRUE(Light->Collider.HasSection());
    BeltMover *m = static_cast<BeltMover *>(Make(MOVER_KIND_BELT));
    ASSERT_EQ(m->valid, 1);
    // Half a second on, a free flight from here is near x = 27.5 and z = 4.3, while the path has
    // already dropped to about -0.5.
    EXPECT_GT(m->GetFlightHeight(0.5f), 1.0f);
    Step();
    EXPECT_EQ(Light->AirborneTimer, 4000);
    EXPECT_GT(Light->BodyOffsets, 0) << "on a section the car stands on the ground";

    // On a flat road the car never leaves it.
    Light->AirborneTimer = 0;
    SetStraightTarget(0.0f, 6);
    m = Build(5.0f, 0.0f, 25.0f);
    Light->Collider.UpdateSection(State().position, 0.0f);
    EXPECT_EQ(m->GetFlightHeight(0.5f), 0.0f);
    Step();
    EXPECT_EQ(Light->AirborneTimer, 0);
}

TEST_F(BeltMoverTest, OffTheSectionTheBodyFollowsThePathAndTheHeading)
{
    // Off the track, uphill at one in ten, the heading along the road.
    const float o = 5000.0f;
    // Each leg runs 14.142 m along the ground and climbs 1.4142 m, a slope of 0.1. So far from the
    // track the collider finds no section, and the body has to take its pitch from the path.
    SetTarget({bVector3(o, o, 0), bVector3(o + 10, o + 10, 1.4142f), bVector3(o + 20, o + 20, 2.8284f),
               bVector3(o + 30, o + 30, 4.2426f)});
    Stand(o, o, 0x2000);
    State().position.z = 0.0f;
    State().SetVelocity(bVector3(7.07f, 7.07f, 1.0f));
    State().forwardSpeed = 10.0f;
    Driver.TopSpeed = 10.0f;
    BeltMover *m = static_cast<BeltMover *>(Make(MOVER_KIND_BELT));
    ASSERT_EQ(m->valid, 1);
    // Half a second: the response time the driver gives.
    for (int f = 0; f < 30; f++)
        Step();
    // The branch that stands the car on the ground was not used, so the matrix below comes from
    // the path and the heading alone.
    EXPECT_EQ(Light->BodyOffsets, 0);
    EXPECT_NEAR(bAngToDeg(State().heading), 45.0f, 0.5f);
    const bMatrix4 &r = State().matrix;
    // A slope of 0.1 gives a unit forward vector a height of 0.1 / sqrt(1.01) = 0.0995.
    EXPECT_NEAR(r(0, 2), 0.0995f, 0.002f) << "the forward row climbs with the path";
    EXPECT_NEAR(bLength(r.v0.Vec3()), 1.0f, 1e-5f);
    EXPECT_NEAR(bDot(r.v0.Vec3(), r.v1.Vec3()), 0.0f, 1e-5f);
    EXPECT_GT(r(2, 2), 0.99f);
    EXPECT_NEAR(State().forwardSpeed, 10.0f * 0.899f, 0.02f) << "0.899 of the top speed after the response time";
    EXPECT_GT(Light->SimulatedEngines, 0);
    // The wheel turns as if rolling without slip: path speed divided by radius.
    EXPECT_NEAR(State().wheelSpinSpeed[2], State().forwardSpeed / GetTestTuning()->Wheels[2].Radius, 1e-3f);

    // A frame too short to measure gives no spin and keeps the path speed.
    Step(0.00005f);
    EXPECT_EQ(State().angularVelocity.z, 0.0f);
    EXPECT_TRUE(std::isfinite(State().velocity.x));
    EXPECT_NEAR(State().speed, State().forwardSpeed, 1e-3f);
}

TEST_F(BeltMoverTest, WheelsPlacedOnTheGroundReadRoadInDragAndShortTrackRaces)
{
    FlatTrackDesc grass = DriveRoad();
    // Grass makes the two race types stand out: on a road surface the three cases would read the
    // same.
    grass.GroundSurface = SURFACE_GRASS;
    ASSERT_TRUE(Track.Load(grass));
    Stand(0.0f, 0.0f);
    const TuningRecord *t = GetTestTuning();
    struct Case
    {
        bool drag;
        bool shortTrack;
        int surface;
    };
    const Case cases[] = {{false, false, SURFACE_GRASS}, {true, false, SURFACE_ROAD}, {false, true, SURFACE_ROAD}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.surface);
        TestRace().DragRace = c.drag;
        TestRace().ShortTrackRace = c.shortTrack;
        // One front and one rear wheel. Wheels 0 and 1 are at the front, 2 and 3 at the rear, so i
        // / 2 picks the tyre record of the axle.
        for (int i : {0, 2})
        {
            Wheel *w = new Wheel(&t->Wheels[i], &t->Tyres[i / 2], &t->Brakes, &State());
            ASSERT_NE(w, nullptr);
            // A starting angle different from the one passed in, so a rear wheel that wrongly
            // steered would show.
            State().steeringAngle = 0x0100;
            // Marks the wheel as off the ground first, so that PlaceOnGround has to set the flag
            // itself.
            State().SetWheelOnGround(i, false);
            w->PlaceOnGround(&State(), 1.5f, 12.0f, 0x0800, 0.03f);
            EXPECT_EQ(State().wheelSurface[i], c.surface);
            EXPECT_EQ(State().wheelOnGround[i], 1);
            EXPECT_EQ(State().wheelSpinSpeed[i], 12.0f);
            EXPECT_EQ(State().wheelSpinAngle[i], 1.5f);
            EXPECT_EQ(State().wheelCompression[i], 0.03f);
            EXPECT_EQ(State().steeringAngle, i < 2 ? 0x0800 : 0x0100) << "only the front wheels steer";
            EXPECT_EQ(w->onGround, 1);
            EXPECT_NEAR(w->contactPoint.z, 0.0f, 1e-4f) << "on the ground under the wheel";
            EXPECT_NEAR(w->contactPoint.x, t->Wheels[i].Position[0], 1e-4f);
            delete w;
        }
    }
    // Each pass takes one wheel off the ground and puts it back, so the car's count must end at
    // four and not drift.
    EXPECT_EQ(State().wheelsOnGround, 4);
    TestRace().DragRace = TestRace().ShortTrackRace = false;
}

TEST_F(BeltMoverTest, TheSnapshotBlockWritesReadsBackAndRefusesDamage)
{
    DriveTarget &t = Driver.Target;
    SetTarget({bVector3(0, 0, 0), bVector3(10, 2, 0), bVector3(20, 6, 0), bVector3(30, 12, 0), bVector3(40, 20, 0)});
    BeltMover *m = Build(0.0f, 0.5f, 12.0f);
    // 25 frames end before the half second of the sideways blend is over, so the block is written
    // with the blend still running.
    for (int f = 0; f < 25; f++)
        Step();
    static uint8_t image[4096];
    SnapshotStream s;
    WriteBlock(m, &s, image, sizeof(image));
    ASSERT_FALSE(s.Failed);

    // Another belt, laid on another target, reads the block.
    const DriveTarget kept = t;
    SetStraightTarget(100.0f, 3);
    // Made directly and not through Make, so the first belt stays the car's mover and both can be
    // compared.
    BeltMover *other = new BeltMover(Light->AsCar(), GetTestTuning(), &Driver);
    EXPECT_TRUE(ReadBlock(other, &s));
    EXPECT_EQ(HashBlock(other), HashBlock(m));
    // The driver's target is now a different road, so equal positions mean that the block carries
    // the path itself and does not lay it again from the target.
    EXPECT_EQ(other->GetPathPosition(other->elapsed), m->GetPathPosition(m->elapsed));

    // A blend that is not a number is refused: the belt waits for a new spline.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Overwrites a blend value 21 bytes into the block. The offset depends on the order and size
    // of the fields written before it and has to move with them.
    memcpy(image + 4 * 5 + 1, &nan, 4);
    EXPECT_FALSE(ReadBlock(other, &s));
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(other->valid, 0);
    // The read-back belt is about to lay a new spline, so the driver's target is first put back to
    // the road the car is on.
    t = kept;
    const bVector3 before = State().position;
    delete m;
    // The car still points at the deleted belt until this line, so nothing may step it in between.
    Light->Mover = other;
    Step();
    EXPECT_EQ(State().speed, 0.0f);
    EXPECT_EQ(State().position, before);
    EXPECT_EQ(other->valid, 1) << "laid again from the target";
}

} // namespace
} // namespace physicstest

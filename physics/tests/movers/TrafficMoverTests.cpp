// The traffic mover's bicycle model: its speed range, straight driving under
// a small steering angle or without a wheelbase, braking to rest, turning
// about the rear axle, a step of no time, and its snapshot block.
#include "physics/movers/TrafficMover.h"

#include "base/SnapshotStream.h"
#include "physics/tests/LightRig.h"

#include <cmath>

namespace physicstest
{
namespace
{

// Build replaces the mover on every call, so a pointer it returned earlier is dead after the next
// one. Driver belongs to the fixture and outlives the movers; the tests set its pedals and
// steering after Build and before the first step.
class TrafficMoverTest : public LightTest
{
  protected:
    std::unique_ptr<TrafficMover> Mover;

    // The speed has to be in State before the mover is made, because the mover starts from it:
    // Build(10) gives a Speed of 10. The car stands at the origin with heading 0, which the
    // expected positions below rely on.
    TrafficMover *Build(float speed, const TuningRecord *tuning = GetTestTuning())
    {
        Stand(0.0f, 0.0f, 0, tuning);
        State().speed = speed;
        Mover.reset(new TrafficMover(Light->AsCar(), &State(), tuning));
        Mover->Driver = &Driver;
        return Mover.get();
    }

    void Run(float seconds, float dt = 0.01f)
    {
        // Rounded rather than cut off, so that a quotient a hair under a whole number does not
        // lose a step: 0.5 s at 0.01 s is 50 steps.
        const int steps = (int)std::lround(seconds / dt);
        for (int i = 0; i < steps; i++) Mover->Update(dt);
    }

    static float Wheelbase(const TuningRecord *t) { return t->Wheels[0].Position[0] - t->Wheels[2].Position[0]; }
};

TEST_F(TrafficMoverTest, FullGasFromRestReaches55MphAndNeverMore)
{
    TrafficMover *m = Build(0.0f);
    Driver.SetGas(1.0f);
    float top = 0.0f;
    // 6000 steps are 60 s. Even at the 3 mph a second expected at the top, 55 mph takes about 18
    // s, so the car spends most of the run at its limit.
    for (int i = 0; i < 6000; i++)
    {
        m->Update(0.01f);
        top = bMax(top, m->Speed);
        ASSERT_LE(m->Speed, TRAFFIC_MOVER_TOP_SPEED);
    }
    EXPECT_FLOAT_EQ(top, TRAFFIC_MOVER_TOP_SPEED);
    EXPECT_FLOAT_EQ(State().speed, TRAFFIC_MOVER_TOP_SPEED);
    EXPECT_NEAR(bLength(State().velocity), TRAFFIC_MOVER_TOP_SPEED, 0.001f);
    // 8 mph a second from rest, 3 at the top.
    EXPECT_NEAR(TrafficMover::FullGasAcceleration(0.0f), 8.0f / 2.237f, 0.01f);
    // 2.237 mph make 1 m/s, so the two expected accelerations are 3.58 and 1.34 metres per second
    // squared.
    EXPECT_NEAR(TrafficMover::FullGasAcceleration(TRAFFIC_MOVER_TOP_SPEED), 3.0f / 2.237f, 0.01f);
}

TEST_F(TrafficMoverTest, FullBrakeStopsTheCarWithoutGoingBackwardsAndAtRestItStandsStill)
{
    for (float speed : {1.0f, 10.0f, TRAFFIC_MOVER_TOP_SPEED})
    {
        TrafficMover *m = Build(speed);
        Driver.SetBrake(1.0f);
        // From 55 mph, 24.6 m/s, stopping within 5 s takes a mean braking of at least 4.9 metres
        // per second squared.
        Run(5.0f);
        // Compared exactly: the last braking step has to end on zero, not on a small remainder of
        // either sign.
        EXPECT_EQ(m->Speed, 0.0f) << speed;
        EXPECT_EQ(bLength(State().velocity), 0.0f) << "at rest the velocity is zero";
        const float x = m->X;
        Run(1.0f);
        EXPECT_EQ(m->X, x) << "a stopped car stays";
    }
}

TEST_F(TrafficMoverTest, ASteeringAngleUnderOnePercentOfTheWheelbaseDrivesStraight)
{
    const float l = Wheelbase(GetTestTuning());
    ASSERT_GT(l, 0.0f);
    // The limit of 0.01 lies between the two sizes, and both signs are tried, so a comparison that
    // forgot the absolute value would fail on a negative row.
    const struct
    {
        float Share;  // of the wheelbase, radians per metre
        bool Straight;
    } rows[] = {{0.005f, true}, {-0.005f, true}, {0.02f, false}, {-0.02f, false}};
    for (const auto &row : rows)
    {
        TrafficMover *m = Build(20.0f);
        const float angle = row.Share * l;
        // A full turn is 65536 units and a negative angle wraps: with a wheelbase of 2.5 m, a
        // share of -0.02 is -0.05 rad, or -522 units, stored as 65014.
        Driver.Steering = (uint16_t)(int32_t)std::lround(angle * 65536.0f / 6.2831853f);
        Run(1.0f);
        if (row.Straight)
        {
            EXPECT_EQ(m->Y, 0.0f) << row.Share;
            EXPECT_EQ(m->Heading, 0.0f) << row.Share;
            EXPECT_NEAR(m->X, 20.0f, 0.01f);
        }
        else
        {
            EXPECT_NE(m->Heading, 0.0f) << row.Share;
            EXPECT_EQ(m->Heading > 0.0f, row.Share > 0.0f) << "a positive angle turns left";
            EXPECT_GT(State().angularVelocity.z * row.Share, 0.0f) << "the yaw rate follows the turn";
        }
    }
}

TEST_F(TrafficMoverTest, ATurnFollowsTheCircleAboutTheCentreLeftOfTheRearAxle)
{
    TrafficMover *m = Build(10.0f);
    const TuningRecord *t = GetTestTuning();
    const float steer = 0.2f;
    Driver.Steering = (uint16_t)std::lround(steer * 65536.0f / 6.2831853f);
    // The radius is the wheelbase over the angle itself, not over its tangent, which at 0.2 rad
    // would differ by over 1 percent. The angle is read back from its 16-bit form (0.2 rad becomes
    // 2086 units) so that rounding does not count as an error.
    const float r = Wheelbase(t) / ((float)Driver.Steering * 9.5873795e-5f);
    const float a = t->Wheels[2].Position[0];
    // The centre: R to the left of the rear axle.
    const float cx = a, cy = r;
    Run(2.0f);
    // The car's origin is not on the rear axle, so it runs on a circle a little wider than R, at
    // the distance it started from the centre.
    const float d0 = std::hypot(0.0f - cx, 0.0f - cy);
    EXPECT_NEAR(std::hypot(m->X - cx, m->Y - cy), d0, 0.05f) << "the car stays on its circle";
    EXPECT_NEAR(m->Heading, 20.0f / r, 0.01f) << "turned by the arc over the radius";
}

TEST_F(TrafficMoverTest, NoWheelbaseDrivesStraightAndAStepOfNoTimeMovesNothing)
{
    TuningRecord flat = *GetTestTuning();
    for (int i = 0; i < 4; i++) flat.Wheels[i].Position[0] = 0.0f;
    TrafficMover *m = Build(10.0f, &flat);
    // 22.5 degrees, far beyond the small-angle limit, so here it is the missing wheelbase alone
    // that keeps the car straight.
    Driver.Steering = 0x1000;
    Run(1.0f);
    EXPECT_NEAR(m->X, 10.0f, 0.01f);
    EXPECT_EQ(m->Y, 0.0f);
    EXPECT_TRUE(std::isfinite(State().position.x));

    m = Build(10.0f);
    Driver.Steering = 0x1000;
    Driver.SetGas(1.0f);
    const float x = m->X, y = m->Y;
    for (float dt : {0.0f, -0.01f})
    {
        m->Update(dt);
        EXPECT_EQ(m->X, x);
        EXPECT_EQ(m->Y, y);
        EXPECT_EQ(m->Speed, 10.0f);
        // A yaw rate taken as turn over time would be 0/0 at a step of zero.
        EXPECT_EQ(State().angularVelocity.z, 0.0f) << dt;
    }
}

TEST_F(TrafficMoverTest, TheSnapshotKeepsPositionHeadingSpeedAndTheSpareValues)
{
    TrafficMover *m = Build(12.0f);
    Driver.Steering = 0x0800;
    Run(0.5f);
    m->Spare[0] = 1.5f;
    m->Spare[1] = -2.5f;
    static uint8_t image[256];
    SnapshotStream stream;
    WriteBlock(m, &stream, image, sizeof(image));
    ASSERT_FALSE(stream.Failed);
    TrafficMover copy(Light->AsCar(), &State(), GetTestTuning());
    ASSERT_TRUE(ReadBlock(&copy, &stream));
    EXPECT_EQ(copy.X, m->X);
    EXPECT_EQ(copy.Y, m->Y);
    EXPECT_EQ(copy.Heading, m->Heading);
    EXPECT_EQ(copy.Speed, m->Speed);
    EXPECT_EQ(copy.Spare[0], 1.5f);
    EXPECT_EQ(copy.Spare[1], -2.5f);

    // Damaged numbers read as the car's own place and a speed in range.
    const float nan = std::nanf("");
    const float fast = 1000.0f;
    TrafficMover damaged(Light->AsCar(), &State(), GetTestTuning());
    // Y stays good, so the block mixes sound and damaged numbers; the read still succeeds and
    // repairs the bad ones instead of refusing the block.
    damaged.X = damaged.Heading = nan;
    damaged.Speed = fast;
    WriteBlock(&damaged, &stream, image, sizeof(image));
    TrafficMover read(Light->AsCar(), &State(), GetTestTuning());
    ASSERT_TRUE(ReadBlock(&read, &stream));
    EXPECT_EQ(read.X, State().position.x);
    EXPECT_TRUE(std::isfinite(read.Heading));
    EXPECT_EQ(read.Speed, TRAFFIC_MOVER_TOP_SPEED);
}

} // namespace
} // namespace physicstest

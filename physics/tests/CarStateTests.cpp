/*
 * Checks the car state's bookkeeping without a running simulation: the wheels and their matrices,
 * the nitrous tank, the snapshot, and the frames and angles derived from velocity and heading.
 * Most tests build a CarState with no car and the shared test tuning, set fields directly and read
 * back what its methods derive. Nitrous is timed by the global world clock, so those tests reset
 * it and move it on by hand. The last tests run null movers on a state and need the behaviour
 * pools their fixture creates.
 */
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "physics/CarState.h"
#include "physics/tests/TestTuning.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/movers/NullMover.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

TEST(CarState, InitGivesACarAtRest)
{
    CarState s(nullptr, GetTestTuning());
    EXPECT_EQ(s.gear, 1);
    EXPECT_FLOAT_EQ(s.rpm, 1000.0f);
    EXPECT_FLOAT_EQ(s.floatAfterRpm, -1.0f);
    EXPECT_EQ(s.clutchEngagedFlag, 1);
    EXPECT_EQ(s.wheelsOnGround, 4);
    EXPECT_EQ(s.wheelsPresent, 4);
    EXPECT_EQ(s.wheelSurfaceMax[2], 1);
    EXPECT_FLOAT_EQ(s.baseScale, 1.0f);
    EXPECT_FLOAT_EQ(s.wheelHopDepth, 1.0f);
    // Two 3-second charges of a 6-second tank, in ticks.
    EXPECT_EQ(s.nitrousTank, 24000);
    EXPECT_EQ(s.nitrousRemaining, 24000);
    // The reserve is one of the two charges: 24000 / 2.
    EXPECT_EQ(s.nitrousReserve, 12000);
    // The wheel matrices sit at the mounts.
    EXPECT_FLOAT_EQ(s.wheelMatrix[0].v3.x, 1.3f);
    EXPECT_FLOAT_EQ(s.wheelMatrixNoSpin[3].v3.y, 0.8f);
    s.nitrousRemaining = 5;
    // A second Init must tell a tank already in use from a new one, so the 5 ticks put in here
    // have to survive it.
    s.Init();
    EXPECT_EQ(s.nitrousRemaining, 5) << "a stored tank is not refilled";
}

TEST(CarState, MissingWheelStaysOnTheGroundAndKeepsItsMatrix)
{
    CarState s(nullptr, GetTestTuning());
    s.wheelSpinSpeed[1] = 9.0f;
    // The wheel is lifted before it is removed, so that the removal can be seen to put its contact
    // back: the count goes from 4 to 3 and back to 4.
    s.SetWheelOnGround(1, false);
    EXPECT_EQ(s.wheelsOnGround, 3);
    s.SetWheelPresent(1, false);
    EXPECT_EQ(s.wheelsPresent, 3);
    EXPECT_EQ(s.wheelOnGround[1], 1);
    EXPECT_EQ(s.wheelsOnGround, 4);
    EXPECT_EQ(s.wheelSpinSpeed[1], 0.0f);
    EXPECT_FLOAT_EQ(s.wheelMatrix[1].v3.x, 0.0f) << "identity";
    // A rebuild would move the matrix back to the wheel's mount, so an x still at 0 shows that the
    // missing wheel was skipped.
    s.wheelCompression[1] = 0.2f;
    s.UpdateWheelMatrices();
    EXPECT_FLOAT_EQ(s.wheelMatrix[1].v3.x, 0.0f) << "not rebuilt while missing";
}

// The wheel matrices built for all wheels at once (the steering's turn worked
// out once) are to the bit those built wheel by wheel, for spinning wheels,
// steered front wheels and a missing wheel.
TEST(CarState, AllWheelMatricesAtOnceAreThoseOfEachWheel)
{
    CarState s(nullptr, GetTestTuning());
    // The last spin is a negative zero: it equals 0 in a comparison but differs in its sign bit,
    // which the memcmp below would notice if it reached a matrix.
    const float spins[CAR_WHEELS] = {0.3f, -2.9f, 1.7f, -0.0f};
    const float compressions[CAR_WHEELS] = {0.05f, -0.02f, 0.11f, 0.0f};
    // Straight ahead, about 18 degrees one way and about 21 degrees the other.
    for (uint16_t steer : {(uint16_t)0, (uint16_t)0x0D00, (uint16_t)0xF123})
    {
        for (int i = 0; i < CAR_WHEELS; i++)
        {
            s.wheelSpinAngle[i] = spins[i];
            s.wheelCompression[i] = compressions[i];
        }
        s.steeringAngle = steer;
        // Wheel 2 is missing in the last pass alone. Its matrices are cleared after this call,
        // because removing a wheel writes to them; whatever they hold later then comes from
        // UpdateWheelMatrices.
        s.SetWheelPresent(2, steer != 0xF123);
        s.wheelMatrix[2] = s.wheelMatrixNoSpin[2] = bMatrix4{};
        s.UpdateWheelMatrices();
        for (int i = 0; i < CAR_WHEELS; i++)
        {
            bMatrix4 spun, still;
            s.ComputeWheelMatrix(i, true, &spun);
            s.ComputeWheelMatrix(i, false, &still);
            if (!s.wheelPresent[i])
            {
                EXPECT_EQ(s.wheelMatrix[i].v3.x, 0.0f) << "a missing wheel's matrix is left";
                continue;
            }
            // Compared byte by byte, since a tolerance would hide a difference in rounding between
            // the two ways of building.
            EXPECT_EQ(std::memcmp(&s.wheelMatrix[i], &spun, sizeof spun), 0) << "wheel " << i << " steer " << steer;
            EXPECT_EQ(std::memcmp(&s.wheelMatrixNoSpin[i], &still, sizeof still), 0) << "wheel " << i << " steer " << steer;
        }
        // Guards the comparisons above: if the spin were ignored everywhere, they would still
        // pass.
        EXPECT_NE(std::memcmp(&s.wheelMatrix[0], &s.wheelMatrixNoSpin[0], sizeof(bMatrix4)), 0) << "the spin turns it";
    }
}

TEST(CarState, DriveWheelsFollowTheRearShare)
{
    // A copy of its own, because the loop changes the share after the state is built. The state
    // has to read the record through its pointer; a share remembered from construction would fail
    // the later cases.
    TuningRecord t = *GetTestTuning();
    CarState s(nullptr, &t);
    const struct
    {
        float share;
        bool front, rear;
    } cases[] = {{0.1f, true, false}, {0.5f, true, true}, {0.9f, false, true}};
    for (const auto &c : cases)
    {
        t.Drivetrain.RearDriveShare = c.share;
        EXPECT_EQ(s.IsDriveWheel(0), c.front) << c.share;
        EXPECT_EQ(s.IsDriveWheel(3), c.rear) << c.share;
    }
}

TEST(CarState, NitrousLevelsAndARunDryBoost)
{
    gWorldTime.Reset();
    CarState s(nullptr, GetTestTuning());
    EXPECT_EQ(s.GetNitrousLevel(), 0) << "no boost running";
    s.nitrousStart = gWorldTime.Ticks4000;
    s.nitrousRemaining = 2 * s.nitrousTank;
    EXPECT_EQ(s.GetNitrousLevel(), 3);
    s.nitrousRemaining = 100;
    // 200 ticks used out of 100 would leave -100. The queries that follow must find the boost over
    // and the tank at 0, not below it.
    gWorldTime.Ticks4000 += 200; // the boost has used more than was left
    EXPECT_EQ(s.GetNitrousLevel(), 0);
    EXPECT_FALSE(s.IsNitrousRunning());
    EXPECT_EQ(s.nitrousRemaining, 0);
}

TEST(CarState, SnapshotRoundTripRebuildsDerivedState)
{
    CarState a(nullptr, GetTestTuning());
    // 1.2345f is 0x3F9E0419, whose low four bits are not zero, so their clearing can be seen.
    // Writing changes the source state as well, which is why the x read back can be compared
    // exactly.
    a.position = bVector3(1.2345f, 2, 3);
    a.SetVelocity(bVector3(4, 5, 6));
    a.gear = -1;
    a.handlingMode = 2;
    a.wheelSurface[2] = 13;
    // Set directly and not through SetWheelOnGround, so this state's own count stays at 4. The 3
    // found after reading can therefore come only from a recount.
    a.wheelOnGround[3] = 0;
    a.heading = 0x1234;
    SnapshotStream st;
    st.Start(SNAPSHOT_WRITE);
    a.DoSnapshot(&st);
    st.Finish();
    uint32_t bits;
    memcpy(&bits, &a.position.x, 4);
    EXPECT_EQ(bits & 0xF, 0u) << "writing clears the four low bits of x";

    CarState b(nullptr, GetTestTuning());
    st.Start(SNAPSHOT_READ);
    b.DoSnapshot(&st);
    // The reader must use up exactly what the writer stored; a field missing on one side would
    // shift those after it.
    EXPECT_EQ(st.Position, st.Size);
    EXPECT_EQ(b.position.x, a.position.x);
    EXPECT_EQ(b.gear, -1);
    EXPECT_EQ(b.handlingMode, 2);
    EXPECT_EQ(b.wheelSurface[2], 13);
    EXPECT_EQ(b.heading, 0x1234);
    EXPECT_EQ(b.wheelsOnGround, 3) << "recounted";
    EXPECT_EQ(memcmp(&b.previousMatrix, &b.matrix, sizeof(bMatrix4)), 0);
}

TEST(CarState, HeadingFrameFollowsTheTravelAboveASpeedOfOne)
{
    CarState s(nullptr, GetTestTuning());
    s.position = bVector3(10, 10, 0);
    // In the first two cases heading and velocity disagree, so the result shows which one was
    // followed: at 0.7 the heading 0x4000, which is +y, and at 3 the velocity along -y. In reverse
    // the car moves along +x, yet the frame must point along -x.
    const struct
    {
        const char *name;
        bVector3 velocity;
        float forwardSpeed;
        int heading;
        bVector3 ahead;  // row 1: the direction of travel
    } cases[] = {
        {"slow: the heading", bVector3(0.5f, 0.5f, 0), 0.7f, 0x4000, bVector3(0, 1, 0)},
        {"moving: the velocity", bVector3(0, -3, 0), 3.0f, 0x0000, bVector3(0, -1, 0)},
        {"reversing: against the velocity", bVector3(3, 0, 0), -3.0f, 0x8000, bVector3(-1, 0, 0)},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new velocity also drops the cached frame, without which the later cases would get the
        // first one's. The other two fields can follow it, as the frame is built when it is asked
        // for.
        s.SetVelocity(c.velocity);
        s.forwardSpeed = c.forwardSpeed;
        s.heading = (uint16_t)c.heading;
        const bMatrix4 &m = s.GetHeadingFrame();
        EXPECT_EQ(s.headingFrameValid, 1);
        EXPECT_NEAR(m(1, 0), c.ahead.x, 1e-4f);
        EXPECT_NEAR(m(1, 1), c.ahead.y, 1e-4f);
        EXPECT_NEAR(m(0, 0), c.ahead.y, 1e-4f) << "row 0 is row 1 turned clockwise";
        EXPECT_NEAR(m(0, 1), -c.ahead.x, 1e-4f);
        EXPECT_NEAR(m(2, 2), 1.0f, 1e-6f);
        // The height of 5 must not matter. In the second case the point is (10, 8, 5), 2 m along
        // -y, and comes out as (0, 2).
        const bVector2 p = s.ToHeadingFrame(bVector3(10 + 2 * c.ahead.x, 10 + 2 * c.ahead.y, 5));
        EXPECT_NEAR(p.x, 0.0f, 1e-4f);
        EXPECT_NEAR(p.y, 2.0f, 1e-4f) << "a point ahead";
        // A point to the right: the direction of travel turned clockwise.
        const bVector2 r = s.ToHeadingFrame(bVector3(10 + 3 * c.ahead.y, 10 - 3 * c.ahead.x, 0));
        EXPECT_NEAR(r.x, 3.0f, 1e-4f);
        EXPECT_NEAR(r.y, 0.0f, 1e-4f);
    }
    s.heading = 0x1234;
    EXPECT_NEAR(s.GetHeadingFrame()(1, 0), -1.0f, 1e-4f) << "cached until the velocity changes";
}

TEST(CarState, SlipAngleIsZeroBelowAForwardSpeedOfOne)
{
    CarState s(nullptr, GetTestTuning());
    s.heading = 0;
    // Heading 0 is +x and the travel is 45 degrees to its left, so the slip is heading minus
    // travel direction, -pi / 4. GetSlipAngle holds it at 0 below a forward speed of 1;
    // CalcSlipAngle has no such limit.
    s.SetVelocity(bVector3(0.5f, 0.5f, 0));
    s.forwardSpeed = 0.99f;
    EXPECT_EQ(s.GetSlipAngle(), 0.0f);
    EXPECT_NEAR(s.CalcSlipAngle(), -bPI / 4.0f, 1e-3f);
    s.forwardSpeed = 1.0f;
    EXPECT_NEAR(s.GetSlipAngle(), -bPI / 4.0f, 1e-3f);
    // Travel almost straight backwards puts the angle next to the seam at pi, where a missing wrap
    // would show. The range includes pi but not -pi.
    s.SetVelocity(bVector3(-1.0f, -0.001f, 0));
    const float a = s.CalcSlipAngle();
    EXPECT_GT(a, -bPI);
    EXPECT_LE(a, bPI);
}

TEST(CarState, NitrousStartsStopsAndRefills)
{
    gWorldTime.Reset();
    TuningRecord t = *GetTestTuning();
    t.Nitrous.Duration = 2.5f;
    t.Nitrous.Charges = 3;
    CarState s(nullptr, &t);
    EXPECT_EQ(s.nitrousTank, 10000) << "2.5 x 4000 + 0.5";
    // 10000 / 3 in whole ticks.
    EXPECT_EQ(s.nitrousReserve, 3333);
    const struct
    {
        float fraction;
        int level;
    } levels[] = {{1.9f, 3}, {1.71f, 3}, {1.6f, 2}, {1.41f, 2}, {1.0f, 1}, {0.01f, 1}, {0.0f, 0}};
    for (const auto &c : levels)
    {
        // A start time of 0 means that no boost is running, which CanStartNitrous needs before it
        // offers a level. The fractions lie on both sides of the changes, between 1.6 and 1.71 for
        // level 3 and between 1.0 and 1.41 for level 2.
        s.nitrousStart = 0;
        s.nitrousRemaining = (int32_t)(c.fraction * (float)s.nitrousTank + 0.5f);
        EXPECT_EQ(s.CanStartNitrous(), c.level) << c.fraction;
    }
    s.nitrousRemaining = 4000;
    ASSERT_TRUE(s.StartNitrous());
    EXPECT_EQ(s.nitrousReserve, 4000);
    EXPECT_EQ(s.CanStartNitrous(), 0) << "one boost at a time";
    gWorldTime.Ticks4000 += 2000;
    // 2000 of the 4000 ticks are used. The 0.5 is not a share of the full tank, which would be
    // 0.2.
    EXPECT_NEAR(s.GetNitrousRemaining(), 0.5f, 1e-6f);
    EXPECT_EQ(s.GetNitrousLevel(), 1);
    // Together 4400 ticks have passed against the 4000 there were, so the boost ends by itself.
    gWorldTime.Ticks4000 += 2400;
    EXPECT_EQ(s.GetNitrousLevel(), 0) << "run dry: stopped";
    EXPECT_FALSE(s.IsNitrousRunning());
    EXPECT_EQ(s.nitrousRemaining, 0);
    EXPECT_FALSE(s.StartNitrous());
    s.RefillNitrous();
    EXPECT_EQ(s.nitrousRemaining, 10000);
}

TEST(CarState, AddNitrousFillsOneTankBeforeTheSecond)
{
    CarState s(nullptr, GetTestTuning());
    const int tank = s.nitrousTank;
    // Adding stops at two tanks, so 1.5 + 1 gives 2, but an amount already above that is left
    // alone and not cut down: 2.5 stays 2.5. Taking away crosses from the second tank into the
    // first and stops at 0.
    const struct
    {
        float from;
        float add;
        float to;
    } cases[] = {
        {0.5f, 0.25f, 0.75f}, {0.5f, 1.0f, 1.5f}, {1.5f, 1.0f, 2.0f}, {2.5f, 0.5f, 2.5f},
        {1.5f, -0.25f, 1.25f}, {1.5f, -1.0f, 0.5f}, {0.25f, -1.0f, 0.0f},
    };
    for (const auto &c : cases)
    {
        // Quarters of 24000 are whole numbers, so the casts here and below lose nothing.
        s.nitrousRemaining = (int32_t)(c.from * (float)tank);
        s.AddNitrous(c.add);
        EXPECT_EQ(s.nitrousRemaining, (int32_t)(c.to * (float)tank)) << c.from << " + " << c.add;
    }
}

// The null movers' pool is one of the behaviour pools of a world.
class NullMoverTest : public ::testing::Test
{
  protected:
    // Room for 22 null movers, a number the overflow test relies on. Both tests delete their
    // movers before TearDown removes the pools.
    void SetUp() override { CreateBehaviourSlotPools(22); }
    void TearDown() override { DeleteBehaviourSlotPools(); }
};

TEST_F(NullMoverTest, RefreshesTheBodyAndReturnsItsStep)
{
    CarState s(nullptr, GetTestTuning());
    s.position = bVector3(10, 0, 1);
    // The car faces +y, a heading of 0x4000. Of the velocity (0, 3, 4), whose length is 5, only
    // the 3 lies along the car, so speed and forward speed must differ.
    s.matrix.v0 = bVector4(0, 1, 0, 0);
    s.matrix.v1 = bVector4(-1, 0, 0, 0);
    s.velocity = bVector3(0, 3, 4);
    const int before = CountNullMoversInUse();
    CarMover *m = new NullMover(&s);
    EXPECT_EQ(CountNullMoversInUse(), before + 1);
    EXPECT_FLOAT_EQ(m->Update(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(s.speed, 5.0f);
    EXPECT_FLOAT_EQ(s.forwardSpeed, 3.0f);
    EXPECT_EQ(s.heading, 0x4000);
    EXPECT_FLOAT_EQ(s.referencePoint.z, 1.0f - 0.45f);
    EXPECT_FALSE(m->NeedsTrackSection());
    EXPECT_EQ(m->GetRestState(), 0);
    EXPECT_EQ(m->GetRigidBody(), nullptr);
    delete m;
    EXPECT_EQ(CountNullMoversInUse(), before);
}

TEST_F(NullMoverTest, AFullPoolStillGivesAMover)
{
    CarState s(nullptr, GetTestTuning());
    std::vector<CarMover *> movers;
    // Eight more than the pool holds. Those must still be usable movers, though the pool does not
    // count them, and deleting them must not upset its count on the way back to 0.
    for (int i = 0; i < 30; i++)
        movers.push_back(new NullMover(&s));
    EXPECT_EQ(CountNullMoversInUse(), 22);
    for (CarMover *m : movers)
        delete m;
    EXPECT_EQ(CountNullMoversInUse(), 0);
}

} // namespace

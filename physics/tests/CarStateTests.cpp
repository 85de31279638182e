#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "physics/CarState.h"
#include "physics/tests/TestTuning.h"
#include "physics/NullMover.h"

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
    EXPECT_EQ(s.nitrousReserve, 12000);
    // The wheel matrices sit at the mounts.
    EXPECT_FLOAT_EQ(s.wheelMatrix[0].v3.x, 1.3f);
    EXPECT_FLOAT_EQ(s.wheelMatrixNoSpin[3].v3.y, 0.8f);
    s.nitrousRemaining = 5;
    s.Init();
    EXPECT_EQ(s.nitrousRemaining, 5) << "a stored tank is not refilled";
}

TEST(CarState, MissingWheelStaysOnTheGroundAndKeepsItsMatrix)
{
    CarState s(nullptr, GetTestTuning());
    s.wheelSpinSpeed[1] = 9.0f;
    s.SetWheelOnGround(1, false);
    EXPECT_EQ(s.wheelsOnGround, 3);
    s.SetWheelPresent(1, false);
    EXPECT_EQ(s.wheelsPresent, 3);
    EXPECT_EQ(s.wheelOnGround[1], 1);
    EXPECT_EQ(s.wheelsOnGround, 4);
    EXPECT_EQ(s.wheelSpinSpeed[1], 0.0f);
    EXPECT_FLOAT_EQ(s.wheelMatrix[1].v3.x, 0.0f) << "identity";
    s.wheelCompression[1] = 0.2f;
    s.UpdateWheelMatrices();
    EXPECT_FLOAT_EQ(s.wheelMatrix[1].v3.x, 0.0f) << "not rebuilt while missing";
}

TEST(CarState, DriveWheelsFollowTheRearShare)
{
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
    gWorldTime.Ticks4000 += 200; // the boost has used more than was left
    EXPECT_EQ(s.GetNitrousLevel(), 0);
    EXPECT_FALSE(s.IsNitrousRunning());
    EXPECT_EQ(s.nitrousRemaining, 0);
}

TEST(CarState, SnapshotRoundTripRebuildsDerivedState)
{
    CarState a(nullptr, GetTestTuning());
    a.position = bVector3(1.2345f, 2, 3);
    a.SetVelocity(bVector3(4, 5, 6));
    a.gear = -1;
    a.handlingMode = 2;
    a.wheelSurface[2] = 13;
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
    EXPECT_EQ(st.Position, st.Size);
    EXPECT_EQ(b.position.x, a.position.x);
    EXPECT_EQ(b.gear, -1);
    EXPECT_EQ(b.handlingMode, 2);
    EXPECT_EQ(b.wheelSurface[2], 13);
    EXPECT_EQ(b.heading, 0x1234);
    EXPECT_EQ(b.wheelsOnGround, 3) << "recounted";
    EXPECT_EQ(memcmp(&b.previousMatrix, &b.matrix, sizeof(bMatrix4)), 0);
}

TEST(NullMover, RefreshesTheBodyAndReturnsItsStep)
{
    CarState s(nullptr, GetTestTuning());
    s.position = bVector3(10, 0, 1);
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

TEST(NullMover, AFullPoolStillGivesAMover)
{
    CarState s(nullptr, GetTestTuning());
    std::vector<CarMover *> movers;
    for (int i = 0; i < 30; i++)
        movers.push_back(new NullMover(&s));
    EXPECT_EQ(CountNullMoversInUse(), 22);
    for (CarMover *m : movers)
        delete m;
    EXPECT_EQ(CountNullMoversInUse(), 0);
}

} // namespace

/*
 * Puts the rear axle over flat ground and checks how Update turns the body's height into
 * compression, contact and spring force. PlaceBody and HeightFor choose the height for a wanted
 * compression, so the force can be compared with the spring formula. Update also depends on the
 * suspension's previous compression, for the speed, and on the partner's, for the anti-roll force,
 * so tests set these where they matter. The bump stop is checked through the body's momentum.
 */
#include "physics/vehicle/Suspension.h"

#include "base/SnapshotStream.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Wheel.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tools/FlatTestTrack.h"
#include "world/surfaces/SurfaceType.h"
#include "world/surfaces/WorldCollider.h"

namespace physicstest
{
namespace
{

// The rear axle of the test car over flat ground at height 0: its body, the
// two wheels and their suspensions, each the other's partner.
class SuspensionTest : public PhysicsTest
{
  protected:
    FlatTestTrack Track;
    WorldCollider Collider;
    // Built from GetTestTuning() and not from T, which is declared later and not yet bound here.
    // The collider is declared first, so it outlives the state that points to it.
    CarState State{&Collider, GetTestTuning()};
    RigidBody *Body = nullptr;
    Wheel *Wheels[2] = {nullptr, nullptr};
    Suspension *S[2] = {nullptr, nullptr};
    const TuningRecord &T = *GetTestTuning();

    void SetUp() override
    {
        PhysicsTest::SetUp();
        FlatTrackDesc road;
        road.HalfSize = 100.0f;
        ASSERT_TRUE(Track.Load(road));
        Body = new RigidBody(&T.Body);
        // Set before the suspensions are built, because their mount offsets are measured from the
        // centre of mass: 0.3 - 0.45 in height.
        Body->centreOfMassOffset = bVector3(0, 0, T.CentreOfMass[2]);
        for (int i = 0; i < 2; i++)
        {
            Wheels[i] = new Wheel(&T.Wheels[2 + i], &T.Tyres[1], &T.Brakes, &State);
            S[i] = new Suspension(2 + i, Body, Wheels[i], nullptr, &T.Suspension[1]);
            S[i]->SetPreload(3.0f, 0.0f);
        }
        S[0]->partner = S[1];
        S[1]->partner = S[0];
        gPhysicsSubStep = 1.0f / 240.0f;
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; i++)
        {
            delete S[i];
            delete Wheels[i];
        }
        delete Body;
        Track.Unload();
        PhysicsTest::TearDown();
    }

    // The body's centre of mass at height z, at rest, level.
    void PlaceBody(float z, const bVector3 &velocity = bVector3(0, 0, 0))
    {
        Body->SetState(bVector3(0, 0, z), Body->orientation, velocity, bVector3(0, 0, 0));
        Body->Update();
    }
    // The height of the body that compresses the springs by x.
    float HeightFor(float x) const
    {
        // On the ground the wheel's centre is at Radius, which is x above the uncompressed mount.
        // The mount lies 0.3 - 0.45 = -0.15 from the centre of mass, so with a radius of 0.32 a
        // compression of 0.05 needs a height of 0.32 - 0.05 + 0.15 = 0.42.
        return T.Wheels[2].Radius - x - (T.Wheels[2].Position[2] - T.CentreOfMass[2]);
    }
};

TEST_F(SuspensionTest, MountsTheWheelAndMakesTheSpringForce)
{
    EXPECT_EQ(S[0]->mountOffset, bVector3(-1.3f, -0.8f, 0.3f - 0.45f));
    PlaceBody(HeightFor(0.05f));
    // The partner goes first, so that S[0] finds 0.05 on both sides and its force has no anti-roll
    // part.
    S[1]->Update();
    S[0]->Update();
    EXPECT_NEAR(S[0]->compression, 0.05f, 1e-5f);
    EXPECT_NEAR(S[1]->compression, 0.05f, 1e-5f) << "level: no anti-roll force";
    EXPECT_EQ(S[0]->contact, 1);
    const SuspensionTuning &t = T.Suspension[1];
    const float x = S[0]->compression, v = S[0]->compressionSpeed;
    EXPECT_FLOAT_EQ(S[0]->springForce, 3.0f + v * t.BumpDamping + x * ((x * t.Progression + 1.0f) * t.SpringRate));
    EXPECT_NEAR(Wheels[0]->worldMatrix.v3.z, T.Wheels[2].Radius, 1e-5f) << "the wheel stands on the ground";
    EXPECT_NEAR(Wheels[0]->localMatrix.v3.x, -1.3f, 1e-6f);
}

TEST_F(SuspensionTest, InTheAirAtFullExtensionWithoutForce)
{
    PlaceBody(3.0f);
    S[0]->Update();
    EXPECT_EQ(S[0]->compression, T.Suspension[1].MaxExtension);
    EXPECT_EQ(S[0]->contact, 0);
    EXPECT_EQ(S[0]->springForce, 0.0f);
}

TEST_F(SuspensionTest, BumpDampingOnlyWhileCompressing)
{
    const SuspensionTuning &t = T.Suspension[1];
    const struct
    {
        float from, to;
        float damping;
    } cases[] = {{0.0495f, 0.05f, t.BumpDamping}, {0.0505f, 0.05f, t.ReboundDamping}};
    for (const auto &c : cases)
    {
        // A change of 0.0005 in 1/240 s is a speed of 0.12, positive in the bump case and negative
        // in the rebound case. The partner already has the final compression, which keeps the
        // anti-roll force out.
        S[0]->compression = c.from;
        S[1]->compression = c.to;
        PlaceBody(HeightFor(c.to));
        S[0]->Update();
        const float v = (c.to - c.from) / gPhysicsSubStep;
        EXPECT_NEAR(S[0]->compressionSpeed, v, 1e-2f);
        const float x = S[0]->compression;
        EXPECT_NEAR(S[0]->springForce, 3.0f + S[0]->compressionSpeed * c.damping + x * ((x + 1.0f) * t.SpringRate),
                    1e-4f);
    }
    // Standing still: no damping force at all.
    S[0]->Update();
    EXPECT_EQ(S[0]->compressionSpeed, 0.0f);
}

TEST_F(SuspensionTest, AntiRollNeverPulls)
{
    // With its own compression and preload at 0, S[0] has only the anti-roll term left. That term
    // is negative here, so the force is held at 0 while the contact stays.
    S[1]->compression = T.Suspension[1].MaxCompression;
    S[0]->SetPreload(0.0f, 0.0f);
    PlaceBody(HeightFor(0.0f));
    S[0]->Update();
    EXPECT_EQ(S[0]->contact, 1);
    EXPECT_EQ(S[0]->springForce, 0.0f) << "the partner's compression would pull it down";
}

TEST_F(SuspensionTest, WithoutASubStepTheCompressionSpeedStays)
{
    S[0]->compressionSpeed = 0.7f;
    PlaceBody(HeightFor(0.03f));
    // The speed is a change divided by the sub-step, so with a sub-step of 0 the old speed is kept
    // and only the compression is renewed.
    gPhysicsSubStep = 0.0f;
    S[0]->Update();
    EXPECT_EQ(S[0]->compressionSpeed, 0.7f);
    EXPECT_NEAR(S[0]->compression, 0.03f, 1e-5f);
}

TEST_F(SuspensionTest, BumpStopTakesAShareOfTheApproachSpeed)
{
    // The height for 0.2 lies beyond the travel, so the compression is held at its maximum, where
    // the bump stop acts.
    PlaceBody(HeightFor(0.2f), bVector3(0, 0, -2.0f));
    S[0]->Update();
    ASSERT_EQ(S[0]->compression, S[0]->GetMaxCompression());
    const float before = Body->momentum.z;
    const float impulse = S[0]->ApplyBumpStop();
    EXPECT_FLOAT_EQ(impulse, 2.0f * 0.225f * T.Body.Mass);
    EXPECT_FLOAT_EQ(Body->momentum.z - before, impulse);
    PlaceBody(HeightFor(0.2f), bVector3(0, 0, 1.0f));
    S[0]->Update();
    EXPECT_EQ(S[0]->ApplyBumpStop(), 0.0f) << "moving away from the ground";
}

TEST_F(SuspensionTest, SnapshotKeepsTheCompression)
{
    PlaceBody(HeightFor(0.05f));
    S[0]->Update();
    uint8_t image[64];
    SnapshotStream s;
    s.SetBuffer(image, (int)sizeof(image));
    s.Start(SNAPSHOT_WRITE);
    S[0]->DoSnapshot(&s);
    s.Finish();
    EXPECT_EQ(S[0]->springForce, 0.0f);
    EXPECT_EQ(S[0]->preload, 0.0f) << "the mover sets it again before the next step";
    s.Start(SNAPSHOT_READ);
    S[1]->DoSnapshot(&s);
    EXPECT_EQ(s.Position, s.Size);
    EXPECT_EQ(S[1]->compression, S[0]->compression);
    EXPECT_EQ(S[1]->compressionSpeed, S[0]->compressionSpeed);
    EXPECT_EQ(S[1]->contact, 0);
}

} // namespace
} // namespace physicstest

/*
 * Checks a rigid body through its public state: tests write momenta, forces or tuning values
 * straight into it, call Update or GetDerivative, and compare the results with numbers worked out
 * by hand. Update turns momenta into velocities, applies the limits and adds gravity to the force
 * accumulator, while GetDerivative fills 32 floats in the same layout as the state block, so a
 * test can integrate by adding a scaled derivative to the state address. The bodies read their
 * mass and inertia from the fixture's Mass record, also after construction, so that record has to
 * outlive them. A velocity is stale until Update has run after a change of momentum, which fixes
 * the order of calls in most tests.
 */
#include "base/SnapshotStream.h"
#include "physics/RigidBody.h"
#include "physics/tests/PhysicsTestSupport.h"

#include <cmath>
#include <cstring>

namespace physicstest
{
namespace
{

// Bodies come from the slot pools that PhysicsTest::SetUp creates, so a body can be made only
// after the base set-up has run.
class RigidBodyTest : public PhysicsTest
{
  protected:
    // A copy of the shared tuning's body record, so a test can change mass or inertia without
    // altering the static record that other tests read.
    BodyTuning Mass;

    void SetUp() override
    {
        PhysicsTest::SetUp();
        Mass = GetTestTuning()->Body;
    }

    // A body of the given mass with the test car's inertia, nothing pulling it.
    RigidBody *Make(float mass)
    {
        // The mass goes into the one shared record, not into the body: an earlier body would pick
        // up the new value the next time it works out its mass properties. The inertia is left as
        // it was, so it does not scale with the mass.
        Mass.Mass = mass;
        RigidBody *b = new RigidBody(&Mass);
        // Gravity and both dampings are switched off so that a derivative shows just the term
        // under test. A snapshot write turns gravity and rest damping on again.
        b->gravity = 0.0f;
        b->restDampingOn = b->angularDampingOn = 0;
        return b;
    }
};

TEST_F(RigidBodyTest, StateIsThirtyTwoContiguousFloats)
{
    RigidBody *b = Make(1.4f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetStateSize(), 32);
    // Measures from the first float to one past the last pad. The indices used below follow from
    // this layout: position at 0, orientation at 4, momentum at 20, angular momentum at 24 and
    // restDamping at 28.
    EXPECT_EQ(&b->restDampingPad[2] + 1 - b->GetStateAddress(), 32);
    EXPECT_STREQ(b->Name, "Rigid");
    EXPECT_EQ(*(const int *)b->GetStateInfo(), 3);
    b->position = bVector3(1, 2, 3);
    b->momentum = bVector3(4, 5, 6);
    b->restDamping = 0.5f;
    float image[32];
    // A recognisable fill, so a float that GetState skipped would differ from the body's own in
    // the comparison.
    memset(image, 0xFF, sizeof(image));
    b->GetState(image);
    // Every float is written, the pads as the body holds them: a copy of the
    // state is the block the integrator steps.
    EXPECT_EQ(memcmp(image, b->GetStateAddress(), sizeof(image)), 0);
    EXPECT_EQ(image[2], 3.0f);
    EXPECT_EQ(image[4], 1.0f) << "orientation[0][0]";
    EXPECT_EQ(image[21], 5.0f);
    EXPECT_EQ(image[28], 0.5f);
    RigidBody *c = Make(1.4f);
    c->SetState(image);
    EXPECT_EQ(c->momentum.z, 6.0f);
    EXPECT_EQ(c->restDamping, 0.5f);
    delete b;
    delete c;
    // Both slots must be back in the pool, which shows that delete returns a body's memory there.
    EXPECT_EQ(SlotsInUse(POOL_RIGID_BODY), 0);
}

TEST_F(RigidBodyTest, ForcesAndImpulsesAreClampedPerCall)
{
    RigidBody *b = Make(1.4f);
    // The torque comes from the unclamped force: 0.01 x 2400 = 24, not 12.
    b->AddForceAtPoint(bVector3(2400, 0, 0), bVector3(0, 0.01f, 0));
    EXPECT_FLOAT_EQ(b->forceAccumulator.x, 1200.0f);
    // The torque is arm x force: (0, 0.01, 0) x (2400, 0, 0) has z = -0.01 x 2400 = -24. With the
    // force clamped to 1200 first it would be -12.
    EXPECT_FLOAT_EQ(b->torqueAccumulator.z, -24.0f);
    b->AddForceAtPoint(bVector3(0, 0, 500), bVector3(1, 0, 0));
    EXPECT_FLOAT_EQ(b->torqueAccumulator.y, -100.0f) << "500 clamped to 100";
    b->AddTorque(bVector3(0, 0, 5000));
    // The accumulator still holds the -24 of the first call, so the sum is 5000 - 24 = 4976.
    EXPECT_FLOAT_EQ(b->torqueAccumulator.z, 4976.0f) << "a plain torque is not clamped";

    // The angular impulse comes from the clamped impulse: 0.005 x 1000 = 5, not 10.
    b->ApplyImpulse(bVector3(0, 0, 3000), bVector3(0.005f, 0, 0));
    EXPECT_FLOAT_EQ(b->momentum.z, 1000.0f);
    EXPECT_FLOAT_EQ(b->angularMomentum.y, -5.0f);
    b->ApplyImpulse(bVector3(0, 0, 100), bVector3(1, 0, 0));
    // The limit of 10 holds for one call and not for the total: -5 from before and -10 now make
    // -15.
    EXPECT_FLOAT_EQ(b->angularMomentum.y, -15.0f) << "100 clamped to 10";
    b->ApplyImpulseScaled(bVector3(0, 0, 100), bVector3(1, 0, 0), 0.5f);
    // The scale acts after the clamp: 100 is cut to 10, then halved to 5, giving -20. Scaling
    // first would leave 50, cut to 10, and end at -25.
    EXPECT_FLOAT_EQ(b->angularMomentum.y, -20.0f);
    delete b;
}

// The 200 m/s limit applies to masses strictly above 0.7, so a body of exactly 0.7 keeps its 300
// m/s. The limit on spin, 250 rad/s, is checked on the 1.4 body.
TEST_F(RigidBodyTest, SpeedIsHeldOnlyAboveMassPointSevenAndSpinAlways)
{
    const struct
    {
        float mass;
        float speed;
    } cases[] = {{1.4f, 200.0f}, {0.71f, 200.0f}, {0.7f, 300.0f}, {0.5f, 300.0f}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.mass);
        RigidBody *b = Make(c.mass);
        // The momentum is scaled by the mass so that each case asks for the same 300 m/s before
        // any limit.
        b->momentum = bVector3(300.0f * c.mass, 0, 0);
        b->Update();
        EXPECT_NEAR(b->velocity.x, c.speed, 0.01f);
        delete b;
    }
    RigidBody *b = Make(1.4f);
    b->angularMomentum = bVector3(0, 0, 10000);
    b->Update();
    EXPECT_NEAR(bLength(b->angularVelocity), 250.0f, 0.01f);
    // Just the angular velocity is cut, so until the momentum falls the two no longer match
    // through the inertia. Code that needs the true spin must not work it out from the momentum.
    EXPECT_EQ(b->angularMomentum.z, 10000.0f) << "the momentum is kept";
    delete b;
}

TEST_F(RigidBodyTest, GravityObeysTheForceClamp)
{
    for (float mass : {1.4f, 200.0f})
    {
        RigidBody *b = Make(mass);
        b->gravity = RIGID_BODY_GRAVITY;
        b->Update();
        // For 1.4 the pull is 9.8 x 1.4 = 13.72, under the limit; for 200 it would be 1960 and is
        // held at 1200. A very heavy body therefore falls with less than full gravity.
        EXPECT_FLOAT_EQ(b->forceAccumulator.z, -bMin(9.8f * mass, 1200.0f)) << mass;
        delete b;
    }
}

// A body made inactive stays put under gravity, forces and impulses, and moves
// again from rest once active.
TEST_F(RigidBodyTest, AnInactiveBodyStaysWhereItIs)
{
    RigidBody *b = Make(1.4f);
    b->gravity = RIGID_BODY_GRAVITY;
    b->position = bVector3(5, 6, 7);
    b->momentum = bVector3(14, 0, 0);
    b->angularMomentum = bVector3(0, 0, 1);
    // Gives the body real velocities first, 14 / 1.4 = 10 m/s along x, so the zero speed checked
    // after SetActive(false) is a change and not the starting value.
    b->Update();
    b->SetActive(false);
    EXPECT_FALSE(b->IsActive());
    EXPECT_EQ(bLength(b->velocity), 0.0f);
    BehaviourSystem system("test");
    ASSERT_TRUE(system.Append(b));
    for (int i = 0; i < 10; i++)
    {
        b->AddForceAtPoint(bVector3(100, 0, 0), bVector3(0, 1, 0));
        b->ApplyImpulse(bVector3(0, 10, 0), bVector3(1, 0, 0));
        system.Step(0.01f);
    }
    EXPECT_EQ(b->position.x, 5.0f);
    EXPECT_EQ(b->position.y, 6.0f);
    EXPECT_EQ(b->position.z, 7.0f);
    EXPECT_EQ(bLength(b->momentum), 0.0f);
    EXPECT_EQ(bLength(b->angularVelocity), 0.0f);
    EXPECT_EQ(b->orientation.v0.x, 1.0f);
    b->SetActive(true);
    // Gravity enters the force accumulator in Update, so this runs before the first step of the
    // reactivated body.
    b->Update();
    system.Step(0.01f);
    system.Step(0.01f);
    EXPECT_LT(b->position.z, 7.0f) << "gravity pulls it again";
}

TEST_F(RigidBodyTest, TopSpeedGovernor)
{
    // 150 mph + 1.9 is 67.9 m/s; the body moves at 70 m/s on the level.
    struct Case
    {
        const char *name;
        float limit;
        float push;
        bool governed;
    };
    // The governor needs a limit other than 0, a speed above it and a forward push, all at once.
    // With 160 the threshold is 161.9 mph, about 72.4 m/s, so 70 m/s stays below it.
    const Case cases[] = {
        {"no limit", 0.0f, 10.0f, false},
        {"pushing above the limit", 150.0f, 10.0f, true},
        {"coasting above the limit", 150.0f, -10.0f, false},
        {"pushing below a higher limit", 160.0f, 10.0f, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        RigidBody *b = Make(1.4f);
        b->topSpeedLimit = c.limit;
        // Velocity and momentum are both set by hand because Update is not called here;
        // GetDerivative works from the values as they stand.
        b->velocity = bVector3(70.0f, 0, 0);
        b->momentum = b->velocity * 1.4f;
        b->forceAccumulator = bVector3(c.push, 3.0f, 0);
        float d[32];
        b->GetDerivative(d);
        // d[20] is the rate of momentum.x, so the governor puts a slight braking force of -0.5 in
        // place of the push of 10.
        EXPECT_EQ(d[20], c.governed ? -0.5f : c.push);
        EXPECT_EQ(d[21], 3.0f) << "the side force stays";
        delete b;
    }
}

TEST_F(RigidBodyTest, RestDampingRisesSlowlyFallsFastAndStaysPositive)
{
    RigidBody *b = Make(1.4f);
    float d[32];
    // Make has switched rest damping off, yet its value still moves: the rate is worked out
    // whether or not the switch is on.
    b->GetDerivative(d);
    EXPECT_FLOAT_EQ(d[28], 0.1f) << "a still body's target is 1.5";
    b->restDamping = 2.0f;
    b->GetDerivative(d);
    EXPECT_FLOAT_EQ(d[28], -10.0f);
    // One hand-made step of half a second over the whole state block: 2.0 + 0.5 x -10 = -3 for
    // restDamping. Update has to follow, because that is where the negative value is caught.
    for (int i = 0; i < 32; i++)
        b->GetStateAddress()[i] += 0.5f * d[i];
    b->Update();
    EXPECT_EQ(b->restDamping, 0.0f) << "-3 after the step, held at 0";
    b->momentum = bVector3(14, 0, 0);  // 10 m/s: target 0
    b->Update();
    b->GetDerivative(d);
    // The value rises only while it is below the target, so at 0 with a target of 0 the rate is
    // still -10. It is the clamp in Update that keeps the value from going negative.
    EXPECT_FLOAT_EQ(d[28], -10.0f) << "at the target it falls";
    delete b;
}

TEST_F(RigidBodyTest, DampingTermsSlowTheMomenta)
{
    RigidBody *b = Make(1.4f);
    b->angularDampingOn = b->restDampingOn = 1;
    b->restDamping = 0.5f;
    b->momentum = bVector3(1, 0, 0);
    b->angularMomentum = bVector3(0, 0, 2);
    b->Update();
    float d[32];
    b->GetDerivative(d);
    EXPECT_FLOAT_EQ(d[20], -4.0f) << "8 x restDamping x momentum";
    const float a = b->angularMomentum.z;
    // The rest damping part alone is 2 x 0.5 x a; the rate must lie below its negative for the
    // angular damping to have added something.
    EXPECT_LT(d[26], -2.0f * 0.5f * a) << "angular damping on top of rest damping";
    b->yawTorqueLimit = 3.0f;
    b->torqueAccumulator = bVector3(0, 0, 50);
    b->GetDerivative(d);
    // Exactly 3, and not 3 less the damping, so the limit is applied after the damping terms have
    // been summed.
    EXPECT_EQ(d[26], 3.0f) << "the yaw torque limit replaces the whole yaw term";
    delete b;
}

TEST_F(RigidBodyTest, CentreOfMassOffsetKeepsTheReferencePoint)
{
    RigidBody *b = Make(1.4f);
    b->position = bVector3(10, 5, 1);
    b->orientation.v0 = bVector4(0, 1, 0, 0);
    b->orientation.v1 = bVector4(-1, 0, 0, 0);
    // Writing the field directly leaves the position alone, which sets the starting pose. The
    // setter below also shifts the position.
    b->centreOfMassOffset = bVector3(0.2f, 0, 0.4f);
    const bVector3 before = b->GetReferencePoint();
    // The body faces +y, so the forward part of the offset, going from 0.2 to -0.3, moves the
    // centre of mass by -0.5 in world y. The reference point stays at y = 4.8: 5 - 0.2 before, 4.5
    // + 0.3 after.
    b->SetCentreOfMassOffset(bVector3(-0.3f, 0.1f, 0.7f));
    const bVector3 after = b->GetReferencePoint();
    EXPECT_NEAR(after.x, before.x, 1e-5f);
    EXPECT_NEAR(after.y, before.y, 1e-5f);
    EXPECT_NEAR(after.z, before.z, 1e-5f);
    EXPECT_NEAR(b->position.y, 5.0f - 0.5f, 1e-5f) << "0.5 further back along the forward axis (+y)";
    delete b;
}

TEST_F(RigidBodyTest, ImpulseQueriesChangeNothing)
{
    RigidBody *b = Make(1.4f);
    b->momentum = bVector3(2.8f, 0, 0);
    b->angularMomentum = bVector3(0, 0, 1);
    b->Update();
    unsigned char before[sizeof(RigidBody)];
    // Copies the raw bytes of the whole object, so a change to any cached value shows up and not
    // just one in the state block.
    memcpy(before, (void *)b, sizeof(RigidBody));
    bVector3 v, w;
    b->GetVelocitiesAfterImpulse(&v, &w, bVector3(1.4f, 0, 0), bVector3(0, 1, 0));
    const float energy = b->GetEnergyAfterImpulse(bVector3(1.4f, 0, 0), bVector3(0, 1, 0));
    EXPECT_EQ(memcmp(before, (void *)b, sizeof(RigidBody)), 0);
    // (2.8 + 1.4) / 1.4 = 3 m/s. About z the arm gives 0 x 0 - 1 x 1.4 = -1.4, which takes the
    // angular momentum from 1 to -0.4.
    EXPECT_FLOAT_EQ(v.x, 3.0f);
    EXPECT_LT(w.z, b->angularVelocity.z) << "a push at +y turns the body clockwise";
    EXPECT_GT(energy, b->GetEnergy());
    delete b;
}

TEST_F(RigidBodyTest, NoMassOrASingularTensorGivesABodyThatDoesNotMove)
{
    const struct
    {
        const char *name;
        float mass;
        bool singular;
    } cases[] = {{"zero mass", 0.0f, false}, {"negative mass", -1.0f, false}, {"flat tensor", 1.4f, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taken afresh for each case, as the zeroed inertia of one would otherwise carry over to
        // the next.
        Mass = GetTestTuning()->Body;
        if (c.singular) Mass.Inertia[2][2] = 0.0f;
        Mass.Mass = c.mass;
        // Built without Make, so gravity and the dampings keep the constructor's values and the
        // body has to stay put in spite of them.
        RigidBody *b = new RigidBody(&Mass);
        // Either defect disables both halves: a flat tensor zeroes the inverse mass although the
        // mass is good, and a bad mass zeroes the inverse inertia.
        EXPECT_EQ(b->inverseMass, 0.0f);
        EXPECT_EQ(b->inverseInertia(0, 0), 0.0f);
        EXPECT_EQ(b->inverseInertiaGround(1, 1), 0.0f);
        b->SetState(bVector3(1, 2, 3), b->orientation, bVector3(5, 0, 0), bVector3(0, 0, 2));
        EXPECT_TRUE(std::isfinite(b->angularMomentum.z));
        b->Update();
        b->ApplyImpulse(bVector3(0, 0, 50), bVector3(1, 0, 0));
        b->Update();
        float d[32];
        for (int step = 0; step < 10; step++)
        {
            b->GetDerivative(d);
            for (int i = 0; i < 32; i++)
                b->GetStateAddress()[i] += 0.01f * d[i];
            b->Update();
        }
        EXPECT_EQ(b->position.x, 1.0f);
        EXPECT_EQ(b->position.z, 3.0f);
        EXPECT_EQ(bLength(b->angularVelocity), 0.0f);
        delete b;
    }
}

// The body works its inverses out again whenever its record's mass, inertia
// or yaw scale has changed since the last time, to what a body built on the
// changed record has, and keeps them while the record stays the same.
TEST_F(RigidBodyTest, MassPropertiesFollowTheRecordWhenItChanges)
{
    // In this table 0 leaves the record's value as it is and a negative number sets it to zero, so
    // each case changes one property.
    const struct
    {
        const char *name;
        float mass, inertia22, inertia01, yawScale;
    } cases[] = {
        {"mass", 2.1f, 0.0f, 0.0f, 0.0f},
        {"yaw inertia", 0.0f, 3.5f, 0.0f, 0.0f},
        {"off-diagonal inertia", 0.0f, 0.0f, 0.2f, 0.0f},
        {"yaw scale", 0.0f, 0.0f, 0.0f, 0.4f},
        {"no mass at all", -1.0f, 0.0f, 0.0f, 0.0f},
        {"a flat tensor", 0.0f, -1.0f, 0.0f, 0.0f},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Mass = GetTestTuning()->Body;
        RigidBody *b = new RigidBody(&Mass);
        const float inverseMass = b->inverseMass;
        const bMatrix4 inverse = b->inverseInertia, ground = b->inverseInertiaGround;
        // A mark in the kept inverse survives while the record stays the same: it is not worked out again.
        float *kept = reinterpret_cast<float *>(&b->inverseInertia);
        kept[0] = 12345.0f;
        b->SetMassProperties();
        EXPECT_EQ(kept[0], 12345.0f) << "the same record keeps its inverses";
        // The mark is taken out again; left in, it would count as a difference below even if
        // nothing had been worked out anew.
        b->inverseInertia = inverse;
        if (c.mass != 0.0f) Mass.Mass = c.mass < 0.0f ? 0.0f : c.mass;
        if (c.inertia22 != 0.0f) Mass.Inertia[2][2] = c.inertia22 < 0.0f ? 0.0f : c.inertia22;
        // Both mirrored entries are set, because an inertia tensor is symmetric.
        if (c.inertia01 != 0.0f) Mass.Inertia[0][1] = Mass.Inertia[1][0] = c.inertia01;
        if (c.yawScale != 0.0f) Mass.YawInertiaScale = c.yawScale;
        b->SetMassProperties();
        const bool changed = b->inverseMass != inverseMass || memcmp(&b->inverseInertia, &inverse, sizeof(inverse)) != 0 ||
                             memcmp(&b->inverseInertiaGround, &ground, sizeof(ground)) != 0;
        EXPECT_TRUE(changed);
        const RigidBody *fresh = new RigidBody(&Mass);
        EXPECT_EQ(b->mass, fresh->mass);
        EXPECT_EQ(b->inverseMass, fresh->inverseMass);
        // Compared byte for byte: the refreshed inverses must come from the same calculation as
        // those of a new body, not merely be close.
        EXPECT_EQ(memcmp(&b->inverseInertia, &fresh->inverseInertia, sizeof(bMatrix4)), 0);
        EXPECT_EQ(memcmp(&b->inverseInertiaGround, &fresh->inverseInertiaGround, sizeof(bMatrix4)), 0);
        delete fresh;
        delete b;
    }
}

TEST_F(RigidBodyTest, SetStateTakesMomentaFromTheBodyDiagonal)
{
    RigidBody *b = Make(1.4f);
    bMatrix4 m;
    bIdentity(&m);
    m.v0 = bVector4(0, 1, 0, 0);
    m.v1 = bVector4(-1, 0, 0, 0);
    bMatrix4 world;
    // The velocities passed in are turned into momenta, 3 x 1.4 = 4.2 along x, and the last
    // argument receives the inertia turned into world axes.
    b->SetState(bVector3(0, 0, 1), m, bVector3(3, 0, 0), bVector3(2, 0, 0), &world);
    const float ixx = GetTestTuning()->Body.Inertia[0][0];
    const float iyy = GetTestTuning()->Body.Inertia[1][1];
    EXPECT_FLOAT_EQ(b->momentum.x, 4.2f);
    // World x is the body's side axis (-y of the body rows), so it takes the body's yy.
    EXPECT_NEAR(b->angularMomentum.x, 2.0f * iyy, 1e-4f);
    EXPECT_NEAR(world(0, 0), iyy, 1e-4f);
    EXPECT_NEAR(world(1, 1), ixx, 1e-4f);
    EXPECT_EQ(b->angularVelocity.x, 2.0f);
    delete b;
}

TEST_F(RigidBodyTest, SnapshotOfStillMomentaIsOneByte)
{
    RigidBody *a = Make(1.4f);
    a->position = bVector3(1, 2, 3);
    a->centreOfMassOffset = bVector3(0, 0, 0.45f);
    a->restDamping = 0.25f;
    SnapshotStream still;
    still.Start(SNAPSHOT_WRITE);
    a->DoSnapshot(&still);
    still.Finish();
    a->momentum = bVector3(0, 1, 0);
    SnapshotStream moving;
    moving.Start(SNAPSHOT_WRITE);
    a->DoSnapshot(&moving);
    moving.Finish();
    // The linear momentum alone is non-zero, yet the block grows by 24 bytes, or six floats: one
    // flag covers both momenta, and they are written together or not at all.
    EXPECT_EQ(moving.Size - still.Size, 24);
    EXPECT_EQ(a->gravity, RIGID_BODY_GRAVITY) << "writing resets what every frame sets again";
    EXPECT_EQ(a->restDampingOn, 1);

    RigidBody *b = Make(1.4f);
    // Non-zero momenta, so that reading the short block has to clear them and cannot just leave
    // them alone.
    b->momentum = bVector3(5, 5, 5);
    b->angularMomentum = bVector3(1, 1, 1);
    still.Start(SNAPSHOT_READ);
    b->DoSnapshot(&still);
    // The reader must consume exactly what was written, or whatever follows the body in a stream
    // would be read from the wrong place.
    EXPECT_EQ(still.Position, still.Size);
    EXPECT_EQ(b->momentum, bVector3(0, 0, 0));
    EXPECT_EQ(b->angularMomentum, bVector3(0, 0, 0));
    EXPECT_EQ(b->position, bVector3(1, 2, 3));
    EXPECT_FLOAT_EQ(b->restDamping, 0.25f);
    EXPECT_FLOAT_EQ(b->centreOfMassOffset.z, 0.45f);
    // Make had set this body's gravity to 0, so the -13.72 also shows that reading puts the normal
    // gravity back.
    EXPECT_FLOAT_EQ(b->forceAccumulator.z, -9.8f * 1.4f) << "reading runs Update, which adds gravity";

    moving.Start(SNAPSHOT_READ);
    b->DoSnapshot(&moving);
    EXPECT_EQ(b->momentum, bVector3(0, 1, 0));
    EXPECT_NEAR(b->velocity.y, 1.0f / 1.4f, 1e-6f);
    delete a;
    delete b;
}

TEST_F(RigidBodyTest, OrthonormalizeKeepsTheForwardDirection)
{
    bMatrix4 m;
    bIdentity(&m);
    m.v0 = bVector4(2, 0.1f, 0, 0);
    m.v1 = bVector4(0.2f, 1.1f, 0.05f, 0);
    // A last row with values in it shows that the function resets it: a translation kept in this
    // matrix is lost.
    m.v3 = bVector4(5, 5, 5, 7);
    m(3, 3) = 1.5f;
    OrthonormalizeMatrix(&m);
    // 0.1 / 2 = 0.05 is the slope of the first row before and after. That row is only scaled, and
    // the other two are fitted to it.
    EXPECT_NEAR(m(0, 1) / m(0, 0), 0.05f, 1e-6f);
    EXPECT_NEAR(bLength(m.v1.Vec3()), 1.0f, 1e-6f);
    EXPECT_NEAR(bDot(m.v0.Vec3(), m.v1.Vec3()), 0.0f, 1e-6f);
    EXPECT_NEAR(bDot(m.v1.Vec3(), m.v2.Vec3()), 0.0f, 1e-6f);
    EXPECT_EQ(m.v3, bVector4(0, 0, 0, 1));
}

} // namespace
} // namespace physicstest

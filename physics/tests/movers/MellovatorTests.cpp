// The light mover's wheel model on the flat test track: wheel locks, the
// automatic gearbox and its rpm, the tyre limit by race and track, the hold,
// the bump stop, wheels at ground level and a car on its side, static loads
// and the snapshot block.
#include "base/SnapshotStream.h"
#include "physics/RigidBody.h"
#include "physics/tests/LightRig.h"
#include "world/TrackInfo.h"

#include <cmath>
#include <cstring>

namespace physicstest
{
namespace
{

class MellovatorTest : public LightTest
{
  protected:
    Mellovator *M = nullptr;
    RigidBody *B = nullptr;

    // A car on the light mover standing on flat road; its behaviour and body.
    void Build()
    {
        Stand(0.0f, 0.0f);
        ASSERT_NE(Make(MOVER_KIND_MELLOW), nullptr);
        M = Mellow()->mellovator;
        B = Mellow()->rigidBody;
    }

    // The body moved by hand, the wheels' ground found again outside integration.
    void Settle()
    {
        gPhysicsSubStep = 0.0f;
        M->Update();
    }

    bool AllFinite(const bVector3 &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

TEST_F(MellovatorTest, AHardBrakeLocksSlowWheelsUntilItIsReleased)
{
    Build();
    M->SetSpins(20.0f, -29.0f, 31.0f, 0.0f);
    M->brake = 0.96f;
    Settle();
    EXPECT_EQ(M->locked[0], 1);
    EXPECT_EQ(M->locked[1], 1);
    EXPECT_EQ(M->locked[2], 0) << "31 rad/s is too fast to lock";
    EXPECT_EQ(M->locked[3], 1);
    EXPECT_EQ(M->spin[0], 0.0f);
    EXPECT_EQ(M->spin[1], 0.0f);

    // Locked wheels do not accelerate, whatever the engine and tyres do.
    M->throttle = 1.0f;
    M->tyreForce[0][0] = 10.0f;
    float d[4];
    M->GetDerivative(d);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], 0.0f);
    EXPECT_NE(d[2], 0.0f);

    M->brake = 0.5f;
    Settle();
    EXPECT_EQ(M->locked[0], 1) << "a brake between 0.2 and 0.95 keeps the lock";
    M->brake = 0.19f;
    Settle();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(M->locked[i], 0) << i;
    M->GetDerivative(d);
    EXPECT_NE(d[0], 0.0f);
}

TEST_F(MellovatorTest, TheGearboxHoldsTheTopGearAndTheRpmInRange)
{
    Build();
    const TuningRecord *t = GetTestTuning();
    const int top = M->GetTopGear();
    ASSERT_EQ(top, 6);
    struct Case
    {
        float spin;
        int request;
        int startGear;
        int gear;
    };
    const Case cases[] = {
        {0.0f, -1, 1, GEAR_FIRST},   // neutral goes to first, the rpm to idle
        {2000.0f, -1, 2, 6},         // past every upshift point: top gear
        {2000.0f, -1, 6, 6},
        {62.0f, -1, 6, 3},           // 2190 wheel rpm: down until the engine lies above the point
        {-40.0f, 0, 3, GEAR_REVERSE},
        {40.0f, 4, 4, 4},            // a request of a gear keeps the gear
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.spin);
        M->gearRequest = c.request;
        M->gear = c.startGear;
        M->spin[2] = M->spin[3] = c.spin;
        Settle();
        EXPECT_EQ(M->gear, c.gear);
        EXPECT_GE(M->engineRpm, t->Engine.IdleRpm);
        EXPECT_LE(M->engineRpm, t->Engine.MaxRpm);
    }
    M->gearRequest = -1;
    M->spin[2] = M->spin[3] = 2000.0f;
    Settle();
    EXPECT_EQ(M->engineRpm, t->Engine.MaxRpm);
    M->spin[2] = M->spin[3] = 0.0f;
    Settle();
    EXPECT_EQ(M->engineRpm, t->Engine.IdleRpm);
}

TEST_F(MellovatorTest, TheTyreLimitFollowsTheRaceAndTheTrack)
{
    static TrackInfo track;
    memset((void *)&track, 0, sizeof(track));
    TrackInfo *saved = CurrentTrackInfo;
    PhysicsRaceSetup race = {};
    EXPECT_EQ(GetMellovatorTyreLimit(race), 4.0f);
    race.ShortTrackRace = true;
    EXPECT_EQ(GetMellovatorTyreLimit(race), 2.0f);
    race.ShortTrackRace = false;
    CurrentTrackInfo = &track;
    track.Flags = 0x2000;
    EXPECT_EQ(GetMellovatorTyreLimit(race), 3.2f);
    track.Flags = 0x1000;
    EXPECT_EQ(GetMellovatorTyreLimit(race), 4.0f);
    CurrentTrackInfo = saved;

    // A wheel sliding hard pushes with K x load x grip, no more.
    Build();
    for (const float k : {4.0f, 2.0f, 3.2f})
    {
        SCOPED_TRACE(k);
        M->tyreLimit = k;
        M->SetSpins(0, 0, 0, 0);
        B->velocity = bVector3(0.0f, 30.0f, 0.0f);
        Settle();
        B->forceAccumulator = bVector3(0, 0, 0);
        M->PrepareForces();
        float load = 0.0f;
        for (int i = 0; i < 4; i++)
            load += M->contact[i] ? M->springForce[i] : 0.0f;
        const bVector3 f = B->forceAccumulator;
        EXPECT_NEAR(bSqrt(f.x * f.x + f.y * f.y), k * load, 1e-3f * k * load);
    }
}

TEST_F(MellovatorTest, HeldTyresGiveNoForce)
{
    Build();
    B->velocity = bVector3(12.0f, 5.0f, 0.0f);
    M->SetSpins(80.0f, 80.0f, 80.0f, 80.0f);
    Settle();
    B->forceAccumulator = bVector3(0, 0, 0);
    M->PrepareForces();
    EXPECT_GT(bAbs(B->forceAccumulator.x) + bAbs(B->forceAccumulator.y), 1.0f);

    M->hold = 1;
    B->forceAccumulator = bVector3(0, 0, 0);
    M->PrepareForces();
    EXPECT_EQ(B->forceAccumulator.x, 0.0f);
    EXPECT_EQ(B->forceAccumulator.y, 0.0f);
    EXPECT_GT(B->forceAccumulator.z, 0.0f) << "the springs still carry the car";
}

TEST_F(MellovatorTest, TheBumpStopTakesAFifthOfTheApproach)
{
    Build();
    // Pressed 10 cm past full compression, falling at 2 m/s.
    B->position.z -= 0.12f + 0.1f;
    B->velocity = bVector3(0.0f, 0.0f, -2.0f);
    B->momentum = B->velocity * B->mass;
    B->angularVelocity = B->angularMomentum = bVector3(0, 0, 0);
    Settle();
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(M->penetration[i], 0.1f, 1e-4f) << i;
    State().bumpStopImpulse[0] = 0.0f;
    const float u = 2.0f;
    const float sum = M->ApplyBumpStops(&State());
    EXPECT_NEAR(State().bumpStopImpulse[0], 0.2f * B->mass * u, 1e-5f);
    EXPECT_NEAR(sum, 4.0f * 0.2f * B->mass * u, 1e-4f);
    EXPECT_NEAR(B->momentum.z, -B->mass * u + sum, 1e-4f) << "along the ground normal";

    // A wheel moving away from the ground gets nothing.
    B->velocity = bVector3(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(M->ApplyBumpStops(&State()), 0.0f);
}

TEST_F(MellovatorTest, AWheelAtGroundLevelAndACarOnItsSideStayFinite)
{
    Build();
    // The wheels' centres at the ground: the tyres are pressed in by their radius.
    B->position.z -= GetTestTuning()->Wheels[0].Radius;
    B->velocity = bVector3(3.0f, 0.0f, -1.0f);
    Settle();
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(M->contact[i], 1);
        EXPECT_EQ(M->compression[i], GetTestTuning()->Suspension[i / 2].MaxCompression);
        EXPECT_TRUE(std::isfinite(M->springForce[i]));
    }
    B->forceAccumulator = B->torqueAccumulator = bVector3(0, 0, 0);
    M->PrepareForces();
    EXPECT_TRUE(AllFinite(B->forceAccumulator));

    // On its side: no wheel finds ground along the up axis, nothing is held.
    bIdentity(&B->orientation);
    B->orientation.v1 = bVector4(0, 0, 1, 0);
    B->orientation.v2 = bVector4(0, -1, 0, 0);
    B->position.z = 0.9f;
    M->brake = 1.0f;
    Settle();
    B->forceAccumulator = B->torqueAccumulator = bVector3(0, 0, 0);
    M->PrepareForces();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(M->contact[i], 0) << i;
    EXPECT_TRUE(AllFinite(B->forceAccumulator));
    EXPECT_TRUE(AllFinite(B->torqueAccumulator));
    EXPECT_EQ(M->ApplyBumpStops(&State()), 0.0f);
}

TEST_F(MellovatorTest, StaticLoadsShareTheWeightAndDownforce)
{
    Build();
    const TuningRecord *t = GetTestTuning();
    M->ComputeStaticLoads(10.0f);
    const float total = B->mass * 9.8f + 10.0f * t->Aero.DownforceLoadFactor;
    EXPECT_NEAR(M->staticLoad[0] + M->staticLoad[1] + M->staticLoad[2] + M->staticLoad[3], total, 1e-4f);
    EXPECT_NEAR(M->staticLoad[0], total * 0.25f, 1e-4f) << "a centre of mass midway";
    B->centreOfMassOffset.x = 0.65f;  // halfway to the front axle
    M->ComputeStaticLoads(0.0f);
    EXPECT_NEAR(M->staticLoad[2] / M->staticLoad[0], 1.0f / 3.0f, 1e-4f);
}

TEST_F(MellovatorTest, TheSnapshotBlockReadsBackAndRefusesADamagedGear)
{
    Build();
    B->velocity = bVector3(15, 1, 0);
    Driver.SetGas(0.7f);
    for (int i = 0; i < 20; i++)
        Step();
    static uint8_t image[2048];
    SnapshotStream s;
    WriteBlock(M, &s, image, sizeof(image));
    ASSERT_FALSE(s.Failed);
    Mellovator *fresh = new Mellovator(GetTestTuning(), B, &Light->Collider);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(ReadBlock(fresh, &s));
    EXPECT_EQ(HashBlock(fresh), HashBlock(M));
    EXPECT_EQ(fresh->gear, M->gear);
    EXPECT_EQ(fresh->spin[2], M->spin[2]);

    // The gear byte sits after the four wheels' blocks and the rpm.
    const int wheelBytes = 4 * (4 + 4 + 4 + 1 + 8 + 8 + 1 + 1 + 4 + 12);
    const int gearAt = s.Size - (1 + 4 + 4 + 2 + 1 + 4 + 4 + 4 + 4);
    ASSERT_GT(gearAt, 16 + wheelBytes);
    image[gearAt] = 40;
    EXPECT_FALSE(ReadBlock(fresh, &s));
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(fresh->gear, GEAR_NEUTRAL);
    delete fresh;
}

} // namespace
} // namespace physicstest

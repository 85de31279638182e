#include "physics/movers/NISMover.h"

#include "control/CarDriver.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "base/core/PrintChannels.h"
#include "physics/vehicle/Aerodynamics.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"
#include "physics/RigidBody.h"
#include "performance/TuningRecord.h"

#include <cmath>
#include <new>

// A target further than this (m) or a heading further off (degrees) is not
// driven to: the car is put there.
static const float kTeleportDistance = 1.1f;
static const float kTeleportAngle = 15.0f;
// The scene's first frames set the body's velocity; later ones push it.
static const int kVelocityFrames = 3;
// A repeated target within this on each axis changes nothing.
static const float kSameTarget = 0.001f;
// Steering: degrees per degree of heading error, its rate (degrees per
// second of frame), the speed from which it follows the slip instead, its lock.
static const float kSteerPerError = 25.0f;
static const float kSteerRate = 65.0f;
static const float kSteerSlipSpeed = 3.2f;
static const float kSteerLock = 45.0f;
// A body slower than this along its axis turns its wheels not at all.
static const float kStillSpeed = 0.1f;
// The push's lever below the body's centre of mass.
static const float kPushLever = -0.2f;
// Game mode of the dyno.
static const int kGameModeDyno = 8;
static const float kRadiansPerDegree = bPI / 180.0f;
static const float kDegreesPerRadian = 180.0f / bPI;
static const float kFrontDriveShare = 0.2f;
static const float kRearDriveShare = 0.8f;

// An angle in degrees wrapped by one turn into [-180, 180].
static float WrapDegrees(float a)
{
    if (a > 180.0f) return a - 360.0f;
    if (a < -180.0f) return a + 360.0f;
    return a;
}

// The heading of the body's forward axis in degrees, 0..360.
static float HeadingDegrees(const RigidBody *b)
{
    const bVector3 f = b->GetForward();
    return bAngToDeg(bATan(f.x, f.y));
}

static bVector3 ToWorld(const RigidBody *b, const bVector3 &v)
{
    bVector3 out;
    bMulMatrixDirection(&out, b->orientation, v);
    return out;
}

void *NISMellovator::operator new(size_t size) noexcept
{
    return ::operator new(size, std::nothrow);
}

void NISMellovator::operator delete(void *block)
{
    ::operator delete(block);
}

NISMellovator::NISMellovator(const TuningRecord *t, RigidBody *b, WorldCollider *c)
    : Mellovator(t, b, c), frontSpinFactor(1.0f), extraSpin(0.0f), rollTorque(0.0f), pitchTorque(0.0f)
{
}

void NISMellovator::GetDerivative(float *out)
{
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
        out[i] = 0.0f;
}

void NISMellovator::PrepareForces()
{
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
    {
        if (!contact[i]) continue;
        // The tyre is worked out for its skid and stored force, but only the
        // spring acts on the body.
        ComputeWheelForce(i);
        groundData[i][0] = groundData[i][1] = 0.0f;
        body->AddForceAtPoint(ToWorld(body, bVector3(0.0f, 0.0f, springForce[i])), ToWorld(body, GetMountOffset(i)));
    }
    const bVector3 t = body->GetForward() * rollTorque + body->orientation.v1.Vec3() * pitchTorque;
    body->torqueAccumulator.x += t.x;
    body->torqueAccumulator.y += t.y;
}

void NISMellovator::Update()
{
    Mellovator::Update();
    float f = bDot(body->velocity, body->GetForward());
    if (bAbs(f) < kStillSpeed) f = 0.0f;
    const float rearShare = tuning->Drivetrain.RearDriveShare;
    // Two driven wheels get the extra spin at rest too; all four only while rolling forwards.
    const bool extra = f > 0.0f || rearShare < kFrontDriveShare || rearShare > kRearDriveShare;
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
    {
        const float radius = GetRadius(i);
        spin[i] = radius > 0.0f ? f / radius : 0.0f;
        if (IsDriven(i) && extra) spin[i] += extraSpin * 360.0f * kRadiansPerDegree;
        if (i < 2) spin[i] *= frontSpinFactor;
    }
}

void NISMellovator::DriveTowards(float dt, const bVector3 &goal, float heading, bool blend)
{
    if (!(dt > 0.0f)) return;
    RigidBody *b = body;
    const bVector3 v((goal.x - b->position.x) / dt, (goal.y - b->position.y) / dt, (goal.z - b->position.z) / dt);
    const float e = WrapDegrees(heading - HeadingDegrees(b));
    const float w = e * kRadiansPerDegree / dt;
    if (!blend)
    {
        const bVector3 velocity(v.x, v.y, b->velocity.z);
        const bVector3 spinRate(b->angularVelocity.x, b->angularVelocity.y, w);
        const bVector3 position = b->position;
        const bMatrix4 orientation = b->orientation;
        b->SetState(position, orientation, velocity, spinRate);
        return;
    }
    b->ApplyImpulse(bVector3((v.x - b->velocity.x) * b->mass, (v.y - b->velocity.y) * b->mass, 0.0f),
                    bVector3(0.0f, 0.0f, kPushLever));
    const float zz = (b->onGroundInertia ? b->inverseInertiaGround : b->inverseInertia)(2, 2);
    if (zz != 0.0f) b->angularMomentum.z += (w - b->angularVelocity.z) / zz;
}

void *NISMover::operator new(size_t size) noexcept
{
    return ::operator new(size, std::nothrow);
}

void NISMover::operator delete(void *block)
{
    ::operator delete(block);
}

NISMover::NISMover(const TuningRecord *t, CarDriver *driver, Car *c, CarState *state)
    : MellowMover("NISMvr", t, driver, c, state), frameCount(0), target(0, 0, 0), previousTarget(0, 0, 0),
      targetHeading(0.0f)
{
}

Mellovator *NISMover::MakeBehaviour()
{
    return new NISMellovator(tuning, rigidBody, carState->worldCollider);
}

NISMover *NISMover::Create(const TuningRecord *tuning, CarDriver *driver, Car *car)
{
    CarState *state = gPhysicsLinks.GetCarState(car);
    if (tuning == nullptr || state == nullptr)
    {
        SysPrintAlert("NISMover: a car without tuning or body cannot take part in a scene\n");
        return nullptr;
    }
    NISMover *m = new NISMover(tuning, driver, car, state);
    if (m == nullptr) return nullptr;
    int failed = -1;
    if (!m->Build(true, &failed))
    {
        Refuse(m, failed);
        return nullptr;
    }
    m->built = true;
    m->SyncFromCarState();
    m->UpdateBehaviours();
    // Until the scene's first command the car is held where it stands.
    m->target = m->previousTarget = m->rigidBody->position;
    m->targetHeading = HeadingDegrees(m->rigidBody);
    return m;
}

void NISMover::SetFrontSpinFactor(float f)
{
    GetSceneBehaviour()->frontSpinFactor = f;
}

void NISMover::SetExtraSpin(float turnsPerSecond)
{
    GetSceneBehaviour()->extraSpin = turnsPerSecond;
}

void NISMover::SetBodyTorques(float roll, float pitch)
{
    GetSceneBehaviour()->rollTorque = roll;
    GetSceneBehaviour()->pitchTorque = pitch;
}

void NISMover::FollowSceneTarget(const bVector3 &wanted, int angle16, int frame)
{
    const bVector3 goal = wanted;
    frameCount = frame;
    const RigidBody *b = rigidBody;
    const float dx = goal.x - b->position.x, dy = goal.y - b->position.y;
    const float h = (float)(angle16 & 0xFFFF) * 360.0f / 65536.0f;
    const float e = WrapDegrees(h - HeadingDegrees(b));
    if (bSqrt(dx * dx + dy * dy) > kTeleportDistance || bAbs(e) > kTeleportAngle)
    {
        // The teleport makes the car's mover anew: nothing of this one is
        // touched after it.
        Car *owner = car;
        gPhysicsLinks.Teleport(owner, goal, angle16);
        if (gPhysicsLinks.GetMoverKind(owner) == MOVER_KIND_NIS)
        {
            NISMover *next = static_cast<NISMover *>(gPhysicsLinks.GetMover(owner));
            next->targetHeading = h;
            next->target = next->previousTarget = goal;
            next->frameCount = frame;
        }
        return;
    }
    if (bAbs(goal.x - target.x) <= kSameTarget && bAbs(goal.y - target.y) <= kSameTarget &&
        bAbs(goal.z - target.z) <= kSameTarget && h == targetHeading)
        return;
    targetHeading = h;
    target = frame <= kVelocityFrames ? goal : previousTarget * 0.25f + goal * 0.75f;
    previousTarget = goal;

    // The shown steering turns towards the heading, or while moving follows
    // the angle between the direction of travel and the body's axis.
    float t = (float)mellovator->steering * (360.0f / 65536.0f);
    if (t >= 180.0f) t -= 360.0f;
    const float u = gWorldTime.TimeStep * kSteerRate;
    float s = bClamp(kSteerPerError * e, t - u, t + u);
    const CarState *state = carState;
    if (state->speed > kSteerSlipSpeed)
    {
        bVector3 direction;
        bNormalize(&direction, state->velocity);
        const float c = bClamp(bDot(direction, state->matrix.v0.Vec3()), -1.0f, 1.0f);
        const float a = std::acos(c) * kDegreesPerRadian;
        s = bClamp(a, t - u, t + u);
    }
    s = bClamp(s, -kSteerLock, kSteerLock);
    mellovator->steering = (uint16_t)((int)(s * 65536.0f) / 360);
}

void NISMover::UpdateBehaviours()
{
    if (raceSetup.GameMode == kGameModeDyno)
        for (int i = 0; i < MELLOVATOR_WHEELS; i++)
            mellovator->groundOffset[i] = gPhysicsLinks.GetRollerHeight(car, mellovator->mountPoint[i]);
    BehaviourSystem::UpdateBehaviours();
    ComputeForces();
}

float NISMover::Update(float dt)
{
    gPhysicsLinks.GetRaceSetup(&raceSetup);
    mellovator->tyreLimit = GetMellovatorTyreLimit(raceSetup);
    settleState = gPhysicsLinks.GetSettleState(car);
    RigidBody *b = rigidBody;
    b->restDampingOn = b->angularDampingOn = 1;
    if (b->onGroundInertia)
    {
        b->onGroundInertia = 0;
        if (tuning->Body.YawInertiaScale != 0.0f)
            b->angularMomentum.z = b->angularMomentum.z / tuning->Body.YawInertiaScale;
    }
    aerodynamics->forceScale = 0.0f;
    SyncTuning();
    ApplyInputs();
    GetSceneBehaviour()->DriveTowards(dt, target, targetHeading, frameCount > kVelocityFrames);
    Integrate(dt);
    PublishToCarState(dt);
    return dt;
}

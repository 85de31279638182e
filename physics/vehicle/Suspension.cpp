/*
 * Ties a wheel to the rigid body by measuring its compression against the ground and turning that
 * into a spring force. SetPreload has to run before Update, since it supplies the mount offset
 * from which the ground is searched. Update leaves the pose, contact velocity and ground normal on
 * the wheel, and ApplyBumpStop relies on that normal and on wheelCentre. The two wheels of an axle
 * meet only through partner, whose compression feeds the anti-roll term.
 */
#include "physics/vehicle/Suspension.h"

#include "base/SnapshotStream.h"
#include "base/bMath.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/TwoWheelAckermanSteering.h"
#include "physics/vehicle/Wheel.h"
#include "performance/TuningRecord.h"

// The share of the approach speed times the mass that the bump stop takes.
static const float kBumpStopShare = 0.225f;

void *Suspension::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_SUSPENSION, size);
}

void Suspension::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_SUSPENSION, slot);
}

// The fields a snapshot does not carry, as it leaves them.
static void ResetTransients(Suspension *s)
{
    // With preload and mountOffset at zero, SetPreload has to run again after a snapshot before
    // the next Update gives a useful result.
    s->springForce = s->preload = s->lastLoad = 0.0f;
    s->wheelCentre = s->mountOffset = bVector3(0, 0, 0);
    for (int i = 0; i < 4; i++)
        s->wheelLocalMatrix.Row(i) = bVector4(0, 0, 0, 0);
    s->contact = 0;
}

Suspension::Suspension(int i, RigidBody *body, Wheel *w, TwoWheelAckermanSteering *steer,
                       const SuspensionTuning *block)
    : Behaviour("Suspnsn"), suspensionBlock(block), partner(nullptr), compression(0.0f), compressionSpeed(0.0f),
      wheel(w), rigidBody(body), steering(steer), index(i)
{
    ResetTransients(this);
}

void Suspension::GetState(float *out)
{
    out[0] = compression;
    out[1] = compressionSpeed;
}

void Suspension::SetState(const float *in)
{
    compression = in[0];
    compressionSpeed = in[1];
}

void Suspension::GetDerivative(float *out)
{
    out[0] = out[1] = 0.0f;
}

// A body-frame vector in world axes.
static bVector3 ToWorld(const RigidBody *b, const bVector3 &v)
{
    bVector3 out;
    bMulMatrixDirection(&out, b->orientation, v);
    return out;
}

void Suspension::Update()
{
    const RigidBody *b = rigidBody;
    const SuspensionTuning &t = *suspensionBlock;
    const bVector3 mount = b->position + ToWorld(b, mountOffset);
    // FindGround is negative for ground below the mount: 0.5 below with a radius of 0.35 gives
    // -0.15, an extended wheel, and 0.3 below gives 0.05, a compressed one.
    const float x = wheel->FindGround(mount, b->GetUp()) + wheel->GetRadius();
    const float before = compression;
    if (x > t.MaxCompression)
    {
        compression = t.MaxCompression;
        contact = 1;
    }
    else if (x < t.MaxExtension)
    {
        compression = t.MaxExtension;
        contact = 0;
    }
    else
    {
        compression = x;
        contact = 1;
    }
    const float h = gPhysicsSubStep;
    // Uses the clamped travel, so the speed falls to 0 while the wheel rests on a stop; a
    // vanishing step keeps the old speed.
    if (h > 0.0001f) compressionSpeed = (compression - before) / h;

    wheelCentre = bVector3(mountOffset.x, mountOffset.y, mountOffset.z + compression);
    bIdentity(&wheelLocalMatrix);
    wheelLocalMatrix.v3 = bVector4(wheelCentre.x, wheelCentre.y, wheelCentre.z, 1.0f);
    // The steering rotation comes first in the product, so the wheel turns about its own centre
    // and is then moved to its place.
    if (index < 2 && steering != nullptr)
        bMatrix4Multiply(&wheel->localMatrix, steering->wheelMatrices[index], wheelLocalMatrix);
    else
        wheel->localMatrix = wheelLocalMatrix;

    bVector3 spin;
    bCross(&spin, b->angularVelocity, ToWorld(b, wheelCentre));
    wheel->contactVelocity = b->velocity + spin;
    bMatrix4Multiply(&wheel->worldMatrix, wheel->localMatrix, b->transform);

    if (contact)
    {
        const float v = compressionSpeed;
        const float damping = v > 0.0f ? t.BumpDamping : t.ReboundDamping;
        // The more compressed wheel gains load. Whichever wheel of the axle updates first still
        // sees the other's compression from before.
        const float roll = partner != nullptr ? (compression - partner->compression) * t.AntiRoll : 0.0f;
        // The rate stiffens only in compression: 0.1 with a Progression of 2 and a SpringRate of
        // 50 gives 0.1 × 1.2 × 50 = 6. The total is kept from going negative, as the ground cannot
        // pull.
        const float f = preload + v * damping + compression * ((bMax(compression, 0.0f) * t.Progression + 1.0f) * t.SpringRate) +
                        roll;
        springForce = f >= 0.0f ? f : 0.0f;
    }
    else
        springForce = 0.0f;
}

void Suspension::SetPreload(float load, float hydraulicHeight)
{
    preload = load;
    const float *mount = wheel->wheelBlock->Position;
    const bVector3 com = rigidBody->centreOfMassOffset;
    mountOffset = bVector3(mount[0] - com.x, mount[1] - com.y, mount[2] - com.z - hydraulicHeight);
}

float Suspension::ApplyBumpStop()
{
    RigidBody *b = rigidBody;
    const bVector3 r = ToWorld(b, wheelCentre);
    bVector3 spin;
    bCross(&spin, b->angularVelocity, r);
    const bVector3 u = b->velocity + spin;
    const bVector3 n = wheel->groundNormal;
    // Speed into the ground: 2 with a mass of 1000 gives an impulse of 450. The compression is not
    // tested here, so the caller decides when the stop is hit.
    const float s = -bDot(u, n);
    if (s < 0.0f) return 0.0f;
    const float impulse = s * kBumpStopShare * b->mass;
    b->ApplyImpulse(n * impulse, r);
    return impulse;
}

float Suspension::GetVisualCompression() const
{
    const float limit = suspensionBlock != nullptr ? suspensionBlock->VisualCompression : 0.0f;
    // Only the upper side is limited; an extended wheel shows its real compression.
    return bMin(compression, limit);
}

float Suspension::GetMaxCompression() const
{
    return suspensionBlock != nullptr ? suspensionBlock->MaxCompression : 0.0f;
}

void Suspension::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("Suspension");
    stream->Value32(&compression);
    stream->Value32(&compressionSpeed);
    if (stream->IsWriting() || stream->IsReading()) ResetTransients(this);
    stream->EndBlock();
}

/*
 * Keeps one wheel link's compression and compression speed as two state floats, which move in and
 * out through GetState, SetState and the snapshot. The derivative is zero, so integrating leaves
 * both as they were set. The working fields start cleared and are cleared again by a snapshot.
 */
#include "physics/Suspension.h"

#include "base/SnapshotStream.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/performance/TuningRecord.h"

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
    s->springForce = s->preload = s->lastLoad = 0.0f;
    s->wheelCentre = s->mountOffset = bVector3(0, 0, 0);
    for (int i = 0; i < 4; i++)
        s->wheelLocalMatrix.Row(i) = bVector4(0, 0, 0, 0);
    s->contact = 0;
}

Suspension::Suspension(int i, RigidBody *body, Wheel *w, Steering *steer, const SuspensionTuning *block)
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

float Suspension::ApplyBumpStop()
{
    return 0.0f;
}

float Suspension::GetVisualCompression() const
{
    // Without a tuning block the limit is 0. Only the top is bounded: with a limit of 0.05, a
    // compression of 0.08 shows as 0.05, while -0.02 stays -0.02.
    const float limit = suspensionBlock != nullptr ? suspensionBlock->VisualCompression : 0.0f;
    return bMin(compression, limit);
}

void Suspension::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("Suspension");
    stream->Value32(&compression);
    stream->Value32(&compressionSpeed);
    // Writing clears these fields too, so the saved suspension and a restored one go on from equal
    // values.
    if (stream->IsWriting() || stream->IsReading()) ResetTransients(this);
    stream->EndBlock();
}

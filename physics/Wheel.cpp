/*
 * Holds one wheel's spin angle and spin speed as two state floats and gives a zero derivative, so
 * integrating leaves the spin as SetState or a snapshot put it. SetLoad keeps the contact it is
 * given, while load and tyre forces are written as 0. A snapshot carries the spin, contact, slip
 * and surface values and resets the working fields.
 */
#include "physics/Wheel.h"

#include "base/SnapshotStream.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/performance/TuningRecord.h"

#include <cstring>

void *Wheel::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_WHEEL, size);
}

void Wheel::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_WHEEL, slot);
}

// The fields a snapshot does not carry, as it leaves them.
static void ResetTransients(Wheel *w)
{
    bIdentity(&w->spinMatrix);
    bIdentity(&w->worldMatrix);
    bIdentity(&w->localMatrix);
    w->contactVelocity = w->tyreForce = w->contactPoint = w->groundNormal = bVector3(0, 0, 0);
    w->slipOut[0] = w->slipOut[1] = 0.0f;
    w->driveTorque = w->forceX = w->forceY = w->load = w->slipCopy = w->gripUsage = 0.0f;
    w->locked = 0;
    w->sliding = 0;
    w->brakeInput = w->handbrakeInput = w->gripScale = w->performanceGrip = w->heightOffset = 0.0f;
    w->longitudinalScale = w->lateralScale = 1.0f;
}

Wheel::Wheel(const WheelTuning *wheel, const TyreTuning *tyre, const BrakeTuning *brake, CarState *state)
    : Behaviour("Wheel"), wheelBlock(wheel), tyreBlock(tyre), brakeBlock(brake), carState(state)
{
    spinAngle = spinSpeed = inertia = 0.0f;
    ResetTransients(this);
    rotationState = 1;
    surface = 0;
    longitudinalSlip = smoothedTorque = bumpHeight = 0.0f;
    onGround = 0;
    // Has to follow ResetTransients, which sets gripScale and performanceGrip to 0; in the other
    // order both would start at 0.
    gripScale = performanceGrip = surfaceGripScale = 1.0f;
}

void Wheel::GetState(float *out)
{
    out[0] = spinAngle;
    out[1] = spinSpeed;
}

void Wheel::SetState(const float *in)
{
    spinAngle = in[0];
    spinSpeed = in[1];
}

void Wheel::GetDerivative(float *out)
{
    out[0] = out[1] = 0.0f;
}

void Wheel::SetLoad(int contact, float)
{
    onGround = contact;
    load = 0.0f;
}

void Wheel::ComputeTyreForces(bool)
{
    forceX = forceY = 0.0f;
    tyreForce = bVector3(0, 0, 0);
}

void Wheel::UpdateSkidMark(float, Car *) {}

float Wheel::GetRadius() const
{
    // A wheel without a tuning block has radius 0, so a caller that divides by the radius must
    // allow for it.
    return wheelBlock != nullptr ? wheelBlock->Radius : 0.0f;
}

void Wheel::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("Wheel");
    stream->Value32(&spinAngle);
    stream->Value32(&spinSpeed);
    stream->Value32(&rotationState);
    stream->Value32(&smoothedTorque);
    stream->Value32(&surfaceGripScale);
    stream->Value8(&onGround);
    stream->Value32(&longitudinalSlip);
    stream->Bytes(&surface, 1, 4, true);
    // ResetTransients touches none of the values streamed above, so it cannot undo what a read has
    // just restored. A field added to the stream must stay out of it.
    if (stream->IsWriting() || stream->IsReading()) ResetTransients(this);
    stream->EndBlock();
}

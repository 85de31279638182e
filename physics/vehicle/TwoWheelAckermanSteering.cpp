#include "physics/vehicle/TwoWheelAckermanSteering.h"

#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "physics/BehaviourSlotPools.h"
#include "performance/TuningRecord.h"

void *TwoWheelAckermanSteering::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_STEERING, size);
}

void TwoWheelAckermanSteering::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_STEERING, slot);
}

TwoWheelAckermanSteering::TwoWheelAckermanSteering(const TuningRecord *t) : tuning(t), angle(0)
{
    wheelMatrices = &matrixLeft;
    bIdentity(&matrixLeft);
    bIdentity(&matrixRight);
}

// A rotation about the body's up axis by a 16-bit angle.
static void SetWheelRotation(bMatrix4 *m, int angle)
{
    float s, c;
    bSinCos(angle, &s, &c);
    bIdentity(m);
    (*m)(0, 0) = c;
    (*m)(0, 1) = s;
    (*m)(1, 0) = -s;
    (*m)(1, 1) = c;
}

// The wheel turned by the whole angle keeps the 16-bit angle itself; the
// other wheel's smaller Ackerman angle is taken back to 16-bit units.
void TwoWheelAckermanSteering::SetAngle(uint16_t a)
{
    angle = a;
    float f = (float)a * bANGLE_RADIANS;
    if (f > bPI) f -= bTWO_PI;
    float wheelbase = 0.0f, track = 0.0f;
    if (tuning != nullptr)
    {
        wheelbase = tuning->Wheels[0].Position[0] - tuning->Wheels[3].Position[0];
        track = tuning->Wheels[0].Position[1] - tuning->Wheels[1].Position[1];
    }
    const float turn = bAbs(f);
    const float below = wheelbase + track * turn;
    // A degenerate geometry (no wheelbase) turns both wheels alike.
    const float outer = below != 0.0f ? turn * wheelbase / below : turn;
    const int outerAngle = bRadToAng(f < 0.0f ? -outer : outer);
    SetWheelRotation(&matrixLeft, f < 0.0f ? outerAngle : a);
    SetWheelRotation(&matrixRight, f < 0.0f ? a : outerAngle);
}

void TwoWheelAckermanSteering::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("TwoWheelAckermanSteering");
    stream->Matrix(&matrixLeft.v0.x);
    stream->Matrix(&matrixRight.v0.x);
    stream->Value16(&angle);
    stream->EndBlock();
}

#pragma once
// The steering of a full-physics car: the driver's steering angle becomes one
// rotation matrix for each front wheel, the inner wheel turned by the whole
// angle and the outer one by less, so that both roll about one centre. The
// front suspensions multiply their wheel's transform by these matrices. It
// has no state to integrate and is not in the mover's behaviour list.
#include "base/bMatrix.h"

#include <cstddef>
#include <cstdint>

struct SnapshotStream;
struct TuningRecord;

// The interface of a steering; deleting it frees it with the general heap
// unless the steering says otherwise.
class Steering
{
  public:
    virtual ~Steering() {}
    virtual void SetAngle(uint16_t angle) = 0;
    virtual uint16_t GetAngle() = 0;
    virtual void DoSnapshot(SnapshotStream *stream) = 0;
};

class TwoWheelAckermanSteering : public Steering
{
  public:
    // A slot of "TwoWheelAckermanSteeringSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Straight ahead: both matrices identity.
    explicit TwoWheelAckermanSteering(const TuningRecord *tuning);

    // a is a 16-bit angle, half a turn and above turning the other way
    // (0xC000 is a quarter turn right). A positive angle turns wheel 0 by the
    // whole angle and wheel 1 by the Ackerman angle; a negative one the reverse.
    void SetAngle(uint16_t a) override;
    uint16_t GetAngle() override { return angle; }
    // Block "TwoWheelAckermanSteering": the two matrices and the angle.
    void DoSnapshot(SnapshotStream *stream) override;

    const TuningRecord *tuning;
    bMatrix4 *wheelMatrices;  // matrixLeft, then matrixRight
    bMatrix4 matrixLeft;      // wheel 0
    bMatrix4 matrixRight;     // wheel 1
    uint16_t angle;
};

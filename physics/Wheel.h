#pragma once
// STAND-IN: a wheel that holds its state and the fields the mover reads and writes, without the tyre model; the wheel and tyre issue replaces it.
// One wheel of a full-physics car: its spin angle and spin speed are the
// behaviour's two state floats. The stand-in makes no force, never touches
// the ground and keeps its spin as it was set.
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "physics/Behaviour.h"

#include <cstddef>
#include <cstdint>

class Car;
struct BrakeTuning;
struct CarState;
struct SnapshotStream;
struct TyreTuning;
struct WheelTuning;

enum
{
    WHEEL_STATE_SIZE = 2,
};

class Wheel : public Behaviour
{
  public:
    // A slot of "WheelSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Every float 0 but the five scales (1.0); rolling state 1 (stopped).
    Wheel(const WheelTuning *wheelBlock, const TyreTuning *tyreBlock, const BrakeTuning *brakeBlock,
          CarState *carState);

    int GetStateSize() override { return WHEEL_STATE_SIZE; }
    void GetState(float *out) override;
    float *GetStateAddress() override { return &spinAngle; }
    void SetState(const float *in) override;
    void GetDerivative(float *out) override;

    // The suspension's contact and spring force become the wheel's contact
    // and load.
    void SetLoad(int contact, float springForce);
    // The two tyre forces and the total force on the car.
    void ComputeTyreForces(bool skipBrakeRelief);
    void UpdateSkidMark(float dt, Car *car);
    float GetRadius() const;

    // Block "Wheel".
    void DoSnapshot(SnapshotStream *stream);

    const WheelTuning *wheelBlock;
    const TyreTuning *tyreBlock;
    const BrakeTuning *brakeBlock;
    CarState *carState;
    float spinAngle;  // state, radians
    float spinSpeed;  // state, radians per second
    float inertia;
    bMatrix4 spinMatrix;
    bMatrix4 worldMatrix;
    bMatrix4 localMatrix;
    bVector3 contactVelocity;
    float slipOut[2];
    float driveTorque;
    int32_t locked;
    int32_t rotationState;
    int32_t surface;
    float longitudinalSlip;
    int32_t onGround;
    float smoothedTorque;
    float forceX;
    float forceY;
    bVector3 tyreForce;
    bVector3 contactPoint;
    bVector3 groundNormal;
    uint8_t sliding;
    float load;
    float bumpHeight;
    float slipCopy;
    float gripUsage;
    float brakeInput;
    float handbrakeInput;
    float gripScale;
    float performanceGrip;
    float surfaceGripScale;
    float heightOffset;
    float longitudinalScale;
    float lateralScale;
};

#pragma once
// One wheel of a full-physics car: its spin angle and spin speed are the
// behaviour's two state floats. From the load its suspension gives it, the
// velocity of the body at its centre and the drive and brake torques, the
// tyre model makes a longitudinal and a lateral force, either gripping
// (drive torque through, lateral force from a table of curves by load and
// slip angle) or sliding (forces against the slip velocity), bounded by a
// friction circle. The wheel also finds the ground under a point and lays
// its skid mark.
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "performance/TuningRecord.h"
#include "physics/Behaviour.h"
#include "world/surfaces/SkidMarks.h"

#include <cstddef>
#include <cstdint>

class Car;
struct BrakeTuning;
struct CarState;
struct SnapshotStream;
struct TyreTuning;

enum
{
    WHEEL_STATE_SIZE = 2,
    WHEEL_ROLLING_FORWARDS = 0,
    WHEEL_STOPPED = 1,
    WHEEL_ROLLING_BACKWARDS = 2,
};

// Where a skidding wheel's mark goes this frame: the point on the ground, the
// half-width vector across the mark and the mark's intensity.
struct WheelSkidMark
{
    bVector3 Point;
    bVector3 Sideways;
    float Intensity;
};

// A spin angle (radians) kept within a hundred turns either way, as the
// integrated wheels keep theirs.
float WrapWheelSpinAngle(float angle);

class Wheel : public Behaviour
{
  public:
    // A slot of "WheelSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Every float 0 but the five scales (1.0); rolling state 1 (stopped).
    Wheel(const WheelTuning *wheelBlock, const TyreTuning *tyreBlock, const BrakeTuning *brakeBlock,
          CarState *carState);
    // The wheel's skid set forgets it.
    ~Wheel() override;

    int GetStateSize() override { return WHEEL_STATE_SIZE; }
    void GetState(float *out) override;
    float *GetStateAddress() override { return &spinAngle; }
    void SetState(const float *in) override;
    // d(angle) = spin; d(spin) from the net torque and the rolling
    // resistance, and, while gripping, the correction that makes the spin
    // follow the ground within one sub-step.
    void GetDerivative(float *out) override;
    // The spin matrix, cleared forces and torque, the angle kept in range
    // and no reversal of the spin within a step.
    void Update() override;

    // The suspension's contact and spring force become the wheel's contact
    // and load: a tyre tilted against the ground carries less.
    void SetLoad(int contact, float springForce);
    // The distance from the point to the ground along the axis (negative when
    // the ground is below), through the car's world collider; it sets the
    // wheel's surface, ground normal and bump height. -100 (surface 0) when
    // the ground is parallel to the axis.
    float FindGround(const bVector3 &point, const bVector3 &axis);
    // Brakes, slip and the two tyre forces of the gripping or the sliding
    // regime; skipBrakeRelief while the car's body is in a collision.
    void ComputeTyreForces(bool skipBrakeRelief);
    // Scales the forces into the friction circle and gives the tyre's total
    // force on the car in the world.
    void ApplyFrictionCircle();
    // The tyre force in the car's frame.
    // Inline: the tyre-force passes read it for every wheel on each pass.
    bVector3 GetForceInCarFrame() const { return localMatrix.v0.Vec3() * forceX + localMatrix.v1.Vec3() * forceY; }
    // The lateral force of a gripping tyre at the load and slip angle
    // (radians), before the wheel's own scale and sign.
    float GetLateralForce(float load, float slipAngle) const;
    // The skid mark of this frame; false when the wheel does not skid.
    bool GetSkidMark(WheelSkidMark *mark);
    // Extends or ends the wheel's skid mark after a physics frame.
    void UpdateSkidMark(float dt, Car *car);
    float GetRadius() const { return wheelBlock != nullptr ? wheelBlock->Radius : 0.0f; }
    int GetIndex() const { return wheelBlock != nullptr ? wheelBlock->Index : 0; }

    // A wheel that a mover turns without integrating it: its local and world
    // matrices follow the car state's wheel matrix without spin and the car's
    // pose, and its velocity that of the car at the wheel centre.
    void FollowCarState(const CarState *state);
    // The same after storing the spin and the car state's spin and
    // compression of this wheel (and, for a front wheel, its steering); then the wheel stands on the ground under
    // its centre (in drag and short-track races on road), and the car state
    // counts it on the ground with that surface.
    void PlaceOnGround(CarState *state, float angle, float spin, uint16_t steering, float offset);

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
    bMatrix4 worldMatrix;   // rows forward, axle, up; row 3 the centre
    bMatrix4 localMatrix;   // the same in the car's body frame
    bVector3 contactVelocity;
    float slipOut[2];
    float driveTorque;
    int32_t locked;
    int32_t rotationState;  // WHEEL_ROLLING_FORWARDS, _STOPPED, _BACKWARDS
    int32_t surface;
    float longitudinalSlip; // radius × spin - ground speed along the wheel
    int32_t onGround;
    float smoothedTorque;
    float forceX;           // longitudinal, wheel frame
    float forceY;           // lateral, wheel frame
    bVector3 tyreForce;     // world, the load included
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
    SkidMaker skidTrail;

    // Set by the mover each frame: in a drag race every surface reads as road.
    uint8_t roadOnly;
    // The ground velocity in the wheel frame and its slip angle, as the last
    // tyre-force computation found them.
    float groundSpeedX;
    float groundSpeedY;
    float slipAngle;
};

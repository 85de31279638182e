#pragma once
// The link of one wheel to the car's rigid body. Each sub-step it finds the
// ground under its mount point, sets the wheel's compression (its two state
// floats are recomputed, not integrated), places the wheel with the steering
// on the front axle, gives the wheel its velocity and transforms, and makes
// the spring force that becomes the wheel's load: a static preload (the
// axle's share of the weight and downforce, set once a frame), a progressive
// spring, bump and rebound damping and an anti-roll term against the other
// wheel of the axle. At full compression a bump stop kicks the body.
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "physics/Behaviour.h"

#include <cstddef>
#include <cstdint>

class RigidBody;
class TwoWheelAckermanSteering;
class Wheel;
struct SnapshotStream;
struct SuspensionTuning;

enum
{
    SUSPENSION_STATE_SIZE = 2,
};

class Suspension : public Behaviour
{
  public:
    // A slot of "SuspensionSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Wheel i of the body; steering only for the front wheels; no partner yet.
    Suspension(int index, RigidBody *rigidBody, Wheel *wheel, TwoWheelAckermanSteering *steering,
               const SuspensionTuning *block);

    int GetStateSize() override { return SUSPENSION_STATE_SIZE; }
    void GetState(float *out) override;
    float *GetStateAddress() override { return &compression; }
    void SetState(const float *in) override;
    // The state is recomputed by Update, not integrated: (0, 0).
    void GetDerivative(float *out) override;
    // Ground, compression, wheel pose and velocity, spring force.
    void Update() override;

    // The axle's static share of the load and the mount offset from the
    // centre of mass, lowered by the wheel's hydraulic height.
    void SetPreload(float preload, float hydraulicHeight);
    // At full compression: an impulse of 22.5 % of the speed towards the
    // ground times the mass, along the ground normal; returns its size (0
    // when the wheel moves away from the ground).
    float ApplyBumpStop();
    // The compression the car shows: at most the visual limit.
    float GetVisualCompression() const;
    float GetMaxCompression() const;

    // Block "Suspension".
    void DoSnapshot(SnapshotStream *stream);

    const SuspensionTuning *suspensionBlock;
    Suspension *partner;
    float compression;       // state; positive = compressed
    float compressionSpeed;  // state
    float springForce;
    bVector3 wheelCentre;    // body frame, from the centre of mass
    bMatrix4 wheelLocalMatrix;
    int32_t contact;
    float preload;
    bVector3 mountOffset;
    Wheel *wheel;
    RigidBody *rigidBody;
    TwoWheelAckermanSteering *steering;
    int32_t index;
    float lastLoad;
};

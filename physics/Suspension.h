#pragma once
// STAND-IN: a suspension that holds its state and the fields the mover reads and writes, without springs or ground search; the suspension issue replaces it.
// The link of one wheel to the car's rigid body; its compression and
// compression speed are the behaviour's two state floats. The stand-in finds
// no ground, so its wheel never touches and it makes no force.
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "physics/Behaviour.h"

#include <cstddef>
#include <cstdint>

class RigidBody;
class Steering;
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
    Suspension(int index, RigidBody *rigidBody, Wheel *wheel, Steering *steering, const SuspensionTuning *block);

    int GetStateSize() override { return SUSPENSION_STATE_SIZE; }
    void GetState(float *out) override;
    float *GetStateAddress() override { return &compression; }
    void SetState(const float *in) override;
    // The state is recomputed by Update, not integrated: (0, 0).
    void GetDerivative(float *out) override;

    // The impulse of the bump stop at full compression.
    float ApplyBumpStop();
    // The compression the car shows: at most the visual limit.
    float GetVisualCompression() const;

    // Block "Suspension".
    void DoSnapshot(SnapshotStream *stream);

    const SuspensionTuning *suspensionBlock;
    Suspension *partner;
    float compression;       // state; positive = compressed
    float compressionSpeed;  // state
    float springForce;
    bVector3 wheelCentre;
    bMatrix4 wheelLocalMatrix;
    int32_t contact;
    float preload;
    bVector3 mountOffset;
    Wheel *wheel;
    RigidBody *rigidBody;
    Steering *steering;
    int32_t index;
    float lastLoad;
};

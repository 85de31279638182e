#pragma once
// The mover of a car in a scripted scene (mover kind 5, "NIS_MOVEMENT"). The
// scene hands it, every scene frame, the position and heading at which its
// animation wants the car; the mover pushes the rigid body there by setting
// its velocity (the scene's first four frames) or by impulses, lets the body
// ride on its springs without tyre forces or air, spins the wheels with the
// ground speed and shows a steering angle that follows the motion. It is a
// MellowMover with a variant of the Mellovator, so that what it publishes
// looks like a light-physics car. Scene events spin the wheels and tilt the
// body.
#include "base/bVector.h"
#include "physics/movers/Mellovator.h"
#include "physics/movers/MellowMover.h"

#include <cstddef>
#include <cstdint>

// The Mellovator of a scene car, on the heap: its spins are set from the
// body's speed (with the scene's extra spin) instead of integrated, and its
// tyres only carry the springs.
class NISMellovator : public Mellovator
{
  public:
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *block);

    // Front spin factor 1, no extra spin, no body torques.
    NISMellovator(const TuningRecord *tuning, RigidBody *body, WorldCollider *collider);

    // The springs along the body's up axis and the scene's torques.
    void PrepareForces() override;
    // The spins are set by Update, not integrated: zeros.
    void GetDerivative(float *out) override;
    // The Mellovator's suspension, locks and gearbox; then the spins.
    void Update() override;

    // Pushes the body towards the target: in the scene's first frames by
    // setting its velocity to arrive in one frame, later (blend) by an
    // impulse; its yaw rate turns it to the heading (degrees) in one frame.
    // A frame without length drives nothing.
    void DriveTowards(float dt, const bVector3 &target, float heading, bool blend);

    float frontSpinFactor;  // multiplies the front wheels' spin
    float extraSpin;        // turns per second added to the driven wheels
    float rollTorque;       // about the body's forward axis
    float pitchTorque;      // about the body's side axis
};

class NISMover : public MellowMover
{
  public:
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *block);

    // As MellowMover::Create, with the scene's behaviour, the tuning's
    // top-speed limit for every car and one more behaviour update; null when
    // a pool is empty.
    static NISMover *Create(const TuningRecord *tuning, CarDriver *driver, Car *car);

    // One frame of dt seconds towards the current target; returns dt.
    float Update(float dt) override;
    // A scene car is not recorded.
    void DoSnapshot(SnapshotStream *) override {}
    int GetRestState() override { return 0; }
    // The dyno rollers under the wheels in game mode 8, every behaviour's
    // Update, then the forces: no rest test and no bump stops.
    void UpdateBehaviours() override;

    // The scene's command of a frame: a world position, the wanted heading
    // as a 16-bit angle and the scene's frame number. A target more than
    // 1.1 m away or more than 15 degrees off teleports the car there at rest;
    // its new mover (when it is a scene mover again) takes over the command,
    // and this mover is gone.
    void FollowSceneTarget(const bVector3 &target, int angle16, int frame);
    // Scene events 4, 5 and 6.
    void SetFrontSpinFactor(float f);
    void SetExtraSpin(float turnsPerSecond);
    void SetBodyTorques(float roll, float pitch);

    NISMellovator *GetSceneBehaviour() { return static_cast<NISMellovator *>(mellovator); }

    int32_t frameCount;      // the scene frame of the last target
    bVector3 target;         // where the body is driven this frame; where it stood at first
    bVector3 previousTarget; // the last target as the scene gave it
    float targetHeading;     // degrees, 0..360

  protected:
    Mellovator *MakeBehaviour() override;

  private:
    NISMover(const TuningRecord *tuning, CarDriver *driver, Car *car, CarState *carState);
};

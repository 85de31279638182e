#pragma once
// The one behaviour of the light-physics mover: engine, automatic gearbox,
// suspension and tyres of all four wheels at once. Its state is the spin of
// the four wheels; the engine's rpm follows from the driven wheels through the
// gear instead of being integrated. Each wheel is a spring over a ground
// height found below its mount, and its tyre force grows linearly with the
// slip velocity at the contact point, limited by the wheel's load.
#include "base/LookupTable.h"
#include "base/bVector.h"
#include "physics/Behaviour.h"

#include <cstddef>
#include <cstdint>

class RigidBody;
struct CarState;
struct PhysicsRaceSetup;
struct SnapshotStream;
struct TuningRecord;
struct WorldCollider;

enum
{
    MELLOVATOR_WHEELS = 4,
    MELLOVATOR_STATE_SIZE = 4,
    MELLOVATOR_SHIFT_GEARS = 9,
};

// The tyre limit K (times load and grip) of a race: 2.0 in short-track races,
// 3.2 on tracks whose flags carry 0x2000, else 4.0.
float GetMellovatorTyreLimit(const PhysicsRaceSetup &race);

class Mellovator : public Behaviour
{
  public:
    // A slot of "MellovatorSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // At rest in first gear, grips 1, the engine tables and shift points
    // from the tuning record; collider may be null (no ground anywhere).
    Mellovator(const TuningRecord *tuning, RigidBody *body, WorldCollider *collider);

    int GetStateSize() override { return MELLOVATOR_STATE_SIZE; }
    void GetState(float *out) override;
    float *GetStateAddress() override { return spin; }
    void SetState(const float *in) override;
    // The tyre and spring forces of the wheels on the ground, on the body.
    void PrepareForces() override;
    // The wheels' spin accelerations from engine, brakes and tyres.
    void GetDerivative(float *out) override;
    // Suspension, wheel locks, gearbox and rpm.
    void Update() override;

    // Sets the four spins; no wheel stays locked or over its bump stop.
    void SetSpins(float a, float b, float c, float d);
    // The static load of each wheel from the weight and the downforce.
    void ComputeStaticLoads(float downforce);
    // Impulses against wheels pressed past full compression towards the
    // ground; returns their sum and adds each to the car state's wheel.
    float ApplyBumpStops(CarState *carState);

    int GetTopGear() const;
    float GetRatio(int gear) const;
    int CountContacts() const;
    float GetRadius(int wheel) const;
    // A wheel of the driven axle (or axles) by the rear drive share.
    bool IsDriven(int wheel) const;
    // The wheel's mount from the centre of mass in the body frame, lowered by
    // its ride-height offset.
    bVector3 GetMountOffset(int wheel) const;
    // The wheel centre from the centre of mass in the body frame.
    bVector3 GetWheelCentre(int wheel) const;
    // Where the tyre touches the ground, in the world.
    bVector3 GetContactPoint(int wheel) const;

    // Block "Mellovator".
    void DoSnapshot(SnapshotStream *stream);

    RigidBody *body;
    const TuningRecord *tuning;
    WorldCollider *collider;
    float spin[MELLOVATOR_WHEELS];  // state, rad/s
    float compression[MELLOVATOR_WHEELS];
    float compressionSpeed[MELLOVATOR_WHEELS];
    float springForce[MELLOVATOR_WHEELS];  // the wheel's load
    int32_t contact[MELLOVATOR_WHEELS];
    float tyreForce[MELLOVATOR_WHEELS][2];  // longitudinal, lateral; wheel frame
    float groundData[MELLOVATOR_WHEELS][2]; // the slip velocities the force came from
    uint8_t skid[MELLOVATOR_WHEELS];
    int32_t locked[MELLOVATOR_WHEELS];
    float penetration[MELLOVATOR_WHEELS];   // past full compression
    bVector3 groundNormal[MELLOVATOR_WHEELS];
    float rideHeightOffset[MELLOVATOR_WHEELS];
    float groundOffset[MELLOVATOR_WHEELS];  // added to every ground height
    bVector3 mountPoint[MELLOVATOR_WHEELS]; // world, as of the last ground query
    int32_t surface[MELLOVATOR_WHEELS];
    float engineRpm;
    int32_t gear;                           // gear index: 0 reverse, 1 neutral, 2 first
    float throttle;
    float brake;
    uint16_t steering;                      // 16-bit angle of the front wheels
    int32_t gearRequest;                    // -1 automatic, 0 reverse, others keep the gear
    uint8_t hold;                           // motion imposed from outside: no tyre force
    float gripScale;
    float grip;
    float slipGrip;                         // 0.25..0.5, set by the mover
    float staticLoad[MELLOVATOR_WHEELS];
    LookupTable torqueCurve;
    LookupTable brakingCurve;
    LookupTable nitrousShape;
    int32_t nitrousLevel;
    float upshiftRpm[MELLOVATOR_SHIFT_GEARS];
    float downshiftRpm[MELLOVATOR_SHIFT_GEARS];
    float tyreLimit;                        // K of the race, set by the mover each frame

  protected:
    // The tyre force of a wheel on the ground in the world, before it is
    // applied (the spring force along the body's up axis included); stores
    // the wheel's tyre force, slip and skid flag.
    bVector3 ComputeWheelForce(int wheel);
    // The lever of the wheel's contact point from the body's position.
    bVector3 GetContactLever(int wheel) const;

  private:
    // The same with the wheel's contact lever and the steering's sine and
    // cosine already worked out (the front wheels turn by them).
    bVector3 ComputeWheelForce(int wheel, const bVector3 &lever, float steerSin, float steerCos);
    void UpdateSuspension(int wheel, float h);
    void UpdateGearbox();
};

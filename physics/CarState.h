#pragma once
// The public, mover-independent state of a car's motion, embedded in every
// car. Whatever mover drives the car writes its result here once a frame;
// race logic, AI, cameras, HUD, sound, rendering and replays read the car's
// position, orientation, speeds, wheels, gear, revs and nitrous from it.
// Wheels are numbered 0, 1 front and 2, 3 rear.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

struct TuningRecord;
struct SnapshotStream;
struct WorldCollider;

enum
{
    CAR_WHEELS = 4,
};

struct CarState
{
    const TuningRecord *tuning;
    WorldCollider *worldCollider;
    bVector3 referencePoint;       // position minus the centre-of-mass offset mapped by the matrix
    bVector3 position;             // the centre of mass
    bVector3 velocity;
    bVector3 acceleration;         // over the last frame, written by the race step
    bMatrix4 matrix;               // rows: forward, side, up; row 3 (0, 0, 0, 1)
    bMatrix4 previousMatrix;
    bVector3 angularVelocity;
    bVector3 angularAcceleration;
    bMatrix4 wheelMatrix[CAR_WHEELS];
    bMatrix4 wheelMatrixNoSpin[CAR_WHEELS];
    float wheelSpinSpeed[CAR_WHEELS];
    float wheelSpinAngle[CAR_WHEELS];
    float wheelLoad[CAR_WHEELS];
    float wheelBumpHeight[CAR_WHEELS];
    float wheelRoughness[CAR_WHEELS];  // the bump amplitude of the surface under a grounded wheel; 0 in the air
    float bumpStopImpulse[CAR_WHEELS];
    float wheelCompression[CAR_WHEELS];
    uint8_t wheelOnGround[CAR_WHEELS];
    int32_t wheelSurface[CAR_WHEELS];
    int32_t wheelSurfaceMax[CAR_WHEELS];
    float wheelSlip[CAR_WHEELS][2];   // longitudinal and lateral slip velocities
    float wheelGripUsage[CAR_WHEELS];
    float wheelValueC[CAR_WHEELS];
    uint8_t wheelPresent[CAR_WHEELS];
    float hydraulicHeight[CAR_WHEELS];
    uint8_t hydraulicJump[CAR_WHEELS];
    uint16_t heading;
    uint16_t steeringAngle;
    float distanceTravelled;
    float distanceStraight;
    float meanGripUsage;
    float slipPairA;
    float slipPairB;
    int32_t wheelsOnGround;
    int32_t wheelsPresent;
    float forwardSpeed;
    float speed;
    int32_t gear;                  // 0 reverse, 1 neutral, 2 first
    float effectiveThrottle;
    int32_t intAfterThrottle;
    float rpm;
    float floatAfterRpm;
    int32_t clutchEngagedFlag;
    float transmittedTorque;
    int32_t nitrousTank;           // ticks of 1/4000 s
    int32_t nitrousReserve;
    int32_t nitrousRemaining;
    int32_t nitrousStart;          // world ticks; 0 or 0x7FFFFFFF: no boost running
    int32_t handlingMode;
    float baseScale;
    int32_t wheelHopCount;
    float wheelHopTimer;
    float wheelHopDepth;
    float wheelHopCalm;
    bMatrix4 headingFrame;
    uint8_t headingFrameValid;
    // How the drivetrain splits an axle's torque: 0 by the wheels' spin (the
    // limited-slip rule), 1 and 2 fixed shares. Nothing sets it yet: 0.
    int32_t differentialMode;

    // No nitrous, grip driving, zero odometers, every wheel present, then Init.
    CarState(WorldCollider *collider, const TuningRecord *tuning);

    // The state of a car at rest: no motion, identity orientation, wheels on
    // the ground, neutral gear, 1000 rpm, the nitrous refilled when empty.
    void Init();

    void SetVelocity(const bVector3 &v);
    void SetWheelOnGround(int wheel, bool on);
    void SetWheelSurface(int wheel, int surface);
    void ResetWheelSurfaceMax();
    // A removed wheel loses its motion and loads and counts as on the ground.
    void SetWheelPresent(int wheel, bool present);
    void UpdateWheelMatrix(int wheel);
    // A wheel's matrix in the car's frame: its spin (when asked) and, for a
    // front wheel, the steering turn, at its mount lifted by the suspension.
    void ComputeWheelMatrix(int wheel, bool withSpin, bMatrix4 *out) const;
    void UpdateWheelMatrices();
    // referencePoint = position - offset mapped by the matrix.
    void UpdateReferencePoint(const bVector3 &offset);
    // The same with the tuning record's centre-of-mass offset.
    void UpdateReferencePoint();
    void StorePreviousMatrix() { previousMatrix = matrix; }
    // The angle from the heading to the direction of travel, in (-pi, pi].
    float CalcSlipAngle() const;
    // 0 below a forward speed of 1, else CalcSlipAngle.
    float GetSlipAngle() const;
    // A frame whose row 1 is the direction of travel in the ground plane
    // (reversed while reversing; the heading itself below a speed of 1) and
    // row 0 that direction turned a quarter turn clockwise; cached.
    const bMatrix4 &GetHeadingFrame();
    // A world point relative to the car in the heading frame: (side, ahead).
    bVector2 ToHeadingFrame(const bVector3 &point);
    // Rear drive share below 0.2 drives the front wheels, above 0.8 the rear ones, else all four.
    bool IsDriveWheel(int wheel) const;

    void RefillNitrous();
    // Seconds left, less the time of a running boost.
    float GetNitrousRemaining() const;
    float GetNitrousFraction() const;
    void StopNitrous();
    // 0 with no boost running; else 3, 2 or 1 by the fraction left; a boost
    // that has run dry is stopped and reports 0.
    int GetNitrousLevel();
    // 0 while a boost runs; else 3, 2 or 1 by the fraction stored, 0 when empty.
    int CanStartNitrous() const;
    // Starts a boost when one can start.
    bool StartNitrous();
    // Adds (or takes) tanks: up to a full tank first, then up to a second
    // one; taking goes down to one tank first, then to empty.
    void AddNitrous(float tanks);
    bool IsNitrousRunning() const { return nitrousStart != 0 && nitrousStart != 0x7FFFFFFF; }

    // Block "CarState".
    void DoSnapshot(SnapshotStream *stream);
};

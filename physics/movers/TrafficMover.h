#pragma once
// The mover of a traffic car away from trouble (mover kind 2,
// "TRAFFIC_MOVEMENT"): no vehicle physics, a kinematic bicycle model. It reads
// the driver's gas, brake and steering, moves position, heading and speed, and
// writes the result into the car's state so that drawing, sound and collision
// queries see a normally moving car. Its speed stays within 0..55 mph.
#include "control/CarMover.h"

class Car;
struct CarState;
struct SnapshotStream;
struct TuningRecord;

// The traffic mover's top speed: 55 mph in m/s.
static const float TRAFFIC_MOVER_TOP_SPEED = 24.5865f;

class TrafficMover : public CarMover
{
  public:
    // Takes over the car state's position, heading and speed; no driver yet.
    TrafficMover(Car *car, CarState *state, const TuningRecord *tuning);

    // One step of the bicycle model; returns dt. A step of dt <= 0 moves
    // nothing and leaves the yaw rate 0.
    float Update(float dt) override;
    // Block "TrafficMover": position (8 bytes), heading, speed, the two spare values.
    void DoSnapshot(SnapshotStream *stream) override;
    bool NeedsTrackSection() override { return false; }
    int GetRestState() override { return 0; }

    // Acceleration at full gas and deceleration at full brake at a speed (m/s²).
    static float FullGasAcceleration(float speed);
    static float FullBrakeDeceleration(float speed);

    Car *TheCar;
    CarState *State;
    const TuningRecord *Tuning;
    float X, Y;       // metres
    float Heading;    // radians
    float Speed;      // m/s, 0..TRAFFIC_MOVER_TOP_SPEED
    float Spare[2];   // kept by the snapshot
};

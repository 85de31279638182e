#pragma once
// The player's steering: turns the steering input (-1..1 from a pad, a
// keyboard or a wheel) into the car's steering angle. The input is shaped by
// a response curve; the lock is limited by speed and by the pedals, grows to
// follow a slide when the player counter-steers, and on a pad the angle may
// only turn so fast. It also drives the wheel's force-feedback effects.
#include "base/Average.h"

#include <cstdint>

class Car;
struct SnapshotStream;

class PlayerSteering
{
  public:
    explicit PlayerSteering(Car *car);

    // The steering angle for the step (16-bit): the wheel model when a
    // driving wheel is on the port, else the pad model; then the force
    // feedback. A step of no time leaves the angle as it was.
    uint16_t Update(float input, float dt, int port);
    // The force-feedback effects of the step for the input.
    void UpdateForceFeedback(float input, int port);

    // Block "PlayerSteering": the angle, the current lock, the last shaped
    // input, the counter-steer state, then the two histories.
    void DoSnapshot(SnapshotStream *stream);

    // The lock limit of the pad model (degrees) for a shaped input; keeps it
    // as the current lock.
    float ComputePadLock(float shaped);

    Car *TheCar;
    uint8_t FullLock;           // the wheel model always allows 45 degrees
    float WheelRange;           // the wheel input that counts as full lock
    int32_t SideForceDivisor;   // the force-feedback side force is divided by it
    uint8_t CounterSteer;       // counter-steer assist on
    AverageWindow SteeringHistory;   // the shaped input over 0.55 s
    AverageWindow StickSpeed;        // the rate factor over 0.15 s
    uint16_t Angle;
    float CurrentLock;          // degrees
    float LastShaped;
    float Shaped;               // the shaped input of the step

    // Force-feedback state (not part of the simulation).
    float LastSpeed;
    int32_t LastJoltTime;       // world ticks; 0 none
    uint8_t EffectsPaused;

  private:
    uint16_t UpdatePad(float input, float dt);
    uint16_t UpdateWheel(float input);
    // The counter-steer assist on the lock L: true when it set the lock.
    bool ApplyCounterSteer(float input, float *lock, bool wheel);
    float GetPedalTerm(float speed) const;
};

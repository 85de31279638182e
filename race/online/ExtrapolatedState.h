#pragma once
// One timed motion sample of a remote car: where the car was, how it moved
// and for how long the sample keeps pulling the car towards it. A remote
// car's online state holds up to ten of them and blends them into the car
// every frame, so that it moves smoothly between messages.
#include "base/bList.h"
#include "base/bQuaternion.h"
#include "base/bVector.h"

#include <cstdint>

class Car;

struct ExtrapolatedState : public bTNode<ExtrapolatedState>
{
    float Time;               // world seconds (the message stamp)
    bVector3 Position;
    bVector3 Velocity;
    bQuaternion Orientation;
    float AngularVelocity[4]; // x, y, z and 0
    bVector3 Acceleration;
    bVector3 Extra;
    float Duration;           // seconds of influence
    float Age;                // seconds since taken
    uint8_t Settling;

    // From the car's body; duration and age are left as they are.
    void InitFromCar(Car *car);
    void CopyFrom(const ExtrapolatedState &sample);
    // 1 - age / duration, held to 0..1.
    float GetWeight() const;
    // Pulls current towards this sample by its share of the weight sum;
    // true when the sample no longer acts.
    bool BlendInto(ExtrapolatedState *current, float dt, float weightSum) const;
    // Puts the sample's pose and motion into the car's body.
    void ApplyToCar(Car *car) const;
    // Dead reckoning over t seconds; true when the blend time has run out.
    bool Advance(float t);

    // Samples come from the "ExtrapolatedStateSlotPool"; null when it cannot grow.
    static ExtrapolatedState *Take();
    static void Release(ExtrapolatedState *sample);
};

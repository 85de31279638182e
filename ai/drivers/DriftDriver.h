#pragma once
// The computer's driver of drift events: it takes corners sideways. Rather
// than steering at its aim point it steers the car's slip angle towards a
// wanted drift angle, pulls the handbrake to start a slide and feathers the
// gas to hold it; slow, or with the aim point behind, it drives plainly.
#include "control/CarDriver.h"

#include <cstdint>

class Car;

class DriftDriver : public CarDriver
{
  public:
    explicit DriftDriver(Car *car) : CarDriver(), TheCar(car) {}

    void Update(float dt) override;
    // Block "DriftDriver::DoSnapshot" after the block "CarDriver".
    void DoSnapshot(SnapshotStream *stream) override;
    void SetHeld(bool held) override { Held = held ? 1 : 0; }
    void ReleaseGear() override {}
    // Only the target speed is kept, at most 70 mph.
    void SetSpeedCommand(float targetSpeed, float hold, float third, bool go) override;
    void SetAimPoint(float x, float y) override
    {
        AimPoint[0] = x;
        AimPoint[1] = y;
    }
    int GetCarId() override;
    float GetTargetSpeed() override { return TargetSpeed; }
    float GetHoldTime() override { return 2.0f; }
    const float *GetAimPoint() override { return AimPoint; }
    int GetPreferredSide() override { return 0; }

    // The steering angle moved towards an angle (radians) by at most 2 pi x
    // dt, then held within 45 degrees either way.
    void SteerToward(float angle, float dt);
    // The steering angle in radians.
    float GetSteeringAngle() const;

    Car *TheCar;
    float AimPoint[2] = {0.0f, 0.0f};
    float TargetSpeed = 0.0f;      // m/s
    float PreviousSlip = 0.0f;     // radians
    float Unused = 0.0f;
    float WantedDrift = 0.0f;      // radians, the last computed
    uint8_t Held = 0;
};

// An angle wrapped to -pi..pi.
float WrapAngle(float a);

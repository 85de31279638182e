#pragma once
// The base of every driver: the only place where a car's drive inputs live.
// The movers read the steering angle, the pedals, the gear request and the
// hydraulic inputs from it each step; the player's input handlers, the AI and
// the online car state write them. The controller owns its driver.
#include "control/DriveTarget.h"

#include <cstdint>

struct SnapshotStream;

enum
{
    CAR_DRIVER_WHEELS = 4,
};

class CarDriver
{
  public:
    // Inputs at rest: steering 0, pedals 0, gear request and gear target 1,
    // hydraulic inputs 0, an empty drive target.
    CarDriver();
    virtual ~CarDriver() {}
    CarDriver(const CarDriver &) = delete;
    CarDriver &operator=(const CarDriver &) = delete;

    virtual void Update(float dt) = 0;
    // Block "CarDriver": steering, gas, brake, handbrake, the gear request and
    // gear target in one byte each (sign-extended on reading), the drive target.
    virtual void DoSnapshot(SnapshotStream *stream);
    virtual int GetJoystickPort() { return -1; }
    virtual void SetJoystickPort(int) {}
    virtual void AttachInput() {}
    virtual void DetachInput() {}
    virtual void SetHeld(bool) {}
    virtual int GetGearRequest() { return GearRequest; }
    virtual int GetGearTarget() { return GearTarget; }
    virtual void SetGearRequest(int gear) { GearRequest = gear; }
    virtual void SetGearTarget(int gear) { GearTarget = gear; }
    virtual void ReleaseGear() = 0;
    virtual bool SetTransmissionMode(int) { return false; }
    virtual void SetSpeedCommand(float targetSpeed, float hold, float third, bool go) = 0;
    virtual void SetDriveTarget(const DriveTarget &target) { Target = target; }
    virtual void SetAimPoint(float, float) {}
    virtual int GetCarId() = 0;
    virtual void Hook18() {}
    virtual void Hook19() {}
    virtual bool Query20() { return false; }
    virtual bool Query21() { return false; }
    virtual float FloatQuery22() { return 0.0f; }
    // Resets of the input controllers (slots 23 to 28).
    virtual void ResetInputs23() {}
    virtual void ResetInputs24() {}
    virtual void ResetInputs25() {}
    virtual void ResetInputs26() {}
    virtual void ResetInputs27() {}
    virtual void ResetInputs28() {}
    virtual float GetTargetSpeed() { return 0.0f; }
    virtual float GetHoldTime() { return 0.0f; }
    virtual void Hook31(int) {}
    virtual const float *GetAimPoint() { return nullptr; }
    // The desired heading (16-bit angle) that the heading assist turns the
    // car towards; 0 = none.
    virtual int GetPreferredSide() { return 0; }
    // Whether the driver wants the race camera's fixed placement close behind
    // the car (no mounted camera meanwhile); the base driver never does.
    virtual bool AsksForFixedCamera() { return false; }

    // Store the value unchanged (the movers clamp as they need); return it.
    float SetGas(float value) { return Gas = value; }
    float SetHandbrake(float value) { return Handbrake = value; }
    float SetBrake(float value) { return Brake = value; }

    DriveTarget Target;
    uint16_t Steering;                               // 16-bit angle; above half a turn reads as left
    uint16_t SteeringHigh;                           // the upper half of the steering word, unused
    int32_t GearRequest;                             // -1 automatic, 0 reverse, 1 and up a gear, -2 the gear target
    int32_t GearTarget;
    float HydraulicBounce[CAR_DRIVER_WHEELS];        // per-wheel kick inputs, 0 or positive
    float HydraulicPressurize[CAR_DRIVER_WHEELS];    // per-wheel height inputs
    float Gas;
    float Handbrake;
    float Brake;
};

#pragma once
// The driver of every computer-driven car (racers, traffic on physics
// movers, pursuers): each step it turns what the AI decided (an aim along the
// drive target, a target speed, the go flag) into the drive inputs. Steering
// comes from blended steering errors through fixed or self-tuning PID gains;
// gas and brake from a speed controller held in by the traction and the
// wheels' slip.
#include "ai/drivers/AdaptivePIDController.h"
#include "base/PidError.h"
#include "control/CarDriver.h"

#include <cstdint>

class Car;
struct WorldMarker;

// What the controller asks the driver to reset before its next step.
enum PsychoResetRequest
{
    PSYCHO_RESET_NONE = 0,
    PSYCHO_RESET_STEERING = 1,       // the three steering records take the current errors
    PSYCHO_RESEED_STEERING = 2,      // the three are re-seeded with them
    PSYCHO_RESET_SPEED = 3,          // the speed record takes the current speed error
    PSYCHO_RESET_NO_DERIVATIVE = 4,  // no derivative sample this step
};

enum
{
    PSYCHO_STEERING_MODES = 5,
};

class PsychoDriver : public CarDriver
{
  public:
    // Gas factor by the race's AI difficulty for an AI opponent (else 1);
    // the go flag and the forward latch set; the error records made with
    // Body, Heading and Velocity at 0; the aim marker taken from the pool.
    explicit PsychoDriver(Car *car);
    // Gives the aim marker back.
    ~PsychoDriver() override;

    void Update(float dt) override;
    // Block "PsychoDriver": the driver's fields and error records, the two
    // controllers (not for a traffic driver), then the block "CarDriver".
    void DoSnapshot(SnapshotStream *stream) override;
    // Clearing the hold releases the gear.
    void SetHeld(bool held) override;
    void ReleaseGear() override { GearRequest = -1; }
    void SetSpeedCommand(float targetSpeed, float hold, float third, bool go) override;
    // A target whose count lies outside 0..20 is ignored.
    void SetDriveTarget(const DriveTarget &target) override;
    void SetAimPoint(float x, float y) override;
    int GetCarId() override;
    // The resets of the error records: 23 clears Body and Heading; 24 resets
    // Body, Offset and Heading with the current errors and 26 re-seeds them
    // (both at the next step, when the errors are known); 25 re-seeds Body
    // and Heading with 0; 27 resets Velocity to 0 and 28 to the speed error.
    void ResetInputs23() override;
    void ResetInputs24() override { ResetRequest = PSYCHO_RESET_STEERING; }
    void ResetInputs25() override;
    void ResetInputs26() override { ResetRequest = PSYCHO_RESEED_STEERING; }
    void ResetInputs27() override;
    void ResetInputs28() override;
    float GetTargetSpeed() override { return TargetSpeed; }
    float GetHoldTime() override { return HoldTime; }
    const float *GetAimPoint() override { return AimPoint; }
    int GetPreferredSide() override { return PreferredSide; }

    // The steering mode of the car's mover and controller (0..4), and whether
    // it steers in the simple way.
    int GetSteeringMode() const;
    bool IsSimpleMode() const;

    Car *TheCar;
    float AimPoint[2];
    float GasFactor;
    float TargetSpeed;     // m/s, negative reverses
    float HoldTime;        // counted down each step, not below 0
    float ThirdValue;
    uint8_t Go;
    float HandbrakeTime;   // lowered each step; nothing raises it
    uint8_t ForwardLatch;
    float WeaveTime;       // lowered each step; nothing raises it
    uint8_t FullStop;
    uint16_t PreferredSide;
    int32_t ResetRequest;  // PsychoResetRequest
    uint8_t Held;
    int32_t AirborneStamp; // world ticks since no front wheel touched; 0 unset
    uint8_t NitrousLatch;
    float PreviousTargetSpeed;
    PidError BodyPid;
    PidError OffsetPid;
    PidError HeadingPid;
    PidError VelocityPid;
    PidError SlipForwardPid;
    PidError SlipLateralPid;
    WorldMarker *AimMarker;
    AdaptivePIDControllerComplicated SteeringController;
    AdaptivePIDControllerSimple SpeedController;

  private:
    // Gas and brake from the speed controllers toward the target.
    void ControlSpeed(float dt, float *gas, float *brake);
    // The steering (radians) from the errors, the contacts and the air; swerved is set when a
    // contact decided it (a wheel angle away from the contact, whichever way the car moves).
    float Steer(float dt, float bodyError, float headingError, float offsetError, float *blendedP, bool *swerved);
    // The steering angle moved toward the command within its rates.
    void OutputSteering(float dt, float steering, float blendedP, float signedSpeed);
    bool PassesTractionTest() const;
};

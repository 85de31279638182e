#pragma once
// The driver of a car driven by a person at a joystick port. It registers
// handlers for the player's joystick events, keeps the last value of every
// pedal, shift, clutch and hydraulics event, and each step turns them into
// the drive inputs: gas, brake, handbrake, the gear request, the eight
// hydraulic inputs and, through its PlayerSteering, the steering angle.
#include "ai/drivers/PlayerSteering.h"
#include "control/CarDriver.h"
#include "base/Timer.h"

#include <cstdint>

class Car;

enum TransmissionMode
{
    TRANSMISSION_AUTOMATIC = 0,
    TRANSMISSION_MANUAL = 1,
    TRANSMISSION_GEAR_TARGET = 2,
    TRANSMISSION_CLUTCH = 3,
    TRANSMISSION_SHIFTING = 4,   // a clutch shift under way
};

enum HydraulicsState
{
    HYDRAULICS_OFF = 0,
    HYDRAULICS_PRESSURIZE = 1,
    HYDRAULICS_BOUNCE = 2,
};

class RealDriver : public CarDriver
{
  public:
    // Held unless the race is already racing; steering disabled for the
    // driver inside a drag driver.
    RealDriver(Car *car, bool steeringEnabled);
    ~RealDriver() override;

    void Update(float dt) override;
    // Block "RealDriver" (see the .cpp for its order), then the blocks
    // "PlayerSteering" and "CarDriver".
    void DoSnapshot(SnapshotStream *stream) override;
    int GetJoystickPort() override { return Port; }
    void SetJoystickPort(int port) override { Port = port; }
    void AttachInput() override;
    void DetachInput() override;
    // Clearing the hold releases the gear.
    void SetHeld(bool held) override;
    void ReleaseGear() override;
    bool SetTransmissionMode(int mode) override;
    void SetSpeedCommand(float, float, float, bool) override {}
    int GetCarId() override;
    bool Query21() override { return HydraulicsState != HYDRAULICS_OFF; }

    // One joystick event (value 0..255) of the port.
    void HandleEvent(int eventType, int value);

    PlayerSteering SteeringModel;
    Car *TheCar;
    int32_t Port;               // -1 none
    uint8_t Attached;
    uint8_t Held;
    int32_t ForceStop;          // kept for the snapshot
    float EBrakeHoldTime;       // kept for the snapshot
    int32_t Transmission;       // TransmissionMode
    uint8_t SteerDigital;
    uint8_t SteerAnalog;
    float SteerInput;           // -1..1
    Timer LaunchTimer;
    uint8_t ThrottleDigital;
    uint8_t ThrottleAnalog;
    uint8_t ThrottleAnalogAlternate;
    float ThrottleInput;
    uint8_t BrakeDigital;
    uint8_t BrakeAnalog;
    uint8_t BrakeAnalogAlternate;
    float BrakeInput;
    uint8_t ReverseDigital;
    uint8_t ReverseAnalog;
    float ReverseInput;
    uint8_t EBrakeDigital;
    uint8_t EBrakeAnalog;
    float EBrakeInput;
    uint8_t Reversing;
    float ClutchInput;          // 1.0 engaged
    uint8_t SteeringEnabled;
    uint8_t HydraulicsAllowed;
    uint8_t PendingPress;       // the press event that started it, 0 none
    uint8_t HydraulicsState;
    int8_t PressurizeLatch;     // 0 not taken, 1 on, -1 off
    int32_t PressStamp;         // world ticks; 0 or 0x7FFFFFFF unset
    float BounceSide;
    float BounceFrontBack;
    float PressurizeSide;
    float PressurizeFrontBack;

  private:
    void ResetEventsAndInputs();
    void UpdatePedals(float dt);
    void UpdateGearbox();
    void UpdateHydraulics();
    void RefreshThrottle();
    void RefreshBrake();
    void RefreshReverse();
    void RefreshEBrake();
    void Shift(bool up);
    int GetCurrentGear() const;
    int GetTopGear() const;
};

#pragma once
// The driver of a car in a drag race: the AI driver keeps the car in its
// lane, an embedded player's driver (with its steering disabled) takes the
// player's pedals, gears and clutch, and the player only asks for lane
// changes.
#include "ai/drivers/PsychoDriver.h"
#include "ai/drivers/RealDriver.h"

class DragDriver : public PsychoDriver
{
  public:
    // The embedded driver starts from the car's previous driver's pedals; it
    // is released at once when the race is already racing, and set to a
    // manual box for a player's car.
    explicit DragDriver(Car *car);
    ~DragDriver() override;

    // The AI driver's step, the embedded driver's step, the embedded
    // steering's force feedback without input, then the embedded pedals.
    void Update(float dt) override;
    // Block "DragDriver": the embedded driver's block, the block
    // "PsychoDriver", then the right and left lane event states.
    void DoSnapshot(SnapshotStream *stream) override;
    int GetJoystickPort() override { return Player.GetJoystickPort(); }
    void SetJoystickPort(int port) override { Player.SetJoystickPort(port); }
    void AttachInput() override;
    void DetachInput() override;
    void SetHeld(bool held) override { Player.SetHeld(held); }
    int GetGearRequest() override { return Player.GetGearRequest(); }
    int GetGearTarget() override { return Player.GetGearTarget(); }
    void SetGearRequest(int gear) override { Player.SetGearRequest(gear); }
    void SetGearTarget(int gear) override { Player.SetGearTarget(gear); }
    void ReleaseGear() override { Player.ReleaseGear(); }
    bool SetTransmissionMode(int mode) override { return Player.SetTransmissionMode(mode); }

    // A lane-change event: left or right, pressed when the low byte is set.
    void HandleLaneEvent(bool right, int value);

    uint8_t LaneHandlersAttached;
    RealDriver Player;
    uint8_t RightLaneState;
    uint8_t LeftLaneState;
};

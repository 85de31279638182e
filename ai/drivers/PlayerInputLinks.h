#pragma once
// What the player's driver and steering read of the players and of the front
// end's profile: the control settings of a player's port, the force-feedback
// switch and the transmission setting. The owners install the entries at
// start-up; an entry left null answers the defaults (no full lock, range 1,
// side-force divisor 7, full strength; force feedback off; no setting).
#include <cstdint>

class Car;

struct PlayerControlSettings
{
    uint8_t FullLock;             // the wheel always allows 45 degrees
    float WheelRange;             // the wheel input that counts as full lock
    int32_t SideForceDivisor;     // divides the force-feedback side force
    float ForceFeedbackStrength;  // 0..1
};

struct PlayerInputLinks
{
    bool (*GetControlSettings)(int port, PlayerControlSettings *out);
    bool (*IsForceFeedbackOn)(int port);
    // The transmission mode the player of the car chose; -1 without one.
    int (*GetTransmissionSetting)(Car *car);
};

extern PlayerInputLinks gPlayerInputLinks;

// The settings of a port through the links, or the defaults.
PlayerControlSettings GetPlayerControlSettings(int port);
bool IsPlayerForceFeedbackOn(int port);
int GetPlayerTransmissionSetting(Car *car);

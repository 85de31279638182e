/*
 * Forwards each query to its installed link or answers with a default. The control settings are
 * filled with defaults before the call, so fields the link leaves unwritten keep them, whatever it
 * returns.
 */
#include "ai/drivers/PlayerInputLinks.h"

PlayerInputLinks gPlayerInputLinks = {nullptr, nullptr, nullptr};

PlayerControlSettings GetPlayerControlSettings(int port)
{
    PlayerControlSettings s = {0, 1.0f, 7, 1.0f};
    if (gPlayerInputLinks.GetControlSettings != nullptr) gPlayerInputLinks.GetControlSettings(port, &s);
    return s;
}

bool IsPlayerForceFeedbackOn(int port)
{
    return gPlayerInputLinks.IsForceFeedbackOn != nullptr && gPlayerInputLinks.IsForceFeedbackOn(port);
}

int GetPlayerTransmissionSetting(Car *car)
{
    return gPlayerInputLinks.GetTransmissionSetting != nullptr ? gPlayerInputLinks.GetTransmissionSetting(car) : -1;
}

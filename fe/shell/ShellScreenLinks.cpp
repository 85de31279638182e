/*
 * Holds the table of functions through which the shell asks other parts of the program, filled
 * with neutral answers so that callers need no null check.
 */
#include "fe/shell/ShellScreenLinks.h"

#include "input/InputDevices.h"
#include "input/JoystickPort.h"

namespace
{
bool NoCareerCar()
{
    return false;
}
void NoReset(bool) {}
void NoShowroom(const RideInfo &, int) {}
int NoStage()
{
    return 0;
}
int NoWins(int)
{
    return 0;
}
bool NoShop(uint32_t *, int *)
{
    return false;
}
bool NoTipsFlag()
{
    return false;
}
int FirstTerritory()
{
    return 0;
}
bool PortForceFeedback(int port)
{
    return IsJoystickConnected(port) && IsForceFeedbackDevice();
}
} // namespace

// Entries match the struct's fields by position; FirstTerritory fills both territory entries.
static const ShellScreenLinks kNeutralLinks = {NoCareerCar, NoReset, NoShowroom, NoStage, NoWins, NoShop, NoTipsFlag,
                                                  FirstTerritory, FirstTerritory, PortForceFeedback};
ShellScreenLinks gShellScreenLinks = kNeutralLinks;

void ResetShellScreenLinks()
{
    gShellScreenLinks = kNeutralLinks;
}

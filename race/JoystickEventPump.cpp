#include "race/JoystickEventPump.h"

#include "shell/input/JoystickEventBuffer.h"
#include "shell/services/FrameClock.h"
#include "shell/services/IdleTimeoutRecord.h"

// The joylog never records or replays events in this program (nothing
// switches it on), so the pump goes straight to the joystick ports.
void ServiceJoystickEvents()
{
    if (PumpJoystickPorts() > 0) TheIdleTimeoutRecord.LastInputStamp = TheFrameClock.RealTime4000;
}

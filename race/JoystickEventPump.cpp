#include "race/JoystickEventPump.h"

// pending: the device poll and handler dispatch once the joystick ports are in
void ServiceJoystickEvents() {}

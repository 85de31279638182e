#pragma once
// The per-frame joystick event pump: collects the frame's input events and
// calls the handlers registered for them.

void ServiceJoystickEvents();

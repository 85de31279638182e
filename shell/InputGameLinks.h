#pragma once
// Connects the input code (joystick ports, devices, force feedback, rumble
// and camera shake), the unlock codes and the Windows layer to the game's
// state: game flow, race coordinator, replay, frame clock, window activation,
// language and territory, and gives the input layer its turn at the end of
// every rendered frame. Start-up calls it once, after the install settings
// (territory) are read and before InitJoysticks.

void InstallInputGameLinks();

// The input work at the end of a rendered frame: frees the records of closed
// controllers, gives new channels their records, chooses the keyboard's
// action map, polls the mouse, shows the mouse-over help, then scans the
// devices (which requests the next frame's input poll).
void ServiceFrameInput();

#pragma once
// Connects the input code (joystick ports, devices, force feedback, rumble
// and camera shake), the unlock codes and the Windows layer to the game's
// state: game flow, race coordinator, replay, frame clock, window activation,
// language and territory. Start-up calls it once before InitJoysticks.

void InstallInputGameLinks();

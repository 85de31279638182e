#pragma once
// The per-frame joystick event pump: collects the frame's input events and
// calls the handlers registered for them.

// Once a frame from the main loop (and at race start): when the frame render
// has scanned the devices, polls them once and decodes port 0, then calls the
// handlers of the frame's events. Any event raises the idle record's
// last-input stamp to the real time.
void ServiceJoystickEvents();

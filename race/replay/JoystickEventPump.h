#pragma once
// The per-frame joystick event pump: collects the frame's input events into
// one list, records them (joylog, replay input) or replaces them by recorded
// ones, and calls the handler registered for each. It is the one place where
// input enters the deterministic part of the game.

#include <cstdint>

struct JoystickEventBuffer;
struct SnapshotStream;

// The 19-bit recorded event code: type in bits 0..7, value in 8..15, port in 16..18.
inline uint32_t JoystickEventCode19(uint16_t code, int port) { return code | (uint32_t)port << 16; }

// Once a frame from the main loop (and while a race is set up). Returns the
// number of events in the frame's list.
int PumpJoystickEvents();

// Adds a recorded code as the event of the first handler of its port with its
// type; nothing when the port is above 1, no handler has the type or the list
// is full. True when added.
bool AddJoystickEvent(uint32_t code19, JoystickEventBuffer *list, bool fromRecording);

// Every event of the list with that port and type is cancelled (code 0).
void CancelJoystickEvents(JoystickEventBuffer *list, int port, int type);

// Block "Joystick" of a game-state snapshot: the ports' controller types and
// the last values of the 24 car-control event types of each port.
void SnapshotJoystickState(SnapshotStream *stream);

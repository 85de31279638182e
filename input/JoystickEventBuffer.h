#pragma once
// The frame's joystick events and the per-frame pump that polls the devices,
// decodes port 0 and calls the handlers.

#include "input/JoystickPort.h"

enum
{
    JOYSTICK_EVENT_BUFFER_SIZE = 256,
};

struct JoystickEventEntry
{
    uint16_t Code;             // type + value x 256; 0 = removed
    uint8_t Port;
    uint8_t Type;
    JoystickEventCallback Callback;
    void *Argument;
};

struct JoystickEventBuffer
{
    int32_t Count;
    JoystickEventEntry Entries[JOYSTICK_EVENT_BUFFER_SIZE];

    // Appends an event; false (the event dropped) when the buffer is full or
    // the port or type lies outside the tables.
    bool Add(uint16_t code, int port, int type, JoystickEventCallback callback, void *argument);
    // Clears the code of every pending entry of that port and type.
    void RemovePending(int port, int type);
    // Stores each live entry's value in its port's value table and calls its
    // callback, in order; then empties the buffer.
    void Dispatch();
};

extern JoystickEventBuffer gJoystickEventBuffer;

// When an input poll was requested (after the device scan at the end of the
// frame render), reads the merged state once and decodes port 0 into buffer.
// Returns the number of events appended.
int PollJoystickPorts(JoystickEventBuffer *buffer);

// The per-frame pump: when an input poll was requested (after the device
// scan at the end of the frame render), reads the merged state once and
// decodes port 0, then dispatches the frame's events. Returns the number of
// events dispatched.
int PumpJoystickPorts();

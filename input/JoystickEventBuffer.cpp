// The joystick event buffer and the per-frame joystick pump.

#include "input/JoystickEventBuffer.h"

#include "input/InputDevices.h"

JoystickEventBuffer gJoystickEventBuffer;

bool JoystickEventBuffer::Add(uint16_t code, int port, int type, JoystickEventCallback callback, void *argument)
{
    if (Count < 0)
        Count = 0;
    // Entries may come from a played-back log: a port or type outside the
    // tables is refused rather than used as an index at dispatch.
    if (Count >= JOYSTICK_EVENT_BUFFER_SIZE || port < 0 || port >= JOYSTICK_PORT_COUNT || type <= 0 ||
        type >= JOY_EVENT_MAX)
        return false;
    JoystickEventEntry &e = Entries[Count++];
    e.Code = code;
    e.Port = (uint8_t)port;
    e.Type = (uint8_t)type;
    e.Callback = callback;
    e.Argument = argument;
    return true;
}

void JoystickEventBuffer::RemovePending(int port, int type)
{
    for (int i = 0; i < Count; i++)
        if (Entries[i].Port == port && Entries[i].Type == type)
            Entries[i].Code = 0;
}

void JoystickEventBuffer::Dispatch()
{
    // A callback may add or remove handlers; removal clears that handler's
    // pending entries, which are skipped here.
    for (int i = 0; i < Count; i++)
    {
        JoystickEventEntry &e = Entries[i];
        if (e.Code == 0 || e.Type == 0 || e.Type >= JOY_EVENT_MAX || e.Port >= JOYSTICK_PORT_COUNT)
            continue;
        int value = e.Code >> 8;
        gJoystickPorts[e.Port].Values[e.Type] = (uint8_t)value;
        if (e.Callback)
            e.Callback(e.Port, e.Type, value, e.Argument);
    }
    Count = 0;
}

int PollJoystickPorts(JoystickEventBuffer *buffer)
{
    if (!TakeInputPollRequest()) return 0;
    InputState previous;
    int controllerType = -1;
    const InputState *current = GetInputState(0, &controllerType, &previous);
    return gJoystickPorts[0].Update(controllerType, current, &previous, buffer);
}

int PumpJoystickPorts()
{
    gJoystickEventBuffer.Count = 0;
    PollJoystickPorts(&gJoystickEventBuffer);
    int count = gJoystickEventBuffer.Count;
    gJoystickEventBuffer.Dispatch();
    return count;
}

#pragma once
// Shared set-up of the input tests: scripted devices only, default links.

#include "platform/Input.h"
#include "input/DebugPrint.h"
#include "input/InputDevices.h"
#include "input/InputLinks.h"
#include "input/InputWrapper.h"
#include "input/JoystickEventBuffer.h"
#include "input/JoystickPort.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

struct SeenEvent
{
    int Port;
    int Type;
    int Value;
};

inline std::vector<SeenEvent> &SeenEvents()
{
    static std::vector<SeenEvent> seen;
    return seen;
}

inline void RecordEvent(int port, int type, int value, void *)
{
    SeenEvents().push_back({port, type, value});
}

inline int CountSeen(int port, int type)
{
    int n = 0;
    for (const SeenEvent &e : SeenEvents())
        if (e.Port == port && e.Type == type)
            n++;
    return n;
}

inline int LastSeenValue(int port, int type)
{
    int v = -1;
    for (const SeenEvent &e : SeenEvents())
        if (e.Port == port && e.Type == type)
            v = e.Value;
    return v;
}

inline InputDeviceInfo MakeDeviceInfo(int type, uint16_t vendor, uint16_t product, int buttons, int axes)
{
    InputDeviceInfo info;
    memset(&info, 0, sizeof(info));
    info.Type = type;
    info.Vendor = vendor;
    info.ProductId = product;
    info.NumButtons = buttons;
    info.NumHats = type == INPUT_DEVTYPE_KEYBOARD ? 0 : 1;
    info.NumAxes = axes;
    for (int a = 0; a < axes && a < INPUT_AXIS_COUNT; a++)
        info.HasAxis[a] = 1;
    snprintf(info.Name, sizeof(info.Name), "Test device %04X:%04X", vendor, product);
    return info;
}

inline InputDeviceInfo MakeKeyboardInfo()
{
    return MakeDeviceInfo(INPUT_DEVTYPE_KEYBOARD, 0, 0, 0, 0);
}

inline InputDeviceInfo MakeWheelInfo(bool forceFeedback)
{
    InputDeviceInfo info = MakeDeviceInfo(INPUT_DEVTYPE_DRIVING, 0x046D, 0xC294, 10, 3);
    if (forceFeedback)
    {
        info.ForceFeedback = 1;
        info.ActuatorAxis[INPUT_AXIS_X] = 1;
    }
    return info;
}

// Fresh input system over scripted devices; the devices are added by the
// test before Start.
class InputRig : public testing::Test
{
protected:
    void SetUp() override
    {
        InputScriptReset();
        InputSetEvdevEnabled(false);
        ResetInputLinks();
        ClearDebugPrintLines();
        SeenEvents().clear();
    }

    void TearDown() override
    {
        ShutdownJoysticks();
        InputScriptReset();
        ResetInputLinks();
    }

    void Start() { InitJoysticks(); }

    // One frame as the main loop runs it: the device scan at the end of the
    // render, then the joystick pump.
    int Frame()
    {
        ScanDevices();
        return PumpJoystickPorts();
    }

    // Runs frames until port 0 has adopted the reported controller type.
    void Settle()
    {
        for (int i = 0; i < 40; i++)
            Frame();
    }
};

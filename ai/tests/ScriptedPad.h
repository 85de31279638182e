// A scripted game controller on joystick port 0, read through the device
// scan and the race's joystick event pump as the main loop reads it: a
// gamepad (two sticks: X steers, Y is throttle and brake) or a driving wheel.
#pragma once

#include "ai/tests/AITestSupport.h"
#include "platform/Input.h"
#include "race/replay/JoystickEventPump.h"
#include "input/InputDevices.h"
#include "input/InputLinks.h"
#include "input/JoystickPort.h"

#include <cstdio>
#include <cstring>

namespace aitest
{

class ScriptedPad
{
  public:
    // Plugs the controller in and runs frames until port 0 has adopted it.
    void Start(bool wheel)
    {
        InputScriptReset();
        InputSetEvdevEnabled(false);
        ResetInputLinks();
        InputDeviceInfo info;
        memset(&info, 0, sizeof(info));
        info.Type = wheel ? INPUT_DEVTYPE_DRIVING : INPUT_DEVTYPE_GAMEPAD;
        info.Vendor = wheel ? 0x046D : 0x1234;
        info.ProductId = wheel ? 0xC294 : 0x5678;
        info.NumButtons = 12;
        info.NumHats = 1;
        info.NumAxes = 2;
        for (int a = 0; a < 2; a++)
            info.HasAxis[a] = 1;
        info.ForceFeedback = wheel ? 1 : 0;
        info.ActuatorAxis[INPUT_AXIS_X] = wheel ? 1 : 0;
        snprintf(info.Name, sizeof(info.Name), "%s", wheel ? "Scripted wheel" : "Scripted pad");
        Device = InputScriptAddDevice(info);
        InitJoysticks();
        SelectActionMapAll(ACTION_MAP_IN_RACE);
        Set(0, 0);
        for (int i = 0; i < 40; i++)
            Frame();
    }

    void Stop()
    {
        ShutdownJoysticks();
        InputScriptReset();
        ResetInputLinks();
    }

    // Stick positions -10000..10000: x to the right, y toward the player.
    void Set(int x, int y)
    {
        InputJoyState s;
        InputJoyStateClear(&s);
        s.lX = x;
        s.lY = y;
        InputScriptSetJoyState(Device, s);
    }

    // One frame of the main loop: the device scan at the end of the render,
    // then the event pump.
    static void Frame()
    {
        InputScriptAdvanceFrame();
        ScanDevices();
        PumpJoystickEvents();
    }

    int Device = -1;
};

// A player's car whose driver is bound to the scripted pad on port 0, as the
// player binds it.
class PlayerCarTest : public AITest
{
  protected:
    ScriptedPad Pad;
    Car *TheCar = nullptr;

    // The pad (a gamepad) and a human's car of the controller kind; the
    // caller rebuilds the world's car array.
    Car *AddPlayerCar(int controllerKind)
    {
        Pad.Start(false);
        TheCar = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, controllerKind);
        return TheCar;
    }

    void BindPad()
    {
        TheCar->Driver->SetJoystickPort(0);
        TheCar->Driver->AttachInput();
    }

    void TearDown() override
    {
        if (TheCar != nullptr && TheCar->Driver != nullptr) TheCar->Driver->DetachInput();
        Pad.Stop();
        AITest::TearDown();
    }
};

} // namespace aitest

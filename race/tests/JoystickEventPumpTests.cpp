#include <gtest/gtest.h>

#include <cstring>

#include "platform/Input.h"
#include "race/JoystickEventPump.h"
#include "shell/input/InputDevices.h"
#include "shell/input/InputLinks.h"
#include "shell/input/JoystickEvent.h"
#include "shell/input/JoystickPort.h"
#include "shell/services/FrameClock.h"
#include "shell/services/IdleTimeoutRecord.h"

namespace
{
int sSelectCalls;
int sSelectValue;

void OnSelect(int, int, int value, void *)
{
    sSelectCalls++;
    sSelectValue = value;
}

// A scripted keyboard on port 0, its controller type adopted.
class JoystickEventPumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputScriptReset();
        InputSetEvdevEnabled(false);
        ResetInputLinks();
        InputDeviceInfo keyboard;
        std::memset(&keyboard, 0, sizeof(keyboard));
        keyboard.Type = INPUT_DEVTYPE_KEYBOARD;
        mKeyboard = InputScriptAddDevice(keyboard);
        InitJoysticks();
        SelectActionMapAll(ACTION_MAP_FRONT_END);
        for (int i = 0; i < 40; i++) Frame();
        sSelectCalls = 0;
        sSelectValue = -1;
        TheIdleTimeoutRecord.Init(0);
    }
    void TearDown() override
    {
        ShutdownJoysticks();
        InputScriptReset();
        ResetInputLinks();
    }

    // The end of a rendered frame scans the devices; the next frame's pump reads them.
    static void Frame()
    {
        InputScriptAdvanceFrame();
        ScanDevices();
        ServiceJoystickEvents();
    }

    int mKeyboard = -1;
};

TEST_F(JoystickEventPumpTest, PumpCallsHandlersAndRaisesTheLastInputStamp)
{
    ASSERT_EQ(gJoystickPorts[0].ControllerType, 1);
    AddJoystickEventHandler(0, JOY_EVENT_FENG_SELECT, OnSelect, nullptr);
    TheFrameClock.RealTime4000 = 8000;
    Frame();  // a fresh node reports the released state at once
    EXPECT_EQ(sSelectCalls, 1);
    EXPECT_EQ(sSelectValue, 0);
    EXPECT_EQ(TheIdleTimeoutRecord.LastInputStamp, 8000);

    // No device scan since the last pump: nothing is polled or dispatched.
    InputScriptPushKey(mKeyboard, 0x1C, true);  // Return: menu select
    TheFrameClock.RealTime4000 = 12000;
    ServiceJoystickEvents();
    EXPECT_EQ(sSelectCalls, 1);
    EXPECT_EQ(TheIdleTimeoutRecord.LastInputStamp, 8000);

    Frame();
    EXPECT_EQ(sSelectCalls, 2);
    EXPECT_EQ(sSelectValue, 1);
    EXPECT_EQ(GetJoystickEventValue(0, JOY_EVENT_FENG_SELECT), 1);
    EXPECT_EQ(TheIdleTimeoutRecord.LastInputStamp, 12000);

    // Held: no new event, and the stamp stays.
    TheFrameClock.RealTime4000 = 16000;
    Frame();
    EXPECT_EQ(sSelectCalls, 2);
    EXPECT_EQ(TheIdleTimeoutRecord.LastInputStamp, 12000);
    RemoveJoystickEventHandler(0, JOY_EVENT_FENG_SELECT);
}
}  // namespace

#include "platform/Input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

class InputTest : public testing::Test
{
protected:
    void SetUp() override { InputScriptReset(); }
    void TearDown() override
    {
        InputScriptReset();
        InputSetEvdevEnabled(true);
    }

    static InputDeviceInfo Pad()
    {
        InputDeviceInfo info;
        memset(&info, 0, sizeof(info));
        info.Type = INPUT_DEVTYPE_GAMEPAD;
        info.Vendor = 0x045E;
        info.ProductId = 0x0027;
        info.NumButtons = 8;
        info.NumAxes = 2;
        info.HasAxis[INPUT_AXIS_X] = info.HasAxis[INPUT_AXIS_Y] = 1;
        return info;
    }
};

TEST_F(InputTest, EvdevFindsNothingHereAndFailsGracefully)
{
    // The machine may or may not have readable event devices; enumeration
    // never fails and an unknown instance never opens.
    InputSetEvdevEnabled(true);
    InputDeviceInfo found[8];
    int n = InputEnumDevices(INPUT_ENUM_ALL, found, 8);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 8);
    InputGuid bogus;
    memset(bogus.Bytes, 0xAB, sizeof(bogus.Bytes));
    EXPECT_EQ(InputCreateDevice(bogus), nullptr);
    EXPECT_EQ(InputEnumDevices(INPUT_ENUM_ALL, nullptr, 0), 0);
}

TEST_F(InputTest, ScriptedControllerReportsStatesAndUnplugs)
{
    InputSetEvdevEnabled(false);
    int index = InputScriptAddDevice(Pad());
    ASSERT_GE(index, 0);
    const InputDeviceInfo *info = InputScriptGetInfo(index);
    EXPECT_FALSE(InputGuidIsZero(info->Instance));
    EXPECT_TRUE(InputGuidEqual(info->Product, InputMakeProductGuid(0x045E, 0x0027)));
    EXPECT_EQ(memcmp(info->Product.Bytes + 10, "PIDVID", 6), 0);
    InputDeviceInfo found[4];
    ASSERT_EQ(InputEnumDevices(INPUT_ENUM_GAMECONTROLLERS, found, 4), 1);
    EXPECT_EQ(InputEnumDevices(INPUT_ENUM_KEYBOARDS, found, 4), 0);
    InputDevice *dev = InputCreateDevice(found[0].Instance);
    ASSERT_NE(dev, nullptr);
    InputJoyState s;
    EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_ERR_NOTACQUIRED);
    EXPECT_EQ(InputAcquire(dev), INPUT_OK);
    InputScriptQueue(2, index, INPUT_SCRIPT_AXIS, INPUT_AXIS_Y, -10000);
    InputScriptQueue(1, index, INPUT_SCRIPT_BUTTON, 3, 1);
    InputScriptAdvanceFrame();
    ASSERT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    EXPECT_EQ(s.rgbButtons[3], 0x80);
    EXPECT_EQ(s.lY, 0) << "the axis move is queued for frame 2";
    EXPECT_EQ(s.rgdwPOV[0], 0xFFFFFFFFu);
    InputScriptAdvanceFrame();
    InputSetAxisRange(dev, 0, 255);
    ASSERT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    EXPECT_EQ(s.lY, 0) << "rescaled to the device's range";
    char name[32];
    EXPECT_EQ(InputGetButtonName(dev, 2, name, sizeof(name)), INPUT_OK);
    EXPECT_STREQ(name, "Button 2");
    EXPECT_NE(InputGetAxisName(dev, INPUT_AXIS_Z, name, sizeof(name)), INPUT_OK);
    EXPECT_STREQ(name, "");
    // Lost input until an acquisition succeeds.
    InputScriptLoseDevice(index, 2);
    EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_ERR_INPUTLOST);
    EXPECT_NE(InputAcquire(dev), INPUT_OK);
    EXPECT_NE(InputAcquire(dev), INPUT_OK);
    EXPECT_EQ(InputAcquire(dev), INPUT_OK);
    EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    InputScriptRemoveDevice(index);
    EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_ERR_INPUTLOST);
    EXPECT_EQ(InputEnumDevices(INPUT_ENUM_ALL, found, 4), 0);
    InputReleaseDevice(dev);
}

TEST_F(InputTest, KeyboardActionMapAndEffects)
{
    InputSetEvdevEnabled(false);
    InputDeviceInfo kb;
    memset(&kb, 0, sizeof(kb));
    kb.Type = INPUT_DEVTYPE_KEYBOARD;
    int k = InputScriptAddDevice(kb);
    InputDevice *dev = InputCreateDevice(InputScriptGetInfo(k)->Instance);
    ASSERT_NE(dev, nullptr);
    InputAcquire(dev);
    InputKeyAction map[2] = {{0xC8, 1}, {0x11, 1}};
    ASSERT_EQ(InputSetActionMap(dev, map, 2), INPUT_OK);
    InputScriptPushKey(k, 0xC8, true);
    InputScriptPushKey(k, 0x39, true);
    InputScriptPushKey(k, 0xC8, false);
    InputObjectData data[16];
    int count = 2;
    ASSERT_EQ(InputGetBufferedData(dev, data, &count), INPUT_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(data[0].AppData, 1u);
    EXPECT_EQ(data[0].Data, 0x80u);
    EXPECT_EQ(data[1].AppData, 0u) << "unmapped key";
    count = 16;
    ASSERT_EQ(InputGetBufferedData(dev, data, &count), INPUT_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(data[0].Data, 0u);
    EXPECT_EQ(InputGetKeyName(dev, 0x2A, (char *)data, 32), INPUT_OK);
    EXPECT_STREQ((char *)data, "Shift");
    int32_t result = 0;
    InputEffectParams p;
    memset(&p, 0, sizeof(p));
    EXPECT_EQ(InputCreateEffect(dev, p, &result), nullptr) << "keyboards play no effects";
    EXPECT_NE(result, INPUT_OK);
    InputReleaseDevice(dev);
}

TEST_F(InputTest, ScriptFileQueuesTimedInput)
{
    InputSetEvdevEnabled(false);
    char path[] = "/tmp/vxinputscriptXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char *text = "# headless run\n"
                       "device keyboard\n"
                       "device wheel 046d c294\n"
                       "3 0 key 0x1c 1\n"
                       "4 1 axis 0 -5000\n"
                       "5 7 key 1 1\n"
                       "garbage line\n";
    ASSERT_EQ(write(fd, text, strlen(text)), (ssize_t)strlen(text));
    close(fd);
    EXPECT_EQ(InputScriptLoadFile(path), 2) << "the event for a missing device is skipped";
    EXPECT_EQ(InputScriptLoadFile("/nonexistent/file"), -1);
    unlink(path);
    EXPECT_EQ(InputScriptGetInfo(1)->Type, INPUT_DEVTYPE_DRIVING);
    EXPECT_EQ(InputScriptGetInfo(1)->Vendor, 0x046D);
}

} // namespace

/*
 * Checks which channels and devices the print system turns on from two environment variables, and
 * what text then reaches a device. Start puts the variables in place before it resets and
 * initialises the print system, so the defaults and lists are worked out afresh for the test.
 * Console and debugger text is read back through gtest's capture of stdout and stderr, while
 * device 5 gets a callback that collects its text in a global array. TearDown clears the
 * environment and initialises again, because both the variables and the print state outlive a
 * single test.
 */
#include "base/core/PrintChannels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string gCaptured[NUM_PRINT_DEVICES];

// Appends rather than assigns, so the text of successive prints adds up until the next Start
// clears it.
void CaptureOn5(int, const char *text)
{
    gCaptured[5] += text;
}

// Starts the print system from scratch with the given environment.
struct PrintFixture : public ::testing::Test
{
    void Start(const char *channels, const char *devices)
    {
        // A null list removes the variable altogether, which is how a test asks for the defaults;
        // an empty string would still set it.
        if (channels)
            setenv("PRINT_CHANNEL", channels, 1);
        else
            unsetenv("PRINT_CHANNEL");
        if (devices)
            setenv("PRINT_DEVICE", devices, 1);
        else
            unsetenv("PRINT_DEVICE");
        SysResetPrintInit();
        SysInitPrint();
        for (std::string &s : gCaptured)
            s.clear();
    }
    void TearDown() override
    {
        unsetenv("PRINT_CHANNEL");
        unsetenv("PRINT_DEVICE");
        SysResetPrintInit();
        SysInitPrint();
    }
};

TEST_F(PrintFixture, DefaultsAlertToConsoleOnly)
{
    Start(nullptr, nullptr);
    EXPECT_TRUE(SysIsPrintChannelOn(PRINT_CH_ALERT));
    EXPECT_FALSE(SysIsPrintChannelOn(PRINT_CH_DEBUG));
    EXPECT_TRUE(SysIsPrintDeviceOn(PRINT_DEV_CONSOLE));
    EXPECT_FALSE(SysIsPrintDeviceOn(PRINT_DEV_DEBUGGER));
    EXPECT_STREQ(SysGetPrintChannelName(PRINT_CH_ZJGLREND), "print_ch_zjglrend");
    EXPECT_STREQ(SysGetPrintDeviceName(PRINT_DEV_DEBUGGER), "print_dev_debugger");

    // Both streams are captured so that the empty stderr also shows the debugger device received
    // nothing.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SysPrintAlert("alert %d\n", 1);
    SysPrint(PRINT_CH_FILE, "dropped\n");
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "alert 1\n");
    EXPECT_EQ(err, "");
}

TEST_F(PrintFixture, ChannelListSwitchesGroupsThenSingles)
{
    // The group word reaches even channel 40, which has no name registered here, while the leading
    // minus takes the alert channel out again.
    Start("print_ch_all,-print_ch_alert", nullptr);
    EXPECT_TRUE(SysIsPrintChannelOn(PRINT_CH_DEBUG));
    EXPECT_TRUE(SysIsPrintChannelOn(40));
    EXPECT_FALSE(SysIsPrintChannelOn(PRINT_CH_ALERT));

    // One list mixes upper and lower case, a semicolon and a space as separators, and '!' in place
    // of '-' for switching off.
    Start("PRINT_CH_FILE; !print_ch_alert print_ch_str", nullptr);
    EXPECT_TRUE(SysIsPrintChannelOn(PRINT_CH_FILE));
    EXPECT_TRUE(SysIsPrintChannelOn(PRINT_CH_STREAM)) << "a unique leading part is enough";
    EXPECT_FALSE(SysIsPrintChannelOn(PRINT_CH_ALERT));
    EXPECT_FALSE(SysIsPrintChannelOn(PRINT_CH_STD));

    Start("print_ch_real", nullptr);
    EXPECT_TRUE(SysIsPrintChannelOn(PRINT_CH_MATH));
    EXPECT_FALSE(SysIsPrintChannelOn(40)) << "undefined channels stay off";
}

TEST_F(PrintFixture, UnknownWordsChangeNothing)
{
    Start("xyz,-qq", "zzz");
    EXPECT_TRUE(SysIsPrintChannelOn(PRINT_CH_ALERT));
    EXPECT_FALSE(SysIsPrintChannelOn(PRINT_CH_DEBUG));
    EXPECT_TRUE(SysIsPrintDeviceOn(PRINT_DEV_CONSOLE));
    EXPECT_FALSE(SysIsPrintDeviceOn(PRINT_DEV_DEBUGGER));
}

TEST_F(PrintFixture, DeviceListAddsTheDebugger)
{
    // Naming a device adds to the default instead of replacing it, so the same text is expected
    // once on stdout and once on stderr.
    Start(nullptr, "print_dev_debugger");
    EXPECT_TRUE(SysIsPrintDeviceOn(PRINT_DEV_CONSOLE));
    EXPECT_TRUE(SysIsPrintDeviceOn(PRINT_DEV_DEBUGGER));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    SysPrintAlert("both\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "both\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "both\n");

    Start(nullptr, "-print_dev_con");
    EXPECT_FALSE(SysIsPrintDeviceOn(PRINT_DEV_CONSOLE));
}

TEST_F(PrintFixture, RegisteredChannelsAndDevices)
{
    // Neither name is registered yet. The words have to be remembered and matched when the
    // registrations below happen, with "print_dev_cap" as a leading part of "print_dev_capture".
    Start("print_ch_mine", "print_dev_cap");
    SysRegisterPrintDevice(5, "print_dev_capture", CaptureOn5);
    EXPECT_TRUE(SysIsPrintDeviceOn(5)) << "the environment list applies on registration";
    SysSetPrintDevice(PRINT_DEV_CONSOLE, false);
    SysRegisterPrintChannel(33, "print_ch_mine");
    EXPECT_TRUE(SysIsPrintChannelOn(33));
    SysPrint(33, "to %s", "capture");
    EXPECT_EQ(gCaptured[5], "to capture");
    // The direct call passes its text on as it is and returns 1; device 6 has no output function,
    // so it returns 0.
    EXPECT_EQ(SysCallPrintDevice(5, 33, "!"), 1);
    EXPECT_EQ(gCaptured[5], "to capture!");
    EXPECT_EQ(SysCallPrintDevice(6, 33, "!"), 0);
    SysEnablePrintDevice(6, true);
    EXPECT_FALSE(SysIsPrintDeviceOn(6)) << "a device without output stays off";
}

TEST_F(PrintFixture, LongTextIsCutToTheBuffer)
{
    Start(nullptr, nullptr);
    SysRegisterPrintDevice(5, "print_dev_capture", CaptureOn5);
    SysSetPrintDevice(5, true);
    SysSetPrintDevice(PRINT_DEV_CONSOLE, false);
    std::string longText(5000, 'x');
    SysPrint(PRINT_CH_ALERT, "%s", longText.c_str());
    // One place of the buffer goes to the terminating zero, so the device sees one character less
    // than the buffer size.
    EXPECT_EQ(gCaptured[5].size(), (size_t)PRINT_BUFFER_SIZE - 1);
}

// Turns a variable argument list into the va_list that SysPrintChannelWide takes.
void PrintWide(int channel, const uint16_t *format, ...)
{
    va_list args;
    va_start(args, format);
    SysPrintChannelWide(channel, format, args);
    va_end(args);
}

TEST_F(PrintFixture, WideFormatKeepsTheLowBytes)
{
    Start(nullptr, nullptr);
    SysRegisterPrintDevice(5, "print_dev_capture", CaptureOn5);
    SysSetPrintDevice(5, true);
    SysSetPrintDevice(PRINT_DEV_CONSOLE, false);
    // The fourth unit is 0x4121; its low byte 0x21 is '!', so dropping the high byte gives "w7!".
    const uint16_t wide[] = {'w', '%', 'd', 0x4100 | '!', 0};
    PrintWide(PRINT_CH_ALERT, wide, 7);
    EXPECT_EQ(gCaptured[5], "w7!");
}

} // namespace

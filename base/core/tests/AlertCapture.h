#pragma once
// Collects what the alert channel prints while it lives (on a spare print
// device, with the console kept quiet), so a test can check what a refusal
// names.

#include <string>

#include "base/core/PrintChannels.h"

class AlertCapture
{
public:
    AlertCapture()
    {
        Text().clear();
        mConsoleWasOn = SysIsPrintDeviceOn(PRINT_DEV_CONSOLE);
        SysSetPrintDevice(PRINT_DEV_CONSOLE, false);
        SysRegisterPrintDevice(kDevice, "print_dev_alert_capture", Collect);
        SysSetPrintDevice(kDevice, true);
        SysSetPrintChannel(PRINT_CH_ALERT, true);
    }
    ~AlertCapture()
    {
        SysSetPrintDevice(kDevice, false);
        SysRegisterPrintDevice(kDevice, nullptr, nullptr);
        SysSetPrintDevice(PRINT_DEV_CONSOLE, mConsoleWasOn);
    }
    AlertCapture(const AlertCapture &) = delete;
    AlertCapture &operator=(const AlertCapture &) = delete;

    const std::string &Get() const { return Text(); }
    void Clear() { Text().clear(); }

private:
    static const int kDevice = 6;
    static std::string &Text()
    {
        static std::string text;
        return text;
    }
    static void Collect(int channel, const char *text)
    {
        if (channel == PRINT_CH_ALERT) Text() += text;
    }
    bool mConsoleWasOn;
};

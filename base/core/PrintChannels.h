// Print channels (what the text is about) and print devices (where it goes).
// Both can be switched from code or by the environment variables "PRINT_CHANNEL"
// and "PRINT_DEVICE" (lists of names or unique leading parts; a leading '-'
// switches off). By default only the alert channel and the console are on.
#pragma once

#include <cstdarg>
#include <cstdint>

enum
{
    PRINT_CH_ALL = 0,
    PRINT_CH_REAL = 1,
    PRINT_CH_ALERT = 2,
    PRINT_CH_DEBUG = 3,
    PRINT_CH_STD = 4,
    PRINT_CH_SYSTEM = 5,
    PRINT_CH_CODEC = 6,
    PRINT_CH_MATH = 7,
    PRINT_CH_MEMORY = 8,
    PRINT_CH_FILE = 9,
    PRINT_CH_STREAM = 10,
    PRINT_CH_INPUT = 11,
    PRINT_CH_ZJGLCORE = 12,
    PRINT_CH_ZJGLANIM = 13,
    PRINT_CH_ZJGLREND = 14,
    PRINT_CH_FIRST_USER = 32,
    NUM_PRINT_CHANNELS = 64,
};

enum
{
    PRINT_DEV_CONSOLE = 0,
    PRINT_DEV_DEBUGGER = 1,
    PRINT_DEV_PRINT_HOOK = 3,  // the stored print hook (bSetPrintHook) as an output of the print channels
    NUM_PRINT_DEVICES = 8,
};

#define PRINT_BUFFER_SIZE 2048

typedef void (*SysPrintOutputFunc)(int channel, const char *text);

void SysInitPrint();
void SysResetPrintInit();

void SysPrintChannel(int channel, const char *format, va_list args);
void SysPrintChannelWide(int channel, const uint16_t *format, va_list args);
void SysPrint(int channel, const char *format, ...);
void SysPrintAlert(const char *format, ...);

void SysSetPrintChannel(int channel, bool on);
void SysEnablePrintChannel(int channel, bool on);
void SysRegisterPrintChannel(int channel, const char *name);
bool SysIsPrintChannelOn(int channel);
const char *SysGetPrintChannelName(int channel);

void SysSetPrintDevice(int device, bool on);
void SysEnablePrintDevice(int device, bool on);
void SysRegisterPrintDevice(int device, const char *name, SysPrintOutputFunc output);
bool SysIsPrintDeviceOn(int device);
const char *SysGetPrintDeviceName(int device);
int SysCallPrintDevice(int device, int channel, const char *text);

/*
 * Routes formatted text to outputs through two fixed tables, one of channels and one of devices,
 * each entry with its own switch. Text for a channel that is on is formatted once into a stack
 * buffer and handed to every device that is on and has an output function. The tables start with
 * the alert channel and the console on, so printing works before SysInitPrint. The enabling and
 * registering calls finish by applying an environment list, which therefore has the last word over
 * them.
 */
#include "base/core/PrintChannels.h"

#include "base/core/SysAscii.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct PrintChannelEntry
{
    // Kept as a pointer and not copied, so a registered name has to outlive its entry.
    const char *Name;
    uint8_t On;
    // Marks the channels that PRINT_CH_REAL switches; PRINT_CH_ALL ignores it.
    uint8_t Defined;
    uint8_t Spare[2];
};

struct PrintDeviceEntry
{
    const char *Name;
    SysPrintOutputFunc Output;
    int32_t On;
};

static void ConsoleOutput(int, const char *text)
{
    // The text is passed as an argument because a percent sign left in it would otherwise be read
    // as a format again.
    std::printf("%s", text);
    std::fflush(stdout);
}

// There is no debugger output window here; the debugger device writes to the
// error stream, which is where a debugger or a log collector reads it.
static void DebuggerOutput(int, const char *text)
{
    std::fputs(text, stderr);
}

// Indexed by the PRINT_CH_ values, so the order must follow the enum. Entries from 15 on start
// zeroed: no name, not defined and off.
static PrintChannelEntry gChannels[NUM_PRINT_CHANNELS] = {
    {"print_ch_all", 0, 1, {}},      {"print_ch_real", 0, 1, {}},     {"print_ch_alert", 1, 1, {}},
    {"print_ch_debug", 0, 1, {}},    {"print_ch_std", 0, 1, {}},      {"print_ch_system", 0, 1, {}},
    {"print_ch_codec", 0, 1, {}},    {"print_ch_math", 0, 1, {}},     {"print_ch_memory", 0, 1, {}},
    {"print_ch_file", 0, 1, {}},     {"print_ch_stream", 0, 1, {}},   {"print_ch_input", 0, 1, {}},
    {"print_ch_zjglcore", 0, 1, {}}, {"print_ch_zjglanim", 0, 1, {}}, {"print_ch_zjglrend", 0, 1, {}},
};

static PrintDeviceEntry gDevices[NUM_PRINT_DEVICES] = {
    {"print_dev_console", ConsoleOutput, 1},
    {"print_dev_debugger", DebuggerOutput, 0},
};

static bool gPrintInitDone;

static inline bool ValidChannel(int channel)
{
    return channel >= 0 && channel < NUM_PRINT_CHANNELS;
}

static inline bool ValidDevice(int device)
{
    return device >= 0 && device < NUM_PRINT_DEVICES;
}

// Length of the common leading part of a word and a name, without case.
static int CommonLength(const char *word, const char *name)
{
    int n = 0;
    while (word[n] != 0 && name[n] != 0 && SysFoldLower((unsigned char)word[n]) == SysFoldLower((unsigned char)name[n]))
        n++;
    return n;
}

// Switches the entries named in an environment list: each word picks the entry
// whose name shares the longest leading part with it (first wins a tie); a
// leading '-' (or '!' for channels) switches off.
static void ApplyNameList(const char *variable, bool channels)
{
    const char *value = std::getenv(variable);
    if (value == nullptr)
        return;
    // strtok_r writes into the text it splits, so it gets a copy, cut at 255 characters.
    char list[256];
    int length = 0;
    for (; length < 255 && value[length] != 0; length++)
        list[length] = (char)SysFoldLower((unsigned char)value[length]);
    list[length] = 0;

    const char *separators = channels ? " ,;" : " ,";
    char *save = nullptr;
    for (char *word = strtok_r(list, separators, &save); word != nullptr; word = strtok_r(nullptr, separators, &save))
    {
        bool on = true;
        if (word[0] == '-' || (channels && word[0] == '!'))
        {
            on = false;
            word++;
        }
        int count = channels ? (int)NUM_PRINT_CHANNELS : (int)NUM_PRINT_DEVICES;
        int best = -1;
        int bestLength = 0;
        for (int i = 0; i < count; i++)
        {
            const char *name = channels ? gChannels[i].Name : gDevices[i].Name;
            if (name == nullptr)
                continue;
            int common = CommonLength(word, name);
            // With "print_ch_me", print_ch_math shares 10 characters and print_ch_memory 11, so
            // memory wins; "print_ch_m" ties at 10 and the earlier math stays. A plain "alert"
            // shares nothing with "print_ch_alert" and is dropped.
            if (common > bestLength)
            {
                best = i;
                bestLength = common;
            }
        }
        if (best < 0)
            continue;
        // SysSetPrintChannel lets print_ch_all and print_ch_real in the list reach their whole
        // groups. It does not apply the list itself, so this cannot recurse.
        if (channels)
            SysSetPrintChannel(best, on);
        else
            gDevices[best].On = on ? 1 : 0;
    }
}

void SysInitPrint()
{
    if (gPrintInitDone)
        return;
    gPrintInitDone = true;
    for (int i = 0; i < NUM_PRINT_DEVICES; i++)
        gDevices[i].On = 0;
    for (int i = 0; i < NUM_PRINT_CHANNELS; i++)
        gChannels[i].On = 0;
    for (int i = PRINT_CH_FIRST_USER; i < NUM_PRINT_CHANNELS; i++)
    {
        gChannels[i].Name = nullptr;
        gChannels[i].Defined = 0;
    }
    // Devices below 6 keep a name and output registered before this call; only their switches were
    // cleared above.
    for (int i = 6; i < NUM_PRINT_DEVICES; i++)
    {
        gDevices[i].Name = nullptr;
        gDevices[i].Output = nullptr;
    }
    // These two calls also read the environment, so "-print_ch_alert" in PRINT_CHANNEL leaves the
    // alert channel off even here.
    SysEnablePrintChannel(PRINT_CH_ALERT, true);
    SysEnablePrintDevice(PRINT_DEV_CONSOLE, true);
}

// Changes no switch or name; it only lets the next SysInitPrint run in full again.
void SysResetPrintInit()
{
    gPrintInitDone = false;
}

static void Dispatch(int channel, const char *text)
{
    for (int i = 0; i < NUM_PRINT_DEVICES; i++)
        if (gDevices[i].On && gDevices[i].Output != nullptr)
            gDevices[i].Output(channel, text);
}

void SysPrintChannel(int channel, const char *format, va_list args)
{
    // Tested before formatting, so a channel that is off costs no formatting work.
    if (!SysIsPrintChannelOn(channel))
        return;
    char text[PRINT_BUFFER_SIZE];
    // Longer text is cut to PRINT_BUFFER_SIZE - 1 characters and still terminated.
    std::vsnprintf(text, sizeof(text), format, args);
    Dispatch(channel, text);
}

// The 16-bit form keeps the low byte of each format character and formats the
// result as an 8-bit format.
void SysPrintChannelWide(int channel, const uint16_t *format, va_list args)
{
    if (!SysIsPrintChannelOn(channel))
        return;
    char narrow[PRINT_BUFFER_SIZE];
    int n = 0;
    // A character such as 0x0141 becomes 0x41, 'A'. The arguments are not converted, so %s still
    // takes an 8-bit string.
    for (; n < PRINT_BUFFER_SIZE - 1 && format[n] != 0; n++)
        narrow[n] = (char)(format[n] & 0xFF);
    narrow[n] = 0;
    char text[PRINT_BUFFER_SIZE];
    std::vsnprintf(text, sizeof(text), narrow, args);
    Dispatch(channel, text);
}

void SysPrint(int channel, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    SysPrintChannel(channel, format, args);
    va_end(args);
}

void SysPrintAlert(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    SysPrintChannel(PRINT_CH_ALERT, format, args);
    va_end(args);
}

void SysSetPrintChannel(int channel, bool on)
{
    if (channel == PRINT_CH_ALL)
    {
        for (int i = 0; i < NUM_PRINT_CHANNELS; i++)
            gChannels[i].On = on;
    }
    else if (channel == PRINT_CH_REAL)
    {
        // The two group entries are themselves defined, so their own switches follow as well.
        for (int i = 0; i < NUM_PRINT_CHANNELS; i++)
            if (gChannels[i].Defined)
                gChannels[i].On = on;
    }
    else if (ValidChannel(channel))
        gChannels[channel].On = on;
}

// Unlike SysSetPrintChannel, this lets the environment override the requested state. The whole
// list is applied again, so it may also flip other channels that code has switched since.
void SysEnablePrintChannel(int channel, bool on)
{
    SysSetPrintChannel(channel, on);
    ApplyNameList("PRINT_CHANNEL", true);
}

void SysRegisterPrintChannel(int channel, const char *name)
{
    if (!ValidChannel(channel))
        return;
    gChannels[channel].Name = name;
    gChannels[channel].Defined = 1;
    // The list is applied again because a word naming this channel could not match before the name
    // was known. Registering does not otherwise switch the channel.
    ApplyNameList("PRINT_CHANNEL", true);
}

bool SysIsPrintChannelOn(int channel)
{
    return ValidChannel(channel) && gChannels[channel].On != 0;
}

const char *SysGetPrintChannelName(int channel)
{
    return ValidChannel(channel) ? gChannels[channel].Name : nullptr;
}

void SysSetPrintDevice(int device, bool on)
{
    if (ValidDevice(device))
        gDevices[device].On = on ? 1 : 0;
}

void SysEnablePrintDevice(int device, bool on)
{
    if (!ValidDevice(device) || gDevices[device].Output == nullptr)
        return;
    gDevices[device].On = on ? 1 : 0;
    ApplyNameList("PRINT_DEVICE", false);
}

void SysRegisterPrintDevice(int device, const char *name, SysPrintOutputFunc output)
{
    if (!ValidDevice(device))
        return;
    gDevices[device].Name = name;
    gDevices[device].Output = output;
    ApplyNameList("PRINT_DEVICE", false);
}

bool SysIsPrintDeviceOn(int device)
{
    return ValidDevice(device) && gDevices[device].On != 0;
}

const char *SysGetPrintDeviceName(int device)
{
    return ValidDevice(device) ? gDevices[device].Name : nullptr;
}

// Calls the output directly whether or not the device is switched on; returns 1 if there was an
// output to call, else 0.
int SysCallPrintDevice(int device, int channel, const char *text)
{
    if (!ValidDevice(device) || gDevices[device].Output == nullptr)
        return 0;
    gDevices[device].Output(channel, text);
    return 1;
}

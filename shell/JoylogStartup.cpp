#include "shell/JoylogStartup.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/bPrintf.h"
#include "base/bRandom.h"
#include "race/replay/Joylog.h"
#include "base/core/PrintChannels.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

static uint32_t sStartupSeed;
static PlatformThreadId sJoylogThread;

// The build identification passed through the joylog.
static const char kBuildIdentification[] = "vexorun " __DATE__ " " __TIME__;

// The record's values in table order.
static int32_t JoylogConfig::*const kConfigFields[JOYLOG_CONFIG_VALUES] = {
    &JoylogConfig::BootToRace,       &JoylogConfig::BootRaceEventId,  &JoylogConfig::BootRacerCount,
    &JoylogConfig::BootRaceSetting4, &JoylogConfig::BootRaceSetting5, &JoylogConfig::BootRaceSetting6,
    &JoylogConfig::BootRaceKind,     &JoylogConfig::BootRaceReset, &JoylogConfig::BootRaceTrafficLevel,
    &JoylogConfig::DevValue10,       &JoylogConfig::DevValue11,       &JoylogConfig::GarageSetting1,
    &JoylogConfig::GarageSetting2,   &JoylogConfig::DevValue14,       &JoylogConfig::DevValue15,
    &JoylogConfig::DevValue16,       &JoylogConfig::DevValue17,       &JoylogConfig::DevValue18,
    &JoylogConfig::RaceDevValue,     &JoylogConfig::AudioEnabled,     &JoylogConfig::DevValue21,
    &JoylogConfig::ShopDevValue,
};

static int32_t *ConfigValue(int index) { return &(TheJoylogConfig.*kConfigFields[index]); }

void ReadJoylogConfig()
{
    // A read past the end of the log stops playback; later reads give 0.
    for (int i = 0; i < JOYLOG_CONFIG_VALUES; i++) *ConfigValue(i) = (int32_t)JoylogRead(32, JOYLOG_CHANNEL_CONFIG);
    JoylogRead(32, JOYLOG_CHANNEL_CONFIG);
}

void WriteJoylogConfig()
{
    for (int i = 0; i < JOYLOG_CONFIG_VALUES; i++)
    {
        if (!JoylogIsRecording()) return;
        JoylogWrite((uint32_t)*ConfigValue(i), 32, JOYLOG_CHANNEL_CONFIG);
    }
    if (JoylogIsRecording()) JoylogWrite(JOYLOG_CONFIG_MARKER, 32, JOYLOG_CHANNEL_CONFIG);
}

// The clock of the run goes with its start-up block: a recording notes
// whether it ran on the virtual clock and its step, and playback runs on the
// recording's clock (the frames' reads and waits follow the clock), whatever
// the environment asks.
static void ExchangeJoylogClock()
{
    uint32_t clock = 0;
    if (JoylogReadInStep(32, JOYLOG_CHANNEL_CONFIG, &clock))
    {
        if (clock == 0)
            PlatformUseRealClock();
        else if (clock != JOYLOG_CLOCK_UNRECORDED)
            PlatformUseVirtualClock(clock);
    }
    else if (JoylogIsRecording())
        JoylogWrite((uint32_t)PlatformVirtualClockStep(), 32, JOYLOG_CHANNEL_CONFIG);
}

// The print channels' output that hands what they print to the stored print
// hook, without claiming it: a recording run logs its printed lines, which
// its playback reads back. Only the thread that runs the log records.
static void PrintHookOutput(int, const char *text)
{
    const bPrintHookFunc hook = bGetPrintHook();
    if (hook != nullptr && PlatformCurrentThreadId() == sJoylogThread) hook(text);
}

// A switch of the run's environment: "1" turns it on.
static bool EnvironmentSwitch(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void StartJoylog()
{
    if (EnvironmentSwitch("VX_JOYLOG")) JoylogEnabled = 1;
    JoylogOpen();
    if (JoylogIsRecording())
    {
        bSetPrintHook(JoylogPrintHook);
        sJoylogThread = PlatformCurrentThreadId();
        SysRegisterPrintDevice(PRINT_DEV_PRINT_HOOK, "print_hook", PrintHookOutput);
        SysEnablePrintDevice(PRINT_DEV_PRINT_HOOK, true);
    }
    else if (JoylogIsPlaying())
        JoylogSkipPrintLog();
    char build[sizeof(kBuildIdentification)];
    for (size_t i = 0; i < sizeof(build); i++) build[i] = kBuildIdentification[i];
    JoylogString(build, (int)sizeof(build), JOYLOG_CHANNEL_CONFIG);
    if (JoylogIsPlaying())
        ReadJoylogConfig();
    else
    {
        if (EnvironmentSwitch("VX_BOOT_TO_RACE")) TheJoylogConfig.BootToRace = 1;
        // The boot record also sets up the race the demo car select starts from the front end.
        // The computer racers; the race set-up refuses a count its grid cannot hold.
        const char *opponents = std::getenv("VX_BOOT_OPPONENTS");
        if (opponents != nullptr) TheJoylogConfig.BootRaceSetting4 = (int32_t)std::strtol(opponents, nullptr, 10);
        // The first human's grid slot; the race set-up refuses one beyond its racers.
        const char *slot = std::getenv("VX_BOOT_GRID_SLOT");
        if (slot != nullptr) TheJoylogConfig.BootRaceSetting6 = (int32_t)std::strtol(slot, nullptr, 10);
    }
    WriteJoylogConfig();
    ExchangeJoylogClock();
}

void EndJoylog()
{
    if (bGetPrintHook() == JoylogPrintHook)
    {
        SysRegisterPrintDevice(PRINT_DEV_PRINT_HOOK, nullptr, nullptr);
        bSetPrintHook(nullptr);
    }
    JoylogClose();
}

void InitRandomSeed()
{
    uint32_t seed;
    if (JoylogIsPlaying())
        seed = JoylogRead(32, JOYLOG_CHANNEL_RANDOM);
    else
    {
        seed = bGetTicker() + RANDOM_SEED_OFFSET;
        if (JoylogIsRecording()) JoylogWrite(seed, 32, JOYLOG_CHANNEL_RANDOM);
    }
    sStartupSeed = seed;
    bSetRandomSeed(seed);
}

uint32_t GetStartupRandomSeed() { return sStartupSeed; }

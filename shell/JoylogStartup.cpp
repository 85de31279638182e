#include "shell/JoylogStartup.h"

#include <cstddef>

#include "base/bPrintf.h"
#include "base/bRandom.h"
#include "race/Joylog.h"

static uint32_t sStartupSeed;

// The build identification passed through the joylog.
static const char kBuildIdentification[] = "vexorun " __DATE__ " " __TIME__;

// The record's values in table order.
static int32_t JoylogConfig::*const kConfigFields[JOYLOG_CONFIG_VALUES] = {
    &JoylogConfig::BootToRace,       &JoylogConfig::BootRaceEventId,  &JoylogConfig::BootRacerCount,
    &JoylogConfig::BootRaceSetting4, &JoylogConfig::BootRaceSetting5, &JoylogConfig::BootRaceSetting6,
    &JoylogConfig::BootRaceKind,     &JoylogConfig::BootRaceSetting8, &JoylogConfig::BootRaceSetting9,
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

void StartJoylog()
{
    JoylogOpen();
    if (JoylogIsRecording())
        bSetPrintHook(JoylogPrintHook);
    else if (JoylogIsPlaying())
        JoylogSkipPrintLog();
    char build[sizeof(kBuildIdentification)];
    for (size_t i = 0; i < sizeof(build); i++) build[i] = kBuildIdentification[i];
    JoylogString(build, JOYLOG_CHANNEL_CONFIG);
    if (JoylogIsPlaying()) ReadJoylogConfig();
    WriteJoylogConfig();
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

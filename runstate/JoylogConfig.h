#pragma once
// The start-up settings that a joylog records (and replays over the live
// ones); the race and the front end read and set them. Start-up records or
// replays them (shell/JoylogStartup.h).

#include <cstdint>

#define JOYLOG_CONFIG_MARKER 0x12341111u
// The start-up block's clock record after the marker: the virtual clock's step
// (counter units per read), 0 for the real clock, or this value when the log
// names no clock (a hand-made start-up log: the run keeps its own clock).
#define JOYLOG_CLOCK_UNRECORDED 0xFFFFFFFFu
#define RANDOM_SEED_OFFSET 0x12345678u

struct JoylogConfig
{
    int32_t BootToRace;        // 1: non-zero skips the front end
    int32_t BootRaceEventId;   // 2: -1 = chosen from the race kind
    int32_t BootRacerCount;    // 3
    int32_t BootRaceSetting4;  // 4
    int32_t BootRaceSetting5;  // 5
    int32_t BootRaceSetting6;  // 6
    int32_t BootRaceKind;      // 7
    int32_t BootRaceReset;     // 8: non-zero resets the boot race to its test values
    int32_t BootRaceTrafficLevel; // 9: 0..3
    int32_t DevValue10;        // 10
    int32_t DevValue11;        // 11
    int32_t GarageSetting1;    // 12: first player's garage setting
    int32_t GarageSetting2;    // 13: second player's garage setting
    int32_t DevValue14;        // 14
    int32_t DevValue15;        // 15
    int32_t DevValue16;        // 16
    int32_t DevValue17;        // 17
    int32_t DevValue18;        // 18
    int32_t RaceDevValue;      // 19
    int32_t AudioEnabled;      // 20: chooses the size of the audio memory pool
    int32_t DevValue21;        // 21
    int32_t ShopDevValue;      // 22
};

enum
{
    JOYLOG_CONFIG_VALUES = 22,
};

static_assert(sizeof(JoylogConfig) == JOYLOG_CONFIG_VALUES * 4, "the configuration record is 22 words");

// The program's settings, at their start values.
extern JoylogConfig TheJoylogConfig;
// The start values of the record.
extern const JoylogConfig kDefaultJoylogConfig;

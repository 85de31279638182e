#pragma once
// The boot-to-race launch's settings, read from the program's boot record.

#include <cstdint>

struct JoylogConfig;

enum
{
    SKIPFE_PERFORMANCE_CATEGORIES = 10,
};

// The boot-to-race launch's settings. The program's boot record holds the
// event, the humans, the opponents, the laps, the first human's start
// position, the race game mode, the reset flag and the traffic level; the
// other settings keep the values below.
struct SkipFESettings
{
    int32_t Reset = 0;
    int32_t EventId = -1;
    int32_t Humans = 1;
    int32_t Laps = 1;
    int32_t GameMode = 1;
    int32_t AiSkill = 0;
    uint8_t OptionBytes[2][2] = {{0, 0}, {0, 0}};
    int32_t Camera = 0;
    int32_t AiCount = 0;
    int32_t Reversed = 0;
    int32_t TrafficLevel = 0;
    int32_t Drag = 0;
    int32_t Drift = 0;
    int32_t DriftStyle = 0;
    int32_t ShortTrack = 0;
    int32_t PointToPoint = 0;
    float StartSpeed = 0.0f;
    int32_t Damage = 1;
    int32_t StartPositionOverride[2] = {0, 0};
    int32_t PerformanceLevels[SKIPFE_PERFORMANCE_CATEGORIES] = {};
    int32_t Online = 0;
    int32_t GlobalPerformanceLevel = -1;
    int32_t ForcedAICarType = -1;
    int32_t DebugCarTypes[5] = {-1, -1, -1, -1, -1};
};

// The settings the boot record gives; values it holds out of range are
// refused with a message and the setting keeps its default.
SkipFESettings ReadSkipFESettings(const JoylogConfig &boot);

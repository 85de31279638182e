#pragma once
// Along roads, the road network's keyed records are cross-traffic emitters:
// places from which traffic enters the scene, with per traffic level and
// direction the windows, distances and speeds of the placement, and the
// intervals that time the cross traffic. The record is track data used in
// place.
#include "world/roads/RoadNetwork.h"

#include <cstddef>
#include <cstdint>

class World;
struct SnapshotStream;

enum
{
    EMITTER_SIDES = 2,
    EMITTER_LEVELS = 4,
    EMITTER_DIRECTIONS = 2,
    EMITTER_SETTINGS = EMITTER_LEVELS * EMITTER_DIRECTIONS,   // per traffic level and direction
    EMITTER_TIMERS = 8,                                      // 4 lanes x 2
    EMITTER_MAX_CARS = 6,
};

// 264 bytes, laid over the road network's keyed record.
struct CrossTrafficEmitter
{
    int32_t RoadId;                          // +0: negative none; also the record's id
    int16_t SideSegments[EMITTER_SIDES];     // +4: -1 none
    float SideOffsets[EMITTER_SIDES];        // +8: lateral offset per side
    float NearWindow[EMITTER_SETTINGS];      // +16: near-window factor
    float BaseIntervals[EMITTER_TIMERS];     // +48: seconds
    float IntervalJitters[EMITTER_TIMERS];   // +80: seconds
    float MinDistance[EMITTER_SETTINGS];     // +112
    float MaxDistance[EMITTER_SETTINGS];     // +144
    float SpeedMph[EMITTER_SETTINGS];        // +176
    uint8_t Enabled[EMITTER_SIDES * EMITTER_SETTINGS];   // +208: per side, level and direction
    float FarWindow[EMITTER_SETTINGS];       // +224: far-window factor
    uint8_t CarCount;                        // +256: traffic cars bound to the emitter
    uint8_t Unused257[7];

    // The index of a traffic level (0..3) and direction (0, 1) into the settings.
    static int SettingIndex(int level, int direction) { return level * EMITTER_DIRECTIONS + direction; }
    // The segment a side starts from, null for none.
    RoadSegment *GetSideSegment(int side) const
    {
        return side >= 0 && side < EMITTER_SIDES ? SegmentAt(RoadId, SideSegments[side]) : nullptr;
    }
    bool IsEnabled(int side, int level, int direction) const
    {
        if (side < 0 || side >= EMITTER_SIDES || level < 0 || level >= EMITTER_LEVELS || direction < 0 ||
            direction >= EMITTER_DIRECTIONS)
            return false;
        return Enabled[side * EMITTER_SETTINGS + SettingIndex(level, direction)] != 0;
    }
};

static_assert(sizeof(CrossTrafficEmitter) == sizeof(RoadKeyedRecord), "CrossTrafficEmitter record layout");
static_assert(offsetof(CrossTrafficEmitter, RoadId) == offsetof(RoadKeyedRecord, RoadId), "CrossTrafficEmitter id");
static_assert(offsetof(CrossTrafficEmitter, CarCount) == offsetof(RoadKeyedRecord, State), "CrossTrafficEmitter count");
static_assert(offsetof(CrossTrafficEmitter, Enabled) == 208 && offsetof(CrossTrafficEmitter, FarWindow) == 224,
              "CrossTrafficEmitter record layout");

// The loaded table: its size and an emitter by number (null at or past the count).
inline int GetCrossTrafficEmitterCount()
{
    const RoadNetwork &n = TheRoadNetwork;
    return n.KeyedRecords != nullptr && n.KeyedRecordCount > 0 ? (int)n.KeyedRecordCount : 0;
}
inline CrossTrafficEmitter *GetCrossTrafficEmitter(int index)
{
    if (index < 0 || index >= GetCrossTrafficEmitterCount()) return nullptr;
    return reinterpret_cast<CrossTrafficEmitter *>(&TheRoadNetwork.KeyedRecords[index]);
}

// The emitters' countdowns (seconds) of one emitter, null outside the
// timers made by the last InitCrossTrafficEmitters. The record has no room
// for them: they are the AI's, kept beside the table.
float *GetCrossTrafficEmitterCountdowns(int index);

// At world creation: every emitter's countdown = its base interval + a
// world random number in [-jitter, +jitter).
void InitCrossTrafficEmitters(World *world);
// Frees the countdowns (the track's data goes).
void ReleaseCrossTrafficEmitterTimers();
// Block "CrossTrafficEmitter" of one emitter: its car count and 8 countdowns.
void SnapshotCrossTrafficEmitter(int index, SnapshotStream *stream);

#pragma once
// The traffic settings of the tracks (chunk 0x34125, ours): one 32-byte record per track, read
// when traffic cars are placed. A track without a record takes the defaults.
//
//   +0  int32  track number
//   +4  float  clearance distance for the race's own direction (m)
//   +8  float  clearance distance for the reversed race (m)
//   +12 float  per traffic level 0..3: the share of the traffic driving against the race
//   +28 4 bytes unused
#include "base/files/bChunk.h"

#include <cstddef>
#include <cstdint>

const uint32_t BCHUNK_TRACK_TRAFFIC_SETTINGS = 0x34125u;

enum
{
    TRACK_TRAFFIC_LEVELS = 4,
};

struct TrackTrafficSettings
{
    int32_t TrackNumber;
    float Clearance[2];                        // by race direction (1: reversed)
    float AgainstShare[TRACK_TRAFFIC_LEVELS];  // 0..1
    uint8_t Unused28[4];

    float GetClearance(int direction) const { return Clearance[direction != 0 ? 1 : 0]; }
    // The share of a level; 0 outside 0..3, held within 0..1.
    float GetAgainstShare(int level) const;
};
static_assert(sizeof(TrackTrafficSettings) == 32, "TrackTrafficSettings record layout");
static_assert(offsetof(TrackTrafficSettings, AgainstShare) == 12, "TrackTrafficSettings record layout");

// The record of a track, else the defaults (clearance 60 m both ways, a quarter against).
const TrackTrafficSettings &GetTrackTrafficSettings(int trackNumber);

// Chunk 0x34125: keeps (or forgets) the records; 0 for other ids. A payload that is not a whole
// number of records keeps only its whole records.
int LoadTrackTrafficSettingsChunk(bChunk *chunk);
int UnloadTrackTrafficSettingsChunk(bChunk *chunk);

#pragma once
// Track information: one 296-byte record per track of the game, found by track number.
#include <cstddef>
#include <cstdint>

// STAND-IN: the track information of the track world (its chunk loader and the full record)
// replaces this; the fields read here keep their offsets.
struct TrackInfo
{
    uint8_t Reserved0[138];
    int16_t TrackNumber;    // +138
    uint8_t Reserved140[106];
    uint8_t TrackOption;    // +246 copied into the race set-up
    uint8_t Reserved247[49];

    // The record of a track number; null when no record has it.
    static const TrackInfo *GetTrackInfo(int trackNumber);
};
static_assert(sizeof(TrackInfo) == 296, "file layout");
static_assert(offsetof(TrackInfo, TrackNumber) == 138, "file layout");
static_assert(offsetof(TrackInfo, TrackOption) == 246, "file layout");

// The loaded records (null while none are) and their count.
extern const TrackInfo *TrackInfoTable;
extern int TrackInfoCount;

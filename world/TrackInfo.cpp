/*
 * Serves track records straight from the loaded chunk. LoadTrackInfoChunk points the global table
 * at the chunk's data, the lookups search or index that table, and UnloadTrackInfoChunk clears it.
 * Records are not copied, so pointers to them hold only while the chunk's memory does.
 */
#include "world/TrackInfo.h"

#include "world/WorldChunkData.h"

#include <cmath>
#include <cstring>

TrackInfo *TrackInfoTable = nullptr;
int TrackInfoCount = 0;
TrackInfo *CurrentTrackInfo = nullptr;

TrackInfo *TrackInfo::GetTrackInfo(int trackNumber)
{
    for (int i = 0; i < TrackInfoCount; i++)
    {
        if (TrackInfoTable[i].TrackNumber == (int16_t)trackNumber)
            return &TrackInfoTable[i];
    }
    return nullptr;
}

TrackInfo *TrackInfo::GetTrackInfoByIndex(int index)
{
    if (TrackInfoTable == nullptr || index < 0 || index >= TrackInfoCount)
        return nullptr;
    return &TrackInfoTable[index];
}

int TrackInfo::GetRaceKindIndex() const
{
    if (Flags & TRACKINFO_KIND_BIT0)
        return 3;
    if (Flags & TRACKINFO_KIND_BIT1)
        return 1;
    if (Flags & TRACKINFO_KIND_BIT2)
        return 0;
    if (Flags & TRACKINFO_KIND_BIT3)
        return 2;
    return -1;
}

int TrackInfo::GetReferenceTicks(int direction) const
{
    const float ms = direction == 1 ? ReferenceTimeReverse : ReferenceTimeForward;
    // Milliseconds to ticks at 4000 Hz: 90500 ms is 90.5 s, or 362000 ticks.
    const float ticks = ms * 0.001f * 4000.0f;
    // The negated comparison also catches NaN, which fails every ordered comparison. The upper
    // bound is the largest float below 2^31, so the rounded value fits an int.
    if (!(ticks >= 0.0f) || ticks >= 2147483520.0f) return 0;
    return (int)std::lround(ticks);
}

int TrackInfo::GetStartPlace(int direction, int slot) const
{
    if (slot < 1 || slot > 6)
        return -1;
    // Slots count from 1 but columns from 0; any direction other than 1 reads the forward row.
    return StartPlaces[direction == 1 ? 1 : 0][slot - 1];
}

void TrackInfo::GetRegionName(char out[8]) const
{
    std::memcpy(out, RegionName, 8);
    out[7] = 0;
}

bool IsDemoTrack(int trackNumber)
{
    return trackNumber == 4000 || trackNumber == 4021 || trackNumber == 4177;
}

int GetRoadModeForTrack(int trackNumber)
{
    const TrackInfo *info = TrackInfo::GetTrackInfo(trackNumber);
    if (info == nullptr)
        return 3;
    const uint32_t flags = info->Flags;
    // The first matching test decides: flags 0x9 give 2 here, although bit 3 alone would give 1.
    if (flags & (TRACKINFO_KIND_BIT0 | TRACKINFO_KIND_BIT2))
        return 2;
    if (flags & TRACKINFO_KIND_BIT1)
        return 0;
    if (flags & TRACKINFO_KIND_BIT3)
        return 1;
    if (flags & (TRACKINFO_ROAD_MODE_4A | TRACKINFO_ROAD_MODE_4B))
        return 4;
    if (flags & TRACKINFO_ROAD_MODE_5_OR_6)
        return (trackNumber >= 4701 && trackNumber <= 4705) ? 5 : 6;
    return 3;
}

int LoadTrackInfoChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_INFO)
        return 0;
    ChunkSpan span = GetChunkRecords(chunk);
    TrackInfoTable = (TrackInfo *)span.Data;
    TrackInfoCount = (int)span.Count(sizeof(TrackInfo));
    return 1;
}

int UnloadTrackInfoChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_INFO)
        return 0;
    // The current track's record goes with the table.
    if (CurrentTrackInfo != nullptr && CurrentTrackInfo >= TrackInfoTable &&
        CurrentTrackInfo < TrackInfoTable + TrackInfoCount)
        CurrentTrackInfo = nullptr;
    // Cleared only after the range test above, which needs the old table bounds.
    TrackInfoTable = nullptr;
    TrackInfoCount = 0;
    return 1;
}

/*
 * Keeps the markers of the loaded chunks in one linked list and answers lookups by name hash,
 * track number and position in the list. The lookups by name hash the string and pass through the
 * current-track versions to the general ones. The records are linked in place inside the chunk, so
 * a chunk must be unloaded here before its memory goes.
 */
#include "world/paths/TrackMarkers.h"

#include "base/StringHash.h"
#include "world/RecordList.h"
#include "world/TrackInfo.h"
#include "world/WorldChunkData.h"

static RecordList<TrackMarker> sTrackMarkerList;

static int CurrentTrackNumber()
{
    // With no current track this gives 0, which Matches takes as every track.
    return CurrentTrackInfo != nullptr ? CurrentTrackInfo->TrackNumber : 0;
}

static bool Matches(const TrackMarker *m, int trackNumber, uint32_t nameHash)
{
    return m->NameHash == nameHash && (trackNumber == 0 || m->TrackNumber == trackNumber);
}

int CountTrackMarkers(int trackNumber, uint32_t nameHash)
{
    int count = 0;
    for (const TrackMarker *m = sTrackMarkerList.Head; m != nullptr; m = m->Next.Get())
        count += Matches(m, trackNumber, nameHash) ? 1 : 0;
    return count;
}

int CountTrackMarkersOnCurrentTrack(uint32_t nameHash)
{
    return CountTrackMarkers(CurrentTrackNumber(), nameHash);
}

int CountTrackMarkersByName(const char *name)
{
    return CountTrackMarkersOnCurrentTrack(bStringHash(name));
}

TrackMarker *GetTrackMarkerOf(int trackNumber, uint32_t nameHash, int n)
{
    for (TrackMarker *m = sTrackMarkerList.Head; m != nullptr; m = m->Next.Get())
        if (Matches(m, trackNumber, nameHash) && n-- == 0)
            return m;
    return nullptr;
}

TrackMarker *GetTrackMarker(uint32_t nameHash, int n)
{
    return GetTrackMarkerOf(CurrentTrackNumber(), nameHash, n);
}

TrackMarker *GetTrackMarkerByName(const char *name, int n)
{
    return GetTrackMarker(bStringHash(name), n);
}

int CountLoadedTrackMarkers()
{
    return sTrackMarkerList.Count;
}

// The records begin at the first 16-byte boundary after the chunk header; a
// tail shorter than a record holds none.
int LoadTrackMarkerChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_MARKERS)
        return 0;
    const ChunkSpan span = GetChunkRecordsAligned16(chunk);
    TrackMarker *markers = (TrackMarker *)span.Data;
    for (uint32_t i = 0; i < span.Count(sizeof(TrackMarker)); i++)
        sTrackMarkerList.AddTail(&markers[i]);
    return 1;
}

int UnloadTrackMarkerChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_MARKERS)
        return 0;
    const ChunkSpan span = GetChunkRecordsAligned16(chunk);
    TrackMarker *markers = (TrackMarker *)span.Data;
    // Removing a record that is not linked would damage the list, so membership is checked first.
    for (uint32_t i = 0; i < span.Count(sizeof(TrackMarker)); i++)
        if (sTrackMarkerList.Contains(&markers[i]))
            sTrackMarkerList.Remove(&markers[i]);
    return 1;
}

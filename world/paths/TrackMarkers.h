#pragma once
// Track markers: named points with a heading placed in the track data (start
// and finish lines, the starting positions of each direction, and other spots
// the race, cameras and HUD look up by name). The markers of every loaded marker
// chunk share one list; each carries the number of its track, and the usual
// lookups keep to the current track.

#include "base/bRef32.h"

#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_TRACK_MARKERS = 0x34146;

// 48 bytes, used in place.
struct TrackMarker
{
    bRef32<TrackMarker> Next;
    bRef32<TrackMarker> Prev;
    uint32_t NameHash;     // +8
    uint32_t Ordinal;      // +12: its number among the markers of the same name
    float X, Y, Z;         // +16
    uint8_t Unused28[4];
    uint16_t Heading;      // +32: 65536 a turn
    uint8_t Unused34[2];
    int32_t TrackNumber;   // +36
    uint8_t Unused40[8];
};

static_assert(sizeof(TrackMarker) == 48, "TrackMarker record layout");
static_assert(__builtin_offsetof(TrackMarker, Heading) == 32, "TrackMarker record layout");
static_assert(__builtin_offsetof(TrackMarker, TrackNumber) == 36, "TrackMarker record layout");

// The number of markers with the hash on a track (0: every track).
int CountTrackMarkers(int trackNumber, uint32_t nameHash);
// The same on the current track (every track while there is none).
int CountTrackMarkersOnCurrentTrack(uint32_t nameHash);
int CountTrackMarkersByName(const char *name);
// The n-th matching marker (from 0, list order), or null.
TrackMarker *GetTrackMarkerOf(int trackNumber, uint32_t nameHash, int n);
TrackMarker *GetTrackMarker(uint32_t nameHash, int n);
TrackMarker *GetTrackMarkerByName(const char *name, int n);
// The markers listed (a statistic).
int CountLoadedTrackMarkers();

// The handlers of chunk 0x34146; 0 for any other id.
int LoadTrackMarkerChunk(bChunk *chunk);
int UnloadTrackMarkerChunk(bChunk *chunk);

#include "world/TrackMarkers.h"

#include "base/files/bChunk.h"

// STAND-IN: the track markers' list and look-ups replace these handlers; until then the marker
// chunk is taken as it is.
int LoadTrackMarkerChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_TRACK_MARKERS ? 1 : 0;
}

int UnloadTrackMarkerChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_TRACK_MARKERS ? 1 : 0;
}

/*
 * Builds the hash of a track's name key from the number in its record, forward or reversed.
 */
#include "world/TrackNames.h"

#include "base/FEHashFormat.h"
#include "world/TrackInfo.h"

uint32_t GetTrackNameStringHash(int trackNumber, bool reversed)
{
    const TrackInfo *track = TrackInfo::GetTrackInfo(trackNumber);
    if (track == nullptr)
        return 0;
    return FEHashFormat(reversed ? "REVERSE_TRACK_NAME_%d" : "TRACK_NAME_%d", (int)track->TrackNumber);
}

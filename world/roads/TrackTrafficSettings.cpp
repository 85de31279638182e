/*
 * Keeps a pointer to the loaded traffic records and searches them by track number, falling back to
 * fixed defaults.
 */
#include "world/roads/TrackTrafficSettings.h"

#include <cmath>

static const TrackTrafficSettings kDefaults = {0, {60.0f, 60.0f}, {0.25f, 0.25f, 0.25f, 0.25f}, {0, 0, 0, 0}};
static const TrackTrafficSettings *sRecords;
static int sCount;

float TrackTrafficSettings::GetAgainstShare(int level) const
{
    if (level < 0 || level >= TRACK_TRAFFIC_LEVELS) return 0.0f;
    const float s = AgainstShare[level];
    if (!(s > 0.0f)) return 0.0f;  // also a NaN
    return s < 1.0f ? s : 1.0f;
}

const TrackTrafficSettings &GetTrackTrafficSettings(int trackNumber)
{
    // If a track number occurs twice, the first record wins.
    for (int i = 0; i < sCount; i++)
        if (sRecords[i].TrackNumber == trackNumber) return sRecords[i];
    return kDefaults;
}

int LoadTrackTrafficSettingsChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_TRAFFIC_SETTINGS) return 0;
    // The records are used in place, so the chunk's data must stay in memory until it is unloaded.
    sRecords = (const TrackTrafficSettings *)chunk->GetData();
    sCount = (int)(chunk->GetSize() / sizeof(TrackTrafficSettings));
    return 1;
}

int UnloadTrackTrafficSettingsChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_TRAFFIC_SETTINGS) return 0;
    // Unloading an older chunk leaves the records of a newer one alone.
    if (sRecords == (const TrackTrafficSettings *)chunk->GetData())
    {
        sRecords = nullptr;
        sCount = 0;
    }
    return 1;
}

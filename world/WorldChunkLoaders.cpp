/*
 * Lists the track world's chunk handlers as a constant table and turns each row into a ChunkLoader
 * object the first time RegisterWorldChunkLoaders runs. The four streaming ids share one pair of
 * handlers, which check the id range themselves.
 */
#include "world/WorldChunkLoaders.h"

#include "world/scenery/SceneryGroups.h"
#include "world/scenery/SectionScenery.h"
#include "world/sections/TopologySectionTable.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackMarkers.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TrackStreamer.h"

#include <new>

const ChunkLoaderRow WorldChunkLoaderRows[] = {
    {BCHUNK_COLLISION_SECTION, LoadCollisionSectionChunk, UnloadCollisionSectionChunk},
    {BCHUNK_POLYGON_GROUPS, LoadPolygonGroupChunk, UnloadPolygonGroupChunk},
    {BCHUNK_TRACK_INFO, LoadTrackInfoChunk, UnloadTrackInfoChunk},
    {BCHUNK_TRACK_PATH, LoadTrackPathChunk, UnloadTrackPathChunk},
    {BCHUNK_TRACK_MARKERS, LoadTrackMarkerChunk, UnloadTrackMarkerChunk},
    {BCHUNK_STREAMING_SECTIONS, LoadStreamingSectionChunk, UnloadStreamingSectionChunk},
    {BCHUNK_SECTION_GROUPS, LoadStreamingSectionChunk, UnloadStreamingSectionChunk},
    {BCHUNK_STREAMING_UNREAD, LoadStreamingSectionChunk, UnloadStreamingSectionChunk},
    {BCHUNK_STREAMING_BARRIERS, LoadStreamingSectionChunk, UnloadStreamingSectionChunk},
    {BCHUNK_SCENERY_GROUPS, LoadSceneryGroupChunk, UnloadSceneryGroupChunk},
    {BCHUNK_SECTION_SCENERY, LoadSectionSceneryChunk, UnloadSectionSceneryChunk},
    {BCHUNK_SCENERY_OVERRIDES, LoadSceneryOverrideChunk, UnloadSceneryOverrideChunk},
};

// Derived from the table, so a row added above is registered without another edit.
const int WORLD_CHUNK_LOADER_ROWS = (int)(sizeof(WorldChunkLoaderRows) / sizeof(WorldChunkLoaderRows[0]));

void RegisterWorldChunkLoaders()
{
    // The registry keeps the records for the whole run.
    alignas(ChunkLoader) static unsigned char
        sStorage[sizeof(WorldChunkLoaderRows) / sizeof(WorldChunkLoaderRows[0])][sizeof(ChunkLoader)];
    // Zero before any dynamic initialisation, so the test also holds when the call comes from
    // another file's static initialiser.
    static bool sRegistered;
    if (sRegistered)
        return;
    sRegistered = true;
    for (int i = 0; i < WORLD_CHUNK_LOADER_ROWS; i++)
    {
        const ChunkLoaderRow &row = WorldChunkLoaderRows[i];
        // Constructed in raw static storage, so no destructor runs at exit and each record keeps
        // its address.
        new (sStorage[i]) ChunkLoader(row.ID, row.Load, row.Unload);
    }
}

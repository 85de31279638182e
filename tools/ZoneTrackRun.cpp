/*
 * Writes a track path chunk holding one straight node and the zones, copies it into a pool block,
 * then loads and links that block, whose pointer later serves to unload and free it.
 */
#include "tools/ZoneTrackRun.h"

#include "base/MemoryPool.h"
#include "tools/ChunkWriter.h"
#include "world/paths/TrackPathManager.h"

#include <cstring>

uint8_t *LoadZoneTrack(const std::vector<PathZoneDesc> &zones, float roadLength)
{
    TrackPathDesc d;
    PathNodeDesc node;
    node.Key = "NODE";
    // Eleven points at y 50; a length of 100 puts them at x 0, 10 and so on to 100.
    for (int i = 0; i <= 10; i++)
        node.Points.push_back(bVector2(roadLength * 0.1f * (float)i, 50.0f));
    d.Nodes.push_back(node);
    d.Zones = zones;
    ChunkWriter w;
    WriteTrackPathChunk(w, d);
    const std::vector<uint8_t> &tree = w.Bytes().Bytes();
    // The writer's bytes go when this function returns, so the loader gets a copy that outlives
    // them.
    uint8_t *bytes = (uint8_t *)bMalloc((int)tree.size(), ALLOC_ALIGN(128));
    memcpy(bytes, tree.data(), tree.size());
    if (!TrackPathManager::Load((bChunk *)bytes))
    {
        bFree(bytes);
        return nullptr;
    }
    TheTrackPathManager.LinkPathData();
    return bytes;
}

void UnloadZoneTrack(uint8_t *track)
{
    if (track == nullptr)
        return;
    TrackPathManager::Unload((bChunk *)track);
    bFree(track);
}

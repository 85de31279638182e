/*
 * Sorts the effect points of a loaded chunk into one shared list per type, and takes them out
 * again on unload. The points are linked in place, so unloading has to run while the chunk's
 * memory is still valid.
 */
#include "world/scenery/EffectPoints.h"

#include "world/sections/TrackSectionChunks.h"
#include "world/WorldChunkData.h"

#include <cstring>

RecordList<EffectPoint> EffectPointLists[EFFECT_POINT_TYPES];

// The records of a chunk of the right version, and their number (held to what
// the payload holds); null when the chunk is not one to read.
static EffectPoint *GetEffectPoints(bChunk *chunk, uint32_t *count)
{
    const ChunkSpan span = GetChunkRecordsAligned16(chunk);
    // The 16-byte header must fit, otherwise the subtraction below would wrap round.
    if (span.Size < 16)
        return nullptr;
    uint32_t version, claimed;
    std::memcpy(&version, span.Data + 8, 4);
    std::memcpy(&claimed, span.Data + 12, 4);
    if (version != EFFECT_POINT_VERSION)
        return nullptr;
    // A span of 316 bytes has room for 3 records, even if the header claims 10.
    const uint32_t room = (span.Size - 16) / sizeof(EffectPoint);
    *count = claimed < room ? claimed : room;
    return (EffectPoint *)(span.Data + 16);
}

int LoadEffectPointChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_EFFECT_POINTS)
        return 0;
    uint32_t count = 0;
    EffectPoint *points = GetEffectPoints(chunk, &count);
    for (uint32_t i = 0; points != nullptr && i < count; i++)
    {
        EffectPoint &p = points[i];
        // The new type is written into the record itself, so unloading later looks in list 5.
        if (p.Type == 0 && p.Value == 0.0f)
            p.Type = 5;
        if (p.Type < 0 || p.Type >= EFFECT_POINT_TYPES)
            continue;
        EffectPointLists[p.Type].AddTail(&p);
    }
    return 1;
}

int UnloadEffectPointChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_EFFECT_POINTS)
        return 0;
    uint32_t count = 0;
    EffectPoint *points = GetEffectPoints(chunk, &count);
    for (uint32_t i = 0; points != nullptr && i < count; i++)
    {
        EffectPoint &p = points[i];
        // Points that were never linked are passed over.
        if (p.Type >= 0 && p.Type < EFFECT_POINT_TYPES && EffectPointLists[p.Type].Contains(&p))
            EffectPointLists[p.Type].Remove(&p);
    }
    return 1;
}

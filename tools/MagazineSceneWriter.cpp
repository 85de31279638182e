/*
 * Turns a scene description into a finished chunk: a zeroed head, then the tables back to back,
 * with three record counts copied over the head's first 12 bytes at the end. Tables before the
 * last take a fixed number of slots, so the later ones start at constant offsets however few
 * records are given. Both public functions follow this path and differ in their tables and chunk
 * id.
 */
#include "tools/MagazineSceneWriter.h"

#include "tools/ChunkWriter.h"

#include <cstring>

// A fixed table of `slots` records: the given ones, then zeros.
template <typename Record>
static void AppendTable(std::vector<uint8_t> &payload, const std::vector<Record> &records, size_t slots)
{
    const size_t used = records.size() < slots ? records.size() : slots;
    const size_t at = payload.size();
    payload.resize(at + slots * sizeof(Record), 0);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (used != 0)
        memcpy(payload.data() + at, records.data(), used * sizeof(Record));
}

template <typename Record>
static void AppendAll(std::vector<uint8_t> &payload, const std::vector<Record> &records)
{
    AppendTable(payload, records, records.size());
}

static std::vector<uint8_t> Chunk(uint32_t id, const uint32_t counts[3], std::vector<uint8_t> payload)
{
    // This overwrites and does not grow the payload, so the caller's head must already hold these
    // 12 bytes.
    memcpy(payload.data(), counts, 3 * sizeof(uint32_t));
    ChunkWriter w;
    w.AddChunk(id, payload.data(), payload.size());
    return w.Bytes().Bytes();
}

std::vector<uint8_t> WriteMagazineSceneChunk(const MagazineSceneDesc &desc)
{
    std::vector<uint8_t> payload(MAGAZINE_POSES_OFFSET, 0);
    AppendTable(payload, desc.Poses, MAGAZINE_CAR_POSES);
    AppendTable(payload, desc.EnvironmentMaps, MAGAZINE_ENVIRONMENT_MAPS);
    AppendAll(payload, desc.Backdrops);
    uint32_t counts[3] = {(uint32_t)desc.Poses.size(), (uint32_t)desc.EnvironmentMaps.size(),
                          (uint32_t)desc.Backdrops.size()};
    if (desc.HasStoredCounts)
        memcpy(counts, desc.StoredCounts, sizeof(counts));
    return Chunk(BCHUNK_MAGAZINE_SCENE, counts, payload);
}

std::vector<uint8_t> WriteShowcaseSceneChunk(const ShowcaseSceneDesc &desc)
{
    std::vector<uint8_t> payload(SHOWCASE_CAMERAS_OFFSET, 0);
    AppendTable(payload, desc.Cameras, SHOWCASE_CAMERAS);
    AppendTable(payload, desc.Poses, SHOWCASE_POSES);
    AppendAll(payload, desc.Sets);
    const uint32_t counts[3] = {(uint32_t)desc.Cameras.size(), (uint32_t)desc.Poses.size(),
                                (uint32_t)desc.Sets.size()};
    return Chunk(BCHUNK_SHOWCASE_SCENE, counts, payload);
}

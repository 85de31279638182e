/*
 * Keeps a pointer into the loaded chunk's payload with three usable counts, and answers key
 * lookups straight from that memory. Load fills them and Unload clears them, so a record returned
 * by a lookup is good only while the chunk's memory stays in place. The lookups share this static
 * state and find nothing before a chunk is accepted.
 */
#include "fe/career/MagazineSceneChunk.h"

#include "base/core/PrintChannels.h"
#include "fe/career/SceneChunkTables.h"

const uint8_t *MagazineSceneChunk::Payload = nullptr;
int MagazineSceneChunk::PoseCount = 0;
int MagazineSceneChunk::EnvironmentMapCount = 0;
int MagazineSceneChunk::BackdropCount = 0;

// The offsets follow from the record sizes: 12 + 64 * 56 = 3596 for the maps, then 3596 + 32 * 24
// = 4364 for the backdrops.
static_assert(MAGAZINE_ENVIRONMENT_MAPS_OFFSET == MAGAZINE_POSES_OFFSET + MAGAZINE_CAR_POSES * sizeof(MagazineCarPose),
              "stored layout");
static_assert(MAGAZINE_BACKDROPS_OFFSET ==
                  MAGAZINE_ENVIRONMENT_MAPS_OFFSET + MAGAZINE_ENVIRONMENT_MAPS * sizeof(MagazineEnvironmentMap),
              "stored layout");

// Pointer and counts are cleared together, so no count outlives the payload it describes.
static void Forget()
{
    MagazineSceneChunk::Payload = nullptr;
    MagazineSceneChunk::PoseCount = MagazineSceneChunk::EnvironmentMapCount = MagazineSceneChunk::BackdropCount = 0;
}

int MagazineSceneChunk::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_MAGAZINE_SCENE)
        return 0;
    // Only the first two tables have a fixed size. The backdrops come last and are limited by the
    // payload's length: 4572 bytes hold two, as 4364 + 2 * 104 = 4572.
    static const int kLimits[2] = {MAGAZINE_CAR_POSES, MAGAZINE_ENVIRONMENT_MAPS};
    int counts[3];
    if (!HoldSceneCounts(chunk->GetData(), chunk->GetSize(), kLimits, MAGAZINE_BACKDROPS_OFFSET,
                         sizeof(MagazineBackdrop), counts))
    {
        SysPrint(PRINT_CH_ALERT, "Magazine scene chunk refused: %u bytes or misaligned\n", chunk->GetSize());
        // A refused chunk also drops the payload held before it. The return is still 1, because
        // the id was this handler's.
        Forget();
        return 1;
    }
    Payload = chunk->GetData();
    PoseCount = counts[0];
    EnvironmentMapCount = counts[1];
    BackdropCount = counts[2];
    return 1;
}

int MagazineSceneChunk::Unload(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_MAGAZINE_SCENE)
        return 0;
    Forget();
    return 1;
}

const MagazineCarPose *FindMagazineCarPose(uint32_t key)
{
    return FindSceneRecord<MagazineCarPose>(MagazineSceneChunk::Payload, MAGAZINE_POSES_OFFSET, MagazineSceneChunk::PoseCount, key);
}

const MagazineEnvironmentMap *FindEnvironmentMap(uint32_t key)
{
    return FindSceneRecord<MagazineEnvironmentMap>(MagazineSceneChunk::Payload, MAGAZINE_ENVIRONMENT_MAPS_OFFSET, MagazineSceneChunk::EnvironmentMapCount,
                                             key);
}

const MagazineBackdrop *FindBackdrop(uint32_t key)
{
    return FindSceneRecord<MagazineBackdrop>(MagazineSceneChunk::Payload, MAGAZINE_BACKDROPS_OFFSET, MagazineSceneChunk::BackdropCount, key);
}

const MagazineBackdrop *GetDefaultBackdrop()
{
    // The count is tested as well as the pointer: a payload of exactly 4364 bytes has both fixed
    // tables but no backdrop, and the address below would lie at its end.
    if (MagazineSceneChunk::Payload == nullptr || MagazineSceneChunk::BackdropCount == 0)
        return nullptr;
    return (const MagazineBackdrop *)(MagazineSceneChunk::Payload + MAGAZINE_BACKDROPS_OFFSET);
}

void MagazineBackdrop::PickVariant(uint32_t out[MAGAZINE_BACKDROP_PICKS]) const
{
    // The third argument is the list's capacity, the fourth the count a list must exceed for a
    // random pick. A list of one entry gives that entry either way.
    out[0] = PickSceneEntry(List1, Counts[0], 3, 1);
    out[1] = PickSceneEntry(List2, Counts[1], 2, 1);
    out[2] = PickSceneEntry(List3, Counts[2], 5, 1);
    out[3] = PickSceneEntry(List4, Counts[3], 3, 1);
    out[4] = PickSceneEntry(List5, Counts[4], 3, 0);
    out[5] = PickSceneEntry(List6, Counts[5], 2, 0);
}

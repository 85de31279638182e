/*
 * Keeps a pointer to the loaded showcase scene payload and three held counts, and answers lookups
 * by key or index straight from that memory. Load sets the pointer and counts together and Unload
 * clears them together, so the lookups give null while no chunk is held. The records returned lie
 * inside the payload and last only as long as its memory does. On a set, PickVariant fills the
 * five picks, and NextVariant then steps on from the index left in out[3].
 */
#include "fe/career/ShowcaseSceneChunk.h"

#include "base/bRandom.h"
#include "base/core/PrintChannels.h"
#include "fe/career/SceneChunkTables.h"

const uint8_t *ShowcaseSceneChunk::Payload = nullptr;
int ShowcaseSceneChunk::CameraCount = 0;
int ShowcaseSceneChunk::PoseCount = 0;
int ShowcaseSceneChunk::SetCount = 0;

// Checks the offsets against the record sizes: 12 + 64 * 44 = 2828, and 2828 + 32 * 12 = 3212.
static_assert(SHOWCASE_POSES_OFFSET == SHOWCASE_CAMERAS_OFFSET + SHOWCASE_CAMERAS * sizeof(ShowcaseCamera),
              "stored layout");
static_assert(SHOWCASE_SETS_OFFSET == SHOWCASE_POSES_OFFSET + SHOWCASE_POSES * sizeof(ShowcasePose), "stored layout");

static void Forget()
{
    ShowcaseSceneChunk::Payload = nullptr;
    ShowcaseSceneChunk::CameraCount = ShowcaseSceneChunk::PoseCount = ShowcaseSceneChunk::SetCount = 0;
}

int ShowcaseSceneChunk::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SHOWCASE_SCENE)
        return 0;
    static const int kLimits[2] = {SHOWCASE_CAMERAS, SHOWCASE_POSES};
    int counts[3];
    if (!HoldSceneCounts(chunk->GetData(), chunk->GetSize(), kLimits, SHOWCASE_SETS_OFFSET, sizeof(ShowcaseSet),
                         counts))
    {
        SysPrint(PRINT_CH_ALERT, "Showcase scene chunk refused: %u bytes or misaligned\n", chunk->GetSize());
        // A refused chunk also drops the payload held before it. The result is still 1, because
        // the id was this handler's.
        Forget();
        return 1;
    }
    Payload = chunk->GetData();
    CameraCount = counts[0];
    PoseCount = counts[1];
    SetCount = counts[2];
    return 1;
}

int ShowcaseSceneChunk::Unload(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SHOWCASE_SCENE)
        return 0;
    Forget();
    return 1;
}

const ShowcaseCamera *FindCameraRecord(uint32_t key)
{
    return FindSceneRecord<ShowcaseCamera>(ShowcaseSceneChunk::Payload, SHOWCASE_CAMERAS_OFFSET, ShowcaseSceneChunk::CameraCount, key);
}

const ShowcasePose *FindPoseRecord(uint32_t key)
{
    return FindSceneRecord<ShowcasePose>(ShowcaseSceneChunk::Payload, SHOWCASE_POSES_OFFSET, ShowcaseSceneChunk::PoseCount, key);
}

const ShowcaseSet *FindSetRecord(uint32_t key)
{
    return FindSceneRecord<ShowcaseSet>(ShowcaseSceneChunk::Payload, SHOWCASE_SETS_OFFSET, ShowcaseSceneChunk::SetCount, key);
}

const ShowcaseSet *GetSetRecord(int index)
{
    if (ShowcaseSceneChunk::Payload == nullptr || index < 0 || index >= ShowcaseSceneChunk::SetCount)
        return nullptr;
    return (const ShowcaseSet *)(ShowcaseSceneChunk::Payload + SHOWCASE_SETS_OFFSET) + index;
}

void ShowcaseSet::PickVariant(uint32_t out[SHOWCASE_SET_PICKS]) const
{
    out[0] = PickSceneEntry(List1, Counts[0], 2, 1);
    out[1] = PickSceneEntry(List2, Counts[1], 1, 1);
    const uint32_t third = HoldSceneListCount(Counts[2], 3);
    // The index is drawn first and kept in out[3], since NextVariant needs it to move on.
    out[3] = third != 0 ? bRandom(third) : 0;
    out[2] = List3[out[3]];
    out[4] = PickSceneEntry(List4, Counts[3], 2, 0);
}

void ShowcaseSet::NextVariant(uint32_t out[SHOWCASE_SET_PICKS]) const
{
    const uint32_t third = HoldSceneListCount(Counts[2], 3);
    const uint32_t next = out[3] + 1;
    // With three entries, index 1 goes to 2 and 2 goes back to 0.
    out[3] = next < third ? next : 0;
    out[2] = List3[out[3]];
}

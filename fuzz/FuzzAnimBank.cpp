// Fuzz target: any bytes as the payload of an animation-bank chunk, loaded by
// its chunk loader (the image is checked and its accepted clips prepared), then
// every clip of every bank made into a channel and asked everything at a spread
// of times, with and without a bone mask, before the chunk unloads. The payload
// starts on a 16-byte boundary (where the image starts) less than 16 bytes
// before the end of a piece of pool memory, so a read or write past the image
// soon runs into the uncommitted page behind it.
#include "anim/banks/AnimBanks.h"
#include "base/bSystemMemory.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/animation/AnimChannel.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/InPlaceChannels.h"
#include "base/bRef32.h"
#include "gfxlib/loader/DynamicLoader.h"
#include "gfxlib/loader/DynamicRecord.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace ZJGL;

static const size_t kRegionSize = 1 << 20;
static const int kBones = 24;
static uint8_t *gRegion;
static uint32_t gChecksum;

static void Quiet(int, const char *)
{
}

class CountingHandler : public AnimEventHandler
{
public:
    void Handle(float time, const void *event, const void *payload) override
    {
        gChecksum += (uint32_t)(time == time) + (event != nullptr) + (payload != nullptr);
    }
};

class FirstBitPredicate : public AnimStatePredicate
{
public:
    bool Test(const uint8_t *record) const override { return (record[0] & 1) != 0; }
};

static void Setup()
{
    size_t size = kRegionSize;
    gRegion = (uint8_t *)bSystemAlloc(&size);
    if (gRegion == nullptr || size != kRegionSize)
        std::abort();
    ZJGL::SetPrintHook(Quiet);
    SysInitPrint();
    SysSetPrintChannel(PRINT_CH_ALERT, false);
    if (CreateAnimMemoryPool(102400) == nullptr)
        std::abort();
}

static void Sum(const float *values, size_t count)
{
    for (size_t i = 0; i < count; i++)
        gChecksum += std::isnan(values[i]) ? 1u : (uint32_t)(int32_t)values[i];
}

// The first pose table of the loaded images that passes its check, or null.
static const PoseTable *CheckedPoseTable()
{
    for (const DynamicRecord *r = gLoadedObjects; r != nullptr; r = r->Next)
    {
        int32_t iterator = 0;
        uint32_t address;
        while (r->Loader->FindNextSymbolAddress(POSE_TABLE_SYMBOL_TYPE, &iterator, &address))
        {
            const PoseTable *table = (const PoseTable *)bRef32Decode(address);
            if (r->Loader->BytesAt(address) > 0 && CheckPoseTable(table, r->Loader))
                return table;
        }
    }
    return nullptr;
}

// Asks one clip's channel everything at one time.
static void Exercise(AnimChannel *channel, float t0, float t1, const BoneMask *mask, const PoseTable *poses)
{
    static PoseEntry entries[kBones];
    static CountingHandler handler;
    static AnimEventHandler *const table[3] = {&handler, nullptr, &handler};
    static const AnimEventHandlers handlers = {table, 3};
    static FirstBitPredicate predicate;
    uint8_t record[ANIM_STATE_RECORD_SIZE] = {};
    float scalars[8] = {};

    AnimPose pose = MakePose(entries, kBones);
    pose.Handlers = &handlers;
    pose.StateRecord = record;
    channel->EvaluateRange(t0, t1, &pose);
    gChecksum += channel->Evaluate(t1, &pose, mask);
    AnimPose loose = MakeFloats(scalars, 8);
    gChecksum += channel->EvaluateSecondary(t1, &loose) + channel->EvaluateTertiary(t1, &loose);
    gChecksum += channel->FireEvents(t0, t1, &handlers, record);
    gChecksum += channel->EvaluateState(t1, record);
    float found = 0;
    gChecksum += channel->FindStateTime(&predicate, t0, &found);
    gChecksum += channel->QueryAt(t1, &found);
    gChecksum += channel->EvaluateKeyedPose(t1, poses, &pose);
    gChecksum += channel->GetHeadingData() != nullptr;
    Sum((const float *)entries, sizeof(entries) / 4);
    Sum(scalars, 8);
    Sum(&found, 1);
    for (uint8_t b : record)
        gChecksum += b;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (gRegion == nullptr)
        Setup();
    if (size == 0 || size + 32 > kRegionSize)
        return 0;
    bChunk *chunk = (bChunk *)(gRegion + kRegionSize - ((size + 15) & ~(size_t)15) - 8);
    chunk->SetID(BCHUNK_ANIMATION_BANK);
    chunk->SetSize((uint32_t)size);
    std::memcpy(chunk->GetData(), data, size);
    if (LoadAnimationBankChunk(chunk) != 1)
        std::abort();

    // Times from the input's first bytes, and the awkward ones.
    float times[12] = {-1.0f, 0.0f, 0.5f, 1.0f, 2.9999995f, 7.25f, 1.0e6f, -1.0e9f, NAN, 30.0f, 0.0f, 0.0f};
    std::memcpy(&times[10], data, size < 8 ? size : 8);
    BoneMask mask = {};
    for (uint32_t b = 0; b < 256; b += 3)
        mask.Set(b);

    const PoseTable *poses = CheckedPoseTable();
    bTList<CQRVAnimBank> *banks = GetAnimBankList();
    for (CQRVAnimBank *b = banks->GetHead(); b != banks->EndOfList(); b = b->GetNext())
    {
        const AnimationBank *bank = b->Bank;
        const int32_t clips = bank != nullptr ? AnimationBank::GetClipCount(bank) : 0;
        for (int32_t c = 0; c < clips; c++)
        {
            gChecksum += (uint32_t)AnimationBank::FindClip(bank, AnimationBank::GetClipName(bank, c));
            AnimChannel *channel = AnimationBank::GetClipChannel(bank, c);
            if (channel == nullptr)
                continue;
            float length = 0;
            gChecksum += channel->GetLength(&length) + channel->GetKind();
            AffectedBones bones;
            gChecksum += channel->GetAffectedBones(&bones) + (uint32_t)bones.Count;
            for (int i = 0; i < 12; i++)
                Exercise(channel, times[(i + 11) % 12], times[i], (i & 1) ? &mask : nullptr, poses);
            channel->SetRateEnabled(true);
            for (int i = 0; i < 12; i++)
                Exercise(channel, times[i], times[(i + 5) % 12], nullptr, poses);
            DestroyAnimChannel(channel);
        }
    }
    if (UnloadAnimationBankChunk(chunk) != 1 || CountLoadedAnimationBanks() != 0 ||
        ZJGL::gLoadedObjects != nullptr)
        std::abort();
    return 0;
}

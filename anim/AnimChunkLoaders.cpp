#include "anim/AnimChunkLoaders.h"

#include "base/StringHash.h"
#include "base/bRef32.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/loader/DynamicLoader.h"

#include <new>

// STAND-IN: the animation subsystem's bank and skeleton lists in their slot pools replace these tables.
struct AnimBankImage
{
    bChunk *Chunk;
    DynamicLoader *Object;
    void *Bank;
};

static CAnimSkeleton sSkeletons[ANIM_MAX_SKELETONS];
static int sSkeletonCount;
static AnimBankImage sBanks[ANIM_MAX_BANKS];
static int sBankCount;

// Loads the chunk's image into a loader from the library's allocation function. Null when the
// chunk holds no image, the image is refused or memory runs out; the loader's status, when it is
// not clean, is printed with the chunk's kind.
static DynamicLoader *LoadImage(bChunk *chunk, const char *kind, uint32_t *imageSize)
{
    uint8_t *start = chunk->GetAlignedData16();
    uint8_t *end = chunk->GetData() + chunk->GetSize();
    if (start >= end)
        return nullptr;
    *imageSize = (uint32_t)(end - start);
    void *memory = ZJGL::Alloc(sizeof(DynamicLoader), nullptr);
    if (memory == nullptr)
    {
        SysPrintAlert("%s image of %u bytes: no memory for its loader\n", kind, *imageSize);
        return nullptr;
    }
    DynamicLoader *loader = new (memory) DynamicLoader(start, *imageSize, nullptr);
    if (loader->Status != 0)
    {
        char status[128];
        SysPrintAlert("%s image of %u bytes: %s\n", kind, *imageSize, loader->DescribeStatus(status, sizeof(status)));
    }
    if (loader->Status & DYNAMIC_LOADER_REFUSED)
    {
        loader->~DynamicLoader();
        ZJGL::Free(memory, sizeof(DynamicLoader));
        return nullptr;
    }
    return loader;
}

static void ReleaseImage(DynamicLoader *loader)
{
    loader->Unload();
    loader->~DynamicLoader();
    ZJGL::Free(loader, sizeof(DynamicLoader));
}

// The record of the first symbol of a type, null when there is none or its address is not in the image.
static void *FirstRecord(const DynamicLoader *loader, const char *type, const char **name)
{
    int32_t iterator = 0;
    DynamicSymbolInfo info;
    if (!loader->FindNextSymbol(type, &iterator, &info))
        return nullptr;
    if (name != nullptr)
        *name = info.Name;
    return loader->BytesAt(info.Address) > 0 ? bRef32Decode(info.Address) : nullptr;
}

int LoadAnimationBankChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_ANIMATION_BANK)
        return 0;
    if (sBankCount == ANIM_MAX_BANKS)
    {
        SysPrintAlert("animation bank chunk ignored: %d banks are loaded\n", ANIM_MAX_BANKS);
        return 1;
    }
    uint32_t size = 0;
    DynamicLoader *loader = LoadImage(chunk, "animation bank", &size);
    if (loader != nullptr)
        sBanks[sBankCount++] = AnimBankImage{chunk, loader, FirstRecord(loader, "AnimationBank", nullptr)};
    return 1;
}

int UnloadAnimationBankChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_ANIMATION_BANK)
        return 0;
    for (int i = 0; i < sBankCount; i++)
    {
        if (sBanks[i].Chunk != chunk)
            continue;
        ReleaseImage(sBanks[i].Object);
        for (int k = i + 1; k < sBankCount; k++)
            sBanks[k - 1] = sBanks[k];
        sBankCount--;
        break;
    }
    return 1;
}

int LoadSkeletonChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SKELETON)
        return 0;
    if (sSkeletonCount == ANIM_MAX_SKELETONS)
    {
        SysPrintAlert("skeleton chunk ignored: %d skeletons are loaded\n", ANIM_MAX_SKELETONS);
        return 1;
    }
    uint32_t size = 0;
    DynamicLoader *loader = LoadImage(chunk, "skeleton", &size);
    if (loader == nullptr)
        return 1;
    CAnimSkeleton &s = sSkeletons[sSkeletonCount++];
    s = CAnimSkeleton{chunk, loader, size, nullptr, 0, nullptr, 0};
    s.Skeleton = FirstRecord(loader, "Skeleton", &s.Name);
    if (s.Name != nullptr)
        s.NameHash = bStringHash(s.Name);
    s.Valid = s.Skeleton != nullptr;
    return 1;
}

int UnloadSkeletonChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SKELETON)
        return 0;
    int kept = 0;
    for (int i = 0; i < sSkeletonCount; i++)
    {
        if (sSkeletons[i].Chunk == chunk)
            ReleaseImage(sSkeletons[i].Object);
        else
            sSkeletons[kept++] = sSkeletons[i];
    }
    sSkeletonCount = kept;
    return 1;
}

CAnimSkeleton *FindSkeletonByHash(uint32_t nameHash)
{
    for (int i = 0; i < sSkeletonCount; i++)
    {
        if (sSkeletons[i].Name != nullptr && sSkeletons[i].NameHash == nameHash)
            return &sSkeletons[i];
    }
    return nullptr;
}

int GetLoadedAnimationBankCount()
{
    return sBankCount;
}

void *GetLoadedAnimationBank(int index)
{
    return index >= 0 && index < sBankCount ? sBanks[index].Bank : nullptr;
}

/*
 * Turns animation bank and skeleton chunks into loaded images, and finds skeletons and clips in
 * them by name hash. A chunk loader locates the aligned image, LoadImage gives it a DynamicLoader,
 * and FirstRecord fetches the record the lookups work on. Entries sit packed in two fixed tables
 * and remember their chunk, by which the unloaders find them. Loaders and unloaders return 0 for
 * another kind of chunk and 1 for their own, even when nothing was loaded, so the 1 does not mean
 * success.
 */
#include "anim/AnimChunkLoaders.h"

#include "base/StringHash.h"
#include "base/bRef32.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/Skeleton.h"
#include "gfxlib/loader/DynamicLoader.h"

#include <new>

// STAND-IN: the animation subsystem's bank and skeleton lists in their slot pools replace these tables.
static CAnimSkeleton sSkeletons[ANIM_MAX_SKELETONS];
static int sSkeletonCount;
static AnimBankImage sBanks[ANIM_MAX_BANKS];
static int sBankCount;

// The chunk's image: from the payload's first 16-byte boundary to the chunk end; false when the
// payload ends before the boundary.
static bool ChunkImage(bChunk *chunk, uint8_t **image, uint32_t *size)
{
    uint8_t *start = chunk->GetAlignedData16();
    uint8_t *end = chunk->GetData() + chunk->GetSize();
    // Also keeps the subtraction below from wrapping. A payload of 100 bytes that starts 8 bytes
    // before a boundary gives an image of 92 bytes.
    if (start >= end)
        return false;
    *image = start;
    *size = (uint32_t)(end - start);
    return true;
}

// Loads an image into a loader from the library's allocation function. Null when the image is
// refused or memory runs out; the loader's status, when it is not clean, is printed with the
// image's kind.
static DynamicLoader *LoadImage(uint8_t *start, const char *kind, uint32_t *imageSize)
{
    void *memory = ZJGL::Alloc(sizeof(DynamicLoader), nullptr);
    if (memory == nullptr)
    {
        SysPrintAlert("%s image of %u bytes: no memory for its loader\n", kind, *imageSize);
        return nullptr;
    }
    // Built in place in the library's memory, so it must be ended by an explicit destructor call
    // and a Free of the same size, never by delete.
    DynamicLoader *loader = new (memory) DynamicLoader(start, *imageSize, nullptr);
    if (loader->Status != 0)
    {
        char status[128];
        SysPrintAlert("%s image of %u bytes: %s\n", kind, *imageSize, loader->DescribeStatus(status, sizeof(status)));
    }
    // Only the refused bits discard the loader; one with any other status is reported above and
    // still used.
    if (loader->Status & DYNAMIC_LOADER_REFUSED)
    {
        loader->~DynamicLoader();
        ZJGL::Free(memory, sizeof(DynamicLoader));
        return nullptr;
    }
    return loader;
}

// Undoes a successful LoadImage. Unload needs the live object, so it precedes the destructor, and
// the memory goes last.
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
    // Set before the address is checked, so a symbol can yield its name although the record comes
    // back null.
    if (name != nullptr)
        *name = info.Name;
    return loader->BytesAt(info.Address) > 0 ? bRef32Decode(info.Address) : nullptr;
}

int AnimBankImage::Load(void *image, uint32_t size)
{
    Object = LoadImage((uint8_t *)image, "animation bank", &size);
    // Bank can be null while Object is set, when the image holds no usable bank record. The result
    // is 0 either way; callers look at Object.
    Bank = Object != nullptr ? (const ZJGL::AnimationBank *)FirstRecord(Object, "AnimationBank", nullptr) : nullptr;
    return 0;
}

const void *AnimBankImage::FindClipData(const char *name) const
{
    return Bank != nullptr ? ZJGL::AnimationBank::GetClipData(Bank, ZJGL::AnimationBank::FindClip(Bank, name))
                           : nullptr;
}

void AnimBankImage::Unload()
{
    if (Object != nullptr)
        ReleaseImage(Object);
    // Cleared so that a second Unload does nothing and FindClipData returns null.
    Object = nullptr;
    Bank = nullptr;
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
    uint8_t *image;
    uint32_t size;
    if (!ChunkImage(chunk, &image, &size))
        return 1;
    // The entry is filled in beyond the counted ones and joins them only if a loader exists, so a
    // failed load leaves a slot the next one overwrites. An entry without a Bank is counted too,
    // as its loader must be released with the chunk.
    AnimBankImage &bank = sBanks[sBankCount];
    bank = AnimBankImage{chunk, nullptr, nullptr};
    bank.Load(image, size);
    if (bank.Object != nullptr)
        sBankCount++;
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
        sBanks[i].Unload();
        // Closing the gap keeps the load order, which decides which bank AnimFindClip searches
        // first. Removing the first of 3 moves the others to 0 and 1.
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
    uint8_t *image;
    uint32_t size;
    if (!ChunkImage(chunk, &image, &size))
        return 1;
    DynamicLoader *loader = LoadImage(image, "skeleton", &size);
    if (loader == nullptr)
        return 1;
    // The slot is taken once the loader exists. A skeleton that fails the check below keeps it
    // with Valid false, so unloading the chunk still releases the loader.
    CAnimSkeleton &s = sSkeletons[sSkeletonCount++];
    s = CAnimSkeleton{chunk, loader, size, nullptr, 0, nullptr, 0};
    s.Skeleton = FirstRecord(loader, "Skeleton", &s.Name);
    if (s.Name != nullptr)
        s.NameHash = bStringHash(s.Name);
    s.Valid = s.Skeleton != nullptr && ZJGL::Skeleton::Check((const ZJGL::Skeleton *)s.Skeleton, loader);
    return 1;
}

int UnloadSkeletonChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SKELETON)
        return 0;
    // Packs the surviving entries to the front in their order. This moves them within the table,
    // so a pointer from FindSkeletonByHash must not be kept across an unload.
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
        // Entries without a name still have a hash of 0, so the name is tested first to keep them
        // from matching a search for 0. Valid is not looked at here.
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
    // The index is a table position, which drops by one when an earlier bank is unloaded. Null can
    // also come back for a loaded image without a bank record.
    return index >= 0 && index < sBankCount ? (void *)sBanks[index].Bank : nullptr;
}

bool AnimFindClip(uint32_t nameHash, const ZJGL::AnimationBank **bank, int32_t *index)
{
    // Hashes the clip names anew on each search and stops at the first match, so the bank loaded
    // earliest wins when two share a name. Both outputs stay unwritten when nothing matches.
    for (int b = 0; b < sBankCount; b++)
    {
        const ZJGL::AnimationBank *candidate = sBanks[b].Bank;
        if (candidate == nullptr)
            continue;
        const int32_t count = ZJGL::AnimationBank::GetClipCount(candidate);
        for (int32_t i = 0; i < count; i++)
        {
            if (bStringHash(ZJGL::AnimationBank::GetClipName(candidate, i)) == nameHash)
            {
                *bank = candidate;
                *index = i;
                return true;
            }
        }
    }
    return false;
}

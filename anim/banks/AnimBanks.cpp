/*
 * Turns animation bank and skeleton chunks into relocated objects and keeps a record of each in
 * one of two static lists, which the lookups by name hash walk. A load finds the aligned bytes in
 * the chunk, takes a pool slot, builds the loader object over those bytes in place, finds the
 * typed symbol and appends the record. The chunk's memory must therefore outlive its record.
 * Unloading matches records by chunk pointer and undoes these steps, so pointers got from a lookup
 * last only until then.
 */
#include "anim/banks/AnimBanks.h"

#include "anim/AnimPools.h"
#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "base/bRef32.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/Skeleton.h"
#include "gfxlib/loader/DynamicLoader.h"

#include <cstring>
#include <new>

static bTList<CQRVAnimBank> sBanks;
static bTList<CAnimSkeleton> sSkeletons;

// Keeps only the pointer and takes no ownership. The bank data sits in the loader object, so an
// accessor must not be used after that object is unloaded.
void AnimationBankAccessor::SetBank(const ZJGL::AnimationBank *bank)
{
    Bank = bank;
}

// A null bank is a normal state here: it counts as zero clips, so a loop over the count never
// runs.
int32_t AnimationBankAccessor::GetClipCount() const
{
    return Bank != nullptr ? ZJGL::AnimationBank::GetClipCount(Bank) : 0;
}

const void *AnimationBankAccessor::GetClip(const char *name) const
{
    // Two steps: the name gives an index, then the index gives the data.
    return Bank != nullptr ? ZJGL::AnimationBank::GetClipData(Bank, ZJGL::AnimationBank::FindClip(Bank, name)) : nullptr;
}

const void *AnimationBankAccessor::GetClipByIndex(int32_t index) const
{
    return Bank != nullptr ? ZJGL::AnimationBank::GetClipData(Bank, index) : nullptr;
}

const char *AnimationBankAccessor::GetClipName(int32_t index) const
{
    return Bank != nullptr ? ZJGL::AnimationBank::GetClipName(Bank, index) : nullptr;
}

int32_t AnimationBankAccessor::FindClipIndex(const char *name) const
{
    // A missing bank gives -1 and not 0, because 0 is the index of the first clip.
    return Bank != nullptr ? ZJGL::AnimationBank::FindClip(Bank, name) : -1;
}

uint32_t AnimationBankAccessor::GetThirdWord() const
{
    // Zero also stands for a missing bank, so a caller cannot tell that from a stored zero.
    return Bank != nullptr ? Bank->Reserved1[0] : 0;
}

// The chunk's object: from the payload's first 16-byte boundary to the chunk's end; false when
// the payload ends at or before the boundary.
static bool ChunkObject(bChunk *chunk, uint8_t **start, uint32_t *size)
{
    // For example, a 0x48-byte payload at 0x1008 ends at 0x1050; its object starts at 0x1010 and
    // is 0x40 bytes long. With only 8 bytes of payload the end is 0x1010 too, and there is no
    // object.
    uint8_t *aligned = chunk->GetAlignedData16();
    uint8_t *end = chunk->GetData() + chunk->GetSize();
    if (aligned >= end)
        return false;
    *start = aligned;
    *size = (uint32_t)(end - aligned);
    return true;
}

// Builds the relocatable object over the chunk's bytes, its record from the library's allocation
// function. Null when the object is refused or memory runs out; a load that is not clean is
// printed with the object's kind.
static DynamicLoader *ConstructObject(uint8_t *start, uint32_t size, const char *kind)
{
    void *memory = ZJGL::Alloc(sizeof(DynamicLoader), nullptr);
    if (memory == nullptr)
    {
        SysPrintAlert("%s of %u bytes: no memory for its object record\n", kind, size);
        return nullptr;
    }
    // Placement new on library memory: the object must be ended by an explicit destructor call and
    // ZJGL::Free with the same size, never by delete.
    DynamicLoader *object = new (memory) DynamicLoader(start, size, nullptr);
    if (object->Status != 0)
    {
        char status[128];
        SysPrintAlert("%s of %u bytes: %s\n", kind, size, object->DescribeStatus(status, sizeof(status)));
    }
    // Only the refused bit drops the object. Any other non-zero status has been printed above and
    // the object is still used.
    if (object->Status & DYNAMIC_LOADER_REFUSED)
    {
        object->~DynamicLoader();
        ZJGL::Free(memory, sizeof(DynamicLoader));
        return nullptr;
    }
    return object;
}

static void ReleaseObject(DynamicLoader *object)
{
    if (object == nullptr)
        return;
    object->Unload();
    object->~DynamicLoader();
    ZJGL::Free(object, sizeof(DynamicLoader));
}

// The address of the first symbol of a type, null when there is none or its address does not lie
// in the object; the instance name is written when the symbol exists.
static void *FirstSymbolOfType(const DynamicLoader *object, const char *type, const char **name)
{
    // Starting from zero makes the search return the first symbol of the type.
    int32_t iterator = 0;
    DynamicSymbolInfo info;
    if (!object->FindNextSymbol(type, &iterator, &info))
        return nullptr;
    if (name != nullptr)
        *name = info.Name;
    // The name is already written at this point, so a caller can get a name together with a null
    // address.
    return info.Address != 0 && object->BytesAt(info.Address) > 0 ? bRef32Decode(info.Address) : nullptr;
}

// Returns 0 only when the chunk has another id. A chunk that is recognised but refused, for lack
// of a slot, memory or data, still returns 1, so 1 does not mean that a bank was loaded.
int LoadAnimationBankChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_ANIMATION_BANK)
        return 0;
    uint8_t *start;
    uint32_t size;
    if (!ChunkObject(chunk, &start, &size))
        return 1;
    CreateAnimBankPool();
    void *slot = GetAnimBankPool() != nullptr ? SlotPool::Malloc(GetAnimBankPool()) : nullptr;
    if (slot == nullptr)
    {
        SysPrintAlert("animation bank chunk refused: %d banks are loaded\n", ANIM_MAX_BANKS);
        return 1;
    }
    DynamicLoader *object = ConstructObject(start, size, "animation bank");
    if (object == nullptr)
    {
        // No bank has been constructed in the slot yet, so it goes back without a destructor call.
        SlotPool::Free(GetAnimBankPool(), slot);
        return 1;
    }
    CQRVAnimBank *bank = new (slot) CQRVAnimBank();
    bank->Chunk = chunk;
    bank->Object = object;
    bank->ObjectSize = size;
    bank->Loaded = 1;
    // May be null when the object has no usable bank symbol. The record is listed all the same and
    // holds its slot until its chunk is unloaded; the hash lookup skips it.
    bank->Bank = (const ZJGL::AnimationBank *)FirstSymbolOfType(object, "AnimationBank", nullptr);
    bank->Accessor = new (std::nothrow) AnimationBankAccessor(bank->Bank);
    sBanks.AddTail(bank);
    return 1;
}

int UnloadAnimationBankChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_ANIMATION_BANK)
        return 0;
    for (CQRVAnimBank *bank = sBanks.GetHead(); bank != sBanks.EndOfList(); bank = bank->GetNext())
    {
        if (bank->Chunk != chunk)
            continue;
        // Unlinked first, while the node is still alive; the accessor goes before the object whose
        // data it points into.
        bank->Remove();
        delete bank->Accessor;
        ReleaseObject(bank->Object);
        bank->~CQRVAnimBank();
        SlotPool::Free(GetAnimBankPool(), bank);
        // The loop has to end here, since its step would read the next link from the freed slot.
        break;
    }
    return 1;
}

int LoadSkeletonChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SKELETON)
        return 0;
    uint8_t *start;
    uint32_t size;
    if (!ChunkObject(chunk, &start, &size))
        return 1;
    CreateSkeletonPool();
    void *slot = GetSkeletonPool() != nullptr ? SlotPool::Malloc(GetSkeletonPool()) : nullptr;
    if (slot == nullptr)
    {
        SysPrintAlert("skeleton chunk refused: %d skeletons are loaded\n", ANIM_MAX_SKELETONS);
        return 1;
    }
    DynamicLoader *object = ConstructObject(start, size, "skeleton");
    if (object == nullptr)
    {
        SlotPool::Free(GetSkeletonPool(), slot);
        return 1;
    }
    std::memset(slot, 0, sizeof(CAnimSkeleton));
    CAnimSkeleton *skeleton = new (slot) CAnimSkeleton();
    skeleton->Object = object;
    skeleton->ObjectSize = size;
    skeleton->OwnsObject = 1;
    skeleton->Chunk = chunk;
    const ZJGL::Skeleton *record = (const ZJGL::Skeleton *)FirstSymbolOfType(object, "Skeleton", &skeleton->Name);
    // Hashed once at load, so a skeleton lookup compares integers, whereas clip names are hashed
    // again on every search.
    if (skeleton->Name != nullptr)
        skeleton->NameHash = bStringHash(skeleton->Name);
    // A record whose bones reach past the object is kept out of reach of the pose code.
    skeleton->Valid = record != nullptr && ZJGL::Skeleton::Check(record, object) ? 1 : 0;
    // A failed check leaves the record listed with a null Skeleton, so it can still be found by
    // name.
    skeleton->Skeleton = skeleton->Valid ? record : nullptr;
    sSkeletons.AddTail(skeleton);
    return 1;
}

static void ReleaseSkeleton(CAnimSkeleton *skeleton)
{
    skeleton->Remove();
    // The object is unloaded only if this record owns it; the slot is given back either way.
    if (skeleton->OwnsObject)
        ReleaseObject(skeleton->Object);
    skeleton->~CAnimSkeleton();
    SlotPool::Free(GetSkeletonPool(), skeleton);
}

int UnloadSkeletonChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SKELETON)
        return 0;
    CAnimSkeleton *skeleton = sSkeletons.GetHead();
    while (skeleton != sSkeletons.EndOfList())
    {
        // Read before the release, which frees the current node. Unlike the bank unload, this goes
        // on through the whole list and releases every skeleton of the chunk.
        CAnimSkeleton *next = skeleton->GetNext();
        if (skeleton->Chunk == chunk)
            ReleaseSkeleton(skeleton);
        skeleton = next;
    }
    return 1;
}

// Banks are searched in load order, so when two hold a clip of the same name the one loaded first
// wins. The index counts within the returned bank, and both outputs stay untouched on false.
bool FindAnimationByHash(uint32_t nameHash, const ZJGL::AnimationBank **bank, int32_t *index)
{
    for (CQRVAnimBank *b = sBanks.GetHead(); b != sBanks.EndOfList(); b = b->GetNext())
    {
        if (b->Bank == nullptr)
            continue;
        const int32_t count = ZJGL::AnimationBank::GetClipCount(b->Bank);
        for (int32_t i = 0; i < count; i++)
        {
            const char *name = ZJGL::AnimationBank::GetClipName(b->Bank, i);
            if (name != nullptr && bStringHash(name) == nameHash)
            {
                *bank = b->Bank;
                *index = i;
                return true;
            }
        }
    }
    return false;
}

// A match may have failed its check at load, so test its Skeleton pointer for null before using
// the bones.
CAnimSkeleton *FindSkeletonByHash(uint32_t nameHash)
{
    for (CAnimSkeleton *s = sSkeletons.GetHead(); s != sSkeletons.EndOfList(); s = s->GetNext())
    {
        if (s->Name != nullptr && s->NameHash == nameHash)
            return s;
    }
    return nullptr;
}

// Hands out the live list, not a copy: loads and unloads change it under the caller.
bTList<CQRVAnimBank> *GetAnimBankList()
{
    return &sBanks;
}

bTList<CAnimSkeleton> *GetSkeletonList()
{
    return &sSkeletons;
}

int CountLoadedAnimationBanks()
{
    return sBanks.CountElements();
}

int CountLoadedSkeletons()
{
    return sSkeletons.CountElements();
}

void ReleaseAllSkeletons()
{
    // Ends because each release unlinks the head it is given.
    while (!sSkeletons.IsEmpty())
        ReleaseSkeleton(sSkeletons.GetHead());
}

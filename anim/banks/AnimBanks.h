#pragma once
// Animation banks (chunk 0xE34010) and skeletons (chunk 0xE34009) as the bundles bring them. Each
// chunk carries one relocatable resource object of the graphics library, which starts at the
// payload's first 16-byte boundary, runs to the chunk's end and is used in place. Every loaded bank
// and skeleton is kept in a list in load order; the rest of the animation system finds its clips
// and skeletons through the two look-ups here.
#include "base/bList.h"

#include <cstdint>

struct bChunk;
class DynamicLoader;

namespace ZJGL
{
struct AnimationBank;
struct Skeleton;
}

const uint32_t BCHUNK_ANIMATION_BANK = 0xE34010;
const uint32_t BCHUNK_SKELETON = 0xE34009;

const int ANIM_MAX_SKELETONS = 8;
const int ANIM_MAX_BANKS = 81;

// The operations on one bank record: clips by name (binary search over the sorted names; a miss
// gives null or -1) and by index. Ordinary heap.
class AnimationBankAccessor
{
  public:
    explicit AnimationBankAccessor(const ZJGL::AnimationBank *bank) : Bank(bank) {}
    virtual void SetBank(const ZJGL::AnimationBank *bank);
    virtual int32_t GetClipCount() const;
    virtual const void *GetClip(const char *name) const;
    virtual const void *GetClipByIndex(int32_t index) const;
    virtual const char *GetClipName(int32_t index) const;
    virtual int32_t FindClipIndex(const char *name) const;
    virtual uint32_t GetThirdWord() const;
    virtual ~AnimationBankAccessor() = default;

    const ZJGL::AnimationBank *Bank;
};

// One loaded bank chunk (a slot of "Anim_CQRVAnimBank_SlotPool").
struct CQRVAnimBank : public bTNode<CQRVAnimBank>
{
    int32_t Loaded;                   // 1 once the object was made
    AnimationBankAccessor *Accessor;
    const ZJGL::AnimationBank *Bank;  // null when the object has no "AnimationBank" symbol
    DynamicLoader *Object;
    uint32_t ObjectSize;
    bChunk *Chunk;                    // the unloader's key
};

// One loaded skeleton chunk (a slot of "Anim_CAnimSkeleton_SlotPool").
struct CAnimSkeleton : public bTNode<CAnimSkeleton>
{
    int32_t Valid;                    // the record was found and its bones lie in the object
    bChunk *Chunk;                    // the unloader's key
    const char *Name;                 // the symbol's instance name, in the object; null without one
    uint32_t NameHash;                // bStringHash of the name
    int32_t OwnsObject;
    DynamicLoader *Object;
    uint32_t ObjectSize;
    const ZJGL::Skeleton *Skeleton;   // null without a "Skeleton" symbol or when it lies outside the object
};

// The chunk loader pairs; 0 for a chunk of another id, 1 otherwise. A chunk beyond the pool
// (a 9th skeleton, an 82nd bank) is taken and refused with a message.
int LoadAnimationBankChunk(bChunk *chunk);
int UnloadAnimationBankChunk(bChunk *chunk);
int LoadSkeletonChunk(bChunk *chunk);
int UnloadSkeletonChunk(bChunk *chunk);

// The first bank in load order holding a clip whose name hashes to nameHash: its record and the
// clip's index; false when no loaded bank has it.
bool FindAnimationByHash(uint32_t nameHash, const ZJGL::AnimationBank **bank, int32_t *index);
// The first skeleton in load order whose name is set and hashes to nameHash (case counts); null when none.
CAnimSkeleton *FindSkeletonByHash(uint32_t nameHash);

// The lists, for the diagnostics and tests.
bTList<CQRVAnimBank> *GetAnimBankList();
bTList<CAnimSkeleton> *GetSkeletonList();
int CountLoadedAnimationBanks();
int CountLoadedSkeletons();

// The end of the run: every listed skeleton is unlinked, released and returned to its pool.
void ReleaseAllSkeletons();

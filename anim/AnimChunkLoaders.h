#pragma once
// The chunk handlers of the animation images: animation banks (chunk 0xE34010) and skeletons
// (0xE34009). Each chunk carries one relocatable resource object of the graphics library, starting
// at the payload's first 16-byte boundary and running to the chunk's end; it is loaded in place
// (DynamicLoader) and kept until the chunk unloads. Both handlers return 0 for a chunk of another id
// and 1 when they took the chunk.
#include <cstdint>

struct bChunk;
class DynamicLoader;

namespace ZJGL
{
struct AnimationBank;
}

const uint32_t BCHUNK_ANIMATION_BANK = 0xE34010;
const uint32_t BCHUNK_SKELETON = 0xE34009;

const int ANIM_MAX_SKELETONS = 8;
const int ANIM_MAX_BANKS = 81;

int LoadAnimationBankChunk(bChunk *chunk);
int UnloadAnimationBankChunk(bChunk *chunk);
int LoadSkeletonChunk(bChunk *chunk);
int UnloadSkeletonChunk(bChunk *chunk);

// One loaded skeleton image: its first "Skeleton" symbol's name and record.
struct CAnimSkeleton
{
    bChunk *Chunk;          // the unloader's key
    DynamicLoader *Object;
    uint32_t ObjectSize;
    const char *Name;       // in the image; null without a "Skeleton" symbol
    uint32_t NameHash;      // bStringHash of the name
    void *Skeleton;         // the record, null when the symbol has no address in the image
    uint8_t Valid;          // the record and its bones lie in the image (ZJGL::Skeleton::Check)
};

// The first loaded skeleton, in load order, whose name hashes to nameHash; null when none.
CAnimSkeleton *FindSkeletonByHash(uint32_t nameHash);

// STAND-IN: the animation subsystem's bank wrapper in its slot pool replaces this record.
// One loaded animation-bank image and its first "AnimationBank" record.
struct AnimBankImage
{
    bChunk *Chunk; // the unloader's key
    DynamicLoader *Object;
    const ZJGL::AnimationBank *Bank; // null when the image has none

    // Loads the image in place (which checks and prepares its banks) and keeps
    // its first bank; 0 (the image may have been refused: Object is then null).
    int Load(void *image, uint32_t size);
    // The data of an accepted clip of that name, null otherwise.
    const void *FindClipData(const char *name) const;
    void Unload();
};

// The loaded bank images in load order: their first "AnimationBank" record (null when absent).
int GetLoadedAnimationBankCount();
void *GetLoadedAnimationBank(int index);

// STAND-IN: the animation subsystem's clip look-up over its bank list replaces this.
// The first clip, over the loaded banks in load order and each bank's names in
// order, whose name's bStringHash is nameHash: its bank and index.
bool AnimFindClip(uint32_t nameHash, const ZJGL::AnimationBank **bank, int32_t *index);

// ZJGL::AnimMemoryPool: the one region from which every channel object and
// every run-time decoder buffer of the animation code is carved, with a bump
// pointer and free lists, so that no animation work touches the system heap
// after start-up.
//
// Byte blocks come in size classes of 16 bytes: class c = size / 16 holds a
// payload of 16 c + 16 bytes behind a header that records c. Requests of 4096
// bytes or more (beyond class 255) and requests past the region's end get
// null. Channel objects are carved at their class's exact size and reused only
// by objects of the same type.
//
// Two process-wide pointers name pools: the current pool, through which every
// channel allocates and is released, and the last pool created.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstdint>

namespace ZJGL
{

const uint32_t ANIM_BLOCK_CLASSES = 256;
const uint32_t ANIM_BLOCK_HEADER = 8; // keeps payloads 8-byte aligned

class AnimMemoryPool
{
public:
    // Takes the region ("ZJGLAnim Memory Pool") from the library's allocation
    // function and resets it; false when the allocation fails. A pool that had
    // a region gives it back first.
    bool Init(uint32_t size);
    // Returns the region to the library's free function.
    void Release();
    uint32_t UsedBytes() const;
    uint32_t AvailableBytes() const;

    // A payload of at least size bytes (16 (size / 16) + 16), or null.
    void *AllocBlock(uint32_t size);
    // Returns a payload of AllocBlock to its class's free list; null and blocks
    // outside the region are ignored.
    void FreeBlock(void *block);
    // The size class of a payload of AllocBlock.
    static uint32_t BlockClass(const void *block);

    // Memory for an object of a channel type (pool-allocated types only), or null.
    void *AllocChannel(int32_t type);
    void FreeChannel(int32_t type, void *object);

    // The channel object of a prepared channel's data: the in-place object of
    // types 22, 23 and 25, a new object of the pool-allocated data types; null
    // for every other type and when memory runs out.
    AnimChannel *ChannelFromData(const void *data);
    // A constructed object of a pool-allocated type (any type but 22, 23 and
    // 25), or null.
    AnimChannel *NewChannel(int32_t type);
    // Releases an object's buffers and children and keeps its memory for the
    // next object of its type; in-place objects are left alone.
    void DestroyChannel(AnimChannel *channel);
    // The load-time preparation of one accepted clip's channel data (see
    // AnimDataCheck): raw signatures become routine numbers, in-place objects
    // are built, groups prepare their children.
    void PrepareData(void *data);
    // Forgets every allocation at once.
    void Reset();

    uint8_t *Region() const { return mRegion; }
    uint32_t RegionSize() const { return mSize; }

    AnimMemoryPool *NextCreated; // the pools made, for DestroyAnimMemoryPools

private:
    void *Carve(uint32_t bytes);

    uint8_t *mRegion;
    uint32_t mSize;
    uint8_t *mBump;
    void *mBlockLists[ANIM_BLOCK_CLASSES];
    void *mTypeLists[ANIM_TYPE_COUNT];
};

// Creates a pool object through the library's allocation function, records it
// as the last pool and (the first time) as the current pool, initialises the
// current pool with a region of regionSize bytes unless it has one already (a
// second call leaves the live objects of the current pool alone) and registers
// the symbol type "AnimationBank" unless it is registered. Returns the new pool, null when it
// could not be allocated (the last pool is then null).
AnimMemoryPool *CreateAnimMemoryPool(uint32_t regionSize);
// Releases the current pool's region, frees every pool object made and forgets
// the two pointers (the end of the run, and tests).
void DestroyAnimMemoryPools();

AnimMemoryPool *GetCurrentAnimMemoryPool();
AnimMemoryPool *GetLastAnimMemoryPool();

// DestroyChannel on the current pool; a plain function for the owners of
// channel objects.
void DestroyAnimChannel(AnimChannel *channel);
// ChannelFromData on the current pool (null without one).
AnimChannel *AnimChannelFromData(const void *data);
// The preparation of one channel's data by its class (PrepareData's work).
void PrepareAnimData(void *data);
// AllocBlock and FreeBlock on the current pool.
void *AnimAllocBlock(uint32_t size);
void AnimFreeBlock(void *block);

} // namespace ZJGL

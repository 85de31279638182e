/*
 * Hands out memory for channel objects and decoder buffers from one region, and keeps a list of
 * the pools made. A request first takes the head of the free list for its size class or channel
 * type and only then carves fresh bytes at the bump pointer. Freed memory goes back to that list
 * and not to the bump pointer, so only a reset lowers the used count. The free functions at the
 * end forward to the current pool, which must exist before channels or blocks can be had.
 */
#include "gfxlib/animation/AnimMemoryPool.h"

#include "base/bRef32.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/InPlaceChannels.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"

#include <cstring>

namespace ZJGL
{

static AnimMemoryPool *sCurrentPool;
static AnimMemoryPool *sLastPool;
static AnimMemoryPool *sCreatedPools;

static const uint32_t OBJECT_ALIGNMENT = 8;

// Works because the alignment is a power of two: 13 becomes 20, and clearing the low three bits
// gives 16, while 16 stays 16.
static uint32_t RoundUp(uint32_t bytes)
{
    return (bytes + OBJECT_ALIGNMENT - 1) & ~(OBJECT_ALIGNMENT - 1);
}

bool AnimMemoryPool::Init(uint32_t size)
{
    Release();
    mRegion = (uint8_t *)ZJGL::Alloc(size, "ZJGLAnim Memory Pool");
    // A failed allocation leaves size 0 and a null region, so every later carve returns null.
    mSize = mRegion != nullptr ? size : 0;
    Reset();
    return mRegion != nullptr;
}

void AnimMemoryPool::Release()
{
    ZJGL::Free(mRegion, mSize);
    mRegion = nullptr;
    mSize = 0;
    Reset();
}

uint32_t AnimMemoryPool::UsedBytes() const
{
    return (uint32_t)(mBump - mRegion);
}

uint32_t AnimMemoryPool::AvailableBytes() const
{
    return mSize - UsedBytes();
}

void AnimMemoryPool::Reset()
{
    mBump = mRegion;
    // The free lists point into the region, so they must be emptied whenever the bump pointer goes
    // back to its start or the region changes.
    std::memset(mBlockLists, 0, sizeof(mBlockLists));
    std::memset(mTypeLists, 0, sizeof(mTypeLists));
}

void *AnimMemoryPool::Carve(uint32_t bytes)
{
    if (mRegion == nullptr)
        return nullptr;
    const uint32_t at = RoundUp(UsedBytes());
    // Testing the offset first keeps the subtraction from wrapping below zero, and comparing
    // against the remainder avoids an overflow of offset plus size.
    if (at > mSize || bytes > mSize - at)
        return nullptr;
    mBump = mRegion + at + bytes;
    return mRegion + at;
}

void *AnimMemoryPool::AllocBlock(uint32_t size)
{
    // A size of 40 gives class 2 with a 48-byte payload. The largest size served is 4095, class
    // 255, with 4096 bytes.
    const uint32_t c = size >> 4;
    if (c >= ANIM_BLOCK_CLASSES)
        return nullptr;
    if (mBlockLists[c] != nullptr)
    {
        void *block = mBlockLists[c];
        // The first bytes of a free payload hold the pointer to the next free one. The header in
        // front of it is untouched and still names the class, so a reused block needs no new
        // header.
        std::memcpy(&mBlockLists[c], block, sizeof(void *));
        return block;
    }
    uint8_t *start = (uint8_t *)Carve(ANIM_BLOCK_HEADER + 16 * c + 16);
    if (start == nullptr)
        return nullptr;
    std::memcpy(start, &c, sizeof(c));
    return start + ANIM_BLOCK_HEADER;
}

uint32_t AnimMemoryPool::BlockClass(const void *block)
{
    uint32_t c;
    std::memcpy(&c, (const uint8_t *)block - ANIM_BLOCK_HEADER, sizeof(c));
    return c;
}

void AnimMemoryPool::FreeBlock(void *block)
{
    // The lower bound leaves room for the header, so reading the class below stays inside the
    // region.
    if (block == nullptr || (uint8_t *)block < mRegion + ANIM_BLOCK_HEADER || (uint8_t *)block >= mBump)
        return;
    const uint32_t c = BlockClass(block);
    if (c >= ANIM_BLOCK_CLASSES)
        return;
    std::memcpy(block, &mBlockLists[c], sizeof(void *));
    mBlockLists[c] = block;
}

void *AnimMemoryPool::AllocChannel(int32_t type)
{
    const AnimChannelClass *channelClass = AnimChannelClassOf(type);
    if (channelClass == nullptr || channelClass->ObjectSize == 0)
        return nullptr;
    if (mTypeLists[type] != nullptr)
    {
        void *object = mTypeLists[type];
        // Reused memory still holds the list link and remains of the old object; NewChannel clears
        // it before use.
        std::memcpy(&mTypeLists[type], object, sizeof(void *));
        return object;
    }
    return Carve(RoundUp(channelClass->ObjectSize));
}

void AnimMemoryPool::FreeChannel(int32_t type, void *object)
{
    if (object == nullptr || type < 0 || type >= ANIM_TYPE_COUNT)
        return;
    // The link overwrites the start of the object, so nothing in it may be read after this call.
    std::memcpy(object, &mTypeLists[type], sizeof(void *));
    mTypeLists[type] = object;
}

AnimChannel *AnimMemoryPool::NewChannel(int32_t type)
{
    void *memory = AllocChannel(type);
    if (memory == nullptr)
        return nullptr;
    const AnimChannelClass *channelClass = AnimChannelClassOf(type);
    std::memset(memory, 0, channelClass->ObjectSize);
    AnimChannel *channel = (AnimChannel *)memory;
    // The type is set after the clearing, which would wipe it, and before Construct, which may
    // therefore rely on it.
    channel->Type = type;
    if (channelClass->Construct != nullptr)
        channelClass->Construct(channel);
    return channel;
}

// The in-place object preparation built before a channel's data; null when
// the data was never prepared.
static AnimChannel *InPlaceObject(const uint8_t *data, uint16_t type)
{
    const uint32_t before = type == ANIM_KEYED_POSE ? KEYED_POSE_OBJECT_BYTES : IN_PLACE_OBJECT_BYTES;
    AnimChannel *object = (AnimChannel *)(data - before);
    // Both the type and the reference back to this very data must match; other bytes that happen
    // to lie before the data are not taken for an object.
    if (object->Type != type || object->DataRef != bRef32Encode(data))
        return nullptr;
    return object;
}

AnimChannel *AnimMemoryPool::ChannelFromData(const void *data)
{
    if (data == nullptr)
        return nullptr;
    const uint16_t type = ((const AnimChannelData *)data)->Type;
    // These types have one object per piece of data, so repeated calls return the same object,
    // attached again, and its callers share its state.
    if (type == ANIM_INPLACE_VECTOR || type == ANIM_INPLACE_SHORT || type == ANIM_KEYED_POSE)
    {
        AnimChannel *object = InPlaceObject((const uint8_t *)data, type);
        if (object != nullptr)
            object->AttachData(data);
        return object;
    }
    // The range test comes first because the type is used as a shift count in the mask test.
    if (type >= ANIM_TYPE_COUNT || ((1u << type) & ANIM_DATA_TYPES) == 0)
        return nullptr;
    AnimChannel *channel = NewChannel(type);
    if (channel != nullptr)
        channel->AttachData(data);
    return channel;
}

void AnimMemoryPool::DestroyChannel(AnimChannel *channel)
{
    if (channel == nullptr)
        return;
    // The type is read before Destruct and FreeChannel, since the latter overwrites the start of
    // the object and needs the type to choose its list.
    const int32_t type = channel->Type;
    // In-place objects lie in the loaded data, not in the region, so they must not enter a free
    // list.
    if (type == ANIM_INPLACE_VECTOR || type == ANIM_INPLACE_SHORT || type == ANIM_KEYED_POSE)
        return;
    channel->Destruct();
    FreeChannel(type, channel);
}

void AnimMemoryPool::PrepareData(void *data)
{
    PrepareAnimData(data);
}

void PrepareAnimData(void *data)
{
    if (data == nullptr)
        return;
    const AnimChannelClass *channelClass = AnimChannelClassOf(((const AnimChannelData *)data)->Type);
    if (channelClass != nullptr && channelClass->Prepare != nullptr)
        channelClass->Prepare((uint8_t *)data);
}

AnimMemoryPool *CreateAnimMemoryPool(uint32_t regionSize)
{
    AnimMemoryPool *pool = (AnimMemoryPool *)ZJGL::Alloc(sizeof(AnimMemoryPool), nullptr);
    sLastPool = pool;
    if (pool == nullptr)
        return nullptr;
    // Init releases the old region first, so the region pointer must be null in a new pool.
    std::memset((void *)pool, 0, sizeof(AnimMemoryPool));
    pool->NextCreated = sCreatedPools;
    sCreatedPools = pool;
    if (sCurrentPool == nullptr)
        sCurrentPool = pool;
    // This tests the current pool, not the new one: a second pool is recorded but gets no region
    // here. A current pool whose earlier Init failed is tried again.
    if (sCurrentPool->Region() == nullptr)
        sCurrentPool->Init(regionSize);
    if (gSymbolTypes.FindFirst("AnimationBank") == nullptr)
        RegisterSymbolType("AnimationBank", AnimationBank::OnLoad, AnimationBank::OnUnload);
    return pool;
}

void DestroyAnimMemoryPools()
{
    while (sCreatedPools != nullptr)
    {
        AnimMemoryPool *pool = sCreatedPools;
        // The link is read before the pool that holds it is freed.
        sCreatedPools = pool->NextCreated;
        pool->Release();
        ZJGL::Free(pool, sizeof(AnimMemoryPool));
    }
    sCurrentPool = nullptr;
    sLastPool = nullptr;
}

AnimMemoryPool *GetCurrentAnimMemoryPool()
{
    return sCurrentPool;
}

AnimMemoryPool *GetLastAnimMemoryPool()
{
    return sLastPool;
}

void DestroyAnimChannel(AnimChannel *channel)
{
    if (sCurrentPool != nullptr)
        sCurrentPool->DestroyChannel(channel);
}

AnimChannel *AnimChannelFromData(const void *data)
{
    return sCurrentPool != nullptr ? sCurrentPool->ChannelFromData(data) : nullptr;
}

void *AnimAllocBlock(uint32_t size)
{
    return sCurrentPool != nullptr ? sCurrentPool->AllocBlock(size) : nullptr;
}

void AnimFreeBlock(void *block)
{
    if (sCurrentPool != nullptr)
        sCurrentPool->FreeBlock(block);
}

} // namespace ZJGL

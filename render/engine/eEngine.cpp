/*
 * Brings the renderer up in a fixed sequence, takes it down again, and keeps the scratch memory
 * that lasts for a frame or two. Two equal buffers take turns behind the shared arena bFrameArena:
 * eInitEngine points the arena at the first, and eResetFrameMemory measures its use, then moves
 * the arena to the other. The table searches share one template and use no engine state, so they
 * can be called before eInitEngine.
 */
#include "render/engine/eEngine.h"

#include "base/FrameMalloc.h"
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "render/RenderEngineLinks.h"
#include "render/lighting/Lighting.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/Solids.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/TexturePack.h"
#include "render/packs/Textures.h"
#include "render/passes/RenderFrame.h"

#include <cstring>

static void *sFrameBuffers[2];
static int sCurrentFrameBuffer;
static eFrameMemoryStats sFrameStats;
static SlotPool *sPolyPool;
static int sFrameCounters;
static float sViewMatrices[2][16];

enum
{
    POLY_SLOT_SIZE = 128,
    POLY_SLOTS = 32,
};

int eInitEngine(PlatformWindowProc windowProc)
{
    for (void *&buffer : sFrameBuffers)
    {
        // A buffer left from an earlier call is kept, so calling this again does not leak it.
        if (buffer == nullptr)
            buffer = bMalloc(FRAME_BUFFER_SIZE, 0);
    }
    sCurrentFrameBuffer = 0;
    // A buffer that could not be allocated gives the arena size 0 instead of a size with no memory
    // behind it.
    FrameMallocReset(sFrameBuffers[0], sFrameBuffers[0] != nullptr ? FRAME_BUFFER_SIZE : 0);

    if (sPolyPool == nullptr)
    {
        sPolyPool = bNewSlotPool(POLY_SLOT_SIZE, POLY_SLOTS, "ePolySlotPool", 0);
        if (sPolyPool != nullptr)
            sPolyPool->ClearFlag(SLOTPOOL_FLAG_ZERO_ALLOCATED);
    }
    eInitModelPool();
    eInitTexturePackPool();
    eInitStreamingPacks();
    eInitDefaultLight();
    eInitPlatformTexturePools();
    InstallRenderChunkLoaderLinks();
    eSetupViews();
    eSetupCubeViews();
    gRenderEngineLinks.StartAnimGraphics();
    return eInitDisplay(windowProc);
}

void eShutdownEngine()
{
    // The device is already gone when the window was destroyed first, since
    // eDestroyGameFrameWindow lets the display go.
    if (eGetRenderDevice() != nullptr)
        eShutdownDisplay();
    // The arena lets go of its buffer before the buffers are freed; in the other order it would
    // still point at freed memory.
    FrameMallocReset(nullptr, 0);
    for (void *&buffer : sFrameBuffers)
    {
        if (buffer != nullptr)
            bFree(buffer);
        buffer = nullptr;
    }
    if (sPolyPool != nullptr)
        bDeleteSlotPool(sPolyPool);
    sPolyPool = nullptr;
}

void eResetFrameMemory()
{
    FrameMallocArena &arena = bFrameArena;
    // The arena's overflow and top must be read before FrameMallocReset below starts it afresh.
    if (arena.Overflow && arena.Shortfall > sFrameStats.LargestOverflow)
        sFrameStats.LargestOverflow = arena.Shortfall;
    char *start = (char *)sFrameBuffers[sCurrentFrameBuffer];
    const int32_t used = start != nullptr && arena.Top != nullptr ? (int32_t)(arena.Top - start) : 0;
    if (used > sFrameStats.LargestUse)
        sFrameStats.LargestUse = used;
    sFrameStats.FrameBeforeLastUse = sFrameStats.LastFrameUse;
    sFrameStats.LastFrameUse = used;
    sCurrentFrameBuffer ^= 1;
    void *next = sFrameBuffers[sCurrentFrameBuffer];
    FrameMallocReset(next, next != nullptr ? FRAME_BUFFER_SIZE : 0);
}

const eFrameMemoryStats &eGetFrameMemoryStats()
{
    return sFrameStats;
}

// Binary halving to a record with the key, then back over the records before
// it with the same key.
template <typename Key>
static const void *FindFirst(Key key, const void *table, int count, int keyOffset, int stride)
{
    if (table == nullptr || count <= 0 || keyOffset < 0 || stride < keyOffset + (int)sizeof(Key))
        return nullptr;
    const uint8_t *base = (const uint8_t *)table;
    auto keyAt = [&](int i) {
        Key k;
        // The copy allows a key offset that is not aligned for the key type.
        std::memcpy(&k, base + (size_t)i * stride + keyOffset, sizeof(Key));
        return k;
    };
    int lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        const int mid = lo + (hi - lo) / 2;
        const Key k = keyAt(mid);
        if (k < key)
            lo = mid + 1;
        else if (k > key)
            hi = mid - 1;
        else
        {
            // With keys 1, 3, 3, 3, 7 and key 3, the halving hits record 2 and this walks back to
            // record 1. The walk is linear in the number of equal keys before the hit.
            int first = mid;
            while (first > 0 && keyAt(first - 1) == key)
                first--;
            return base + (size_t)first * stride;
        }
    }
    return nullptr;
}

const void *eBinarySearchU32(uint32_t key, const void *table, int count, int keyOffset, int stride)
{
    return FindFirst<uint32_t>(key, table, count, keyOffset, stride);
}

const void *eBinarySearchU8(uint8_t key, const void *table, int count, int keyOffset, int stride)
{
    return FindFirst<uint8_t>(key, table, count, keyOffset, stride);
}

void InitViewMatrices()
{
    for (int i = 0; i < 16; i++)
    {
        // Indexes 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix.
        sViewMatrices[0][i] = (i % 5) == 0 ? 1.0f : 0.0f;
        sViewMatrices[1][i] = 0.0f;
    }
}

void eClearFrameCounters()
{
    sFrameCounters = 0;
}

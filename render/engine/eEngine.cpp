#include "render/engine/eEngine.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/files/ChunkLoader.h"
#include "render/packs/Textures.h"

enum
{
    kRenderBufferSize = 409600,
};

static PlatformWindow sGameFrameWindow;
static void *sRenderBuffers[2];
static SlotPool *sPolyPool;
static int sFrameCounters;
static float sViewMatrices[2][16];

void eInitEngine(PlatformWindowProc windowProc)
{
    // STAND-IN: buffers and the poly pool only; the render layer adds the model, texture-pack and
    // streaming-pack pools.
    for (void *&buffer : sRenderBuffers)
        if (buffer == nullptr) buffer = bMalloc(kRenderBufferSize, 0);
    if (sPolyPool == nullptr) sPolyPool = bNewSlotPool(128, 32, "ePolySlotPool", 0);
    if (sGameFrameWindow == nullptr)
        sGameFrameWindow = PlatformCreateWindow("GameFrame", "vexorun", 640, 480, windowProc);
    InstallRenderChunkLoaderLinks();
}

PlatformWindow eGetGameFrameWindow() { return sGameFrameWindow; }

void eDestroyGameFrameWindow()
{
    PlatformWindow window = sGameFrameWindow;
    sGameFrameWindow = nullptr;
    PlatformDestroyWindow(window);
}

void eShutdownEngine()
{
    for (void *&buffer : sRenderBuffers)
    {
        if (buffer != nullptr) bFree(buffer);
        buffer = nullptr;
    }
    bDeleteSlotPool(sPolyPool);
    sPolyPool = nullptr;
}

void InitViewMatrices()
{
    for (int i = 0; i < 16; i++)
    {
        sViewMatrices[0][i] = (i % 5) == 0 ? 1.0f : 0.0f;
        sViewMatrices[1][i] = 0.0f;
    }
}

void eClearFrameCounters() { sFrameCounters = 0; }

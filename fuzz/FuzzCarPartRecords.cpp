// Fuzz target: any bytes as the payload of a car-part animation record (chunk 0x37100), with the
// demo skeleton and the demo car-part bank loaded so that a record of the COUPE's key makes
// controllers. The record loads through its chunk loader; the first bytes then drive requests to
// open and close parts of the record's car type at a spread of world times, and every answer for
// every part type and side is asked before the chunk unloads and the scene is gone.
#include "anim/AnimPools.h"
#include "anim/banks/AnimBanks.h"
#include "anim/carparts/CarPartAnimations.h"
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/WorldTime.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "race/world/SpaceNode.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSceneData.h"
#include "tools/DemoSkeleton.h"
#include "tools/ElfImageWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static uint32_t gChecksum;

// The demo's car type names, which the demo animation writer asks for; the target links no more
// of the demo data than the animation writer.
std::vector<std::string> GetDemoCarTypeNames()
{
    return {"COUPE", "HATCH", "MUSCLE"};
}
static uint8_t *gBanks;
static size_t gBanksSize;

static void Quiet(int, const char *)
{
}

static void *PoolAlloc(uint32_t size, const char *)
{
    return bMalloc((int)size, 0);
}

static void PoolFree(void *memory, uint32_t)
{
    if (memory != nullptr)
        bFree(memory);
}

// The demo banks go at the end of the run, so that nothing the loads took is left behind.
static void Teardown()
{
    for (bChunk *c = (bChunk *)gBanks; (uint8_t *)c < gBanks + gBanksSize; c = c->GetNext())
    {
        UnloadAnimationBankChunk(c);
        UnloadSkeletonChunk(c);
    }
}

static void Setup()
{
    ZJGL::SetPrintHook(Quiet);
    SysInitPrint();
    SysSetPrintChannel(PRINT_CH_ALERT, false);
    ZJGL::SetAllocFunction(PoolAlloc);
    ZJGL::SetFreeFunction(PoolFree);
    if (ZJGL::CreateAnimMemoryPool(102400) == nullptr)
        std::abort();
    std::vector<uint8_t> tree;
    AppendDemoSkeletonChunks(&tree);
    ChunkWriter w;
    w.Bytes().WriteBytes(tree.data(), tree.size());
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, BuildDemoCarPartBankImage());
    gBanksSize = w.Bytes().Size();
    gBanks = (uint8_t *)bMalloc((int)gBanksSize, ALLOC_ALIGN(16));
    std::memcpy(gBanks, w.Bytes().Data(), gBanksSize);
    for (bChunk *c = (bChunk *)gBanks; (uint8_t *)c < gBanks + gBanksSize; c = c->GetNext())
    {
        LoadSkeletonChunk(c);
        LoadAnimationBankChunk(c);
    }
    std::atexit(Teardown);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (gBanks == nullptr)
        Setup();
    if (size > 4096)
        return 0;
    // The chunk: its payload starts on a 16-byte boundary and the block ends with it.
    const size_t total = 16 + ((size + 15) & ~(size_t)15);
    uint8_t *block = (uint8_t *)bMalloc((int)total, ALLOC_ALIGN(16));
    bChunk *chunk = (bChunk *)(block + 8);
    chunk->SetID(BCHUNK_CAR_PART_ANIMATIONS);
    chunk->SetSize((uint32_t)size);
    std::memcpy(chunk->GetData(), data, size);
    if (LoadCarPartsChunk(chunk) != 1)
        std::abort();
    uint32_t key = 0;
    if (size >= 8)
        std::memcpy(&key, data + 4, 4);
    for (size_t i = 0; i < 16 && i < size; i++)
    {
        const uint8_t b = data[i];
        gWorldTime.Ticks4000 = (int32_t)(i * 1500);
        PartsAnimations::Request(key, b & 3, (b >> 2) & 1, (int)((b >> 3) & 7) - 1, (float)(b >> 6) * 0.5f, b & 0x80);
        for (int type = 0; type < CAR_PART_TYPES; type++)
        {
            for (int side = 0; side < 2; side++)
            {
                bMatrix4 m;
                if (PartsAnimations::Find(key, type) == CAR_PART_CLOSED && (b & 0x40) == 0)
                    continue;
                if (PartsAnimations::GetMatrix(key, type, &m, side))
                    gChecksum += std::isfinite(m.v3.x) ? 1u : 0u;
                gChecksum += PartsAnimations::GetRestMatrix(key, type, &m, side) ? 1u : 0u;
                gChecksum += (uint32_t)PartsAnimations::GetStyle(key, type, side);
                gChecksum += PartsAnimations::GetValue(key, type, side) > 0.5f ? 1u : 0u;
            }
        }
        if (b == 0xFF)
            PartsAnimations::ResetStates();
    }
    if (UnloadCarPartsChunk(chunk) != 1 || PartsAnimations::FindScene(key) != nullptr)
        std::abort();
    ReleaseQueuedSpaceNodes();
    if (GetAnimCtrlPool() != nullptr && GetAnimCtrlPool()->CountAllocated() != 0)
        std::abort();
    bFree(block);
    return 0;
}

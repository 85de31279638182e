// The demo circuit's world animations for a target that takes a whole world's snapshot: the demo
// skeleton, the props' clip bank and the circuit's entity, tree and instance chunks are loaded
// once for the run, and the world's snapshot link writes and reads their "WorldAnimations" block.
// Each input makes the instances afresh (their controllers bound to the clips) and ends them.
#pragma once

#include "anim/WorldAnimations.h"
#include "anim/banks/AnimBanks.h"
#include "base/MemoryPool.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "race/RaceLinks.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSkeleton.h"
#include "tools/DemoWorldAnimations.h"
#include "tools/ElfImageWriter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

inline uint8_t *&FuzzWorldAnimationChunks()
{
    static uint8_t *sChunks = nullptr;
    return sChunks;
}
inline size_t &FuzzWorldAnimationChunksSize()
{
    static size_t sSize = 0;
    return sSize;
}

// The end of the run: the trees, pools and loaded chunks go, so that nothing the loads took is left.
inline void TeardownFuzzWorldAnimations()
{
    uint8_t *chunks = FuzzWorldAnimationChunks();
    if (chunks == nullptr) return;
    ShutdownWorldAnimations(true, false);
    const size_t size = FuzzWorldAnimationChunksSize();
    for (bChunk *c = (bChunk *)chunks; (uint8_t *)c < chunks + size; c = c->GetNext())
    {
        UnloadWorldAnimInstanceChunk(c);
        UnloadWorldAnimTreeChunk(c);
        UnloadWorldAnimEntityChunk(c);
        UnloadAnimationBankChunk(c);
        UnloadSkeletonChunk(c);
    }
    bFree(chunks);
    FuzzWorldAnimationChunks() = nullptr;
}

inline void PrepareFuzzWorldAnimations()
{
    uint8_t *&sChunks = FuzzWorldAnimationChunks();
    if (sChunks != nullptr) return;
    ZJGL::SetPrintHook([](int, const char *) {});
    ZJGL::SetAllocFunction([](uint32_t size, const char *) { return bMalloc((int)size, 0); });
    ZJGL::SetFreeFunction([](void *memory, uint32_t) {
        if (memory != nullptr) bFree(memory);
    });
    if (ZJGL::CreateAnimMemoryPool(102400) == nullptr) std::abort();
    std::vector<uint8_t> skeleton;
    AppendDemoSkeletonChunks(&skeleton);
    ChunkWriter w;
    w.Bytes().WriteBytes(skeleton.data(), skeleton.size());
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, BuildDemoWorldAnimBankImage());
    WriteDemoWorldAnimationChunks(w);
    const size_t size = w.Bytes().Size();
    FuzzWorldAnimationChunksSize() = size;
    sChunks = (uint8_t *)bMalloc((int)size, ALLOC_ALIGN(16));
    std::memcpy(sChunks, w.Bytes().Data(), size);
    for (bChunk *c = (bChunk *)sChunks; (uint8_t *)c < sChunks + size; c = c->GetNext())
    {
        LoadSkeletonChunk(c);
        LoadAnimationBankChunk(c);
        LoadWorldAnimEntityChunk(c);
        LoadWorldAnimTreeChunk(c);
        LoadWorldAnimInstanceChunk(c);
    }
    gRaceSceneLinks.SnapshotWorldAnimations = SnapshotWorldAnimations;
    std::atexit(TeardownFuzzWorldAnimations);
}

// The instances of the loaded records, each animated entity with its controller.
inline void MakeFuzzWorldAnimations()
{
    CreateWorldAnimations();
    if (CountWorldAnimInstances() == 0) std::abort();
}

inline void EndFuzzWorldAnimations()
{
    ShutdownWorldAnimations(false, true);
    if (CountWorldAnimInstances() != 0) std::abort();
}

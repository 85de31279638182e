// The demo's world-animation data for the fuzz targets. LoadFuzzWorldAnimationClips loads the demo
// skeleton "ROOT" and the props' clip bank once for the run, so that entity records naming the
// demo clips get controllers. PrepareFuzzWorldAnimations also loads the demo circuit's entity,
// tree and instance chunks, for a target that takes a whole world's snapshot: the world's
// snapshot link then writes and reads their "WorldAnimations" block, and each input makes the
// instances afresh and ends them. Everything loaded goes at the end of the run.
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

// A run-long copy of a chunk tree, aligned for its payloads.
struct FuzzChunkBlock
{
    uint8_t *Data = nullptr;
    size_t Size = 0;
    bChunk *First() const { return (bChunk *)Data; }
    bool Holds(const bChunk *c) const { return (const uint8_t *)c < Data + Size; }
    void Take(const ChunkWriter &w)
    {
        Size = w.Bytes().Size();
        Data = (uint8_t *)bMalloc((int)Size, ALLOC_ALIGN(16));
        std::memcpy(Data, w.Bytes().Data(), Size);
    }
};

inline FuzzChunkBlock &FuzzWorldAnimationClipChunks()
{
    static FuzzChunkBlock sBlock;
    return sBlock;
}
inline FuzzChunkBlock &FuzzWorldAnimationRecordChunks()
{
    static FuzzChunkBlock sBlock;
    return sBlock;
}

inline void UnloadFuzzWorldAnimationClips()
{
    FuzzChunkBlock &b = FuzzWorldAnimationClipChunks();
    for (bChunk *c = b.First(); b.Holds(c); c = c->GetNext())
    {
        UnloadAnimationBankChunk(c);
        UnloadSkeletonChunk(c);
    }
    bFree(b.Data);
    b = FuzzChunkBlock{};
}

inline void LoadFuzzWorldAnimationClips()
{
    FuzzChunkBlock &b = FuzzWorldAnimationClipChunks();
    if (b.Data != nullptr) return;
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
    b.Take(w);
    for (bChunk *c = b.First(); b.Holds(c); c = c->GetNext())
    {
        LoadSkeletonChunk(c);
        LoadAnimationBankChunk(c);
    }
    std::atexit(UnloadFuzzWorldAnimationClips);
}

// The end of the run: the instances, trees and pools go with the records' chunks.
inline void TeardownFuzzWorldAnimations()
{
    FuzzChunkBlock &b = FuzzWorldAnimationRecordChunks();
    ShutdownWorldAnimations(true, false);
    for (bChunk *c = b.First(); b.Holds(c); c = c->GetNext())
    {
        UnloadWorldAnimInstanceChunk(c);
        UnloadWorldAnimTreeChunk(c);
        UnloadWorldAnimEntityChunk(c);
    }
    bFree(b.Data);
    b = FuzzChunkBlock{};
}

inline void PrepareFuzzWorldAnimations()
{
    FuzzChunkBlock &b = FuzzWorldAnimationRecordChunks();
    if (b.Data != nullptr) return;
    LoadFuzzWorldAnimationClips();
    ChunkWriter w;
    WriteDemoWorldAnimationChunks(w);
    b.Take(w);
    for (bChunk *c = b.First(); b.Holds(c); c = c->GetNext())
    {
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

// The world animations' figure: 66 instances (the whole instance pool), each a demo flag waving on
// its own, stepped once a world tick with every actor advanced and evaluated (the wake time keeps
// them evaluating as if seen).
#include "anim/WorldAnimations.h"
#include "anim/banks/AnimBanks.h"
#include "anim/banks/AnimGraphics.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "race/world/SpaceNode.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSkeleton.h"
#include "tools/DemoWorldAnimations.h"
#include "tools/ElfImageWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// A chunk stream is written in memory with the skeleton, the animation bank, one entity, one tree
// and a record for each instance slot, then loaded as if it came from a file. The records find
// each other by hash: the tree's key is the flag's name hash, and the instances carry that key.
// Once the instances exist only their update is timed, and the teardown then runs in the opposite
// direction to the loading.
static void BM_WorldAnimations66Instances(benchmark::State &state)
{
    InitAnimationMemoryHooks();
    InitSpaceNodePool();
    std::vector<uint8_t> skeleton;
    AppendDemoSkeletonChunks(&skeleton);
    ChunkWriter w;
    w.Bytes().WriteBytes(skeleton.data(), skeleton.size());
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, BuildDemoWorldAnimBankImage());
    WorldAnimEntityRecord flag{};
    flag.Kind = 1;
    flag.NameHash = bStringHash(DEMO_FLAG_TREE);
    flag.ClipBaseHash = bStringHash(DEMO_FLAG_CLOTH);
    flag.Channels = 2;
    flag.ParentIndex = -1;
    // Steps of five hit elements 0, 5, 10 and 15, the diagonal, which makes the zeroed matrix an
    // identity.
    for (int k = 0; k < 16; k += 5) flag.Matrix[k] = 1.0f;
    w.AlignNextPayload(16);
    w.AddChunk(BCHUNK_WORLD_ANIM_ENTITY, &flag, sizeof(flag));
    WorldAnimTreeRecord tree{};
    tree.Key = flag.NameHash;
    w.AlignNextPayload(16);
    w.AddChunk(BCHUNK_WORLD_ANIM_TREE, &tree, sizeof(tree));
    for (int i = 0; i < WORLD_ANIM_INSTANCE_SLOTS; i++)
    {
        WorldAnimInstanceRecord r{};
        r.TreeKey = tree.Key;
        for (int k = 0; k < 16; k += 5) r.Placement[k] = 1.0f;
        r.Placement[12] = 4.0f * (float)i;
        r.StartDelay = 0.0f;
        w.AlignNextPayload(16);
        w.AddChunk(BCHUNK_WORLD_ANIM_INSTANCE, &r, sizeof(r));
    }
    const size_t size = w.Bytes().Size();
    // The writer aligned payloads relative to the start of the stream, so they are aligned in
    // memory only if the buffer itself starts on 16 bytes.
    uint8_t *buffer = (uint8_t *)bMalloc((int)size, ALLOC_ALIGN(16));
    std::memcpy(buffer, w.Bytes().Data(), size);
    bChunk *end = (bChunk *)(buffer + size);
    for (bChunk *c = (bChunk *)buffer; c < end; c = c->GetNext())
    {
        LoadSkeletonChunk(c);
        LoadAnimationBankChunk(c);
        LoadWorldAnimEntityChunk(c);
        LoadWorldAnimTreeChunk(c);
        LoadWorldAnimInstanceChunk(c);
    }
    CreateWorldAnimations();
    // There is no return here: after SkipWithError the timed loop runs no iterations, and the
    // cleanup below still happens.
    if (CountWorldAnimInstances() != WORLD_ANIM_INSTANCE_SLOTS) state.SkipWithError("not every instance was made");
    for (auto _ : state)
    {
        gWorldAnimWakeTime = 1.0f;
        UpdateWorldAnimations(1.0f / 60.0f);
    }
    state.counters["instances"] = (double)CountWorldAnimInstances();
    ShutdownWorldAnimations(true, false);
    ReleaseQueuedSpaceNodes();
    // The instances are already gone, and the buffer is freed only after both unloaders have
    // walked its chunks.
    for (bChunk *c = (bChunk *)buffer; c < end; c = c->GetNext())
    {
        UnloadAnimationBankChunk(c);
        UnloadSkeletonChunk(c);
    }
    bFree(buffer);
}
BENCHMARK(BM_WorldAnimations66Instances);

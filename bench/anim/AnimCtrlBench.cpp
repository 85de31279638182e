// The animation system's figures: 64 scene controllers (the whole "AnimCtrlSlotPool") advanced and
// evaluated per tick, each playing the demo car clips on the demo skeleton; and a clip look-up by
// name hash over 81 loaded banks, for a clip of the last bank (every bank's names are hashed).
#include "anim/AnimPools.h"
#include "anim/banks/AnimBanks.h"
#include "anim/banks/AnimGraphics.h"
#include "anim/controllers/AnimCtrl.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "tools/AnimImageWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSceneData.h"
#include "tools/DemoSkeleton.h"
#include "tools/ElfImageWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A loaded chunk tree, loaded through the bank and skeleton loaders.
struct LoadedTree
{
    uint8_t *Buffer = nullptr;
    size_t Size = 0;

    // The image is copied into a block of its own, aligned to 16 bytes, which this object owns
    // until its destructor frees it.
    explicit LoadedTree(const ChunkWriter &w)
    {
        Size = w.Bytes().Size();
        Buffer = (uint8_t *)bMalloc((int)Size, ALLOC_ALIGN(16));
        std::memcpy(Buffer, w.Bytes().Data(), Size);
        // Each chunk is offered to both loaders, so one tree may mix skeletons and banks in any
        // order. The walk ends where the next chunk would start at Buffer + Size, so the chunk
        // sizes must add up to exactly the image.
        for (bChunk *c = (bChunk *)Buffer; (uint8_t *)c < Buffer + Size; c = c->GetNext())
        {
            LoadSkeletonChunk(c);
            LoadAnimationBankChunk(c);
        }
    }
    ~LoadedTree()
    {
        // Everything is unloaded before the block is freed, because the walk itself reads the
        // chunk headers in it.
        for (bChunk *c = (bChunk *)Buffer; (uint8_t *)c < Buffer + Size; c = c->GetNext())
        {
            UnloadAnimationBankChunk(c);
            UnloadSkeletonChunk(c);
        }
        bFree(Buffer);
    }
};

// The benchmark library may call a benchmark function several times while it settles the iteration
// count, so the hooks go in once per process while the pool call is made on every run.
void Start()
{
    static bool sStarted = false;
    if (!sStarted)
        InitAnimationMemoryHooks();
    sStarted = true;
    CreateAnimCtrlPool();
}

void BM_SixtyFourControllersAdvanceAndEvaluate(benchmark::State &state)
{
    Start();
    std::vector<uint8_t> tree;
    AppendDemoSkeletonChunks(&tree);
    ChunkWriter w;
    w.Bytes().WriteBytes(tree.data(), tree.size());
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, BuildDemoSceneCarBankImage());
    // Declared before the controllers are made and destroyed after they are, so the skeleton and
    // clips outlast their users.
    LoadedTree loaded(w);
    CAnimSkeleton *root = FindSkeletonByHash(bStringHash("ROOT"));
    std::vector<AnimCtrl *> ctrls;
    for (int i = 0; i < ANIM_CTRL_SLOTS; i++)
    {
        AnimCtrl *c = AnimCtrl::Create();
        if (c == nullptr || !c->BindSkeleton(root))
        {
            state.SkipWithError("no controller");
            return;
        }
        char name[32];
        // The remainder is taken before the 1 is added, so names run from ZPM_Car1_t up to
        // DEMO_INTRO_CARS and then start over; controllers share clips.
        std::snprintf(name, sizeof(name), "ZPM_Car%d_t", i % DEMO_INTRO_CARS + 1);
        c->SetChannel(bStringHash(name), ANIM_SLOT_TRANSLATION);
        std::snprintf(name, sizeof(name), "ZPM_Car%d_q", i % DEMO_INTRO_CARS + 1);
        c->SetChannel(bStringHash(name), ANIM_SLOT_ROTATION);
        c->Flags = ANIMCTRL_FORWARD | ANIMCTRL_LOOP;
        c->Rate = 0.5f;
        ctrls.push_back(c);
    }
    for (auto _ : state)
    {
        for (AnimCtrl *c : ctrls)
        {
            c->Advance(1.0f / 30.0f);
            c->Evaluate(true);
        }
        benchmark::DoNotOptimize(ctrls.back()->GetBoneMatrix(1)->v3.x);
    }
    // An item is one controller advanced and evaluated: 10 ticks of 64 controllers count as 640.
    state.SetItemsProcessed(state.iterations() * (int64_t)ctrls.size());
    // Gives the slots back, so that a repeated run can fill the pool again.
    for (AnimCtrl *c : ctrls)
        AnimCtrl::Destroy(c);
}
BENCHMARK(BM_SixtyFourControllersAdvanceAndEvaluate);

void BM_ClipLookUpOverEightyOneBanks(benchmark::State &state)
{
    Start();
    ChunkWriter w;
    for (int b = 0; b < ANIM_MAX_BANKS; b++)
    {
        AnimImageWriter bank;
        std::vector<AnimClipDesc> clips;
        for (int k = 0; k < 4; k++)
            clips.push_back({"Bank" + std::to_string(b) + "Clip" + std::to_string(k),
                             bank.AddGroup({bank.AddSampledChannel({20}, {{0.0f}, {1.0f}})}, 1, 30)});
        bank.AddBank(("Bank" + std::to_string(b)).c_str(), clips);
        AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, bank.Build());
    }
    LoadedTree loaded(w);
    // With fewer banks the search would be shorter and the figure would not be comparable.
    if (CountLoadedAnimationBanks() != ANIM_MAX_BANKS)
    {
        state.SkipWithError("banks not loaded");
        return;
    }
    // Banks count from 0, so with 81 of them this is the last clip of the last one. It is hashed
    // here to keep that cost out of the timing.
    const uint32_t wanted = bStringHash("Bank80Clip3");
    for (auto _ : state)
    {
        const ZJGL::AnimationBank *bank = nullptr;
        int32_t index = -1;
        benchmark::DoNotOptimize(FindAnimationByHash(wanted, &bank, &index));
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_ClipLookUpOverEightyOneBanks);

} // namespace

// bMalloc/bFree against malloc/free on a steady mix of live blocks of 16 B to
// 64 KiB (sizes spread evenly on a log scale), replacing one block per step.
#include "base/MemoryPool.h"
#include "base/bRandom.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

const int kLiveBlocks = 256;
const int kSequence = 4096;

std::vector<int> MakeSizes()
{
    std::vector<int> sizes(kSequence);
    unsigned int seed = 1234;
    for (int &s : sizes)
    {
        int shift = 4 + (int)bRandomSeeded(13, &seed); // 16 B .. 64 KiB
        s = (1 << shift) + (int)bRandomSeeded(1u << shift, &seed);
        if (s > 65536)
            s = 65536;
    }
    return sizes;
}

template <typename Alloc, typename Free> void Churn(benchmark::State &state, Alloc alloc, Free release)
{
    static const std::vector<int> sizes = MakeSizes();
    void *live[kLiveBlocks] = {};
    int next = 0;
    for (int i = 0; i < kLiveBlocks; i++)
        live[i] = alloc(sizes[next++ % kSequence]);
    int slot = 0;
    for (auto _ : state)
    {
        release(live[slot]);
        live[slot] = alloc(sizes[next++ % kSequence]);
        benchmark::DoNotOptimize(live[slot]);
        slot = (slot + 1) % kLiveBlocks;
    }
    for (void *p : live)
        release(p);
    state.SetItemsProcessed(state.iterations());
}

void BM_bMalloc(benchmark::State &state)
{
    int flags = (int)state.range(0);
    void *keep = bMalloc(16, 0); // keeps pool 0 from resetting between runs
    Churn(
        state, [flags](int size) { return bMalloc(size, flags); }, [](void *p) { bFree(p); });
    bFree(keep);
}
BENCHMARK(BM_bMalloc)->Arg(0)->Arg(ALLOC_LOW_END)->Arg(ALLOC_BEST_FIT);

void BM_malloc(benchmark::State &state)
{
    Churn(
        state, [](int size) { return std::malloc((size_t)size); }, [](void *p) { std::free(p); });
}
BENCHMARK(BM_malloc);

} // namespace

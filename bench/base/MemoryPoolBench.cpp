// bMalloc/bFree against malloc/free with 100, 1,000 and 10,000 live blocks,
// of mixed sizes (16 B to 64 KiB, spread evenly on a log scale) and of 64 KiB,
// and with 100 and 10,000 live blocks all of 16 B or all of 256 B.
// One item is one step of a steady churn: a random live block is freed and a
// new one allocated in its place; both allocators see the same sizes and slots
// in the same order, after the same untimed warm-up. The churn of one
// configuration goes on from one round of its benchmark to the next (the
// rounds being the harness's runs of growing length): ending it after each
// round would free every block, and the next round's timed steps would then
// fault back in whatever memory the allocator gave the system in between, a
// cost of the teardown rather than of the steady churn that, at some 10 us a
// fault on a virtual machine, differs with how much each allocator keeps.
//
// Counters: x_malloc is the time per item against malloc/free on the same
// blocks (debug fill off and on); with the debug fill on, x_100_live is the
// time per item against the same churn with 100 live blocks, and x_malloc_fill
// the time against malloc/free that write the same fill bytes (each freed
// block filled before its free, each new block after its malloc), which shows
// how much of the time is the writing of the fills itself: from some thousand
// live blocks on they no longer fit the caches.
#include "base/MemoryPool.h"
#include "bench/base/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

enum BlockKind
{
    MIXED_SIZES = 0,
    BLOCKS_64K = 1,
    BLOCKS_16 = 2,  // the small blocks the game allocates most (16 B, 256 B)
    BLOCKS_256 = 3,
};

const int kSequence = 1 << 16; // sizes and slots repeat after this many steps

// malloc keeps the memory it frees, as the pools keep their spare chunks: left
// to its defaults it may hand the top of its heap back to the system on a free
// and ask for it again on the next malloc (thousands of system calls a second
// at 100 live blocks), which makes the baseline measure the system, and
// differently from run to run.
const bool kMallocKeepsItsMemory = [] {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    return true;
}();

struct Workload
{
    std::vector<int> Sizes;
    std::vector<uint32_t> Slots;
};

const Workload &GetWorkload(int kind, int live)
{
    static std::map<std::pair<int, int>, Workload> cache;
    Workload &w = cache[{kind, live}];
    if (!w.Sizes.empty())
        return w;
    std::mt19937 rng(1234);
    w.Sizes.resize(kSequence);
    w.Slots.resize(kSequence);
    for (int &s : w.Sizes)
    {
        if (kind != MIXED_SIZES)
        {
            s = kind == BLOCKS_64K ? 65536 : kind == BLOCKS_16 ? 16 : 256;
            continue;
        }
        int shift = 4 + (int)(rng() % 12); // 16 B .. 64 KiB
        s = (1 << shift) + (int)(rng() % (1u << shift));
        if (s > 65536)
            s = 65536;
    }
    for (uint32_t &slot : w.Slots)
        slot = rng() % (uint32_t)live;
    return w;
}

std::string KindName(int kind)
{
    static const char *const kNames[] = {"mixed", "64KiB", "16B", "256B"};
    return kNames[kind];
}

// The churn of the configuration that ran last, kept for its next round.
struct ChurnState
{
    std::string Config;
    std::vector<void *> Blocks;
    size_t Step = 0;
    size_t Next = 0;
    void (*Release)(void *) = nullptr; // the releases are plain lambdas

    void End()
    {
        for (void *p : Blocks)
            Release(p);
        Blocks.clear();
        Config.clear();
    }
};

ChurnState &CurrentChurn()
{
    static ChurnState churn;
    return churn;
}

// Runs the churn of a configuration (named by config) and returns the time
// per item. The first round of a configuration ends the churn of the one
// before, fills the live blocks and runs the untimed warm-up.
template <typename Alloc, typename Release>
double Churn(benchmark::State &state, const std::string &config, int kind, int live, Alloc alloc, Release release)
{
    const Workload &w = GetWorkload(kind, live);
    ChurnState &churn = CurrentChurn();
    if (churn.Config != config)
    {
        churn.End();
        churn.Config = config;
        churn.Release = release;
        churn.Blocks.resize((size_t)live);
        churn.Step = churn.Next = 0;
        for (void *&p : churn.Blocks)
            p = alloc(w.Sizes[churn.Next++ % kSequence]);
        // The same untimed churn first, for malloc and the pools alike, so
        // that the timed steps meet a heap grown to its working size and
        // mixed by the churn rather than one freshly filled in address order.
        for (int i = 0; i < live + 1000; i++)
        {
            uint32_t slot = w.Slots[churn.Step++ % kSequence];
            release(churn.Blocks[slot]);
            churn.Blocks[slot] = alloc(w.Sizes[churn.Next++ % kSequence]);
        }
    }
    std::vector<void *> &blocks = churn.Blocks;
    size_t step = churn.Step;
    size_t next = churn.Next;
    BenchStopwatch watch;
    for (auto _ : state)
    {
        uint32_t slot = w.Slots[step++ % kSequence];
        release(blocks[slot]);
        blocks[slot] = alloc(w.Sizes[next++ % kSequence]);
        benchmark::DoNotOptimize(blocks[slot]);
    }
    double ns = watch.NsPer((double)state.iterations());
    churn.Step = step;
    churn.Next = next;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(KindName(kind));
    return ns;
}

std::string Key(const char *what, int kind, int live)
{
    return std::string(what) + "/" + KindName(kind) + "/" + std::to_string(live);
}

void BM_malloc(benchmark::State &state)
{
    int kind = (int)state.range(0);
    int live = (int)state.range(1);
    double ns = Churn(
        state, Key("malloc", kind, live), kind, live, [](int size) { return std::malloc((size_t)size); },
        [](void *p) { std::free(p); });
    BenchRecordBaseline(Key("malloc", kind, live), ns);
}

// malloc/free writing the fills the pools write with the debug fill on: 0xAA
// over each new block, 0xEE over each block being freed.
void BM_malloc_fill(benchmark::State &state)
{
    int kind = (int)state.range(0);
    int live = (int)state.range(1);
    double ns = Churn(
        state, Key("malloc_fill", kind, live), kind, live,
        [](int size) {
            void *p = std::malloc((size_t)size);
            std::memset(p, 0xAA, (size_t)size);
            return p;
        },
        [](void *p) {
            if (p != nullptr)
                std::memset(p, 0xEE, malloc_usable_size(p));
            std::free(p);
        });
    BenchRecordBaseline(Key("malloc_fill", kind, live), ns);
}

// flags: the placement of every block; fill: the pools' debug fill.
double RunPool(benchmark::State &state, int kind, int live, int flags, bool fill)
{
    void *keep = bMalloc(16, 0); // keeps pool 0 from resetting while one churn ends and the next begins
    MemoryPool *pool = bGetMemoryPool(0);
    pool->DebugFill = fill ? 1 : 0;
    const std::string config = Key("pool", kind, live) + "/" + std::to_string(flags) + (fill ? "/fill" : "");
    double ns = Churn(
        state, config, kind, live, [flags](int size) { return bMalloc(size, flags); }, [](void *p) { bFree(p); });
    pool->DebugFill = 1;
    bFree(keep);
    BenchReportRatio(state, "malloc", Key("malloc", kind, live), ns);
    return ns;
}

void BM_bMalloc(benchmark::State &state)
{
    int kind = (int)state.range(0);
    int live = (int)state.range(1);
    bool fill = state.range(2) != 0;
    double ns = RunPool(state, kind, live, 0, fill);
    if (fill)
    {
        BenchReportRatio(state, "malloc_fill", Key("malloc_fill", kind, live), ns);
        BenchRecordBaseline(Key("fill", kind, live), ns);
        if (live != 100)
            BenchReportRatio(state, "100_live", Key("fill", kind, 100), ns);
    }
}

// The other placements, with the debug fill off.
void BM_bMallocPlacement(benchmark::State &state)
{
    int flags = (int)state.range(0);
    RunPool(state, MIXED_SIZES, (int)state.range(1), flags, false);
}

void MallocArgs(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"kind", "live"});
    for (int kind : {MIXED_SIZES, BLOCKS_64K})
        for (int live : {100, 1000, 10000})
            b->Args({kind, live});
    for (int kind : {BLOCKS_16, BLOCKS_256})
        for (int live : {100, 10000})
            b->Args({kind, live});
}

void PoolArgs(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"kind", "live", "fill"});
    for (int fill : {0, 1})
    {
        for (int kind : {MIXED_SIZES, BLOCKS_64K})
            for (int live : {100, 1000, 10000})
                b->Args({kind, live, fill});
        for (int kind : {BLOCKS_16, BLOCKS_256})
            for (int live : {100, 10000})
                b->Args({kind, live, fill});
    }
}

BENCHMARK(BM_malloc)->Apply(MallocArgs);
BENCHMARK(BM_malloc_fill)->Apply(MallocArgs);
BENCHMARK(BM_bMalloc)->Apply(PoolArgs);
BENCHMARK(BM_bMallocPlacement)
    ->ArgNames({"flags", "live"})
    ->Args({ALLOC_LOW_END, 10000})
    ->Args({ALLOC_BEST_FIT, 10000})
    ->Args({ALLOC_LOW_END | ALLOC_BEST_FIT, 10000});

} // namespace

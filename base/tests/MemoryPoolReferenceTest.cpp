// The pools find their blocks through an index instead of walking the free
// list. These tests replay long random sequences of allocations and frees in
// each placement mode against a plain walk of the address-ordered free list
// (first fit from the high or low end, best fit, the remainder rule, merging
// with both neighbours, growth by system chunks and their return when wholly
// free) and compare every address, every raw size and the pool's statistics.
#include "base/MemoryPool.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// This number selects the pool and is also ORed into the flags of the allocations below.
const int kPool = 5;
const int kOperations = 100000;

// A span of bytes from Start up to, but not including, Start + Size, used for free blocks and for
// system chunks alike.
struct Region
{
    uintptr_t Start;
    int64_t Size;
};

// The free list of one pool as the plain walk keeps it: address-ordered,
// merged on every free, with the system chunks it has taken.
struct ReferencePool
{
    // Sorted by Start, with touching neighbours merged. Find depends on the order for its
    // placement and AddFree for its binary search.
    std::vector<Region> Free;
    std::vector<Region> Chunks;
    int64_t TotalSize = 0;
    // Counts raw sizes, so alignment padding and rounding are included.
    int64_t Allocated = 0;
    int64_t Peak = 0;
    int Live = 0;

    // A cut must use up the block or leave enough for a free block of its own. A negative
    // remainder, where the request does not fit, fails the same test.
    static bool RestAllowed(int64_t remainder) { return remainder == 0 || remainder >= MEMORY_POOL_MIN_BLOCK; }

    // The walk: false when no free block is acceptable.
    bool Find(int64_t size, int64_t alignment, int64_t offset, bool lowEnd, bool bestFit, uintptr_t *raw,
              int64_t *rawSize)
    {
        // The request is rounded up to a multiple of 4, 13 becoming 16, and raised to the minimum
        // block size.
        size = std::max<int64_t>(MEMORY_POOL_MIN_BLOCK, (size + 3) & ~3);
        int best = -1;
        int64_t bestRemainder = 0x7FFFFFFF;
        int64_t bestPad = 0;
        const int n = (int)Free.size();
        for (int k = 0; k < n; k++)
        {
            const int i = lowEnd ? k : n - 1 - k;
            const Region &b = Free[i];
            // From the low end the padding goes before the data: with alignment 16, offset 24 and
            // start 4096, 4120 is 8 past a boundary, so pad is 8. From the high end it goes behind
            // the data: with end 8192 and size 100, 8116 is 4 past a boundary, so moving down by 4
            // aligns it at 8112.
            int64_t pad = lowEnd ? (int64_t)((alignment - ((b.Start + offset) & (alignment - 1))) & (alignment - 1))
                                 : (int64_t)((b.Start + b.Size - size + offset) & (alignment - 1));
            int64_t remainder = b.Size - pad - size;
            // The strict comparison keeps the block met first among equal remainders: the lowest
            // address from the low end, the highest from the high end.
            if (RestAllowed(remainder) && remainder < bestRemainder)
            {
                best = i;
                bestRemainder = remainder;
                bestPad = pad;
                if (!bestFit)
                    break;
            }
        }
        if (best < 0)
            return false;
        // The padding becomes part of the raw block, so freeing the block gives it back too.
        size += bestPad;
        Region &b = Free[best];
        if (lowEnd)
        {
            *raw = b.Start;
            if (b.Size > size)
                b = {b.Start + (uintptr_t)size, b.Size - size};
            else
                Free.erase(Free.begin() + best);
        }
        else
        {
            // Cutting from the tail leaves Start unchanged, so the list stays sorted, and the
            // reduced size is the offset of the new block.
            b.Size -= size;
            *raw = b.Start + (uintptr_t)b.Size;
            if (b.Size == 0)
                Free.erase(Free.begin() + best);
        }
        *rawSize = size;
        Live++;
        Allocated += size;
        Peak = std::max(Peak, Allocated);
        return true;
    }

    // Serves both freed blocks and newly taken chunks. It inserts the span in address order,
    // merges it with its neighbours, then checks whether the result is a whole chunk to give back.
    void AddFree(uintptr_t start, int64_t size)
    {
        auto at = std::lower_bound(Free.begin(), Free.end(), start,
                                   [](const Region &r, uintptr_t s) { return r.Start < s; });
        size_t i = (size_t)(at - Free.begin());
        Free.insert(at, {start, size});
        // The following neighbour is merged first, because that leaves index i valid for the merge
        // with the preceding one.
        if (i + 1 < Free.size() && Free[i].Start + Free[i].Size == Free[i + 1].Start)
        {
            Free[i].Size += Free[i + 1].Size;
            Free.erase(Free.begin() + (long)i + 1);
        }
        if (i > 0 && Free[i - 1].Start + Free[i - 1].Size == Free[i].Start)
        {
            Free[i - 1].Size += Free[i].Size;
            Free.erase(Free.begin() + (long)i);
            i--;
        }
        // A chunk is returned only when a free block matches it exactly; one merged with adjoining
        // memory stays. The pool's own region is not in Chunks, so it is never returned.
        for (size_t c = 0; c < Chunks.size(); c++)
        {
            if (Chunks[c].Start == Free[i].Start && Chunks[c].Size == Free[i].Size)
            {
                TotalSize -= Chunks[c].Size;
                Free.erase(Free.begin() + (long)i);
                Chunks.erase(Chunks.begin() + (long)c);
                break;
            }
        }
    }

    void Release(uintptr_t raw, int64_t rawSize)
    {
        AddFree(raw, rawSize);
        Allocated -= rawSize;
        Live--;
    }
};

struct LiveBlock
{
    uintptr_t Raw;
    int64_t RawSize;
};

enum Mode
{
    HIGH_FIRST_FIT,
    LOW_FIRST_FIT,
    HIGH_BEST_FIT,
    LOW_BEST_FIT,
    MIXED,
};

struct ReferenceCase
{
    const char *Name;
    Mode Placement;
    int RegionSize;  // the pool's own region; beyond it the pool grows by system chunks
    bool DebugFill;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const ReferenceCase &c, std::ostream *out)
{
    *out << c.Name;
}

class MemoryPoolReference : public ::testing::TestWithParam<ReferenceCase>
{
protected:
    void *RegionMemory = nullptr;

    void TearDown() override
    {
        // The pool goes first, because its free block records lie inside the region released next.
        // TearDown also runs after a failed ASSERT.
        bDestroyMemoryPool(kPool);
        std::free(RegionMemory);
    }
};

// The address of a free block's record is the start of the block. The list is left in the pool's
// own order so that SameRegions can check that order too.
std::vector<Region> RealFreeList(MemoryPool *pool)
{
    std::vector<Region> list;
    for (MemoryPoolFreeBlock *b = pool->FirstFree(); b != nullptr; b = pool->NextFree(b))
        list.push_back({(uintptr_t)b, b->Size});
    return list;
}

std::vector<Region> RealChunks(MemoryPool *pool)
{
    std::vector<Region> list;
    // The chunk list is circular and ChunkHead is its sentinel, so the walk ends on returning to
    // it.
    for (MemoryPoolSystemChunk *c = pool->ChunkHead.Next; c != &pool->ChunkHead; c = c->Next)
        list.push_back({(uintptr_t)c->Memory, c->Size});
    std::sort(list.begin(), list.end(), [](const Region &a, const Region &b) { return a.Start < b.Start; });
    return list;
}

// Only b is sorted: a must already be in address order, whereas the reference keeps its chunks in
// the order they were taken.
bool SameRegions(const std::vector<Region> &a, std::vector<Region> b)
{
    std::sort(b.begin(), b.end(), [](const Region &x, const Region &y) { return x.Start < y.Start; });
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].Start != b[i].Start || a[i].Size != b[i].Size)
            return false;
    return true;
}

// Runs the same operations on the real pool and the reference, letting the real pool act first.
// The reference then predicts the address and raw size; only the size and place of a new system
// chunk are taken from the pool.
TEST_P(MemoryPoolReference, EveryAddressMatchesTheWalk)
{
    const ReferenceCase &c = GetParam();
    // aligned_alloc wants a size that is a multiple of the alignment, which the region sizes in
    // the cases below are.
    RegionMemory = std::aligned_alloc(4096, (size_t)c.RegionSize);
    bInitMemoryPool(kPool, RegionMemory, c.RegionSize, "Reference");
    MemoryPool *pool = bGetMemoryPool(kPool);
    pool->DebugFill = c.DebugFill ? 1 : 0;

    ReferencePool ref;
    ref.TotalSize = c.RegionSize;
    ref.Free.push_back({(uintptr_t)RegionMemory, c.RegionSize});

    // The fixed seed makes a failing operation number reproducible.
    std::mt19937 rng(1000 + (unsigned)c.Placement);
    const int alignments[] = {0, 0, 0, ALLOC_ALIGN(4), ALLOC_ALIGN(64), ALLOC_ALIGN(128), ALLOC_ALIGN(4096)};
    const int fronts[] = {0, 0, 0, 4, 12, 32};
    const char *names[] = {nullptr, nullptr, "a", "bundle", "a longer allocation name"};
    std::unordered_map<void *, LiveBlock> live;
    std::vector<void *> order;
    int grown = 0;
    int returned = 0;

    for (int op = 0; op < kOperations; op++)
    {
        // Live blocks drift between about 100 and 700, so free blocks of every
        // size come and go and the pool both grows and gives chunks back.
        const int target = 400 + (int)(300.0 * std::sin(op / 3000.0));
        // Below the target 60% of the steps allocate, above it 40%, so the number of live blocks
        // follows the target with random swings.
        const bool allocate = order.empty() || (int)(rng() % 1000) < (live.size() < (size_t)target ? 600 : 400);
        if (allocate)
        {
            int size;
            switch (rng() % 16)
            {
            case 0: size = 4096 + (int)(rng() % 60000); break;
            case 1: size = (rng() % 8 == 0) ? 100000 + (int)(rng() % 200000) : 1024 + (int)(rng() % 4096); break;
            default: size = 1 + (int)(rng() % 300); break;
            }
            int flags = kPool | alignments[rng() % 7] | ALLOC_FRONT(fronts[rng() % 6]);
            switch (c.Placement)
            {
            case HIGH_FIRST_FIT: break;
            case LOW_FIRST_FIT: flags |= ALLOC_LOW_END; break;
            case HIGH_BEST_FIT: flags |= ALLOC_BEST_FIT; break;
            case LOW_BEST_FIT: flags |= ALLOC_LOW_END | ALLOC_BEST_FIT; break;
            case MIXED: flags |= (rng() % 2 ? ALLOC_LOW_END : 0) | (rng() % 4 == 0 ? ALLOC_BEST_FIT : 0); break;
            }
            const char *name = names[rng() % 5];

            const size_t chunksBefore = ref.Chunks.size();
            char *p = (char *)bMallocTagged(size, name, 0, flags);

            // The alignment and front fields are stored in units of 4 bytes; an alignment field of
            // zero means 16.
            int64_t alignment = ((flags >> ALLOC_ALIGN_SHIFT) & ALLOC_FIELD_MASK) * 4;
            if (alignment == 0)
                alignment = 16;
            const int64_t front = ((flags >> ALLOC_FRONT_SHIFT) & ALLOC_FIELD_MASK) * 4;
            // The name's length plus 10 is rounded down to a multiple of 4: "a" takes 8 bytes and
            // "bundle" 16.
            const int64_t nameArea = name ? (((int64_t)std::strlen(name) + 10) & ~3) : 8;
            // The aligned point lies front bytes into the caller's data, so it is p + front that
            // is aligned and not necessarily p.
            const int64_t offset = nameArea + front + MEMORY_POOL_HEADER_SIZE;
            const bool lowEnd = (flags & ALLOC_LOW_END) != 0;
            const bool bestFit = (flags & ALLOC_BEST_FIT) != 0;
            uintptr_t raw = 0;
            int64_t rawSize = 0;
            // The front is left out here, since it moves the aligned point without adding to the
            // size.
            const int64_t request = size + nameArea + MEMORY_POOL_HEADER_SIZE;
            if (!ref.Find(request, alignment, offset, lowEnd, bestFit, &raw, &rawSize))
            {
                // Nothing fits: the pool must have taken exactly one new chunk, large enough.
                std::vector<Region> chunks = RealChunks(pool);
                ASSERT_EQ(chunks.size(), chunksBefore + 1) << "operation " << op;
                MemoryPoolSystemChunk *newest = pool->ChunkHead.Prev;
                // Room for the request, the worst padding and a remainder large enough to stand as
                // a free block.
                ASSERT_GE(newest->Size, std::max<int64_t>(request + alignment + MEMORY_POOL_MIN_BLOCK,
                                                          MEMORY_POOL_MIN_SYSTEM_CHUNK));
                ref.TotalSize += newest->Size;
                // The chunk is added to the free list before it is recorded in Chunks; the other
                // way round, AddFree would see a wholly free chunk and return it at once.
                ref.AddFree((uintptr_t)newest->Memory, newest->Size);
                ref.Chunks.push_back({(uintptr_t)newest->Memory, newest->Size});
                grown++;
                ASSERT_TRUE(ref.Find(request, alignment, offset, lowEnd, bestFit, &raw, &rawSize)) << "operation " << op;
            }
            // High end padding lies behind the data, so it does not shift the pointer.
            const int64_t pad =
                lowEnd ? (int64_t)((alignment - ((raw + offset) & (alignment - 1))) & (alignment - 1)) : 0;
            ASSERT_EQ((uintptr_t)p, raw + nameArea + pad + MEMORY_POOL_HEADER_SIZE) << "operation " << op;
            ASSERT_EQ(((MemoryPoolBlockHeader *)p - 1)->RawSize, rawSize) << "operation " << op;
            ASSERT_EQ(((uintptr_t)p + front) % alignment, 0u);
            live[p] = {raw, rawSize};
            order.push_back(p);
        }
        else
        {
            size_t at = rng() % order.size();
            void *p = order[at];
            // The last pointer fills the gap, which removes an entry without shifting the rest.
            order[at] = order.back();
            order.pop_back();
            const size_t chunksBefore = ref.Chunks.size();
            bFree(p);
            ref.Release(live[p].Raw, live[p].RawSize);
            live.erase(p);
            returned += (int)(chunksBefore - ref.Chunks.size());
        }

        ASSERT_EQ(pool->TotalSize, ref.TotalSize) << "operation " << op;
        ASSERT_EQ(pool->AllocatedBytes, ref.Allocated) << "operation " << op;
        ASSERT_EQ(pool->PeakAllocatedBytes, ref.Peak) << "operation " << op;
        ASSERT_EQ(pool->NumLiveBlocks, ref.Live) << "operation " << op;
        ASSERT_EQ(pool->FreeBytes, ref.TotalSize - ref.Allocated);
        // The full lists are costly to compare, so they are checked every 64 operations and the
        // counters after each one.
        if (op % 64 == 0)
        {
            ASSERT_TRUE(SameRegions(RealFreeList(pool), ref.Free)) << "free lists differ after operation " << op;
            ASSERT_TRUE(SameRegions(RealChunks(pool), ref.Chunks)) << "chunks differ after operation " << op;
            int64_t largest = 0, sum = 0;
            for (const Region &r : ref.Free)
            {
                largest = std::max(largest, r.Size);
                sum += r.Size;
            }
            ASSERT_EQ(pool->LargestFree(), largest);
            ASSERT_EQ(pool->CountFree(), sum);
        }
        if (op % 5000 == 0)
            bVerifyMemoryPool(kPool);
    }
    // The sequence must have exercised growth and the return of whole chunks.
    EXPECT_GT(grown, 20);
    EXPECT_GT(returned, 20);

    for (void *p : order)
    {
        bFree(p);
        ref.Release(live[p].Raw, live[p].RawSize);
    }
    EXPECT_TRUE(SameRegions(RealFreeList(pool), ref.Free));
    // With nothing live, the free blocks must have merged back into the pool's own region and the
    // chunks must all be gone.
    ASSERT_EQ(ref.Free.size(), 1u);
    EXPECT_EQ(ref.Free[0].Size, c.RegionSize);
    EXPECT_TRUE(pool->ChunkHead.Next == &pool->ChunkHead);
    bVerifyMemoryPool(kPool);
}

const ReferenceCase kReferenceCases[] = {
    {"HighEndFirstFit", HIGH_FIRST_FIT, 1 << 20, true},
    {"LowEndFirstFit", LOW_FIRST_FIT, 1 << 20, true},
    {"HighEndBestFit", HIGH_BEST_FIT, 1 << 20, true},
    {"LowEndBestFit", LOW_BEST_FIT, 1 << 20, true},
    {"MixedWithoutDebugFill", MIXED, 512 << 10, false},
};

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Placement, MemoryPoolReference, ::testing::ValuesIn(kReferenceCases),
                         [](const ::testing::TestParamInfo<ReferenceCase> &info) { return info.param.Name; });

} // namespace

// The streaming arena: 128-byte granules, the three placements, merging on free,
// the descriptor store, and memory pool 1 served through the allocator hook.
#include "base/MemoryPool.h"
#include "world/sections/TSMemoryPool.h"

#include <gtest/gtest.h>

namespace
{
class TSMemoryPoolTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Memory = (uint8_t *)bMalloc(ArenaSize, ALLOC_ALIGN(128));
        Pool.Init(Memory, ArenaSize);
    }
    void TearDown() override
    {
        Pool.RemoveHook();
        bFree(Memory);
    }

    static constexpr int ArenaSize = 128 * 64;
    uint8_t *Memory = nullptr;
    TSMemoryPool Pool;
};

TEST_F(TSMemoryPoolTest, RequestsTakeWholeGranules)
{
    uint8_t *a = (uint8_t *)Pool.Allocate(129, "a", TS_PLACE_LOW_FIRST, nullptr);
    ASSERT_EQ(a, Memory);
    EXPECT_EQ(Pool.GetTotalFree(), ArenaSize - 256);
    uint8_t *b = (uint8_t *)Pool.Allocate(1, "b", TS_PLACE_LOW_FIRST, nullptr);
    EXPECT_EQ(b, Memory + 256);
    EXPECT_EQ(Pool.GetTotalFree(), ArenaSize - 384);
}

TEST_F(TSMemoryPoolTest, PlacementsPickTheirBlocks)
{
    // Free holes of 3, 1 and 2 granules at the low end, then the large rest.
    uint8_t *g[8];
    for (int i = 0; i < 8; i++)
        g[i] = (uint8_t *)Pool.Allocate(128, "g", TS_PLACE_LOW_FIRST, nullptr);
    Pool.Free(g[0]);
    Pool.Free(g[1]);
    Pool.Free(g[2]);  // hole of 3 at granule 0
    Pool.Free(g[4]);  // hole of 1 at granule 4
    Pool.Free(g[6]);  // hole of 1 at granule 6 ...
    uint8_t *low = (uint8_t *)Pool.Allocate(128, "low", TS_PLACE_LOW_FIRST, nullptr);
    EXPECT_EQ(low, Memory);  // the first hole from the low end
    uint8_t *best = (uint8_t *)Pool.Allocate(128, "best", TS_PLACE_BEST_FIT, nullptr);
    EXPECT_EQ(best, Memory + 4 * 128);  // the first of the smallest holes
    uint8_t *top = (uint8_t *)Pool.Allocate(128, "top", TS_PLACE_TOP, nullptr);
    EXPECT_EQ(top, Memory + ArenaSize - 128);  // the end of the highest hole
    uint8_t *placed = (uint8_t *)Pool.Allocate(128, "placed", TS_PLACE_TOP, Memory + 2 * 128);
    EXPECT_EQ(placed, Memory + 2 * 128);
    EXPECT_EQ(Pool.Allocate(128, "taken", TS_PLACE_TOP, Memory + 3 * 128), nullptr);
}

TEST_F(TSMemoryPoolTest, BestFitPlacesAtTheTopUnlessLowFirst)
{
    // Free holes of 2 granules (at 1) and 3 granules (at 4), then the large rest.
    uint8_t *g[8];
    for (int i = 0; i < 8; i++)
        g[i] = (uint8_t *)Pool.Allocate(128, "g", TS_PLACE_LOW_FIRST, nullptr);
    for (int i : {1, 2, 4, 5, 6})
        Pool.Free(g[i]);
    uint8_t *best = (uint8_t *)Pool.Allocate(128, "best", TS_PLACE_BEST_FIT, nullptr);
    EXPECT_EQ(best, Memory + 2 * 128) << "the top of the smallest hole";
    Pool.Free(best);
    uint8_t *bestLow = (uint8_t *)Pool.Allocate(128, "bestLow", TS_PLACE_BEST_FIT | TS_PLACE_LOW_FIRST, nullptr);
    EXPECT_EQ(bestLow, Memory + 1 * 128) << "low first places at the start";
    // Through memory pool 1's hook: the best-fit flag alone places at the top.
    Pool.Free(bestLow);
    Pool.InstallHook();
    uint8_t *hooked = (uint8_t *)bMalloc(100, 1 | ALLOC_BEST_FIT);
    EXPECT_EQ(hooked, Memory + 2 * 128);
    uint8_t *hookedLow = (uint8_t *)bMalloc(100, 1 | ALLOC_BEST_FIT | ALLOC_LOW_END);
    EXPECT_EQ(hookedLow, Memory + 1 * 128);
    bFree(hooked);
    bFree(hookedLow);
}

TEST_F(TSMemoryPoolTest, FreedBlocksMergeWithFreeNeighbours)
{
    uint8_t *a = (uint8_t *)Pool.Allocate(1000, "a", TS_PLACE_LOW_FIRST, nullptr);
    uint8_t *b = (uint8_t *)Pool.Allocate(1000, "b", TS_PLACE_LOW_FIRST, nullptr);
    uint8_t *c = (uint8_t *)Pool.Allocate(1000, "c", TS_PLACE_LOW_FIRST, nullptr);
    ASSERT_NE(c, nullptr);
    Pool.Free(a);
    Pool.Free(c);
    EXPECT_EQ(Pool.GetLargestFree(), ArenaSize - 2 * 1024);
    Pool.Free(b + 17);  // an address inside the first granule frees the block
    EXPECT_EQ(Pool.GetLargestFree(), ArenaSize);
    EXPECT_EQ(Pool.CountUsedBlocks(), 0);
    EXPECT_FALSE(Pool.Free(b));
}

TEST_F(TSMemoryPoolTest, ARequestThatCannotFitGivesNull)
{
    EXPECT_EQ(Pool.Allocate(ArenaSize + 1, "big", TS_PLACE_BEST_FIT, nullptr), nullptr);
    void *all = Pool.Allocate(ArenaSize, "all", TS_PLACE_BEST_FIT, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(Pool.Allocate(1, "one", TS_PLACE_BEST_FIT, nullptr), nullptr);
    EXPECT_EQ(Pool.GetLargestFree(), 0);
}

TEST_F(TSMemoryPoolTest, TheDescriptorStoreLimitsTheBlocks)
{
    // Every other granule used: each allocation splits off a used block.
    TSMemoryPool small;
    const int size = 128 * 1024;
    uint8_t *memory = (uint8_t *)bMalloc(size, ALLOC_ALIGN(128));
    small.Init(memory, size);
    int taken = 0;
    while (small.Allocate(128, "x", TS_PLACE_LOW_FIRST, nullptr) != nullptr)
        taken++;
    // 191 used blocks and the free rest fill the store; one more split finds no descriptor.
    EXPECT_EQ(taken, TS_MEMORY_BLOCKS - 1);
    EXPECT_GT(small.GetTotalFree(), 0);
    bFree(memory);
}

TEST_F(TSMemoryPoolTest, PoolOneIsServedThroughTheHook)
{
    Pool.InstallHook();
    EXPECT_EQ(bCountFreeMemory(1), ArenaSize);
    uint8_t *front = (uint8_t *)bMalloc(100, 1 | ALLOC_FRONT(16));
    ASSERT_NE(front, nullptr);
    // The front bytes sit in a lead granule: the block starts 128 - 16 before.
    EXPECT_EQ(((uintptr_t)(front + 16)) % 128, 0u);
    EXPECT_EQ(bCountFreeMemory(1), ArenaSize - 256);
    bFree(front);
    EXPECT_EQ(bCountFreeMemory(1), ArenaSize);
    EXPECT_EQ(bLargestMalloc(1), ArenaSize);
}
}  // namespace

// The front end's node pools: a pool whose blocks are all in use puts a new block of 8224 bytes
// in front, a released node is handed out again before any new block, nodes never overlap, and
// the two fixed pools hold 64 and 32 free nodes after Init, grow by blocks of 64 and 32 and give
// them all back.
#include "feng/FENodePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{

TEST(NodePools, AFullPoolAddsABlockInFrontAndReusesReleasedNodes)
{
    for (int size : {24, 52, 8})
    {
        FENodePool pool(size);
        const int per = pool.NodesPerBlock();
        ASSERT_GT(per, 100) << size;
        EXPECT_LE(per * pool.NodeSize, FE_NODE_POOL_BLOCK_SIZE) << size;
        std::vector<uint8_t *> nodes;
        for (int i = 0; i < per; i++)
            nodes.push_back((uint8_t *)pool.Acquire());
        EXPECT_EQ(pool.BlockCount(), 1) << size;
        FENodeBlock *first = pool.Blocks;
        EXPECT_EQ(first->UseCount, per);
        uint8_t *extra = (uint8_t *)pool.Acquire();
        ASSERT_NE(extra, nullptr);
        EXPECT_EQ(pool.BlockCount(), 2) << "every node in use: a new block";
        EXPECT_NE(pool.Blocks, first) << "the new block goes in front";
        EXPECT_EQ(pool.Blocks->Next, first);
        EXPECT_EQ(pool.Blocks->UseCount, 1);
        nodes.push_back(extra);
        // No two nodes overlap, and each lies inside its block.
        std::vector<uint8_t *> sorted = nodes;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); i++)
            EXPECT_GE(sorted[i] - sorted[i - 1], pool.NodeSize) << size;
        for (uint8_t *n : nodes)
        {
            const uint8_t *block = (uint8_t *)(n >= (uint8_t *)first && n < (uint8_t *)first + FE_NODE_POOL_BLOCK_SIZE
                                                   ? first
                                                   : pool.Blocks);
            EXPECT_LE(n + pool.NodeSize, block + FE_NODE_POOL_BLOCK_SIZE) << size;
        }
        // A node given back is handed out again before the pool grows.
        ASSERT_TRUE(pool.Release(nodes[5]));
        EXPECT_EQ(first->UseCount, per - 1);
        int dummy = 0;
        EXPECT_FALSE(pool.Release(&dummy)) << "not a node of the pool";
        for (int i = 1; i < per; i++)
            pool.Acquire(); // the new block's remaining nodes first
        EXPECT_EQ(pool.Acquire(), nodes[5]);
        EXPECT_EQ(pool.BlockCount(), 2);
    }
}

TEST(NodePools, TheFixedPoolsHoldTheirNodesUntilDestroyed)
{
    FESmallNodePool small;
    FELargeNodePool large;
    ASSERT_TRUE(small.Init());
    ASSERT_TRUE(large.Init());
    EXPECT_EQ(small.FreeCount(), 64);
    EXPECT_EQ(large.FreeCount(), 32);
    ASSERT_EQ(large.BlockCount(), 1);
    std::set<const FEPoolNode *> seen;
    for (const FEPoolNode *n = large.Blocks->Free; n != nullptr; n = n->Next)
    {
        EXPECT_TRUE(seen.insert(n).second);
        if (n->Next != nullptr)
            EXPECT_EQ(n->Next->Prev, n) << "the free list is linked both ways";
    }
    EXPECT_EQ(small.Destroy(), 64);
    EXPECT_EQ(large.Destroy(), 32);
    EXPECT_EQ(small.FreeCount(), 0);
    EXPECT_EQ(small.Destroy(), 0) << "twice is harmless";
}

// The fixed pools grow as the script reader's records need: a full block of 64 (or 32) puts a new
// block in front, and the records of both blocks stay apart.
TEST(NodePools, AFullFixedPoolPutsANewBlockInFront)
{
    FESmallNodePool small;
    FELargeNodePool large;
    FENodePool *pools[] = {&small, &large};
    const int per[] = {FE_SMALL_POOL_NODES, FE_LARGE_POOL_NODES};
    for (int k = 0; k < 2; k++)
    {
        FENodePool &pool = *pools[k];
        ASSERT_TRUE(pool.Init());
        FENodeBlock *first = pool.Blocks;
        std::set<void *> taken;
        for (int i = 0; i < per[k]; i++)
            ASSERT_TRUE(taken.insert(pool.Acquire()).second);
        EXPECT_EQ(pool.BlockCount(), 1) << k;
        EXPECT_EQ(first->UseCount, per[k]);
        void *extra = pool.Acquire();
        ASSERT_TRUE(taken.insert(extra).second);
        EXPECT_EQ(pool.BlockCount(), 2) << k;
        EXPECT_NE(pool.Blocks, first) << "the new block goes in front";
        EXPECT_EQ(pool.Blocks->UseCount, 1);
        EXPECT_EQ(pool.FreeCount(), per[k] - 1);
        ASSERT_TRUE(pool.Release(extra));
        EXPECT_EQ(pool.Destroy(), per[k]) << "the full block's records are not free";
    }
}

TEST(NodePools, APoolThatFreesEmptyBlocksGivesThemBack)
{
    FENodePool pool(40, 4);
    pool.FreeEmptyBlocks = 1;
    void *nodes[5];
    for (void *&n : nodes)
        n = pool.Acquire();
    EXPECT_EQ(pool.BlockCount(), 2);
    ASSERT_TRUE(pool.Release(nodes[4]));
    EXPECT_EQ(pool.BlockCount(), 1) << "the second block emptied";
    for (int i = 0; i < 4; i++)
        ASSERT_TRUE(pool.Release(nodes[i]));
    EXPECT_EQ(pool.BlockCount(), 0);
    EXPECT_FALSE(pool.Release(nodes[0])) << "its block is gone";
}

} // namespace

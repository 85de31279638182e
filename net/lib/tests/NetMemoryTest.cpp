/*
 * Checks which pool a block comes from by reading the header in front of it, first under the
 * default hook and then under the one for pool 3, and checks that sizes no pool can hold give
 * null. The hook stays set between calls, so the first test puts the default back before it ends.
 */
#include "net/lib/NetMemory.h"

#include "base/MemoryPool.h"

#include <gtest/gtest.h>

#include <vector>

static int PoolOf(const void *block)
{
    // The cast binds before the minus, so this steps back one whole header, not one byte.
    return ((const MemoryPoolBlockHeader *)block - 1)->PoolNumber;
}

TEST(NetMemory, TheHookChoosesThePoolAndClientBlocksComeFromPoolZero)
{
    // Static because the pool goes on using this storage after the test returns.
    static std::vector<char> pool3(1 << 20);
    if (bGetMemoryPool(3) == nullptr) bInitMemoryPool(3, pool3.data(), (int)pool3.size(), "NetTest3");

    void *ordinary = NetAlloc(100);
    ASSERT_NE(ordinary, nullptr);
    EXPECT_EQ(PoolOf(ordinary), 0);

    NetSetAllocHook(NetAllocOpening);
    void *opening = NetAlloc(100);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(PoolOf(opening), 3);
    NetSetAllocHook(NetAllocDefault);
    void *after = NetAlloc(100);
    EXPECT_EQ(PoolOf(after), 0);

    void *client = NetAllocClient(100);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(PoolOf(client), 0);

    // A block larger than pool 3 holds is refused rather than aborting.
    NetSetAllocHook(NetAllocOpening);
    EXPECT_EQ(NetAlloc(2 << 20), nullptr);
    NetSetAllocHook(nullptr);
    EXPECT_EQ(NetGetAllocHook(), &NetAllocDefault);

    for (void *block : {ordinary, opening, after, client}) FreeMemoryThunk(block);
    FreeMemoryThunk(nullptr);
}

TEST(NetMemory, SizesNoPoolCanHoldGiveNullThroughEveryEntry)
{
    for (int size : {-1, 0x7FFFFFFF})
    {
        EXPECT_EQ(NetAlloc(size), nullptr);
        EXPECT_EQ(NetAllocDefault(size), nullptr);
        EXPECT_EQ(NetAllocOpening(size), nullptr);
        EXPECT_EQ(NetAllocClient(size), nullptr);
    }
}

/*
 * Exercises a pool of equal-sized slots through its whole life: creation, hand-out, reuse, growth,
 * trimming and deletion. Freed slots are reused last in, first out, and a pool that runs empty
 * adds a block unless its auto-expand flag is cleared. Trimming gives back only expansion blocks
 * with no slot in use. Pools can be found by name until they are deleted, so each test uses its
 * own name and deletes its pool. The last test covers the shared pool that supplies the cells of
 * bPList.
 */
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/bList.h"

#include <gtest/gtest.h>

namespace {

TEST(SlotPool, HandsOutInAddressOrderThenLastFreedFirst)
{
    SlotPool *pool = bNewSlotPool(20, 4, "Test SlotPool", 0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->SlotSize, 24) << "slot sizes round up to the pointer size";
    EXPECT_EQ(pool->Flags, SLOTPOOL_FLAGS_DEFAULT);
    char *a = (char *)SlotPool::Malloc(pool);
    char *b = (char *)SlotPool::Malloc(pool);
    char *c = (char *)SlotPool::Malloc(pool);
    EXPECT_EQ(a, (char *)pool->GetSlots());
    EXPECT_EQ(b, a + 24);
    EXPECT_EQ(c, b + 24);
    // c is freed after a, so it comes back first.
    SlotPool::Free(pool, a);
    SlotPool::Free(pool, c);
    EXPECT_EQ(SlotPool::Malloc(pool), c);
    EXPECT_EQ(SlotPool::Malloc(pool), a);
    EXPECT_EQ(pool->NumAllocatedSlots, 3);
    EXPECT_EQ(pool->MostNumAllocatedSlots, 3);
    EXPECT_EQ(pool->CountFree(), 1);
    EXPECT_EQ(bFindSlotPool("Test SlotPool"), pool);
    bDeleteSlotPool(pool);
    EXPECT_EQ(bFindSlotPool("Test SlotPool"), nullptr);
}

TEST(SlotPool, ZeroOnAllocationAndFastMalloc)
{
    SlotPool *pool = bNewSlotPool(16, 2, "Zero SlotPool", 0);
    int *p = (int *)pool->MallocSlot();
    // Dirties the whole slot, so the zeros read after the next allocation must come from the
    // pool's clearing.
    p[0] = p[1] = p[2] = p[3] = 7;
    pool->FreeSlot(p);
    int *q = (int *)pool->MallocSlot();
    ASSERT_EQ(q, p);
    EXPECT_EQ(q[0] | q[1] | q[2] | q[3], 0);
    q[3] = 9;
    pool->FreeSlot(q);
    // Without this flag a reused slot keeps old contents, so the 9 written to the last int
    // survives the free and the new allocation.
    pool->ClearFlag(SLOTPOOL_FLAG_ZERO_ALLOCATED);
    int *r = (int *)pool->MallocSlot();
    EXPECT_EQ(r[3], 9);
    pool->FreeSlot(r);
    int *f = (int *)pool->FastMalloc();
    EXPECT_EQ(f[3], 9);
    // The fast path skips none of the bookkeeping: its slot is counted as well.
    EXPECT_EQ(pool->NumAllocatedSlots, 1);
    pool->FreeSlot(f);
    bDeleteSlotPool(pool);
}

TEST(SlotPool, FixedPoolReportsExhaustion)
{
    SlotPool *pool = bNewSlotPool(8, 2, "Fixed SlotPool", 0);
    // With growth switched off, both allocation calls must answer an empty pool with null, so
    // callers of such a pool have to check.
    pool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    EXPECT_NE(pool->MallocSlot(), nullptr);
    EXPECT_NE(pool->MallocSlot(), nullptr);
    EXPECT_TRUE(pool->IsFull());
    EXPECT_EQ(pool->MallocSlot(), nullptr);
    EXPECT_EQ(pool->FastMalloc(), nullptr);
    bDeleteSlotPool(pool);
}

TEST(SlotPool, ExpansionTrimAndSlotNumbers)
{
    SlotPool *pool = bNewSlotPool(8, 100, "Grow SlotPool", 0);
    void *slots[200];
    for (int i = 0; i < 100; i++)
        slots[i] = pool->MallocSlot();
    // All 100 slots are taken, so the one freed here is the only free slot and must come straight
    // back.
    void *old = slots[50];
    pool->FreeSlot(old);
    slots[50] = pool->MallocSlot();
    // Runs empty: grows by 100 / 4 + 1 = 26; the new block's slots come first.
    slots[100] = pool->MallocSlot();
    EXPECT_EQ(pool->TotalNumSlots, 126);
    // Numbers run on across blocks: the first slot of the second block follows the 100 of the
    // first. A foreign address or a null pool gives -1.
    EXPECT_EQ(SlotPool::GetSlotNumber(pool, slots[100]), 100);
    EXPECT_EQ(SlotPool::GetSlotNumber(pool, slots[7]), 7);
    int elsewhere = 0;
    EXPECT_EQ(SlotPool::GetSlotNumber(pool, &elsewhere), -1);
    EXPECT_EQ(SlotPool::GetSlotNumber(nullptr, slots[7]), -1);
    // Slots 101 to 125 use up the second block; slot 126 finds the pool empty and forces a third
    // block, 126 + 26 = 152.
    for (int i = 101; i < 127; i++)
        slots[i] = pool->MallocSlot();
    EXPECT_EQ(pool->TotalNumSlots, 152) << "grows by 26 again, whatever it grew before";

    EXPECT_EQ(SlotPool::GetUsedSlot(pool, 0), slots[0]);
    EXPECT_EQ(SlotPool::GetUsedSlot(pool, 126), slots[126]);
    // 127 slots are in use, so 126 is the last valid index.
    EXPECT_EQ(SlotPool::GetUsedSlot(pool, 127), nullptr);

    // The second block (slots 100..125) still has a slot in use: kept.
    for (int i = 127 - 1; i >= 100; i--)
        if (i != 110)
            pool->FreeSlot(slots[i]);
    // The third block held only slot 126 and is now empty, so it goes: 152 - 26 = 126. Its free
    // slots must leave the free list too, leaving the 25 around slot 110.
    bTrimSlotPools();
    EXPECT_EQ(pool->TotalNumSlots, 126);
    EXPECT_EQ(pool->CountFree(), 25);
    pool->FreeSlot(slots[110]);
    SlotPool::TrimExpansionBlocks(pool);
    EXPECT_EQ(pool->TotalNumSlots, 100);
    EXPECT_EQ(pool->CountFree(), 0);
    EXPECT_EQ(pool->NextBlock, nullptr);
    for (int i = 0; i < 100; i++)
        pool->FreeSlot(slots[i]);
    SlotPool::TrimExpansionBlocks(pool);
    EXPECT_EQ(pool->TotalNumSlots, 100) << "the first block always stays";
    bDeleteSlotPool(pool);
}

TEST(SlotPool, SizesBeyondOneBlockAreRefused)
{
    // The byte size would be 2 to the power 32, which wraps to 0 in 32 bits. In the next case,
    // rounding the slot size up already passes the largest int.
    EXPECT_EQ(bNewSlotPool(0x10000, 0x10000, "Huge SlotPool", 0), nullptr);
    EXPECT_EQ(bNewSlotPool(0x7FFFFFFF, 1, "Huge SlotPool", 0), nullptr);
    EXPECT_EQ(bNewSlotPool(0, 1, "Empty SlotPool", 0), nullptr);
    EXPECT_EQ(bFindSlotPool("Huge SlotPool"), nullptr);
}

TEST(SlotPool, OneSlotPoolGrowsOneAtATime)
{
    SlotPool *pool = bNewSlotPool(4, 1, "One SlotPool", 0);
    for (int i = 1; i <= 4; i++)
    {
        // One slot grows by 1 / 4 + 1 = 1, so each call after the first adds a block and the total
        // follows i.
        pool->MallocSlot();
        EXPECT_EQ(pool->TotalNumSlots, i);
    }
    // Deleting with slots in use frees every block all the same.
    int live = bGetMemoryPool(0)->NumLiveBlocks;
    bDeleteSlotPool(pool);
    EXPECT_EQ(bGetMemoryPool(0)->NumLiveBlocks, live - 4);
}

TEST(PNode, SharedCellPool)
{
    bInitPNodeSlotPool(8);
    SlotPool *pool = bGetPNodeSlotPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->Name, "bPNode SlotPool");
    bInitPNodeSlotPool(100);
    EXPECT_EQ(bGetPNodeSlotPool(), pool) << "later calls do nothing";
    int values[3] = {1, 2, 3};
    bPList list;
    for (int &v : values)
        list.AddTail(&v);
    // The exact count relies on no other list in the process still holding cells from this shared
    // pool.
    EXPECT_EQ(pool->NumAllocatedSlots, 3);
    int sum = 0;
    for (bPNode *n = list.GetHead(); n != list.EndOfList(); n = n->GetNext())
        sum = sum * 10 + *(int *)n->GetObject();
    EXPECT_EQ(sum, 123);
    EXPECT_EQ(list.Remove(list.Find(&values[1])), &values[1]);
    EXPECT_EQ(list.CountElements(), 2);
    list.Clear();
    EXPECT_EQ(pool->NumAllocatedSlots, 0);
}

} // namespace

/*
 * Exercises 32-bit references that stand in for pointers inside file records. A reference stores
 * an offset, with zero for null, so it can name only memory that belongs to the memory pools. The
 * tests set references to blocks of several pools, link records in place, move them and relocate
 * the links.
 */
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/bRef32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A record as it lies in a bundle: 32-bit fields only.
struct MarkerRecord
{
    // Four fields of 4 bytes make the 16 the assertion below demands; a native 64-bit pointer here
    // would break the layout.
    uint32_t NameHash;
    bRef32<MarkerRecord> Next;
    bRef32<void> Owner;
    int32_t Flags;
};
static_assert(sizeof(MarkerRecord) == 16, "file layout");

TEST(bRef32, NullIsZero)
{
    bRef32<MarkerRecord> ref = {};
    EXPECT_TRUE(ref.IsNull());
    EXPECT_EQ(ref.Get(), nullptr);
    ref = nullptr;
    EXPECT_EQ(ref.Offset, 0u);
    // Relocating must leave null alone, or it would turn into a reference to offset 64.
    ref.Relocate(64);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST(bRef32, NamesMemoryOfEveryPool)
{
    void *mainBlock = bMalloc(100, 0);
    char *region = (char *)bMalloc(8192, ALLOC_LOW_END);
    bInitMemoryPool(5, region, 8192, "LanguageMemoryPool");
    void *poolBlock = bMalloc(64, 5);
    // This pool gets no memory of its own, so the large block has to come from memory it obtains
    // later.
    bInitMemoryPool(6, nullptr, 0, "Audio Memory Pool");
    void *grownBlock = bMalloc(200000, 6);
    SlotPool *slots = bNewSlotPool(24, 10, "Ref SlotPool", 0);
    void *slot = slots->MallocSlot();

    // The last entry is the final byte of the region, so addresses inside a block must work as
    // well as block starts.
    for (void *p : {mainBlock, poolBlock, grownBlock, slot, (void *)(region + 8191)})
    {
        bRef32<void> ref;
        ref.Set(p);
        EXPECT_NE(ref.Offset, 0u);
        EXPECT_EQ(ref.Get(), p);
    }

    bDeleteSlotPool(slots);
    // Blocks are freed before their pool is destroyed, and the region goes back only after the
    // pool living in it is gone.
    bFree(grownBlock);
    bDestroyMemoryPool(6);
    bFree(poolBlock);
    bDestroyMemoryPool(5);
    bFree(region);
    bFree(mainBlock);
}

TEST(bRef32, LoaderFixesUpRecordsInPlaceAndStreamingMovesThem)
{
    // A "bundle buffer" of four records followed by room to move them.
    char *buffer = (char *)bMalloc(256, 0);
    std::memset(buffer, 0, 256);
    MarkerRecord *records = (MarkerRecord *)buffer;
    int owner = 0;
    int *ownerBlock = (int *)bMalloc(sizeof(int), 0);
    for (int i = 0; i < 4; i++)
    {
        records[i].NameHash = 100 + i;
        records[i].Next = i + 1 < 4 ? &records[i + 1] : nullptr;
        records[i].Owner.Set(ownerBlock);
    }
    int count = 0;
    for (MarkerRecord *m = records; m != nullptr; m = m->Next.Get())
        count++;
    EXPECT_EQ(count, 4);

    // Streaming moves the block by a delta and adjusts the references into it;
    // references to elsewhere stay.
    const ptrdiff_t delta = 128;
    std::memmove(buffer + delta, buffer, 4 * sizeof(MarkerRecord));
    MarkerRecord *moved = (MarkerRecord *)(buffer + delta);
    for (int i = 0; i < 4; i++)
    {
        // The range is where the records used to be, since the references still name the old
        // addresses. Next falls within those 64 bytes and shifts by 128, the last one stays null
        // and so ends the walk, and Owner points to another block and is kept.
        moved[i].Next.RelocateIfInside(buffer, 4 * sizeof(MarkerRecord), delta);
        moved[i].Owner.RelocateIfInside(buffer, 4 * sizeof(MarkerRecord), delta);
    }
    count = 0;
    for (MarkerRecord *m = moved; m != nullptr; m = m->Next.Get())
    {
        EXPECT_EQ(m->NameHash, 100u + count);
        EXPECT_EQ(m->Owner.Get(), ownerBlock);
        count++;
    }
    EXPECT_EQ(count, 4);
    // Relocate shifts without a range check, which brings the link back to the old copy. That copy
    // is still intact, because 64 bytes moved by 128 do not overlap.
    moved[0].Next.Relocate(-delta);
    EXPECT_EQ(moved[0].Next.Get(), &records[1]);
    (void)owner;
    bFree(ownerBlock);
    bFree(buffer);
}

TEST(bRef32DeathTest, AddressOutsideThePoolsStops)
{
    static int staticValue;
    bRef32<int> ref = {};
    // Neither static nor stack memory has an offset in the pools, so Set ends the process instead
    // of storing a value that could not be turned back.
    EXPECT_DEATH(ref.Set(&staticValue), "bRef32: address .* is not memory of the memory pools");
    int stackValue = 0;
    EXPECT_DEATH(ref.Set(&stackValue), "bRef32");
}

} // namespace

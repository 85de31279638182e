/*
 * Hands out equal-sized slots from preallocated blocks, using one free list threaded through the
 * unused slots themselves. The first block is the pool: it holds the free list and the counters
 * for the whole chain, while expansion blocks hang off NextBlock and only add memory. An
 * allocation pops the list, growing the pool first if it is empty and may expand; a free pushes
 * the slot back. Listed pools form a ring that the trim and the name search walk.
 */
#include "base/SlotPool.h"

#include "base/MemoryPool.h"
#include "base/bString.h"

#include <cstring>

// The list of every slot pool. The live word is 1 from static construction to
// program exit; pools made or deleted outside that time are simply not listed.
struct SlotPoolList
{
    int Live;
    SlotPool Head;
};
// Live is 0 before any constructor runs, so a pool created by an earlier static constructor stays
// unlisted instead of following null links.
static SlotPoolList gSlotPoolList = {0, {}};

struct SlotPoolListLifetime
{
    SlotPoolListLifetime()
    {
        gSlotPoolList.Head.Next = gSlotPoolList.Head.Prev = &gSlotPoolList.Head;
        gSlotPoolList.Live = 1;
    }
    ~SlotPoolListLifetime() { gSlotPoolList.Live = 0; }
};
static SlotPoolListLifetime gSlotPoolListLifetime;

// Allocates a block of count slots and threads its free list in address order,
// the last slot pointing at tail.
static SlotPool *NewBlock(int slotSize, int count, const char *name, int memoryFlags, SlotPoolEntry *tail)
{
    // A block must stay within what one bMalloc can hand out.
    if ((int64_t)count * slotSize > 0x70000000 - (int64_t)sizeof(SlotPool))
        return nullptr;
    SlotPool *block = (SlotPool *)bMalloc((int)sizeof(SlotPool) + count * slotSize, memoryFlags);
    if (block == nullptr)
        return nullptr;
    // Only the header is cleared; apart from the links, slot memory stays as bMalloc returned it.
    // The zeroed Next marks the block as unlisted, which bDeleteSlotPool relies on.
    std::memset(block, 0, sizeof(SlotPool));
    block->Name = name;
    block->Flags = SLOTPOOL_FLAGS_DEFAULT;
    block->MemoryFlags = memoryFlags;
    block->NumSlots = count;
    block->SlotSize = slotSize;
    block->TotalNumSlots = count;
    char *slots = (char *)block->GetSlots();
    for (int i = 0; i < count; i++)
        ((SlotPoolEntry *)(slots + i * slotSize))->Next =
            i + 1 < count ? (SlotPoolEntry *)(slots + (i + 1) * slotSize) : tail;
    block->FreeSlots = count > 0 ? (SlotPoolEntry *)slots : tail;
    return block;
}

SlotPool *bNewSlotPool(int slotSize, int count, const char *name, int memoryFlags)
{
    // The upper limit is tested before rounding so that slotSize + 7 cannot overflow; a size of 20
    // then becomes 24.
    if (slotSize <= 0 || slotSize > 0x70000000 || count < 0)
        return nullptr;
    slotSize = (slotSize + 7) & ~7;
    SlotPool *pool = NewBlock(slotSize, count, name, memoryFlags, nullptr);
    if (pool == nullptr)
        return nullptr;
    if (gSlotPoolList.Live == 1)
    {
        pool->Next = &gSlotPoolList.Head;
        pool->Prev = gSlotPoolList.Head.Prev;
        pool->Prev->Next = pool;
        gSlotPoolList.Head.Prev = pool;
    }
    return pool;
}

void bDeleteSlotPool(SlotPool *pool)
{
    if (pool == nullptr)
        return;
    if (gSlotPoolList.Live != 0 && pool->Next != nullptr)
    {
        pool->Prev->Next = pool->Next;
        pool->Next->Prev = pool->Prev;
    }
    if ((pool->Flags & SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE) && pool->NumAllocatedSlots != 0)
    {
        // Found for inspection in the debugger; leaks are not reported.
        volatile void *leaked = SlotPool::GetUsedSlot(pool, 0);
        (void)leaked;
    }
    SlotPool *block = pool;
    while (block != nullptr)
    {
        SlotPool *next = block->NextBlock;
        bFree(block);
        block = next;
    }
}

void *SlotPool::MallocSlot()
{
    // Growth is a quarter of the first block plus one: 100 slots gain 26 each time, and a pool of
    // 0 slots can still grow. If Expand gets no memory, the list stays empty and FastMalloc
    // returns null.
    if (FreeSlots == nullptr && (Flags & SLOTPOOL_FLAG_AUTO_EXPAND))
        Expand(this, NumSlots / 4 + 1);
    void *slot = FastMalloc();
    if (slot == nullptr)
        return nullptr;
    if (Flags & SLOTPOOL_FLAG_ZERO_ALLOCATED)
        std::memset(slot, 0, (size_t)SlotSize);
    return slot;
}

// Pops the head without expanding the pool or clearing the slot, whose first bytes still hold the
// old link.
void *SlotPool::FastMalloc()
{
    SlotPoolEntry *slot = FreeSlots;
    if (slot == nullptr)
        return nullptr;
    FreeSlots = slot->Next;
    NumAllocatedSlots++;
    if (NumAllocatedSlots > MostNumAllocatedSlots)
        MostNumAllocatedSlots = NumAllocatedSlots;
    return slot;
}

// The freed slot is the next one handed out, and the link overwrites its first 8 bytes at once.
void SlotPool::FreeSlot(void *slot)
{
    SlotPoolEntry *entry = (SlotPoolEntry *)slot;
    entry->Next = FreeSlots;
    FreeSlots = entry;
    NumAllocatedSlots--;
}

static inline bool BlockContains(const SlotPool *block, const void *p)
{
    const char *slots = (const char *)block->GetSlots();
    return (const char *)p >= slots && (const char *)p < slots + block->NumSlots * block->SlotSize;
}

// Slots are numbered along the chain: with 10 slots in the first block, the third slot of the next
// block is 10 + 2 = 12. A pointer into the middle of a slot gives that slot's number.
int SlotPool::GetSlotNumber(SlotPool *pool, const void *slot)
{
    if (pool == nullptr)
        return -1;
    int base = 0;
    for (SlotPool *block = pool; block != nullptr; block = block->NextBlock)
    {
        if (BlockContains(block, slot))
            return base + (int)(((const char *)slot - (const char *)block->GetSlots()) / block->SlotSize);
        base += block->NumSlots;
    }
    return -1;
}

static void *SlotAt(SlotPool *pool, int index)
{
    for (SlotPool *block = pool; block != nullptr; block = block->NextBlock)
    {
        if (index < block->NumSlots)
            return (char *)block->GetSlots() + index * block->SlotSize;
        index -= block->NumSlots;
    }
    return nullptr;
}

// Marks all slots as used, clears those on the free list, then counts the rest from 0 in
// slot-number order. With slots 0, 2 and 5 in use, n = 1 gives slot 2, and n = 3 gives null.
void *SlotPool::GetUsedSlot(SlotPool *pool, int n)
{
    if (pool == nullptr || pool->TotalNumSlots == 0)
        return nullptr;
    char *map = (char *)bMalloc(pool->TotalNumSlots, 0);
    std::memset(map, 1, (size_t)pool->TotalNumSlots);
    for (SlotPoolEntry *e = pool->FreeSlots; e != nullptr; e = e->Next)
    {
        int i = GetSlotNumber(pool, e);
        if (i >= 0)
            map[i] = 0;
    }
    void *found = nullptr;
    for (int i = 0; i < pool->TotalNumSlots; i++)
    {
        if (map[i] && n-- == 0)
        {
            found = SlotAt(pool, i);
            break;
        }
    }
    bFree(map);
    return found;
}

void SlotPool::Expand(SlotPool *pool, int n)
{
    if (n <= 0)
        return;
    // Passing the old free list as the tail joins both lists, so the new slots are handed out
    // before the older free ones.
    SlotPool *block = NewBlock(pool->SlotSize, n, pool->Name, pool->MemoryFlags, pool->FreeSlots);
    if (block == nullptr)
        return;
    block->Flags = pool->Flags;
    block->TotalNumSlots = 0;
    pool->FreeSlots = block->FreeSlots;
    block->FreeSlots = nullptr;
    SlotPool *last = pool;
    while (last->NextBlock != nullptr)
        last = last->NextBlock;
    last->NextBlock = block;
    pool->TotalNumSlots += n;
}

// Counts the free slots of every expansion block in its free-list word; the
// blocks whose slots are all free leave the free list and the chain.
void SlotPool::TrimExpansionBlocks(SlotPool *pool)
{
    if (pool == nullptr || pool->NextBlock == nullptr)
        return;
    // Each count starts at the block's slot count and drops by one per free slot found: 4 slots
    // with 3 free leave 1 and the block stays, while 0 means none is in use. The real free list
    // hangs off the first block.
    for (SlotPool *block = pool->NextBlock; block != nullptr; block = block->NextBlock)
        block->FreeSlots = (SlotPoolEntry *)(intptr_t)block->NumSlots;
    for (SlotPoolEntry *e = pool->FreeSlots; e != nullptr; e = e->Next)
    {
        for (SlotPool *block = pool->NextBlock; block != nullptr; block = block->NextBlock)
        {
            if (BlockContains(block, e))
            {
                block->FreeSlots = (SlotPoolEntry *)((intptr_t)block->FreeSlots - 1);
                break;
            }
        }
    }
    SlotPool *prev = pool;
    SlotPool *block = pool->NextBlock;
    while (block != nullptr)
    {
        SlotPool *next = block->NextBlock;
        if ((intptr_t)block->FreeSlots == 0)
        {
            // The links lie inside the block's own slots, so they must leave the list before
            // bFree. Walking by the address of each link removes entries at the head and in the
            // middle alike.
            SlotPoolEntry **link = &pool->FreeSlots;
            while (*link != nullptr)
            {
                if (BlockContains(block, *link))
                    *link = (*link)->Next;
                else
                    link = &(*link)->Next;
            }
            pool->TotalNumSlots -= block->NumSlots;
            prev->NextBlock = next;
            bFree(block);
        }
        else
            prev = block;
        block = next;
    }
    // The surviving blocks still hold counts, which must not remain as pointers.
    for (SlotPool *b = pool->NextBlock; b != nullptr; b = b->NextBlock)
        b->FreeSlots = nullptr;
}

void bTrimSlotPools()
{
    if (gSlotPoolList.Live == 0)
        return;
    for (SlotPool *pool = gSlotPoolList.Head.Next; pool != &gSlotPoolList.Head; pool = pool->Next)
        SlotPool::TrimExpansionBlocks(pool);
}

SlotPool *bFindSlotPool(const char *name)
{
    if (gSlotPoolList.Live == 0)
        return nullptr;
    // With duplicate names, the pool created first wins.
    for (SlotPool *pool = gSlotPoolList.Head.Next; pool != &gSlotPoolList.Head; pool = pool->Next)
        if (pool->Name != nullptr && bStrCompare(pool->Name, name) == 0)
            return pool;
    return nullptr;
}

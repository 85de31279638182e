// Named pools of equal slots with an intrusive free list. Every fixed-size object
// of the game comes from one; a pool may grow by expansion blocks.
//
// The header lives only in memory: on this 64-bit build it is 72 bytes (48 on the
// 32-bit original), and slot sizes round up to 8 (not 4) so that every slot can
// hold the free-list pointer and starts pointer-aligned.
#pragma once

#include <cstdint>

#define SLOTPOOL_FLAG_AUTO_EXPAND 1
#define SLOTPOOL_FLAG_ZERO_ALLOCATED 2
#define SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE 8
#define SLOTPOOL_FLAGS_DEFAULT 11

struct SlotPoolEntry
{
    SlotPoolEntry *Next;
};

struct SlotPool
{
    SlotPool *Next;       // global list of slot pools (first block only)
    SlotPool *Prev;
    SlotPool *NextBlock;  // next expansion block
    const char *Name;
    SlotPoolEntry *FreeSlots;
    int32_t Flags;
    int32_t NumAllocatedSlots;
    int32_t MostNumAllocatedSlots;
    int32_t MemoryFlags;
    int32_t NumSlots;     // slots in this block
    int32_t SlotSize;
    int32_t TotalNumSlots;

    void *GetSlots() const { return (char *)this + sizeof(SlotPool); }

    static void *Malloc(SlotPool *pool) { return pool->MallocSlot(); }
    static void Free(SlotPool *pool, void *slot) { pool->FreeSlot(slot); }
    static int GetSlotNumber(SlotPool *pool, const void *slot);
    static void *GetUsedSlot(SlotPool *pool, int n);
    static void Expand(SlotPool *pool, int n);
    static void TrimExpansionBlocks(SlotPool *pool);

    void *MallocSlot();
    void FreeSlot(void *slot);
    void *FastMalloc();

    bool IsFull() const { return NumAllocatedSlots == TotalNumSlots; }
    int CountFree() const { return TotalNumSlots - NumAllocatedSlots; }
    int CountTotal() const { return TotalNumSlots; }
    int CountAllocated() const { return NumAllocatedSlots; }
    void SetFlag(int flag) { Flags |= flag; }
    void ClearFlag(int flag) { Flags &= ~flag; }
};

static_assert(sizeof(SlotPool) == 72, "slot-pool header");

SlotPool *bNewSlotPool(int slotSize, int count, const char *name, int memoryFlags);
void bDeleteSlotPool(SlotPool *pool);
void bTrimSlotPools();

// The pool of the global list with this name, or null (for diagnosis).
SlotPool *bFindSlotPool(const char *name);

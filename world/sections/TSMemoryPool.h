#pragma once
// The track streamer's arena allocator ("Track Streaming"): one block of pool 0
// cut into 128-byte-aligned pieces described by a fixed store of 192 block
// descriptors, kept in address order. It serves memory pool 1 through the base
// library's allocator hook, so bMalloc(pool 1) and bFree of an arena address
// come here.

#include "base/MemoryPool.h"

#include <cstdint>

const int TS_MEMORY_BLOCKS = 192;
const int TS_MEMORY_ALIGNMENT = 128;
const int TS_MEMORY_POOL_NUMBER = 1;

struct TSMemoryBlock
{
    TSMemoryBlock *Next;
    TSMemoryBlock *Prev;
    uint8_t *Address;
    int32_t Size;
    int32_t Used;
};

// The placement of an allocation, as bits: the block is chosen by best fit,
// else the first fitting from the low end with low first, else the first
// fitting from the high end; it is placed at the chosen free block's start
// with low first, else at its end (top).
enum TSPlacement
{
    TS_PLACE_TOP = 0,        // first fitting free block from the high end, at its end
    TS_PLACE_LOW_FIRST = 1,  // first fitting free block from the low end, at its start
    TS_PLACE_BEST_FIT = 2,   // smallest fitting free block (first of equals)
};

struct TSMemoryPool
{
    int32_t PoolNumber;
    uint8_t Trace;
    int32_t AllocationCount;
    TSMemoryBlock *FreeDescriptors;  // singly linked through Next
    TSMemoryBlock Blocks;            // head of the address-ordered list of blocks
    TSMemoryBlock Store[TS_MEMORY_BLOCKS];
    MemoryPoolHook Hook;
    uint8_t *Start;
    int32_t Size;

    // Lays the pool over [memory, memory + size): one free block (the size is
    // cut down to a multiple of 128; the memory must be 128-aligned).
    void Init(void *memory, int size);
    // Makes the pool memory pool 1 of the base library, and takes it back.
    void InstallHook();
    void RemoveHook();

    // Takes bytes (rounded up to 128) by the placement; with an address, the
    // free block holding [address, address + bytes) and exactly there. Null when
    // nothing fits or no descriptor is left to split a block.
    void *Allocate(int bytes, const char *name, int placement, void *address);
    // Frees the block at the address (rounded down to 128); false when no used
    // block starts there.
    bool Free(void *address);

    int GetTotalFree() const;
    int GetLargestFree() const;
    int CountUsedBlocks() const;
    // The used block holding an address, or null.
    const TSMemoryBlock *FindUsedBlock(const void *address) const;
    bool Contains(const void *address) const;

  private:
    TSMemoryBlock *NewDescriptor();
    void FreeDescriptor(TSMemoryBlock *block);
};

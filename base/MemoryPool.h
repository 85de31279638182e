// The eight numbered memory pools of the game. Pool 0, "Main Pool", is a general
// heap that grows on demand; the other pools are created by their owners over a
// region of their own (usually a block of pool 0) or are handed to an external
// allocator through a hook. Every block carries a header in front of it, so
// bFree needs nothing but the pointer.
//
// Pool records live only in memory and use native pointers; on this 64-bit build
// the headers are larger than on the 32-bit original: a block header is 28 bytes
// (not 20) and a free-block header 24 bytes (not 16), which also makes 24 bytes the
// smallest free region and the smallest block. System memory comes from the
// pools' reserved address range (bSystemMemory.h), so bRef32 can name any block.
#pragma once

#include "base/MemoryPoolIndex.h"
#include "base/bBreak.h"
#include "base/core/SysCriticalSection.h"

#include <cstddef>
#include <cstdint>

// Allocation flags (the flags word of bMalloc).
#define MEMORY_POOL_MASK 7                // bits 0-2: pool number
#define ALLOC_LOW_END 0x8                 // carve from the low end of the lowest free block
#define ALLOC_BEST_FIT 0x10               // search every free block for the smallest remainder
#define ALLOC_ALIGN_SHIFT 8               // bits 8-18: alignment / 4 (0: 16 bytes)
#define ALLOC_FRONT_SHIFT 19              // bits 19-29: front bytes / 4
#define ALLOC_FIELD_MASK 0x7FF
#define ALLOC_ALIGN(bytes) ((((unsigned)(bytes) >> 2) & ALLOC_FIELD_MASK) << ALLOC_ALIGN_SHIFT)
#define ALLOC_FRONT(bytes) ((((unsigned)(bytes) >> 2) & ALLOC_FIELD_MASK) << ALLOC_FRONT_SHIFT)

#define NUM_MEMORY_POOLS 8
#define MEMORY_POOL_BLOCK_MARKER 0x22
#define MEMORY_POOL_FREE_MARKER 0x44443333u
#define MEMORY_POOL_MIN_SYSTEM_CHUNK 102400
#define MEMORY_POOL_LARGEST_MAIN_MALLOC 0x6300000
#define MEMORY_POOL_SPARE_CHUNKS 16
#define MEMORY_POOL_SPARE_BYTES (4 << 20)
#define MEMORY_POOL_SPARE_NEWEST_BYTES (64 << 20) // the newest spare chunk alone may exceed the bound up to this

// A header written at the start of every free region (24 bytes here, 16 on the
// 32-bit original). Packed so that blocks may start at any multiple of 4.
// The pool's address-ordered free list is its index (MemoryPoolIndex.h), not a
// chain through the blocks: a change to the list then never writes to the
// headers of other free blocks, which lie anywhere in memory. The two words of
// the header where the chain would run are written zero and keep the header,
// and so the smallest free region, at 24 bytes.
struct __attribute__((packed, aligned(4))) MemoryPoolFreeBlock
{
    uint64_t Unused[2];
    int32_t Size; // including this header
    uint32_t Marker;
};

// The header immediately in front of the pointer returned to the caller (28
// bytes here, 20 on the 32-bit original). The pool's list of live blocks is a
// table of their headers (MemoryPool::LiveTable) in place of a chain through
// them, so freeing a block touches no other block's header; the header keeps
// its place in that table where the chain's two links would be, and the leaf
// of the free-block index that held its neighbours when it was carved (where
// its free is likely to find them again without a search from the root).
struct __attribute__((packed, aligned(4))) MemoryPoolBlockHeader
{
    uint32_t LiveSlot;    // the block's entry in the pool's live-block table
    uint32_t IndexLeaf;   // a hint only: checked before it is used
    uint32_t Unused[2];
    uint8_t PoolNumber;
    uint8_t Marker;       // 0x22 while live, 0 once freed
    uint16_t OffsetBack;  // name area plus low-end alignment gap
    int32_t RawSize;      // the whole region taken from the free list
    int32_t RequestedSize;
};

#define MEMORY_POOL_HEADER_SIZE ((int)sizeof(MemoryPoolBlockHeader))
#define MEMORY_POOL_MIN_BLOCK ((int)sizeof(MemoryPoolFreeBlock))

static_assert(sizeof(MemoryPoolFreeBlock) == 24, "free-block header");
static_assert(sizeof(MemoryPoolBlockHeader) == 28, "block header");

// One region of system memory that a pool took to grow.
struct MemoryPoolSystemChunk
{
    MemoryPoolSystemChunk *Next;
    MemoryPoolSystemChunk *Prev;
    void *Memory;
    int32_t Size;
    int32_t HeadSize; // while spare: the size in the free-block header its start still holds (0: none)
    bool HeadFilled;  // while spare: that block's bytes behind its header still hold the free fill
    uint64_t FillEpoch; // the pool's FillEpoch when the chunk was taken
};

struct MemoryPool
{
    const char *Name;
    // The live blocks' headers; an entry with bit 0 set is an unused slot and
    // holds the next unused one (times 2, plus 1). LiveUsed slots are in use or
    // chained, FreeSlot is the first of the chain (UINT32_MAX: none).
    MemoryPoolBlockHeader **LiveTable;
    uint32_t LiveCapacity;
    uint32_t LiveUsed;
    uint32_t FreeSlot;
    MemoryPoolSystemChunk ChunkHead;    // system chunks
    int32_t NumLiveBlocks;
    int32_t NumTotalAllocations;
    int32_t TotalSize;
    int32_t AllocatedBytes;
    int32_t PeakAllocatedBytes;
    int32_t FreeBytes;
    int32_t LeastFreeBytes;
    uint8_t DebugFill;
    uint8_t Option;
    // Counts the frees and chunk carves made without the debug fill. While it
    // has not moved since a chunk was taken, every free byte of the chunk
    // holds 0xEE, so its first free block is known to hold the fill when the
    // chunk goes spare and is taken again.
    uint64_t FillEpoch;
    SysCriticalSection Lock;

    // Kept beside the lists so that no operation walks them: an index of the
    // free blocks (the walk's choice in logarithmic time) and the system
    // chunks by start address.
    MemoryPoolIndex Index;
    MemoryPoolSystemChunk **ChunkTable;  // open addressing; ChunkTableSize is a power of two
    uint32_t ChunkTableSize;
    uint32_t NumChunks;
    int32_t SmallestChunk;               // no smaller free block can be a whole chunk
    // Wholly free chunks the pool has given up (they count in no statistic,
    // list or free block) but keeps for its next growth, newest first, so a
    // block that empties its chunk and a request that needs one again cost no
    // trip through the system range. Bounded by MEMORY_POOL_SPARE_CHUNKS and
    // MEMORY_POOL_SPARE_BYTES, except for the newest (MEMORY_POOL_SPARE_NEWEST_BYTES).
    MemoryPoolSystemChunk SpareHead;
    int32_t NumSpareChunks;
    int64_t SpareBytes;
    // Where the index holds the entry of the chunk set aside last, while the
    // index has not changed shape since: a block that empties its chunk is
    // often followed by a request that takes the chunk straight back.
    MemoryPoolTreeCursor LastSpareEntry;
    const void *LastSpareChunk;
    uint32_t LastSpareChanges;

    void Init(void *memory, int size, const char *name);
    void Destroy();

    // Finds and carves a raw block of at least size bytes whose raw start plus
    // offset is a multiple of alignment; grows the pool when nothing fits. Returns
    // null only when the system memory is exhausted. *rawSize receives the size taken.
    void *FindBlock(int size, int alignment, int offset, bool lowEnd, bool bestFit, int *rawSize);

    // Returns a region to the free list, merging it with its neighbours.
    void AddFreeBlock(void *memory, int size);

    // Checks every free and live block header; stops the program on damage.
    void Verify(bool checkFill);

    int CountFree();
    int LargestFree();

    // The free blocks in address order (null after the last), and the header
    // of the live block in a slot of the live-block table (null for a slot
    // not in use). For inspection: callers hold no lock across calls.
    MemoryPoolFreeBlock *FirstFree();
    MemoryPoolFreeBlock *NextFree(const MemoryPoolFreeBlock *block);
    MemoryPoolBlockHeader *LiveBlockAt(uint32_t slot) const;
};

// Every operation of a pool takes its lock once, and the search, the carve,
// the merge and the return of a wholly free chunk cost time logarithmic in the
// number of free blocks (plus, for the first-fit walks, one step for each
// large enough block passed over because its alignment gap leaves too little
// or a rest of 1 to 23 bytes; for best fit, one step for each block within
// the alignment of the best rest). The block chosen is always the one the walk
// of the free list would choose.

// An external allocator that owns a pool number (the track streamer's pool 1).
struct MemoryPoolHook
{
    void *Context;
    void *Start;   // the address range the external allocator owns (read when the hook is installed)
    size_t Size;
    void *(*Alloc)(void *context, int size, const char *name, int line, int flags);
    void (*Free)(void *context, void *memory);
    int (*CountFree)(void *context);
    int (*LargestFree)(void *context);
};

// Process-wide settings of the pools.
struct MemoryPoolSettings
{
    int MinSystemChunk;         // 102400
    bool ReturnFreeChunks;      // give wholly free system chunks back at once
    int HeapCheckPeriod;        // verify the pool every n-th allocation and free; 0 off
    int BreakOnAllocation;      // allocation number at which to stop; -1 never
};
extern MemoryPoolSettings bMemoryPoolSettings;

void *bMalloc(int size, int flags);
void *bMallocTagged(int size, const char *name, int line, int flags);
void bFree(void *memory);

void bInitMainPool();
void bInitMemoryPool(int pool, void *memory, int size, const char *name);
void bDestroyMemoryPool(int pool);
void bAddMemoryToPool(int pool, void *memory, int size);
void bRemoveMemoryFromPool(int pool, void *memory, int size);
int bCountFreeMemory(int pool);
int bLargestMalloc(int pool);
void bVerifyMemoryPool(int pool);
void bSetAllocatorHook(int pool, MemoryPoolHook *hook);
void bSetMemoryPoolOption(int pool, bool on);
int bGetMallocCount();

// The pool object of a pool number, or null when that pool is not initialised.
MemoryPool *bGetMemoryPool(int pool);

// The size the caller asked for when the block was allocated (base pools only).
int bGetMallocSize(const void *memory);

// Tagged global new: memory from the process heap; the tag (a class name) is
// accepted and not stored. The matching delete runs when a constructor fails.
void *operator new(size_t size, const char *tag);
void *operator new[](size_t size, const char *tag);
void operator delete(void *memory, const char *tag);
void operator delete[](void *memory, const char *tag);
void operator delete(void *memory, const char *tag, int line);

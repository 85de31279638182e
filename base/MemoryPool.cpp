#include "base/MemoryPool.h"

#include "base/bString.h"
#include "base/bSystemMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

MemoryPoolSettings bMemoryPoolSettings = {MEMORY_POOL_MIN_SYSTEM_CHUNK, true, 0, -1};

// The pool objects live in raw static storage (no constructor), so a pool used
// from another file's static constructor is never wiped by a late constructor.
alignas(MemoryPool) static unsigned char gPoolStorage[NUM_MEMORY_POOLS][sizeof(MemoryPool)];
static MemoryPool *gPools[NUM_MEMORY_POOLS];
static MemoryPoolHook *gHooks[NUM_MEMORY_POOLS];
// The span of every hook's address range together (empty without hooks), so
// that bFree of a pool block asks the hooks nothing.
static uintptr_t gHookSpanStart = UINTPTR_MAX;
static uintptr_t gHookSpanEnd = 0;
static std::atomic<int> gMallocCount;
static bool gFillDamaged;

static inline MemoryPool *PoolObject(int n)
{
    return (MemoryPool *)gPoolStorage[n];
}

static inline int AlignPad(uintptr_t address, int alignment)
{
    return (int)((uintptr_t)(alignment - (int)(address & (uintptr_t)(alignment - 1))) & (uintptr_t)(alignment - 1));
}

// Free bytes and least free bytes follow from the total and the allocated and
// peak counts; every change of those ends here.
static inline void RecountFree(MemoryPool *pool)
{
    pool->FreeBytes = pool->TotalSize - pool->AllocatedBytes;
    pool->LeastFreeBytes = pool->TotalSize - pool->PeakAllocatedBytes;
}

static void Fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void Fail(const char *format, ...)
{
    char message[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    bBreak(message);
}

void MemoryPool::Init(void *memory, int size, const char *name)
{
    // A region too small for a free-block header cannot be used at all.
    if (memory == nullptr || size < MEMORY_POOL_MIN_BLOCK)
        size = 0;
    std::memset((void *)this, 0, sizeof(*this));
    FreeSlot = UINT32_MAX;
    ChunkHead.Next = ChunkHead.Prev = &ChunkHead;
    SpareHead.Next = SpareHead.Prev = &SpareHead;
    Lock.Init();
    DebugFill = 1;
    Option = 1;
    Name = name;
    TotalSize = size;
    FreeBytes = size;
    LeastFreeBytes = size;
    if (size > 0)
        AddFreeBlock(memory, size);
}

// Writes the header of a free block.
static inline void MarkFree(MemoryPoolFreeBlock *b, int size)
{
    b->Unused[0] = b->Unused[1] = 0;
    b->Size = size;
    b->Marker = MEMORY_POOL_FREE_MARKER;
}

// The system chunks by start address: open addressing with linear probing.
static inline uint32_t ChunkHome(const void *memory, uint32_t tableSize)
{
    return (uint32_t)(((uint64_t)(uintptr_t)memory * 0x9E3779B97F4A7C15ull) >> 32) & (tableSize - 1);
}

// Makes room for one more chunk in the table; false when the heap refuses.
static bool ReserveChunkSlot(MemoryPool *pool)
{
    if ((pool->NumChunks + 1) * 2 <= pool->ChunkTableSize)
        return true;
    uint32_t size = pool->ChunkTableSize < 16 ? 16 : pool->ChunkTableSize * 2;
    MemoryPoolSystemChunk **table = (MemoryPoolSystemChunk **)std::calloc(size, sizeof(*table));
    if (table == nullptr)
        return false;
    for (uint32_t i = 0; i < pool->ChunkTableSize; i++)
    {
        MemoryPoolSystemChunk *c = pool->ChunkTable[i];
        if (c == nullptr)
            continue;
        uint32_t slot = ChunkHome(c->Memory, size);
        while (table[slot] != nullptr)
            slot = (slot + 1) & (size - 1);
        table[slot] = c;
    }
    std::free(pool->ChunkTable);
    pool->ChunkTable = table;
    pool->ChunkTableSize = size;
    return true;
}

static uint32_t FindChunkSlot(const MemoryPool *pool, const void *memory)
{
    if (pool->NumChunks == 0)
        return UINT32_MAX;
    uint32_t mask = pool->ChunkTableSize - 1;
    for (uint32_t slot = ChunkHome(memory, pool->ChunkTableSize);; slot = (slot + 1) & mask)
    {
        MemoryPoolSystemChunk *c = pool->ChunkTable[slot];
        if (c == nullptr)
            return UINT32_MAX;
        if (c->Memory == memory)
            return slot;
    }
}

// Empties a slot and moves later entries of its probe run back into the gap.
static void ClearChunkSlot(MemoryPool *pool, uint32_t slot)
{
    uint32_t mask = pool->ChunkTableSize - 1;
    uint32_t gap = slot;
    for (uint32_t j = (slot + 1) & mask; pool->ChunkTable[j] != nullptr; j = (j + 1) & mask)
    {
        uint32_t home = ChunkHome(pool->ChunkTable[j]->Memory, pool->ChunkTableSize);
        // The entry may fill the gap when its home does not lie after the gap (cyclically) up to j.
        if (((j - home) & mask) >= ((j - gap) & mask))
        {
            pool->ChunkTable[gap] = pool->ChunkTable[j];
            gap = j;
        }
    }
    pool->ChunkTable[gap] = nullptr;
}

static inline void LinkChunk(MemoryPoolSystemChunk *head, MemoryPoolSystemChunk *c, bool atTail)
{
    MemoryPoolSystemChunk *before = atTail ? head : head->Next;
    c->Next = before;
    c->Prev = before->Prev;
    before->Prev->Next = c;
    before->Prev = c;
}

static inline void UnlinkChunk(MemoryPoolSystemChunk *c)
{
    c->Prev->Next = c->Next;
    c->Next->Prev = c->Prev;
}

// Unlinks a chunk's record and hands the chunk and the record back.
static void ReleaseChunk(MemoryPool *pool, MemoryPoolSystemChunk *c)
{
    uint32_t slot = FindChunkSlot(pool, c->Memory);
    if (slot != UINT32_MAX)
        ClearChunkSlot(pool, slot);
    pool->NumChunks--;
    UnlinkChunk(c);
    bSystemFree(c->Memory, (size_t)c->Size);
    std::free(c);
}

// Hands a spare chunk back to the system; its entry leaves the index unless
// the whole index is about to go.
static void ReleaseSpareChunk(MemoryPool *pool, MemoryPoolSystemChunk *c, bool eraseEntry)
{
    if (eraseEntry)
    {
        MemoryPoolTreeCursor at = pool->Index.LowerBound(c->Memory);
        if (at.Node != 0 && pool->Index.BlockAt(at) == c->Memory && pool->Index.SizeAt(at) == 0)
            pool->Index.Erase(at);
    }
    pool->NumSpareChunks--;
    pool->SpareBytes -= c->Size;
    ReleaseChunk(pool, c);
}

// Sets a wholly free chunk aside for the pool's next growth; the oldest spare
// chunks go back to the system beyond the bound. The newest stays even when it
// alone is beyond the bound in bytes (up to a bound of its own), so that one
// large block freed and asked for again, a bundle loaded once more, costs no
// trip through the system. The chunk keeps its entry in the chunk table (no
// free block can start at it while it is spare).
static void KeepSpareChunk(MemoryPool *pool, MemoryPoolSystemChunk *c)
{
    UnlinkChunk(c);
    LinkChunk(&pool->SpareHead, c, false);
    pool->NumSpareChunks++;
    pool->SpareBytes += c->Size;
    while (pool->NumSpareChunks > MEMORY_POOL_SPARE_CHUNKS || pool->SpareBytes > MEMORY_POOL_SPARE_BYTES)
    {
        if (pool->NumSpareChunks == 1 && c->Size <= MEMORY_POOL_SPARE_NEWEST_BYTES)
            break;
        ReleaseSpareChunk(pool, pool->SpareHead.Prev, true);
    }
}

// Takes back the newest spare chunk of want bytes, else the smallest of up to
// twice that; null when none suits.
static MemoryPoolSystemChunk *TakeSpareChunk(MemoryPool *pool, int64_t want)
{
    MemoryPoolSystemChunk *best = nullptr;
    for (MemoryPoolSystemChunk *c = pool->SpareHead.Next; c != &pool->SpareHead; c = c->Next)
    {
        if (c->Size < want || c->Size / 2 > want)
            continue;
        if (c->Size == want)
        {
            best = c;
            break;
        }
        if (best == nullptr || c->Size < best->Size)
            best = c;
    }
    if (best == nullptr)
        return nullptr;
    UnlinkChunk(best);
    pool->NumSpareChunks--;
    pool->SpareBytes -= best->Size;
    return best;
}

// Gives the spare chunks back to the system.
static void ReleaseSpareChunks(MemoryPool *pool, bool eraseEntries)
{
    while (pool->SpareHead.Next != &pool->SpareHead)
        ReleaseSpareChunk(pool, pool->SpareHead.Next, eraseEntries);
}

// Returns every system chunk to the system and drops the index and the chunk
// table; callers drop or empty the free list too.
static void ReleaseSystemChunks(MemoryPool *pool)
{
    ReleaseSpareChunks(pool, false);
    pool->LastSpareChunk = nullptr;
    while (pool->ChunkHead.Next != &pool->ChunkHead)
        ReleaseChunk(pool, pool->ChunkHead.Next);
    std::free(pool->ChunkTable);
    pool->ChunkTable = nullptr;
    pool->ChunkTableSize = 0;
    pool->NumChunks = 0;
    pool->SmallestChunk = 0;
    pool->Index.Release();
}

// Drops the live-block table.
static void ReleaseLiveTable(MemoryPool *pool)
{
    std::free(pool->LiveTable);
    pool->LiveTable = nullptr;
    pool->LiveCapacity = pool->LiveUsed = 0;
    pool->FreeSlot = UINT32_MAX;
}

void MemoryPool::Destroy()
{
    Lock.Enter();
    ReleaseSystemChunks(this);
    ReleaseLiveTable(this);
    Lock.Leave();
    Lock.Delete();
}

// Inserts a region into the free list and its index, merging it with the free
// blocks on either side, fills what became free and gives back a system chunk
// that became wholly free. leafHint names a leaf of the index that may hold the
// region's neighbours (0: none). Called with the pool lock held.
static void AddFreeLocked(MemoryPool *pool, void *memory, int size, uint32_t leafHint = 0)
{
    if (size == 0)
        return;
    MemoryPoolIndex &index = pool->Index;
    if (!index.Reserve())
    {
        Fail("MemoryPool: no memory left to index a free block of pool \"%s\"", pool->Name ? pool->Name : "");
        return;
    }
    MemoryPoolFreeBlock *r = (MemoryPoolFreeBlock *)memory;
    MemoryPoolTreeCursor above = index.LowerBoundFrom(leafHint, r);
    MemoryPoolTreeCursor below = index.Previous(above);
    MemoryPoolFreeBlock *prev = below.Node != 0 ? index.BlockAt(below) : nullptr;
    MemoryPoolFreeBlock *next = above.Node != 0 ? index.BlockAt(above) : nullptr;
    // The sizes come from the index: a neighbour's header is written only when
    // it absorbs the region, and never read.
    const int prevSize = below.Node != 0 ? index.SizeAt(below) : 0;
    const int nextSize = above.Node != 0 ? index.SizeAt(above) : 0;
    // A region that overlaps a free block was never the pool's to take back.
    if ((below.Node != 0 && (char *)prev + prevSize > (char *)r) || (above.Node != 0 && (char *)r + size > (char *)next))
    {
        Fail("MemoryPool: region %p of %d bytes overlaps free memory of pool \"%s\"", memory, size,
             pool->Name ? pool->Name : "");
        return;
    }
    const bool joinNext = above.Node != 0 && (char *)r + size == (char *)next;
    const bool joinPrev = below.Node != 0 && (char *)prev + prevSize == (char *)r;
    MemoryPoolFreeBlock *result = joinPrev ? prev : r;
    const int64_t total = (int64_t)size + (joinPrev ? prevSize : 0) + (joinNext ? nextSize : 0);

    // A chunk that the merge makes whole again leaves the pool at once: the
    // blocks it absorbs leave the free list, and the region never enters it.
    // What the chunk holds is no longer the pool's, so it is not filled. The
    // chunk is kept spare, its start left in the index as an entry of no
    // size, which no search takes and no walk of the free list shows.
    if (bMemoryPoolSettings.ReturnFreeChunks && pool->NumChunks != 0 && total >= pool->SmallestChunk)
    {
        uint32_t slot = FindChunkSlot(pool, result);
        MemoryPoolSystemChunk *c = slot != UINT32_MAX ? pool->ChunkTable[slot] : nullptr;
        if (c != nullptr && c->Size == total)
        {
            MemoryPoolTreeCursor entry = below;
            if (joinPrev)
            {
                index.Set(below, prev, 0);
                // An erasure may move the entries left in its node into a neighbour's.
                if (joinNext)
                {
                    index.Erase(above);
                    entry = index.LowerBound(prev);
                }
            }
            else if (joinNext)
            {
                index.Set(above, r, 0);
                entry = above;
            }
            else
                entry = index.InsertAt(above, r, 0);
            pool->LastSpareEntry = entry;
            pool->LastSpareChunk = result;
            pool->LastSpareChanges = index.ByAddress.Changes;
            pool->TotalSize -= c->Size;
            RecountFree(pool);
            // The chunk's start keeps the header of the block that absorbed the region.
            c->HeadSize = joinPrev ? prevSize : 0;
            c->HeadFilled = joinPrev && c->FillEpoch == pool->FillEpoch;
            KeepSpareChunk(pool, c);
            return;
        }
    }

    char *fillStart = (char *)(r + 1);
    char *fillEnd = (char *)memory + size;
    // The free-block header is written after the index work: the previous
    // block's header is seldom in the cache, and its store, when last, waits
    // for its line while the next operation goes on rather than holding up
    // the stores of the index behind it.
    if (joinPrev)
    {
        // The previous block absorbs the region (and the next block with it).
        if (joinNext)
            fillEnd += sizeof(MemoryPoolFreeBlock);
        fillStart = (char *)memory;
        index.Set(below, prev, (int)total);
        if (joinNext)
            index.Erase(above);
        prev->Size = (int)total;
    }
    else
    {
        if (joinNext)
        {
            fillEnd += sizeof(MemoryPoolFreeBlock);
            index.Set(above, r, (int)total);
        }
        else
            index.InsertAt(above, r, size);
        MarkFree(r, (int)total);
    }

    if (pool->DebugFill)
        std::memset(fillStart, 0xEE, (size_t)(fillEnd - fillStart));
    else
        pool->FillEpoch++;
}

void MemoryPool::AddFreeBlock(void *memory, int size)
{
    SysCriticalSectionLock guard(&Lock);
    AddFreeLocked(this, memory, size);
}

// Takes a system chunk big enough for a request of size bytes at this
// alignment, a spare one when one suits, and lists it; the caller enters it in
// the free list. False when the system has no memory. *parked is set when the
// chunk was spare, so that its start is still in the index (with no size), and
// *headSize to the size of the free-block header its start still holds (0: none)
// and *filledSize to the size of that block when its bytes still hold the free
// fill (0: not known).
static bool GrowPool(MemoryPool *pool, int size, int alignment, char **memoryOut, int *sizeOut, bool *parked,
                     int *headSize, int *filledSize)
{
    int64_t want = (int64_t)size + alignment + MEMORY_POOL_MIN_BLOCK;
    if (want < bMemoryPoolSettings.MinSystemChunk)
        want = bMemoryPoolSettings.MinSystemChunk;
    if (want > 0x7FFF0000)
        return false;
    // The bookkeeping of the new chunk must not fail once it is in the free list.
    if (!pool->Index.Reserve() || !ReserveChunkSlot(pool))
        return false;
    MemoryPoolSystemChunk *spare = TakeSpareChunk(pool, want);
    if (spare != nullptr)
    {
        pool->TotalSize += spare->Size;
        RecountFree(pool);
        LinkChunk(&pool->ChunkHead, spare, true);
        *memoryOut = (char *)spare->Memory;
        *sizeOut = spare->Size;
        *parked = true;
        *headSize = spare->HeadSize;
        *filledSize = spare->HeadFilled ? spare->HeadSize : 0;
        spare->FillEpoch = pool->FillEpoch;
        return true;
    }
    size_t chunkSize = (size_t)want;
    void *memory = bSystemAlloc(&chunkSize);
    if (memory == nullptr && pool->NumSpareChunks != 0)
    {
        // The spare chunks may be what keeps the system range from granting this one.
        ReleaseSpareChunks(pool, true);
        chunkSize = (size_t)want;
        memory = bSystemAlloc(&chunkSize);
    }
    if (memory == nullptr)
        return false;
    MemoryPoolSystemChunk *record = (MemoryPoolSystemChunk *)std::malloc(sizeof(MemoryPoolSystemChunk));
    if (record == nullptr || chunkSize > 0x7FFF0000)
    {
        std::free(record);
        bSystemFree(memory, chunkSize);
        return false;
    }
    pool->TotalSize += (int)chunkSize;
    RecountFree(pool);
    record->Memory = memory;
    record->Size = (int)chunkSize;
    record->HeadSize = 0;
    record->HeadFilled = false;
    record->FillEpoch = pool->FillEpoch;
    LinkChunk(&pool->ChunkHead, record, true);
    uint32_t slot = ChunkHome(memory, pool->ChunkTableSize);
    while (pool->ChunkTable[slot] != nullptr)
        slot = (slot + 1) & (pool->ChunkTableSize - 1);
    pool->ChunkTable[slot] = record;
    if (pool->NumChunks == 0 || record->Size < pool->SmallestChunk)
        pool->SmallestChunk = record->Size;
    pool->NumChunks++;
    *memoryOut = (char *)memory;
    *sizeOut = (int)chunkSize;
    *parked = false;
    *headSize = 0;
    *filledSize = 0;
    return true;
}

// The alignment gap of a block carved from free block b (of bsize bytes): from
// the start of b for the low end, from its end for the high end.
static inline int PadFor(const MemoryPoolFreeBlock *b, int32_t bsize, int size, int alignment, int offset, bool lowEnd)
{
    if (lowEnd)
        return AlignPad((uintptr_t)b + (uintptr_t)offset, alignment);
    return (int)(((uintptr_t)b + (uintptr_t)bsize - (uintptr_t)size + (uintptr_t)offset) & (uintptr_t)(alignment - 1));
}

// A block may be carved when it fits exactly or leaves room for a free block.
static inline bool RestAllowed(int64_t remainder)
{
    return remainder == 0 || remainder >= MEMORY_POOL_MIN_BLOCK;
}

// The free block the address-ordered walk would take, or none. First fit takes
// the first acceptable block met from the chosen end; only blocks of at least
// size bytes can be acceptable, and the index finds them in address order.
// Best fit takes the smallest rest, a tie going to the block met first; since
// the rest of a block of s bytes is at least s - size - (alignment - 1), the
// blocks are visited by size until no larger one can win or tie.
static MemoryPoolTreeCursor ChooseBlock(MemoryPool *pool, int size, int alignment, int offset, bool lowEnd,
                                        bool bestFit, int *padOut)
{
    MemoryPoolIndex &index = pool->Index;
    if (!bestFit)
    {
        MemoryPoolAddressTree &tree = index.ByAddress;
        MemoryPoolTreeCursor c = lowEnd ? tree.FirstAtLeast(0, size) : tree.LastAtLeast(UINT64_MAX, size);
        while (c.Node != 0)
        {
            MemoryPoolFreeBlock *b = index.BlockAt(c);
            int32_t bsize = index.SizeAt(c);
            int pad = PadFor(b, bsize, size, alignment, offset, lowEnd);
            if (RestAllowed((int64_t)bsize - pad - size))
            {
                *padOut = pad;
                return c;
            }
            c = lowEnd ? tree.NextAtLeast(c, size) : tree.PreviousAtLeast(c, size);
        }
        return c;
    }

    if (!index.EnableSizeTree())
        return MemoryPoolTreeCursor{0, 0};
    MemoryPoolSizeTree &bySize = index.BySize;
    MemoryPoolFreeBlock *best = nullptr;
    int64_t bestRemainder = 0x7FFFFFFF;
    for (MemoryPoolTreeCursor c = bySize.LowerBound(MemoryPoolSizeKey(size, nullptr)); c.Node != 0;
         c = bySize.Next(c))
    {
        int32_t bsize = bySize.SizeAt(c);
        if ((int64_t)bsize - size - (alignment - 1) > bestRemainder)
            break;
        MemoryPoolFreeBlock *b = (MemoryPoolFreeBlock *)(uintptr_t)(uint64_t)bySize.KeyAt(c);
        int pad = PadFor(b, bsize, size, alignment, offset, lowEnd);
        int64_t remainder = (int64_t)bsize - pad - size;
        if (!RestAllowed(remainder))
            continue;
        bool metFirst = best != nullptr && (lowEnd ? b < best : b > best);
        if (remainder < bestRemainder || (remainder == bestRemainder && metFirst))
        {
            best = b;
            bestRemainder = remainder;
            *padOut = pad;
        }
    }
    return best != nullptr ? index.LowerBound(best) : MemoryPoolTreeCursor{0, 0};
}

// Fills a chunk just taken by the pool as entering it in the free list and
// carving the block [carved, carved + size) from it would: 0xEE behind the
// chunk's free-block header, then 0xAA over the block; each byte written once.
// The first filledSize bytes of the chunk already hold what the fill would
// write (a spare chunk's first free block, untouched since it was free) and
// are not written again.
static void FillNewChunk(char *chunk, int chunkSize, char *carved, int size, int filledSize)
{
    char *start = chunk + sizeof(MemoryPoolFreeBlock);
    char *end = chunk + chunkSize;
    char *cutStart = carved > start ? carved : start;
    char *cutEnd = carved + size;
    if (cutStart < cutEnd)
    {
        char *from = chunk + filledSize > start ? chunk + filledSize : start;
        if (from < cutStart)
            std::memset(from, 0xEE, (size_t)(cutStart - from));
        std::memset(cutEnd, 0xEE, (size_t)(end - cutEnd));
    }
    else
        std::memset(start, 0xEE, (size_t)(end - start));
    std::memset(carved, 0xAA, (size_t)size);
}

// Carves the block from a chunk the pool has just taken, as the walk would
// after entering the chunk in the free list: nothing there was acceptable
// before, and the system range keeps a page between any two chunks, so the
// chunk stays a free block of its own and is the only acceptable one. The
// rest of the chunk enters the index at once with its final size. Returns
// null when the chunk does not take the block (it always does, being sized
// for it), after entering the chunk whole. *leaf receives the index leaf that
// holds the block's neighbour.
static char *CarveNewChunk(MemoryPool *pool, char *chunk, int chunkSize, bool parked, int headSize, int filledSize,
                           int size, int alignment, int offset, bool lowEnd, int *carvedSize, uint32_t *leaf)
{
    MemoryPoolIndex &index = pool->Index;
    MemoryPoolTreeCursor at = pool->LastSpareEntry;
    if (!parked || chunk != pool->LastSpareChunk || index.ByAddress.Changes != pool->LastSpareChanges ||
        index.BlockAt(at) != (MemoryPoolFreeBlock *)chunk || index.SizeAt(at) != 0)
        at = index.LowerBound(chunk);
    pool->LastSpareChunk = nullptr;
    const int pad = PadFor((MemoryPoolFreeBlock *)chunk, chunkSize, size, alignment, offset, lowEnd);
    if (!RestAllowed((int64_t)chunkSize - pad - size))
    {
        MarkFree((MemoryPoolFreeBlock *)chunk, chunkSize);
        if (parked)
            index.Set(at, (MemoryPoolFreeBlock *)chunk, chunkSize);
        else
            index.InsertAt(at, (MemoryPoolFreeBlock *)chunk, chunkSize);
        if (pool->DebugFill)
            std::memset(chunk + sizeof(MemoryPoolFreeBlock), 0xEE, (size_t)chunkSize - sizeof(MemoryPoolFreeBlock));
        else
            pool->FillEpoch++;
        return nullptr;
    }
    size += pad;
    char *result = lowEnd ? chunk : chunk + chunkSize - size;
    if (pool->DebugFill)
        FillNewChunk(chunk, chunkSize, result, size, filledSize);
    else
        pool->FillEpoch++;
    const int restSize = chunkSize - size;
    MemoryPoolFreeBlock *rest = (MemoryPoolFreeBlock *)(lowEnd ? chunk + size : chunk);
    if (restSize > 0)
    {
        // A spare chunk carved as it was last time still holds the rest's
        // header: the write, to memory long out of the cache, is saved.
        if (rest != (MemoryPoolFreeBlock *)chunk || headSize != restSize)
            MarkFree(rest, restSize);
        if (parked)
            index.Set(at, rest, restSize);
        else
            at = index.InsertAt(at, rest, restSize);
    }
    else if (parked)
        index.Erase(at);
    *leaf = at.Node;
    *carvedSize = size;
    return result;
}

// FindBlock with the pool lock held. *leafHint (when asked for) receives the
// index leaf where the block's neighbours stood when it was carved, for its free.
static void *FindLocked(MemoryPool *pool, int size, int alignment, int offset, bool lowEnd, bool bestFit,
                        int *rawSize, uint32_t *leafHint = nullptr)
{
    size = (size + 3) & ~3;
    if (size < MEMORY_POOL_MIN_BLOCK)
        size = MEMORY_POOL_MIN_BLOCK;

    MemoryPoolIndex &index = pool->Index;
    MemoryPoolTreeCursor c;
    int pad = 0;
    char *result = nullptr;
    uint32_t leaf = 0;
    for (;;)
    {
        if (!index.Reserve())
            return nullptr;
        c = ChooseBlock(pool, size, alignment, offset, lowEnd, bestFit, &pad);
        if (c.Node != 0)
            break;
        char *chunk;
        int chunkSize;
        bool parked;
        int headSize;
        int filledSize;
        if (!GrowPool(pool, size, alignment, &chunk, &chunkSize, &parked, &headSize, &filledSize))
            return nullptr;
        result = CarveNewChunk(pool, chunk, chunkSize, parked, headSize, filledSize, size, alignment, offset, lowEnd,
                               &size, &leaf);
        if (result != nullptr)
            break;
    }

    if (result == nullptr)
    {
        MemoryPoolFreeBlock *best = index.BlockAt(c);
        int32_t bsize = index.SizeAt(c);
        leaf = c.Node;
        size += pad;
        result = lowEnd ? (char *)best : (char *)best + bsize - size;
        // The header of the free block that keeps the rest lies anywhere in
        // the pool and is seldom in the cache: it is written after the index
        // work, as the new block's header is, so that the stores waiting for
        // those lines come last.
        if (lowEnd)
        {
            if (bsize > size)
            {
                MemoryPoolFreeBlock *rest = (MemoryPoolFreeBlock *)((char *)best + size);
                index.Set(c, rest, bsize - size);
                MarkFree(rest, bsize - size);
            }
            else
                index.Erase(c);
        }
        else
        {
            bsize -= size;
            if (bsize == 0)
                index.Erase(c);
            else
                index.Set(c, best, bsize);
            best->Size = bsize;
        }
        if (pool->DebugFill)
            std::memset(result, 0xAA, (size_t)size);
    }

    pool->NumLiveBlocks++;
    pool->NumTotalAllocations++;
    pool->AllocatedBytes += size;
    if (pool->AllocatedBytes > pool->PeakAllocatedBytes)
        pool->PeakAllocatedBytes = pool->AllocatedBytes;
    RecountFree(pool);
    *rawSize = size;
    if (leafHint != nullptr)
        *leafHint = leaf;
    return result;
}

void *MemoryPool::FindBlock(int size, int alignment, int offset, bool lowEnd, bool bestFit, int *rawSize)
{
    SysCriticalSectionLock guard(&Lock);
    return FindLocked(this, size, alignment, offset, lowEnd, bestFit, rawSize);
}

static inline bool SlotInUse(const MemoryPoolBlockHeader *entry)
{
    return ((uintptr_t)entry & 1) == 0;
}

MemoryPoolBlockHeader *MemoryPool::LiveBlockAt(uint32_t slot) const
{
    return slot < LiveUsed && SlotInUse(LiveTable[slot]) ? LiveTable[slot] : nullptr;
}

// Puts the live blocks in raw address order at the start of the live-block
// table, so that a damaged pool can be read block by block in the debugger.
// Called with the pool lock held, only for headers already checked.
static void SortLiveTable(MemoryPool *pool)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < pool->LiveUsed; i++)
        if (SlotInUse(pool->LiveTable[i]))
            pool->LiveTable[n++] = pool->LiveTable[i];
    std::sort(pool->LiveTable, pool->LiveTable + n, [](const MemoryPoolBlockHeader *a, const MemoryPoolBlockHeader *b) {
        return (const char *)a - a->OffsetBack < (const char *)b - b->OffsetBack;
    });
    for (uint32_t i = 0; i < n; i++)
        pool->LiveTable[i]->LiveSlot = i;
    pool->LiveUsed = n;
    pool->FreeSlot = UINT32_MAX;
}

void MemoryPool::Verify(bool checkFill)
{
    SysCriticalSectionLock guard(&Lock);
    const char *fault = Index.Check();
    if (fault != nullptr)
    {
        Fail("MemoryPool::Verify: %s in pool \"%s\"", fault, Name ? Name : "");
        return;
    }
    // The live blocks first: the table is sorted for inspection only once
    // every header in it is known to be sound.
    for (uint32_t i = 0; i < LiveUsed; i++)
    {
        MemoryPoolBlockHeader *h = LiveTable[i];
        if (!SlotInUse(h))
            continue;
        if (!bIsPointerAccessible(h) || h->Marker != MEMORY_POOL_BLOCK_MARKER || h->LiveSlot != i)
        {
            Fail("MemoryPool::Verify: header of block %p is damaged (marker 0x%02x)", h + 1,
                 bIsPointerAccessible(h) ? h->Marker : 0);
            return;
        }
    }
    int spareEntries = 0;
    for (MemoryPoolTreeCursor c = Index.LowerBound(nullptr); c.Node != 0; c = Index.Next(c))
    {
        MemoryPoolFreeBlock *b = Index.BlockAt(c);
        if (Index.SizeAt(c) == 0)
        {
            spareEntries++;
            continue;
        }
        if (!bIsPointerAccessible(b) || b->Marker != MEMORY_POOL_FREE_MARKER || b->Size != Index.SizeAt(c))
        {
            SortLiveTable(this);
            Fail("MemoryPool::Verify: free block %p is damaged (size %d)", b, bIsPointerAccessible(b) ? b->Size : 0);
            return;
        }
        if (checkFill && DebugFill && !gFillDamaged)
        {
            const unsigned char *p = (const unsigned char *)(b + 1);
            const unsigned char *end = (const unsigned char *)b + b->Size;
            for (; p < end; p++)
            {
                if (*p != 0xEE)
                {
                    gFillDamaged = true;
                    SortLiveTable(this);
                    Fail("MemoryPool::Verify: free memory at %p was written after it was freed (byte 0x%02x)", p, *p);
                    return;
                }
            }
        }
    }
    // Each spare chunk keeps exactly one entry, of no size, at its start.
    if (spareEntries != NumSpareChunks)
        Fail("MemoryPool::Verify: the free-block index holds %d entries for %d spare chunks in pool \"%s\"",
             spareEntries, NumSpareChunks, Name ? Name : "");
}

// The first free block from c on, passing over the entries of spare chunks.
static MemoryPoolFreeBlock *FreeBlockFrom(const MemoryPoolIndex &index, MemoryPoolTreeCursor c)
{
    while (c.Node != 0 && index.SizeAt(c) == 0)
        c = index.Next(c);
    return c.Node != 0 ? index.BlockAt(c) : nullptr;
}

MemoryPoolFreeBlock *MemoryPool::FirstFree()
{
    SysCriticalSectionLock guard(&Lock);
    return FreeBlockFrom(Index, Index.LowerBound(nullptr));
}

MemoryPoolFreeBlock *MemoryPool::NextFree(const MemoryPoolFreeBlock *block)
{
    SysCriticalSectionLock guard(&Lock);
    return FreeBlockFrom(Index, Index.LowerBound((const char *)block + 1));
}

int MemoryPool::CountFree()
{
    SysCriticalSectionLock guard(&Lock);
    return (int)Index.TotalSize();
}

int MemoryPool::LargestFree()
{
    SysCriticalSectionLock guard(&Lock);
    return Index.Largest();
}

// Pool 0 is created once by the platform start or by the first allocation, and
// again after an explicit bDestroyMemoryPool(0); the lock only guards two
// threads making that first allocation together.
void bInitMainPool()
{
    static SysReadyCriticalSection createLock;
    if (__atomic_load_n(&gPools[0], __ATOMIC_ACQUIRE) != nullptr)
        return;
    SysCriticalSectionLock guard(&createLock);
    if (gPools[0] == nullptr)
    {
        PoolObject(0)->Init(nullptr, 0, "Main Pool");
        __atomic_store_n(&gPools[0], PoolObject(0), __ATOMIC_RELEASE);
    }
}

void bInitMemoryPool(int pool, void *memory, int size, const char *name)
{
    if (pool < 0 || pool >= NUM_MEMORY_POOLS)
    {
        Fail("bInitMemoryPool: no pool number %d", pool);
        return;
    }
    if (gPools[pool] != nullptr)
        bDestroyMemoryPool(pool);
    PoolObject(pool)->Init(memory, size, name);
    gPools[pool] = PoolObject(pool);
}

void bDestroyMemoryPool(int pool)
{
    if (pool < 0 || pool >= NUM_MEMORY_POOLS || gPools[pool] == nullptr)
        return;
    gPools[pool]->Destroy();
    gPools[pool] = nullptr;
}

MemoryPool *bGetMemoryPool(int pool)
{
    return pool >= 0 && pool < NUM_MEMORY_POOLS ? gPools[pool] : nullptr;
}

void bAddMemoryToPool(int pool, void *memory, int size)
{
    MemoryPool *p = bGetMemoryPool(pool);
    if (p == nullptr || memory == nullptr || size < MEMORY_POOL_MIN_BLOCK)
        return;
    SysCriticalSectionLock guard(&p->Lock);
    p->TotalSize += size;
    RecountFree(p);
    AddFreeLocked(p, memory, size);
}

void bRemoveMemoryFromPool(int pool, void *memory, int size)
{
    MemoryPool *p = bGetMemoryPool(pool);
    if (p == nullptr)
        return;
    SysCriticalSectionLock guard(&p->Lock);
    MemoryPoolTreeCursor c = p->Index.LowerBound(memory);
    if (c.Node != 0 && p->Index.BlockAt(c) == memory && p->Index.SizeAt(c) == size)
    {
        p->Index.Erase(c);
        p->TotalSize -= size;
        RecountFree(p);
    }
}

int bCountFreeMemory(int pool)
{
    if (pool < 0 || pool >= NUM_MEMORY_POOLS)
        return 0;
    if (gPools[pool] != nullptr)
        return gPools[pool]->CountFree();
    if (gHooks[pool] != nullptr)
        return gHooks[pool]->CountFree(gHooks[pool]->Context);
    return 0;
}

int bLargestMalloc(int pool)
{
    if (pool == 0)
        return MEMORY_POOL_LARGEST_MAIN_MALLOC;
    if (pool < 0 || pool >= NUM_MEMORY_POOLS)
        return 0;
    if (gPools[pool] != nullptr)
    {
        int largest = gPools[pool]->LargestFree() - 220;
        return largest > 0 ? largest : 0;
    }
    if (gHooks[pool] != nullptr)
        return gHooks[pool]->LargestFree(gHooks[pool]->Context);
    return 0;
}

void bVerifyMemoryPool(int pool)
{
    MemoryPool *p = bGetMemoryPool(pool);
    if (p != nullptr)
        p->Verify(true);
}

void bSetAllocatorHook(int pool, MemoryPoolHook *hook)
{
    if (pool < 0 || pool >= NUM_MEMORY_POOLS)
        return;
    gHooks[pool] = hook;
    gHookSpanStart = UINTPTR_MAX;
    gHookSpanEnd = 0;
    for (MemoryPoolHook *h : gHooks)
    {
        if (h == nullptr)
            continue;
        gHookSpanStart = std::min(gHookSpanStart, (uintptr_t)h->Start);
        gHookSpanEnd = std::max(gHookSpanEnd, (uintptr_t)h->Start + h->Size);
    }
}

void bSetMemoryPoolOption(int pool, bool on)
{
    MemoryPool *p = bGetMemoryPool(pool);
    if (p == nullptr)
        return;
    if (!on)
        bFree(bMalloc(16, pool | ALLOC_LOW_END));
    SysCriticalSectionLock guard(&p->Lock);
    p->Option = on ? 1 : 0;
}

int bGetMallocCount()
{
    return gMallocCount.load(std::memory_order_relaxed);
}

// Makes sure the live-block table has a slot for one more block; false when
// the process heap refuses to grow it.
static bool ReserveLiveSlot(MemoryPool *pool)
{
    if (pool->FreeSlot != UINT32_MAX || pool->LiveUsed < pool->LiveCapacity)
        return true;
    uint32_t capacity = pool->LiveCapacity < 64 ? 64 : pool->LiveCapacity * 2;
    MemoryPoolBlockHeader **table =
        (MemoryPoolBlockHeader **)std::realloc(pool->LiveTable, (size_t)capacity * sizeof(*table));
    if (table == nullptr)
        return false;
    pool->LiveTable = table;
    pool->LiveCapacity = capacity;
    return true;
}

static inline bool HeapCheckDue()
{
    int period = bMemoryPoolSettings.HeapCheckPeriod;
    return period != 0 && gMallocCount.load(std::memory_order_relaxed) % period == 0;
}

void *bMalloc(int size, int flags)
{
    return bMallocTagged(size, nullptr, 0, flags);
}

void *bMallocTagged(int size, const char *name, int line, int flags)
{
    int poolNumber = flags & MEMORY_POOL_MASK;
    MemoryPoolHook *hook = gHooks[poolNumber];
    if (hook != nullptr)
        return hook->Alloc(hook->Context, size, name, line, flags);
    if (size < 0 || size > 0x70000000)
    {
        Fail("bMalloc: size %d is out of range", size);
        std::abort();
    }
    MemoryPool *pool = __atomic_load_n(&gPools[poolNumber], __ATOMIC_ACQUIRE);
    if (pool == nullptr && poolNumber == 0)
    {
        bInitMainPool();
        pool = gPools[0];
    }
    if (pool == nullptr)
    {
        Fail("bMalloc: pool %d is not initialised and has no hook", poolNumber);
        std::abort();
    }
    if (HeapCheckDue())
        pool->Verify(true);

    int alignment = (int)((unsigned)flags >> ALLOC_ALIGN_SHIFT & ALLOC_FIELD_MASK) * 4;
    if (alignment == 0)
        alignment = 16;
    if ((alignment & (alignment - 1)) != 0)
    {
        Fail("bMalloc: alignment %d is not a power of two", alignment);
        int a = 4;
        while (a < alignment)
            a <<= 1;
        alignment = a;
    }
    int front = (int)((unsigned)flags >> ALLOC_FRONT_SHIFT & ALLOC_FIELD_MASK) * 4;
    // The name text itself is not kept; only its area is reserved, so long names
    // are capped to keep the offset back within 16 bits.
    int nameLength = bStrLen(name);
    if (nameLength > 255)
        nameLength = 255;
    int nameArea = (nameLength + 10) & ~3;
    int offset = nameArea + front + MEMORY_POOL_HEADER_SIZE;
    bool lowEnd = (flags & ALLOC_LOW_END) != 0;

    // The lock is held from the search to the entry of the new header, so the
    // live-block table is safe when several threads share the pool.
    pool->Lock.Enter();
    int rawSize = 0;
    uint32_t leaf = 0;
    char *raw = ReserveLiveSlot(pool)
                    ? (char *)FindLocked(pool, size + nameArea + MEMORY_POOL_HEADER_SIZE, alignment, offset, lowEnd,
                                         (flags & ALLOC_BEST_FIT) != 0, &rawSize, &leaf)
                    : nullptr;
    if (raw == nullptr)
    {
        pool->Lock.Leave();
        Fail("bMalloc: out of memory allocating %d bytes from pool %d (\"%s\")", size, poolNumber,
             pool->Name ? pool->Name : "");
        std::abort();
    }
    int pad = lowEnd ? AlignPad((uintptr_t)raw + (uintptr_t)offset, alignment) : 0;
    MemoryPoolBlockHeader *header = (MemoryPoolBlockHeader *)(raw + nameArea + pad);
    header->PoolNumber = (uint8_t)poolNumber;
    header->Marker = MEMORY_POOL_BLOCK_MARKER;
    header->OffsetBack = (uint16_t)(nameArea + pad);
    header->RawSize = rawSize;
    header->RequestedSize = size;
    header->IndexLeaf = leaf;
    header->Unused[0] = header->Unused[1] = 0;
    uint32_t slot = pool->FreeSlot;
    if (slot != UINT32_MAX)
        pool->FreeSlot = (uint32_t)((uintptr_t)pool->LiveTable[slot] >> 1);
    else
        slot = pool->LiveUsed++;
    pool->LiveTable[slot] = header;
    header->LiveSlot = slot;
    pool->Lock.Leave();

    // The count is not locked (as the pool table is not): a plain load and
    // store, no locked instruction, which would wait on the header's stores.
    int count = gMallocCount.load(std::memory_order_relaxed) + 1;
    gMallocCount.store(count, std::memory_order_relaxed);
    if (count == bMemoryPoolSettings.BreakOnAllocation)
        bBreak("bMalloc: reached the allocation number set to stop at");
    return header + 1;
}

// Pool 0 owns no memory of its own: when its last block goes, all its system
// memory goes back and its statistics start again. It is reset in place (not
// destroyed), so a thread allocating at that moment never meets a deleted lock.
static void ResetMainPool(MemoryPool *pool)
{
    ReleaseSystemChunks(pool);
    ReleaseLiveTable(pool);
    pool->NumLiveBlocks = 0;
    pool->NumTotalAllocations = 0;
    pool->TotalSize = 0;
    pool->AllocatedBytes = 0;
    pool->PeakAllocatedBytes = 0;
    pool->FreeBytes = 0;
    pool->LeastFreeBytes = 0;
}

void bFree(void *memory)
{
    if (memory == nullptr)
        return;
    if ((uintptr_t)memory >= gHookSpanStart && (uintptr_t)memory < gHookSpanEnd)
    {
        for (int i = 0; i < NUM_MEMORY_POOLS; i++)
        {
            MemoryPoolHook *hook = gHooks[i];
            if (hook != nullptr && (char *)memory >= (char *)hook->Start &&
                (char *)memory < (char *)hook->Start + hook->Size)
            {
                hook->Free(hook->Context, memory);
                return;
            }
        }
    }

    MemoryPoolBlockHeader *header = (MemoryPoolBlockHeader *)memory - 1;
    int poolNumber = header->PoolNumber;
    MemoryPool *pool = poolNumber < NUM_MEMORY_POOLS ? gPools[poolNumber] : nullptr;
    if (pool == nullptr || header->Marker != MEMORY_POOL_BLOCK_MARKER)
    {
        Fail("bFree: block %p has a bad marker (0x%02x): freed twice or not allocated by bMalloc", memory,
             header->Marker);
        return;
    }
    if (HeapCheckDue())
        pool->Verify(true);

    SysCriticalSectionLock guard(&pool->Lock);
    if (header->Marker != MEMORY_POOL_BLOCK_MARKER)
    {
        Fail("bFree: block %p has a bad marker (0x%02x): freed twice or not allocated by bMalloc", memory,
             header->Marker);
        return;
    }
    uint32_t slot = header->LiveSlot;
    if (slot >= pool->LiveUsed || pool->LiveTable[slot] != header)
    {
        Fail("bFree: block %p is missing from the live blocks of pool \"%s\"", memory, pool->Name ? pool->Name : "");
        return;
    }
    pool->LiveTable[slot] = (MemoryPoolBlockHeader *)((uintptr_t)pool->FreeSlot << 1 | 1);
    pool->FreeSlot = slot;
    header->Marker = 0;
    int rawSize = header->RawSize;
    AddFreeLocked(pool, (char *)header - header->OffsetBack, rawSize, header->IndexLeaf);
    pool->AllocatedBytes -= rawSize;
    RecountFree(pool);
    pool->NumLiveBlocks--;
    if (poolNumber == 0 && pool->NumLiveBlocks == 0)
        ResetMainPool(pool);
}

int bGetMallocSize(const void *memory)
{
    if (memory == nullptr)
        return 0;
    const MemoryPoolBlockHeader *header = (const MemoryPoolBlockHeader *)memory - 1;
    return header->Marker == MEMORY_POOL_BLOCK_MARKER ? header->RequestedSize : 0;
}

// Tagged new takes its memory where plain new does, so that plain delete frees
// it. The process heap refusing it stops the program: a new expression never
// yields null.
static void *HeapAlloc(size_t size, bool array)
{
    void *memory = array ? ::operator new[](size, std::nothrow) : ::operator new(size, std::nothrow);
    if (memory == nullptr)
    {
        bBreak("operator new: the process heap is exhausted");
        std::abort();
    }
    return memory;
}

void *operator new(size_t size, const char *)
{
    return HeapAlloc(size, false);
}

void *operator new[](size_t size, const char *)
{
    return HeapAlloc(size, true);
}

void operator delete(void *memory, const char *)
{
    ::operator delete(memory);
}

void operator delete[](void *memory, const char *)
{
    ::operator delete[](memory);
}

void operator delete(void *memory, const char *, int)
{
    ::operator delete(memory);
}

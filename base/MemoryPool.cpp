#include "base/MemoryPool.h"

#include "base/bString.h"
#include "base/bSystemMemory.h"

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
    FreeHead.Next = FreeHead.Prev = &FreeHead;
    AllocHead.Next = AllocHead.Prev = &AllocHead;
    ChunkHead.Next = ChunkHead.Prev = &ChunkHead;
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

// Returns every system chunk to the system; the free list may then point at
// released memory, so callers either drop the pool or empty the list too.
static void ReleaseSystemChunks(MemoryPool *pool)
{
    while (pool->ChunkHead.Next != &pool->ChunkHead)
    {
        MemoryPoolSystemChunk *c = pool->ChunkHead.Next;
        c->Prev->Next = c->Next;
        c->Next->Prev = c->Prev;
        bSystemFree(c->Memory, (size_t)c->Size);
        std::free(c);
    }
}

void MemoryPool::Destroy()
{
    Lock.Enter();
    ReleaseSystemChunks(this);
    Lock.Leave();
    Lock.Delete();
}

static inline void UnlinkFree(MemoryPoolFreeBlock *b)
{
    b->Prev->Next = b->Next;
    b->Next->Prev = b->Prev;
}

void MemoryPool::AddFreeBlock(void *memory, int size)
{
    if (size == 0)
        return;
    SysCriticalSectionLock guard(&Lock);

    MemoryPoolFreeBlock *r = (MemoryPoolFreeBlock *)memory;
    MemoryPoolFreeBlock *next = FreeHead.Next;
    while (next != &FreeHead && next < r)
        next = next->Next;
    r->Size = size;
    r->Marker = MEMORY_POOL_FREE_MARKER;
    r->Next = next;
    r->Prev = next->Prev;
    next->Prev->Next = r;
    next->Prev = r;

    char *fillStart = (char *)(r + 1);
    char *fillEnd = (char *)memory + size;
    if (next != &FreeHead && (char *)r + r->Size == (char *)next)
    {
        r->Size += next->Size;
        UnlinkFree(next);
        fillEnd += sizeof(MemoryPoolFreeBlock);
    }
    MemoryPoolFreeBlock *result = r;
    MemoryPoolFreeBlock *prev = r->Prev;
    if (prev != &FreeHead && (char *)prev + prev->Size == (char *)r)
    {
        prev->Size += r->Size;
        UnlinkFree(r);
        result = prev;
        fillStart = (char *)memory;
    }
    if (DebugFill)
        std::memset(fillStart, 0xEE, (size_t)(fillEnd - fillStart));

    if (bMemoryPoolSettings.ReturnFreeChunks)
    {
        for (MemoryPoolSystemChunk *c = ChunkHead.Next; c != &ChunkHead; c = c->Next)
        {
            if (c->Memory == (void *)result && c->Size == result->Size)
            {
                UnlinkFree(result);
                TotalSize -= c->Size;
                RecountFree(this);
                c->Prev->Next = c->Next;
                c->Next->Prev = c->Prev;
                bSystemFree(c->Memory, (size_t)c->Size);
                std::free(c);
                break;
            }
        }
    }
}

// Takes a system chunk big enough for a request of size bytes at this
// alignment and adds it to the pool. False when the system has no memory.
static bool GrowPool(MemoryPool *pool, int size, int alignment)
{
    int64_t want = (int64_t)size + alignment + MEMORY_POOL_MIN_BLOCK;
    if (want < bMemoryPoolSettings.MinSystemChunk)
        want = bMemoryPoolSettings.MinSystemChunk;
    size_t chunkSize = (size_t)want;
    if (want > 0x7FFF0000)
        return false;
    void *memory = bSystemAlloc(&chunkSize);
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
    // The chunk goes on the free list before its record is listed, so that it is
    // not handed straight back as a wholly free chunk.
    pool->AddFreeBlock(memory, (int)chunkSize);
    record->Memory = memory;
    record->Size = (int)chunkSize;
    record->Next = &pool->ChunkHead;
    record->Prev = pool->ChunkHead.Prev;
    pool->ChunkHead.Prev->Next = record;
    pool->ChunkHead.Prev = record;
    return true;
}

void *MemoryPool::FindBlock(int size, int alignment, int offset, bool lowEnd, bool bestFit, int *rawSize)
{
    size = (size + 3) & ~3;
    if (size < MEMORY_POOL_MIN_BLOCK)
        size = MEMORY_POOL_MIN_BLOCK;
    SysCriticalSectionLock guard(&Lock);

    MemoryPoolFreeBlock *best = nullptr;
    int bestPad = 0;
    for (;;)
    {
        int64_t bestRemainder = 0x7FFFFFFF;
        MemoryPoolFreeBlock *b = lowEnd ? FreeHead.Next : FreeHead.Prev;
        while (b != &FreeHead)
        {
            int pad;
            if (lowEnd)
                pad = AlignPad((uintptr_t)b + (uintptr_t)offset, alignment);
            else
                pad = (int)(((uintptr_t)b + (uintptr_t)b->Size - (uintptr_t)size + (uintptr_t)offset) &
                            (uintptr_t)(alignment - 1));
            int64_t remainder = (int64_t)b->Size - pad - size;
            if ((remainder == 0 || remainder >= MEMORY_POOL_MIN_BLOCK) && remainder < bestRemainder)
            {
                best = b;
                bestPad = pad;
                bestRemainder = remainder;
                if (!bestFit)
                    break;
            }
            b = lowEnd ? b->Next : b->Prev;
        }
        if (best != nullptr)
            break;
        if (!GrowPool(this, size, alignment))
            return nullptr;
    }

    size += bestPad;
    char *result;
    if (lowEnd)
    {
        if (best->Size > size)
        {
            MemoryPoolFreeBlock *rest = (MemoryPoolFreeBlock *)((char *)best + size);
            rest->Size = best->Size - size;
            rest->Marker = MEMORY_POOL_FREE_MARKER;
            rest->Next = best->Next;
            rest->Prev = best->Prev;
            rest->Prev->Next = rest;
            rest->Next->Prev = rest;
        }
        else
            UnlinkFree(best);
        result = (char *)best;
    }
    else
    {
        best->Size -= size;
        result = (char *)best + best->Size;
        if (best->Size == 0)
            UnlinkFree(best);
    }
    if (DebugFill)
        std::memset(result, 0xAA, (size_t)size);

    NumLiveBlocks++;
    NumTotalAllocations++;
    AllocatedBytes += size;
    if (AllocatedBytes > PeakAllocatedBytes)
        PeakAllocatedBytes = AllocatedBytes;
    RecountFree(this);
    *rawSize = size;
    return result;
}

// Puts the live-block list in raw address order, so that a damaged pool can be
// read block by block in the debugger.
static void SortAllocatedList(MemoryPool *pool)
{
    MemoryPoolBlockHeader *head = &pool->AllocHead;
    MemoryPoolBlockHeader *h = head->Next->Next;
    while (h != head)
    {
        MemoryPoolBlockHeader *next = h->Next;
        MemoryPoolBlockHeader *p = h->Prev;
        char *raw = (char *)h - h->OffsetBack;
        while (p != head && (char *)p - p->OffsetBack > raw)
            p = p->Prev;
        if (p != h->Prev)
        {
            h->Prev->Next = h->Next;
            h->Next->Prev = h->Prev;
            h->Prev = p;
            h->Next = p->Next;
            p->Next->Prev = h;
            p->Next = h;
        }
        h = next;
    }
}

void MemoryPool::Verify(bool checkFill)
{
    SysCriticalSectionLock guard(&Lock);
    for (MemoryPoolFreeBlock *b = FreeHead.Next; b != &FreeHead; b = b->Next)
    {
        if (!bIsPointerAccessible(b) || !bIsPointerAccessible(b->Next) || !bIsPointerAccessible(b->Prev) ||
            b->Marker != MEMORY_POOL_FREE_MARKER)
        {
            SortAllocatedList(this);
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
                    SortAllocatedList(this);
                    Fail("MemoryPool::Verify: free memory at %p was written after it was freed (byte 0x%02x)", p, *p);
                    return;
                }
            }
        }
    }
    for (MemoryPoolBlockHeader *h = AllocHead.Next; h != &AllocHead; h = h->Next)
    {
        if (!bIsPointerAccessible(h) || !bIsPointerAccessible(h->Next) || !bIsPointerAccessible(h->Prev) ||
            h->Marker != MEMORY_POOL_BLOCK_MARKER)
        {
            Fail("MemoryPool::Verify: header of block %p is damaged (marker 0x%02x)", h + 1,
                 bIsPointerAccessible(h) ? h->Marker : 0);
            return;
        }
    }
}

int MemoryPool::CountFree()
{
    SysCriticalSectionLock guard(&Lock);
    int total = 0;
    for (MemoryPoolFreeBlock *b = FreeHead.Next; b != &FreeHead; b = b->Next)
        total += b->Size;
    return total;
}

int MemoryPool::LargestFree()
{
    SysCriticalSectionLock guard(&Lock);
    int largest = 0;
    for (MemoryPoolFreeBlock *b = FreeHead.Next; b != &FreeHead; b = b->Next)
        if (b->Size > largest)
            largest = b->Size;
    return largest;
}

// Pool 0 is created once, by the platform start or by the first allocation;
// the lock only guards two threads making that first allocation together.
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
    p->AddFreeBlock(memory, size);
}

void bRemoveMemoryFromPool(int pool, void *memory, int size)
{
    MemoryPool *p = bGetMemoryPool(pool);
    if (p == nullptr)
        return;
    SysCriticalSectionLock guard(&p->Lock);
    for (MemoryPoolFreeBlock *b = p->FreeHead.Next; b != &p->FreeHead; b = b->Next)
    {
        if ((void *)b == memory && b->Size == size)
        {
            UnlinkFree(b);
            p->TotalSize -= size;
            RecountFree(p);
            return;
        }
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
    if (pool >= 0 && pool < NUM_MEMORY_POOLS)
        gHooks[pool] = hook;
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
    if (poolNumber == 0)
        bInitMainPool();
    MemoryPool *pool = gPools[poolNumber];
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

    // The lock is held from the search to the link of the new header, so the
    // live-block list is safe when several threads share the pool.
    pool->Lock.Enter();
    int rawSize = 0;
    char *raw = (char *)pool->FindBlock(size + nameArea + MEMORY_POOL_HEADER_SIZE, alignment, offset, lowEnd,
                                        (flags & ALLOC_BEST_FIT) != 0, &rawSize);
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
    header->Next = &pool->AllocHead;
    header->Prev = pool->AllocHead.Prev;
    pool->AllocHead.Prev->Next = header;
    pool->AllocHead.Prev = header;
    pool->Lock.Leave();

    int count = ++gMallocCount;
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
    pool->FreeHead.Next = pool->FreeHead.Prev = &pool->FreeHead;
    pool->AllocHead.Next = pool->AllocHead.Prev = &pool->AllocHead;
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
    for (int i = 0; i < NUM_MEMORY_POOLS; i++)
    {
        MemoryPoolHook *hook = gHooks[i];
        if (hook != nullptr && (char *)memory >= (char *)hook->Start && (char *)memory < (char *)hook->Start + hook->Size)
        {
            hook->Free(hook->Context, memory);
            return;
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
    header->Prev->Next = header->Next;
    header->Next->Prev = header->Prev;
    header->Marker = 0;
    int rawSize = header->RawSize;
    pool->AddFreeBlock((char *)header - header->OffsetBack, rawSize);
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

#include "base/bSystemMemory.h"

#include "base/bBreak.h"
#include "base/core/SysCriticalSection.h"
#include "platform/VirtualMemory.h"

#include <atomic>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Free pieces of the range, address ordered, as offsets from the base. Pieces
// are merged on free, so the table holds at most one more entry than there are
// pieces in use.
struct SystemFreeRange
{
    size_t Start;
    size_t Size;
};

static const int kMaxFreeRanges = 8192;
static SystemFreeRange gFreeRanges[kMaxFreeRanges];
static int gNumFreeRanges;
static std::atomic<char *> gArenaBase{nullptr};
static size_t gArenaSize;
static size_t gBytesInUse;
static size_t gLimit;

// The arena's lock, ready from its first use.
static SysCriticalSection *ArenaLock()
{
    static SysReadyCriticalSection lock;
    return &lock;
}

char *bSystemArenaBase()
{
    char *base = gArenaBase.load(std::memory_order_acquire);
    if (base != nullptr)
        return base;
    SysCriticalSectionLock guard(ArenaLock());
    base = gArenaBase.load(std::memory_order_relaxed);
    if (base == nullptr)
    {
        // Under an address-space limit the range takes at most a quarter of it,
        // leaving the rest to the libraries, the render driver and the threads.
        size_t size = B_SYSTEM_ARENA_SIZE;
        const uint64_t limit = PlatformAddressSpaceLimit();
        while (limit != 0 && size > B_SYSTEM_ARENA_SMALLEST && size > limit / 4)
            size /= 2;
        for (; size >= B_SYSTEM_ARENA_SMALLEST; size /= 2)
        {
            base = (char *)PlatformReserveAddressRange(size);
            if (base != nullptr)
                break;
        }
        if (base == nullptr)
        {
            bBreak("bSystemArenaBase: the system refused to reserve the memory pools' address range");
            return nullptr;
        }
        gArenaSize = size;
#if defined(__SANITIZE_ADDRESS__)
        // The range is a heap of our own that the leak checker knows nothing of: it has to look
        // for pointers here too, or every heap object only pool memory points at counts as lost.
        __lsan_register_root_region(base, size);
#endif
        gFreeRanges[0].Start = B_SYSTEM_ARENA_GUARD;
        gFreeRanges[0].Size = size - B_SYSTEM_ARENA_GUARD;
        gNumFreeRanges = 1;
        gArenaBase.store(base, std::memory_order_release);
    }
    return base;
}

size_t bSystemArenaSize()
{
    bSystemArenaBase();
    return gArenaSize;
}

bool bSystemArenaContains(const void *memory)
{
    char *base = gArenaBase.load(std::memory_order_acquire);
    return base != nullptr && (const char *)memory >= base && (const char *)memory < base + gArenaSize;
}

// Pieces given back recently, still committed, oldest first. Like a process
// heap, the range keeps freed pieces ready instead of returning their pages at
// once: a pool that gives back a wholly free chunk and grows again a moment
// later (a bundle loaded, freed and loaded again) would otherwise pay for a
// decommit, a commit and a page fault on every page.
static SystemFreeRange gCache[B_SYSTEM_CACHE_PIECES];
static int gNumCached;
static size_t gCachedBytes;

// Takes span bytes of address space from the free ranges; returns the offset or
// 0 when no range is large enough. Called with the lock held.
static size_t TakeRange(size_t span)
{
    for (int i = 0; i < gNumFreeRanges; i++)
    {
        SystemFreeRange *r = &gFreeRanges[i];
        if (r->Size < span)
            continue;
        size_t start = r->Start;
        r->Start += span;
        r->Size -= span;
        if (r->Size == 0)
        {
            for (int j = i; j + 1 < gNumFreeRanges; j++)
                gFreeRanges[j] = gFreeRanges[j + 1];
            gNumFreeRanges--;
        }
        return start;
    }
    return 0;
}

// Returns span bytes of address space at start to the free ranges, merging with
// the neighbours. Called with the lock held.
static void ReturnRange(size_t start, size_t span)
{
    int i = 0;
    while (i < gNumFreeRanges && gFreeRanges[i].Start < start)
        i++;
    bool joinPrev = i > 0 && gFreeRanges[i - 1].Start + gFreeRanges[i - 1].Size == start;
    bool joinNext = i < gNumFreeRanges && start + span == gFreeRanges[i].Start;
    if (joinPrev && joinNext)
    {
        gFreeRanges[i - 1].Size += span + gFreeRanges[i].Size;
        for (int j = i; j + 1 < gNumFreeRanges; j++)
            gFreeRanges[j] = gFreeRanges[j + 1];
        gNumFreeRanges--;
    }
    else if (joinPrev)
        gFreeRanges[i - 1].Size += span;
    else if (joinNext)
    {
        gFreeRanges[i].Start = start;
        gFreeRanges[i].Size += span;
    }
    else if (gNumFreeRanges < kMaxFreeRanges)
    {
        for (int j = gNumFreeRanges; j > i; j--)
            gFreeRanges[j] = gFreeRanges[j - 1];
        gFreeRanges[i].Start = start;
        gFreeRanges[i].Size = span;
        gNumFreeRanges++;
    }
    // A full table cannot happen while pieces merge on free; were it to, the
    // address space of this piece stays unused (its pages are already returned).
}

// Decommits one piece (cached or in use) and returns its address space.
static void ReleasePiece(char *base, size_t start, size_t size)
{
    PlatformDecommitMemory(base + start, size);
    ReturnRange(start, size + PlatformPageSize()); // with the uncommitted page behind it
}

// Gives every cached piece back to the system. Called with the lock held.
static void FlushCache(char *base)
{
    for (int i = 0; i < gNumCached; i++)
        ReleasePiece(base, gCache[i].Start, gCache[i].Size);
    gNumCached = 0;
    gCachedBytes = 0;
}

void *bSystemAlloc(size_t *size)
{
    char *base = bSystemArenaBase();
    size_t page = PlatformPageSize();
    if (*size > B_SYSTEM_ARENA_SIZE)
        return nullptr;
    size_t want = (*size + page - 1) & ~(page - 1);
    if (want == 0 || base == nullptr)
        return nullptr;

    SysCriticalSectionLock guard(ArenaLock());
    if (gLimit != 0 && gBytesInUse + want > gLimit)
        return nullptr;

    // A kept piece of exactly the size, the newest first; else the smallest of
    // at least the size and at most twice it.
    int best = -1;
    for (int i = gNumCached - 1; i >= 0; i--)
    {
        size_t s = gCache[i].Size;
        if (s == want)
        {
            best = i;
            break;
        }
        if (s > want && s / 2 <= want && (best < 0 || s < gCache[best].Size))
            best = i;
    }
    if (best >= 0 && (gLimit == 0 || gBytesInUse + gCache[best].Size <= gLimit))
    {
        SystemFreeRange piece = gCache[best];
        std::memmove(&gCache[best], &gCache[best + 1], (size_t)(gNumCached - best - 1) * sizeof(gCache[0]));
        gNumCached--;
        gCachedBytes -= piece.Size;
        gBytesInUse += piece.Size;
        *size = piece.Size;
        return base + piece.Start;
    }

    // Each piece is followed by one page that is never committed, so two pieces
    // are never adjacent: a pool's free blocks cannot merge across two system
    // chunks (which would keep both from ever going back), and an overrun off
    // the end of a piece faults at once.
    size_t span = want + page;
    size_t start = TakeRange(span);
    if (start == 0 && gNumCached > 0)
    {
        FlushCache(base);
        start = TakeRange(span);
    }
    if (start == 0)
        return nullptr;
    if (!PlatformCommitMemory(base + start, want))
    {
        ReturnRange(start, span);
        return nullptr;
    }
    gBytesInUse += want;
    *size = want;
    return base + start;
}

void bSystemFree(void *memory, size_t size)
{
    if (memory == nullptr || size == 0)
        return;
    char *base = bSystemArenaBase();
    if (!bSystemArenaContains(memory))
    {
        bBreak("bSystemFree: memory outside the pools' address range");
        return;
    }

    SysCriticalSectionLock guard(ArenaLock());
    gBytesInUse -= size;
    size_t start = (size_t)((char *)memory - base);
    if (size <= B_SYSTEM_CACHE_BYTES)
    {
        // Keep it; make room by giving back the oldest kept pieces when needed.
        int drop = 0;
        size_t dropped = 0;
        while (drop < gNumCached &&
               (gNumCached - drop == B_SYSTEM_CACHE_PIECES || gCachedBytes - dropped + size > B_SYSTEM_CACHE_BYTES))
        {
            ReleasePiece(base, gCache[drop].Start, gCache[drop].Size);
            dropped += gCache[drop].Size;
            drop++;
        }
        if (drop > 0)
        {
            std::memmove(&gCache[0], &gCache[drop], (size_t)(gNumCached - drop) * sizeof(gCache[0]));
            gNumCached -= drop;
            gCachedBytes -= dropped;
        }
        gCache[gNumCached].Start = start;
        gCache[gNumCached].Size = size;
        gNumCached++;
        gCachedBytes += size;
        return;
    }
    ReleasePiece(base, start, size);
}

void bSystemTrim()
{
    char *base = bSystemArenaBase();
    SysCriticalSectionLock guard(ArenaLock());
    FlushCache(base);
}

size_t bSystemBytesCached()
{
    SysCriticalSectionLock guard(ArenaLock());
    return gCachedBytes;
}

size_t bSystemSetLimit(size_t bytes)
{
    SysCriticalSectionLock guard(ArenaLock());
    size_t old = gLimit;
    gLimit = bytes;
    return old;
}

size_t bSystemBytesInUse()
{
    SysCriticalSectionLock guard(ArenaLock());
    return gBytesInUse;
}

#include "base/bSystemMemory.h"

#include "base/bBreak.h"
#include "platform/VirtualMemory.h"

#include <atomic>
#include <mutex>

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
static std::mutex gArenaLock;
static size_t gBytesInUse;
static size_t gLimit;

char *bSystemArenaBase()
{
    char *base = gArenaBase.load(std::memory_order_acquire);
    if (base != nullptr)
        return base;
    std::lock_guard<std::mutex> guard(gArenaLock);
    base = gArenaBase.load(std::memory_order_relaxed);
    if (base == nullptr)
    {
        size_t size = B_SYSTEM_ARENA_SIZE;
        for (; size >= (256u << 20); size /= 2)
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

void *bSystemAlloc(size_t *size)
{
    char *base = bSystemArenaBase();
    size_t page = PlatformPageSize();
    size_t want = (*size + page - 1) & ~(page - 1);
    if (want == 0 || base == nullptr)
        return nullptr;

    std::lock_guard<std::mutex> guard(gArenaLock);
    if (gLimit != 0 && gBytesInUse + want > gLimit)
        return nullptr;
    for (int i = 0; i < gNumFreeRanges; i++)
    {
        SystemFreeRange *r = &gFreeRanges[i];
        if (r->Size < want)
            continue;
        char *memory = base + r->Start;
        if (!PlatformCommitMemory(memory, want))
            return nullptr;
        r->Start += want;
        r->Size -= want;
        if (r->Size == 0)
        {
            for (int j = i; j + 1 < gNumFreeRanges; j++)
                gFreeRanges[j] = gFreeRanges[j + 1];
            gNumFreeRanges--;
        }
        gBytesInUse += want;
        *size = want;
        return memory;
    }
    return nullptr;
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
    PlatformDecommitMemory(memory, size);

    std::lock_guard<std::mutex> guard(gArenaLock);
    gBytesInUse -= size;
    size_t start = (size_t)((char *)memory - base);
    int i = 0;
    while (i < gNumFreeRanges && gFreeRanges[i].Start < start)
        i++;
    bool joinPrev = i > 0 && gFreeRanges[i - 1].Start + gFreeRanges[i - 1].Size == start;
    bool joinNext = i < gNumFreeRanges && start + size == gFreeRanges[i].Start;
    if (joinPrev && joinNext)
    {
        gFreeRanges[i - 1].Size += size + gFreeRanges[i].Size;
        for (int j = i; j + 1 < gNumFreeRanges; j++)
            gFreeRanges[j] = gFreeRanges[j + 1];
        gNumFreeRanges--;
    }
    else if (joinPrev)
        gFreeRanges[i - 1].Size += size;
    else if (joinNext)
    {
        gFreeRanges[i].Start = start;
        gFreeRanges[i].Size += size;
    }
    else if (gNumFreeRanges < kMaxFreeRanges)
    {
        for (int j = gNumFreeRanges; j > i; j--)
            gFreeRanges[j] = gFreeRanges[j - 1];
        gFreeRanges[i].Start = start;
        gFreeRanges[i].Size = size;
        gNumFreeRanges++;
    }
    // A full table cannot happen while pieces merge on free; were it to, the
    // address space of this piece stays unused (its pages are already returned).
}

size_t bSystemSetLimit(size_t bytes)
{
    std::lock_guard<std::mutex> guard(gArenaLock);
    size_t old = gLimit;
    gLimit = bytes;
    return old;
}

size_t bSystemBytesInUse()
{
    std::lock_guard<std::mutex> guard(gArenaLock);
    return gBytesInUse;
}

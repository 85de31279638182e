#include "platform/VirtualMemory.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

size_t PlatformPageSize()
{
    static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return page;
}

// A reserved range and one byte per page of it, 1 while the page is committed: the
// pointer probe answers for reserved memory from here without asking the system.
// The page bytes are written with atomic stores so that a probe on another thread
// reads either state, never a torn one.
struct ReservedRange
{
    char *Start;
    size_t Size;
    uint8_t *Committed;
};

static const int kMaxReservedRanges = 8;
static ReservedRange sReserved[kMaxReservedRanges];
static std::atomic<int> sNumReserved{0};

static ReservedRange *FindReserved(const void *memory)
{
    const int n = sNumReserved.load(std::memory_order_acquire);
    for (int i = 0; i < n; i++)
        if ((const char *)memory >= sReserved[i].Start && (const char *)memory < sReserved[i].Start + sReserved[i].Size)
            return &sReserved[i];
    return nullptr;
}

// Marks the pages of [memory, memory + size) committed or not, where they lie in a
// reserved range.
static void MarkCommitted(void *memory, size_t size, uint8_t committed)
{
    ReservedRange *range = FindReserved(memory);
    if (range == nullptr || size == 0)
        return;
    const size_t page = PlatformPageSize();
    const size_t first = (size_t)((char *)memory - range->Start) / page;
    size_t last = (size_t)((char *)memory + size - 1 - range->Start) / page;
    if (last >= range->Size / page)
        last = range->Size / page - 1;
    for (size_t i = first; i <= last; i++)
        __atomic_store_n(&range->Committed[i], committed, __ATOMIC_RELEASE);
}

void *PlatformReserveAddressRange(size_t size)
{
    void *p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // The page table of the range; without one (the table full or refused) the
    // probe asks the system for this range as for any other memory.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    const int n = sNumReserved.load(std::memory_order_relaxed);
    const size_t pages = (size + PlatformPageSize() - 1) / PlatformPageSize();
    if (n < kMaxReservedRanges)
    {
        void *table = mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (table != MAP_FAILED)
        {
            sReserved[n] = {(char *)p, size, (uint8_t *)table};
            sNumReserved.store(n + 1, std::memory_order_release);
        }
    }
    return p;
}

bool PlatformCommitMemory(void *memory, size_t size)
{
    if (mprotect(memory, size, PROT_READ | PROT_WRITE) != 0)
        return false;
    MarkCommitted(memory, size, 1);
    return true;
}

void PlatformDecommitMemory(void *memory, size_t size)
{
    // The pages count as gone before they go, so a probe never calls a page readable
    // that is being taken away.
    MarkCommitted(memory, size, 0);
    // MADV_DONTNEED drops the pages of a private anonymous mapping; they read as
    // zero when committed again.
    madvise(memory, size, MADV_DONTNEED);
    mprotect(memory, size, PROT_NONE);
}

// Probes a byte by writing it into a pipe: the kernel reports EFAULT instead of
// faulting when the page cannot be read. Used when process_vm_readv is refused.
static bool ProbeThroughPipe(const void *memory)
{
    static std::mutex lock;
    static int fds[2] = {-1, -1};
    std::lock_guard<std::mutex> guard(lock);
    if (fds[0] < 0 && pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return true;
    ssize_t n = write(fds[1], memory, 1);
    if (n == 1)
    {
        char c;
        ssize_t r = read(fds[0], &c, 1);
        (void)r;
        return true;
    }
    return errno != EFAULT;
}

// The memory that stays readable while the process lives: the program's own
// loaded segments and the start of the break heap (its end is read at each probe,
// as the heap grows and shrinks).
struct LastingRanges
{
    static const int kMaxSegments = 8;
    const char *SegmentStart[kMaxSegments];
    const char *SegmentEnd[kMaxSegments];
    int Segments = 0;
    const char *HeapStart = nullptr;
};

static int AddProgramSegments(struct dl_phdr_info *info, size_t, void *data)
{
    // The first object listed is the program itself.
    LastingRanges *ranges = (LastingRanges *)data;
    for (int i = 0; i < info->dlpi_phnum && ranges->Segments < LastingRanges::kMaxSegments; i++)
    {
        const ElfW(Phdr) &h = info->dlpi_phdr[i];
        if (h.p_type != PT_LOAD || (h.p_flags & PF_R) == 0 || h.p_memsz == 0)
            continue;
        ranges->SegmentStart[ranges->Segments] = (const char *)(info->dlpi_addr + h.p_vaddr);
        ranges->SegmentEnd[ranges->Segments] = (const char *)(info->dlpi_addr + h.p_vaddr + h.p_memsz);
        ranges->Segments++;
    }
    return 1;
}

// The break heap's first address, from the system's map of the process; where the
// process has no break heap yet, the break itself (the heap grows up from it).
static const char *FindHeapStart()
{
    const char *start = (const char *)sbrk(0);
    FILE *maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return start;
    char line[512];
    while (std::fgets(line, sizeof(line), maps) != nullptr)
    {
        if (std::strstr(line, "[heap]") == nullptr)
            continue;
        unsigned long long from = 0;
        if (std::sscanf(line, "%llx-", &from) == 1)
            start = (const char *)(uintptr_t)from;
        break;
    }
    std::fclose(maps);
    return start;
}

static const LastingRanges &Lasting()
{
    static const LastingRanges ranges = [] {
        LastingRanges r;
        dl_iterate_phdr(AddProgramSegments, &r);
        r.HeapStart = FindHeapStart();
        return r;
    }();
    return ranges;
}

// The calling thread's stack from the probe's own frame up to its top: all of it
// is in use by live callers, so it is mapped. Read from the system once per thread.
static bool OnOwnStack(const void *memory)
{
    static thread_local const char *low = nullptr, *top = nullptr;
    if (top == nullptr)
    {
        pthread_attr_t attr;
        void *address = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return false;
        if (pthread_attr_getstack(&attr, &address, &size) == 0)
        {
            low = (const char *)address;
            top = low + size;
        }
        pthread_attr_destroy(&attr);
        if (top == nullptr)
            return false;
    }
    // On an alternate signal stack the frame lies outside the thread's stack: no answer here.
    const char here = 0;
    const char *frame = &here;
    return frame >= low && frame < top && (const char *)memory >= frame && (const char *)memory < top;
}

// The answer for memory whose state is known without a system call: 1 readable,
// 0 not, -1 unknown.
static int KnownReadable(const void *memory)
{
    if (const ReservedRange *range = FindReserved(memory))
    {
        const size_t page = (size_t)((const char *)memory - range->Start) / PlatformPageSize();
        return __atomic_load_n(&range->Committed[page], __ATOMIC_ACQUIRE) != 0 ? 1 : 0;
    }
    if (OnOwnStack(memory))
        return 1;
    const LastingRanges &lasting = Lasting();
    const char *p = (const char *)memory;
    for (int i = 0; i < lasting.Segments; i++)
        if (p >= lasting.SegmentStart[i] && p < lasting.SegmentEnd[i])
            return 1;
    if (p >= lasting.HeapStart && p < (const char *)sbrk(0))
        return 1;
    return -1;
}

bool PlatformIsPointerReadable(const void *memory)
{
    if (memory == nullptr)
        return false;
    const int known = KnownReadable(memory);
    if (known >= 0)
        return known == 1;
    char c;
    struct iovec local = {&c, 1};
    struct iovec remote = {const_cast<void *>(memory), 1};
    ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (n == 1)
        return true;
    if (errno == EFAULT)
        return false;
    return ProbeThroughPipe(memory);
}

uint64_t PlatformAddressSpaceLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return (uint64_t)limit.rlim_cur;
}

uint64_t PlatformAddressSpaceInUse()
{
    // The first field of statm is the whole mapped size in pages.
    FILE *file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    unsigned long long pages = 0;
    const int read = std::fscanf(file, "%llu", &pages);
    std::fclose(file);
    return read == 1 ? (uint64_t)pages * PlatformPageSize() : 0;
}

void PlatformFitHeapsToAddressSpaceLimit()
{
    if (PlatformAddressSpaceLimit() != 0)
        mallopt(M_ARENA_MAX, 2);
}


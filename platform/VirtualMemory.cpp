#include "platform/VirtualMemory.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

size_t PlatformPageSize()
{
    static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return page;
}

void *PlatformReserveAddressRange(size_t size)
{
    void *p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool PlatformCommitMemory(void *memory, size_t size)
{
    return mprotect(memory, size, PROT_READ | PROT_WRITE) == 0;
}

void PlatformDecommitMemory(void *memory, size_t size)
{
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

bool PlatformIsPointerReadable(const void *memory)
{
    if (memory == nullptr)
        return false;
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


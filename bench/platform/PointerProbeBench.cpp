// The pointer probe the formatter runs on every "%s" argument, on memory of each kind a
// printed text lives in: the caller's stack, the program's image, the C heap, a committed
// page of a reserved range (the memory pools' memory), and a mapping the probe knows
// nothing of. Beside each, the probe that asks the system every time (the process reading
// the byte from itself, two system calls), as the baseline.
#include "platform/VirtualMemory.h"

#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>

namespace
{

const char kImageText[] = "a text in the program's image";

// The baseline: the byte read through the system, as every probe used to be.
__attribute__((noinline)) bool AskTheSystem(const void *memory)
{
    char c;
    struct iovec local = {&c, 1};
    struct iovec remote = {const_cast<void *>(memory), 1};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 1;
}

enum MemoryKind
{
    STACK,
    IMAGE,
    HEAP,
    RESERVED,
    OTHER_MAPPING,
};

// One address of the kind, and whether it reads; the memory lives until the process ends.
const char *AddressOf(int kind, const char *stackText)
{
    static char *heap = (char *)std::malloc(64);
    static char *reserved = [] {
        char *range = (char *)PlatformReserveAddressRange(1u << 20);
        if (range != nullptr && !PlatformCommitMemory(range, PlatformPageSize()))
            range = nullptr;
        return range;
    }();
    static char *other = [] {
        void *p = mmap(nullptr, PlatformPageSize(), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : (char *)p;
    }();
    switch (kind)
    {
    case STACK: return stackText;
    case IMAGE: return kImageText;
    case HEAP: return heap;
    case RESERVED: return reserved;
    default: return other;
    }
}

template <bool (*Probe)(const void *)> void BM_Probe(benchmark::State &state)
{
    char stackText[32] = "a text on the stack";
    const char *address = AddressOf((int)state.range(0), stackText);
    if (address == nullptr || !Probe(address))
    {
        state.SkipWithError("the memory could not be set up or did not read");
        return;
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(address);
        benchmark::DoNotOptimize(Probe(address));
    }
}

void Kinds(benchmark::internal::Benchmark *b)
{
    b->ArgName("kind");
    for (int kind = STACK; kind <= OTHER_MAPPING; kind++)
        b->Arg(kind);
}

} // namespace

BENCHMARK_TEMPLATE(BM_Probe, PlatformIsPointerReadable)->Apply(Kinds);
BENCHMARK_TEMPLATE(BM_Probe, AskTheSystem)->Apply(Kinds);

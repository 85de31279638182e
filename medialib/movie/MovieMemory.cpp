/*
 * Passes the library's memory requests to the program's hooks and keeps a millisecond timer that
 * moves only when it is told to. Hooks and timer are plain globals without a lock, and an
 * allocation before the hooks are set yields null. Blocks from the allocator class carry their
 * size in front, so its byte count can go down again on release.
 */
#include "medialib/movie/MovieMemory.h"

#include <cstring>

namespace AV
{
namespace
{
AllocateHook gAllocate = nullptr;
FreeHook gFree = nullptr;
void *gContext = nullptr;

uint32_t gTimerMs = 0;
double gTimerCarry = 0.0;
} // namespace

void SetAllocationHooks(AllocateHook allocate, FreeHook free, void *context)
{
    gAllocate = allocate;
    gFree = free;
    gContext = context;
}

bool AllocationHooksSet()
{
    return gAllocate != nullptr && gFree != nullptr;
}

void *Allocate(const char *name, int32_t size, int32_t alignment, int32_t alignmentOffset)
{
    if (!gAllocate || size < 0)
        return nullptr;
    return gAllocate(name ? name : "", size, alignment, alignmentOffset, gContext);
}

void Free(void *memory)
{
    if (memory && gFree)
        gFree(memory);
}

MyAllocator TheMyAllocator;

void *MyAllocator::Alloc(int size, const AllocatorParam *)
{
    if (size < 0)
        return nullptr;
    // The offset of 4 asks the hook to align the address behind the size header, which is the one
    // the caller gets.
    uint8_t *block = (uint8_t *)Allocate("MyAllocator::Alloc", size + 4, 0, 4);
    if (!block)
        return nullptr;
    CurrentBytes += size;
    if (CurrentBytes > PeakBytes)
        PeakBytes = CurrentBytes;
    ++Allocations;
    const int32_t stored = size;
    std::memcpy(block, &stored, 4);
    return block + 4;
}

void MyAllocator::Free(void *memory, int)
{
    if (!memory)
        return;
    uint8_t *block = (uint8_t *)memory - 4;
    int32_t size;
    std::memcpy(&size, block, 4);
    CurrentBytes -= size;
    AV::Free(block);
}

int MyAllocator::Release()
{
    if (RefCount > 0)
        --RefCount;
    return RefCount;
}

void AdvanceTimer(float seconds)
{
    if (!(seconds > 0.0f))
        return;
    // Two steps of 16.6 ms move the timer by 16, carrying 0.6, then by 17, carrying 0.2.
    const double ms = (double)seconds * 1000.0 + gTimerCarry;
    const double whole = (double)(uint64_t)ms;
    gTimerMs += (uint32_t)(uint64_t)whole;
    gTimerCarry = ms - whole;
}

uint32_t TimerMs()
{
    return gTimerMs;
}

void ResetTimer(uint32_t ms)
{
    gTimerMs = ms;
    gTimerCarry = 0.0;
}

} // namespace AV

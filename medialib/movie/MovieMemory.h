// The movie library's memory and time. Every object of the library (players,
// codec sources, codecs, frame records, clocks, audio streams, subtitle
// entries, stream buffers) comes from the allocation hooks the program sets
// before it makes a player, and goes back through the free hook. The
// library's millisecond timer moves only by the time the main loop hands it
// each frame, so a movie shows the same frames in every run.
#pragma once

#include "base/core/Allocator.h"

#include <cstdint>
#include <new>
#include <utility>

namespace AV
{

// allocate(name, size, alignment (0 = the hook's default), alignment offset, context).
typedef void *(*AllocateHook)(const char *name, int32_t size, int32_t alignment, int32_t alignmentOffset,
                              void *context);
typedef void (*FreeHook)(void *memory);

void SetAllocationHooks(AllocateHook allocate, FreeHook free, void *context);
bool AllocationHooksSet();
// Null without hooks or when the hook refuses.
void *Allocate(const char *name, int32_t size, int32_t alignment = 0, int32_t alignmentOffset = 0);
void Free(void *memory);

// An object of the library made in hook memory (name ""); null when no memory.
template <class T, class... Args> T *New(Args &&...args)
{
    void *memory = Allocate("", (int32_t)sizeof(T), (int32_t)alignof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}
template <class T> void Delete(T *object)
{
    if (!object)
        return;
    object->~T();
    Free(object);
}

// The allocator handed to video decoders: blocks through the hooks with their size in the 4
// bytes before them, and the counts of what it gave out.
class MyAllocator : public Allocator
{
public:
    void *Alloc(int size, const AllocatorParam *params) override;
    void Free(void *memory, int size) override;
    // One static instance: a release to 0 leaves it in place.
    int Release() override;

    int32_t PeakBytes = 0;
    int32_t CurrentBytes = 0;
    int32_t Allocations = 0;
};
extern MyAllocator TheMyAllocator;

// The library's millisecond timer: moved by the frame's time step (seconds), the fraction
// carried to the next call.
void AdvanceTimer(float seconds);
uint32_t TimerMs();
void ResetTimer(uint32_t ms = 0);

} // namespace AV

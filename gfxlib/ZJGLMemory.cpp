/*
 * Each request goes through whichever pair of function pointers is installed at that moment, so a
 * block has to be freed while the free function matching its allocator is still in place.
 */
#include "gfxlib/ZJGLMemory.h"

#include <cstdlib>

namespace ZJGL
{

static void *DefaultAlloc(uint32_t size, const char *)
{
    // malloc(0) may return null, which a caller would read as a failed allocation.
    return std::malloc(size == 0 ? 1 : size);
}

static void DefaultFree(void *memory, uint32_t)
{
    std::free(memory);
}

static AllocFunction sAlloc = DefaultAlloc;
static FreeFunction sFree = DefaultFree;

void SetAllocFunction(AllocFunction alloc)
{
    sAlloc = alloc != nullptr ? alloc : DefaultAlloc;
}

void SetFreeFunction(FreeFunction free)
{
    sFree = free != nullptr ? free : DefaultFree;
}

AllocFunction GetAllocFunction()
{
    return sAlloc;
}

FreeFunction GetFreeFunction()
{
    return sFree;
}

void *Alloc(uint32_t size, const char *name)
{
    return sAlloc(size, name);
}

void Free(void *memory, uint32_t size)
{
    if (memory != nullptr)
        sFree(memory, size);
}

} // namespace ZJGL

/*
 * Hands out aligned blocks cut from larger raw allocations and keeps the raw pointer and owner in
 * a header before each, so a free goes back to the right source even after the allocator setting
 * has changed.
 */
#include "base/core/SysMemory.h"

#include "base/core/Allocator.h"
#include "base/core/SysFileSystem.h"

#include <cstdint>
#include <cstdlib>

// Sits right before every block: where the raw allocation starts and which
// allocator (null for the process heap) must take it back.
struct SysMemoryHeader
{
    void *Raw;
    Allocator *Owner;
};

void *SysAllocMemory(int size, int alignment, const char *name, bool highEnd)
{
    if (size < 0 || alignment <= 0 || (alignment & (alignment - 1)) != 0)
    {
        return nullptr;
    }
    if (alignment < 16)
    {
        alignment = 16;
    }
    // Rounding up moves the block by at most alignment - 1 bytes, so this total covers header, gap
    // and size. The sum is 64-bit because a size near the int limit would overflow before the
    // check.
    int64_t total = int64_t(size) + alignment + int64_t(sizeof(SysMemoryHeader));
    if (total > 0x7FFFFFFF)
    {
        return nullptr;
    }
    Allocator *owner = SysGetFileSettings()->MemoryAllocator;
    void *raw;
    if (owner != nullptr)
    {
        AllocatorParam high = {ALLOCATOR_PARAM_HIGH_END, 1, nullptr};
        AllocatorParam named = {ALLOCATOR_PARAM_NAME, 0, highEnd ? &high : nullptr};
        (void)name;
        raw = owner->Alloc(int(total), &named);
    }
    else
    {
        raw = std::malloc(size_t(total));
    }
    if (raw == nullptr)
    {
        return nullptr;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(SysMemoryHeader);
    // With a 16-byte header, raw 0x1008 and alignment 32 give 0x1018, rounded up to 0x1020; the
    // header then sits at 0x1010.
    start = (start + uintptr_t(alignment) - 1) & ~uintptr_t(alignment - 1);
    SysMemoryHeader *header = reinterpret_cast<SysMemoryHeader *>(start) - 1;
    header->Raw = raw;
    header->Owner = owner;
    return reinterpret_cast<void *>(start);
}

void SysFreeMemory(void *memory)
{
    if (memory == nullptr)
    {
        return;
    }
    SysMemoryHeader *header = static_cast<SysMemoryHeader *>(memory) - 1;
    if (header->Owner != nullptr)
    {
        header->Owner->Free(header->Raw, 0);
    }
    else
    {
        std::free(header->Raw);
    }
}

// The base library's allocators: the memory interface (base/core/Allocator.h)
// served from the memory pools, and the movie player's allocation callbacks.
#pragma once

#include "base/core/Allocator.h"

#include <cstdint>

// The allocation flags an Alloc parameter list stands for: low-end placement,
// alignment and front bytes from the list, high end when type 4 is present.
int bAllocatorParamsToFlags(const AllocatorParam *params);

// Allocates from pool 0; handed to the core library at platform start.
class bMemoryAllocator : public Allocator
{
  public:
    void *Alloc(int size, const AllocatorParam *params) override;
    void Free(void *memory, int size) override;
    // A static object: a release to 0 leaves it in place.
    int Release() override;
};

// The graphics library's shape allocator while a front-end movie plays: blocks
// come from the track streamer's user memory while that is enabled.
class ShapeMemAllocator : public Allocator
{
  public:
    void *Alloc(int size, const AllocatorParam *params) override;
    void Free(void *memory, int size) override;
    // A static object: a release to 0 leaves it in place.
    int Release() override;
};

extern bMemoryAllocator TheMemoryAllocator;
extern ShapeMemAllocator TheShapeMemAllocator;

// Movie player allocation callbacks.
void *MovieMemAlloc(const char *name, int size, int alignment, int extra);
void MovieMemFree(void *memory);

// The memory interface handed to the system's libraries (core library, graphics
// library, movie player, sound library): a reference-counted object whose Alloc
// takes a list of parameters in place of allocation flags. The base library
// serves it from its memory pools (base/Allocator.h).
#pragma once

#include <cstdint>

enum AllocatorParamType
{
    ALLOCATOR_PARAM_NAME = 1,      // ignored
    ALLOCATOR_PARAM_ALIGNMENT = 2, // bytes, multiple of 4, at most 0x1FFC
    ALLOCATOR_PARAM_FRONT = 3,     // front bytes, multiple of 4, at most 0x1FFC
    ALLOCATOR_PARAM_HIGH_END = 4,  // present: place at the high end
    ALLOCATOR_PARAM_FILE = 5,      // ignored
    ALLOCATOR_PARAM_LINE = 6,      // ignored
};

struct AllocatorParam
{
    int32_t Type;
    int32_t Value;
    AllocatorParam *Next;
};

class Allocator
{
  public:
    Allocator() : RefCount(1) {}
    virtual void *Alloc(int size, const AllocatorParam *params) = 0;
    virtual void Free(void *memory, int size) = 0;
    virtual int AddRef();
    // Drops a reference; at 0 or below deletes the object and returns 0.
    virtual int Release();
    virtual ~Allocator() {}

    int GetRefCount() const { return RefCount; }

  protected:
    int RefCount;
};

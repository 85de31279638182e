// The memory interface handed to the system's libraries (core library, graphics
// library, movie player, sound library): a reference-counted object whose Alloc
// takes a list of parameters in place of allocation flags.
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

// The allocation flags an Alloc parameter list stands for: low-end placement,
// alignment and front bytes from the list, high end when type 4 is present.
int bAllocatorParamsToFlags(const AllocatorParam *params);

// Allocates from pool 0; handed to the core library at platform start.
class bMemoryAllocator : public Allocator
{
  public:
    void *Alloc(int size, const AllocatorParam *params) override;
    void Free(void *memory, int size) override;
};

// The graphics library's shape allocator while a front-end movie plays: blocks
// come from the track streamer's user memory while that is enabled.
class ShapeMemAllocator : public Allocator
{
  public:
    void *Alloc(int size, const AllocatorParam *params) override;
    void Free(void *memory, int size) override;
};

extern bMemoryAllocator TheMemoryAllocator;
extern ShapeMemAllocator TheShapeMemAllocator;

// The track streamer's user memory, as seen from the base library. The track
// streamer installs these at start; until then user memory counts as disabled.
struct bUserMemoryFunctions
{
    bool (*IsEnabled)();
    void *(*Allocate)(int size, const char *name, int frontBytes);
    void (*Free)(void *memory);
};
void bSetUserMemoryFunctions(const bUserMemoryFunctions *functions);

// Movie player allocation callbacks.
void *MovieMemAlloc(const char *name, int size, int alignment, int extra);
void MovieMemFree(void *memory);

/*
 * Serves memory requests from the pool functions bMalloc and bFree, or from gUserMemoryLinks while
 * that is enabled. Parameter lists are first packed into one flag word, from which the user memory
 * route takes only the front byte count. Shape and movie blocks pick their route on each call, so
 * a block must be freed under the same enabled state it was allocated in.
 */
#include "base/Allocator.h"

#include "base/MemoryPool.h"
#include "base/UserMemoryLinks.h"

bMemoryAllocator TheMemoryAllocator;
ShapeMemAllocator TheShapeMemAllocator;

// The two static allocators are never deleted: a release that drops one of them
// to 0 leaves it in place (deleting a static object would wreck the heap).
static int ReleaseStatic(int *refCount)
{
    int count = __atomic_sub_fetch(refCount, 1, __ATOMIC_ACQ_REL);
    // Clamped, so an extra release reports 0 rather than a negative count.
    return count > 0 ? count : 0;
}

int bMemoryAllocator::Release()
{
    return this == &TheMemoryAllocator ? ReleaseStatic(&RefCount) : Allocator::Release();
}

int ShapeMemAllocator::Release()
{
    return this == &TheShapeMemAllocator ? ReleaseStatic(&RefCount) : Allocator::Release();
}

// A null list gives just ALLOC_LOW_END. The mask keeps multiples of 4 up to 8188: an alignment of
// 128 adds 0x2000. Alignment and front values are added, not replaced, so a list should hold each
// of them once at most.
int bAllocatorParamsToFlags(const AllocatorParam *params)
{
    int flags = ALLOC_LOW_END;
    for (const AllocatorParam *p = params; p != nullptr; p = p->Next)
    {
        switch (p->Type)
        {
        case ALLOCATOR_PARAM_ALIGNMENT:
            flags += (p->Value & 0x1FFC) << 6;
            break;
        case ALLOCATOR_PARAM_FRONT:
            flags += (p->Value & 0x1FFC) << 17;
            break;
        case ALLOCATOR_PARAM_HIGH_END:
            flags &= ~ALLOC_LOW_END;
            break;
        default:
            break;
        }
    }
    return flags;
}

static int FrontBytes(int flags)
{
    return (int)((unsigned)flags >> ALLOC_FRONT_SHIFT & ALLOC_FIELD_MASK) * 4;
}

static bool UserMemoryEnabled()
{
    return gUserMemoryLinks.IsEnabled();
}

void *bMemoryAllocator::Alloc(int size, const AllocatorParam *params)
{
    return bMalloc(size, bAllocatorParamsToFlags(params));
}

void bMemoryAllocator::Free(void *memory, int)
{
    bFree(memory);
}

void *ShapeMemAllocator::Alloc(int size, const AllocatorParam *params)
{
    int flags = bAllocatorParamsToFlags(params);
    if (UserMemoryEnabled())
        return gUserMemoryLinks.Allocate(size, "shape_mem", FrontBytes(flags));
    return bMalloc(size, flags);
}

void ShapeMemAllocator::Free(void *memory, int)
{
    if (UserMemoryEnabled())
        gUserMemoryLinks.Free(memory);
    else
        bFree(memory);
}

void *MovieMemAlloc(const char *name, int size, int alignment, int extra)
{
    if (name == nullptr || name[0] == 0)
        name = "MovieMemAlloc";
    if (UserMemoryEnabled())
        return gUserMemoryLinks.Allocate(size + extra, name, extra);
    // Only the pool route uses the alignment; the user memory call above does not receive it.
    if (alignment == 0)
        alignment = 128;
    return bMallocTagged(size + extra, name, 0, ALLOC_LOW_END | ALLOC_ALIGN(alignment) | ALLOC_FRONT(extra));
}

void MovieMemFree(void *memory)
{
    if (memory == nullptr)
        return;
    if (UserMemoryEnabled())
        gUserMemoryLinks.Free(memory);
    else
        bFree(memory);
}

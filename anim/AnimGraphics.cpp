/*
 * Sends the graphics library's allocations and frees to bMalloc and bFree; both callbacks are
 * installed before the animation pool is created through the library.
 */
#include "anim/AnimGraphics.h"

#include "base/MemoryPool.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimMemoryPool.h"

void *AnimAllocCallback(uint32_t size, const char *)
{
    return bMalloc((int)size, 0);
}

void AnimFreeCallback(void *memory, uint32_t)
{
    if (memory != nullptr)
        bFree(memory);
}

void AnimGraphicsStartup()
{
    ZJGL::SetAllocFunction(AnimAllocCallback);
    ZJGL::SetFreeFunction(AnimFreeCallback);
    ZJGL::CreateAnimMemoryPool(ANIM_MEMORY_POOL_SIZE);
}

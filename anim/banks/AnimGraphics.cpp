/*
 * Installs the memory hooks before creating the channel pool, so whatever that set-up allocates
 * through them already comes from bMalloc and returns through bFree.
 */
#include "anim/banks/AnimGraphics.h"

#include "base/MemoryPool.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimMemoryPool.h"

void *AnimAllocHook(uint32_t size, const char *)
{
    return bMalloc((int)size, 0);
}

void AnimFreeHook(void *memory, uint32_t)
{
    if (memory != nullptr)
        bFree(memory);
}

void InitAnimationMemoryHooks()
{
    ZJGL::SetAllocFunction(AnimAllocHook);
    ZJGL::SetFreeFunction(AnimFreeHook);
    ZJGL::CreateAnimMemoryPool(ANIM_CHANNEL_MEMORY_BUDGET);
}

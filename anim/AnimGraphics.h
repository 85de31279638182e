#pragma once
// The animation subsystem's start-up of the graphics library: the library's memory functions go to
// the memory pools, and the animation pool of 102400 bytes is created. Called once at the end of
// engine start-up, before any resource object loads.
#include <cstdint>

const uint32_t ANIM_MEMORY_POOL_SIZE = 102400;

// STAND-IN: the animation subsystem's start-up replaces this.
void AnimGraphicsStartup();

// The library's allocation function: bMalloc (pool 0, no flags); the name is ignored.
void *AnimAllocCallback(uint32_t size, const char *name);
// The library's free function: bFree; the size is ignored, null is ignored.
void AnimFreeCallback(void *memory, uint32_t size);

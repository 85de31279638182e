#pragma once
// The animation system's start-up of the graphics library, and the map from the library
// operations the animation code is written against to the library's own calls:
//
// | operation                          | graphics library call                                   |
// |------------------------------------|---------------------------------------------------------|
// | allocation hook (size, flags)      | ZJGL::SetAllocFunction (size, label)                    |
// | free hook (pointer, size)          | ZJGL::SetFreeFunction (pointer, size)                   |
// | initialise animation (102400)      | ZJGL::CreateAnimMemoryPool (also registers the bank type)|
// | resource object construction       | DynamicLoader over the chunk's bytes, record via ZJGL::Alloc |
// | resource object release            | DynamicLoader::Unload, record via ZJGL::Free            |
// | symbol by type                     | DynamicLoader::FindNextSymbol                           |
// | bank: make a channel for a clip    | ZJGL::AnimationBank::GetClipChannel                     |
// | channel back to its factory        | ZJGL::DestroyAnimChannel                                |
// | skeleton: write the bind pose      | ZJGL::Skeleton::GetBindPose                             |
// | skeleton: evaluate bone matrices   | ZJGL::Skeleton::BuildMatrices                           |
#include <cstdint>

// The channel memory budget of the animation code, in bytes.
const uint32_t ANIM_CHANNEL_MEMORY_BUDGET = 102400;

// Installs the library's memory functions (bMalloc from pool 0; bFree, the size ignored) and sets
// up its animation code with the channel budget. Called once by the render engine's start-up,
// before any animation chunk loads.
void InitAnimationMemoryHooks();

// The library's allocation and free functions as installed.
void *AnimAllocHook(uint32_t size, const char *name);
void AnimFreeHook(void *memory, uint32_t size);

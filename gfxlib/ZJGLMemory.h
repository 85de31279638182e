// The graphics library's memory functions. Every allocation of the library (the
// loader's records, the symbol pools, the animation code) goes through one
// installable pair; only shapes use their own allocator (Shape.h). The animation
// subsystem installs functions that reach the memory pools before any resource
// object loads; until then the C runtime's heap serves.
#pragma once

#include <cstdint>

namespace ZJGL
{

// size, debug label (may be null) -> memory or null.
typedef void *(*AllocFunction)(uint32_t size, const char *name);
// memory, the size that was allocated.
typedef void (*FreeFunction)(void *memory, uint32_t size);

// Install a function; null restores the C runtime's default.
void SetAllocFunction(AllocFunction alloc);
void SetFreeFunction(FreeFunction free);

AllocFunction GetAllocFunction();
FreeFunction GetFreeFunction();

// Allocates through the installed function.
void *Alloc(uint32_t size, const char *name);
// Frees through the installed function; a null pointer is ignored.
void Free(void *memory, uint32_t size);

} // namespace ZJGL

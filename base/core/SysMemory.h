// Memory of the core library: taken from the Allocator set in the file-system
// settings, or from the process heap while none is set.
#pragma once

// Allocates size bytes aligned to alignment (a power of two, at least 16);
// null on failure. The block remembers where it came from.
void *SysAllocMemory(int size, int alignment, const char *name, bool highEnd);
void SysFreeMemory(void *memory);

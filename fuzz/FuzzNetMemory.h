// The base pools' entries that the network library allocates through, on the
// C heap, so the address sanitizer sees each block's exact bounds. Included by
// one source of each network fuzz target.
#pragma once
#include "base/MemoryPool.h"

#include <cstdlib>

void *bMalloc(int size, int)
{
    return std::malloc(size > 0 ? (size_t)size : 1);
}

void bFree(void *memory)
{
    std::free(memory);
}

MemoryPool *bGetMemoryPool(int)
{
    return nullptr;
}

int bLargestMalloc(int)
{
    return 0;
}

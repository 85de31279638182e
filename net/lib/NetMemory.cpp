#include "net/lib/NetMemory.h"

#include "base/MemoryPool.h"

#include <cstdint>

// Blocks above this size are refused: no network block comes near it, and the
// pools would abort rather than answer null.
static const int kNetLargestBlock = 16 << 20;

static NetAllocHook gNetAllocHook = NetAllocDefault;

// bMalloc aborts when a pool is out of room, so a fixed-size pool is asked how
// large a block it can still give before the call.
static void *NetPoolAlloc(int size, int flags)
{
    if (size < 0 || size > kNetLargestBlock) return nullptr;
    const int pool = flags & MEMORY_POOL_MASK;
    if (pool != 0)
    {
        if (bGetMemoryPool(pool) == nullptr) return nullptr;
        // The header and alignment slack of one block.
        if (size + 64 > bLargestMalloc(pool)) return nullptr;
    }
    return bMalloc(size, flags);
}

void *NetAlloc(int size)
{
    return gNetAllocHook(size);
}

void *NetAllocDefault(int size)
{
    return NetPoolAlloc(size, 8);
}

void *NetAllocOpening(int size)
{
    if (bGetMemoryPool(3) == nullptr) return NetPoolAlloc(size, 8);
    return NetPoolAlloc(size, 11);
}

void *NetAllocClient(int size)
{
    return NetPoolAlloc(size, 0);
}

void NetSetAllocHook(NetAllocHook hook)
{
    gNetAllocHook = hook != nullptr ? hook : NetAllocDefault;
}

NetAllocHook NetGetAllocHook()
{
    return gNetAllocHook;
}

void FreeMemoryThunk(void *block)
{
    if (block != nullptr) bFree(block);
}

void NetWipeMemory(void *block, int size)
{
    volatile uint8_t *bytes = (volatile uint8_t *)block;
    for (int i = 0; bytes != nullptr && i < size; i++) bytes[i] = 0;
}

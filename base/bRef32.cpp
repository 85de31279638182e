/*
 * Turns a pool address into its offset from the arena base and rejects whatever lies outside.
 */
#include "base/bRef32.h"

#include "base/bBreak.h"

#include <cstdio>

uint32_t bRef32Encode(const void *memory)
{
    if (memory == nullptr)
        return 0;
    char *base = bSystemArenaBase();
    const char *p = (const char *)memory;
    // The guard counts as outside, so no accepted address encodes as 0, the null value.
    if (p < base + B_SYSTEM_ARENA_GUARD || p >= base + bSystemArenaSize())
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "bRef32: address %p is not memory of the memory pools and has no 32-bit reference", memory);
        bBreak(message);
        return 0;
    }
    return (uint32_t)(p - base);
}

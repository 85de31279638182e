/*
 * Hands out memory by moving the shared Top pointer through the block given to FrameMallocReset;
 * before the first reset Top is null and requests are refused.
 */
#include "base/FrameMalloc.h"

FrameMallocArena bFrameArena;

void FrameMallocReset(void *memory, int size)
{
    bFrameArena.Top = (char *)memory;
    bFrameArena.End = (char *)memory + size;
    bFrameArena.Overflow = false;
    bFrameArena.Shortfall = 0;
}

void *FrameMalloc(int size)
{
    // A negative or absurd size is refused like any request that does not fit.
    if (size < 0 || size > 0x7FFFFFF0)
    {
        bFrameArena.Overflow = true;
        return nullptr;
    }
    // 20 becomes 32; the size limit above keeps the addition from overflowing.
    int rounded = (size + 15) & ~15;
    char *top = bFrameArena.Top;
    if (top != nullptr && rounded < bFrameArena.End - top)
    {
        bFrameArena.Top = top + rounded;
        return top;
    }
    bFrameArena.Overflow = true;
    bFrameArena.Shortfall += rounded;
    return nullptr;
}

void *FrameMallocMatrices(int n)
{
    // A count whose byte size would overflow becomes -1, which FrameMalloc refuses.
    return FrameMalloc(n >= 0 && n <= 0x7FFFFFF0 / 64 ? n * 64 : -1);
}

// STAND-IN: see the header.
#include "medialib/MoviePlayer.h"

static MovieAllocFunction sAlloc = nullptr;
static MovieFreeFunction sFree = nullptr;

void MoviePlayerSetAllocator(MovieAllocFunction alloc, MovieFreeFunction free)
{
    sAlloc = alloc;
    sFree = free;
}

MovieFreeFunction MoviePlayerGetFree()
{
    return sFree;
}

int YuvToRgbConvert(const uint8_t *, const uint8_t *, const uint8_t *, void *, int pitch, int kind)
{
    return kind < 0 || kind > 7 || (pitch & 1) != 0 ? 1 : 0;
}

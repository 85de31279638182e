// STAND-IN: see the header.
#include "medialib/MoviePlayer.h"

#include "medialib/MoviePlayerLinks.h"

static MovieAllocFunction sAlloc = nullptr;
static MovieFreeFunction sFree = nullptr;
static bool sPlaying = false;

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

bool MoviePlayerStart(const char *name)
{
    if (name == nullptr || name[0] == 0)
        return false;
    sPlaying = true;
    gMoviePlayerLinks.MovieStarted();
    return true;
}

void MoviePlayerStop()
{
    sPlaying = false;
}

bool MoviePlayerIsPlaying()
{
    return sPlaying;
}

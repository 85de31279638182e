// STAND-IN: see the header.
#include "medialib/MoviePlayer.h"

#include "medialib/MoviePlayerLinks.h"

#include <cstddef>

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

static bool sColourReady = false;

bool MovieOpen(Movie *movie, const char *name, int width, int height)
{
    if (movie == nullptr || name == nullptr || name[0] == 0 || width < 1 || height < 1 || width > 4096 ||
        height > 4096)
        return false;
    movie->Width = width;
    movie->Height = height;
    movie->Frame = 0;
    return true;
}

uint32_t MovieTestBarColour(int bar)
{
    static const uint32_t kBars[8] = {0xFFFFFFFFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFF00FF00u,
                                      0xFFFF00FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFF000000u};
    return kBars[bar & 7];
}

bool MovieDecodeFrame(Movie *movie, void *target, int pitch, int bytes)
{
    if (movie == nullptr || target == nullptr || pitch < movie->Width * 4 ||
        (long long)pitch * movie->Height > bytes)
        return false;
    for (int y = 0; y < movie->Height; y++)
    {
        uint32_t *row = (uint32_t *)((uint8_t *)target + (size_t)y * (size_t)pitch);
        for (int x = 0; x < movie->Width; x++)
            row[x] = MovieTestBarColour(x * 8 / movie->Width + movie->Frame);
    }
    movie->Frame++;
    return true;
}

void MoviePlayerColourSetup()
{
    sColourReady = true;
}

bool MoviePlayerIsColourReady()
{
    return sColourReady;
}

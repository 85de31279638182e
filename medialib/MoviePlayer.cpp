/*
 * Keeps the state of one playing movie and forwards the work to gMoviePlayerLinks. A start closes
 * the movie before it, updates run until the link reports the end, and both ways of ending go
 * through MoviePlayerStop.
 */
#include "medialib/MoviePlayer.h"

#include "medialib/MoviePlayerLinks.h"

#include <cstddef>

static MovieAllocFunction sAlloc = nullptr;
static MovieFreeFunction sFree = nullptr;
static bool sPlaying = false;
static bool sColourReady = false;

void MoviePlayerSetAllocator(MovieAllocFunction alloc, MovieFreeFunction free)
{
    sAlloc = alloc;
    sFree = free;
}

MovieAllocFunction MoviePlayerGetAlloc()
{
    return sAlloc;
}

MovieFreeFunction MoviePlayerGetFree()
{
    return sFree;
}

int YuvToRgbConvert(const uint8_t *y, const uint8_t *u, const uint8_t *v, int lumaPitch, int width, int height,
                    void *target, int pitch, int kind)
{
    return gMoviePlayerLinks.Convert(y, u, v, lumaPitch, width, height, target, pitch, kind);
}

bool MoviePlayerStart(const char *name)
{
    if (name == nullptr || name[0] == 0)
        return false;
    // The old movie is closed before the new one opens, so a failed open leaves nothing playing.
    MoviePlayerStop();
    if (!gMoviePlayerLinks.Open(name))
        return false;
    // Set before the callback, which can then already see the movie as playing.
    sPlaying = true;
    gMoviePlayerLinks.MovieStarted();
    return true;
}

void MoviePlayerStop()
{
    if (sPlaying)
        gMoviePlayerLinks.Close();
    sPlaying = false;
}

bool MoviePlayerIsPlaying()
{
    return sPlaying;
}

void MoviePlayerUpdate(float seconds)
{
    if (sPlaying && !gMoviePlayerLinks.Update(seconds))
        MoviePlayerStop();
}

void MoviePlayerColourSetup()
{
    gMoviePlayerLinks.ColourSetup();
    sColourReady = true;
}

bool MoviePlayerIsColourReady()
{
    return sColourReady;
}

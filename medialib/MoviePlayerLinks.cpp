/*
 * Supplies the neutral link table, which is in place from the start and can be put back by
 * ResetMoviePlayerLinks.
 */
#include "medialib/MoviePlayerLinks.h"

static void Nothing() {}
static bool PlaysUntilStopped(const char *) { return true; }
static bool StillPlaying(float) { return true; }
static int CheckOnly(const uint8_t *, const uint8_t *, const uint8_t *, int, int, int, void *, int pitch, int kind)
{
    // Kind 7 with pitch 1280 gives 0; kind 8 or pitch 1281 gives 1, and no pixel is written.
    return kind < 0 || kind > 7 || (pitch & 1) != 0 ? 1 : 0;
}

static const MoviePlayerLinks kNeutralMoviePlayerLinks = {
    .MovieStarted = Nothing,
    .Open = PlaysUntilStopped,
    .Close = Nothing,
    .Update = StillPlaying,
    .Convert = CheckOnly,
    .ColourSetup = Nothing,
};

MoviePlayerLinks gMoviePlayerLinks = kNeutralMoviePlayerLinks;

void ResetMoviePlayerLinks()
{
    gMoviePlayerLinks = kNeutralMoviePlayerLinks;
}

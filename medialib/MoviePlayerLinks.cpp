#include "medialib/MoviePlayerLinks.h"

static void Nothing() {}

static const MoviePlayerLinks kNeutralMoviePlayerLinks = {
    .MovieStarted = Nothing,
};

MoviePlayerLinks gMoviePlayerLinks = kNeutralMoviePlayerLinks;

void ResetMoviePlayerLinks()
{
    gMoviePlayerLinks = kNeutralMoviePlayerLinks;
}

#pragma once
// What the movie player asks of the program above it: a movie started playing
// (the program starts the movie's subtitles). Until installed, nothing runs.

struct MoviePlayerLinks
{
    void (*MovieStarted)();
};

extern MoviePlayerLinks gMoviePlayerLinks;

// Puts every entry back to its neutral answer.
void ResetMoviePlayerLinks();

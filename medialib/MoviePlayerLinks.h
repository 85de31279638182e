#pragma once
// What the movie player asks of the libraries above it: a movie started
// playing (the program starts the movie's subtitles), and the movie library's
// player and colour converter (installed by InstallMovieLibraryLinks). Until
// installed, nothing runs: a started movie shows nothing and plays until it is
// stopped, and the converter only checks its arguments.
#include <cstdint>

struct MoviePlayerLinks
{
    void (*MovieStarted)();
    // Opens and starts the movie file; false when it cannot be played.
    bool (*Open)(const char *name);
    void (*Close)();
    // Moves the movie on by the frame's time; false once its picture and sound have ended.
    bool (*Update)(float seconds);
    // A picture of width x height from planes of the luma pitch (chroma half of it) into the
    // target rows pitch bytes apart, as pixel kind 0..7; the converter's result code.
    int (*Convert)(const uint8_t *y, const uint8_t *u, const uint8_t *v, int lumaPitch, int width, int height,
                   void *target, int pitch, int kind);
    void (*ColourSetup)();
};

extern MoviePlayerLinks gMoviePlayerLinks;

// Puts every entry back to its neutral answer.
void ResetMoviePlayerLinks();

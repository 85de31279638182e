#pragma once
// What the game uses of the movie player: its allocation hooks, the front
// end's one playing movie and the colour converter. The movie library does the
// work through gMoviePlayerLinks (medialib/MoviePlayerLinks.h).
#include <cstdint>

typedef void *(*MovieAllocFunction)(const char *name, int size, int alignment, int extra);
typedef void (*MovieFreeFunction)(void *memory);

void MoviePlayerSetAllocator(MovieAllocFunction alloc, MovieFreeFunction free);
MovieAllocFunction MoviePlayerGetAlloc();
MovieFreeFunction MoviePlayerGetFree();
// Converts a picture of width x height from the Y, U and V planes (rows lumaPitch bytes apart,
// chroma half of it) into the target rows pitch bytes apart as pixel kind 0..7; 0 when done,
// non-zero for a kind above 7, an odd pitch or a target the kind cannot use.
int YuvToRgbConvert(const uint8_t *y, const uint8_t *u, const uint8_t *v, int lumaPitch, int width, int height,
                    void *target, int pitch, int kind);

// Starts a movie file by name, stopping the one playing (gMoviePlayerLinks.MovieStarted runs);
// false for no name or a movie that cannot be played.
bool MoviePlayerStart(const char *name);
void MoviePlayerStop();
bool MoviePlayerIsPlaying();
// Moves the playing movie on by the frame's time; it stops playing once its picture and sound
// have ended.
void MoviePlayerUpdate(float seconds);

// The colour-conversion set-up, once before frames are converted; and whether it ran.
void MoviePlayerColourSetup();
bool MoviePlayerIsColourReady();

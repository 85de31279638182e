#pragma once
// What the game uses of the movie player: its allocation hooks and its colour converter.
#include <cstdint>

typedef void *(*MovieAllocFunction)(const char *name, int size, int alignment, int extra);
typedef void (*MovieFreeFunction)(void *memory);

// STAND-IN: the movie player library replaces these; until then they keep the hooks given,
// take the converter's arguments without converting and "play" a movie from its start until it
// is stopped, without decoding anything.
void MoviePlayerSetAllocator(MovieAllocFunction alloc, MovieFreeFunction free);
MovieFreeFunction MoviePlayerGetFree();
// Converts the Y, U and V planes into the target with its pitch; non-zero for a kind above 7 or
// an odd pitch.
int YuvToRgbConvert(const uint8_t *y, const uint8_t *u, const uint8_t *v, void *target, int pitch, int kind);

// Starts a movie by name (gMoviePlayerLinks.MovieStarted runs); false for no name.
bool MoviePlayerStart(const char *name);
void MoviePlayerStop();
bool MoviePlayerIsPlaying();

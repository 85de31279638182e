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

// STAND-IN: the movie player library's decoder replaces this test-pattern
// source: an opened movie has a size and a frame number, and each decoded
// frame shows eight vertical colour bars that move one bar to the left every
// frame (bar i of frame f has the colour of bar (i + f) mod 8), so a picture
// on screen proves that frames arrive in order.
struct Movie
{
    int32_t Width;
    int32_t Height;
    int32_t Frame;
};
// Opens a movie by name at a size; false for no name or a size outside 1..4096.
bool MovieOpen(Movie *movie, const char *name, int width, int height);
// Writes the current frame as 32-bit texels (bytes blue, green, red, alpha)
// into rows pitch bytes apart and moves to the next frame; false without room.
bool MovieDecodeFrame(Movie *movie, void *target, int pitch, int bytes);
// The colour of bar i (0..7) as 0xAARRGGBB: white, yellow, cyan, green, magenta, red, blue, black.
uint32_t MovieTestBarColour(int bar);
// The colour-conversion set-up, once before frames are converted; and whether it ran.
void MoviePlayerColourSetup();
bool MoviePlayerIsColourReady();

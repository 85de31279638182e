/*
 * Holds the movie flag, the list of queued names and the movie switches, and locates the planes of
 * a decoded frame for the colour converter. The flag is separate from the player's own playing
 * state: it changes through SetMoviePlaying alone.
 */
#include "medialib/FrontEndMovie.h"

#include "medialib/MoviePlayer.h"

#include <cstring>

static bool sMoviePlaying = false;

void MovieState::Init()
{
    memset(this, 0, sizeof(*this));
    Enabled[0] = Enabled[1] = 1;
}

bool IsMoviePlaying()
{
    return sMoviePlaying;
}

void SetMoviePlaying(bool playing)
{
    sMoviePlaying = playing;
}

void MovieFreeThunk(void *memory)
{
    MovieFreeFunction free = MoviePlayerGetFree();
    if (free != nullptr)
        free(memory);
}

int YuvPlanes::Convert(const MovieFrame &frame, void *target, int pitch, int kind)
{
    const int pad = frame.Padded ? 96 : 0;
    const size_t width = (size_t)(frame.Width + pad), height = (size_t)(frame.Height + pad);
    Y = frame.Data;
    // The planes lie one after the other. A padded 640 x 480 frame has 736 x 576 luma bytes, so U
    // starts at 423936 and V 368 x 288 = 105984 bytes later.
    U = Y + width * height;
    V = U + (width / 2) * (height / 2);
    // A bordered picture starts inside its border: 48 pixels in the luma, 24 in each chroma plane.
    const size_t border = frame.Padded ? 48 : 0;
    return YuvToRgbConvert(Y + border * width + border, U + border / 2 * (width / 2) + border / 2,
                           V + border / 2 * (width / 2) + border / 2, (int)width, frame.Width, frame.Height, target,
                           pitch, kind);
}

MovieSceneList TheMovieSceneList = {};
uint8_t gMoviesSwitchedOff;
uint8_t gMovieQueueFinished;

void MovieSceneList::Clear()
{
    memset(this, 0, sizeof(*this));
}

bool MovieSceneList::Add(const char *name)
{
    if (name == nullptr || Count >= MOVIE_SCENE_NAMES)
        return false;
    // strncpy leaves a long name without a terminator, so the last byte is set by hand.
    strncpy(Names[Count], name, MOVIE_SCENE_NAME_SIZE - 1);
    Names[Count][MOVIE_SCENE_NAME_SIZE - 1] = 0;
    Count++;
    return true;
}

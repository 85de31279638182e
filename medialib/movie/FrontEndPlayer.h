// The front end's one playing movie on the movie library: the player behind
// medialib's MoviePlayerStart, MoviePlayerUpdate and MoviePlayerStop, and the
// colour converter behind YuvToRgbConvert, installed into gMoviePlayerLinks.
#pragma once

#include "medialib/movie/Codec.h"

namespace AV
{

// Installs the movie library's entries of gMoviePlayerLinks (start-up).
void InstallMovieLibraryLinks();

// The frame of the playing movie to show (none before its first picture or after its end).
const FRAME *FrontEndMovieFrame();
// Counts the pictures the front end's movies have shown, over every movie since start-up: a
// number that changes whenever FrontEndMovieFrame() holds a new picture.
uint32_t FrontEndMovieFrameSerial();

enum : int32_t
{
    FRONT_END_VIDEO_BUFFER = 0x100000,
    FRONT_END_AUDIO_BUFFER = 204800,
    FRONT_END_FRAMES_HELD = 2,
};

} // namespace AV

// The fuzz targets build the render library from its sources without the movie
// player: no front-end movie plays, so the movie texture never has a picture.
#include "medialib/movie/FrontEndPlayer.h"

namespace AV
{
const FRAME *FrontEndMovieFrame() { return nullptr; }
uint32_t FrontEndMovieFrameSerial() { return 0; }
} // namespace AV

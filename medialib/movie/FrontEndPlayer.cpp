/*
 * Keeps one movie playing for the front end and hands out its current picture.
 * InstallMovieLibraryLinks puts the functions here into gMoviePlayerLinks; Open makes a Player and
 * takes its first frame, Update moves the clock and swaps that frame for the next when one is due,
 * and Close gives both back. The player, the frame held, the end flag and the picture serial are
 * state these functions share.
 */
#include "medialib/movie/FrontEndPlayer.h"

#include "base/Allocator.h"
#include "gfxlib/shape/Shape.h"
#include "medialib/MoviePlayer.h"
#include "medialib/MoviePlayerLinks.h"
#include "medialib/movie/ColourConvert.h"
#include "medialib/movie/MovieMemory.h"
#include "medialib/movie/Player.h"

namespace AV
{
namespace
{
Player *gPlayer = nullptr;
FRAME *gFrame = nullptr;
bool gVideoEnded = false;
uint32_t gFrameSerial = 0;

// The program's movie memory: the hook set with MoviePlayerSetAllocator, else the pools'.
void *ProgramAllocate(const char *name, int32_t size, int32_t alignment, int32_t offset, void *)
{
    MovieAllocFunction allocate = MoviePlayerGetAlloc();
    return allocate ? allocate(name, size, alignment, offset) : MovieMemAlloc(name, size, alignment, offset);
}

void ProgramFree(void *memory)
{
    MovieFreeFunction free = MoviePlayerGetFree();
    if (free)
        free(memory);
    else
        MovieMemFree(memory);
}

void Close()
{
    if (!gPlayer)
        return;
    // The frame goes back while the player that lent it still exists.
    if (gFrame)
        gPlayer->ReleaseFrame(gFrame);
    gFrame = nullptr;
    gPlayer->Close();
    Delete(gPlayer);
    gPlayer = nullptr;
}

bool Open(const char *name)
{
    Close();
    SetAllocationHooks(ProgramAllocate, ProgramFree, nullptr);
    // An allocator that is already set stays in place.
    if (!ZJGL::ShapeAllocator)
        ZJGL::SetShapeAllocator(&TheShapeMemAllocator);
    // As the front end plays its movies: sound and picture interleaved in one file.
    gPlayer = New<Player>(name, FRONT_END_VIDEO_BUFFER, nullptr, FRONT_END_AUDIO_BUFFER, SOURCE_FILES, 0);
    if (!gPlayer)
        return false;
    if (!gPlayer->IsOpen())
    {
        Close();
        return false;
    }
    gVideoEnded = false;
    gFrame = gPlayer->Start(FRONT_END_FRAMES_HELD, 0);
    gFrameSerial++;
    if (!gFrame)
    {
        // A file that holds no picture plays nothing.
        Close();
        return false;
    }
    return true;
}

bool Update(float seconds)
{
    if (!gPlayer)
        return false;
    AdvanceTimer(seconds);
    if (!gVideoEnded && gPlayer->IsFrameDue())
    {
        // The old frame goes back before the next is asked for, so at most one is held here.
        gPlayer->ReleaseFrame(gFrame);
        gFrame = gPlayer->SetTime(gPlayer->FramePosition());
        gFrameSerial++;
        gVideoEnded = gFrame == nullptr;
    }
    // Sound may outlast the picture, so the movie goes on until both have ended; even then the
    // player stays open until Close.
    return !(gVideoEnded && gPlayer->IsAudioFinished());
}

int Convert(const uint8_t *y, const uint8_t *u, const uint8_t *v, int lumaPitch, int width, int height,
            void *target, int pitch, int kind)
{
    return ConvertYUV(y, u, v, lumaPitch, width, height, target, pitch, kind);
}
} // namespace

void InstallMovieLibraryLinks()
{
    gMoviePlayerLinks.Open = Open;
    gMoviePlayerLinks.Close = Close;
    gMoviePlayerLinks.Update = Update;
    gMoviePlayerLinks.Convert = Convert;
    gMoviePlayerLinks.ColourSetup = InitYUVTables;
}

const FRAME *FrontEndMovieFrame()
{
    return gFrame;
}

uint32_t FrontEndMovieFrameSerial()
{
    return gFrameSerial;
}

} // namespace AV

// The front end's movie through medialib's calls once the movie library is
// installed: a movie file plays its frames and stops at its end, a file that
// cannot be read does not start, and the converter converts.
#include "medialib/movie/FrontEndPlayer.h"
#include "medialib/movie/tests/MovieTestSupport.h"

#include "base/core/AsyncFile.h"
#include "base/core/SysFileSystem.h"
#include "medialib/movie/MovieMemory.h"
#include "medialib/movie/Player.h"
#include "base/core/tests/TempFolder.h"
#include "medialib/MoviePlayer.h"
#include "medialib/MoviePlayerLinks.h"
#include "tools/MadEncoder.h"
#include "tools/MovieFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

namespace
{

// Blocks handed out by ProgramAlloc and not yet freed; TearDown expects none.
int gLive = 0;
void *ProgramAlloc(const char *, int size, int, int extra)
{
    ++gLive;
    // aligned_alloc wants a size that is a multiple of the alignment, so the sum is rounded up to
    // 64: 100 becomes 128.
    return std::aligned_alloc(64, ((size_t)(size + extra) + 63) & ~(size_t)63);
}
void ProgramFree(void *memory)
{
    if (memory)
        --gLive;
    std::free(memory);
}

// Gives each test a temporary folder, the file system, counting allocators and the installed movie
// links, and checks afterwards that both allocators got everything back.
class FrontEndMovie : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.Make("frontendmovie"));
        ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
        ZJGL::SetShapeAllocator(&Shapes);
        MoviePlayerSetAllocator(ProgramAlloc, ProgramFree);
        AV::InstallMovieLibraryLinks();
        // Zeroed after the installation, so the count covers just the test's own blocks.
        gLive = 0;
    }
    void TearDown() override
    {
        // Stopped while the allocator hooks are still set, so that the movie's blocks go back
        // through ProgramFree and the counts below can reach 0.
        MoviePlayerStop();
        ResetMoviePlayerLinks();
        MoviePlayerSetAllocator(nullptr, nullptr);
        ZJGL::SetShapeAllocator(nullptr);
        SysFileSystemShutdown();
        EXPECT_EQ(gLive, 0) << "the program's movie memory all went back";
        EXPECT_EQ(Shapes.Live, 0);
    }
    TempFolder Folder;
    movietest::PoolAllocator Shapes;
};

TEST_F(FrontEndMovie, AMovieFilePlaysItsFramesAndStopsAtItsEnd)
{
    MadEncoder encoder(32, 32, 2184533, 4);
    MovieFileWriter writer(30.0);
    for (int n = 0; n < 12; ++n)
    {
        YuvPicture p = YuvPicture::Make(32, 32);
        // Luma runs from 16 to 192 in steps of 16, so the set below can tell the twelve frames
        // apart.
        std::memset(p.Y(), 16 + 16 * n, 32 * 32);
        writer.AddFrame(encoder.Encode(p, n == 0 ? 'k' : 'e'));
    }
    const std::vector<uint8_t> movie = writer.Finish();
    const std::string path = Folder.Root + "/intro.vp6";
    std::ofstream(path, std::ios::binary).write((const char *)movie.data(), (std::streamsize)movie.size());

    int starts = 0;
    // The lambda captures nothing, so it reaches the local counter through a static pointer.
    static int *sStarts;
    sStarts = &starts;
    gMoviePlayerLinks.MovieStarted = [] { ++*sStarts; };
    ASSERT_TRUE(MoviePlayerStart(path.c_str()));
    EXPECT_EQ(starts, 1);
    std::set<int> seen;
    int steps = 0;
    // The limit of 100 ends the loop even if the movie never stops. The frame is sampled before
    // the update, so the first one counts too.
    for (; steps < 100 && MoviePlayerIsPlaying(); ++steps)
    {
        if (const AV::FRAME *frame = AV::FrontEndMovieFrame())
            seen.insert(frame->Shape->Data()[0]);
        // One step is one frame at the writer's 30 frames per second.
        MoviePlayerUpdate(1.0f / 30.0f);
    }
    EXPECT_FALSE(MoviePlayerIsPlaying());
    EXPECT_EQ(seen.size(), 12u) << "every frame was shown";
    EXPECT_GE(steps, 11);
    EXPECT_LE(steps, 14);
    EXPECT_EQ(AV::FrontEndMovieFrame(), nullptr);

    EXPECT_FALSE(MoviePlayerStart((Folder.Root + "/missing.vp6").c_str())) << "no file, no picture";
    EXPECT_FALSE(MoviePlayerIsPlaying());
}

TEST_F(FrontEndMovie, WholeFilesLoadedFirstPlayFromTheirMemory)
{
    ASSERT_TRUE(AsyncFileInit(4, 0));
    MadEncoder encoder(32, 32, 2184533, 4);
    MovieFileWriter writer(30.0);
    for (int n = 0; n < 5; ++n)
    {
        YuvPicture p = YuvPicture::Make(32, 32);
        // Lumas 0, 40, 80, 120 and 160, again distinct.
        std::memset(p.Y(), 40 * n, 32 * 32);
        writer.AddFrame(encoder.Encode(p, 'k'));
    }
    const std::vector<uint8_t> movie = writer.Finish();
    const std::string path = Folder.Root + "/loaded.vp6";
    std::ofstream(path, std::ios::binary).write((const char *)movie.data(), (std::streamsize)movie.size());
    // Outlives both players, so its count is checked after their destructors ran.
    movietest::ScopedHooks hooks;
    {
        AV::Player player(path.c_str(), 64 * 1024, AV::SOURCE_LOADED_FILES, 1);
        AV::FRAME *frame = player.Start(2, 0);
        std::set<int> seen;
        for (int n = 1; frame; ++n)
        {
            seen.insert(frame->Shape->Data()[0]);
            // The pixel is read first, as the frame is given up before the next is asked for.
            player.ReleaseFrame(frame);
            frame = player.SetTime((float)n);
        }
        EXPECT_EQ(seen.size(), 5u);
        player.Close();
    }
    {
        // Closed before its start: the load is cancelled.
        AV::Player player(path.c_str(), 64 * 1024, AV::SOURCE_LOADED_FILES, 1);
        player.Close();
    }
    EXPECT_EQ(hooks.Memory.Live, 0);
    AsyncFileShutdown();
}

TEST_F(FrontEndMovie, TheConverterConverts)
{
    MoviePlayerColourSetup();
    const uint8_t y[2] = {255, 0}, u = 128, v = 128;
    // Two 4-byte pixels fill the pitch of 8. Chroma of 128 is neutral, so luma 255 gives white and
    // 0 black, with 255 in the top byte.
    alignas(8) uint32_t out[2] = {};
    EXPECT_EQ(YuvToRgbConvert(y, &u, &v, 2, 2, 1, out, 8, 1), 0);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 0xFF000000u);
    EXPECT_EQ(YuvToRgbConvert(y, &u, &v, 3, 2, 1, out, 8, 1), 2) << "odd luma pitch";
}

} // namespace

// The front-end movie's state, the hand-back of movie memory and the planes of a frame.
#include "medialib/FrontEndMovie.h"
#include "medialib/MoviePlayer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FrontEndMovieTest, StateFlagAndMemory)
{
    // The 0x33 fill gives every byte a nonzero value, so the checks below pass only if Init itself
    // writes both Enabled entries and clears Buffer.
    MovieState state;
    memset(&state, 0x33, sizeof(state));
    state.Init();
    EXPECT_EQ(state.Enabled[0], 1);
    EXPECT_EQ(state.Enabled[1], 1);
    EXPECT_EQ(state.Buffer, nullptr);

    EXPECT_FALSE(IsMoviePlaying());
    SetMoviePlaying(true);
    EXPECT_TRUE(IsMoviePlaying());
    SetMoviePlaying(false);

    // Static storage lets the captureless lambda write to it, which keeps the lambda convertible
    // to a plain function pointer.
    static void *freed = nullptr;
    MovieFreeThunk(&state); // no callback registered: nothing happens
    MoviePlayerSetAllocator(nullptr, [](void *memory) { freed = memory; });
    MovieFreeThunk(&state);
    EXPECT_EQ(freed, &state);
    MoviePlayerSetAllocator(nullptr, nullptr);
}

TEST(FrontEndMovieTest, PlanesOfPlainAndPaddedFrames)
{
    static uint8_t data[1];
    YuvPlanes planes = {};
    MovieFrame frame = {data, 64, 32, 0};
    EXPECT_EQ(planes.Convert(frame, nullptr, 256, 0), 0);
    // Only distances between plane pointers are compared: 64 * 32 puts U 2048 bytes after Y, and V
    // follows 512 bytes later.
    EXPECT_EQ(planes.U - planes.Y, 64 * 32);
    EXPECT_EQ(planes.V - planes.U, 32 * 16);
    frame.Padded = 1;
    planes.Convert(frame, nullptr, 256, 7);
    EXPECT_EQ(planes.U - planes.Y, 160 * 128);
    EXPECT_EQ(planes.V - planes.U, 80 * 64);
    // Each refusal changes one argument from an accepted call: 8 in place of 7, then 255 in place
    // of 256.
    EXPECT_NE(planes.Convert(frame, nullptr, 256, 8), 0);
    EXPECT_NE(planes.Convert(frame, nullptr, 255, 0), 0);
}

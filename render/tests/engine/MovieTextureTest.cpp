// The movie texture: one 32-bit shape of the movie's size, made once, under
// the texture; each update converts the player's frame into it.
#include "render/engine/MovieTexture.h"

#include "base/MemoryPool.h"
#include "base/core/SysFileSystem.h"
#include "base/core/tests/TempFolder.h"
#include "gfxlib/shape/Shape.h"
#include "gfxlib/shape/TexelType.h"
#include "medialib/MoviePlayer.h"
#include "medialib/MoviePlayerLinks.h"
#include "medialib/movie/Codec.h"
#include "medialib/movie/FrontEndPlayer.h"
#include "medialib/movie/MovieMemory.h"
#include "render/packs/TextureInfo.h"
#include "tools/MadEncoder.h"
#include "tools/MovieFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace
{
void *HookAllocate(const char *, int32_t size, int32_t, int32_t, void *)
{
    return std::aligned_alloc(16, ((size_t)size + 15) & ~(size_t)15);
}
} // namespace

TEST(MovieTextureTest, TheTextureWrapsOneShapeMadeOnceAndShowsTheFrames)
{
    // Texture records live in pool memory, as the front end's do.
    TextureInfo &first = *(TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
    TextureInfo &second = *(TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
    TextureInfo &third = *(TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
    ASSERT_TRUE(eCreateMovieTexture(&first, 64, 32));
    ZJGL::Shape *shape = eGetMovieShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(MoviePlayerIsColourReady());
    EXPECT_EQ((int)(shape->Header & ZJGL::SHAPE_CODE_MASK), TexelType::DepthToTextureType(32));
    EXPECT_EQ(shape->Width, 64u);
    EXPECT_EQ(shape->Height, 32u);
    EXPECT_EQ(first.ImageData.Get(), shape->Data());
    EXPECT_EQ(first.Format, TEXTURE_FORMAT_32BIT);
    ASSERT_TRUE(eCreateMovieTexture(&second, 64, 32));
    EXPECT_EQ(eGetMovieShape(), shape) << "made once";
    EXPECT_EQ(second.ImageData.Get(), shape->Data());

    // A movie frame: white on the left half, black on the right, grey chroma.
    AV::SetAllocationHooks(HookAllocate, std::free, nullptr);
    AV::FramePool pool;
    ASSERT_TRUE(pool.Create(1, AV::FRAME_KIND_MAD, 64, 32, false));
    AV::FRAME *frame = pool.Take(1);
    uint8_t *planes = frame->Shape->Data();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            planes[y * 64 + x] = x < 32 ? 255 : 0;
    std::memset(planes + 64 * 32, 128, 2 * 32 * 16);
    ASSERT_TRUE(eUpdateMovieTexture(&first, frame));
    const uint32_t *texels = (const uint32_t *)shape->Data();
    EXPECT_EQ(texels[0], 0xFFFFFFFFu);
    EXPECT_EQ(texels[31 * 64 + 31], 0xFFFFFFFFu);
    EXPECT_EQ(texels[31 * 64 + 32], 0xFF000000u);
    EXPECT_EQ(texels[63], 0xFF000000u);
    EXPECT_FALSE(eUpdateMovieTexture(&first, nullptr));
    pool.Release(frame);
    pool.Destroy();

    // A movie of another size cannot use the kept shape, and a frame of another size is refused.
    EXPECT_FALSE(eCreateMovieTexture(&third, 32, 32));
    EXPECT_FALSE(eCreateMovieTexture(&third, 5000, 32));
    ASSERT_TRUE(pool.Create(1, AV::FRAME_KIND_MAD, 32, 32, false));
    EXPECT_FALSE(eUpdateMovieTexture(&first, pool.Take(1)));
    pool.Destroy();
    AV::SetAllocationHooks(nullptr, nullptr, nullptr);
    for (TextureInfo *t : {&first, &second, &third}) bFree(t);
}

TEST(MovieTextureTest, TheFrontEndMovieTextureTakesEachNewPictureOnce)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Make("frontendmovietexture"));
    MadEncoder encoder(64, 32, 2184533, 4);
    MovieFileWriter writer(30.0);
    for (int n = 0; n < 4; ++n)
    {
        YuvPicture p = YuvPicture::Make(64, 32);
        std::memset(p.Y(), 40 + 50 * n, 64 * 32);
        writer.AddFrame(encoder.Encode(p, 'k'));
    }
    const std::vector<uint8_t> movie = writer.Finish();
    const std::string path = folder.Root + "/four.vp6";
    std::ofstream(path, std::ios::binary).write((const char *)movie.data(), (std::streamsize)movie.size());
    ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
    AV::InstallMovieLibraryLinks();

    EXPECT_EQ(eFrontEndMovieTexture(), nullptr) << "no movie, no picture";
    ASSERT_TRUE(MoviePlayerStart(path.c_str()));
    TextureInfo *texture = eFrontEndMovieTexture();
    ASSERT_NE(texture, nullptr);
    uint32_t *texels = (uint32_t *)texture->ImageData.Get();
    const uint32_t first = texels[0];
    // Asked again for the same picture, the texture is not converted again.
    texels[0] = 0x12345678u;
    EXPECT_EQ(eFrontEndMovieTexture(), texture);
    EXPECT_EQ(texels[0], 0x12345678u);
    // The next picture is converted: brighter than the first.
    MoviePlayerUpdate(1.0f / 30.0f + 0.001f);
    EXPECT_EQ(eFrontEndMovieTexture(), texture);
    EXPECT_NE(texels[0], 0x12345678u);
    EXPECT_GT(texels[0] & 0xFF, first & 0xFF);
    MoviePlayerStop();
    EXPECT_EQ(eFrontEndMovieTexture(), nullptr);
    ResetMoviePlayerLinks();
    SysFileSystemShutdown();
}

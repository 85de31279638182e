// The movie texture: one 32-bit shape of the movie's size, made once, under
// the texture; frames of the test pattern arrive in it in order.
#include "render/engine/MovieTexture.h"

#include "base/MemoryPool.h"
#include "gfxlib/shape/Shape.h"
#include "gfxlib/shape/TexelType.h"
#include "medialib/MoviePlayer.h"
#include "render/packs/TextureInfo.h"

#include <gtest/gtest.h>

TEST(MovieTextureTest, TheTextureWrapsOneShapeMadeOnce)
{
    Movie movie;
    ASSERT_TRUE(MovieOpen(&movie, "DEMO_ATTRACT", 64, 32));
    // Texture records live in pool memory, as the front end's do.
    TextureInfo &first = *(TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
    TextureInfo &second = *(TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
    TextureInfo &third = *(TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
    ASSERT_TRUE(eCreateMovieTexture(&first, &movie));
    ZJGL::Shape *shape = eGetMovieShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(MoviePlayerIsColourReady());
    EXPECT_EQ((int)(shape->Header & ZJGL::SHAPE_CODE_MASK), TexelType::DepthToTextureType(32));
    EXPECT_EQ(TexelType::BitsPerTexel((int)(shape->Header & ZJGL::SHAPE_CODE_MASK)), 32);
    EXPECT_EQ(shape->Width, 64u);
    EXPECT_EQ(shape->Height, 32u);
    EXPECT_EQ(first.ImageData.Get(), shape->Data());
    EXPECT_EQ(first.Width, 64);
    EXPECT_EQ(first.Format, TEXTURE_FORMAT_32BIT);
    ASSERT_TRUE(eCreateMovieTexture(&second, &movie));
    EXPECT_EQ(eGetMovieShape(), shape) << "made once";
    EXPECT_EQ(second.ImageData.Get(), shape->Data());

    // Frame 0 shows white at the left; frame 1 has moved the bars one to the left (yellow).
    ASSERT_TRUE(eUpdateMovieTexture(&first, &movie));
    const uint32_t *texels = (const uint32_t *)shape->Data();
    EXPECT_EQ(texels[0], 0xFFFFFFFFu);
    EXPECT_EQ(texels[63], 0xFF000000u);
    EXPECT_EQ(texels[31 * 64 + 8], 0xFFFFFF00u) << "bar 1 of frame 0, last row";
    ASSERT_TRUE(eUpdateMovieTexture(&first, &movie));
    EXPECT_EQ(texels[0], 0xFFFFFF00u);

    // A movie of another size cannot use the kept shape.
    Movie other;
    ASSERT_TRUE(MovieOpen(&other, "OTHER", 32, 32));
    EXPECT_FALSE(eCreateMovieTexture(&third, &other));
    EXPECT_FALSE(MovieOpen(&other, "", 32, 32));
    EXPECT_FALSE(MovieOpen(&other, "BIG", 5000, 32));
    for (TextureInfo *t : {&first, &second, &third}) bFree(t);
}

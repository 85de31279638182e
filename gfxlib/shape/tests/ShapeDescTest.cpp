// Sizing of images, palettes and whole shapes, including the ones too large to make.
#include "gfxlib/shape/ShapeDesc.h"

#include <gtest/gtest.h>

namespace
{

using ZJGL::ShapeDesc;

ShapeDesc Image(int type, int width, int height, int mips = 0)
{
    ShapeDesc d;
    ShapeDesc::Init(&d);
    d.BlockFlags = ZJGL::SHAPE_DESC_IMAGE;
    d.TexelType = type;
    d.Width = width;
    d.Height = height;
    d.MipCount = mips;
    return d;
}

TEST(ShapeDescTest, ImagesAreSizedByTheirTexelLayoutAndMipLevels)
{
    struct Case
    {
        int Type, Width, Height, Mips;
        int32_t Bytes;
    } cases[] = {
        {97, 5, 3, 0, 64},                    // 8 x 4 texels of 8 bits
        {5, 1, 1, 3, 36},                     // one level only: 1 x 1 ends the chain
        {5, 4, 4, 2, 64 + 16 + 4 + 32},       // 4x4, 2x2, 1x1
        {5, 8, 2, 5, 64 + 16 + 8 + 4 + 32},   // 8x2, 4x1, 2x1, 1x1
        {104, 3, 2, 0, 2 * 8 + 32},           // pairs: 4 x 2 texels of 16 bits
        {8, 1, 1, 0, 16 * 4 + 32 * 16 / 2 + 32}, // tiles 32 x 16 at 1 bit, plus w*h/2
        {11, 1, 1, 0, 16 * 4 + 32 * 16 / 16 + 32},
        {121, 3, 1, 0, 2 + 32},               // 4 bits: (12 + 7) >> 3 bytes a row
        {7, 16, 16, 0, 32},                   // no texel type: header only
    };
    for (const Case &c : cases)
    {
        const ShapeDesc d = Image(c.Type, c.Width, c.Height, c.Mips);
        EXPECT_EQ(ShapeDesc::ImageByteSize(&d), c.Bytes) << c.Type << " " << c.Width << "x" << c.Height;
    }
}

TEST(ShapeDescTest, ImagesThatCannotBeSizedAreZeroAndExternalOnesAHeader)
{
    struct Case
    {
        int Type, Width, Height, Mips;
        int32_t Bytes;
    } cases[] = {
        {5, 0, 4, 0, 0},
        {5, 4, -1, 0, 0},
        {5, 65536, 65536, 0, 0},     // more than 2^31 - 1 texels
        {5, 32768, 32768, 0, 0},     // 4 GiB of texels
        {8, 2147483647, 1, 0, 0},    // the tile rounding passes 2^31
        {5, 16384, 8192, 0, 16384 * 8192 * 4 + 32}, // 512 MiB still fits
        {5, 4, 4, -1, 32},
    };
    for (const Case &c : cases)
    {
        const ShapeDesc d = Image(c.Type, c.Width, c.Height, c.Mips);
        EXPECT_EQ(ShapeDesc::ImageByteSize(&d), c.Bytes) << c.Type << " " << c.Width << "x" << c.Height;
    }
    ShapeDesc external = Image(5, 0, 0);
    external.ExternalImageData = 1;
    EXPECT_EQ(ShapeDesc::ImageByteSize(&external), 32);
}

TEST(ShapeDescTest, PalettesTakeTheirEntryCountFromTheImageType)
{
    struct Case
    {
        int ImageType, Entries, PaletteType;
        int32_t Bytes;
    } cases[] = {
        {121, 0, 42, 16 * 4 + 32},  // 4-bit indexed without a count: 16
        {121, 5, 42, 5 * 4 + 32},
        {123, 3, 42, 256 * 4 + 32}, // 8-bit indexed: always 256
        {5, 7, 41, 7 * 2 + 32},
        {5, -1, 41, 0},
    };
    for (const Case &c : cases)
    {
        ShapeDesc d = Image(c.ImageType, 4, 4);
        d.PaletteEntries = c.Entries;
        d.PaletteTexelType = c.PaletteType;
        EXPECT_EQ(ShapeDesc::PaletteByteSize(&d), c.Bytes) << c.ImageType << " " << c.Entries;
    }
    ShapeDesc external = Image(123, 4, 4);
    external.ExternalPaletteData = 1;
    EXPECT_EQ(ShapeDesc::PaletteByteSize(&external), 32);
}

TEST(ShapeDescTest, ShapesPutEveryBlockAfterTheFirstOnA16ByteBoundary)
{
    ShapeDesc d = Image(121, 3, 1); // 34 bytes
    d.BlockFlags |= ZJGL::SHAPE_DESC_PALETTE | ZJGL::SHAPE_DESC_VALUES | ZJGL::SHAPE_DESC_GRID |
                    ZJGL::SHAPE_DESC_NAME | ZJGL::SHAPE_DESC_TEXT;
    d.PaletteTexelType = 42;   // 16 entries: 96 bytes
    d.Width124 = 2;
    d.Height124 = 3;           // 56 bytes
    d.NameSize = 10;           // 26 bytes
    d.TextLength = 5;          // 22 bytes
    // 34 -> 48 + 96 = 144 -> +32 = 176 -> +56 = 232 -> 240 + 26 = 266 -> 272 + 22
    EXPECT_EQ(ShapeDesc::ByteSize(&d), 294);
    // An external palette follows the image unrounded.
    d.ExternalPaletteData = 1;
    // 34 + 32 = 66 -> 80 + 32 = 112 + 56 = 168 -> 176 + 26 = 202 -> 208 + 22
    EXPECT_EQ(ShapeDesc::ByteSize(&d), 230);
}

TEST(ShapeDescTest, ShapesWithABlockThatCannotBeSizedAreZero)
{
    ShapeDesc noWidth = Image(5, 0, 4);
    EXPECT_EQ(ShapeDesc::ByteSize(&noWidth), 0);
    ShapeDesc hugeGrid = Image(5, 4, 4);
    hugeGrid.BlockFlags |= ZJGL::SHAPE_DESC_GRID;
    hugeGrid.Width124 = 65536;
    hugeGrid.Height124 = 65536;
    EXPECT_EQ(ShapeDesc::ByteSize(&hugeGrid), 0);
    ShapeDesc negativeText = Image(5, 4, 4);
    negativeText.BlockFlags |= ZJGL::SHAPE_DESC_TEXT;
    negativeText.TextLength = -2;
    EXPECT_EQ(ShapeDesc::ByteSize(&negativeText), 0);
    ShapeDesc nearLimit = Image(5, 16384, 8192); // 512 MiB of pixels
    nearLimit.BlockFlags |= ZJGL::SHAPE_DESC_GRID;
    nearLimit.Width124 = 16384;
    nearLimit.Height124 = 8192; // and as much again: 1 GiB together still fits
    EXPECT_EQ(ShapeDesc::ByteSize(&nearLimit), 16384 * 8192 * 4 + 32 + 16384 * 8192 * 4 + 32);
    nearLimit.NameSize = 0x7FFFFFFF;
    nearLimit.BlockFlags |= ZJGL::SHAPE_DESC_NAME;
    EXPECT_EQ(ShapeDesc::ByteSize(&nearLimit), 0);
    ShapeDesc none;
    ShapeDesc::Init(&none);
    EXPECT_EQ(ShapeDesc::ByteSize(&none), 0);
    EXPECT_EQ(none.NameSize, 64);
}

} // namespace

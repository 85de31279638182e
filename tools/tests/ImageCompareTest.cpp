// The reference images of the render tests: TGA and PNG files and the
// comparison with its threshold and allowed share of differing pixels.

#include <gtest/gtest.h>

#include "tools/ImageCompare.h"
#include "tools/ImageFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A TGA file of 2 x 2 pixels: blue, green / red, white (as seen from the top).
std::vector<uint8_t> SmallTga(uint8_t depth, bool topFirst, uint8_t idLength)
{
    // The 18-byte header starts zeroed, so the colour map flag, the offsets and the high bytes of
    // width and height stay 0 unless set below.
    std::vector<uint8_t> b(18, 0);
    b[0] = idLength;
    b[2] = 2;
    b[12] = 2;
    b[14] = 2;
    b[16] = depth;
    // Bit 0x20 of the descriptor says that the first stored row is the top one; without it the
    // rows run from the bottom up.
    b[17] = topFirst ? 0x28 : 0x08;
    // The id bytes lie between header and pixels, so a reader that does not skip them takes every
    // pixel from the wrong place.
    b.insert(b.end(), idLength, 'x');
    const uint8_t rows[2][2][4] = {{{255, 0, 0, 10}, {0, 255, 0, 20}}, {{0, 0, 255, 30}, {255, 255, 255, 40}}};
    for (int r = 0; r < 2; r++)
    {
        // Bottom-up files store picture row 1 first, so both orders describe the same picture.
        int row = topFirst ? r : 1 - r;
        for (int x = 0; x < 2; x++)
            b.insert(b.end(), rows[row][x], rows[row][x] + depth / 8); // bytes B, G, R, A
    }
    return b;
}

TEST(ImageFile, TgaOfBothDepthsAndRowOrdersReadsTheSamePixels)
{
    const struct
    {
        uint8_t Depth;
        bool TopFirst;
        uint8_t IdLength;
    } kCases[] = {{32, true, 0}, {32, false, 5}, {24, true, 0}, {24, false, 0}};
    for (const auto &c : kCases)
    {
        std::vector<uint8_t> bytes = SmallTga(c.Depth, c.TopFirst, c.IdLength);
        ImageData image;
        std::string error;
        ASSERT_TRUE(ReadTga(bytes.data(), bytes.size(), &image, &error)) << error;
        ASSERT_EQ(image.Width, 2u);
        const uint8_t *p = image.Rgba.data();
        // Pixel n starts at byte 4n in R, G, B, A order: p[2] is the blue of pixel 0, p[8] the red
        // of pixel 2.
        EXPECT_EQ(p[2], 255) << "top left is blue";
        EXPECT_EQ(p[4 + 1], 255) << "top right is green";
        EXPECT_EQ(p[8 + 0], 255) << "bottom left is red";
        // 24-bit files carry no alpha, so the reader has to fill in 255.
        EXPECT_EQ(p[3], c.Depth == 32 ? 10 : 255);
        EXPECT_EQ(p[12 + 3], c.Depth == 32 ? 40 : 255);
    }
}

TEST(ImageFile, TgaReaderRefusesWhatItDoesNotTake)
{
    std::vector<uint8_t> good = SmallTga(32, true, 0);
    // Each case changes one byte of a good file; a Length of 0 keeps its full 34 bytes. Where
    // Offset and Value are both 0 the byte keeps its value, and only the cut matters: 17 bytes is
    // one short of the header, 33 one short of the last pixel.
    const struct
    {
        size_t Offset;
        uint8_t Value;
        size_t Length;
        const char *Reason;
    } kCases[] = {{2, 10, 0, "type 2"},       {1, 1, 0, "type 2"},    {16, 16, 0, "24- and 32-bit"},
                  {12, 0, 0, "bad size"},     {0, 200, 0, "cut short"}, {0, 0, 17, "header"},
                  {0, 0, good.size() - 1, "cut short"}};
    for (const auto &c : kCases)
    {
        std::vector<uint8_t> bytes = good;
        bytes[c.Offset] = c.Value;
        if (c.Length) bytes.resize(c.Length);
        ImageData image;
        std::string error;
        EXPECT_FALSE(ReadTga(bytes.data(), bytes.size(), &image, &error));
        EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
    }
}

TEST(ImageFile, PngAndTgaFilesWriteAndReadBack)
{
    // mkdtemp writes the folder's name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/vx-images-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ImageData image;
    image.Width = 3;
    image.Height = 2;
    // All 24 bytes differ, alpha included, so swapped channels or flipped rows would show.
    for (int i = 0; i < 24; i++) image.Rgba.push_back((uint8_t)(i * 10));
    for (const char *name : {"/a.png", "/a.tga"})
    {
        std::string path = std::string(folder) + name;
        std::string error;
        ASSERT_TRUE(name[3] == 'p' ? WritePngFile(path.c_str(), image, &error)
                                   : WriteTgaFile(path.c_str(), image, &error))
            << error;
        ImageData back;
        ASSERT_TRUE(ReadImageFile(path.c_str(), &back, &error)) << error;
        EXPECT_EQ(back.Width, 3u);
        EXPECT_EQ(back.Rgba, image.Rgba) << name;
        std::remove(path.c_str());
    }
    // rmdir removes only an empty folder, hence the removal of each file in the loop.
    rmdir(folder);
}

TEST(ImageCompare, PixelsDifferAboveTheThresholdAndImagesMatchWithinTheShare)
{
    ImageData a;
    a.Width = 10;
    a.Height = 10;
    a.Rgba.assign(400, 100);
    ImageData b = a;
    b.Rgba[0] = 103;       // pixel 0: difference 3
    b.Rgba[4 * 5 + 2] = 150; // pixel 5: difference 50
    // A pixel counts only when its difference is above the threshold: at 3, pixel 0 drops out and
    // pixel 5 remains. That is 1 of 100 pixels, which an allowed share of exactly 1.0 percent
    // still accepts.
    const struct
    {
        uint32_t Threshold;
        double Percent;
        uint64_t Differing;
        bool Matches;
    } kCases[] = {{0, 0.0, 2, false}, {3, 0.0, 1, false}, {3, 1.0, 1, true}, {50, 0.0, 0, true}};
    for (const auto &c : kCases)
    {
        ImageComparison result;
        CompareImages(a, b, c.Threshold, c.Percent, &result);
        EXPECT_EQ(result.Differing, c.Differing);
        EXPECT_EQ(result.Matches, c.Matches);
        EXPECT_EQ(result.LargestDifference, 50u);
        // The mean squared error runs over all 400 channel bytes and ignores the threshold: 2509 /
        // 400 = 6.2725, about 40.16 dB.
        EXPECT_NEAR(result.Psnr, 10.0 * std::log10(255.0 * 255.0 / ((9.0 + 2500.0) / 400.0)), 1e-9);
        EXPECT_EQ(result.Difference.Rgba[4 * 5 + 1] == 0, c.Threshold < 50) << "differing pixels are red";
    }
    ImageComparison same;
    CompareImages(a, a, 0, 0.0, &same);
    EXPECT_TRUE(same.Matches);
    EXPECT_TRUE(std::isinf(same.Psnr));
    ImageData smaller = a;
    smaller.Height = 9;
    smaller.Rgba.resize(360);
    // These limits would accept any two images of equal size, so only the size can cause the
    // mismatch.
    CompareImages(a, smaller, 255, 100.0, &same);
    EXPECT_FALSE(same.Matches);
    EXPECT_EQ(DescribeComparison(same), "the images differ in size");
}

} // namespace

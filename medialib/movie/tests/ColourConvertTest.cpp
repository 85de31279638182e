// Frame colour conversion: the tables' corner values, the width and address
// adjustments, the argument refusals and the 16-bit packing with its bias.
#include "medialib/movie/ColourConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// A picture of one colour, luma rows `pitch` bytes apart.
struct Planes
{
    int Pitch;
    std::vector<uint8_t> Y, U, V;
    Planes(int width, int height, uint8_t y, uint8_t u, uint8_t v)
        : Pitch(width + (width & 1)), Y(Pitch * height, y), U(Pitch / 2 * (height / 2 + 1), u),
          V(Pitch / 2 * (height / 2 + 1), v)
    {
    }
    int32_t Convert(int width, int height, void *dest, int destPitch, int type, int lumaPitch = -1)
    {
        return AV::ConvertYUV(Y.data(), U.data(), V.data(), lumaPitch < 0 ? Pitch : lumaPitch, width, height, dest,
                              destPitch, type);
    }
};

// 8-aligned scratch memory filled with 0xEE.
struct Dest
{
    alignas(16) uint8_t Bytes[4096 * 4 + 64];
    Dest() { std::memset(Bytes, 0xEE, sizeof Bytes); }
    bool Untouched() const
    {
        for (uint8_t b : Bytes)
            if (b != 0xEE)
                return false;
        return true;
    }
    uint16_t Word(int offset) const
    {
        uint16_t w;
        std::memcpy(&w, Bytes + offset, 2);
        return w;
    }
};

class ColourConvert : public ::testing::Test
{
protected:
    void SetUp() override { AV::InitYUVTables(); }
};

TEST_F(ColourConvert, GreyAndColourValuesInType1)
{
    struct Case
    {
        uint8_t Y, U, V;
        uint8_t B, G, R;
    } cases[] = {
        {255, 128, 128, 255, 255, 255}, {0, 128, 128, 0, 0, 0}, {100, 128, 128, 100, 100, 100},
        // U 255: blue + R(1.772 x 127) = 225, green - R(0.3441 x 127) = 44.
        {0, 255, 128, 225, 0, 0},       {128, 255, 128, 255, 84, 128},
        // V 0: red - R(1.402 x 128), green + R(0.7141 x 128) = 91.
        {128, 128, 0, 128, 219, 0},
    };
    for (const Case &c : cases)
    {
        Planes p(2, 2, c.Y, c.U, c.V);
        Dest d;
        ASSERT_EQ(p.Convert(2, 2, d.Bytes, 8, 1), 0);
        const uint8_t expect[4] = {c.B, c.G, c.R, 255};
        EXPECT_EQ(std::memcmp(d.Bytes, expect, 4), 0) << int(c.Y) << " " << int(c.U) << " " << int(c.V) << " -> "
                                                       << int(d.Bytes[0]) << "," << int(d.Bytes[1]) << ","
                                                       << int(d.Bytes[2]) << "," << int(d.Bytes[3]);
        EXPECT_EQ(std::memcmp(d.Bytes + 12, expect, 4), 0);
    }
}

TEST_F(ColourConvert, ArgumentProblemsAreRefusedAndWriteNothing)
{
    Planes p(8, 4, 200, 128, 128);
    struct Case
    {
        int Type, LumaPitch, DestPitch, Offset, Width, Expect;
    } cases[] = {
        {8, 8, 64, 0, 8, 1},   {-1, 8, 64, 0, 8, 1}, {1, 7, 64, 0, 8, 2},  {2, 9, 64, 0, 8, 2},
        {1, 8, 60, 0, 8, 3},   {3, 8, 62, 0, 8, 3},  {1, 8, 64, 2, 8, 4},  {1, 8, 64, 6, 8, 4},
        {2, 8, 64, 1, 8, 4},   {7, 8, 4200, 0, 1026, 5}, {6, 8, 4200, 0, 1030, 5},
        {1, 8, 64, 0, 1, 0},   {2, 8, 64, 0, 0, 0},
    };
    for (const Case &c : cases)
    {
        Dest d;
        EXPECT_EQ(p.Convert(c.Width, 4, d.Bytes + c.Offset, c.DestPitch, c.Type, c.LumaPitch), c.Expect)
            << "type " << c.Type;
        EXPECT_TRUE(d.Untouched()) << "type " << c.Type;
    }
}

TEST_F(ColourConvert, OddWidthsAreRoundedDownAndType7AcceptsItsFullWidth)
{
    Planes p(8, 2, 255, 128, 128);
    Dest d;
    ASSERT_EQ(p.Convert(7, 1, d.Bytes, 64, 1), 0);
    EXPECT_EQ(d.Bytes[6 * 4 - 1], 255); // pixel 5 written
    EXPECT_EQ(d.Bytes[6 * 4], 0xEE);    // pixel 6 is not

    Planes wide(1024, 2, 255, 128, 128);
    std::vector<uint8_t> out(4 * 1024 * 4 + 16, 0);
    EXPECT_EQ(wide.Convert(1024, 2, out.data(), 4096, 7), 0);
    EXPECT_EQ(out[4096 * 4 - 2] | (out[4096 * 4 - 1] << 8), 0xFFFF); // last pixel of the last output row
}

TEST_F(ColourConvert, DestinationTwoPastAlignmentShiftsOnePixelRight)
{
    // Source pixel x has luma 16 x (x + 1); white-ish gradient.
    Planes p(8, 2, 0, 128, 128);
    for (int x = 0; x < 8; ++x)
        p.Y[x] = p.Y[p.Pitch + x] = (uint8_t)(16 * (x + 1));
    Dest straight, shifted;
    ASSERT_EQ(p.Convert(8, 1, straight.Bytes + 4, 64, 2), 0);
    ASSERT_EQ(p.Convert(8, 1, shifted.Bytes + 2, 64, 2), 0);
    EXPECT_EQ(shifted.Word(2), 0xEEEE);
    // Width 8 - 1 rounds to 6: six source pixels from one pixel to the right of the given address.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(shifted.Word(4 + 2 * x), straight.Word(4 + 2 * x)) << x;
    EXPECT_EQ(shifted.Word(4 + 12), 0xEEEE);
}

TEST_F(ColourConvert, SixteenBitPackingWithRowAlternatingBias)
{
    // Grey 120: 5-5-5 even pixel +4 -> 124 & F8 = 120 (15), odd +0 -> 120 (15);
    // next row even +2 -> 122 -> 120, odd +6 -> 126 -> 120. Grey 124 shows the bias:
    // even row: 128 -> 16 and 124 -> 15; odd row: 126 -> 15 and 130 -> 16.
    Planes p(2, 2, 124, 128, 128);
    Dest d;
    ASSERT_EQ(p.Convert(2, 2, d.Bytes, 8, 2), 0);
    auto grey555 = [](int v) { return (uint16_t)((v << 10) | (v << 5) | v); };
    EXPECT_EQ(d.Word(0), grey555(16));
    EXPECT_EQ(d.Word(2), grey555(15));
    EXPECT_EQ(d.Word(8), grey555(15));
    EXPECT_EQ(d.Word(10), grey555(16));

    // 5-6-5 with grey 126: green even +2 -> 128 -> 32 (6 bits), odd 126 -> 31; red/blue 130 -> 16, 126 -> 15.
    Dest e;
    Planes q(2, 2, 126, 128, 128);
    ASSERT_EQ(q.Convert(2, 1, e.Bytes, 8, 3), 0);
    EXPECT_EQ(e.Word(0), (uint16_t)((16 << 11) | (32 << 5) | 16));
    EXPECT_EQ(e.Word(2), (uint16_t)((15 << 11) | (31 << 5) | 15));

    // Saturation: white stays white with every bias, also with U 255 (its last table entry).
    Planes w(2, 2, 255, 128, 128);
    Dest f;
    ASSERT_EQ(w.Convert(2, 2, f.Bytes, 8, 3), 0);
    EXPECT_EQ(f.Word(0), 0xFFFF);
    EXPECT_EQ(f.Word(10), 0xFFFF);
    Planes blue(2, 2, 0, 255, 128);
    Dest g1, g2;
    ASSERT_EQ(blue.Convert(2, 1, g1.Bytes, 8, 1), 0);
    ASSERT_EQ(blue.Convert(2, 1, g2.Bytes, 8, 3), 0);
    EXPECT_EQ(g2.Word(2), (uint16_t)(g1.Bytes[4] >> 3)); // blue 225 -> 28, green 0, red 0
}

TEST_F(ColourConvert, PackedYuvAndDoubledTypes)
{
    Planes p(4, 2, 0, 0, 0);
    uint8_t ys[4] = {10, 20, 30, 40};
    for (int x = 0; x < 4; ++x)
        p.Y[x] = ys[x];
    p.U[0] = 50, p.U[1] = 60, p.V[0] = 70, p.V[1] = 80;
    Dest d;
    ASSERT_EQ(p.Convert(4, 1, d.Bytes, 16, 0), 0);
    const uint8_t packed[8] = {10, 50, 20, 70, 30, 60, 40, 80};
    EXPECT_EQ(std::memcmp(d.Bytes, packed, 8), 0);

    // Double width: each source pixel twice; doubled height: four output rows of two source rows,
    // output row 2 shows source row 0 and row 3 the mean of rows 0 and 1.
    Planes q(2, 2, 255, 128, 128);
    q.Y[q.Pitch] = q.Y[q.Pitch + 1] = 0;
    Dest w, dd;
    ASSERT_EQ(q.Convert(2, 1, w.Bytes, 16, 5), 0);
    EXPECT_EQ(w.Word(0), 0xFFFF);
    EXPECT_EQ(w.Word(6), 0xFFFF);
    EXPECT_EQ(w.Word(8), 0xEEEE);
    ASSERT_EQ(q.Convert(2, 2, dd.Bytes, 16, 7), 0);
    EXPECT_EQ(dd.Word(0), 0xFFFF);
    EXPECT_EQ(dd.Word(32 + 6), 0xFFFF);
    // (255 >> 1) + (0 >> 1) = 127; odd row, odd pixel: bias (3, 6, 6) gives 130 & FC, 133 >> 3, 133 & F8.
    EXPECT_EQ(dd.Word(48 + 2), (uint16_t)((16 << 11) | (32 << 5) | 16));
    EXPECT_EQ(dd.Word(48), (uint16_t)((16 << 11) | (32 << 5) | 16)) << "even pixel, odd row: bias (1, 2, 2) + 127";
    EXPECT_EQ(dd.Word(64), 0xEEEE);
}

} // namespace

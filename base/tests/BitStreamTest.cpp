/*
 * Checks the bit writer and reader as a pair, together with the quantizer that turns numbers into
 * codes of a fixed width. A value is clamped and encoded, its code packed by BitWriter, then
 * unpacked by BitReader and decoded. The reader has to ask for the same widths in the same order
 * as they were written, because single values carry no width of their own. Once a read has failed,
 * the reader stays failed.
 */
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/Quantizer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(BitStream, ValuesBytesAndStringsRoundTripMostSignificantBitFirst)
{
    uint8_t buffer[64] = {};
    BitWriter w(buffer, sizeof(buffer));
    EXPECT_TRUE(w.WriteBits(1, 1));
    EXPECT_TRUE(w.WriteBits(0x5, 3));
    EXPECT_TRUE(w.WriteBits(0xDEADBEEF, 32));
    EXPECT_TRUE(w.WriteBytes("abc", 3));
    EXPECT_TRUE(w.WriteString("racer"));
    EXPECT_EQ(buffer[0] >> 4, 0xD);  // 1, then 101
    // Byte blocks and strings each carry a 16-bit length in front, and nothing is aligned to
    // bytes. The total is 132 bits, so 17 bytes are used.
    EXPECT_EQ(w.GetBitCount(), 4 + 32 + 16 + 24 + 16 + 40);

    BitReader r(buffer, w.GetByteCount());
    uint32_t v;
    ASSERT_TRUE(r.ReadBits(&v, 1));
    EXPECT_EQ(v, 1u);
    ASSERT_TRUE(r.ReadBits(&v, 3));
    EXPECT_EQ(v, 5u);
    ASSERT_TRUE(r.ReadBits(&v, 32));
    EXPECT_EQ(v, 0xDEADBEEFu);
    char bytes[8];
    int n;
    ASSERT_TRUE(r.ReadBytes(bytes, sizeof(bytes), &n));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(std::memcmp(bytes, "abc", 3), 0);
    char name[4];  // keeps three characters and a terminator, skips the rest
    ASSERT_TRUE(r.ReadString(name, sizeof(name)));
    EXPECT_STREQ(name, "rac");
    // Only the 4 padding bits of the last byte may be left, which shows that the cut-off part of
    // the string was skipped.
    EXPECT_LT(r.GetBitsRemaining(), 8);
}

TEST(BitStream, OverrunsFailWithoutTouchingMemory)
{
    uint8_t buffer[2] = {};
    BitWriter w(buffer, sizeof(buffer));
    EXPECT_TRUE(w.WriteBits(0xFFF, 12));
    // 12 of the 16 bits are used, so 5 more do not fit. The write is refused whole and the count
    // stays at 12.
    EXPECT_FALSE(w.WriteBits(0x1F, 5));
    EXPECT_TRUE(w.Overflow);
    EXPECT_EQ(w.GetBitCount(), 12);

    // A byte block claiming more than the capacity or the message is refused.
    const uint8_t claim[] = {0x00, 0x10, 1, 2};
    BitReader r(claim, sizeof(claim));
    uint8_t out[8];
    // Starts at -1, as v starts at 7 below, so the checks for 0 show that failing calls set their
    // outputs.
    int n = -1;
    EXPECT_FALSE(r.ReadBytes(out, sizeof(out), &n));
    EXPECT_EQ(n, 0);
    uint32_t v = 7;
    EXPECT_FALSE(r.ReadBits(&v, 1));  // stays failed
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(r.GetBitsRemaining(), 0);

    // A fresh reader is needed because the first one no longer reads anything.
    BitReader s(claim, sizeof(claim));
    char text[8] = "x";
    EXPECT_FALSE(s.ReadString(text, sizeof(text)));  // 16 characters claimed, 2 present
    EXPECT_STREQ(text, "");
}

TEST(Quantizer, BitCountsStepsAndClamping)
{
    Quantizer x, rpm, gear, slot, time;
    // For float ranges the bit count is rounded down, so the real step can be coarser than the
    // precision asked for. Here rpm has 9500 / 100 = 95 steps but gets 6 bits, 64 codes.
    x.InitFloat("x", -16384.0f, 16384.0f, 0.01f);
    rpm.InitFloat("rpm", 500.0f, 10000.0f, 100.0f);
    gear.InitInt("gear", 0, 7);
    slot.InitInt("slot", 0, 170);
    time.InitFloatBits("time", 0.0f, 14400.0f, 24);
    EXPECT_EQ(x.Bits, 21);
    EXPECT_EQ(rpm.Bits, 6);
    EXPECT_EQ(gear.Bits, 3);
    EXPECT_EQ(slot.Bits, 8);
    EXPECT_EQ(time.Bits, 24);

    EXPECT_EQ(x.EncodeFloat(20000.0f), (1u << 21) - 1);  // clamped to the largest code
    EXPECT_EQ(x.EncodeFloat(-1e9f), 0u);
    // The step is 9500 / 63 = 150.79, and 2500 / 150.79 = 16.6 rounds to 17. Decoding gives 500 +
    // 17 x 150.79 = 3063.49, within half a step of the input.
    EXPECT_EQ(rpm.EncodeFloat(3000.0f), 17u);
    EXPECT_NEAR(rpm.DecodeFloat(17), 3063.49f, 0.01f);
    EXPECT_EQ(gear.EncodeInt(8), 7u);
    // Eight bits can carry codes up to 255 although the range ends at 170, so decoding has to
    // clamp too.
    EXPECT_EQ(slot.DecodeInt(255), 170);  // a hostile code decodes inside the range

    uint8_t buffer[8];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteQuantizedFloat(3000.0f, rpm);
    BitReader r(buffer, sizeof(buffer));
    float f = 0.0f;
    ASSERT_TRUE(r.ReadQuantizedFloat(&f, rpm));
    EXPECT_NEAR(f, 3063.49f, 0.01f);
}

TEST(BitStream, PackingAcrossBytesDropsHighBitsAndZeroesTheTail)
{
    struct Write
    {
        uint32_t Value;
        int Bits;
    };
    struct Case
    {
        const char *Name;
        Write Writes[4];
        int Count;
        uint8_t Bytes[5];
        int BitCount;
    };
    // In the first row 101 and eight ones join to 10111111 111, and five zero bits fill the second
    // byte, giving BF E0. The second row loses its ninth bit because only 8 are asked for.
    const Case cases[] = {
        {"101 then eight ones", {{0x5, 3}, {0xFF, 8}}, 2, {0xBF, 0xE0}, 11},
        {"0x1FF in 8 bits", {{0x1FF, 8}}, 1, {0xFF}, 8},
        {"a full word after one bit", {{1, 1}, {0x80000001u, 32}}, 2, {0xC0, 0x00, 0x00, 0x00, 0x80}, 33},
        {"values straddling bytes", {{0x3, 2}, {0x1F, 5}, {0x0, 3}, {0x3F, 6}}, 4, {0xFE, 0x3F}, 16},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        uint8_t buffer[8];
        // The 0xAA pattern would show through in the last byte if the writer left its unused bits
        // as they were.
        std::memset(buffer, 0xAA, sizeof(buffer));  // only the bytes written are set
        BitWriter w(buffer, sizeof(buffer));
        for (int i = 0; i < c.Count; i++) ASSERT_TRUE(w.WriteBits(c.Writes[i].Value, c.Writes[i].Bits));
        EXPECT_EQ(w.GetBitCount(), c.BitCount);
        EXPECT_EQ(w.GetByteCount(), (c.BitCount + 7) / 8);
        EXPECT_EQ(std::memcmp(buffer, c.Bytes, (size_t)w.GetByteCount()), 0);

        BitReader r(buffer, w.GetByteCount());
        for (int i = 0; i < c.Count; i++)
        {
            uint32_t v = 0;
            ASSERT_TRUE(r.ReadBits(&v, c.Writes[i].Bits));
            // Shifting a 32-bit value by 32 is undefined in C++, so the full width gets its own
            // mask. For 0x1FF in 8 bits the mask leaves 0xFF, which is what must be read back.
            const uint32_t mask = c.Writes[i].Bits == 32 ? 0xFFFFFFFFu : (1u << c.Writes[i].Bits) - 1u;
            EXPECT_EQ(v, c.Writes[i].Value & mask);
        }
    }
    // A byte read whose top bit is set stays positive.
    const uint8_t high[] = {0x80};
    BitReader r(high, 1);
    uint32_t v = 0;
    ASSERT_TRUE(r.ReadBits(&v, 8));
    EXPECT_EQ(v, 128u);
}

TEST(Quantizer, ThreeBitsOverTheUnitRangeFollowTheSinglePrecisionStep)
{
    Quantizer q;
    q.InitFloatBits("unit", 0.0f, 1.0f, 3);
    EXPECT_EQ(q.Step, 1.0f / 7.0f);
    // 0.3 x 7 = 2.1 rounds to code 2, which decodes to 2 / 7 = 0.2857.
    EXPECT_EQ(q.EncodeFloat(0.3f), 2u);
    EXPECT_EQ(q.EncodeFloat(0.5f), 3u);  // half-way, but the float step rounds down
    EXPECT_EQ(q.EncodeFloat(-3.0f), 0u);
    EXPECT_EQ(q.EncodeFloat(7.0f), 7u);
    EXPECT_NEAR(q.DecodeFloat(2), 0.2857f, 0.0001f);

    Quantizer driver;
    driver.InitInt("driver", 0, 5);
    // Six values need 3 bits, which leaves codes 6 and 7 outside the range; values beyond it are
    // clamped to 5 or 0.
    EXPECT_EQ(driver.Bits, 3);
    EXPECT_EQ(driver.EncodeInt(9), 5u);
    EXPECT_EQ(driver.EncodeInt(-2), 0u);
    Quantizer narrow;
    narrow.InitFloat("narrow", 0.0f, 0.001f, 0.01f);  // fewer levels than one bit holds
    EXPECT_EQ(narrow.Bits, 1);
}

TEST(Quantizer, TheCarStateSetUpsGiveTheirBitCounts)
{
    struct Case
    {
        const char *Name;
        float Min, Max, Precision;
        int Bits;
    };
    // The widths fix the layout of the packed data, so writer and reader must agree on them. Each
    // is the base-2 logarithm of range / precision, rounded down: 1 / 0.05 = 20 gives 4 bits and 1
    // / 0.125 = 8 gives exactly 3.
    const Case cases[] = {
        {"PositionQuantizerX", -16384.0f, 16384.0f, 0.01f, 21}, {"PositionQuantizerY", -16384.0f, 16384.0f, 0.01f, 21},
        {"PositionQuantizerZ", -2048.0f, 2048.0f, 0.01f, 18},  {"VelocityQuantizer", -200.0f, 200.0f, 0.01f, 15},
        {"MatrixQuantizer", -1.0f, 1.0f, 0.01f, 7},            {"AccelerationQuantizer", -100.0f, 100.0f, 0.01f, 14},
        {"AVelocityQuantizer", -20.0f, 20.0f, 0.01f, 11},      {"ControlQuantizer", 0.0f, 1.0f, 0.05f, 4},
        {"RPMQuantizer", 500.0f, 10000.0f, 100.0f, 6},         {"HydraulicQuantizer", 0.0f, 1.0f, 0.125f, 3},
        {"NOSQuantizer", 0.0f, 18.0f, 0.01f, 10},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        Quantizer q;
        q.InitFloat(c.Name, c.Min, c.Max, c.Precision);
        EXPECT_EQ(q.Bits, c.Bits);
    }
}

/*
 * Drives a byte stream in which the same field calls write, read or hash, depending on the mode
 * given to Start. A round trip runs Start for writing, the fields, Finish, which fixes Size, then
 * Start for reading and the same fields in the same order. Overflow, short input and bad run
 * lengths are reported through flags, and the data that does not fit is left out. Blocks only
 * group fields and put no bytes in the stream.
 */
#include "base/SnapshotStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// The bytes written so far.
std::vector<uint8_t> Written(const SnapshotStream &s)
{
    // Position is held to Capacity, so the copied range cannot run past the buffer.
    int n = s.Position < s.Capacity ? s.Position : s.Capacity;
    return std::vector<uint8_t>(s.Data, s.Data + n);
}

TEST(SnapshotStream, PlainStreamOverflowsAtItsCapacity)
{
    SnapshotStream s;
    EXPECT_EQ(s.Capacity, 2048);
    s.Start(SNAPSHOT_WRITE);
    int stored = 0;
    for (int i = 0; i < 2048; i++)
    {
        // Setting the low bit keeps the value from being 0, so a byte left at zero cannot pass for
        // a stored one.
        uint8_t v = (uint8_t)(i | 1);
        s.Value8(&v);
        stored += s.Data[i] == v ? 1 : 0;
    }
    // The last byte is missing: a write that would end exactly at Capacity moves Position but
    // stores nothing, so 2047 bytes are usable.
    EXPECT_EQ(stored, 2047);
    EXPECT_EQ(s.Position, 2048);
    EXPECT_TRUE(s.IsOverflowed());
}

TEST(SnapshotStream, NoModeDoesNothing)
{
    SnapshotStream s;
    uint32_t v = 5;
    // The result is the live size, 4, even though no mode is set and nothing is moved.
    EXPECT_EQ(s.Bytes(&v, 1, 4, true), 4);
    s.Value32(&v);
    EXPECT_EQ(s.Position, 0);
    EXPECT_EQ(v, 5u);
}

TEST(SnapshotStream, SignExtensionOfShortFields)
{
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    uint8_t fe = 0xFE;
    s.Value8(&fe);
    s.Value8(&fe);
    s.Finish();
    EXPECT_EQ(s.Size, 2);

    s.Start(SNAPSHOT_READ);
    int32_t extended = 0, plain = 0;
    // One stored byte fills a four-byte field. With the sign flag 0xFE becomes -2, without it 254.
    s.Bytes(&extended, 1, 4, true);
    s.Bytes(&plain, 1, 4, false);
    EXPECT_EQ(extended, -2);
    EXPECT_EQ(plain, 254);
}

TEST(SnapshotStream, MatrixForms)
{
    struct Case
    {
        float m[16];
        int bytes;
    };
    // One tag byte picks the shortest exact form: 9 floats (36 bytes) when only the rotation part
    // differs from identity, 12 (48) when there is a translation too, and all 16 (64) when the
    // last column is not 0, 0, 0, 1.
    Case cases[] = {
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1 + 36},
        {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}, 1 + 48},
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 0.999f}, 1 + 64},
    };
    for (Case &c : cases)
    {
        SnapshotStream s;
        s.Start(SNAPSHOT_WRITE);
        s.Matrix(c.m);
        s.Finish();
        EXPECT_EQ(s.Size, c.bytes);

        float back[16];
        // The fill makes sure that reading also writes the elements a short form leaves out of the
        // stream.
        memset(back, 0xCD, sizeof(back));
        s.Start(SNAPSHOT_READ);
        s.Matrix(back);
        EXPECT_EQ(s.Position, c.bytes);
        EXPECT_EQ(memcmp(back, c.m, sizeof(back)), 0);
    }
}

TEST(SnapshotStream, QuantizedFloatRoundsAndSaturates)
{
    struct Case
    {
        float value;
        int16_t stored;
        float live;
    };
    // With a range of 512 there are 32 steps to a unit: 100.05 * 32 = 3201.6, cut toward zero to
    // 3201, which reads back as 3201 / 32 = 100.03125. 2000 * 32 = 64000 does not fit in 16 bits
    // and is held at 32767.
    const Case cases[] = {
        {100.05f, 3201, 100.03125f},
        {-100.05f, -3201, -100.03125f},
        {2000.0f, 32767, 32767.0f / 32.0f}, // beyond the 16-bit range: held, not wrapped
        {-2000.0f, -32768, -1024.0f},
    };
    for (const Case &c : cases)
    {
        SnapshotStream s;
        s.Start(SNAPSHOT_WRITE);
        float v = c.value;
        s.QuantizedFloat(&v, 512.0f);
        s.Finish();
        int16_t q;
        memcpy(&q, s.Data, 2);
        EXPECT_EQ(q, c.stored) << c.value;
        // Writing also replaces the live value with the quantized one, so writer and reader go on
        // with the same number.
        EXPECT_FLOAT_EQ(v, c.live);

        float r = 0;
        s.Start(SNAPSHOT_READ);
        s.QuantizedFloat(&r, 512.0f);
        EXPECT_FLOAT_EQ(r, c.live);
    }

    // Hashing leaves the live value alone.
    SnapshotStream h;
    h.Start(SNAPSHOT_HASH);
    float v = 100.05f;
    h.QuantizedFloat(&v, 512.0f);
    EXPECT_FLOAT_EQ(v, 100.05f);
}

TEST(SnapshotStream, RunLength16Groups)
{
    const uint16_t key = 7;
    std::vector<uint16_t> keys(600, key);
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    s.RunLength16(keys.data(), 600, key);
    s.Finish();
    // Each group is a count of keys, a count of literals, then the literals. Counts are single
    // bytes, so 600 keys split into 255 + 255 + 90.
    EXPECT_EQ(Written(s), (std::vector<uint8_t>{255, 0, 255, 0, 90, 0}));

    uint16_t mixed[4] = {key, 5, 6, key};
    s.Start(SNAPSHOT_WRITE);
    s.RunLength16(mixed, 4, key);
    s.Finish();
    // One key and two literals, 5 and 6 with the low byte first, then one key and no literals.
    EXPECT_EQ(Written(s), (std::vector<uint8_t>{1, 2, 5, 0, 6, 0, 1, 0}));

    uint16_t back[4] = {1, 1, 1, 1};
    s.Start(SNAPSHOT_READ);
    s.RunLength16(back, 4, key);
    EXPECT_EQ(memcmp(back, mixed, sizeof(back)), 0);
    EXPECT_FALSE(s.Failed);

    // Literals that would run past the array are refused, never stored.
    uint16_t shorter[2] = {9, 9};
    s.Start(SNAPSHOT_READ);
    // The first group holds one key and two literals, but only one literal fits: 5 is stored, 6 is
    // refused and Failed is set.
    s.RunLength16(shorter, 2, key);
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(shorter[0], key);
    EXPECT_EQ(shorter[1], 5);
}

TEST(SnapshotStream, RunLength32AndHashing)
{
    uint32_t values[5] = {0, 0, 0xDEADBEEF, 0, 3};
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    s.RunLength32(values, 5, 0);
    s.Finish();
    // Two groups: two zeros with one literal, then one zero with one literal. Each takes 2 count
    // bytes and 4 value bytes.
    EXPECT_EQ(s.Size, 2 + 4 + 2 + 4);

    uint32_t back[5] = {9, 9, 9, 9, 9};
    s.Start(SNAPSHOT_READ);
    s.RunLength32(back, 5, 0);
    EXPECT_EQ(memcmp(back, values, sizeof(back)), 0);

    // A hashed run-length array is one 2-byte hash per count byte and per value.
    SnapshotStream h;
    h.Start(SNAPSHOT_HASH);
    h.RunLength32(values, 5, 0);
    // This also comes to 12, like the written size above, but only by chance: here it is six
    // hashes of 2 bytes.
    EXPECT_EQ(h.Position, 2 * (2 + 1 + 2 + 1));
}

TEST(SnapshotStream, HashIsOneSixteenBitHashPerField)
{
    SnapshotStream s;
    s.Start(SNAPSHOT_HASH);
    uint32_t v = 0x01020304;
    s.Value32(&v);
    uint8_t b = 9;
    s.Value8(&b);
    EXPECT_EQ(s.Position, 4);
    const uint16_t h = (uint16_t)SnapshotStream::Hash(&v, 4);
    EXPECT_EQ(s.Data[0], h & 0xFF);
    EXPECT_EQ(s.Data[1], h >> 8);
    // The hash starts at 0xFFFFFFFF and takes hash * 33 + byte. For the byte 9 the low 16 bits are
    // 0xFFE8, stored low byte first.
    uint32_t expected = 0xFFFFFFFFu * 33u + 9u;
    EXPECT_EQ(s.Data[2] | (s.Data[3] << 8), (int)(expected & 0xFFFF));
}

TEST(SnapshotStream, BlocksAddNoBytesAndNestSixteenDeep)
{
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    for (int i = 0; i < 16; i++)
        s.BeginBlock(i, "Level");
    // Depth is the index of the innermost open block and starts at -1, so sixteen open blocks give
    // 15.
    EXPECT_EQ(s.Depth, 15);
    EXPECT_FALSE(s.Failed);
    s.BeginBlock("Seventeenth"); // refused
    EXPECT_EQ(s.Depth, 15);
    EXPECT_TRUE(s.Failed);
    uint32_t v = 1;
    s.Value32(&v);
    // A refused BeginBlock still needs its EndBlock. That call leaves Depth at 15, so the pairs
    // around it keep matching.
    EXPECT_EQ(s.EndBlock(), 15) << "the refused block closes first";
    for (int i = 15; i >= 0; i--)
        EXPECT_EQ(s.EndBlock(), i - 1);
    EXPECT_EQ(s.Position, 4);
    // Start holds the opening position while the block is open; closing turns it into the length,
    // here 4 - 0.
    EXPECT_EQ(s.Blocks[0].Start, 4) << "a closed block keeps its length";
    EXPECT_EQ(s.Blocks[15].Sequence, 15);
    // An EndBlock with nothing open stays at -1.
    EXPECT_EQ(s.EndBlock(), -1);
}

TEST(SnapshotStream, MeasuringStreamReturnsToZero)
{
    SnapshotStream s;
    // This particular name switches measuring on; the ordinary name in the last test leaves it
    // off.
    s.Init("DUMMY_SNAPSHOT");
    EXPECT_TRUE(s.Measuring);
    s.Start(SNAPSHOT_WRITE);
    s.BeginBlock("Outer");
    s.BeginBlock("Inner");
    uint8_t big[40] = {};
    s.Bytes(big, 40);
    s.EndBlock();
    // In measuring mode closing a block takes Position back, so only the largest size and its
    // block's name remain.
    EXPECT_EQ(s.Position, 0);
    EXPECT_EQ(s.LargestBlock, 40);
    EXPECT_STREQ(s.LargestBlockName, "Inner");
    uint32_t v = 0;
    s.Value32(&v);
    s.EndBlock();
    EXPECT_EQ(s.Position, 0);
    EXPECT_EQ(s.Depth, -1);
}

TEST(SnapshotStream, ShortReadLeavesTheLastFields)
{
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    s.Bytes(ten, 10);
    s.Finish();
    ASSERT_EQ(s.Size, 10);

    s.Start(SNAPSHOT_READ);
    uint32_t a = 0, b = 0, c = 0xAAAAAAAA;
    s.Value32(&a);
    s.Value32(&b);
    s.Value32(&c); // only two bytes remain: left as it was
    EXPECT_EQ(c, 0xAAAAAAAAu);
    // The refused field used up nothing, so the two remaining bytes, 9 and 10, are still there for
    // the next read.
    EXPECT_EQ(s.Position, 8);
    uint16_t d = 0;
    s.Value16(&d); // the chain goes on from where it stood
    EXPECT_EQ(d, 9 | (10 << 8));
    EXPECT_TRUE(s.Failed);
}

TEST(SnapshotStream, InitNamesAndClears)
{
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    s.Score = 3.0f;
    uint32_t v = 1;
    s.Value32(&v);
    s.Init("A_NAME_LONGER_THAN_THIRTY_TWO_CHARACTERS_IN_ALL");
    // 31 characters and the terminator fill the name; the rest is cut off.
    EXPECT_EQ(strlen(s.Name), 31u);
    EXPECT_FALSE(s.IsWriting());
    EXPECT_EQ(s.Position, 0);
    EXPECT_EQ(s.Depth, -1);
    EXPECT_EQ(s.Score, 0.0f);
    EXPECT_FALSE(s.Measuring);
}

} // namespace

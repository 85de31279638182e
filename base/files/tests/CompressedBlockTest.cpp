#include "base/files/CompDecoder.h"
#include "base/files/CompressedBlock.h"
#include "base/files/HuffDecoder.h"
#include "base/files/JdlzDecoder.h"
#include "tools/ByteWriter.h"
#include "tools/CompEncoder.h"
#include "tools/CompressedBlockWriter.h"
#include "tools/HuffEncoder.h"
#include "tools/JdlzEncoder.h"
#include "tools/RawwEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

typedef std::vector<uint8_t> Bytes;

static const uint8_t SENTINEL = 0xA5;
static const size_t GUARD = 64;

// Decodes into a destination of exactly capacity bytes followed by a guard of
// sentinel bytes; fails the test if the guard is touched.
static int DecodeGuarded(const Bytes &block, size_t capacity, Bytes *out)
{
    out->assign(capacity + GUARD, SENTINEL);
    int result = Decompress(block.data(), (int)block.size(), out->data(), (int)capacity);
    for (size_t i = capacity; i < capacity + GUARD; i++)
        if ((*out)[i] != SENTINEL)
        {
            ADD_FAILURE() << "decoder wrote past its destination at " << i;
            break;
        }
    out->resize(capacity);
    return result;
}

static Bytes RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(size);
    for (auto &x : b)
        x = (uint8_t)rng();
    return b;
}

// Runs, short repeats at many distances, slowly changing records and some noise.
static Bytes GameLikeBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(size);
    while (b.size() < size)
    {
        switch (rng() % 4)
        {
        case 0: b.insert(b.end(), rng() % 5000, (uint8_t)rng()); break;
        case 1:
        {
            uint32_t base = rng();
            for (int i = 0; i < 40; i++)
                for (int k = 0; k < 4; k++)
                    b.push_back((uint8_t)((base + i * 3) >> (8 * k)));
            break;
        }
        case 2:
            for (uint32_t i = rng() % 300; i > 0; i--)
                b.push_back((uint8_t)rng());
            break;
        default:
            if (b.size() > 3000)
            {
                size_t from = b.size() - 1 - rng() % 3000;
                size_t n = rng() % 200;
                for (size_t i = 0; i < n; i++)
                    b.push_back(b[from + i]);
            }
        }
    }
    b.resize(size);
    return b;
}

static Bytes Block(const char *hexWords)
{
    Bytes b;
    unsigned value;
    int consumed;
    const char *p = hexWords;
    while (std::sscanf(p, "%x%n", &value, &consumed) == 1)
    {
        int width = 0;
        while (p[width] == ' ')
            width++;
        int digits = consumed - width;
        for (int i = 0; i < digits / 2; i++)
            b.push_back((uint8_t)(value >> (8 * (digits / 2 - 1 - i))));
        p += consumed;
    }
    return b;
}

TEST(CompressedBlock, HeaderCheckTakesOnlyMagicWithItsVersion)
{
    struct Case
    {
        uint32_t magic;
        uint8_t version;
        int expected;
    } cases[] = {
        {COMPRESSED_MAGIC_JDLZ, 2, 1}, {COMPRESSED_MAGIC_JDLZ, 1, 0}, {COMPRESSED_MAGIC_HUFF, 1, 1},
        {COMPRESSED_MAGIC_HUFF, 2, 0}, {COMPRESSED_MAGIC_RAWW, 1, 1}, {COMPRESSED_MAGIC_COMP, 1, 1},
        {COMPRESSED_MAGIC_COMP, 0, 0}, {0x12345678, 1, 0},
    };
    for (const Case &c : cases)
    {
        ByteWriter w;
        WriteCompressedBlockHeader(&w, c.magic, c.version, 0, 4, 16);
        EXPECT_EQ(IsCompressedHeader(w.Data(), (int)w.Size()), c.expected) << std::hex << c.magic;
        EXPECT_EQ(IsCompressedHeader(w.Data(), 15), 0);
    }
    EXPECT_EQ(IsCompressedHeader(nullptr, 16), 0);
    uint8_t dest[4];
    EXPECT_EQ(Decompress(nullptr, 16, dest, 4), 0);
}

TEST(CompressedBlock, JdlzLiteralThenOverlappingNearMatch)
{
    Bytes block = Block("4A444C5A 02000000 04000000 15000000 02 01 61 00 00");
    ASSERT_EQ(block.size(), 21u);
    Bytes out;
    EXPECT_EQ(DecodeGuarded(block, 4, &out), 4);
    EXPECT_EQ(std::string(out.begin(), out.end()), "aaaa");
}

TEST(CompressedBlock, JdlzEmptyStreamProducesOnlyAnEmptyBlock)
{
    Bytes out;
    EXPECT_EQ(DecodeGuarded(Block("4A444C5A 02000000 00000000 12000000 00 00"), 0, &out), 0);
    // Declaring bytes that the stream never produces is a truncated block.
    EXPECT_EQ(DecodeGuarded(Block("4A444C5A 02000000 05000000 12000000 00 00"), 5, &out), DECOMPRESS_ERROR);
}

TEST(CompressedBlock, CorruptBlocksAreRefused)
{
    struct Case
    {
        const char *name;
        const char *hex;
        size_t capacity;
    } cases[] = {
        {"jdlz match before the output", "4A444C5A 02000000 04000000 14000000 01 01 00 00", 4},
        {"jdlz far match before the output", "4A444C5A 02000000 24000000 15000000 02 00 61 00 00", 36},
        {"jdlz match past the declared size", "4A444C5A 02000000 03000000 15000000 02 01 61 00 00", 3},
        {"jdlz total past the buffer", "4A444C5A 02000000 04000000 40000000 02 01 61 00 00", 4},
        {"jdlz total below the flags", "4A444C5A 02000000 00000000 10000000 00 00", 0},
        {"jdlz declared size over the destination", "4A444C5A 02000000 04000000 15000000 02 01 61 00 00", 3},
        {"jdlz match cut short", "4A444C5A 02000000 04000000 14000000 02 01 61 00", 4},
        {"comp distance 0", "434F4D50 01000000 04000000 15000000 0200 61 00 00", 4},
        {"comp match before the output", "434F4D50 01000000 04000000 15000000 0200 61 02 00", 4},
        {"comp output past the destination", "434F4D50 01000000 02000000 16000000 0000 61 62 63 64", 2},
        {"comp flag word cut short", "434F4D50 01000000 02000000 11000000 00", 2},
        {"comp stored past the destination", "434F4D50 01000100 02000000 13000000 61 62 63", 2},
        {"comp output past the declared size", "434F4D50 01000000 02000000 16000000 0000 61 62 63 64", 8},
        {"comp stored past the declared size", "434F4D50 01000100 02000000 13000000 61 62 63", 8},
        {"raww past the block", "52415757 01000000 08000000 00000000 61 62 63", 8},
        {"huff stream empty", "48554646 01000000 04000000 10000000", 4},
    };
    for (const Case &c : cases)
    {
        Bytes out;
        EXPECT_EQ(DecodeGuarded(Block(c.hex), c.capacity, &out), DECOMPRESS_ERROR) << c.name;
    }
}

TEST(CompressedBlock, CompStoredCopiesTotalLessHeader)
{
    Bytes data = {1, 2, 3, 4, 5};
    ByteWriter w;
    EncodeCOMP(data.data(), data.size(), &w, true);
    Bytes block = w.Bytes();
    Bytes out;
    EXPECT_EQ(DecodeGuarded(block, 5, &out), 5);
    EXPECT_EQ(out, data);
}

TEST(CompressedBlock, CompRunThroughDistanceOne)
{
    // Flags 0b10: a literal 'x', then distance 1 length 3 + 3.
    Bytes out;
    EXPECT_EQ(DecodeGuarded(Block("434F4D50 01000000 07000000 15000000 0200 78 03 01"), 7, &out), 7);
    EXPECT_EQ(std::string(out.begin(), out.end()), "xxxxxxx");
}

// One LZ token as the data means it: a literal byte, or a copy of length bytes
// from distance back.
struct LzToken
{
    char Literal;
    int Distance;
    int Length;
};

static std::string ExpandTokens(const std::vector<LzToken> &tokens)
{
    std::string out;
    for (const LzToken &t : tokens)
    {
        if (t.Distance == 0)
            out.push_back(t.Literal);
        else
            for (int i = 0; i < t.Length; i++)
                out.push_back(out[out.size() - t.Distance]);
    }
    return out;
}

TEST(CompressedBlock, JdlzFlagRefillsAndMatchFieldLimits)
{
    // 19 tokens: the token flags run out after tokens 8 and 16, the match flags after the
    // eighth match (token 16), so both refill there, token flags first. Near and far
    // matches appear at both ends of their ranges.
    Bytes block = Block("4A444C5A 02000000 F51F0000 32000000"
                        " 9C AD 61 62 010D 0200 0000 63 64 0000"   // flags 10011100, matches N F N N
                        " C6 65 0103 F29D 66 68 67 231B 0F00"      // flags 11000110, matches F N F N
                        " 03 02 FFFF FFFF 7A");                    // flags 011, matches F N
    std::vector<LzToken> tokens = {
        {'a', 0, 0}, {'b', 0, 0}, {0, 2, 16}, {0, 17, 5},  {0, 1, 3},     {'c', 0, 0},  {'d', 0, 0},
        {0, 1, 3},   {'e', 0, 0}, {0, 20, 4}, {0, 3, 4000}, {'f', 0, 0},  {'h', 0, 0},  {'g', 0, 0},
        {0, 300, 6}, {0, 16, 3},  {0, 2064, 34}, {0, 16, 4098}, {'z', 0, 0},
    };
    std::string expected = ExpandTokens(tokens);
    ASSERT_EQ(expected.size(), 0x1FF5u);
    Bytes out;
    EXPECT_EQ(DecodeGuarded(block, expected.size(), &out), (int)expected.size());
    EXPECT_TRUE(std::string(out.begin(), out.end()) == expected);
}

TEST(CompressedBlock, CompFlagWordsGroupsAndLongDistances)
{
    // The first flag word (F8 FF) covers 16 tokens decoded as one group: three literals and
    // 13 matches, the last eight flagged in the word's high byte. The second word (0B 00)
    // covers the last five tokens, decoded one by one, with a 12-bit distance of 0x111.
    std::string tokens13;
    for (int i = 0; i < 13; i++)
        tokens13 += " 0F03";
    Bytes block = Block(("434F4D50 01000000 18010000 39000000 F8FF 61 62 63" + tokens13 +
                         " 0B00 0F03 0F03 7A 1211 79")
                            .c_str());
    std::vector<LzToken> tokens = {{'a', 0, 0}, {'b', 0, 0}, {'c', 0, 0}};
    for (int i = 0; i < 15; i++)
        tokens.push_back({0, 3, 18});
    tokens.push_back({'z', 0, 0});
    tokens.push_back({0, 0x111, 5});
    tokens.push_back({'y', 0, 0});
    std::string expected = ExpandTokens(tokens);
    ASSERT_EQ(expected.size(), 280u);
    Bytes out;
    EXPECT_EQ(DecodeGuarded(block, 280, &out), 280);
    EXPECT_TRUE(std::string(out.begin(), out.end()) == expected);
}

// A HUFF block of the bytes coded unfiltered, with the stream type then changed.
static Bytes HuffWithType(const Bytes &bytes, uint16_t type)
{
    ByteWriter w;
    EncodeHUFF(bytes.data(), bytes.size(), &w);
    Bytes block = w.Bytes();
    block[16] = (uint8_t)(type >> 8);
    block[17] = (uint8_t)type;
    return block;
}

// Bytes from a string of '0' and '1' (spaces ignored), most significant bit first.
static Bytes FromBits(const char *bits)
{
    Bytes b;
    int n = 0;
    for (const char *p = bits; *p; p++)
    {
        if (*p == ' ')
            continue;
        if (n % 8 == 0)
            b.push_back(0);
        if (*p == '1')
            b.back() |= (uint8_t)(0x80 >> (n % 8));
        n++;
    }
    return b;
}

TEST(CompressedBlock, HuffHandWrittenStream)
{
    // Three symbols: 'A' with code 0, 'B' with 10 and the clue 0x00 with 11.
    Bytes stream = FromBits("0011000011111011"             // type 0x30FB
                            "000000000000000000000111"     // size 7
                            "00000000"                     // clue 0x00
                            "101 110"                      // one code of length 1, two of length 2
                            "0000 1 000101"                // 'A': 65 free symbols skipped after 255
                            "100"                          // 'B': the next free symbol
                            "00000 1 1000001"              // 0x00: 189 skipped, wrapping round
                            "0 10 0"                       // A B A
                            "11 111"                       // escape, run of 3 more 'A'
                            "11 100 0 00000000"            // escape, literal 0x00
                            "11 100 1");                   // escape, end
    uint8_t out[8] = {0, 0, 0, 0, 0, 0, 0, 0x77};
    ASSERT_EQ(HuffDecode(stream.data(), (int)stream.size(), out, 7), 7);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{'A', 'B', 'A', 'A', 'A', 'A', 0x00, 0x77}));

    // The same stream cut before its end code is refused.
    EXPECT_EQ(HuffDecode(stream.data(), (int)stream.size() - 1, out, 7), DECOMPRESS_ERROR);
}

TEST(CompressedBlock, HuffHandWrittenLongCodesWideSizesAndDelta)
{
    // Lengths 1 to 8 hold one code each ('a' to 'h'), length 9 one ('i') and length 10 two
    // ('j' and the clue 0x00), so 'i', 'j' and the clue resolve through the 16-bit limits.
    Bytes stream = FromBits("1011001111111011"                        // type 0xB3FB
                            "00010010001101000101011001111000"        // skipped size field
                            "00000000000000100000000000000100"        // size 0x20004
                            "00000000"                                // clue 0x00
                            "101 101 101 101 101 101 101 101 101 110" // counts of lengths 1 to 10
                            "0000 1 100101"                           // 'a': 97 free symbols skipped
                            "100 100 100 100 100 100 100 100 100"     // 'b' to 'j'
                            "00000 1 0011001"                         // 0x00: 149 skipped, wrapping
                            "1111111110 111111110 0 11111110"         // j i a h
                            "1111111111 000000000000000 1 00000000000000010" // run of 131070
                            "110"                                     // c
                            "1111111111 100 0 00000000"               // literal 0x00
                            "1111111111 100 1");                      // end
    Bytes raw = {'j', 'i', 'a', 'h'};
    raw.insert(raw.end(), 131070, 'h');
    raw.push_back('c');
    raw.push_back(0x00);
    ASSERT_EQ(raw.size(), 0x20004u);
    // Type 0xB3FB less bit 8 is 0xB2FB: each byte becomes the running sum.
    Bytes expected(raw.size());
    uint8_t sum = 0;
    for (size_t i = 0; i < raw.size(); i++)
        expected[i] = sum = (uint8_t)(sum + raw[i]);
    EXPECT_EQ(expected[3], 156);
    Bytes out(raw.size());
    ASSERT_EQ(HuffDecode(stream.data(), (int)stream.size(), out.data(), (int)out.size()), (int)raw.size());
    EXPECT_TRUE(out == expected);
}

TEST(CompressedBlock, HuffDeltaFilters)
{
    Bytes out;
    EXPECT_EQ(DecodeGuarded(HuffWithType({1, 1, 1}, 0x32FB), 3, &out), 3);
    EXPECT_EQ(out, (Bytes{1, 2, 3}));
    EXPECT_EQ(DecodeGuarded(HuffWithType({1, 1, 1}, 0x34FB), 3, &out), 3);
    EXPECT_EQ(out, (Bytes{1, 3, 6}));
    EXPECT_EQ(DecodeGuarded(HuffWithType({1, 1, 1}, 0x36FB), 3, &out), 3);
    EXPECT_EQ(out, (Bytes{1, 1, 1}));
}

TEST(CompressedBlock, HuffRunsAndShortClue)
{
    struct Case
    {
        const char *name;
        Bytes data;
        int clue;
        int minRun;
    } cases[] = {
        // 0x41 then a run escape of 3.
        {"run of three", {0x41, 0x41, 0x41, 0x41}, -1, 3},
        // The clue is the commonest byte, so its code is short, and every 'A' is a literal escape.
        {"short clue", {'A', 'A', 'B', 'A', 'C', 'A', 'A', 'A', 'D', 'A'}, 'A', 0},
        {"run of the clue value", {'A', 'A', 'A', 'A', 'A', 'A', 'B'}, 'A', 2},
        {"nothing but the end code", {}, -1, 4},
    };
    for (const Case &c : cases)
    {
        HuffEncodeOptions options;
        options.Clue = c.clue;
        options.MinRun = c.minRun;
        ByteWriter w;
        EncodeHUFF(c.data.data(), c.data.size(), &w, options);
        Bytes out;
        EXPECT_EQ(DecodeGuarded(w.Bytes(), c.data.size(), &out), (int)c.data.size()) << c.name;
        EXPECT_EQ(out, c.data) << c.name;
    }
}

TEST(CompressedBlock, HuffLongCodesAndSizeFieldVariants)
{
    // Geometric byte frequencies give codes up to 16 bits long.
    std::mt19937 rng(7);
    Bytes data(200000);
    for (auto &b : data)
    {
        int s = 0;
        while (s < 255 && (rng() & 1))
            s++;
        b = (uint8_t)(s * 37);
    }
    for (int variant = 0; variant < 8; variant++)
    {
        HuffEncodeOptions options;
        options.Filter = (HuffFilter)(variant % 3);
        options.WideSizes = (variant & 2) != 0;
        options.ExtraSizeField = (variant & 4) != 0;
        ByteWriter w;
        EncodeHUFF(data.data(), data.size(), &w, options);
        Bytes out;
        EXPECT_EQ(DecodeGuarded(w.Bytes(), data.size(), &out), (int)data.size()) << variant;
        EXPECT_EQ(out, data) << variant;
    }
}

enum Coding
{
    CODING_JDLZ,
    CODING_COMP,
    CODING_COMP_STORED,
    CODING_HUFF,
    CODING_HUFF_DELTA2,
    CODING_RAWW,
};

static Bytes Encode(Coding coding, const Bytes &data)
{
    ByteWriter w;
    HuffEncodeOptions delta2;
    delta2.Filter = HUFF_FILTER_DELTA2;
    switch (coding)
    {
    case CODING_JDLZ: EncodeJDLZ(data.data(), data.size(), &w); break;
    case CODING_COMP: EncodeCOMP(data.data(), data.size(), &w); break;
    case CODING_COMP_STORED: EncodeCOMP(data.data(), data.size(), &w, true); break;
    case CODING_HUFF: EncodeHUFF(data.data(), data.size(), &w); break;
    case CODING_HUFF_DELTA2: EncodeHUFF(data.data(), data.size(), &w, delta2); break;
    case CODING_RAWW: EncodeRAWW(data.data(), data.size(), &w); break;
    }
    return w.Bytes();
}

TEST(CompressedBlock, RoundTripsEveryCoding)
{
    const size_t sizes[] = {0, 1, 2, 3, 17, 1000, 65537};
    for (int coding = CODING_JDLZ; coding <= CODING_RAWW; coding++)
        for (size_t size : sizes)
            for (int kind = 0; kind < 3; kind++)
            {
                Bytes data = kind == 0 ? RandomBytes(size, (uint32_t)size)
                           : kind == 1 ? Bytes(size, 0x5A)
                                       : GameLikeBytes(size, (uint32_t)size + 1);
                Bytes block = Encode((Coding)coding, data);
                EXPECT_EQ(IsCompressedHeader(block.data(), (int)block.size()), 1);
                Bytes out;
                ASSERT_EQ(DecodeGuarded(block, size, &out), (int)size) << coding << " " << size << " " << kind;
                ASSERT_EQ(out, data) << coding << " " << size << " " << kind;
            }
}

TEST(CompressedBlock, HuffSplitsVeryLongRuns)
{
    // 600000 equal bytes need runs longer than one escape codes.
    Bytes data(600000, 0x33);
    data.push_back(0x44);
    Bytes block = Encode(CODING_HUFF, data);
    Bytes out;
    ASSERT_EQ(DecodeGuarded(block, data.size(), &out), (int)data.size());
    EXPECT_TRUE(out == data);
}

TEST(CompressedBlock, RoundTripsFourMegabytes)
{
    const size_t size = 4 << 20;
    Bytes mixed = GameLikeBytes(size, 99);
    Bytes random = RandomBytes(size, 98);
    Bytes repetitive(size, 0x5A);
    const Bytes *kinds[] = {&mixed, &random, &repetitive};
    for (int coding = CODING_JDLZ; coding <= CODING_RAWW; coding++)
        for (int kind = 0; kind < 3; kind++)
        {
            const Bytes &data = *kinds[kind];
            Bytes block = Encode((Coding)coding, data);
            Bytes out;
            ASSERT_EQ(DecodeGuarded(block, size, &out), (int)size) << coding << " " << kind;
            ASSERT_TRUE(out == data) << coding << " " << kind;
        }
    // The LZ codings shrink repetitive data a good deal.
    EXPECT_LT(Encode(CODING_JDLZ, mixed).size(), size / 2);
}

TEST(CompressedBlock, TruncatedAndDamagedBlocksNeverOverrun)
{
    Bytes data = GameLikeBytes(3000, 5);
    std::mt19937 rng(11);
    for (int coding = CODING_JDLZ; coding <= CODING_RAWW; coding++)
    {
        Bytes block = Encode((Coding)coding, data);
        Bytes out;
        for (size_t cut = 0; cut < block.size(); cut += 1 + cut / 16)
        {
            Bytes truncated(block.begin(), block.begin() + cut);
            int result = DecodeGuarded(truncated, data.size(), &out);
            EXPECT_TRUE(result == DECOMPRESS_ERROR || result == 0 || result == (int)data.size()) << coding << " " << cut;
        }
        for (int round = 0; round < 200; round++)
        {
            Bytes damaged = block;
            for (int flips = 0; flips < 3; flips++)
                damaged[16 + rng() % (damaged.size() - 16)] ^= (uint8_t)(1 + rng() % 255);
            int result = DecodeGuarded(damaged, data.size(), &out);
            EXPECT_LE(result, (int)data.size());
        }
    }
}

TEST(CompressedBlock, HuffStreamSizeMustMatchHeader)
{
    Bytes data = {1, 2, 3, 4};
    ByteWriter w;
    EncodeHUFF(data.data(), data.size(), &w);
    Bytes block = w.Bytes();
    block[8] = 5; // header declares 5, the stream 4
    Bytes out;
    EXPECT_EQ(DecodeGuarded(block, 5, &out), DECOMPRESS_ERROR);
    // The bare stream decodes on its own to its own size.
    uint8_t dest[4];
    EXPECT_EQ(HuffDecode(block.data() + 16, (int)block.size() - 16, dest, 4), 4);
    EXPECT_EQ(HuffDecode(block.data() + 16, (int)block.size() - 16, dest, 3), DECOMPRESS_ERROR);
}

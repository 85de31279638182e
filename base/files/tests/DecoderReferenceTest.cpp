// The block decoders take literal runs and matches in wide moves and read
// Huffman codes through a wide multi-symbol table. These tests hold them to
// plain token-by-token and bit-by-bit decoders of the same codings, with the
// same bounds: on many data sets, block sizes and destination sizes, and on
// thousands of damaged blocks, both must return the same result, and the same
// bytes whenever they succeed.
#include "base/files/CompDecoder.h"
#include "base/files/CompressedBlock.h"
#include "base/files/HuffDecoder.h"
#include "base/files/JdlzDecoder.h"
#include "tools/ByteWriter.h"
#include "tools/CompEncoder.h"
#include "tools/HuffEncoder.h"
#include "tools/JdlzEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <vector>

namespace {

// Builds compressed blocks from generated data, decodes each one with two independent decoders and
// fails on the first difference. An entry of kCodings ties a coding's encoder to its fast and its
// plain decoder; the tests encode MakeData or hand-shaped bytes, may damage the block, and pass it
// to SameDecoding, which runs both decoders and compares them. The generators use fixed seeds, so
// a failing case comes back on the next run. A change to what a coding accepts or returns has to
// be made in both of its decoders, or these tests fail.
typedef std::vector<uint8_t> Bytes;

// ---- plain decoders -------------------------------------------------------

int PlainJDLZ(const uint8_t *block, int blockSize, uint8_t *out, int outSize)
{
    CompressedBlockHeader h;
    if (!ReadCompressedBlockHeader(block, blockSize, &h) || h.Magic != COMPRESSED_MAGIC_JDLZ || h.Version != 2)
        return 0;
    // 18 is the 16-byte header plus the first token flag byte and the first match flag byte, so
    // both can be read below without another check.
    if (h.TotalSize < 18 || h.TotalSize > (uint32_t)blockSize || h.UncompressedSize > (uint32_t)outSize)
        return DECOMPRESS_ERROR;
    const uint8_t *in = block + 18;
    uint32_t r = h.TotalSize - 18;
    // The extra bit 0x100 marks the end of the flags: after eight right shifts only it is left,
    // and a value of 1 means the byte is used up. f picks literal or match for each token, g picks
    // the match form and moves on only when a match is read.
    uint32_t f = block[16] | 0x100u, g = block[17] | 0x100u;
    uint32_t pos = 0;
    const uint32_t size = h.UncompressedSize;
    while (r != 0)
    {
        if (f & 1)
        {
            if (r < 2)
                return DECOMPRESS_ERROR;
            uint32_t b0 = in[0], b1 = in[1], length, distance;
            if (g & 1)
            {
                // Near form: distance 1 to 16, length 3 to 4098. The bytes 01 0D give length 0x0D
                // + 3 = 16 and distance 2.
                length = ((b0 >> 4) << 8 | b1) + 3;
                distance = (b0 & 0x0F) + 1;
            }
            else
            {
                // Far form: distance 17 to 2064, length 3 to 34. It starts at 17 because the near
                // form covers the distances below; FF FF gives length 34 and distance 2064.
                length = (b0 & 0x1F) + 3;
                distance = ((b0 >> 5) << 8 | b1) + 17;
            }
            // pos never exceeds size, so size - pos cannot wrap.
            if (distance > pos || length > size - pos)
                return DECOMPRESS_ERROR;
            // The copy must go forward one byte at a time, since a match may overlap its own
            // output: distance 1 repeats the last byte length times.
            for (uint32_t i = 0; i < length; i++, pos++)
                out[pos] = out[pos - distance];
            g >>= 1;
            in += 2;
            r -= 2;
        }
        else
        {
            if (pos < size)
                out[pos++] = *in++;
            r -= 1;
        }
        f >>= 1;
        // Both flag bytes come from the same input as the tokens, so the order counts: when both
        // run out after the same token, the token flags are read first.
        if (f == 1)
        {
            // Input that ends just where new flags are due is a normal end, not an error; the size
            // check after the loop decides the result.
            if (r == 0)
                break;
            f = *in++ | 0x100u;
            r--;
        }
        if (g == 1)
        {
            if (r == 0)
                break;
            g = *in++ | 0x100u;
            r--;
        }
    }
    return pos == size ? (int)size : DECOMPRESS_ERROR;
}

// Returns the number of bytes produced. Unlike PlainJDLZ it does not require that number to equal
// the declared size, only that it stays within it.
int PlainCOMP(const uint8_t *block, int blockSize, uint8_t *out, int outSize)
{
    CompressedBlockHeader h;
    if (!ReadCompressedBlockHeader(block, blockSize, &h) || h.Magic != COMPRESSED_MAGIC_COMP)
        return 0;
    if (h.TotalSize < 16 || h.TotalSize > (uint32_t)blockSize)
        return DECOMPRESS_ERROR;
    // Output is bounded by the smaller of the declared size and the destination, so a destination
    // below the declared size is refused only once the data really passes it.
    const uint32_t room = std::min(h.UncompressedSize, (uint32_t)outSize);
    uint32_t at = 16;
    const uint32_t end = h.TotalSize;
    if (h.StoredFlag == 1)
    {
        if (end - 16 > room)
            return DECOMPRESS_ERROR;
        std::memcpy(out, block + 16, end - 16);
        return (int)(end - 16);
    }
    uint32_t pos = 0;
    // 1 means no flags are left, which makes the loop read the first flag word at once. The bit
    // 0x10000 set on each word plays the same part after 16 shifts.
    uint32_t c = 1;
    while (at != end)
    {
        if (c == 1)
        {
            if (end - at < 2)
                return DECOMPRESS_ERROR;
            c = block[at] | (uint32_t)block[at + 1] << 8 | 0x10000u;
            at += 2;
        }
        // Sixteen tokens take at most 32 bytes, so with that many left a whole flag word can be
        // decoded before looking at the end again. Below that, one token is taken per pass so that
        // the input may end in the middle of a flag word. The bytes left only shrink, so a group
        // of 16 starts only on a fresh word.
        int tokens = end - at >= 32 ? 16 : 1;
        for (int t = 0; t < tokens; t++, c >>= 1)
        {
            if (c & 1)
            {
                if (end - at < 2)
                    return DECOMPRESS_ERROR;
                uint32_t b0 = block[at], b1 = block[at + 1];
                at += 2;
                // The distance has 12 bits, its top four from the high half of b0, and the length
                // is 3 to 18. The bytes 12 11 give distance 0x111 and length 5. Distance 0 can be
                // written but refers to nothing, so it is refused.
                uint32_t distance = ((b0 & 0xF0) << 4) | b1, length = (b0 & 0x0F) + 3;
                if (distance == 0 || distance > pos || length > room - pos)
                    return DECOMPRESS_ERROR;
                for (uint32_t i = 0; i < length; i++, pos++)
                    out[pos] = out[pos - distance];
            }
            else
            {
                if (at >= end || pos >= room)
                    return DECOMPRESS_ERROR;
                out[pos++] = block[at++];
            }
        }
    }
    return (int)pos;
}

// A bit reader that takes one bit at a time; past the end it reads zeros and
// counts the overrun.
struct PlainBits
{
    const uint8_t *Data;
    uint64_t Size;
    // Counted in bits, in 64 bits so that neither it nor Size * 8 can overflow.
    uint64_t Position = 0;

    uint32_t Peek(int n) const
    {
        uint32_t v = 0;
        for (int i = 0; i < n; i++)
        {
            uint64_t p = Position + (uint64_t)i;
            // Bits are taken from the most significant end of each byte. Reading past the end
            // yields 0 instead of failing, so callers must ask Overrun() before they rely on a
            // value.
            uint32_t bit = p / 8 < Size ? (Data[p / 8] >> (7 - p % 8)) & 1 : 0;
            v = v << 1 | bit;
        }
        return v;
    }
    uint32_t Get(int n)
    {
        uint32_t v = Peek(n);
        Position += (uint64_t)n;
        return v;
    }
    // A position exactly at the end is still valid: the last bit has been used, but none beyond
    // it.
    bool Overrun() const { return Position > Size * 8; }
    bool Number(uint32_t *value)
    {
        // A leading 1 is followed by two bits for 0 to 3. Otherwise the number of zeros before the
        // next 1 sets the width: one zero means 3 bits for 4 to 11, two mean 4 bits for 12 to 27,
        // and so on without gaps. For example 0000 1 000101 is 6 bits holding 5, so 5 + 64 - 4 =
        // 65.
        if (Get(1))
        {
            *value = Get(2);
            return !Overrun();
        }
        int zeros = 1;
        // The limit keeps the width at 30 bits or less, so the value fits 32 bits, and it also
        // ends the loop past the end of the data, where every bit reads as 0.
        while (Get(1) == 0)
            if (++zeros + 2 > 30)
                return false;
        int n = zeros + 2;
        *value = Get(n) + (1u << n) - 4;
        return !Overrun();
    }
};

// Decodes a bare stream without the block header. Returns the size written in the stream, or
// DECOMPRESS_ERROR unless the codes produce exactly that many bytes before the end code.
int PlainHuffStream(const uint8_t *stream, int streamSize, uint8_t *out, int outSize)
{
    PlainBits r{stream, (uint64_t)streamSize};
    uint32_t type = r.Get(16);
    // The top bit of the type widens the size fields from 24 to 32 bits, and bit 0x100 adds one
    // more field of that width ahead of the real size, which is skipped.
    int sizeBits = (type & 0x8000) ? 32 : 24;
    if (type & 0x100)
        r.Get(sizeBits);
    uint32_t size = r.Get(sizeBits);
    uint32_t clue = r.Get(8);
    if (r.Overrun() || size > (uint32_t)outSize)
        return DECOMPRESS_ERROR;
    // Code lengths (canonical, complete) and the symbol list.
    uint32_t count[17] = {}, v = 0, t = 0;
    int maxLength = 0;
    for (int length = 1; maxLength == 0; length++)
    {
        if (length > 16 || !r.Number(&count[length]) || count[length] > 256)
            return DECOMPRESS_ERROR;
        // v counts the code values used up so far, measured at the current length. The table ends
        // when all 2^length are used: counts 1 and 2 give v = 1 of 2, then 2 * 1 + 2 = 4 of 4, so
        // the longest code has 2 bits.
        v = 2 * v + count[length];
        t += count[length];
        // Refuses more codes than the length allows, and more than 256 symbols, which would
        // overflow symbols[] below.
        if (v > (1u << length) || t > 256)
            return DECOMPRESS_ERROR;
        if (count[length] != 0 && v == (1u << length))
            maxLength = length;
    }
    uint8_t symbols[256];
    bool taken[256] = {};
    // Starting at 255 makes the first search begin at symbol 0.
    int previous = 255;
    for (uint32_t i = 0; i < t; i++)
    {
        uint32_t step;
        if (!r.Number(&step))
            return DECOMPRESS_ERROR;
        // The step counts only symbols not yet taken, wrapping from 255 to 0. The remainder by the
        // 256 - i free symbols keeps left within what can be found, so the walk ends. A first step
        // of 65 gives symbol 65; a following step of 0 gives 66.
        uint32_t left = step % (256 - i) + 1;
        int p = previous;
        while (left != 0)
        {
            p = (p + 1) & 255;
            if (!taken[p])
                left--;
        }
        taken[p] = true;
        symbols[i] = (uint8_t)p;
        previous = p;
    }
    // Decode bit by bit: a code of length L is the symbol at its rank.
    uint32_t pos = 0;
    for (;;)
    {
        // first is the lowest code of the current length and index the number of symbols with
        // shorter codes. With counts 1 and 2, the bits 10 fail at length 1 (1 - 0 is not below 1),
        // then at length 2 code 2 equals first 2, which selects symbols[1].
        uint32_t code = 0, first = 0, index = 0;
        int length = 0;
        int symbol = -1;
        while (symbol < 0)
        {
            code = code << 1 | r.Get(1);
            first <<= 1;
            length++;
            if (length > maxLength)
                return DECOMPRESS_ERROR;
            if (code - first < count[length])
                symbol = symbols[index + code - first];
            else
            {
                index += count[length];
                first += count[length];
            }
        }
        // The zeros read past the end can form a valid code, so this check must come before the
        // symbol is used; it also stops the loop on a cut stream.
        if (r.Overrun())
            return DECOMPRESS_ERROR;
        // Any symbol but the clue stands for itself. The clue is an escape followed by a number:
        // above 0 it is a run of the last byte, while 0 is followed by one bit that means end (1)
        // or an 8-bit literal (0). That literal is how a byte equal to the clue is written.
        if ((uint32_t)symbol != clue)
        {
            if (pos >= size)
                return DECOMPRESS_ERROR;
            out[pos++] = (uint8_t)symbol;
            continue;
        }
        uint32_t n;
        if (!r.Number(&n))
            return DECOMPRESS_ERROR;
        if (n > 0)
        {
            // A run repeats the byte before it, so it cannot come first.
            if (pos == 0 || n > size - pos)
                return DECOMPRESS_ERROR;
            std::memset(out + pos, out[pos - 1], n);
            pos += n;
            continue;
        }
        uint32_t end = r.Get(1);
        if (r.Overrun())
            return DECOMPRESS_ERROR;
        if (end)
            break;
        uint32_t literal = r.Get(8);
        if (r.Overrun() || pos >= size)
            return DECOMPRESS_ERROR;
        out[pos++] = (uint8_t)literal;
    }
    if (pos != size)
        return DECOMPRESS_ERROR;
    // Bit 0x100 only announces the skipped field, so it is dropped before the filter is chosen.
    // The bytes 1 1 1 become 1 2 3 with the single running sum and 1 3 6 with the double one;
    // other types leave them as they are.
    uint32_t kind = type & ~0x100u;
    uint8_t s = 0, o = 0;
    for (uint32_t i = 0; i < size; i++)
    {
        if (kind == 0x32FB || kind == 0xB2FB)
            out[i] = s = (uint8_t)(s + out[i]);
        else if (kind == 0x34FB || kind == 0xB4FB)
        {
            s = (uint8_t)(s + out[i]);
            out[i] = o = (uint8_t)(o + s);
        }
    }
    return (int)size;
}

int PlainHUFF(const uint8_t *block, int blockSize, uint8_t *out, int outSize)
{
    CompressedBlockHeader h;
    if (!ReadCompressedBlockHeader(block, blockSize, &h) || h.Magic != COMPRESSED_MAGIC_HUFF || h.Version != 1)
        return 0;
    if (h.UncompressedSize > (uint32_t)outSize)
        return DECOMPRESS_ERROR;
    // The declared size is passed as the room, so a stream with a larger size is refused inside,
    // and one with a smaller size by the comparison below.
    int n = PlainHuffStream(block + 16, blockSize - 16, out, (int)h.UncompressedSize);
    return n >= 0 && (uint32_t)n == h.UncompressedSize ? n : DECOMPRESS_ERROR;
}

// ---- data and comparison --------------------------------------------------

typedef int (*Decoder)(const void *, int, void *, int);
// A type of its own because the plain decoders take byte pointers, and function pointers with
// different parameter types do not convert to each other.
typedef int (*PlainDecoder)(const uint8_t *, int, uint8_t *, int);

// One coding under test. Fast and Plain get the same block and room, and Encode uses variant to
// choose among the encoder's options, if it has any.
struct Coding
{
    const char *Name;
    Decoder Fast;
    PlainDecoder Plain;
    void (*Encode)(const Bytes &data, uint32_t variant, ByteWriter *out);
};

void EncodeJdlzData(const Bytes &data, uint32_t, ByteWriter *out)
{
    EncodeJDLZ(data.data(), data.size(), out);
}

void EncodeCompData(const Bytes &data, uint32_t variant, ByteWriter *out)
{
    // Every seventh variant is written stored, so the uncompressed path is compared as well.
    EncodeCOMP(data.data(), data.size(), out, variant % 7 == 6);
}

void EncodeHuffData(const Bytes &data, uint32_t variant, ByteWriter *out)
{
    HuffEncodeOptions options;
    // The different divisors mix the options; the pattern repeats after 60 variants, fewer than
    // the 115 seeds of AgreesOnEveryDataSetAndSize.
    options.Filter = (HuffFilter)(variant % 3);
    options.WideSizes = variant % 4 == 1;
    options.ExtraSizeField = variant % 5 == 2;
    options.MinRun = (int)(variant % 6);
    EncodeHUFF(data.data(), data.size(), out, options);
}

// HuffTableEdges takes its entry by index, so HUFF must stay third.
const Coding kCodings[] = {
    {"JDLZ", DecompressJDLZ, PlainJDLZ, EncodeJdlzData},
    {"COMP", DecompressCOMP, PlainCOMP, EncodeCompData},
    {"HUFF", DecompressHUFF, PlainHUFF, EncodeHuffData},
};

// Data of one of several kinds: noise, runs, short repeats at every
// distance, drifting records, text, and mixes of them.
Bytes MakeData(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(size);
    const int kind = (int)(seed % 5);
    while (b.size() < size)
    {
        // Kinds 0 to 3 keep one generator for the whole buffer, while kind 4 draws a new one on
        // each pass.
        switch (kind == 4 ? rng() % 4 : (uint32_t)kind)
        {
        case 0:
            for (int i = rng() % 300; i > 0; i--)
                b.push_back((uint8_t)rng());
            break;
        case 1: b.insert(b.end(), 1 + rng() % 3000, (uint8_t)(rng() % 3)); break;
        case 2:
        {
            size_t distance = 1 + rng() % 40;
            size_t length = 3 + rng() % 300;
            // Until there are enough bytes to reach back over, noise is added one byte per pass.
            if (b.size() < distance)
                b.push_back((uint8_t)rng());
            else
                for (size_t i = 0; i < length; i++)
                    b.push_back(b[b.size() - distance]);
            break;
        }
        default:
        {
            uint32_t x = rng();
            for (int i = 0; i < 16; i++)
            {
                uint32_t word = x + (uint32_t)i * 3;
                for (int k = 0; k < 4; k++)
                    b.push_back((uint8_t)(word >> (8 * k)));
                b.insert(b.end(), rng() % 12, 0);
            }
        }
        }
    }
    // The last pass may overshoot, so the surplus is cut off.
    b.resize(size);
    return b;
}

// Decodes with both decoders into destinations of the given size and
// compares; returns false (after reporting) on a difference.
bool SameDecoding(const Coding &c, const Bytes &block, size_t room, const char *what)
{
    // One extra byte beyond the room holds a known value, which shows whether the fast decoder
    // wrote past its destination.
    Bytes fast(room + 1, 0x5A), plain(room + 1, 0x5A);
    int a = c.Fast(block.data(), (int)block.size(), fast.data(), (int)room);
    int b = c.Plain(block.data(), (int)block.size(), plain.data(), (int)room);
    if (a != b)
    {
        ADD_FAILURE() << c.Name << " " << what << ": result " << a << ", plain decoder " << b;
        return false;
    }
    if (fast[room] != 0x5A)
    {
        ADD_FAILURE() << c.Name << " " << what << ": wrote past the destination";
        return false;
    }
    // After an error the decoders may have stopped at different points, so the buffers are
    // compared only when bytes were produced.
    if (a > 0 && std::memcmp(fast.data(), plain.data(), (size_t)a) != 0)
    {
        ADD_FAILURE() << c.Name << " " << what << ": decoded bytes differ";
        return false;
    }
    return true;
}

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Coding; without it
// a parameter would be printed as raw bytes.
void PrintTo(const Coding &c, std::ostream *out)
{
    *out << c.Name;
}

class DecoderReference : public ::testing::TestWithParam<Coding>
{
};

TEST_P(DecoderReference, AgreesOnEveryDataSetAndSize)
{
    const Coding &c = GetParam();
    const size_t sizes[] = {0, 1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100, 255, 256, 300, 1000, 4099, 65536, 300000};
    uint32_t seed = 1;
    for (size_t size : sizes)
    {
        // seed is not reset for each size, so no data set repeats, and five seeds in a row cover
        // all five kinds of MakeData.
        for (int k = 0; k < 5; k++, seed++)
        {
            Bytes data = MakeData(size, seed);
            ByteWriter w;
            c.Encode(data, seed, &w);
            Bytes block(w.Data(), w.Data() + w.Size());
            Bytes out(size);
            ASSERT_EQ(c.Fast(block.data(), (int)block.size(), out.data(), (int)size), (int)size)
                << c.Name << " size " << size << " seed " << seed;
            ASSERT_TRUE(out == data) << c.Name << " size " << size << " seed " << seed;
            ASSERT_TRUE(SameDecoding(c, block, size, "exact room"));
            // Size 0 has no smaller room: size - 1 would wrap.
            if (size > 0)
            {
                ASSERT_TRUE(SameDecoding(c, block, size - 1, "room one short"));
            }
            ASSERT_TRUE(SameDecoding(c, block, size + 40, "spare room"));
        }
    }
}

TEST_P(DecoderReference, AgreesOnDamagedBlocks)
{
    const Coding &c = GetParam();
    std::mt19937 rng(77);
    int failures = 0;
    for (int trial = 0; trial < 3000 && failures == 0; trial++)
    {
        size_t size = trial % 10 == 0 ? 20000 : rng() % 2000;
        Bytes data = MakeData(size, (uint32_t)trial);
        ByteWriter w;
        c.Encode(data, (uint32_t)trial, &w);
        Bytes block(w.Data(), w.Data() + w.Size());
        // Damage: flipped bytes in the coded data, a cut, or a wrong size in the header.
        switch (rng() % 4)
        {
        case 0:
        case 1:
            // The offsets start at 16, so the header stays intact, and the XOR value is never 0,
            // so each hit changes its byte. The size test also avoids a remainder by 0.
            for (int i = 1 + rng() % 4; i > 0 && block.size() > 16; i--)
                block[16 + rng() % (block.size() - 16)] ^= (uint8_t)(1 + rng() % 255);
            break;
        // The new size runs from 16 to the full size, so the header stays whole and now and then
        // nothing is cut.
        case 2: block.resize(16 + rng() % (block.size() - 15)); break;
        default:
        {
            // Offset 8 holds the uncompressed size and offset 12 the total size. The new value can
            // fall below or above the true one.
            uint32_t field = rng() % 2 ? 8u : 12u;
            uint32_t value = (uint32_t)(rng() % (block.size() + size + 64));
            std::memcpy(block.data() + field, &value, 4);
        }
        }
        CompressedBlockHeader h;
        ReadCompressedBlockHeader(block.data(), (int)block.size(), &h);
        // The room follows the header as damaged, so a raised size is not refused merely for
        // exceeding the destination and the decoders go on into the data.
        size_t room = std::min<size_t>(h.UncompressedSize, 1 << 20);
        failures += !SameDecoding(c, block, room, "damaged block");
    }
}

// HUFF data shaped for the edges of the lookup table: entries filled exactly
// by three codes, codes just within and just beyond the table's width, a short
// escape code right after other codes, and runs ending close before costly
// bytes. Each data set is coded at every size up to 100 bytes and a few larger
// ones, then decoded with exact room, cut anywhere in its last 24 bytes, and
// with a size field short of what the codes hold, which takes the output's
// end within reach of the multi-symbol stores and the run stores.
TEST(DecoderReference, HuffTableEdges)
{
    struct Case
    {
        const char *Name;
        int Clue;   // -1: the rarest byte
        int MinRun; // 0: no runs
        uint8_t (*Next)(std::mt19937 &rng, const Bytes &sofar);
    } cases[] = {
        {"sixteen bytes, 4-bit codes", -1, 0, [](std::mt19937 &rng, const Bytes &) { return (uint8_t)(rng() % 16); }},
        {"geometric, codes up to 16 bits", -1, 0,
         [](std::mt19937 &rng, const Bytes &) {
             int s = 0;
             while (s < 20 && (rng() & 1))
                 s++;
             // Multiplying by an odd number keeps the values of s apart as bytes while spreading
             // them over the range.
             return (uint8_t)(s * 37);
         }},
        {"one common byte, 11- to 13-bit others", -1, 0,
         [](std::mt19937 &rng, const Bytes &) { return (uint8_t)(rng() % 16 < 15 ? 0x20 : rng()); }},
        {"short escape code after other codes", 'A', 0,
         [](std::mt19937 &rng, const Bytes &) { return (uint8_t)(rng() % 3 == 0 ? 'A' : 'B' + rng() % 5); }},
        {"runs of 1 to 33 bytes, then noise", -1, 4,
         [](std::mt19937 &rng, const Bytes &sofar) {
             // Each segment of 48 bytes opens with 1 + (segment * 7) % 33 equal bytes and goes on
             // with noise: segment 1 has a run of 8. As 7 and 33 share no factor, 33 segments go
             // through every length from 1 to 33. Testing at > 0 first also keeps back() off an
             // empty buffer.
             size_t segment = sofar.size() / 48, at = sofar.size() % 48;
             bool more = at > 0 && at < 1 + (segment * 7) % 33;
             return more ? sofar.back() : (uint8_t)rng();
         }},
    };
    const Coding &huff = kCodings[2];
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 100; size++)
        sizes.push_back(size);
    // The largest size must stay last, since sizes.back() sets how much data is generated and
    // every data set is a prefix of it.
    sizes.insert(sizes.end(), {257, 1000, 4096, 20000});
    const size_t shortBy[] = {1, 2, 3, 5, 8, 12, 13, 16, 17, 31, 32, 33, 40};
    for (const Case &c : cases)
    {
        std::mt19937 rng(11);
        Bytes all;
        while (all.size() < sizes.back())
            all.push_back(c.Next(rng, all));
        for (size_t size : sizes)
        {
            Bytes data(all.begin(), all.begin() + (long)size);
            HuffEncodeOptions options;
            options.Clue = c.Clue;
            options.MinRun = c.MinRun;
            ByteWriter w;
            EncodeHUFF(data.data(), data.size(), &w, options);
            Bytes block(w.Data(), w.Data() + w.Size());
            Bytes out(size);
            ASSERT_EQ(DecompressHUFF(block.data(), (int)block.size(), out.data(), (int)size), (int)size)
                << c.Name << " size " << size;
            ASSERT_TRUE(out == data) << c.Name << " size " << size;
            ASSERT_TRUE(SameDecoding(huff, block, size, c.Name));
            // At least one byte of the stream is left after the header.
            for (size_t cut = 1; cut <= 24 && cut < block.size() - 16; cut++)
            {
                Bytes shorter(block.begin(), block.end() - (long)cut);
                ASSERT_TRUE(SameDecoding(huff, shorter, size, c.Name)) << "cut " << cut;
            }
            // The header's size and the stream's 24-bit size field (after the
            // 16-bit type) both lowered.
            for (size_t d : shortBy)
            {
                // shortBy is in ascending order, so the remaining entries are too large as well.
                if (d > size)
                    break;
                uint32_t lower = (uint32_t)(size - d);
                Bytes patched = block;
                // Both sizes must be lowered together, as a mismatch would be refused without
                // testing the output's end. The header field is little-endian, the stream's
                // big-endian. Offsets 18 to 20 are right only for 24-bit sizes without the extra
                // field, so options that change either need other offsets here.
                std::memcpy(patched.data() + 8, &lower, 4);
                patched[18] = (uint8_t)(lower >> 16);
                patched[19] = (uint8_t)(lower >> 8);
                patched[20] = (uint8_t)lower;
                ASSERT_TRUE(SameDecoding(huff, patched, lower, c.Name)) << "size " << size << " short by " << d;
            }
        }
    }
}

// Name becomes part of each test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Codings, DecoderReference, ::testing::ValuesIn(kCodings),
                         [](const ::testing::TestParamInfo<Coding> &info) { return info.param.Name; });

} // namespace

/*
 * Decodes MAD movie chunks into planar YUV frames. GetFrame draws chunks from the CodecSource and
 * skips some when playback is late; Decode reads the header and walks the picture in macroblocks
 * of six 8 x 8 blocks. A block is either copied from the reference frame with a brightness shift
 * or rebuilt from run-level codes by an inverse transform, and both paths leave 16.16 offsets from
 * 128 for MadOutputByte. The reference carries over between calls, so chunks have to come in
 * stream order.
 */
#include "medialib/movie/MadCodec.h"

#include <cstring>

namespace AV
{

// Each row gives the code's bits, its length without the sign bit that follows, the run of zero
// coefficients and the level. The patterns 10 and 000001 are absent: CodeTables::Fill takes them
// as end of block and escape.
const MadRunLevelCode kMadRunLevelCodes[111] = {
    {0x3, 2, 0, 1},      {0x3, 3, 1, 1},      {0x4, 4, 0, 2},      {0x5, 4, 2, 1},      {0x5, 5, 0, 3},
    {0x7, 5, 3, 1},      {0x6, 5, 4, 1},      {0x6, 6, 1, 2},      {0x7, 6, 5, 1},      {0x5, 6, 6, 1},
    {0x4, 6, 7, 1},      {0x6, 7, 0, 4},      {0x4, 7, 2, 2},      {0x7, 7, 8, 1},      {0x5, 7, 9, 1},
    {0x26, 8, 0, 5},     {0x21, 8, 0, 6},     {0x25, 8, 1, 3},     {0x24, 8, 3, 2},     {0x27, 8, 10, 1},
    {0x23, 8, 11, 1},    {0x22, 8, 12, 1},    {0x20, 8, 13, 1},    {0xA, 10, 0, 7},     {0xC, 10, 1, 4},
    {0xB, 10, 2, 3},     {0xF, 10, 4, 2},     {0x9, 10, 5, 2},     {0xE, 10, 14, 1},    {0xD, 10, 15, 1},
    {0x8, 10, 16, 1},    {0x1D, 12, 0, 8},    {0x18, 12, 0, 9},    {0x13, 12, 0, 10},   {0x10, 12, 0, 11},
    {0x1B, 12, 1, 5},    {0x14, 12, 2, 4},    {0x1C, 12, 3, 3},    {0x12, 12, 4, 3},    {0x1E, 12, 6, 2},
    {0x15, 12, 7, 2},    {0x11, 12, 8, 2},    {0x1F, 12, 17, 1},   {0x1A, 12, 18, 1},   {0x19, 12, 19, 1},
    {0x17, 12, 20, 1},   {0x16, 12, 21, 1},   {0x1A, 13, 0, 12},   {0x19, 13, 0, 13},   {0x18, 13, 0, 14},
    {0x17, 13, 0, 15},   {0x16, 13, 1, 6},    {0x15, 13, 1, 7},    {0x14, 13, 2, 5},    {0x13, 13, 3, 4},
    {0x12, 13, 5, 3},    {0x11, 13, 9, 2},    {0x10, 13, 10, 2},   {0x1F, 13, 22, 1},   {0x1E, 13, 23, 1},
    {0x1D, 13, 24, 1},   {0x1C, 13, 25, 1},   {0x1B, 13, 26, 1},   {0x1F, 14, 0, 16},   {0x1E, 14, 0, 17},
    {0x1D, 14, 0, 18},   {0x1C, 14, 0, 19},   {0x1B, 14, 0, 20},   {0x1A, 14, 0, 21},   {0x19, 14, 0, 22},
    {0x18, 14, 0, 23},   {0x17, 14, 0, 24},   {0x16, 14, 0, 25},   {0x15, 14, 0, 26},   {0x14, 14, 0, 27},
    {0x13, 14, 0, 28},   {0x12, 14, 0, 29},   {0x11, 14, 0, 30},   {0x10, 14, 0, 31},   {0x18, 15, 0, 32},
    {0x17, 15, 0, 33},   {0x16, 15, 0, 34},   {0x15, 15, 0, 35},   {0x14, 15, 0, 36},   {0x13, 15, 0, 37},
    {0x12, 15, 0, 38},   {0x11, 15, 0, 39},   {0x10, 15, 0, 40},   {0x1F, 15, 1, 8},    {0x1E, 15, 1, 9},
    {0x1D, 15, 1, 10},   {0x1C, 15, 1, 11},   {0x1B, 15, 1, 12},   {0x1A, 15, 1, 13},   {0x19, 15, 1, 14},
    {0x13, 16, 1, 15},   {0x12, 16, 1, 16},   {0x11, 16, 1, 17},   {0x10, 16, 1, 18},   {0x14, 16, 6, 3},
    {0x1A, 16, 11, 2},   {0x19, 16, 12, 2},   {0x18, 16, 13, 2},   {0x17, 16, 14, 2},   {0x16, 16, 15, 2},
    {0x15, 16, 16, 2},   {0x1F, 16, 27, 1},   {0x1E, 16, 28, 1},   {0x1D, 16, 29, 1},   {0x1C, 16, 30, 1},
    {0x1B, 16, 31, 1},
};

// Maps coded order to a place in the block. Place 8 comes before 1, which fits the transposed
// result of MadInverseTransform: coefficient 8 varies along a picture row. This table and the
// transform have to change together.
const uint8_t kMadScan[64] = {0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40, 33, 26, 19, 12, 5,  6,
                              13, 20, 27, 34, 41, 48, 56, 49, 42, 35, 28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58,
                              51, 44, 37, 30, 23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63};

const uint8_t kMadQuantMatrix[64] = {0,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                                     19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                                     22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                                     26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// Scale factors that Transform8 expects to find in its input already; MadBuildDequant multiplies
// them into its table. Entry 0 here and in kMadQuantMatrix is not read, as the DC has a factor of
// its own.
const int32_t kMadPrescale[64] = {
    0,     5906,  6270,  6967,  8192,  10426, 15137, 29692, 5906,  4258,  4520,  5023,  5906,
    7517,  10913, 21407, 6270,  4520,  4799,  5332,  6270,  7980,  11585, 22725, 6967,  5023,
    5332,  5925,  6967,  8867,  12873, 25251, 8192,  5906,  6270,  6967,  8192,  10426, 15137,
    29692, 10426, 7517,  7980,  8867,  10426, 13270, 19266, 37791, 15137, 10913, 11585, 12873,
    15137, 19266, 27969, 54864, 29692, 21407, 22725, 25251, 29692, 37791, 54864, 107619};

namespace
{

int32_t Wrap(int64_t value)
{
    return (int32_t)(uint32_t)(uint64_t)value;
}

// Decoded code kinds.
enum : uint8_t
{
    CODE_INVALID = 0,
    CODE_RUN_LEVEL,
    CODE_END,
    CODE_ESCAPE,
};

struct CodeEntry
{
    uint8_t Kind;
    uint8_t Length; // without the sign bit
    uint8_t Run;
    uint8_t Level;
};

// The first 9 bits; codes that begin with six zeros from the 8 bits after them; codes that
// begin with nine zeros from the 8 bits after those.
struct CodeTables
{
    CodeEntry First[512];
    CodeEntry AfterSix[256];
    CodeEntry AfterNine[256];

    CodeTables()
    {
        std::memset(this, 0, sizeof *this);
        Fill(First, 512, 9, 0);
        Fill(AfterSix, 256, 14, 6);
        Fill(AfterNine, 256, 17, 9);
    }

    // Entries of a table indexed by `bits` - `zeros` bits that follow `zeros` leading zeros.
    static void Fill(CodeEntry *table, int size, int bits, int zeros)
    {
        // A short code fills every index it is a prefix of: 11 with length 2 takes the 128 entries
        // 384 to 511 of the 9-bit table.
        for (int index = 0; index < size; ++index)
        {
            uint32_t full = (uint32_t)index; // `bits` bits, the leading zeros included
            auto matches = [&](uint32_t code, int length) {
                if (length > bits || length <= zeros)
                    return false;
                return (full >> (bits - length)) == code;
            };
            CodeEntry entry{CODE_INVALID, 0, 0, 0};
            if (zeros == 0 && matches(0x2, 2))
                entry = {CODE_END, 2, 0, 0};
            else if (zeros == 0 && matches(0x1, 6))
                entry = {CODE_ESCAPE, 6, 0, 0};
            else
                for (const MadRunLevelCode &c : kMadRunLevelCodes)
                {
                    int leading = c.Length - 1;
                    while (leading >= 0 && ((c.Bits >> leading) & 1) == 0)
                        --leading;
                    int zerosInCode = c.Length - 1 - leading;
                    // A code goes into the one table that LookUp picks for its count of leading
                    // zeros; an index that fits no code becomes CODE_INVALID.
                    bool mine = zeros == 9 ? zerosInCode >= 9 : (zeros == 6 ? zerosInCode >= 6 && zerosInCode < 9
                                                                            : zerosInCode < 6);
                    if (mine && matches(c.Bits, c.Length))
                    {
                        entry = {CODE_RUN_LEVEL, c.Length, c.Run, c.Level};
                        break;
                    }
                }
            table[index] = entry;
        }
    }
};

const CodeTables &Codes()
{
    static const CodeTables tables;
    return tables;
}

CodeEntry LookUp(const MadBitReader &reader)
{
    const CodeTables &t = Codes();
    // The escape 000001 has a one among its first six bits, so it is found in First. Peek(17) is
    // covered because Skip leaves at least 17 bits in the window.
    uint32_t first = reader.Peek(9);
    if (first == 0)
        return t.AfterNine[reader.Peek(17) & 0xFF];
    if ((first >> 3) == 0)
        return t.AfterSix[reader.Peek(14) & 0xFF];
    return t.First[first];
}

// Rounds to nearest at 53-bit precision and keeps the low 32 bits, as adding 1.5 x 2^52 does.
int32_t Round53(double value)
{
    // At this size doubles lie one apart, so the addition rounds the fraction off, ties to even,
    // and leaves the integer in two's complement in the low mantissa bits: -1 comes out as
    // 0xFFFFFFFF.
    double shifted = value + 6755399441055744.0;
    uint64_t bits;
    std::memcpy(&bits, &shifted, 8);
    return (int32_t)(uint32_t)bits;
}

// Multiplies by about 0.70711, which is 0x5A82799A / 2^31. Doubling after the shift makes the
// result even: 100 gives 35 * 2 = 70.
int32_t Q(int32_t x)
{
    return Wrap((((int64_t)x * 0x5A82799A) >> 32) * 2);
}

// One 8-point inverse DCT on prescaled input. The even inputs give E0, E1, M and H, the odd ones
// D, C, W and T; outputs k and 7 - k are the sum and difference of the same two parts. Decoded
// frames serve as references, so a change in the rounding of a step would build up from frame to
// frame.
void Transform8(const int32_t *in, int32_t *out)
{
    int64_t x0 = in[0], x1 = in[1], x2 = in[2], x3 = in[3], x4 = in[4], x5 = in[5], x6 = in[6], x7 = in[7];
    int32_t s = Wrap(x5 - x3);
    int32_t d = Wrap(x1 - x7);
    double r = (double)Wrap((int64_t)s + d) * (double)0.38268343f;
    int32_t T = Round53((double)s * (double)0.5411961f + r);
    int32_t U = Round53((double)d * (double)1.306563f - r);
    int32_t v = Q(Wrap(x1 + x7 - x3 - x5));
    int32_t W = Wrap((int64_t)T + v);
    int32_t C = Wrap((int64_t)U + v);
    int32_t D = Wrap(U + x1 + x3 + x5 + x7);
    int32_t H = Q(Wrap(x2 - x6));
    int32_t M = Wrap(x2 + x6 + H);
    int64_t E0 = Wrap(x0 + x4), E1 = Wrap(x0 - x4);
    out[0] = Wrap(E0 + M + D);
    out[1] = Wrap(E1 + H + C);
    out[2] = Wrap(E1 - H + W);
    out[3] = Wrap(E0 - M + T);
    out[4] = Wrap(E0 - M - T);
    out[5] = Wrap(E1 - H - W);
    out[6] = Wrap(E1 + H - C);
    out[7] = Wrap(E0 + M - D);
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

// The stream is a series of little-endian 16-bit words read from the top bit down: bytes 0x34 0x12
// make 0x1234, whose first bits are 0001. The first word goes to the upper half of Window.
void MadBitReader::Start(const uint8_t *bytes, const uint8_t *end)
{
    Next = bytes;
    End = end;
    Window = 0;
    Count = 0;
    // Two words fill the window; the refill keeps at least 17 bits valid.
    for (int i = 0; i < 2; ++i)
    {
        uint32_t word = 0;
        if (Next + 2 <= End)
            word = Next[0] | (Next[1] << 8);
        Next += 2;
        Window |= word << (16 - 16 * i);
    }
    Count = 32;
}

void MadBitReader::Skip(int bits)
{
    Window = bits >= 32 ? 0 : Window << bits;
    Count -= bits;
    while (Count <= 16)
    {
        uint32_t word = 0;
        if (Next < End && End - Next >= 2)
            word = Next[0] | (Next[1] << 8);
        Next += Next < End ? 2 : 0;
        // The new word goes right below the Count bits still valid: with 12 left it is shifted by
        // 4. Past the end the word is zero, so reading on gives zero bits.
        Window |= word << (16 - Count);
        Count += 16;
    }
}

// A 0 bit alone means 0. After a 1, five bits give 1..16 or -16..-1, so zero has no second code:
// 100000 is 1, 110000 is -16 and 111111 is -1.
int32_t MadReadMotion(MadBitReader *reader)
{
    uint32_t top = reader->Peek(6);
    if ((top & 0x20) == 0)
    {
        reader->Skip(1);
        return 0;
    }
    reader->Skip(6);
    int32_t k = (int32_t)(top & 0xF);
    return (top & 0x10) ? k - 16 : k + 1;
}

void MadBuildDequant(int32_t scale, int32_t table[64])
{
    table[0] = 65536;
    for (int k = 1; k < 64; ++k)
    {
        // Amounts to matrix * scale * prescale / 8, rounded: k = 1 with scale 1 gives 16 * 5906 /
        // 8 = 11812. The 32-bit part cannot overflow for a scale of one signed byte, which is what
        // Decode passes.
        int64_t product = (int64_t)(((int32_t)kMadQuantMatrix[k] * scale) * 8192) * kMadPrescale[k];
        table[k] = Wrap((product >> 16) + ((product >> 15) & 1));
    }
}

// Reads a signed DC byte, then run-level codes. True means the values are coefficients that still
// need MadInverseTransform; false means they are finished samples, all equal to the DC, just as
// the transform would make them.
bool MadReadIntraBlock(MadBitReader *reader, const int32_t dequant[64], int32_t values[64])
{
    int32_t dc = Wrap((int64_t)(int8_t)reader->Read(8) * dequant[0]);
    std::memset(values, 0, 64 * sizeof(int32_t));
    values[0] = dc;
    bool hasAc = false;
    int p = 1;
    for (;;)
    {
        CodeEntry code = LookUp(*reader);
        int run, level;
        if (code.Kind == CODE_RUN_LEVEL)
        {
            reader->Skip(code.Length);
            run = code.Run;
            level = reader->Read(1) ? -(int)code.Level : code.Level;
        }
        else if (code.Kind == CODE_ESCAPE)
        {
            reader->Skip(6);
            // Ten bits of signed level sit above six bits of run: 0xFFC2 gives 1023 - 1024 = -1
            // and a run of 2.
            uint32_t bits = reader->Read(16);
            level = (int)(bits >> 6);
            if (level >= 512)
                level -= 1024;
            run = (int)(bits & 0x3F);
        }
        else
        {
            if (code.Kind == CODE_END)
                reader->Skip(2);
            break; // end of block; a code that is none ends it too
        }
        int index = p + run;
        if (index > 63)
            break; // a run past the last coefficient ends the block
        int position = kMadScan[index];
        values[position] = Wrap((int64_t)level * dequant[position]);
        p = index + 1;
        hasAc = true;
    }
    if (!hasAc)
        for (int i = 1; i < 64; ++i)
            values[i] = dc;
    return hasAc;
}

// Each row's result is stored as a column of temp, so the second pass again works on eight
// neighbouring values. The block is not turned back afterwards. A row with only its first value
// takes a shortcut that equals Transform8, whose other terms are then zero.
void MadInverseTransform(int32_t block[64])
{
    int32_t temp[64];
    for (int r = 0; r < 8; ++r)
    {
        const int32_t *row = block + 8 * r;
        int32_t out[8];
        bool acZero = true;
        for (int i = 1; i < 8; ++i)
            acZero = acZero && row[i] == 0;
        if (acZero)
            for (int k = 0; k < 8; ++k)
                out[k] = row[0];
        else
            Transform8(row, out);
        for (int k = 0; k < 8; ++k)
            temp[8 * k + r] = out[k];
    }
    for (int k = 0; k < 8; ++k)
        Transform8(temp + 8 * k, block + 8 * k);
}

// Takes the whole part as a signed 9-bit number, adds 128 and clamps: -10 gives 118. Whole parts
// outside -256..255 wrap before the clamp, so 300 becomes -212 and gives 0.
uint8_t MadOutputByte(int32_t value)
{
    int32_t i = (value >> 16) & 0x1FF;
    if (i >= 256)
        i -= 512;
    return (uint8_t)Clamp(i + 128, 0, 255);
}

MAD_CODEC_INTERNAL::~MAD_CODEC_INTERNAL()
{
    mPool.Destroy();
}

int32_t MAD_CODEC_INTERNAL::Open(CodecSource *source)
{
    mFrameCounter = 0;
    mSource = source;
    return 2;
}

// Returns the next picture, not necessarily number frameNumber, which only serves to tell how late
// playback is. mFrameCounter counts skipped chunks too, so it stays in step with the movie.
FRAME *MAD_CODEC_INTERNAL::GetFrame(int32_t frameNumber)
{
    if (mBroken || !mSource)
        return nullptr;
    ChunkSlot chunk{};
    bool have = mSource->NextChunk(&chunk);
    if (have)
        ++mFrameCounter;
    if (have && mFirstFrame == 0)
    {
        // Request 10 with the counter at 7 is three behind, and skipping runs on to the next MADk,
        // which needs no reference. One or two behind, only MADe chunks are dropped, since no
        // other frame is predicted from them.
        int32_t behind = frameNumber - mFrameCounter;
        if (behind >= 3)
        {
            while (have && !ChunkTagIs(chunk, "MADk"))
            {
                mSource->ReleaseChunk(chunk);
                have = mSource->NextChunk(&chunk);
                if (have)
                    ++mFrameCounter;
            }
        }
        else
            for (; behind > 0 && have; --behind)
                if (ChunkTagIs(chunk, "MADe"))
                {
                    mSource->ReleaseChunk(chunk);
                    have = mSource->NextChunk(&chunk);
                    if (have)
                        ++mFrameCounter;
                }
    }
    if (!have)
    {
        if (mReference)
            mPool.Release(mReference);
        mReference = nullptr;
        return nullptr;
    }
    FRAME *frame = Decode(chunk);
    mSource->ReleaseChunk(chunk);
    return frame;
}

FRAME *MAD_CODEC_INTERNAL::Decode(const ChunkSlot &chunk)
{
    if (chunk.Size < 24)
        return nullptr;
    const uint8_t *c = chunk.Chunk;
    if (mFirstFrame)
    {
        int32_t duration;
        std::memcpy(&duration, c + 12, 4);
        int32_t width = c[16] | (c[17] << 8);
        int32_t height = c[18] | (c[19] << 8);
        // A movie without a duration would run at an infinite rate; a picture must be whole
        // macroblocks of a size the pool can hold.
        if (duration <= 0 || width <= 0 || height <= 0 || width % 16 != 0 || height % 16 != 0 || width > 2048 ||
            height > 2048)
        {
            mBroken = true;
            return nullptr;
        }
        mFrameDuration = duration;
        // The duration is milliseconds in about 16.16 form: 2162688 is 33 ms, or 30.3 frames per
        // second.
        mFramesPerSecond = 1000.0f / ((float)duration * 1.5259022e-05f);
        mWidth = width;
        mHeight = height;
        // One frame beyond FramesHeld() leaves room for mReference.
        if (!mPool.Create(mSource->FramesHeld() + 1, FRAME_KIND_MAD, width, height, false))
        {
            mPool.Destroy();
            mBroken = true;
            return nullptr;
        }
        mFirstFrame = 0;
    }

    bool key = ChunkTagIs(chunk, "MADk");
    bool kept = ChunkTagIs(chunk, "MADm");
    FRAME *frame;
    if (key)
    {
        // A key frame reads no reference, so the old one goes back before Take. A MADm frame still
        // predicts from it and replaces it only after decoding.
        if (mReference)
            mPool.Release(mReference);
        mReference = nullptr;
    }
    if (key || kept)
    {
        // Two references: one for the caller to release, one for mReference.
        frame = mPool.Take(2);
        if (!frame)
        {
            MovieMessage("MAD_CODEC_INTERNAL::CreateIorP() out of frames did you call CODEC::ReleaseFrame( FRAME "
                         "*Frame )\n");
            return nullptr;
        }
    }
    else
    {
        frame = mPool.Take(1);
        if (!frame)
        {
            MovieMessage("MAD_CODEC_INTERNAL::CreateB() out of frames did you call CODEC::ReleaseFrame( FRAME "
                         "*Frame )\n");
            return nullptr;
        }
    }
    const uint8_t *reference = mReference ? mReference->Shape->Data() : nullptr;
    uint8_t *planes = frame->Shape->Data();

    int32_t dequant[64];
    MadBuildDequant((int8_t)c[21], dequant);
    MadBitReader reader;
    // A stream that ends early reads as zeros, which decode to blocks with DC 0, a flat 128, so
    // the loops below still finish.
    reader.Start(c + 24, c + chunk.Size);
    for (int y = 0; y < mHeight; y += 16)
        for (int x = 0; x < mWidth; x += 16)
            DecodeMacroblock(&reader, !key, dequant, planes, reference, x, y);

    if (kept)
    {
        if (mReference)
            mPool.Release(mReference);
        mReference = frame;
    }
    else if (key)
        mReference = frame;
    return frame;
}

// Reads in a fixed order: the map of predicted blocks, one vector if the map has any, then the six
// blocks. Blocks 0 to 3 are the luma quarters, left to right and top to bottom; 4 and 5 are
// chroma. Both chroma planes follow the luma plane without gaps.
void MAD_CODEC_INTERNAL::DecodeMacroblock(MadBitReader *reader, bool predicted, const int32_t dequant[64],
                                          uint8_t *planes, const uint8_t *reference, int x, int y)
{
    int map = 0;
    if (predicted)
    {
        // A 1 predicts all six blocks, 00 none, and 01 is followed by six map bits: 01000011
        // predicts blocks 0 and 1.
        if (reader->Peek(1))
        {
            reader->Skip(1);
            map = 0x3F;
        }
        else if (reader->Peek(2) == 1)
        {
            map = (int)(reader->Peek(8) & 0x3F);
            reader->Skip(8);
        }
        else
            reader->Skip(2);
    }
    int mx = 0, my = 0;
    if (map != 0)
    {
        mx = MadReadMotion(reader);
        my = MadReadMotion(reader);
    }
    const int w = mWidth, h = mHeight, cw = w / 2, ch = h / 2;
    const int lumaSize = w * h, chromaSize = cw * ch;
    for (int b = 0; b < 6; ++b)
    {
        int32_t values[64];
        bool chroma = b >= 4;
        int pitch = chroma ? cw : w;
        int bx = chroma ? x / 2 : x + (b & 1) * 8;
        int by = chroma ? y / 2 : y + (b >> 1) * 8;
        int planeOffset = b == 4 ? lumaSize : (b == 5 ? lumaSize + chromaSize : 0);
        if (map & (1 << b))
        {
            int m = MadReadMotion(reader);
            // The - 128 turns a sample into the offset MadOutputByte expects: sample 200 with m =
            // 3 is 200 + 6 - 128 = 78, written as 206.
            int32_t delta = 2 * m - 128;
            // The vector is kept inside the reference plane.
            int rx = Clamp(bx + (chroma ? (mx >> 1) : mx), 0, (chroma ? cw : w) - 8);
            int ry = Clamp(by + (chroma ? (my >> 1) : my), 0, (chroma ? ch : h) - 8);
            for (int r = 0; r < 8; ++r)
                for (int col = 0; col < 8; ++col)
                {
                    int sample = reference ? reference[planeOffset + (ry + r) * pitch + rx + col] : 128;
                    values[8 * r + col] = Wrap((int64_t)(sample + delta) * 65536);
                }
        }
        else if (MadReadIntraBlock(reader, dequant, values))
            MadInverseTransform(values);
        // Decode accepts only sizes that are multiples of 16, so these writes stay inside the
        // planes.
        uint8_t *out = planes + planeOffset + by * pitch + bx;
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col)
                out[r * pitch + col] = MadOutputByte(values[8 * r + col]);
    }
}

} // namespace AV

// The Layer III granule decoder: the packet stream, and per packet the side
// information, scale factors, Huffman data, requantisation, stereo
// processing, short-block reordering, alias reduction, IMDCT with overlap and
// the polyphase synthesis filter bank, all in 32-bit float.
#include "medialib/sound/codecs/Layer3Decoder.h"

#include "medialib/sound/SoundKernels.h"
#include "medialib/sound/codecs/Layer3Tables.h"
#include "medialib/sound/codecs/Layer3Transforms.h"

#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace
{

const double kPi = 3.14159265358979323846;

enum
{
    kMaxQuantised = 8207,    // 15 + 2^13 - 1 escape values, and 0
    kHuffmanPool = 8192,     // lookup entries of every code table together (some 4,400 are used)
    kHuffmanRootBits = 8,
    kHuffmanSubBits = 4,
    kFastBits = 10,          // bits of the whole-pair and whole-quadruple lookups
    kFastTables = 16,        // pair code tables with their own codes
};

// Huffman codes are looked up, not walked: a table of 2^bits entries indexed by
// the next bits answers either the value and the bits its code takes, or a
// further table for the longer codes that start with those bits. An entry of
// 0 is a code the table does not hold. Pair values are stored as x << 4 | y.
enum : uint32_t
{
    kLookupNode = 0x80000000u,   // | sub-table bits << 24 | the sub-table's first entry
};

struct HuffmanLookup
{
    int Start;              // first entry in the pool; -1 for a table without codes
    int RootBits;
    int Fast;               // the table's whole-pair lookup in FastPairs; -1 for none
};

struct StartupTables
{
    float Power43[2 * kMaxQuantised - 1];   // sign(q) |q|^(4/3), indexed by q + kMaxQuantised - 1
    float QuarterPowers[4];             // 2^(k/4), k = 0..3
    float LongWindows[4][36];           // by block type (2 unused)
    float ShortWindow[12];
    float AliasCs[8];
    float AliasCa[8];
    float Window[512];                  // the synthesis window, on the 16-bit scale
    float IntensityLeft[7];             // MPEG-1 ratios by position
    float IntensityRight[7];
    HuffmanLookup Huffman[L3_HUFFMAN_TABLES];
    // A pair or quadruple together with its signs, looked up by the next
    // kFastBits bits when code and signs fit within them (and no escape
    // follows): pairs as x (bits 0-4) and y (5-9), 5-bit signed, quadruples
    // as four 2-bit signed values from bit 6 down; the bits taken at 10-13.
    // An entry of 0 sends the decoder the long way (a longer code, an escape).
    uint16_t FastPairs[kFastTables][1 << kFastBits];
    uint16_t FastQuads[2][1 << kFastBits];
    int PoolUsed;
    uint32_t Pool[kHuffmanPool];
};

StartupTables gTables;

// Vectors of four and eight floats, one time-slot output per lane.
typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

// The 32 outputs of each of `slots` time slots: each run of 32 window taps
// meets 32 neighbouring entries of the ring v (each offset a multiple of 64),
// so the sums go a vector at a time, each output adding its 16 products in
// the same order at every width. Slots summed together share the window's
// loads and keep more sums in flight.
template <typename V, int slots>
__attribute__((always_inline)) inline void WindowSums(const float *v, const int *offsets, const float *window,
                                                      float *pcm)
{
    const int lanes = (int)(sizeof(V) / sizeof(float));
    V sum[slots][32 / lanes] = {};
    for (int i = 0; i < 8; i++)
    {
        const float *w = window + 64 * i;
        // Unrolled, so the sums stay in registers.
#pragma GCC unroll 8
        for (int q = 0; q < 32 / lanes; q++)
        {
            V even, odd;
            std::memcpy(&even, w + lanes * q, sizeof(V));
            std::memcpy(&odd, w + 32 + lanes * q, sizeof(V));
#pragma GCC unroll 2
            for (int s = 0; s < slots; s++)
            {
                V a, b;
                std::memcpy(&a, v + ((offsets[s] + 128 * i) & 2047) + lanes * q, sizeof(V));
                std::memcpy(&b, v + ((offsets[s] + 128 * i + 96) & 2047) + lanes * q, sizeof(V));
                sum[s][q] = sum[s][q] + a * even;
                sum[s][q] = sum[s][q] + b * odd;
            }
        }
    }
    for (int s = 0; s < slots; s++)
        for (int q = 0; q < 32 / lanes; q++)
            std::memcpy(pcm + 32 * s + lanes * q, &sum[s][q], sizeof(V));
}

// Two neighbouring slots (offsets[1] the later's), their outputs one after the other.
void WindowSumsSse2(const float *v, const int *offsets, const float *window, float *pcm)
{
    WindowSums<Lanes4, 1>(v, offsets, window, pcm);
    WindowSums<Lanes4, 1>(v, offsets + 1, window, pcm + 32);
}

__attribute__((target("avx2"))) void WindowSumsAvx2(const float *v, const int *offsets, const float *window, float *pcm)
{
    WindowSums<Lanes8, 2>(v, offsets, window, pcm);
}

// Chosen when the tables are built: the wider variants where the processor has them.
void (*gWindowSums)(const float *v, const int *offsets, const float *window, float *pcm) = WindowSumsSse2;
void (*gDct32)(const float *s, int stride, float *c) = Layer3Dct32Four;
int gDct32Lanes = 4;

struct HuffmanCode
{
    uint32_t Code;
    int Length;
    uint32_t Value;
};

// The lookup level of the codes that start with prefix (prefixLength bits),
// indexed by the bits after it; answers its first entry, or -1 when the pool
// is full.
int BuildLookupLevel(const HuffmanCode *codes, int count, uint32_t prefix, int prefixLength, int bits)
{
    StartupTables &t = gTables;
    const int start = t.PoolUsed;
    if (start + (1 << bits) > kHuffmanPool) return -1;
    t.PoolUsed += 1 << bits;
    for (int e = 0; e < 1 << bits; e++)
        t.Pool[start + e] = 0;
    int longer[1 << kHuffmanRootBits] = {};   // per index: the most bits a code needs beyond this level
    for (int c = 0; c < count; c++)
    {
        const HuffmanCode &h = codes[c];
        const int rest = h.Length - prefixLength;
        if (rest <= 0 || (h.Code >> rest) != prefix) continue;
        const uint32_t tail = h.Code & ((1u << rest) - 1);
        if (rest <= bits)
        {
            const int spread = bits - rest;
            for (int f = 0; f < 1 << spread; f++)
                t.Pool[start + (int)(tail << spread) + f] = h.Value | (uint32_t)rest << 8;
            continue;
        }
        const int index = (int)(tail >> (rest - bits));
        if (rest - bits > longer[index]) longer[index] = rest - bits;
    }
    for (int index = 0; index < 1 << bits; index++)
    {
        if (longer[index] == 0) continue;
        const int subBits = longer[index] < kHuffmanSubBits ? longer[index] : kHuffmanSubBits;
        const int sub = BuildLookupLevel(codes, count, prefix << bits | (uint32_t)index, prefixLength + bits, subBits);
        if (sub < 0) return -1;
        t.Pool[start + index] = kLookupNode | (uint32_t)subBits << 24 | (uint32_t)sub;
    }
    return start;
}

void BuildLookup(HuffmanLookup *lookup, const Layer3HuffmanTable &table, bool quadruples)
{
    lookup->Start = -1;
    lookup->RootBits = 0;
    if (table.Codes == nullptr) return;
    HuffmanCode codes[256];
    const int count = table.Size * table.Size;
    int longest = 0;
    for (int v = 0; v < count; v++)
    {
        const uint32_t value = quadruples ? (uint32_t)v : (uint32_t)((v / table.Size) << 4 | v % table.Size);
        codes[v] = {table.Codes[v], table.Lengths[v], value};
        if (table.Lengths[v] > longest) longest = table.Lengths[v];
    }
    lookup->RootBits = longest < kHuffmanRootBits ? longest : kHuffmanRootBits;
    lookup->Start = BuildLookupLevel(codes, count, 0, 0, lookup->RootBits);
}

void SelectVectors(bool wide)
{
    gWindowSums = wide ? WindowSumsAvx2 : WindowSumsSse2;
    gDct32 = wide ? Layer3Dct32Eight : Layer3Dct32Four;
    gDct32Lanes = wide ? 8 : 4;
}

// Fills the whole-pair (or whole-quadruple) lookup of a code table: every
// code with its sign bits that fits within kFastBits bits and needs no escape.
void BuildFastLookup(uint16_t *fast, const Layer3HuffmanTable &table, bool quadruples)
{
    for (int e = 0; e < 1 << kFastBits; e++)
        fast[e] = 0;
    for (int v = 0; v < table.Size * table.Size; v++)
    {
        int values[4];
        int count = 0;
        if (quadruples)
            for (int k = 0; k < 4; k++)
                values[count++] = (v >> (3 - k)) & 1;
        else
        {
            values[count++] = v / table.Size;
            values[count++] = v % table.Size;
            if (table.EscapeBits && (values[0] == 15 || values[1] == 15)) continue;
        }
        int signs = 0;
        for (int k = 0; k < count; k++)
            signs += values[k] != 0;
        const int length = table.Lengths[v] + signs;
        if (length > kFastBits) continue;
        for (int s = 0; s < 1 << signs; s++)
        {
            // The sign bits follow the code, one per value other than zero, in order.
            uint32_t entry = (uint32_t)length << 10;
            int bit = signs - 1;
            for (int k = 0; k < count; k++)
            {
                int value = values[k];
                if (value != 0 && ((s >> bit--) & 1)) value = -value;
                entry |= quadruples ? (uint32_t)(value & 3) << (6 - 2 * k) : (uint32_t)(value & 31) << (5 * k);
            }
            const uint32_t prefix = ((uint32_t)table.Codes[v] << signs | (uint32_t)s) << (kFastBits - length);
            for (uint32_t f = 0; f < 1u << (kFastBits - length); f++)
                fast[prefix + f] = (uint16_t)entry;
        }
    }
}

void BuildTables()
{
    StartupTables &t = gTables;
    for (int i = 0; i < kMaxQuantised; i++)
    {
        const float p = (float)std::pow((double)i, 4.0 / 3.0);
        t.Power43[kMaxQuantised - 1 + i] = p;
        t.Power43[kMaxQuantised - 1 - i] = -p;
    }
    for (int k = 0; k < 4; k++)
        t.QuarterPowers[k] = (float)std::pow(2.0, k / 4.0);
    for (int i = 0; i < 36; i++)
    {
        const double normal = std::sin(kPi / 36.0 * (i + 0.5));
        t.LongWindows[0][i] = (float)normal;
        t.LongWindows[1][i] = (float)(i < 18 ? normal : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12.0 * (i - 18 + 0.5)) : 0.0);
        t.LongWindows[3][i] = (float)(i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12.0 * (i - 6 + 0.5)) : i < 18 ? 1.0 : normal);
        t.LongWindows[2][i] = 0.0f;
    }
    for (int i = 0; i < 12; i++)
        t.ShortWindow[i] = (float)std::sin(kPi / 12.0 * (i + 0.5));
    const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; i++)
    {
        const double d = std::sqrt(1.0 + c[i] * c[i]);
        t.AliasCs[i] = (float)(1.0 / d);
        t.AliasCa[i] = (float)(c[i] / d);
    }
    // The window in units of 2^-16, times 32768 for the 16-bit scale.
    for (int i = 0; i < 512; i++)
        t.Window[i] = (float)(Layer3SynthesisWindow(i) * 0.5);
    for (int p = 0; p < 7; p++)
    {
        if (p == 6)
        {
            t.IntensityLeft[p] = 1.0f;
            t.IntensityRight[p] = 0.0f;
            continue;
        }
        const double ratio = std::tan(p * kPi / 12.0);
        t.IntensityLeft[p] = (float)(ratio / (1.0 + ratio));
        t.IntensityRight[p] = (float)(1.0 / (1.0 + ratio));
    }
    t.PoolUsed = 0;
    int fastTables = 0;
    for (int i = 0; i < L3_HUFFMAN_TABLES; i++)
    {
        // Tables that share codes share the lookup.
        const Layer3HuffmanTable &table = kLayer3Huffman[i];
        int same = 0;
        while (same < i && kLayer3Huffman[same].Codes != table.Codes)
            same++;
        if (same < i && table.Codes != nullptr)
            t.Huffman[i] = t.Huffman[same];
        else
        {
            BuildLookup(&t.Huffman[i], table, i >= 32);
            t.Huffman[i].Fast = -1;
            if (i >= 32)
                BuildFastLookup(t.FastQuads[i - 32], table, true);
            else if (table.Codes != nullptr && fastTables < kFastTables)
            {
                t.Huffman[i].Fast = fastTables;
                BuildFastLookup(t.FastPairs[fastTables++], table, false);
            }
        }
    }
    InitLayer3Transforms();
    SelectVectors(Layer3HasAvx2());
}

const StartupTables &Tables()
{
    static const bool built = (BuildTables(), true);
    (void)built;
    return gTables;
}

// Most significant bit first, bounded by the bytes: reads past them answer
// zeros and leave the position past the limit (an overrun). The next bits sit
// at the top of a 64-bit cache that is refilled eight bytes at a time.
struct BitReader
{
    const uint8_t *Data;
    const uint8_t *End;
    const uint8_t *Next;    // the next byte to enter the cache
    uint64_t Cache;         // valid bits from the top; the bits below are the data's next or zeros
    int64_t Bits;           // valid bits in the cache; 64 bits wide, so stores to int arrays cannot alias it
    int64_t Pad;            // zero bytes fed after End
    int64_t Limit;          // the bits of the data

    void Start(const uint8_t *data, int64_t bytes, int64_t position)
    {
        Data = data;
        End = data + bytes;
        Limit = bytes * 8;
        Seek(position);
    }
    int64_t Position() const { return (int64_t)(Next - Data + Pad) * 8 - Bits; }
    bool Overrun() const { return Position() > Limit; }
    void Seek(int64_t position)
    {
        const int64_t byte = position >> 3;
        const int64_t size = End - Data;
        Next = Data + (byte < size ? byte : size);
        Pad = byte < size ? 0 : byte - size;
        Cache = 0;
        Bits = 0;
        Refill();
        Skip((int)(position & 7));
    }
    // At least 57 valid bits afterwards.
    __attribute__((always_inline)) void Refill()
    {
        if (End - Next >= 8)
        {
            uint64_t w;
            std::memcpy(&w, Next, sizeof(w));
            Cache |= __builtin_bswap64(w) >> Bits;
            Next += (63 - Bits) >> 3;
            Bits |= 56;
            return;
        }
        while (Bits <= 56)
        {
            uint64_t byte = 0;
            if (Next < End)
                byte = *Next++;
            else
                Pad++;
            Cache |= byte << (56 - Bits);
            Bits += 8;
        }
    }
    // The next n bits (1..32) without taking them; only with n bits valid.
    uint32_t Peek(int n) const { return (uint32_t)(Cache >> (64 - n)); }
    void Skip(int n)
    {
        Cache <<= n;
        Bits -= n;
    }
    // The next n bits (0..32), taken.
    __attribute__((always_inline)) uint32_t Read(int n)
    {
        if (n == 0) return 0;
        if (Bits < n) Refill();
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    // One bit as 0 or 1 when take is 1, none when it is 0; only with a bit valid.
    __attribute__((always_inline)) uint32_t TakeIf(uint32_t take)
    {
        const uint32_t v = (uint32_t)(Cache >> 63) & take;
        Cache <<= take;
        Bits -= take;
        return v;
    }
    // One code of a lookup: its value, or -1 for a code the table does not
    // hold. Only with 19 bits valid (the longest code).
    __attribute__((always_inline)) int Decode(const HuffmanLookup &lookup)
    {
        const uint32_t *pool = gTables.Pool;
        int bits = lookup.RootBits;
        uint32_t e = pool[lookup.Start + (int)Peek(bits)];
        while (e & kLookupNode)
        {
            Skip(bits);
            bits = (int)(e >> 24) & 31;
            e = pool[(e & 0xFFFFFF) + Peek(bits)];
        }
        const int length = (int)(e >> 8) & 31;
        if (length == 0) return -1;
        Skip(length);
        return (int)(e & 0xFF);
    }
};

struct PacketFormat
{
    bool Mpeg1;
    int BandIndex;           // row of the band tables
    int Channels;
    int Mode;
    int ModeExtension;
};

int SampleRateOf(int version, int index)
{
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const int group = version == 3 ? 0 : version == 0 ? 2 : 1;
    return rates[group][index];
}

bool ReadSide(BitReader &r, const PacketFormat &f, Layer3ChannelSide *side)
{
    const int16_t *longBands = kLayer3LongBands[f.BandIndex];
    const int16_t *shortBands = kLayer3ShortBands[f.BandIndex];
    for (int ch = 0; ch < f.Channels; ch++)
    {
        Layer3ChannelSide &s = side[ch];
        std::memset(&s, 0, sizeof(s));
        s.Part23Length = (int)r.Read(12);
        s.BigValues = (int)r.Read(9);
        s.GlobalGain = (int)r.Read(8);
        s.ScalefacCompress = (int)r.Read(f.Mpeg1 ? 4 : 9);
        s.WindowSwitching = (int)r.Read(1);
        if (s.BigValues > L3_GRANULE_SAMPLES / 2) return false;
        if (s.WindowSwitching)
        {
            s.BlockType = (int)r.Read(2);
            s.Mixed = (int)r.Read(1);
            for (int i = 0; i < 2; i++)
                s.TableSelect[i] = (int)r.Read(5);
            for (int i = 0; i < 3; i++)
                s.SubblockGain[i] = (int)r.Read(3);
            // Short blocks without the long part: region 0 is three short
            // bands of each window; otherwise the first eight long bands.
            s.Region1Start = s.BlockType == 2 && !s.Mixed ? shortBands[3] * 3 : longBands[8];
            s.Region2Start = L3_GRANULE_SAMPLES;
        }
        else
        {
            for (int i = 0; i < 3; i++)
                s.TableSelect[i] = (int)r.Read(5);
            const int region0 = (int)r.Read(4);
            const int region1 = (int)r.Read(3);
            if (region0 + region1 + 2 > L3_LONG_BANDS) return false;
            s.Region1Start = longBands[region0 + 1];
            s.Region2Start = longBands[region0 + region1 + 2];
        }
        if (f.Mpeg1) s.Preflag = (int)r.Read(1);
        s.ScalefacScale = (int)r.Read(1);
        s.Count1Table = (int)r.Read(1);
    }
    return !r.Overrun();
}

// The long bands of a mixed block's long part.
int MixedLongBands(const PacketFormat &f)
{
    return f.Mpeg1 ? 8 : 6;
}

void ReadScalesMpeg1(BitReader &r, const Layer3ChannelSide &s, int scfsi, int granule, int32_t *scaleLong,
                     int32_t (*scaleShort)[3])
{
    const int width1 = kLayer3ScaleWidths[s.ScalefacCompress][0];
    const int width2 = kLayer3ScaleWidths[s.ScalefacCompress][1];
    if (s.WindowSwitching && s.BlockType == 2)
    {
        int firstShort = 0;
        if (s.Mixed)
        {
            for (int sfb = 0; sfb < 8; sfb++)
                scaleLong[sfb] = (int32_t)r.Read(width1);
            firstShort = 3;
        }
        for (int sfb = firstShort; sfb < 12; sfb++)
            for (int w = 0; w < 3; w++)
                scaleShort[sfb][w] = (int32_t)r.Read(sfb < 6 ? width1 : width2);
        for (int w = 0; w < 3; w++)
            scaleShort[12][w] = 0;
        return;
    }
    static const int groups[5] = {0, 6, 11, 16, 21};
    for (int g = 0; g < 4; g++)
    {
        // A set scfsi bit keeps the previous granule's factors of the group.
        if (granule == 1 && ((scfsi >> (3 - g)) & 1)) continue;
        for (int sfb = groups[g]; sfb < groups[g + 1]; sfb++)
            scaleLong[sfb] = (int32_t)r.Read(g < 2 ? width1 : width2);
    }
    scaleLong[21] = 0;
}

// MPEG-2 scale factors; maxLong/maxShort receive each factor's largest value
// (the intensity positions' "no intensity" mark).
void ReadScalesMpeg2(BitReader &r, Layer3ChannelSide &s, bool intensityRight, const PacketFormat &f,
                     int32_t *scaleLong, int32_t (*scaleShort)[3], int32_t *maxLong, int32_t (*maxShort)[3])
{
    int widths[4];
    int table;
    int sfc = s.ScalefacCompress;
    if (!intensityRight)
    {
        if (sfc < 400)
        {
            widths[0] = (sfc >> 4) / 5;
            widths[1] = (sfc >> 4) % 5;
            widths[2] = (sfc & 15) >> 2;
            widths[3] = sfc & 3;
            table = 0;
        }
        else if (sfc < 500)
        {
            sfc -= 400;
            widths[0] = (sfc >> 2) / 5;
            widths[1] = (sfc >> 2) % 5;
            widths[2] = sfc & 3;
            widths[3] = 0;
            table = 1;
        }
        else
        {
            sfc -= 500;
            widths[0] = sfc / 3;
            widths[1] = sfc % 3;
            widths[2] = widths[3] = 0;
            s.Preflag = 1;
            table = 2;
        }
    }
    else
    {
        sfc >>= 1;
        if (sfc < 180)
        {
            widths[0] = sfc / 36;
            widths[1] = (sfc % 36) / 6;
            widths[2] = (sfc % 36) % 6;
            widths[3] = 0;
            table = 3;
        }
        else if (sfc < 244)
        {
            sfc -= 180;
            widths[0] = (sfc & 63) >> 4;
            widths[1] = (sfc & 15) >> 2;
            widths[2] = sfc & 3;
            widths[3] = 0;
            table = 4;
        }
        else
        {
            sfc -= 244;
            widths[0] = sfc / 3;
            widths[1] = sfc % 3;
            widths[2] = widths[3] = 0;
            table = 5;
        }
    }
    const int kind = s.WindowSwitching && s.BlockType == 2 ? (s.Mixed ? 2 : 1) : 0;
    int32_t values[39];
    int32_t largest[39];
    int count = 0;
    for (int part = 0; part < 4; part++)
        for (int j = 0; j < kLayer3PartBands[table][kind][part]; j++, count++)
        {
            values[count] = (int32_t)r.Read(widths[part]);
            largest[count] = (1 << widths[part]) - 1;
        }
    int at = 0;
    int firstShort = 0;
    if (kind == 0)
    {
        for (int sfb = 0; sfb < 21; sfb++, at++)
        {
            scaleLong[sfb] = values[at];
            maxLong[sfb] = largest[at];
        }
        scaleLong[21] = 0;
        maxLong[21] = maxLong[20];
        return;
    }
    if (kind == 2)
    {
        for (int sfb = 0; sfb < MixedLongBands(f); sfb++, at++)
        {
            scaleLong[sfb] = values[at];
            maxLong[sfb] = largest[at];
        }
        firstShort = 3;
    }
    for (int sfb = firstShort; sfb < 12; sfb++)
        for (int w = 0; w < 3; w++, at++)
        {
            scaleShort[sfb][w] = values[at];
            maxShort[sfb][w] = largest[at];
        }
    for (int w = 0; w < 3; w++)
    {
        scaleShort[12][w] = 0;
        maxShort[12][w] = maxShort[11][w];
    }
}

// The Huffman data of one channel up to end (bits); answers the count of
// lines decoded (q holds them; a few lines past them may be written too), or
// -1 for data that does not decode.
int ReadSpectrum(BitReader &reader, const Layer3ChannelSide &s, int64_t end, int32_t *q)
{
    const StartupTables &t = gTables; // built by DecodePacket
    // A copy the compiler can hold in registers; a failure leaves the reader as it was.
    BitReader r = reader;
    const int bigEnd = s.BigValues * 2;
    int i = 0;
    for (int region = 0; region < 3; region++)
    {
        int regionEnd = region == 0 ? s.Region1Start : region == 1 ? s.Region2Start : bigEnd;
        if (regionEnd > bigEnd) regionEnd = bigEnd;
        const int select = s.TableSelect[region];
        const HuffmanLookup &lookup = t.Huffman[select];
        if (lookup.Start < 0)
        {
            // Table 0 codes zeros; 4 and 14 do not exist.
            if (select != 0 && i < regionEnd) return -1;
            for (; i < regionEnd; i++)
                q[i] = 0;
            continue;
        }
        const int escapeBits = kLayer3Huffman[select].EscapeBits;
        const uint16_t *fast = t.FastPairs[lookup.Fast < 0 ? 0 : lookup.Fast];
        for (; i < regionEnd; i += 2)
        {
            if (r.Bits < kFastBits) r.Refill();
            const uint32_t e = lookup.Fast < 0 ? 0 : fast[r.Peek(kFastBits)];
            if (e != 0)
            {
                r.Skip((int)(e >> 10));
                q[i] = (int32_t)(e << 27) >> 27;
                q[i + 1] = (int32_t)(e << 22) >> 27;
                continue;
            }
            // One refill covers the long way: a code of up to 19 bits, two
            // escapes of up to 13 and two signs.
            r.Refill();
            const int v = r.Decode(lookup);
            if (v < 0) return -1;
            int x = v >> 4, y = v & 15;
            if (escapeBits && x == 15) x += (int)r.Read(escapeBits);
            const int xs = (int)r.TakeIf(x != 0);
            if (escapeBits && y == 15) y += (int)r.Read(escapeBits);
            const int ys = (int)r.TakeIf(y != 0);
            q[i] = (x ^ -xs) + xs;
            q[i + 1] = (y ^ -ys) + ys;
        }
    }
    if (r.Overrun()) return -1;
    // The quadruples, up to the end of the channel's bits; a quadruple that
    // runs past the end is not part of the data.
    const uint16_t *quads = t.FastQuads[s.Count1Table];
    while (i + 4 <= L3_GRANULE_SAMPLES && r.Position() < end)
    {
        if (r.Bits < kFastBits) r.Refill();
        const uint32_t e = quads[r.Peek(kFastBits)];
        if (e == 0) return -1;
        r.Skip((int)(e >> 10));
        // Written ahead of the checks: lines past the count answered are scratch.
        for (int k = 0; k < 4; k++)
        {
            const int two = (int)(e >> (6 - 2 * k)) & 3;
            q[i + k] = (two & 1) - (two & 2);
        }
        const int64_t position = r.Position();
        if (position > r.Limit) return -1;
        if (position > end) break;
        i += 4;
    }
    reader = r;
    return i;
}

// Lines [from, to) of one band: |q|^(4/3) times 2^(exponent / 4), with q's
// sign; 2^(exponent / 4) is 2^(k / 4) for the remainder k times the power of
// two of the floor. While that power of two is a normal float, the gain is
// exact and the product rounds as scaling the exponent of |q|^(4/3) 2^(k / 4)
// does, so the lines need one multiplication each.
void RequantiseBand(const int32_t *q, int from, int to, int exponent, float *xr)
{
    const float quarter = gTables.QuarterPowers[exponent & 3];
    const int whole = exponent >> 2;
    const float *power = gTables.Power43 + kMaxQuantised - 1;
    if (whole < -126 || whole > 127)
    {
        for (int i = from; i < to; i++)
            xr[i] = std::ldexp(power[q[i]] * quarter, whole);
        return;
    }
    const uint32_t bits = (uint32_t)(whole + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof(scale));
    const float gain = quarter * scale;
    for (int i = from; i < to; i++)
        xr[i] = power[q[i]] * gain;
}

void RequantiseChannel(const Layer3ChannelSide &s, const PacketFormat &f, const int32_t *q, int lines,
                       const int32_t *scaleLong, const int32_t (*scaleShort)[3], float *xr)
{
    const int16_t *longBands = kLayer3LongBands[f.BandIndex];
    const int16_t *shortBands = kLayer3ShortBands[f.BandIndex];
    const int base = s.GlobalGain - 210;
    const int shift = s.ScalefacScale ? 4 : 2;
    const bool isShort = s.WindowSwitching && s.BlockType == 2;
    const int longCount = !isShort ? L3_LONG_BANDS : s.Mixed ? MixedLongBands(f) : 0;
    int line = 0;
    for (int sfb = 0; sfb < longCount && line < lines; sfb++)
    {
        const int end = longBands[sfb + 1] < lines ? longBands[sfb + 1] : lines;
        RequantiseBand(q, line, end, base - shift * (scaleLong[sfb] + (s.Preflag ? kLayer3Pretab[sfb] : 0)), xr);
        line = end > line ? end : line;
    }
    // The bands are written from line 0 on without a gap; the rest is silent.
    if (!isShort)
    {
        std::memset(xr + line, 0, sizeof(float) * (size_t)(L3_GRANULE_SAMPLES - line));
        return;
    }
    const int firstShort = s.Mixed ? 3 : 0;
    for (int sfb = firstShort; sfb < L3_SHORT_BANDS && line < lines; sfb++)
    {
        const int width = shortBands[sfb + 1] - shortBands[sfb];
        for (int w = 0; w < 3; w++)
        {
            const int end = line + width < lines ? line + width : lines;
            RequantiseBand(q, line, end, base - 8 * s.SubblockGain[w] - shift * scaleShort[sfb][w], xr);
            line = end > line ? end : line;
        }
    }
    std::memset(xr + line, 0, sizeof(float) * (size_t)(L3_GRANULE_SAMPLES - line));
}

// Mid/side over lines [from, to).
void MidSide(float *left, float *right, int from, int to)
{
    const float k = 0.70710677f;
    for (int i = from; i < to; i++)
    {
        const float m = left[i], s = right[i];
        left[i] = (m + s) * k;
        right[i] = (m - s) * k;
    }
}

struct IntensityRatios
{
    bool Mpeg1;
    int ScaleBit;     // MPEG-2: the right channel's scalefac_compress & 1
};

// Intensity over lines [from, to) at position p.
void Intensity(float *left, float *right, int from, int to, int p, const IntensityRatios &ratios)
{
    const StartupTables &t = gTables; // built by DecodePacket
    float kl, kr;
    if (ratios.Mpeg1)
    {
        kl = t.IntensityLeft[p];
        kr = t.IntensityRight[p];
    }
    else
    {
        const double io = ratios.ScaleBit ? 0.70710678118654752 : 0.84089641525371454;
        kl = kr = 1.0f;
        if (p & 1)
            kl = (float)std::pow(io, (p + 1) / 2);
        else if (p)
            kr = (float)std::pow(io, p / 2);
    }
    for (int i = from; i < to; i++)
    {
        const float v = left[i];
        left[i] = v * kl;
        right[i] = v * kr;
    }
}

bool AnyNonZero(const float *x, int from, int to)
{
    for (int i = from; i < to; i++)
        if (x[i] != 0.0f) return true;
    return false;
}

// lines: the lines past which both channels are zero.
void JointStereo(const PacketFormat &f, int lines, const Layer3ChannelSide &right, const int32_t *scaleLong,
                 const int32_t (*scaleShort)[3], const int32_t *maxLong, const int32_t (*maxShort)[3], float *l,
                 float *r)
{
    const bool ms = (f.ModeExtension & 2) != 0;
    if (!(f.ModeExtension & 1))
    {
        if (ms) MidSide(l, r, 0, lines);
        return;
    }
    const IntensityRatios ratios{f.Mpeg1, right.ScalefacCompress & 1};
    const int16_t *longBands = kLayer3LongBands[f.BandIndex];
    const int16_t *shortBands = kLayer3ShortBands[f.BandIndex];
    auto plain = [&](int from, int to) {
        if (ms) MidSide(l, r, from, to);
    };
    auto band = [&](int from, int to, int p, int illegal) {
        if (p == illegal || (ratios.Mpeg1 && p > 6))
            plain(from, to);
        else
            Intensity(l, r, from, to, p, ratios);
    };
    const bool isShort = right.WindowSwitching && right.BlockType == 2;
    if (!isShort)
    {
        // Intensity from the band above the right channel's last non-zero line.
        int start = L3_LONG_BANDS;
        while (start > 0 && !AnyNonZero(r, longBands[start - 1], longBands[start]))
            start--;
        for (int sfb = 0; sfb < L3_LONG_BANDS; sfb++)
        {
            if (sfb < start)
            {
                plain(longBands[sfb], longBands[sfb + 1]);
                continue;
            }
            const int at = sfb == 21 ? 20 : sfb;
            band(longBands[sfb], longBands[sfb + 1], scaleLong[at], f.Mpeg1 ? 7 : maxLong[at]);
        }
        return;
    }
    // Short blocks: per window, from the band above its last non-zero line.
    const int firstShort = right.Mixed ? 3 : 0;
    bool shortPartEmpty = true;
    for (int w = 0; w < 3; w++)
    {
        int start = L3_SHORT_BANDS;
        while (start > firstShort)
        {
            const int width = shortBands[start] - shortBands[start - 1];
            const int from = shortBands[start - 1] * 3 + w * width;
            if (AnyNonZero(r, from, from + width)) break;
            start--;
        }
        if (start > firstShort) shortPartEmpty = false;
        for (int sfb = firstShort; sfb < L3_SHORT_BANDS; sfb++)
        {
            const int width = shortBands[sfb + 1] - shortBands[sfb];
            const int from = shortBands[sfb] * 3 + w * width;
            if (sfb < start)
            {
                plain(from, from + width);
                continue;
            }
            const int at = sfb == 12 ? 11 : sfb;
            band(from, from + width, scaleShort[at][w], f.Mpeg1 ? 7 : maxShort[at][w]);
        }
    }
    if (!right.Mixed) return;
    // The long part of a mixed block takes intensity only when no window of
    // the short part holds a right-channel line.
    const int longCount = MixedLongBands(f);
    int start = longCount;
    if (shortPartEmpty)
        while (start > 0 && !AnyNonZero(r, longBands[start - 1], longBands[start]))
            start--;
    for (int sfb = 0; sfb < longCount; sfb++)
    {
        if (sfb < start)
            plain(longBands[sfb], longBands[sfb + 1]);
        else
            band(longBands[sfb], longBands[sfb + 1], scaleLong[sfb], f.Mpeg1 ? 7 : maxLong[sfb]);
    }
}

// Short bands to frequency order: line j of window w goes to 3 j + w.
void Reorder(const Layer3ChannelSide &s, const PacketFormat &f, float *xr)
{
    const int16_t *shortBands = kLayer3ShortBands[f.BandIndex];
    float tmp[3 * 192];
    for (int sfb = s.Mixed ? 3 : 0; sfb < L3_SHORT_BANDS; sfb++)
    {
        const int width = shortBands[sfb + 1] - shortBands[sfb];
        const int base = shortBands[sfb] * 3;
        for (int w = 0; w < 3; w++)
            for (int j = 0; j < width; j++)
                tmp[3 * j + w] = xr[base + w * width + j];
        std::memcpy(xr + base, tmp, sizeof(float) * 3 * width);
    }
}

// The butterflies across the first boundaries between subbands: the 8 lines
// below each boundary (read downwards) with the 8 above it, 4 at a time.
void AliasReduce(float *xr, int boundaries)
{
    const StartupTables &t = gTables; // built by DecodePacket
    const __m128 cs[2] = {_mm_loadu_ps(t.AliasCs), _mm_loadu_ps(t.AliasCs + 4)};
    const __m128 ca[2] = {_mm_loadu_ps(t.AliasCa), _mm_loadu_ps(t.AliasCa + 4)};
    for (int sb = 1; sb <= boundaries; sb++)
    {
        float *boundary = xr + 18 * sb;
        for (int h = 0; h < 2; h++)
        {
            float *lower = boundary - 4 - 4 * h;
            float *upper = boundary + 4 * h;
            const __m128 a = _mm_shuffle_ps(_mm_loadu_ps(lower), _mm_loadu_ps(lower), _MM_SHUFFLE(0, 1, 2, 3));
            const __m128 b = _mm_loadu_ps(upper);
            const __m128 below = _mm_sub_ps(_mm_mul_ps(a, cs[h]), _mm_mul_ps(b, ca[h]));
            _mm_storeu_ps(lower, _mm_shuffle_ps(below, below, _MM_SHUFFLE(0, 1, 2, 3)));
            _mm_storeu_ps(upper, _mm_add_ps(_mm_mul_ps(b, cs[h]), _mm_mul_ps(a, ca[h])));
        }
    }
}

bool Silent(const float *x)
{
    bool silent = true;
    for (int k = 0; k < 18 && silent; k++)
        silent = x[k] == 0.0f;
    return silent;
}

// A long block's 36 IMDCT outputs y windowed and overlapped: its 18 time
// samples. The overlap holds a sample every 4 floats (four subbands interleaved).
void WindowLong(float *y, int blockType, float *overlap, float *out)
{
    const float *window = gTables.LongWindows[blockType];
    for (int i = 0; i < 36; i++)
        y[i] *= window[i];
    for (int i = 0; i < 18; i++)
    {
        out[i] = y[i] + overlap[4 * i];
        overlap[4 * i] = y[i + 18];
    }
}

// One subband's IMDCT, windowed, overlapped: writes its 18 time samples.
void InverseTransform(const float *x, int blockType, float *overlap, float *out)
{
    const StartupTables &t = gTables; // built by DecodePacket
    if (Silent(x))
    {
        // Nothing in the subband: only the overlap comes out.
        for (int i = 0; i < 18; i++)
        {
            out[i] = overlap[4 * i];
            overlap[4 * i] = 0.0f;
        }
        return;
    }
    float y[36];
    if (blockType != 2)
    {
        Layer3Imdct36(x, y);
        WindowLong(y, blockType, overlap, out);
        return;
    }
    std::memset(y, 0, sizeof(y));
    for (int w = 0; w < 3; w++)
    {
        float z[12];
        Layer3Imdct12(x + w, 3, z);
        for (int i = 0; i < 12; i++)
            y[6 + 6 * w + i] += z[i] * t.ShortWindow[i];
    }
    for (int i = 0; i < 18; i++)
    {
        out[i] = y[i] + overlap[4 * i];
        overlap[4 * i] = y[i + 18];
    }
}

enum
{
    kSlotStride = 24,    // the time samples of a subband, 18 and six zeros for the vectors
};

// Four slots' matrixed vectors from the transform's outputs (output m of
// slot j at c[m lanes + j]) into the ring, then their outputs summed through
// the window two slots at a time; slots from 18 on are left out.
void WriteSlots(float *v, int32_t *offset, const float *c, int lanes, int first, float *pcm)
{
    const StartupTables &t = gTables; // built by DecodePacket
    // The loops over the rows are unrolled, so the rows stay in registers.
    __m128 rows[8][4];   // [m / 4][slot]: c[m .. m + 3] of each slot
#pragma GCC unroll 8
    for (int r = 0; r < 8; r++)
    {
#pragma GCC unroll 8
        for (int j = 0; j < 4; j++)
            rows[r][j] = _mm_load_ps(c + lanes * (4 * r + j));
        _MM_TRANSPOSE4_PS(rows[r][0], rows[r][1], rows[r][2], rows[r][3]);
    }
    const __m128 sign = _mm_set1_ps(-0.0f);
    // The ring holds 32 slots: the four written here leave the 15 before
    // each of them in place.
    int offsets[4];
    const int count = first + 4 <= 18 ? 4 : 18 - first;
    for (int j = 0; j < count; j++)
    {
        *offset = (*offset - 64) & 2047;
        offsets[j] = *offset;
        float *vv = v + *offset;
        // vv[i] = c[i + 16] (i < 16), 0, -c[48 - i] (17 <= i <= 48), -c[i - 48] (i > 48).
#pragma GCC unroll 8
        for (int r = 0; r < 4; r++)
        {
            _mm_storeu_ps(vv + 4 * r, rows[r + 4][j]);
            _mm_storeu_ps(vv + 48 + 4 * r, _mm_xor_ps(rows[r][j], sign));
        }
        vv[16] = 0.0f;
#pragma GCC unroll 8
        for (int k = 0; k < 8; k++)
        {
            const __m128 reversed = _mm_shuffle_ps(rows[7 - k][j], rows[7 - k][j], _MM_SHUFFLE(0, 1, 2, 3));
            _mm_storeu_ps(vv + 17 + 4 * k, _mm_xor_ps(reversed, sign));
        }
    }
    // 18 slots a granule: always pairs.
    for (int j = 0; j < count; j += 2)
        gWindowSums(v, offsets + j, t.Window, pcm + 32 * (first + j));
}

// The polyphase synthesis of one granule: subbands[k][slot] is subband k's
// sample at time slot; v is the ring of matrixed vectors (32 slots of 64).
// The matrixing runs four or eight slots at a time, one per lane, then each
// slot's 64 values go to the ring and its 32 outputs are summed through the
// window.
void Synthesise(float *v, int32_t *offset, const float (*subbands)[kSlotStride], float *pcm)
{
    const int lanes = gDct32Lanes;
    for (int group = 0; group < 18; group += lanes)
    {
        // V[i] = sum over k of cos((16 + i)(2k + 1) pi / 64) s[k]: the 64
        // rows fold onto 32 cosine sums c[m] by the cosine's symmetries.
        alignas(32) float c[32 * 8];
        gDct32(&subbands[0][group], kSlotStride, c);
        for (int quad = 0; quad < lanes && group + quad < 18; quad += 4)
            WriteSlots(v, offset, c + quad, lanes, group + quad, pcm);
    }
}

} // namespace

void InitLayer3Tables()
{
    Tables();
}

void SetLayer3WideVectors(bool enabled)
{
    Tables();
    SelectVectors(enabled && Layer3HasAvx2());
}

int Layer3DecodeSpectrum(const uint8_t *data, int32_t byteCount, int pairTable, int pairLines, int quadTable,
                         int32_t endBit, int32_t *values)
{
    Tables();
    if (data == nullptr || byteCount < 0 || pairTable < 0 || pairTable >= 32 || pairLines < 0 ||
        pairLines > L3_GRANULE_SAMPLES || (pairLines & 1) || quadTable < 0 || quadTable > 1 || endBit < 0 ||
        endBit > (int64_t)byteCount * 8)
        return -1;
    Layer3ChannelSide s;
    std::memset(&s, 0, sizeof(s));
    s.BigValues = pairLines / 2;
    for (int i = 0; i < 3; i++)
        s.TableSelect[i] = pairTable;
    s.Region1Start = s.Region2Start = L3_GRANULE_SAMPLES;
    s.Count1Table = quadTable;
    BitReader r;
    r.Start(data, byteCount, 0);
    int32_t q[L3_GRANULE_SAMPLES];
    const int lines = ReadSpectrum(r, s, endBit, q);
    if (lines > 0) std::memcpy(values, q, sizeof(int32_t) * (size_t)lines);
    return lines;
}

void LayerIIIGranuleDecoder::Reset()
{
    Data = nullptr;
    BytesLeft = 0;
    Budget = 0;
    Buffered = 0;
    ReadPosition = 0;
    Skip = 0;
    FirstPacket = 1;
    if (Channels < 1 || Channels > L3_MAX_CHANNELS) Channels = 1;
}

int LayerIIIGranuleDecoder::SetData(const uint8_t *data, int32_t byteCount, int32_t budget)
{
    if (Budget < 0 ? BytesLeft > 0 : Budget > 0) return -1;
    if (data == nullptr || byteCount < 10) return -2;
    Data = data;
    BytesLeft = byteCount;
    Budget = budget;
    Buffered = 0;
    ReadPosition = 0;
    return 0;
}

void LayerIIIGranuleDecoder::Open()
{
    std::memset(Overlap, 0, sizeof(Overlap));
    std::memset(Synthesis, 0, sizeof(Synthesis));
    std::memset(SynthesisOffset, 0, sizeof(SynthesisOffset));
    std::memset(OverlapBands, 0, sizeof(OverlapBands));
    std::memset(ScaleLong, 0, sizeof(ScaleLong));
    std::memset(ScaleShort, 0, sizeof(ScaleShort));
    Skip = L3_START_DELAY;
    FirstPacket = 0;
}

int LayerIIIGranuleDecoder::DecodePacket()
{
    Tables(); // built before the first packet
    if (Data == nullptr || BytesLeft < 2) return -1;
    const int header = Data[1];
    PacketFormat f;
    const int version = header >> 6;
    const int rateIndex = (header >> 4) & 3;
    if (rateIndex == 3) return -1;
    f.Mpeg1 = version == 3;
    f.BandIndex = (f.Mpeg1 ? 0 : version == 0 ? 6 : 3) + rateIndex;
    f.Mode = (header >> 2) & 3;
    f.Channels = f.Mode == 3 ? 1 : 2;
    // The mode extension counts in joint stereo only.
    f.ModeExtension = f.Mode == 1 ? header & 3 : 0;

    BitReader r;
    r.Start(Data, BytesLeft, 16);
    const int granule = (int)r.Read(1);
    int scfsi[L3_MAX_CHANNELS] = {0, 0};
    if (f.Mpeg1 && granule)
        for (int ch = 0; ch < f.Channels; ch++)
            scfsi[ch] = (int)r.Read(4);
    Layer3ChannelSide side[L3_MAX_CHANNELS];
    if (!ReadSide(r, f, side)) return -1;

    float spectrum[L3_MAX_CHANNELS][L3_GRANULE_SAMPLES];
    int32_t quantised[L3_GRANULE_SAMPLES];
    int32_t maxLong[22] = {};
    int32_t maxShort[13][3] = {};
    int lines[L3_MAX_CHANNELS];
    for (int ch = 0; ch < f.Channels; ch++)
    {
        const Layer3ChannelSide &s = side[ch];
        const int64_t start = r.Position();
        const int64_t end = start + s.Part23Length;
        if (end > r.Limit) return -1;
        if (f.Mpeg1)
            ReadScalesMpeg1(r, s, scfsi[ch], granule, ScaleLong[ch], ScaleShort[ch]);
        else
            ReadScalesMpeg2(r, side[ch], ch == 1 && (f.ModeExtension & 1), f, ScaleLong[ch], ScaleShort[ch], maxLong,
                            maxShort);
        if (r.Overrun() || r.Position() > end) return -1;
        lines[ch] = ReadSpectrum(r, s, end, quantised);
        if (lines[ch] < 0) return -1;
        r.Seek(end);
        RequantiseChannel(side[ch], f, quantised, lines[ch], ScaleLong[ch], ScaleShort[ch], spectrum[ch]);
    }
    if (f.Channels == 2 && f.ModeExtension)
        JointStereo(f, lines[0] > lines[1] ? lines[0] : lines[1], side[1], ScaleLong[1], ScaleShort[1], maxLong,
                    maxShort, spectrum[0], spectrum[1]);

    // Lines from bound on are zero; stereo processing mixes the channels' lines.
    int bound[L3_MAX_CHANNELS] = {lines[0], f.Channels == 2 ? lines[1] : 0};
    if (f.Channels == 2 && f.ModeExtension) bound[0] = bound[1] = bound[0] > bound[1] ? bound[0] : bound[1];
    alignas(32) float subbands[32][kSlotStride];
    for (int ch = 0; ch < f.Channels; ch++)
    {
        const Layer3ChannelSide &s = side[ch];
        float *xr = spectrum[ch];
        const bool isShort = s.WindowSwitching && s.BlockType == 2;
        // Reordering moves lines within their short band: all may hold sound.
        const int lineBound = isShort ? L3_GRANULE_SAMPLES : bound[ch];
        // The subbands that hold a line other than zero, once the aliases
        // are reduced (which reach 8 lines into the next subband).
        int active = lineBound == 0 ? 0 : (lineBound + 17) / 18 + 1;
        if (active > 32) active = 32;
        if (isShort) Reorder(s, f, xr);
        if (!isShort)
            AliasReduce(xr, active - 1 < 31 ? active - 1 : 31);
        else if (s.Mixed)
            AliasReduce(xr, 1);
        // Past both the sound and the overlap of the last block, all is zero.
        const int used = active > OverlapBands[ch] ? active : OverlapBands[ch];
        for (int group = 0; group < 32; group += 4)
        {
            float *overlap = Overlap[ch] + 18 * group;
            if (group >= used)
            {
                std::memset(subbands[group], 0, sizeof(float) * kSlotStride * (size_t)(32 - group));
                break;
            }
            int blockTypes[4];
            int shortBlocks = 0;
            for (int k = 0; k < 4; k++)
            {
                const int sb = group + k;
                blockTypes[k] = isShort && s.Mixed && sb < 2 ? 0 : s.WindowSwitching ? s.BlockType : 0;
                shortBlocks += blockTypes[k] == 2;
            }
            // Four blocks of one kind with sound go through the IMDCT side by side.
            if (shortBlocks == 0 && group < active)
            {
                Layer3Imdct36FourOverlapped(xr + 18 * group, gTables.LongWindows[blockTypes[0]], overlap,
                                            subbands[group], kSlotStride);
                continue;
            }
            if (shortBlocks == 4 && group < active)
            {
                Layer3Imdct12FourOverlapped(xr + 18 * group, gTables.ShortWindow, overlap, subbands[group],
                                            kSlotStride);
                continue;
            }
            for (int k = 0; k < 4; k++)
            {
                const int sb = group + k;
                float out[18];
                InverseTransform(xr + 18 * sb, blockTypes[k], overlap + k, out);
                for (int i = 0; i < 18; i++)
                    subbands[sb][i] = (sb & 1) && (i & 1) ? -out[i] : out[i];
                for (int i = 18; i < kSlotStride; i++)
                    subbands[sb][i] = 0.0f;
            }
        }
        OverlapBands[ch] = active;
        Synthesise(Synthesis[ch], &SynthesisOffset[ch], subbands, Output[ch]);
    }
    Channels = f.Channels;
    SampleRate = SampleRateOf(version, rateIndex);
    return (int)((r.Position() + 7) >> 3);
}

bool LayerIIIGranuleDecoder::ApplyPatch()
{
    if (BytesLeft < 5) return false;
    const int offset = Data[1] << 8 | Data[2];
    const int count = Data[3] << 8 | Data[4];
    if (count & 0x8000) return false;
    const int frameBytes = Channels * 2;
    const int64_t bytes = 5 + (int64_t)count * frameBytes;
    const int frames = bytes <= BytesLeft ? count : (BytesLeft - 5) / frameBytes;
    const int first = L3_GRANULE_SAMPLES - offset;
    const uint8_t *p = Data + 5;
    for (int i = 0; i < frames; i++)
    {
        const int at = first + i;
        for (int ch = 0; ch < Channels; ch++, p += 2)
            if (at >= 0 && at < L3_GRANULE_SAMPLES) Output[ch][at] = (float)(int16_t)(p[0] << 8 | p[1]);
    }
    if (bytes > BytesLeft) return false;
    Data += bytes;
    BytesLeft -= (int32_t)bytes;
    return true;
}

int LayerIIIGranuleDecoder::Read(float *const *outputs, int n)
{
    return ReadInto(outputs, -1, n);
}

int LayerIIIGranuleDecoder::ReadChannel(float *output, int channel, int n)
{
    float *const outputs[1] = {output};
    return ReadInto(outputs, channel < 0 ? 0 : channel, n);
}

int LayerIIIGranuleDecoder::ReadInto(float *const *outputs, int select, int n)
{
    if (Budget == 0) return 0;
    if (Budget > 0 && n > Budget) n = Budget;
    int delivered = 0;
    while (n > 0)
    {
        if (Buffered == 0)
        {
            if (BytesLeft <= 0 || Data == nullptr)
            {
                // The data has ended: so has the stream, whatever its budget.
                BytesLeft = 0;
                Budget = 0;
                break;
            }
            if (FirstPacket) Open();
            const int bytes = DecodePacket();
            if (bytes < 0 || bytes > BytesLeft)
            {
                // Data that cannot be decoded ends the stream.
                BytesLeft = 0;
                Budget = 0;
                break;
            }
            Data += bytes;
            BytesLeft -= bytes;
            Buffered = L3_GRANULE_SAMPLES;
            ReadPosition = 0;
            if (BytesLeft > 0 && Data[0] == L3_PATCH_MARK && !ApplyPatch()) BytesLeft = 0;
        }
        if (Skip > 0)
        {
            const int drop = Skip < Buffered ? Skip : Buffered;
            Skip -= drop;
            Buffered -= drop;
            ReadPosition += drop;
            continue;
        }
        const int take = n < Buffered ? n : Buffered;
        const int bytes = take * (int)sizeof(float);
        if (select >= 0)
        {
            const int ch = select < Channels ? select : Channels - 1;
            gSndRuntime.Copy(outputs[0] + delivered, Output[ch] + ReadPosition, bytes);
        }
        else
            for (int ch = 0; ch < Channels; ch++)
                if (outputs[ch] != nullptr) gSndRuntime.Copy(outputs[ch] + delivered, Output[ch] + ReadPosition, bytes);
        ReadPosition += take;
        Buffered -= take;
        delivered += take;
        n -= take;
        if (Budget > 0) Budget -= take;
    }
    return delivered;
}

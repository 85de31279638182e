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
#include <emmintrin.h>

namespace
{

const double kPi = 3.14159265358979323846;

enum
{
    kMaxQuantised = 8207,    // 15 + 2^13 - 1 escape values, and 0
    kTreeNodes = 512,
    kTreeEmpty = -32768,
};

// A decoding tree per distinct code table: node 0 is the root; a child above
// 0 is the next node, one of 0 or less the leaf of value -child.
// First walks the tree for every 8-bit prefix: a leaf reached within them
// (Next of 0 or less, the value's negative, and the bits it took), a code the
// table does not hold (kTreeEmpty), or the node the walk stands on after all 8.
struct HuffmanTree
{
    int16_t Child[kTreeNodes][2];
    int Nodes;
    struct Step
    {
        int16_t Next;
        uint8_t Bits;
    } First[256];
};

struct StartupTables
{
    float Power43[kMaxQuantised];       // |q|^(4/3)
    float QuarterPowers[4];             // 2^(k/4), k = 0..3
    float LongWindows[4][36];           // by block type (2 unused)
    float ShortWindow[12];
    float AliasCs[8];
    float AliasCa[8];
    float Window[512];                  // the synthesis window, on the 16-bit scale
    float IntensityLeft[7];             // MPEG-1 ratios by position
    float IntensityRight[7];
    HuffmanTree Trees[L3_HUFFMAN_TABLES];
};

StartupTables gTables;

void BuildTree(HuffmanTree *tree, const Layer3HuffmanTable &table)
{
    tree->Nodes = 1;
    tree->Child[0][0] = tree->Child[0][1] = kTreeEmpty;
    if (table.Codes == nullptr) return;
    for (int v = 0; v < table.Size * table.Size; v++)
    {
        const int length = table.Lengths[v];
        const int code = table.Codes[v];
        int node = 0;
        for (int b = length - 1; b > 0; b--)
        {
            const int bit = (code >> b) & 1;
            int16_t &next = tree->Child[node][bit];
            if (next == kTreeEmpty)
            {
                next = (int16_t)tree->Nodes;
                tree->Child[tree->Nodes][0] = tree->Child[tree->Nodes][1] = kTreeEmpty;
                tree->Nodes++;
            }
            node = next;
        }
        tree->Child[node][code & 1] = (int16_t)-v;
    }
    for (int prefix = 0; prefix < 256; prefix++)
    {
        int node = 0;
        int bits = 0;
        int next = 0;
        while (bits < 8)
        {
            next = tree->Child[node][(prefix >> (7 - bits)) & 1];
            bits++;
            if (next <= 0) break;
            node = next;
        }
        tree->First[prefix].Next = (int16_t)next;
        tree->First[prefix].Bits = (uint8_t)bits;
    }
}

void BuildTables()
{
    StartupTables &t = gTables;
    for (int i = 0; i < kMaxQuantised; i++)
        t.Power43[i] = (float)std::pow((double)i, 4.0 / 3.0);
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
    for (int i = 0; i < L3_HUFFMAN_TABLES; i++)
        BuildTree(&t.Trees[i], kLayer3Huffman[i]);
    InitLayer3Transforms();
}

const StartupTables &Tables()
{
    static const bool built = (BuildTables(), true);
    (void)built;
    return gTables;
}

// Most significant bit first, bounded by the bytes left: a read past them
// marks the reader overrun and answers zeros.
struct BitReader
{
    const uint8_t *Data;
    int64_t Limit;
    int64_t Position;
    bool Overrun;

    uint32_t Bit()
    {
        if (Position >= Limit)
        {
            Overrun = true;
            return 0;
        }
        const uint32_t bit = (Data[Position >> 3] >> (7 - (Position & 7))) & 1;
        Position++;
        return bit;
    }
    // The next 32 bits from Position; only while 32 bits are left.
    uint32_t Peek32() const
    {
        const uint8_t *p = Data + (Position >> 3);
        const uint64_t w = (uint64_t)p[0] << 32 | (uint64_t)p[1] << 24 | (uint64_t)p[2] << 16 | (uint64_t)p[3] << 8 | p[4];
        return (uint32_t)(w >> (8 - (Position & 7)));
    }
    // Whether Peek32 may read: its five bytes lie within the limit.
    bool Has40() const { return Position + 40 <= Limit; }
    uint32_t Read(int n)
    {
        if (n > 0 && n <= 24 && Has40())
        {
            const uint32_t v = Peek32() >> (32 - n);
            Position += n;
            return v;
        }
        uint32_t v = 0;
        for (int i = 0; i < n; i++)
            v = v << 1 | Bit();
        return v;
    }
    // One Huffman code of tree; -1 for a code the table does not hold.
    int Decode(const HuffmanTree &tree)
    {
        int node = 0;
        if (Has40())
        {
            const HuffmanTree::Step step = tree.First[Peek32() >> 24];
            Position += step.Bits;
            if (step.Next == kTreeEmpty) return -1;
            if (step.Next <= 0) return -step.Next;
            node = step.Next;
        }
        for (;;)
        {
            const int next = tree.Child[node][Bit()];
            if (next == kTreeEmpty || Overrun) return -1;
            if (next <= 0) return -next;
            node = next;
        }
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
    return !r.Overrun;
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
// lines decoded (q is written up to there only), or -1 for data that does not decode.
int ReadSpectrum(BitReader &r, const Layer3ChannelSide &s, int64_t end, int32_t *q)
{
    const StartupTables &t = gTables; // built by DecodePacket
    const int bigEnd = s.BigValues * 2;
    int i = 0;
    for (int region = 0; region < 3; region++)
    {
        int regionEnd = region == 0 ? s.Region1Start : region == 1 ? s.Region2Start : bigEnd;
        if (regionEnd > bigEnd) regionEnd = bigEnd;
        const int select = s.TableSelect[region];
        const Layer3HuffmanTable &table = kLayer3Huffman[select];
        const HuffmanTree &tree = t.Trees[select];
        for (; i < regionEnd; i += 2)
        {
            if (table.Codes == nullptr)
            {
                // Table 0 codes zeros; 4 and 14 do not exist.
                if (select != 0) return -1;
                q[i] = q[i + 1] = 0;
                continue;
            }
            const int v = r.Decode(tree);
            if (v < 0) return -1;
            int x = v / table.Size, y = v % table.Size;
            if (table.EscapeBits && x == 15) x += (int)r.Read(table.EscapeBits);
            if (x && r.Bit()) x = -x;
            if (table.EscapeBits && y == 15) y += (int)r.Read(table.EscapeBits);
            if (y && r.Bit()) y = -y;
            q[i] = x;
            q[i + 1] = y;
        }
    }
    if (r.Overrun) return -1;
    // The quadruples, up to the end of the channel's bits; a quadruple that
    // runs past the end is not part of the data.
    const HuffmanTree &quads = t.Trees[32 + s.Count1Table];
    while (i + 4 <= L3_GRANULE_SAMPLES && r.Position < end)
    {
        const int v = r.Decode(quads);
        if (v < 0) return -1;
        int values[4] = {(v >> 3) & 1, (v >> 2) & 1, (v >> 1) & 1, v & 1};
        for (int k = 0; k < 4; k++)
            if (values[k] && r.Bit()) values[k] = -1;
        if (r.Overrun) return -1;
        if (r.Position > end) break;
        for (int k = 0; k < 4; k++)
            q[i + k] = values[k];
        i += 4;
    }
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
    if (whole < -126 || whole > 127)
    {
        for (int i = from; i < to; i++)
        {
            const float v = std::ldexp(gTables.Power43[q[i] < 0 ? -q[i] : q[i]] * quarter, whole);
            xr[i] = q[i] < 0 ? -v : v;
        }
        return;
    }
    const uint32_t bits = (uint32_t)(whole + 127) << 23;
    float power;
    std::memcpy(&power, &bits, sizeof(power));
    const float gain = quarter * power;
    for (int i = from; i < to; i++)
    {
        const float v = gTables.Power43[q[i] < 0 ? -q[i] : q[i]] * gain;
        xr[i] = q[i] < 0 ? -v : v;
    }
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

void JointStereo(const PacketFormat &f, const Layer3ChannelSide &right, const int32_t *scaleLong,
                 const int32_t (*scaleShort)[3], const int32_t *maxLong, const int32_t (*maxShort)[3], float *l,
                 float *r)
{
    const bool ms = (f.ModeExtension & 2) != 0;
    if (!(f.ModeExtension & 1))
    {
        if (ms) MidSide(l, r, 0, L3_GRANULE_SAMPLES);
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

void AliasReduce(float *xr, int boundaries)
{
    const StartupTables &t = gTables; // built by DecodePacket
    for (int sb = 1; sb <= boundaries; sb++)
    {
        float *lower = xr + 18 * sb - 1;
        float *upper = xr + 18 * sb;
        for (int i = 0; i < 8; i++)
        {
            const float a = lower[-i], b = upper[i];
            lower[-i] = a * t.AliasCs[i] - b * t.AliasCa[i];
            upper[i] = b * t.AliasCs[i] + a * t.AliasCa[i];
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

// A long block's 36 IMDCT outputs y windowed and overlapped: its 18 time samples.
void WindowLong(float *y, int blockType, float *overlap, float *out)
{
    const float *window = gTables.LongWindows[blockType];
    for (int i = 0; i < 36; i++)
        y[i] *= window[i];
    for (int i = 0; i < 18; i++)
    {
        out[i] = y[i] + overlap[i];
        overlap[i] = y[i + 18];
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
            out[i] = overlap[i];
            overlap[i] = 0.0f;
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
        out[i] = y[i] + overlap[i];
        overlap[i] = y[i + 18];
    }
}

void Synthesise(float *v, int32_t *offset, const float (*subbands)[32], float *pcm)
{
    const StartupTables &t = gTables; // built by DecodePacket
    for (int slot = 0; slot < 18; slot++)
    {
        *offset = (*offset - 64) & 1023;
        float *vv = v + *offset;
        const float *s = subbands[slot];
        // V[i] = sum over k of cos((16 + i)(2k + 1) pi / 64) s[k]: the 64
        // rows fold onto 32 cosine sums c[m] by the cosine's symmetries.
        float c[32];
        Layer3Dct32(s, c);
        for (int i = 0; i < 16; i++)
            vv[i] = c[i + 16];
        vv[16] = 0.0f;
        for (int i = 17; i <= 48; i++)
            vv[i] = -c[48 - i];
        for (int i = 49; i < 64; i++)
            vv[i] = -c[i - 48];
        // Each run of 32 window taps meets 32 neighbouring entries of v
        // (the offset is a multiple of 64), so the sums go 32 at a time.
        __m128 sum[8];
        for (int j = 0; j < 8; j++)
            sum[j] = _mm_setzero_ps();
        for (int i = 0; i < 8; i++)
        {
            const float *even = v + ((*offset + 128 * i) & 1023);
            const float *odd = v + ((*offset + 128 * i + 96) & 1023);
            const float *w = t.Window + 64 * i;
            for (int j = 0; j < 8; j++)
            {
                sum[j] = _mm_add_ps(sum[j], _mm_mul_ps(_mm_loadu_ps(even + 4 * j), _mm_loadu_ps(w + 4 * j)));
                sum[j] = _mm_add_ps(sum[j], _mm_mul_ps(_mm_loadu_ps(odd + 4 * j), _mm_loadu_ps(w + 32 + 4 * j)));
            }
        }
        for (int j = 0; j < 8; j++)
            _mm_storeu_ps(pcm + 32 * slot + 4 * j, sum[j]);
    }
}

} // namespace

void InitLayer3Tables()
{
    Tables();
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

    BitReader r{Data, (int64_t)BytesLeft * 8, 16, false};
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
        const int64_t start = r.Position;
        const int64_t end = start + s.Part23Length;
        if (end > r.Limit) return -1;
        if (f.Mpeg1)
            ReadScalesMpeg1(r, s, scfsi[ch], granule, ScaleLong[ch], ScaleShort[ch]);
        else
            ReadScalesMpeg2(r, side[ch], ch == 1 && (f.ModeExtension & 1), f, ScaleLong[ch], ScaleShort[ch], maxLong,
                            maxShort);
        if (r.Overrun || r.Position > end) return -1;
        lines[ch] = ReadSpectrum(r, s, end, quantised);
        if (lines[ch] < 0) return -1;
        r.Position = end;
        RequantiseChannel(side[ch], f, quantised, lines[ch], ScaleLong[ch], ScaleShort[ch], spectrum[ch]);
    }
    if (f.Channels == 2 && f.ModeExtension)
        JointStereo(f, side[1], ScaleLong[1], ScaleShort[1], maxLong, maxShort, spectrum[0], spectrum[1]);

    float subbands[18][32];
    for (int ch = 0; ch < f.Channels; ch++)
    {
        const Layer3ChannelSide &s = side[ch];
        float *xr = spectrum[ch];
        const bool isShort = s.WindowSwitching && s.BlockType == 2;
        if (isShort) Reorder(s, f, xr);
        if (!isShort)
            AliasReduce(xr, 31);
        else if (s.Mixed)
            AliasReduce(xr, 1);
        for (int group = 0; group < 32; group += 4)
        {
            int blockTypes[4];
            bool allLong = true, anySound = false;
            for (int k = 0; k < 4; k++)
            {
                const int sb = group + k;
                blockTypes[k] = isShort && s.Mixed && sb < 2 ? 0 : s.WindowSwitching ? s.BlockType : 0;
                allLong = allLong && blockTypes[k] != 2;
                anySound = anySound || !Silent(xr + 18 * sb);
            }
            // Four long blocks with sound go through the IMDCT side by side.
            float y[4][36];
            if (allLong && anySound)
                Layer3Imdct36Four(xr + 18 * group, y[0]);
            for (int k = 0; k < 4; k++)
            {
                const int sb = group + k;
                float out[18];
                if (allLong && anySound && !Silent(xr + 18 * sb))
                    WindowLong(y[k], blockTypes[k], Overlap[ch] + 18 * sb, out);
                else
                    InverseTransform(xr + 18 * sb, blockTypes[k], Overlap[ch] + 18 * sb, out);
                for (int i = 0; i < 18; i++)
                    subbands[i][sb] = (sb & 1) && (i & 1) ? -out[i] : out[i];
            }
        }
        Synthesise(Synthesis[ch], &SynthesisOffset[ch], subbands, Output[ch]);
    }
    Channels = f.Channels;
    SampleRate = SampleRateOf(version, rateIndex);
    return (int)((r.Position + 7) >> 3);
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

/*
 * Encodes pictures macroblock by macroblock and rebuilds what the decoder will show as it goes.
 * Encode walks the picture in 16 x 16 steps; Macroblock looks for a motion vector in predicted
 * frames, codes its six blocks with IntraBlock, weighs each against the moved reference block and
 * emits the chosen form. The chosen pixels also go into mShown, which becomes mReference after a
 * frame that is kept. IntraBlock relies on the constructor having measured the decoder's transform
 * into mBasis and mGain.
 */
#include "tools/MadEncoder.h"

#include "medialib/movie/MadCodec.h"
#include "tools/MadStreamWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

YuvPicture YuvPicture::Make(int width, int height)
{
    YuvPicture p;
    p.Width = width;
    p.Height = height;
    // A 32 x 16 picture takes 512 + 2 * 128 = 768 bytes, all set to the middle value 128.
    p.Planes.assign((size_t)width * height + 2 * (size_t)(width / 2) * (height / 2), 128);
    return p;
}

// Pictures that differ in size or are empty give 0. One that is off by 1 in every byte has a mean
// square error of 1, about 48.1 dB.
double PictureSnr(const YuvPicture &a, const YuvPicture &b)
{
    if (a.Planes.size() != b.Planes.size() || a.Planes.empty())
        return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.Planes.size(); ++i)
    {
        const double d = (double)a.Planes[i] - (double)b.Planes[i];
        sum += d * d;
    }
    if (sum == 0.0)
        return 1000.0;
    const double mse = sum / (double)a.Planes.size();
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

namespace
{
int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Reads the block the decoder reads from bits and gives its output bytes.
void DecodeBlock(const MadBitWriter &bits, const int32_t dequant[64], uint8_t out[64])
{
    const std::vector<uint8_t> words = bits.Words();
    AV::MadBitReader reader;
    reader.Start(words.data(), words.data() + words.size());
    int32_t values[64];
    // The transform runs only when the reader returns true; otherwise the values are used as the
    // reader left them.
    if (AV::MadReadIntraBlock(&reader, dequant, values))
        AV::MadInverseTransform(values);
    for (int i = 0; i < 64; ++i)
        out[i] = AV::MadOutputByte(values[i]);
}

int64_t BlockError(const uint8_t *src, int pitch, const uint8_t out[64])
{
    int64_t sse = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
        {
            const int d = (int)src[r * pitch + c] - (int)out[8 * r + c];
            sse += d * d;
        }
    return sse;
}
} // namespace

MadEncoder::MadEncoder(int width, int height, int32_t duration, int8_t scale)
    : mWidth(width), mHeight(height), mDuration(duration), mScale(scale)
{
    AV::MadBuildDequant(scale, mDequant);
    mBasis.assign(64 * 64, 0.0);
    for (int p = 0; p < 64; ++p)
    {
        // Running the decoder's own transform on a single level at each position captures its
        // scaling, so IntraBlock can work backwards from it.
        int32_t values[64] = {};
        values[p] = mDequant[p];
        AV::MadInverseTransform(values);
        double g = 0.0;
        for (int i = 0; i < 64; ++i)
        {
            mBasis[p * 64 + i] = values[i] / 65536.0;
            g += mBasis[p * 64 + i] * mBasis[p * 64 + i];
        }
        mGain[p] = g;
    }
    mReference = YuvPicture::Make(width, height);
    mShown = YuvPicture::Make(width, height);
}

void MadEncoder::IntraBlock(const uint8_t *src, int pitch, MadBitWriter &bits, uint8_t out[64]) const
{
    double c[64];
    double mean = 0.0;
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col)
        {
            c[8 * r + col] = (double)src[r * pitch + col] - 128.0;
            mean += c[8 * r + col];
        }
    mean /= 64.0;
    int levels[64] = {};
    bool anyAc = false;
    for (int p = 1; p < 64; ++p)
    {
        if (mGain[p] <= 0.0)
            continue;
        double dot = 0.0;
        for (int i = 0; i < 64; ++i)
            dot += c[i] * mBasis[p * 64 + i];
        // Projects the block onto this position's picture: a dot product of 90 over an energy of
        // 40 gives 2.25, so level 2. The limit of 511 fits the signed 10-bit level in
        // PutRunLevel's longest code.
        levels[p] = Clamp((int)std::lround(dot / mGain[p]), -511, 511);
        anyAc |= levels[p] != 0;
    }
    MadBitWriter block;
    // With no other level set, the DC is the plain mean: a flat block of 200 codes 72.
    if (!anyAc)
        block.PutDc(Clamp((int)std::lround(mean), -128, 127));
    else
    {
        double dot = 0.0;
        for (int i = 0; i < 64; ++i)
            dot += c[i] * mBasis[i];
        block.PutDc(Clamp((int)std::lround(mGain[0] > 0.0 ? dot / mGain[0] : mean), -128, 127));
        int run = 0;
        for (int index = 1; index < 64; ++index)
        {
            // Zeros ahead of a level in scan order become its run, so 3, 0, 0, -1 is coded as (0,
            // 3), (2, -1). Trailing zeros are left to the end-of-block code.
            const int level = levels[AV::kMadScan[index]];
            if (level == 0)
            {
                ++run;
                continue;
            }
            block.PutRunLevel(run, level);
            run = 0;
        }
    }
    block.PutEndOfBlock();
    // The block has a writer of its own because DecodeBlock reads from the writer's first bit.
    DecodeBlock(block, mDequant, out);
    bits.Append(block);
}

void MadEncoder::Macroblock(const YuvPicture &source, bool predicted, int x, int y, MadBitWriter &bits)
{
    const int w = mWidth, h = mHeight, cw = w / 2, ch = h / 2;
    const uint8_t *srcPlanes[3] = {source.Y(), source.U(), source.V()};
    const uint8_t *refPlanes[3] = {mReference.Y(), mReference.U(), mReference.V()};
    uint8_t *shownPlanes[3] = {mShown.Y(), mShown.U(), mShown.V()};

    int mx = 0, my = 0;
    if (predicted)
    {
        // A step search on the luma sum of differences, the macroblock kept inside the picture.
        auto cost = [&](int vx, int vy) -> int64_t {
            if (vx < -16 || vx > 16 || vy < -16 || vy > 16 || x + vx < 0 || y + vy < 0 || x + vx + 16 > w ||
                y + vy + 16 > h)
                return INT64_MAX;
            int64_t sad = 0;
            for (int r = 0; r < 16; ++r)
                for (int col = 0; col < 16; ++col)
                    sad += std::abs((int)source.Y()[(y + r) * w + x + col] -
                                    (int)mReference.Y()[(y + vy + r) * w + x + vx + col]);
            return sad;
        };
        // Each round is centred on the best vector so far, and steps of 8, 4, 2 and 1 reach at
        // most 15 from the start. Positions outside the picture cost INT64_MAX and cannot win.
        int64_t best = cost(0, 0);
        for (int step = 8; step >= 1; step /= 2)
        {
            int cx = mx, cy = my;
            for (int dy = -step; dy <= step; dy += step)
                for (int dx = -step; dx <= step; dx += step)
                {
                    const int64_t c = cost(cx + dx, cy + dy);
                    if (c < best)
                        best = c, mx = cx + dx, my = cy + dy;
                }
        }
    }

    MadBitWriter blockBits[6];
    int motion[6] = {};
    int map = 0;
    for (int b = 0; b < 6; ++b)
    {
        const bool chroma = b >= 4;
        // Blocks 0 to 3 are the luma quarters, 4 is U and 5 is V.
        const int plane = chroma ? b - 3 : 0;
        const int pitch = chroma ? cw : w;
        const int bx = chroma ? x / 2 : x + (b & 1) * 8;
        const int by = chroma ? y / 2 : y + (b >> 1) * 8;
        const uint8_t *src = srcPlanes[plane] + by * pitch + bx;
        uint8_t intra[64];
        IntraBlock(src, pitch, blockBits[b], intra);
        const int64_t intraError = BlockError(src, pitch, intra);
        uint8_t *shown = shownPlanes[plane] + by * pitch + bx;
        const uint8_t *chosen = intra;
        uint8_t moved[64];
        if (predicted)
        {
            // Chroma takes half the vector, rounded down, so -3 becomes -2. The clamps keep the 8
            // x 8 block inside the reference plane.
            const int rx = Clamp(bx + (chroma ? (mx >> 1) : mx), 0, (chroma ? cw : w) - 8);
            const int ry = Clamp(by + (chroma ? (my >> 1) : my), 0, (chroma ? ch : h) - 8);
            const uint8_t *ref = refPlanes[plane] + ry * pitch + rx;
            int diff = 0;
            for (int r = 0; r < 8; ++r)
                for (int col = 0; col < 8; ++col)
                    diff += (int)src[r * pitch + col] - (int)ref[r * pitch + col];
            // m counts brightness steps of 2, hence 64 pixels * 2 = 128: a source brighter by 10
            // on average gives 640 / 128 = 5, which adds 10 back.
            const int m = Clamp((int)std::lround(diff / 128.0), -16, 16);
            for (int r = 0; r < 8; ++r)
                for (int col = 0; col < 8; ++col)
                    moved[8 * r + col] = (uint8_t)Clamp(ref[r * pitch + col] + 2 * m, 0, 255);
            const int64_t movedError = BlockError(src, pitch, moved);
            // A moved block costs a few bits; an intra block pays for its bits in error.
            if ((double)movedError <= (double)intraError + 4.0 * (double)blockBits[b].BitCount())
            {
                map |= 1 << b;
                motion[b] = m;
                chosen = moved;
            }
        }
        for (int r = 0; r < 8; ++r)
            std::memcpy(shown + r * pitch, chosen + 8 * r, 8);
    }

    if (predicted)
    {
        // A 1 means all six blocks are predicted, 01 is followed by a 6-bit map, and 00 means
        // none, in which case no vector follows.
        if (map == 0x3F)
            bits.Put(1, 1);
        else if (map != 0)
            bits.Put(1, 2), bits.Put((uint32_t)map, 6);
        else
            bits.Put(0, 2);
        if (map != 0)
        {
            bits.PutMotion(mx);
            bits.PutMotion(my);
        }
    }
    // Block data comes after the map and vector, which is why the intra bits were held in
    // blockBits until now.
    for (int b = 0; b < 6; ++b)
    {
        if (map & (1 << b))
        {
            bits.PutMotion(motion[b]);
            ++mPredicted;
        }
        else
        {
            bits.Append(blockBits[b]);
            ++mIntra;
        }
    }
}

std::vector<uint8_t> MadEncoder::Encode(const YuvPicture &source, char kind)
{
    // A first frame asked for as 'e' thus becomes a key frame and is kept as the reference.
    if (kind != 'k' && !mHasReference)
        kind = 'k';
    const bool predicted = kind != 'k';
    mPredicted = mIntra = 0;
    MadBitWriter bits;
    // source must have the size given to the constructor, since its planes are indexed by mWidth
    // and mHeight.
    for (int y = 0; y < mHeight; y += 16)
        for (int x = 0; x < mWidth; x += 16)
            Macroblock(source, predicted, x, y, bits);
    if (kind != 'e')
    {
        mReference = mShown;
        mHasReference = true;
    }
    const char tag[4] = {'M', 'A', 'D', kind};
    return WriteMadFrameChunk(tag, mDuration, mWidth, mHeight, mScale, bits);
}

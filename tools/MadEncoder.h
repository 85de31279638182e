// The MAD encoder: makes "MADk" key frames, "MADm" predicted frames that
// become the reference and "MADe" predicted frames that are not kept, from
// planar YUV 4:2:0 pictures. Intra blocks go through a forward transform
// matched to the decoder's inverse transform and the frame's dequantisation
// table; predicted macroblocks take one motion vector found by a small search
// on the luma, and each of their blocks is either the moved reference block
// with a brightness step or an intra block, whichever is closer to the
// source. The encoder keeps the picture the decoder will show, so predicted
// frames are made against exactly what the decoder holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Y plane (width x height), then U and V planes (width/2 x height/2), rows without padding.
struct YuvPicture
{
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Planes;

    static YuvPicture Make(int width, int height);
    uint8_t *Y() { return Planes.data(); }
    uint8_t *U() { return Planes.data() + (size_t)Width * Height; }
    uint8_t *V() { return U() + (size_t)(Width / 2) * (Height / 2); }
    const uint8_t *Y() const { return Planes.data(); }
    const uint8_t *U() const { return Planes.data() + (size_t)Width * Height; }
    const uint8_t *V() const { return U() + (size_t)(Width / 2) * (Height / 2); }
};

// Peak signal-to-noise ratio of b against a over all three planes, in dB (1000 for equal pictures).
double PictureSnr(const YuvPicture &a, const YuvPicture &b);

class MadEncoder
{
public:
    // width and height multiples of 16; duration in milliseconds x 65536; scale 1..127.
    MadEncoder(int width, int height, int32_t duration, int8_t scale);

    // kind 'k', 'm' or 'e'; a predicted kind without a reference frame is made a key frame.
    std::vector<uint8_t> Encode(const YuvPicture &source, char kind);
    // The picture the decoder shows for the last frame encoded.
    const YuvPicture &Shown() const { return mShown; }

    // Blocks of the last frame: predicted from the reference, and intra.
    int PredictedBlocks() const { return mPredicted; }
    int IntraBlocks() const { return mIntra; }

private:
    void IntraBlock(const uint8_t *src, int pitch, class MadBitWriter &bits, uint8_t out[64]) const;
    void Macroblock(const YuvPicture &source, bool predicted, int x, int y, class MadBitWriter &bits);

    int mWidth, mHeight;
    int32_t mDuration;
    int8_t mScale;
    int32_t mDequant[64];
    // The decoder's picture for a level of 1 at each block position (pixels before the byte
    // conversion), and each picture's energy.
    std::vector<double> mBasis;
    double mGain[64];
    YuvPicture mReference;
    bool mHasReference = false;
    YuvPicture mShown;
    int mPredicted = 0, mIntra = 0;
};

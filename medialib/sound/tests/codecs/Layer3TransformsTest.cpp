// The fast filter-bank transforms against their defining sums, computed in
// double: for single lines (each basis function on its own, where a wrong
// twiddle, sign or output order shows at full size) and for random spectra
// on the 16-bit scale, every output within a small part of the input's size.
#include "medialib/sound/codecs/Layer3Transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

const double kPi = 3.14159265358979323846;

struct Transform
{
    const char *Name;
    int Inputs;
    int Outputs;
    void (*Fast)(const float *x, float *y);
    double (*Basis)(int i, int k); // the defining sum's coefficient of input k in output i
};

void Imdct12Packed(const float *x, float *y)
{
    // The inputs of one window, interleaved with two others that must not count.
    float interleaved[18];
    for (int k = 0; k < 6; k++)
    {
        interleaved[3 * k] = 1.0e4f;
        interleaved[3 * k + 1] = x[k];
        interleaved[3 * k + 2] = -3.0e4f;
    }
    Layer3Imdct12(interleaved + 1, 3, y);
}

// One subband of four side by side: the other three carry their own lines,
// which must not leak into it; each lane in turn is the one checked.
template <int lane> void Imdct36Lane(const float *x, float *y)
{
    float four[4][18];
    for (int s = 0; s < 4; s++)
        for (int k = 0; k < 18; k++)
            four[s][k] = s == lane ? x[k] : (float)(1000 * (s + 1) - 77 * k);
    float out[4][36];
    Layer3Imdct36Four(four[0], out[0]);
    float alone[36];
    Layer3Imdct36(x, alone);
    for (int i = 0; i < 36; i++)
        y[i] = out[lane][i] == alone[i] ? out[lane][i] : 1.0e9f; // side by side gives the same floats
}

const Transform kTransforms[] = {
    {"imdct36", 18, 36, Layer3Imdct36,
     [](int i, int k) { return std::cos(kPi / 72.0 * (2 * i + 19) * (2 * k + 1)); }},
    {"imdct36 lane 0", 18, 36, Imdct36Lane<0>,
     [](int i, int k) { return std::cos(kPi / 72.0 * (2 * i + 19) * (2 * k + 1)); }},
    {"imdct36 lane 3", 18, 36, Imdct36Lane<3>,
     [](int i, int k) { return std::cos(kPi / 72.0 * (2 * i + 19) * (2 * k + 1)); }},
    {"imdct12", 6, 12, Imdct12Packed, [](int i, int k) { return std::cos(kPi / 24.0 * (2 * i + 7) * (2 * k + 1)); }},
    {"dct32", 32, 32, Layer3Dct32, [](int i, int k) { return std::cos(i * (2 * k + 1) * kPi / 64.0); }},
};

// The largest difference from the defining sum, against the input's largest value.
double WorstError(const Transform &t, const std::vector<float> &x)
{
    std::vector<float> y((size_t)t.Outputs, 0.0f);
    t.Fast(x.data(), y.data());
    double worst = 0.0, scale = 0.0;
    for (float v : x)
        scale = std::max(scale, (double)std::fabs(v));
    for (int i = 0; i < t.Outputs; i++)
    {
        double sum = 0.0;
        for (int k = 0; k < t.Inputs; k++)
            sum += (double)x[(size_t)k] * t.Basis(i, k);
        worst = std::max(worst, std::fabs(sum - (double)y[(size_t)i]));
    }
    return worst / scale;
}

} // namespace

TEST(Layer3Transforms, EachLineAloneMatchesTheDefiningSum)
{
    InitLayer3Transforms();
    for (const Transform &t : kTransforms)
        for (int k = 0; k < t.Inputs; k++)
        {
            SCOPED_TRACE(std::string(t.Name) + " line " + std::to_string(k));
            std::vector<float> x((size_t)t.Inputs, 0.0f);
            x[(size_t)k] = 1.0f;
            EXPECT_LT(WorstError(t, x), 2e-6);
        }
}

TEST(Layer3Transforms, RandomSpectraMatchTheDefiningSum)
{
    std::mt19937 rng(91);
    std::uniform_real_distribution<float> value(-32768.0f, 32768.0f);
    for (const Transform &t : kTransforms)
        for (int run = 0; run < 200; run++)
        {
            SCOPED_TRACE(std::string(t.Name) + " run " + std::to_string(run));
            std::vector<float> x((size_t)t.Inputs);
            for (float &v : x)
                v = value(rng);
            // The sums reach some 32 times the input; float keeps 24 bits of that.
            EXPECT_LT(WorstError(t, x), 2e-5);
        }
}

// The side-by-side transforms give each lane the floats of its transform
// alone, whatever the other lanes hold: the 32-point DCT on 4 and 8 lanes
// (8 where the processor has AVX2), and the four-subband IMDCTs of long and
// short blocks with their windows, overlap and the odd subbands' sign changes.
TEST(Layer3Transforms, SideBySideLanesMatchTheTransformAlone)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-32768.0f, 32768.0f);
    const int stride = 24;
    for (int lanes : {4, 8})
    {
        if (lanes == 8 && !Layer3HasAvx2()) continue;
        for (int run = 0; run < 50; run++)
        {
            SCOPED_TRACE("dct32, " + std::to_string(lanes) + " lanes, run " + std::to_string(run));
            std::vector<float> s(32 * stride);
            for (float &v : s)
                v = value(rng);
            std::vector<float> c(32 * 8);
            if (lanes == 4)
                Layer3Dct32Four(s.data() + 3, stride, c.data());
            else
                Layer3Dct32Eight(s.data() + 3, stride, c.data());
            for (int j = 0; j < lanes; j++)
            {
                float line[32], alone[32];
                for (int k = 0; k < 32; k++)
                    line[k] = s[(size_t)(k * stride + 3 + j)];
                Layer3Dct32(line, alone);
                for (int m = 0; m < 32; m++)
                    ASSERT_EQ(c[(size_t)(m * lanes + j)], alone[m]) << "lane " << j << " output " << m;
            }
        }
    }
    for (int blockType : {0, 1, 3})
        for (int run = 0; run < 20; run++)
        {
            SCOPED_TRACE("imdct36 overlapped, block type " + std::to_string(blockType) + ", run " +
                         std::to_string(run));
            float x[4][18], window[36], overlap[72], before[72];
            for (auto &sub : x)
                for (float &v : sub)
                    v = value(rng);
            for (int i = 0; i < 36; i++)
                window[i] = blockType == 1 && i >= 30 ? 0.0f : std::fabs(value(rng)) / 32768.0f;
            for (int i = 0; i < 72; i++)
                before[i] = overlap[i] = value(rng);
            float out[4][stride];
            for (auto &sub : out)
                for (float &v : sub)
                    v = 1.0e9f;
            Layer3Imdct36FourOverlapped(x[0], window, overlap, out[0], stride);
            for (int s = 0; s < 4; s++)
            {
                float y[36];
                Layer3Imdct36(x[s], y);
                for (int i = 0; i < 18; i++)
                {
                    float sample = y[i] * window[i] + before[4 * i + s];
                    if ((s & 1) && (i & 1)) sample = -sample;
                    ASSERT_EQ(out[s][i], sample) << "subband " << s << " sample " << i;
                    ASSERT_EQ(overlap[4 * i + s], y[i + 18] * window[i + 18]) << "subband " << s << " overlap " << i;
                }
                for (int i = 18; i < stride; i++)
                    ASSERT_EQ(out[s][i], 0.0f) << "subband " << s << " padding " << i;
            }
        }
    for (int run = 0; run < 20; run++)
    {
        SCOPED_TRACE("imdct12 overlapped, run " + std::to_string(run));
        float x[4][18], window[12], overlap[72], before[72];
        for (auto &sub : x)
            for (float &v : sub)
                v = value(rng);
        for (float &w : window)
            w = std::fabs(value(rng)) / 32768.0f;
        for (int i = 0; i < 72; i++)
            before[i] = overlap[i] = value(rng);
        float out[4][stride];
        Layer3Imdct12FourOverlapped(x[0], window, overlap, out[0], stride);
        for (int s = 0; s < 4; s++)
        {
            // Each window alone, windowed and added at 6 + 6 w in turn.
            float y[36] = {};
            for (int w = 0; w < 3; w++)
            {
                float z[12];
                Layer3Imdct12(x[s] + w, 3, z);
                for (int i = 0; i < 12; i++)
                    y[6 + 6 * w + i] += z[i] * window[i];
            }
            for (int i = 0; i < 18; i++)
            {
                float sample = y[i] + before[4 * i + s];
                if ((s & 1) && (i & 1)) sample = -sample;
                ASSERT_EQ(out[s][i], sample) << "subband " << s << " sample " << i;
                ASSERT_EQ(overlap[4 * i + s], y[i + 18]) << "subband " << s << " overlap " << i;
            }
            for (int i = 18; i < stride; i++)
                ASSERT_EQ(out[s][i], 0.0f) << "subband " << s << " padding " << i;
        }
    }
}

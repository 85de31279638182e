// The speech decoder on hand-built streams: the two pulse codes, runs and
// escapes, the pitch part and its lag, the half-band forms, the predictor
// conversion, and patches in tagged streams.
#include "medialib/sound/codecs/SpeechCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Bits least significant first, as the decoder reads them.
struct Bits
{
    std::vector<uint8_t> Bytes;
    int Position = 0;

    void Put(uint32_t value, int n)
    {
        for (int i = 0; i < n; i++, Position++)
        {
            if ((Position >> 3) >= (int)Bytes.size()) Bytes.push_back(0);
            if ((value >> i) & 1) Bytes[Position >> 3] |= (uint8_t)(1 << (Position & 7));
        }
    }
    // A code written in reading order, e.g. "1101".
    void Code(const char *bits)
    {
        for (const char *c = bits; *c; c++)
            Put(*c == '1', 1);
    }
    void Align() { Position = (int)Bytes.size() * 8; }
    void Byte(uint8_t b)
    {
        Align();
        Bytes.push_back(b);
        Position += 8;
    }
};

// The stream header: gains 8 x 1.04^i with the given threshold field.
void Header(Bits &b, int halfBand, int thresholdField)
{
    b.Put(halfBand, 1);
    b.Put(thresholdField, 4);
    b.Put(0, 4);
    b.Put(0, 6);
}

// k1's index, then k2..k12 all 0.0 (so the synthesis passes the excitation
// through when k1 is 0.0 too).
void Coefficients(Bits &b, int k1)
{
    b.Put(k1, 6);
    for (int i = 0; i < 3; i++)
        b.Put(32, 6);
    for (int i = 0; i < 8; i++)
        b.Put(16, 5);
}

void Subframe(Bits &b, int lag, int pitch, int gain)
{
    b.Put(lag, 8);
    b.Put(pitch, 4);
    b.Put(gain, 6);
}

// count zero pulses of the variable-length code from the given state.
void Zeros(Bits &b, int *state, int count)
{
    while (count > 0)
    {
        if (count >= 7)
        {
            const int run = count < 70 ? count : 70;
            b.Code(*state ? "1111111" : "11111111");
            b.Put(run - 7, 6);
            count -= run;
        }
        else
        {
            b.Code("00");
            count--;
        }
        *state = 0;
    }
}

struct Decoded
{
    SpeechDecoder Decoder;
    std::vector<float> Out;
};

// Decodes frames of the stream (with its header) into 432 samples each.
void DecodeStream(Decoded &d, const Bits &b, int frames, bool patches = false)
{
    d.Decoder.Init(patches);
    ASSERT_EQ(d.Decoder.SetData(b.Bytes.data(), (int)b.Bytes.size(), frames * SPEECH_FRAME_SAMPLES, true), 0);
    d.Out.assign(frames * SPEECH_FRAME_SAMPLES, -1.0f);
    ASSERT_EQ(d.Decoder.Read(d.Out.data(), (int)d.Out.size()), frames * SPEECH_FRAME_SAMPLES);
}

const float kG = 8.0f; // gain index 0 with a base-gain field of 0

} // namespace

TEST(SpeechCodec, KOneIndexAtTheThresholdSelectsTheSimpleCode)
{
    // Threshold field 15: T = 17. The same first pulse bits "10" read -2 in
    // the simple code and +1 in the variable-length one.
    for (int k1 : {17, 16})
    {
        Bits b;
        Header(b, 0, 15);
        Coefficients(b, k1);
        for (int s = 0; s < 4; s++)
        {
            Subframe(b, 0, 0, 0);
            if (k1 == 17)
            {
                b.Code("10");
                for (int i = 1; i < 108; i++)
                    b.Code("0");
            }
            else
            {
                int state = 0;
                b.Code("10");
                Zeros(b, &state, 107);
            }
        }
        Decoded d;
        DecodeStream(d, b, 1);
        // The synthesis history starts at zero: the first output is the excitation.
        EXPECT_EQ(d.Out[0], k1 == 17 ? -2.0f * kG : kG) << k1;
        EXPECT_EQ(d.Decoder.Reader.BitsLeft(), (int)b.Bytes.size() * 8 - b.Position) << k1;
    }
}

TEST(SpeechCodec, VariableLengthCodesRunsAndEscapes)
{
    Bits b;
    Header(b, 0, 0); // T = 32: k1 index 0 (0.0) is below it
    Coefficients(b, 0);
    // Subframe 0: every code of state 0 and state 1 once, then an escape.
    Subframe(b, 0, 0, 0);
    const char *codes[] = {"00",    "01",      "10",     "1100", "101",      "1100",  "011",    "11101",
                           "11100", "1111100", "111101", "00",   "11111101", "010",   "1111101"};
    const int values[] = {0, -1, 1, -2, 2, -3, 1, 3, -4, -6, 5, 0, 6, -1, 5};
    for (const char *code : codes)
        b.Code(code);
    b.Code("1111110110"); // state 1: escape, ones 1 1, then 0, sign 0: -9
    b.Code("0");
    int state = 1;
    Zeros(b, &state, 108 - 16);
    // Subframe 1: an escape from state 0 with one more one, sign 1: +8; then
    // a zero run longer than the positions left, and subframe 2 starts on time.
    Subframe(b, 0, 0, 0);
    b.Code("11111110");
    b.Code("10");
    b.Code("1");
    b.Code("11111111");
    b.Put(63, 6); // 70 zeros
    b.Code("1111111");
    b.Put(63, 6); // 70 more, cut to 37
    Subframe(b, 0, 0, 0);
    b.Code("01");
    state = 0;
    Zeros(b, &state, 107);
    Subframe(b, 0, 0, 0);
    state = 0;
    Zeros(b, &state, 108);
    Decoded d;
    DecodeStream(d, b, 1);
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(d.Out[i], values[i] * kG) << i;
    EXPECT_EQ(d.Out[15], -9.0f * kG);
    EXPECT_EQ(d.Out[16], 0.0f);
    EXPECT_EQ(d.Out[108], 8.0f * kG);
    for (int i = 109; i < 216; i++)
        EXPECT_EQ(d.Out[i], 0.0f) << i;
    EXPECT_EQ(d.Out[216], -1.0f * kG);
}

TEST(SpeechCodec, EscapeOnesRunningToTheDataEndStop)
{
    Bits b;
    Header(b, 0, 0);
    Coefficients(b, 0);
    Subframe(b, 0, 0, 0);
    b.Code("11111110");
    while (b.Bytes.size() < 64)
        b.Put(1, 1);
    // The frame ends on zeros; the data is used up, so the second frame never comes.
    SpeechDecoder d;
    d.Init(false);
    ASSERT_EQ(d.SetData(b.Bytes.data(), (int)b.Bytes.size(), 864, true), 0);
    std::vector<float> out(864);
    EXPECT_EQ(d.Read(out.data(), 864), 432);
    EXPECT_TRUE(d.Reader.Exhausted());
    EXPECT_EQ(d.Read(out.data(), 864), 0);
}

TEST(SpeechCodec, PitchLagReadsThePastExcitation)
{
    Bits b;
    Header(b, 0, 0);
    // Frame 1: subframe 0 has +1, -1 at 0 and 1; subframe 1 repeats it at lag 0
    // with gain 1; the others repeat with gain 7/15 at lag 5.
    Coefficients(b, 0);
    int state = 0;
    Subframe(b, 0, 0, 0);
    b.Code("10");
    b.Code("01");
    Zeros(b, &state, 106);
    for (int s = 1; s < 4; s++)
    {
        Subframe(b, s == 1 ? 0 : 5, s == 1 ? 15 : 7, 0);
        state = 0;
        Zeros(b, &state, 108);
    }
    // Frame 2: a lag of 255 in subframe 0 reaches 39 samples before the history.
    Coefficients(b, 0);
    Subframe(b, 255, 15, 0);
    state = 0;
    Zeros(b, &state, 108);
    for (int s = 1; s < 4; s++)
    {
        Subframe(b, 0, 0, 0);
        state = 0;
        Zeros(b, &state, 108);
    }
    Decoded d;
    DecodeStream(d, b, 2);
    const float *e = d.Out.data();
    EXPECT_EQ(e[0], kG);
    EXPECT_EQ(e[1], -kG);
    EXPECT_EQ(e[108], kG);
    EXPECT_EQ(e[109], -kG);
    for (int n = 0; n < 108; n++)
        EXPECT_EQ(e[216 + n], (7.0f / 15.0f) * e[216 + n - 113]) << n;
    for (int n = 0; n < 108; n++)
        EXPECT_EQ(e[432 + n], n < 39 ? 0.0f : e[108 + n - 39]) << n;
}

TEST(SpeechCodec, HalfBandCodesEverySecondSample)
{
    Bits b;
    Header(b, 1, 0);
    Coefficients(b, 0);
    int state = 0;
    // Subframe 0: odd positions all +1, even ones zero.
    Subframe(b, 0, 0, 0);
    b.Put(1, 1);
    b.Put(1, 1);
    for (int i = 0; i < 54; i++)
        b.Code("10");
    // Subframe 1: even positions +1, odd ones G x 0 plus the pitch part (lag 0, gain 7/15).
    Subframe(b, 0, 7, 0);
    b.Put(0, 1);
    b.Put(1, 1);
    for (int i = 0; i < 54; i++)
        b.Code("10");
    // Subframe 2: one coded +1 at position 10, the others interpolated, G halved.
    Subframe(b, 0, 0, 0);
    b.Put(0, 1);
    b.Put(0, 1);
    Zeros(b, &state, 5);
    b.Code("10");
    state = 0;
    Zeros(b, &state, 48);
    Subframe(b, 0, 0, 0);
    b.Put(0, 1);
    b.Put(1, 1);
    state = 0;
    Zeros(b, &state, 54);
    Decoded d;
    DecodeStream(d, b, 1);
    const float *e = d.Out.data();
    const float p = 7.0f / 15.0f;
    for (int n = 0; n < 108; n++)
    {
        EXPECT_EQ(e[n], n & 1 ? kG : 0.0f) << n;
        EXPECT_EQ(e[108 + n], n & 1 ? p * kG : kG) << n;
    }
    const float h = kG * 0.5f;
    const float expected[16] = {0, 0, 0, 0, 0, 0.01803268f * h, 0, -0.11459156f * h, 0, 0.59738594f * h, h,
                                0.59738594f * h, 0, -0.11459156f * h, 0, 0.01803268f * h};
    for (int n = 0; n < 16; n++)
        EXPECT_FLOAT_EQ(e[216 + n], expected[n]) << n;
    EXPECT_EQ(e[216 + 17], 0.0f);
}

TEST(SpeechCodec, PredictorCoefficientsGiveTheLatticesResponse)
{
    const float k[SPEECH_ORDER] = {-0.9f, 0.6f, -0.3f, 0.25f, -0.2f, 0.1f, 0.05f, -0.1f, 0.2f, -0.05f, 0.0f, 0.07f};
    float a[SPEECH_ORDER];
    SpeechReflectionToPredictor(k, a);
    // The all-pole lattice run sample by sample on an impulse.
    float back[SPEECH_ORDER + 1] = {};
    float history[SPEECH_ORDER] = {};
    for (int n = 0; n < 40; n++)
    {
        float f = n == 0 ? 1.0f : 0.0f;
        for (int d = SPEECH_ORDER - 1; d >= 0; d--)
        {
            f -= k[d] * back[d];
            back[d + 1] = back[d] + k[d] * f;
        }
        back[0] = f;
        float direct = n == 0 ? 1.0f : 0.0f;
        for (int j = 0; j < SPEECH_ORDER; j++)
            direct += a[j] * history[j];
        std::memmove(history + 1, history, sizeof(float) * (SPEECH_ORDER - 1));
        history[0] = direct;
        EXPECT_NEAR(direct, f, 1e-4f) << n;
    }
}

TEST(SpeechCodec, TaggedStreamsApplyTheirPatchesWithinTheFrame)
{
    Bits b;
    b.Byte(SPEECH_PATCH_TAG);
    Header(b, 0, 0);
    Coefficients(b, 0);
    for (int s = 0; s < 4; s++)
    {
        Subframe(b, 0, 0, 0);
        int state = 0;
        b.Code("10");
        Zeros(b, &state, 107);
    }
    b.Align();
    // Start 430, count 4: two samples land in the frame, two fall outside it.
    for (int v : {430, 4, 1000, -2000, 3000, 4000})
    {
        b.Bytes.push_back((uint8_t)((uint16_t)v >> 8));
        b.Bytes.push_back((uint8_t)v);
    }
    b.Position = (int)b.Bytes.size() * 8;
    b.Byte(0x00); // the next frame: no patch
    Coefficients(b, 0);
    for (int s = 0; s < 4; s++)
    {
        Subframe(b, 0, 0, 0);
        int state = 0;
        b.Code("01");
        Zeros(b, &state, 107);
    }
    Decoded d;
    DecodeStream(d, b, 2, true);
    EXPECT_EQ(d.Out[0], kG);
    EXPECT_EQ(d.Out[324], kG);
    EXPECT_EQ(d.Out[430], 1000.0f);
    EXPECT_EQ(d.Out[431], -2000.0f);
    EXPECT_EQ(d.Out[432], -kG);
    EXPECT_EQ(d.Out[432 + 108], -kG);
}

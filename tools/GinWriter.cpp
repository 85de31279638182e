#include "tools/GinWriter.h"

#include "tools/ByteWriter.h"

#include <algorithm>
#include <cmath>

namespace
{

const float kC1[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
const float kC2[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};

// The 12-bit value of a block's first two samples (bits 4..15).
int FirstValue(float x)
{
    const long v = std::lround(std::clamp(x, -32768.0f, 32767.0f));
    return (int)(v >= 0 ? v / 16 : -((-v + 15) / 16));
}

// Encodes 30 samples with predictor p and shift s from the two decoded
// starters; the squared error, the codes in codes.
double TryBlock(const float *x, float d0, float d1, int p, int s, int *codes)
{
    const float scale = (float)(1 << (12 - s));
    float a = d1, b = d0;
    double error = 0.0;
    for (int i = 2; i < 32; i++)
    {
        const float predicted = kC1[p] * a + kC2[p] * b;
        int code = (int)std::lround((x[i] - predicted) / scale);
        code = std::clamp(code, -8, 7);
        const float decoded = kC1[p] * a + kC2[p] * b + (float)code * scale;
        error += (double)(x[i] - decoded) * (double)(x[i] - decoded);
        codes[i] = code;
        b = a;
        a = decoded;
    }
    return error;
}

// The mean of every whole engine cycle, drawn as a line through the cycles'
// middles (held flat before the first and after the last), taken from the
// samples.
void RemoveCycleMeanLine(const std::vector<int32_t> &cycles, std::vector<double> &x)
{
    std::vector<double> middles, means;
    for (size_t j = 0; j + 1 < cycles.size(); j++)
    {
        const size_t from = (size_t)cycles[j], to = std::min((size_t)cycles[j + 1], x.size());
        if (to <= from) continue;
        double sum = 0.0;
        for (size_t n = from; n < to; n++)
            sum += x[n];
        middles.push_back(0.5 * (double)(from + to - 1));
        means.push_back(sum / (double)(to - from));
    }
    if (means.empty()) return;
    size_t j = 0;
    for (size_t n = 0; n < x.size(); n++)
    {
        while (j + 1 < middles.size() && middles[j + 1] <= (double)n)
            j++;
        double level = means[j];
        if (j + 1 < middles.size() && (double)n > middles[j])
        {
            const double t = ((double)n - middles[j]) / (middles[j + 1] - middles[j]);
            level = means[j] + t * (means[j + 1] - means[j]);
        }
        x[n] -= level;
    }
}

// Takes away the level the firings build up: each ring starts from a push the
// same way, so the resonators sit above zero by an amount that grows with the
// firing rate, and sharply while they first fill. The cycles' mean line is
// taken away again and again, until every cycle the grain player plays is
// centred on zero and the line left between them bends smoothly.
void RemoveCycleMeans(const std::vector<int32_t> &cycles, std::vector<double> &x)
{
    for (int pass = 0; pass < 16; pass++)
        RemoveCycleMeanLine(cycles, x);
}

} // namespace

std::vector<uint8_t> EncodeGinBlocks(const std::vector<float> &samples)
{
    std::vector<uint8_t> out;
    const size_t blocks = (samples.size() + 31) / 32;
    for (size_t blk = 0; blk < blocks; blk++)
    {
        float x[32] = {};
        for (size_t i = 0; i < 32 && blk * 32 + i < samples.size(); i++)
            x[i] = samples[blk * 32 + i];
        const int q0 = FirstValue(x[0]);
        const int q1 = FirstValue(x[1]);
        int best[32] = {}, codes[32] = {};
        int bestP = 0, bestS = 12;
        double bestError = -1.0;
        for (int p = 0; p < 4; p++)
            for (int s = 0; s <= 12; s++)
            {
                const double e = TryBlock(x, (float)(q0 * 16), (float)(q1 * 16), p, s, codes);
                if (bestError < 0.0 || e < bestError)
                {
                    bestError = e;
                    bestP = p;
                    bestS = s;
                    std::copy(codes, codes + 32, best);
                }
            }
        out.push_back((uint8_t)(((q0 & 0xF) << 4) | bestP));
        out.push_back((uint8_t)((q0 >> 4) & 0xFF));
        out.push_back((uint8_t)(((q1 & 0xF) << 4) | bestS));
        out.push_back((uint8_t)((q1 >> 4) & 0xFF));
        for (int i = 2; i < 32; i += 2)
            out.push_back((uint8_t)(((best[i] & 0xF) << 4) | (best[i + 1] & 0xF)));
    }
    return out;
}

std::vector<uint8_t> BuildGinFile(const GinRecording &r)
{
    ByteWriter w;
    w.WriteBytes("Gnsu2", 5);
    w.WriteFill(0, 3);
    w.WriteF32(r.MinSpeed);
    w.WriteF32(r.MaxSpeed);
    w.WriteI32((int32_t)r.SpeedTable.size() - 1);
    w.WriteI32((int32_t)r.CycleTable.size() - 1);
    w.WriteI32((int32_t)r.Samples.size());
    w.WriteI32(r.SampleRate);
    for (int32_t e : r.SpeedTable)
        w.WriteI32(e);
    for (int32_t e : r.CycleTable)
        w.WriteI32(e);
    const std::vector<uint8_t> blocks = EncodeGinBlocks(r.Samples);
    w.WriteBytes(blocks.data(), blocks.size());
    return w.Bytes();
}

GinRecording SynthesizeEngineSweep(const EngineSweepParams &p)
{
    GinRecording r;
    r.SampleRate = p.SampleRate;
    r.MinSpeed = std::min(p.StartSpeed, p.EndSpeed);
    r.MaxSpeed = std::max(p.StartSpeed, p.EndSpeed);
    const int total = (int)std::lround(p.Seconds * (float)p.SampleRate);
    r.Samples.assign((size_t)total, 0.0f);

    // Two resonators: the body's ring and a low thump an octave and a half below.
    const double w1 = 2.0 * 3.14159265358979 * p.Resonance / p.SampleRate;
    const double w2 = w1 * 0.35;
    const double r1 = p.Damping, r2 = std::pow((double)p.Damping, 0.5);
    double y1[2] = {0.0, 0.0}, y2[2] = {0.0, 0.0};
    double phase = 0.0;  // engine cycles (two revolutions each)
    int firings = 0;
    uint32_t seed = p.Seed * 2654435761u + 12345u;
    r.CycleTable.push_back(0);
    std::vector<double> out((size_t)total);
    for (int n = 0; n < total; n++)
    {
        const double rpm = p.StartSpeed + (p.EndSpeed - p.StartSpeed) * (double)n / (double)total;
        const double next = phase + rpm / 120.0 / p.SampleRate;
        if (std::floor(next) > std::floor(phase)) r.CycleTable.push_back(n + 1 < total ? n + 1 : total);
        double impulse = 0.0;
        const int due = (int)std::floor(next * p.Cylinders);
        // Every cylinder fires alike, so the sound repeats at the firing rate
        // and at no slower one.
        for (; firings < due; firings++)
            impulse += 1.0;
        phase = next;
        seed = seed * 1664525u + 1013904223u;
        const double noise = ((double)(seed >> 8) / 8388608.0 - 1.0) * p.Noise;
        const double a = 2.0 * r1 * std::cos(w1) * y1[0] - r1 * r1 * y1[1] + impulse;
        const double b = 2.0 * r2 * std::cos(w2) * y2[0] - r2 * r2 * y2[1] + impulse;
        y1[1] = y1[0];
        y1[0] = a;
        y2[1] = y2[0];
        y2[0] = b;
        out[(size_t)n] = a + 0.6 * b * w2 / w1 + noise * std::fabs(a);
    }
    RemoveCycleMeans(r.CycleTable, out);
    double peak = 0.0;
    for (double v : out)
        peak = std::max(peak, std::fabs(v));
    const double gain = peak > 0.0 ? 20000.0 / peak : 0.0;
    for (int n = 0; n < total; n++)
        r.Samples[(size_t)n] = (float)(out[(size_t)n] * gain);

    // Speed step k: where the sweep reaches MinSpeed + k (Max - Min) / R.
    for (int k = 0; k <= p.SpeedSteps; k++)
    {
        const double speed = r.MinSpeed + (double)(r.MaxSpeed - r.MinSpeed) * k / p.SpeedSteps;
        const double t = (speed - p.StartSpeed) / (p.EndSpeed - p.StartSpeed);
        r.SpeedTable.push_back(std::clamp((int32_t)std::lround(t * total), 0, total - 1));
    }
    return r;
}

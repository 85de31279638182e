// The sound library's numeric kernels: processor features, the pitch stage
// with its interpolators, the accumulate kernel, the output conversion, the
// interleaver, the pan curve and the runtime table's kernel slots.

#include "medialib/sound/SoundKernels.h"

#include "medialib/sound/SoundLibrary.h"
#include "platform/Cpu.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
// Turns streams of float samples into 16-bit output and picks a plain or an SSE form of each inner
// loop. Stages pull from their upstream: PitchStagePull fetches input, runs the interpolator
// chosen at set-up and saves the last samples for its next call, while OutputStagePull ends the
// chain by converting to integers. The plain forms also finish the leftovers of the SSE forms, so
// both must keep the same formulas and position arithmetic. The processor features are read once
// and cached, and gSndRuntime holds replaceable routines for mixing, conversion, copying and
// memory.
#define SND_HAVE_SSE 1
#else
#define SND_HAVE_SSE 0
#endif

// ---------------------------------------------------------------------------
// Processor features

static uint32_t sFeatures;
// Stays 0 when the processor query fails or reports no MMX.
static int sMmx;
static bool sFeaturesRead;

// Queries the processor on the first call only. Each leaf is asked for after the highest supported
// leaf has been checked, and a failed query leaves just the base feature.
static void ReadFeatures()
{
    if (sFeaturesRead) return;
    sFeaturesRead = true;
    sFeatures = SND_FEATURE_BASE;
    uint32_t r[4];
    if (!PlatformCpuid(0, r) || r[0] < 1 || !PlatformCpuid(1, r)) return;
    // In leaf 1, EDX bit 25 reports SSE and bit 23 MMX.
    if ((r[3] >> 25) & 1) sFeatures |= SND_FEATURE_SSE;
    sMmx = (int)((r[3] >> 23) & 1);
    // The extended leaves have their own maximum, answered by 0x80000000; bit 31 of EDX in the
    // next leaf reports 3DNow!.
    if (PlatformCpuid(0x80000000u, r) && r[0] >= 0x80000001u && PlatformCpuid(0x80000001u, r) && ((r[3] >> 31) & 1))
        sFeatures |= SND_FEATURE_3DNOW;
}

uint32_t GetProcessorFeatures()
{
    ReadFeatures();
    // Without the SSE instructions compiled in, the SSE kernels are the plain ones.
    return SND_HAVE_SSE ? sFeatures : (sFeatures & ~(uint32_t)SND_FEATURE_SSE);
}

int GetMmxFlag()
{
    ReadFeatures();
    return sMmx;
}

// ---------------------------------------------------------------------------
// Interpolation

void InterpolateLinearPlain(const float *x, int k, uint32_t phase, uint32_t ratio, int count, float *out)
{
    // The ratio is 16.16 fixed point: input samples advanced per output sample. Whole and fraction
    // are stepped apart so that phase stays below 65536.
    const uint32_t whole = ratio >> 16;
    const uint32_t fraction = ratio & 0xFFFF;
    for (int i = 0; i < count; i++)
    {
        const float t = (float)phase * (1.0f / 65536.0f);
        out[i] = x[k] + (x[k + 1] - x[k]) * t;
        phase += fraction;
        // With ratio 0x18000 (1.5) and phase 0x8000 the sum is 0x10000, so k moves on by 1 + 1 = 2
        // and the phase becomes 0.
        k += (int)(whole + (phase >> 16));
        phase &= 0xFFFF;
    }
}

// Fits a cubic through four neighbours that passes exactly through x0 at t = 0 and x1 at t = 1. It
// reads from x[k - 1] to x[k + 2], so the caller must supply one sample before the position and
// two after it.
void InterpolateCubicPlain(const float *x, int k, uint32_t phase, uint32_t ratio, int count, float *out)
{
    const uint32_t whole = ratio >> 16;
    const uint32_t fraction = ratio & 0xFFFF;
    for (int i = 0; i < count; i++)
    {
        const float t = (float)phase * (1.0f / 65536.0f);
        const float xm = x[k - 1], x0 = x[k], x1 = x[k + 1], x2 = x[k + 2];
        out[i] = x0 + 0.5f * (x1 - xm) * t + (xm - 2.5f * x0 + 2.0f * x1 - 0.5f * x2) * t * t +
                 (0.5f * (x2 - xm) + 1.5f * (x0 - x1)) * t * t * t;
        phase += fraction;
        k += (int)(whole + (phase >> 16));
        phase &= 0xFFFF;
    }
}

#if SND_HAVE_SSE
// Four outputs a step: the read positions are worked out as 48.16 numbers,
// the fraction held as a 32-bit value scaled by 2^-32.
void InterpolateLinearSse(const float *x, int k, uint32_t phase, uint32_t ratio, int count, float *out)
{
    // Counts from k, which itself never moves. The 64 bits keep long runs from overflowing.
    uint64_t position = (uint64_t)phase;
    const __m128 scale = _mm_set1_ps(1.0f / 4294967296.0f);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        float a[4], b[4], t[4];
        for (int j = 0; j < 4; j++)
        {
            const uint64_t p = position + (uint64_t)ratio * (uint64_t)j;
            const int at = k + (int)(p >> 16);
            a[j] = x[at];
            b[j] = x[at + 1];
            // The shift drops the whole part and leaves the fraction in the top 16 bits: phase
            // 0x4000 becomes 0x40000000, and scaled by 2^-32 it gives 0.25. At most 16 bits are
            // significant, so the float is exact.
            t[j] = (float)(uint32_t)(p << 16);
        }
        const __m128 va = _mm_loadu_ps(a);
        const __m128 vt = _mm_mul_ps(_mm_loadu_ps(t), scale);
        _mm_storeu_ps(out + i, _mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b), va), vt)));
        position += (uint64_t)ratio * 4;
    }
    // One to three outputs remain; the position is split back into an index and a 16-bit phase for
    // the plain form.
    if (i < count)
        InterpolateLinearPlain(x, k + (int)(position >> 16), (uint32_t)(position & 0xFFFF), ratio, count - i, out + i);
}

void InterpolateCubicSse(const float *x, int k, uint32_t phase, uint32_t ratio, int count, float *out)
{
    uint64_t position = (uint64_t)phase;
    const __m128 half = _mm_set1_ps(0.5f), two = _mm_set1_ps(2.0f), twoHalf = _mm_set1_ps(2.5f),
                 oneHalf = _mm_set1_ps(1.5f), scale = _mm_set1_ps(1.0f / 65536.0f);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        float m[4], a[4], b[4], c[4], t[4];
        for (int j = 0; j < 4; j++)
        {
            const uint64_t p = position + (uint64_t)ratio * (uint64_t)j;
            const int at = k + (int)(p >> 16);
            m[j] = x[at - 1];
            a[j] = x[at];
            b[j] = x[at + 1];
            c[j] = x[at + 2];
            // Here the fraction stays in the low 16 bits, so the scale is 1/65536 instead of
            // 2^-32.
            t[j] = (float)(uint32_t)(p & 0xFFFF);
        }
        const __m128 xm = _mm_loadu_ps(m), x0 = _mm_loadu_ps(a), x1 = _mm_loadu_ps(b), x2 = _mm_loadu_ps(c);
        const __m128 vt = _mm_mul_ps(_mm_loadu_ps(t), scale);
        const __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(x1, xm));
        const __m128 c2 = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(xm, _mm_mul_ps(twoHalf, x0)), _mm_mul_ps(two, x1)),
                                     _mm_mul_ps(half, x2));
        const __m128 c3 = _mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(x2, xm)), _mm_mul_ps(oneHalf, _mm_sub_ps(x0, x1)));
        // Horner's form of x0 + c1 t + c2 t^2 + c3 t^3.
        const __m128 y = _mm_add_ps(x0, _mm_mul_ps(vt, _mm_add_ps(c1, _mm_mul_ps(vt, _mm_add_ps(c2, _mm_mul_ps(vt, c3))))));
        _mm_storeu_ps(out + i, y);
        position += (uint64_t)ratio * 4;
    }
    if (i < count)
        InterpolateCubicPlain(x, k + (int)(position >> 16), (uint32_t)(position & 0xFFFF), ratio, count - i, out + i);
}
#else
void InterpolateLinearSse(const float *x, int k, uint32_t phase, uint32_t ratio, int count, float *out)
{
    InterpolateLinearPlain(x, k, phase, ratio, count, out);
}
void InterpolateCubicSse(const float *x, int k, uint32_t phase, uint32_t ratio, int count, float *out)
{
    InterpolateCubicPlain(x, k, phase, ratio, count, out);
}
#endif

// ---------------------------------------------------------------------------
// Pitch stage

enum
{
    // The most new input samples one piece of a pull may consume.
    kScratchSamples = 4096,
};

// Ratio is read as well as written: a non-zero value set earlier survives, so the field must hold
// a defined value before this call.
void InitPitchStage(PitchStage *stage, uint32_t features, int cubic)
{
    stage->Head.Pull = PitchStagePull;
    stage->Head.Priority = SND_PITCH_PRIORITY;
    stage->Phase = 0;
    stage->Primed = 0;
    // Held as exactly 0 or 1, because the pull code uses it as the number of samples needed before
    // the read position.
    stage->Cubic = cubic ? 1 : 0;
    const bool sse = (features & SND_FEATURE_SSE) != 0;
    stage->Kernel = cubic ? (sse ? InterpolateCubicSse : InterpolateCubicPlain)
                          : (sse ? InterpolateLinearSse : InterpolateLinearPlain);
    std::memset(stage->History, 0, sizeof(stage->History));
    if (stage->Ratio == 0) stage->Ratio = SND_PITCH_UNITY;
}

void SetPitchRatio(PitchStage *stage, uint32_t ratio)
{
    stage->Ratio = ratio > (uint32_t)SND_PITCH_MAX_RATIO ? (uint32_t)SND_PITCH_MAX_RATIO : ratio;
}

// The exact rate: the samples pass through, with the look-ahead the history keeps.
static int PassThrough(PitchStage *s, SndStage *up, int count, float *output)
{
    // With c = 1 the history starts with the sample before the position, which must not be output
    // again; hence the copies start at History + c.
    const int c = s->Cubic;
    int result;
    if (!s->Primed)
    {
        // The first pull takes 4 - c extra samples as look-ahead. The output buffer therefore
        // needs room for count + 4 - c floats, not just count.
        result = up->Pull(up, count + 4 - c, output);
        s->Primed = 1;
    }
    else
    {
        std::memcpy(output, s->History + c, sizeof(float) * (size_t)(4 - c));
        // The samples kept last time form the start of this output, and the new ones follow
        // directly behind them.
        result = up->Pull(up, count, output + 4 - c);
    }
    if (result <= 0)
    {
        std::memset(s->History, 0, sizeof(s->History));
        return result;
    }
    // Keeps the samples from one before the next position (cubic) or from that position on
    // (linear), the same arrangement the interpolating path leaves.
    std::memcpy(s->History, output + count - c, sizeof(s->History));
    return 1;
}

// Produces count samples at the current ratio. Unity takes the copying path; otherwise each piece
// pulls just the input it will step over, interpolates, and carries the phase and history on.
// Without an upstream it writes silence and answers -1.
int PitchStagePull(SndStage *head, int count, float *output)
{
    PitchStage *s = (PitchStage *)head;
    SndStage *up = head->Upstream;
    if (up == nullptr || count <= 0)
    {
        if (count > 0) std::memset(output, 0, sizeof(float) * (size_t)count);
        return up == nullptr ? -1 : 1;
    }
    if (s->Ratio == SND_PITCH_UNITY) return PassThrough(s, up, count, output);

    const int c = s->Cubic;
    // A ratio of 0 would divide by zero below, so it counts as the smallest step.
    const uint64_t ratio = s->Ratio != 0 ? s->Ratio : 1;
    float scratch[kScratchSamples + 8];
    int done = 0;
    // A long pull goes in pieces whose input fits the scratch; the phase and
    // history carry the position between them as between two pulls.
    while (done < count)
    {
        // The largest n for which n * ratio + phase stays below 4097 * 65536, which limits m to
        // 4096. At ratio 0x20000 and phase 0 that is 2048 outputs, using exactly 4096 inputs.
        const uint64_t fit = ((uint64_t)(kScratchSamples + 1) * 65536 - 1 - s->Phase) / ratio;
        const int n = (int)((uint64_t)(count - done) < fit ? (uint64_t)(count - done) : fit);
        const uint64_t total = (uint64_t)n * ratio + s->Phase;
        // Whole input samples stepped over. It can be 0 at a low ratio, and a primed stage then
        // works from its history without pulling.
        const int m = (int)(total >> 16);
        int result = 1;
        if (s->Primed)
        {
            std::memcpy(scratch, s->History, sizeof(s->History));
            if (m > 0) result = up->Pull(up, m, scratch + 4);
        }
        else
        {
            // There is no sample before the very first one, so silence stands in for it.
            if (c) scratch[0] = 0.0f;
            result = up->Pull(up, m + 4 - c, scratch + c);
            s->Primed = 1;
        }
        if (m > 0 && result <= 0)
        {
            // Old samples must not be joined to whatever the upstream delivers after the
            // interruption.
            std::memset(s->History, 0, sizeof(s->History));
            return result;
        }
        s->Kernel(scratch, c, s->Phase, (uint32_t)ratio, n, output + done);
        s->Phase = (uint16_t)(total & 0xFFFF);
        // The samples from scratch[m] on sit around the next read position, so the next piece can
        // again start its kernel at index c.
        std::memcpy(s->History, scratch + m, sizeof(s->History));
        done += n;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Accumulate

void MixAccumulatePlain(int count, float gain, const float *input, float *mix)
{
    for (int i = count - 1; i >= 0; i--)
        mix[i] = mix[i] + gain * input[i];
}

#if SND_HAVE_SSE
void MixAccumulateSse(int count, float gain, const float *input, float *mix)
{
    int i = count;
    // The loads and stores below need 16-byte aligned addresses, so one unaligned buffer sends the
    // whole job to the plain form.
    if ((((uintptr_t)input | (uintptr_t)mix) & 15) != 0)
    {
        MixAccumulatePlain(count, gain, input, mix);
        return;
    }
    // Takes the odd samples off the top end, so the rest is a multiple of 16 starting at the
    // aligned base. For count 37 it handles 36 down to 32 and leaves two blocks of 16.
    while (i > 0 && (i & 15) != 0)
    {
        i--;
        mix[i] = mix[i] + gain * input[i];
    }
    const __m128 g = _mm_set1_ps(gain);
    while (i > 0)
    {
        i -= 16;
        for (int j = 12; j >= 0; j -= 4)
            _mm_store_ps(mix + i + j, _mm_add_ps(_mm_load_ps(mix + i + j), _mm_mul_ps(g, _mm_load_ps(input + i + j))));
    }
}
#else
void MixAccumulateSse(int count, float gain, const float *input, float *mix) { MixAccumulatePlain(count, gain, input, mix); }
#endif

void MixAccumulate(int count, float gain, const float *input, float *mix)
{
    (GetProcessorFeatures() & SND_FEATURE_SSE ? MixAccumulateSse : MixAccumulatePlain)(count, gain, input, mix);
}

// ---------------------------------------------------------------------------
// Output conversion. Adding 1.5 x 2^23 rounds a float to the nearest integer
// (ties to even) in its low mantissa bits. That holds only within +-2^22, so
// an overdriven mix is held at +-40000 first: it clips instead of wrapping.

static const float kRoundMagic = 12582912.0f;
// Lies beyond the 16-bit range on purpose of the later clamp: values between 32767 and 40000 still
// reach it and saturate there.
static const float kHoldLimit = 40000.0f;

void ConvertToPcm16Plain(int count, const float *input, int16_t *output)
{
    for (int i = 0; i < count; i++)
    {
        float x = input[i];
        // A NaN fails both comparisons and becomes -40000, which ends as -32768.
        x = x > kHoldLimit ? kHoldLimit : (x >= -kHoldLimit ? x : -kHoldLimit);
        const float y = x + kRoundMagic;
        int32_t bits;
        std::memcpy(&bits, &y, sizeof(bits));
        // 0x4B400000 is the bit pattern of kRoundMagic, so the difference is the rounded integer:
        // 2.5 gives 2 and 3.5 gives 4.
        int32_t v = bits - 0x4B400000;
        output[i] = (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
}

#if SND_HAVE_SSE
void ConvertToPcm16Sse(int count, const float *input, int16_t *output)
{
    const __m128 high = _mm_set1_ps(kHoldLimit), low = _mm_set1_ps(-kHoldLimit), magic = _mm_set1_ps(kRoundMagic);
    const __m128i bias = _mm_set1_epi32(0x4B400000);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        // max(x, low) answers low for a NaN, as the plain form does.
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(input + i), low), high);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(input + i + 4), low), high);
        const __m128i ia = _mm_sub_epi32(_mm_castps_si128(_mm_add_ps(a, magic)), bias);
        const __m128i ib = _mm_sub_epi32(_mm_castps_si128(_mm_add_ps(b, magic)), bias);
        // The pack saturates to the signed 16-bit range, doing the job of the plain form's final
        // clamp.
        _mm_storeu_si128((__m128i *)(output + i), _mm_packs_epi32(ia, ib));
    }
    ConvertToPcm16Plain(count - i, input + i, output + i);
}
#else
void ConvertToPcm16Sse(int count, const float *input, int16_t *output) { ConvertToPcm16Plain(count, input, output); }
#endif

// Pull stays null because this stage ends the chain: it is driven through OutputStagePull, which
// also needs the integer buffer.
void InitOutputStage(OutputStage *stage, uint32_t features, SndStage *upstream)
{
    stage->Head.Pull = nullptr;
    stage->Head.Destroy = nullptr;
    stage->Head.Upstream = upstream;
    stage->Head.Priority = 0;
    stage->Head.Channel = 0;
    stage->Convert = features & SND_FEATURE_SSE ? ConvertToPcm16Sse : ConvertToPcm16Plain;
}

// A missing upstream counts as silence and answers 1. Otherwise the upstream's result is passed
// on, and the buffer is converted whatever that result was.
int OutputStagePull(OutputStage *stage, int count, float *buffer, int16_t *output)
{
    SndStage *up = stage->Head.Upstream;
    int result = 1;
    if (up != nullptr) result = up->Pull(up, count, buffer);
    else std::memset(buffer, 0, sizeof(float) * (size_t)(count > 0 ? count : 0));
    stage->Convert(count, buffer, output);
    return result;
}

bool InterleaveChannels(int frames, int channels, const uint8_t *order, const int16_t *planar, int16_t *output)
{
    if (channels != 2 && channels != 4 && channels != 6) return false;
    for (int j = 0; j < channels; j++)
    {
        // order[j] names the planar channel that feeds output slot j. With 256 frames and order
        // {1, 0}, slot 0 reads from planar + 256.
        const int16_t *from = planar + (size_t)order[j] * (size_t)frames;
        int16_t *to = output + j;
        for (int f = 0; f < frames; f++)
            to[(size_t)f * channels] = from[f];
    }
    return true;
}

// ---------------------------------------------------------------------------
// Pan curve

int16_t PanCurveValue(int p)
{
    // Filled on the first call and kept for the later ones.
    static int16_t table[128];
    static bool built = false;
    if (!built)
    {
        const double pi = 3.14159265358979323846;
        for (int i = 0; i < 128; i++)
        {
            // Two quarter waves meet at the centre: entry 0 is -16384, entry 32 is -11585 and
            // entry 127 reaches 16383. The divisors differ because the upper half has only 63
            // steps.
            const double v = i <= 64 ? -16384.0 * std::cos(i * pi / 128.0) : 16383.0 * std::sin((i - 64) * pi / 126.0);
            table[i] = (int16_t)(int)v;
        }
        table[64] = 0;
        built = true;
    }
    return table[p < 0 ? 0 : p > 127 ? 127 : p];
}

// ---------------------------------------------------------------------------
// Runtime table

static void ConvertPcm16Default(int count, const int16_t *input, float *output)
{
    // No scaling is applied: 32767 becomes 32767.0, the range the output conversion expects back.
    for (int i = 0; i < count; i++)
        output[i] = (float)input[i];
}

static void CopyDefault(void *destination, const void *source, int bytes)
{
    // memmove allows the two ranges to overlap; a count of zero or less copies nothing.
    if (bytes > 0) std::memmove(destination, source, (size_t)bytes);
}

SndRuntimeTable gSndRuntime = {MixAccumulate, ConvertPcm16Default, CopyDefault, SndAlloc, SndFree};

void SetCopyRoutine(void (*copy)(void *, const void *, int)) { gSndRuntime.Copy = copy; }
// Change it together with the free routine: a block must go back to the allocator it came from,
// and SndFree ignores addresses it has no entry for.
void SetAllocRoutine(void *(*alloc)(int)) { gSndRuntime.Alloc = alloc; }
void SetFreeRoutine(void (*release)(void *)) { gSndRuntime.Free = release; }

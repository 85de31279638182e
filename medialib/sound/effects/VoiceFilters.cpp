/*
 * Runs a voice's filters over its sample blocks and supplies numeric helpers that the mixer and
 * the effect units share. A filter stage pulls a block from its upstream stage into the caller's
 * buffer and then filters that buffer in place. The voice setters create, retune or free a stage
 * in its slot but leave the Upstream links alone, so the caller has to relink the chain before the
 * next pull. DesignFilter has to fill the taps before ApplyFilter uses them, and neither clears
 * the history in S, so retuning continues from the samples already seen.
 */
#include "medialib/sound/effects/VoiceFilters.h"
#include "medialib/sound/SoundState.h"
#include "medialib/sound/effects/TimeStretch.h"

#include <cmath>
#include <cstring>

void OnePoleFilter(OnePoleState *state, int count, const float *input, float *output)
{
    float y = state->Y;
    for (int i = 0; i < count; i++)
    {
        y = state->Pole * y + state->Gain * input[i];
        output[i] = y;
    }
    state->Y = y;
}

static int PullOnePole(SndStage *stage, int count, float *output)
{
    OnePoleStage *s = (OnePoleStage *)stage;
    // The upstream result is handed on unchanged, so the mix frame still sees a negative value
    // (end) or 0 (no data).
    const int result = s->Head.Upstream != nullptr ? s->Head.Upstream->Pull(s->Head.Upstream, count, output) : -1;
    OnePoleFilter(&s->Filter, count, output, output);
    return result;
}

static int32_t OutputRate()
{
    const int32_t rate = gSnd.Params.Settable.OutputRate;
    return rate > 0 ? rate : 44100;
}

bool SetVoiceLowPass(SndVoiceStages *voice, float a)
{
    if (a >= 1.0f)
    {
        if (voice->LowPass != nullptr) gSndRuntime.Free(voice->LowPass);
        voice->LowPass = nullptr;
        return true;
    }
    if (voice->LowPass == nullptr)
    {
        OnePoleStage *s = (OnePoleStage *)gSndRuntime.Alloc((int)sizeof(OnePoleStage));
        if (s == nullptr) return false;
        std::memset(s, 0, sizeof(*s));
        s->Head.Pull = PullOnePole;
        s->Head.Priority = SND_LOWPASS_PRIORITY;
        voice->LowPass = &s->Head;
    }
    OnePoleStage *s = (OnePoleStage *)voice->LowPass;
    const float rate = (float)OutputRate();
    // Rounds the gain to a whole number of 1/rate steps: a = 0.12345 at 48000 gives 5926 / 48000 =
    // 0.123458. An existing stage keeps its last output Y.
    s->Filter.Gain = std::round(a * rate) / rate;
    s->Filter.Pole = 1.0f - s->Filter.Gain;
    return true;
}

namespace
{

// Head has to stay the first member, because the stage is passed around as an SndStage pointer and
// cast back.
struct HighPassStage
{
    SndStage Head;
    FilterDesign Design;
};

int PullHighPass(SndStage *stage, int count, float *output)
{
    HighPassStage *s = (HighPassStage *)stage;
    const int result = s->Head.Upstream != nullptr ? s->Head.Upstream->Pull(s->Head.Upstream, count, output) : -1;
    ApplyFilter(&s->Design, count, output, output);
    return result;
}

} // namespace

void SetHighPassStage(SndStage *stage, int32_t frequency256, int32_t rate256)
{
    HighPassStage *s = (HighPassStage *)stage;
    const float f1 = rate256 > 0 ? 2.0f * (float)frequency256 / (float)rate256 : 0.0f;
    s->Design.F1 = f1 < 0.0f ? 0.0f : f1;
    s->Design.F2 = 1.0f;
    DesignFilter(&s->Design, SND_FILTER_HIGHPASS);
}

bool SetVoiceHighPass(SndVoiceStages *voice, float value)
{
    // The negated comparison makes a NaN remove the stage too.
    if (!(value >= 1.0f))
    {
        if (voice->HighPass != nullptr) gSndRuntime.Free(voice->HighPass);
        voice->HighPass = nullptr;
        return true;
    }
    if (voice->HighPass == nullptr)
    {
        HighPassStage *s = (HighPassStage *)gSndRuntime.Alloc((int)sizeof(HighPassStage));
        if (s == nullptr) return false;
        std::memset(s, 0, sizeof(*s));
        s->Head.Pull = PullHighPass;
        s->Head.Priority = SND_HIGHPASS_PRIORITY;
        voice->HighPass = &s->Head;
    }
    const float value256 = value * 256.0f;
    // The clamp keeps the conversion to int32_t in range. The factor 256 is on both arguments and
    // cancels in the ratio.
    SetHighPassStage(voice->HighPass, value256 > 2.0e9f ? 2000000000 : (int32_t)value256, OutputRate() * 256);
    return true;
}

void SetVoiceStretchRate(SndVoiceStages *voice, int32_t rate)
{
    if (voice->TimeStretch != nullptr) ((TimeStretchStage *)voice->TimeStretch)->Rate = (float)rate / 4096.0f;
}

int32_t GetVoiceStagePosition(SndVoiceStages *voice)
{
    return voice->Position != nullptr && voice->Source != nullptr ? voice->Position(voice->Source) : -1;
}

void DesignFilter(FilterDesign *r, int type)
{
    const double pi = 3.14159265358979323846;
    if ((type == SND_FILTER_HIGHPASS || type == SND_FILTER_BANDPASS) && r->F1 > 0.8f) r->F1 = 0.8f;
    float ideal[5]; // h4, h3, h2, h1, h0
    for (int k = 1; k <= 4; k++)
    {
        double h;
        if (type == SND_FILTER_HIGHPASS)
            h = std::sin(pi * k * r->F1) / (pi * k);
        else if (type == SND_FILTER_BANDPASS)
            h = 2.0 * std::cos(pi * k * (r->F2 + r->F1) / 2.0) * std::sin(pi * k * (r->F2 - r->F1) / 2.0) / (pi * k);
        else
            h = std::sin(pi * k * r->F2) / (pi * k);
        ideal[4 - k] = (float)h;
    }
    ideal[4] = type == SND_FILTER_HIGHPASS ? r->F1 : type == SND_FILTER_BANDPASS ? r->F2 - r->F1 : r->F2;
    float sum = 0.0f;
    for (int i = 0; i < 5; i++)
    {
        // Hamming window: 0.08 at the outermost tap, 1.0 at the centre.
        const float w = (float)(0.54 - 0.46 * std::cos(i * pi / 4.0));
        r->H[i] = ideal[i] * w;
        if (type == SND_FILTER_HIGHPASS)
        {
            // The high-pass is a unit impulse minus the low-pass, so the taps are negated here and
            // the centre gets its 1 below. The alternating signs make sum measure the response at
            // the Nyquist frequency.
            r->H[i] = -r->H[i];
            sum += (i & 1) ? -r->H[i] : r->H[i];
        }
        else
            sum += r->H[i];
    }
    if (type == SND_FILTER_HIGHPASS)
    {
        r->H[4] += 1.0f;
        sum += 1.0f;
    }
    // Each outer tap acts on two samples and the centre on one, hence twice the sum less one
    // centre tap.
    const float gain = std::fabs(2.0f * sum - r->H[4]);
    if (gain > 0.0f)
        for (int i = 0; i < 5; i++)
            r->H[i] /= gain;
}

void ApplyFilter(FilterDesign *r, int count, const float *input, float *output)
{
    float *s = r->S;
    const float *h = r->H;
    for (int i = 0; i < count; i++)
    {
        const float x = input[i];
        // The input sample is read before the output is written, so both may be the same buffer.
        // The centre tap sits on S[3], which delays the signal by four samples.
        output[i] = h[0] * (x + s[7]) + h[1] * (s[0] + s[6]) + h[2] * (s[1] + s[5]) + h[3] * (s[2] + s[4]) + h[4] * s[3];
        std::memmove(s + 1, s, 7 * sizeof(float));
        s[0] = x;
    }
}

// Meant for |x| up to 1 and less exact towards the ends: x = -0.5 gives 0.70720, the true root
// being 0.70711.
float SqrtOnePlus(float x)
{
    const float x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x, x6 = x5 * x, x7 = x6 * x;
    return 1.0f + x / 2.0f - x2 / 8.0f + x3 / 16.0f - 5.0f * x4 / 128.0f + 7.0f * x5 / 256.0f - 21.0f * x6 / 1024.0f +
           33.0f * x7 / 2048.0f;
}

static bool IsPrime(int32_t n)
{
    if (n < 2) return false;
    for (int32_t d = 2; d * d <= n; d++)
        if (n % d == 0) return false;
    return true;
}

int32_t PrimeDelayLength(int32_t milliseconds, int32_t rate)
{
    // 50 ms at 48000 gives 50 * 3000 / 1000 = 150, the next prime is 151, and the result is 2416
    // samples. The floor of 3 makes 48 the shortest delay.
    int32_t n = (int32_t)((int64_t)milliseconds * (rate / 16) / 1000);
    if (n < 3) n = 3;
    while (!IsPrime(n))
        n++;
    return 16 * n;
}

bool GrowBuffer(void **buffer, int32_t *capacity, int32_t needed, int32_t elementSize)
{
    if (*capacity >= needed) return true;
    // Counted in 64 bits so that doubling cannot wrap before the size check. Capacity 100 with a
    // need of 250 grows to 400.
    int64_t grown = *capacity == 0 ? needed : *capacity;
    while (grown < needed)
        grown *= 2;
    if (grown * elementSize > 0x7FFFFFFF) return false;
    void *block = gSndRuntime.Alloc((int)(grown * elementSize));
    if (block == nullptr) return false;
    if (*buffer != nullptr)
    {
        std::memcpy(block, *buffer, (size_t)*capacity * (size_t)elementSize);
        gSndRuntime.Free(*buffer);
    }
    *buffer = block;
    *capacity = (int32_t)grown;
    return true;
}

int FindVoiceIndex(int32_t handle)
{
    if (gSnd.VoiceTable == nullptr) return -1;
    for (int i = 0; i < gSnd.VoiceTableSize; i++)
        if (gSnd.VoiceTable[i].Active && gSnd.VoiceTable[i].Handle == handle) return i;
    return -1;
}

int IsInvalidHandle(int32_t handle)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    return FindVoiceIndex(handle) < 0 ? 1 : 0;
}

/*
 * Decodes linear-predictive speech from a bounded bit range into float samples. SetData points the
 * reader at a block and, if asked, takes in the stream header; Read then hands out samples,
 * decoding another frame whenever the last one is used up. A frame gives target reflection
 * coefficients, then four subframes of excitation made from pulses and earlier excitation, which
 * an all-pole filter turns into output. Coefficients, filter history and past excitation carry
 * over between frames, so frames must be decoded in stream order. In tagged streams each frame may
 * be followed by samples that overwrite part of its output.
 */
#include "medialib/sound/codecs/SpeechCodec.h"

#include <cstring>

const float kSpeechTableA[64] = {
    0.0f,       -0.996776f, -0.990327f, -0.983879f, -0.977431f, -0.970982f, -0.964534f, -0.958085f,
    -0.951637f, -0.930754f, -0.90496f,  -0.879167f, -0.853373f, -0.827579f, -0.801786f, -0.775992f,
    -0.750198f, -0.724405f, -0.698611f, -0.670635f, -0.619048f, -0.56746f,  -0.515873f, -0.464286f,
    -0.412698f, -0.361111f, -0.309524f, -0.257937f, -0.206349f, -0.154762f, -0.103175f, -0.051587f,
    0.0f,       0.051587f,  0.103175f,  0.154762f,  0.206349f,  0.257937f,  0.309524f,  0.361111f,
    0.412698f,  0.464286f,  0.515873f,  0.56746f,   0.619048f,  0.670635f,  0.698611f,  0.724405f,
    0.750198f,  0.775992f,  0.801786f,  0.827579f,  0.853373f,  0.879167f,  0.90496f,   0.930754f,
    0.951637f,  0.958085f,  0.964534f,  0.970982f,  0.977431f,  0.983879f,  0.990327f,  0.996776f,
};

// Table A's entries 16..47.
const float kSpeechTableB[32] = {
    -0.750198f, -0.724405f, -0.698611f, -0.670635f, -0.619048f, -0.56746f,  -0.515873f, -0.464286f,
    -0.412698f, -0.361111f, -0.309524f, -0.257937f, -0.206349f, -0.154762f, -0.103175f, -0.051587f,
    0.0f,       0.051587f,  0.103175f,  0.154762f,  0.206349f,  0.257937f,  0.309524f,  0.361111f,
    0.412698f,  0.464286f,  0.515873f,  0.56746f,   0.619048f,  0.670635f,  0.698611f,  0.724405f,
};

// Null data or a size of zero or less gives an empty range, where Exhausted is true at once. The
// bytes are not copied and must stay in place while the reader is in use.
void SpeechBitReader::Start(const uint8_t *data, int bytes)
{
    Data = data;
    Bytes = data != nullptr && bytes > 0 ? bytes : 0;
    BitPosition = 0;
}

// The first bit read becomes bit 0 of the result: from the byte 0xB4 (binary 10110100), Read(3)
// gives 4 and a following Read(5) gives 22.
uint32_t SpeechBitReader::Read(int n)
{
    uint32_t value = 0;
    for (int i = 0; i < n; i++, BitPosition++)
        if (BitPosition < Bytes * 8) value |= (uint32_t)((Data[BitPosition >> 3] >> (BitPosition & 7)) & 1) << i;
    // Holding the position at the end keeps it from growing on repeated reads, and keeps the byte
    // offset FinishTaggedFrame derives from it inside the data.
    if (BitPosition > Bytes * 8) BitPosition = Bytes * 8;
    return value;
}

void SpeechReflectionToPredictor(const float k[SPEECH_ORDER], float a[SPEECH_ORDER])
{
    float s[SPEECH_ORDER];
    s[0] = 1.0f;
    for (int d = 1; d < SPEECH_ORDER; d++)
        s[d] = k[d - 1];
    float y[SPEECH_ORDER];
    for (int j = 0; j < SPEECH_ORDER; j++)
    {
        float acc = -s[11] * k[11];
        // The stages must run downwards: each writes s[d + 1] from s[d], which still has to hold
        // the previous sample's value.
        for (int d = 10; d >= 0; d--)
        {
            acc = acc - s[d] * k[d];
            s[d + 1] = s[d] + acc * k[d];
        }
        s[0] = acc;
        y[j] = acc;
    }
    // The response obeys y[j] = a[j] + sum of a[i] y[j - 1 - i] over i < j, so each coefficient
    // follows from those already found.
    for (int j = 0; j < SPEECH_ORDER; j++)
    {
        float sum = 0.0f;
        for (int i = 0; i < j; i++)
            sum += a[i] * y[j - 1 - i];
        a[j] = y[j] - sum;
    }
}

namespace
{

const float kInterpolation[3] = {0.59738594f, -0.11459156f, 0.01803268f}; // taps at 1, 3 and 5

// A sign bit: 1 gives +m, 0 gives -m.
int Signed(SpeechBitReader &r, int m) { return r.Read(1) ? m : -m; }

// Counts ones up to limit, consuming the zero that ends a shorter run.
int CountOnes(SpeechBitReader &r, int limit)
{
    int k = 0;
    // A run that reaches the limit has no closing zero, so the next bit already belongs to
    // whatever the caller reads next.
    while (k < limit && !r.Exhausted() && r.Read(1) == 1)
        k++;
    return k;
}

enum
{
    PULSE_VALUE,
    PULSE_ESCAPE,
    PULSE_RUN,
};

// One code of the variable-length pulse set of the given state.
int ReadPulseCode(SpeechBitReader &r, int state, int *value)
{
    // State 0 follows small pulses and spends two bits on 0, 1 and -1. A prefix of two ones opens
    // the larger values: 1, 1, 1, 0 and then a sign bit of 1 is k = 1, hence +3.
    if (state == 0)
    {
        const uint32_t first = r.Read(1), second = r.Read(1);
        if (!(first && second))
        {
            *value = first ? 1 : second ? -1 : 0;
            return PULSE_VALUE;
        }
        const int k = CountOnes(r, 6);
        if (k == 6) return PULSE_RUN;
        if (k == 5) return PULSE_ESCAPE;
        *value = Signed(r, k + 2);
        return PULSE_VALUE;
    }
    // State 1 follows a pulse beyond +-1. One to five ones give magnitudes 2 to 6, as in state 0,
    // so an escape starts at 7 in both states.
    const int k = CountOnes(r, 7);
    if (k == 7) return PULSE_RUN;
    if (k == 6) return PULSE_ESCAPE;
    if (k == 0)
    {
        *value = r.Read(1) ? Signed(r, 1) : 0;
        return PULSE_VALUE;
    }
    *value = Signed(r, k + 1);
    return PULSE_VALUE;
}

// count pulses of the variable-length code, written at the given stride.
void ReadHuffmanPulses(SpeechBitReader &r, float *pulses, int first, int stride, int count)
{
    int state = 0;
    int i = 0;
    while (i < count)
    {
        int value = 0;
        const int kind = ReadPulseCode(r, state, &value);
        if (kind == PULSE_RUN)
        {
            // A run covers 7 to 70 zeros and is clipped to the pulses still wanted, so it can't
            // write or count past the subframe.
            int run = (int)r.Read(6) + 7;
            if (run > count - i) run = count - i;
            i += run; // the positions are zero already
            state = 0;
            continue;
        }
        if (kind == PULSE_ESCAPE)
        {
            int m = 7;
            // Each further one raises the magnitude by 1. The Exhausted test ends the loop with
            // the data.
            while (!r.Exhausted() && r.Read(1) == 1)
                m++;
            value = Signed(r, m);
            state = 1;
        }
        else
            state = value >= -1 && value <= 1 ? 0 : 1;
        pulses[first + stride * i] = (float)value;
        i++;
    }
}

void ReadSimplePulses(SpeechBitReader &r, float *pulses, int first, int stride, int count)
{
    for (int i = 0; i < count; i++)
        if (r.Read(1)) pulses[first + stride * i] = r.Read(1) ? 2.0f : -2.0f;
}

// The uncoded positions of a half-band subframe from their coded neighbours.
void Interpolate(float *pulses, int phase)
{
    float coded[SPEECH_SUBFRAME_SAMPLES];
    std::memcpy(coded, pulses, sizeof(coded));
    // Phase 0 codes the even positions and phase 1 the odd ones, so the loop visits the others.
    // The taps lie at odd distances and so land only on coded positions; those outside the
    // subframe count as zero.
    for (int n = 1 - phase; n < SPEECH_SUBFRAME_SAMPLES; n += 2)
    {
        float sum = 0.0f;
        for (int t = 2; t >= 0; t--)
        {
            const int d = 2 * t + 1;
            const float before = n - d >= 0 ? coded[n - d] : 0.0f;
            const float after = n + d < SPEECH_SUBFRAME_SAMPLES ? coded[n + d] : 0.0f;
            sum += kInterpolation[t] * (before + after);
        }
        pulses[n] = sum;
    }
}

// Far beyond any sample of real data: a filter that runs away on hostile
// data (coefficients all near +-1 lose stability in float) is held here, so
// its output never turns into infinities and NaNs that would poison the mix.
const float kRunawayLimit = 1.0e9f;

// The synthesis filter over count excitation samples, the history newest first.
void Synthesise(float *history, const float a[SPEECH_ORDER], const float *input, float *output, int count)
{
    for (int n = 0; n < count; n++)
    {
        float y = input[n];
        for (int j = 0; j < SPEECH_ORDER; j++)
            y += a[j] * history[j];
        // The test is negated because every comparison with NaN is false; y > kRunawayLimit would
        // let NaN through into the history, and from there into all later samples.
        if (!(y <= kRunawayLimit)) y = kRunawayLimit; // NaN too
        if (y < -kRunawayLimit) y = -kRunawayLimit;
        std::memmove(history + 1, history, (SPEECH_ORDER - 1) * sizeof(float));
        history[0] = y;
        output[n] = y;
    }
}

} // namespace

void SpeechDecoder::Init(bool patchesEnabled)
{
    std::memset(this, 0, sizeof(*this));
    PatchesEnabled = patchesEnabled ? 1 : 0;
}

void SpeechDecoder::Stop()
{
    Budget = 0;
    OutputCount = 0;
}

// Reads the stream header: the half-band flag, the code threshold and the gains.
static void ReadStreamHeader(SpeechDecoder *d)
{
    d->HalfBand = (uint8_t)d->Reader.Read(1);
    // The threshold lies in 17 to 32, so k1 indices of 32 and above select the simple pulse code
    // in every stream.
    d->Threshold = 32 - (int)d->Reader.Read(4);
    const float g0 = (float)((d->Reader.Read(4) + 1) * 8);
    // The gains form a geometric series: with both fields zero it starts at 8 and grows by 1.04 a
    // step, giving 8, 8.32, 8.65 and so on.
    const float ratio = 1.04f + (float)d->Reader.Read(6) * 0.001f;
    d->Gains[0] = g0;
    for (int i = 1; i < SPEECH_GAINS; i++)
        d->Gains[i] = d->Gains[i - 1] * ratio;
    std::memset(d->Reflection, 0, sizeof(d->Reflection));
    std::memset(d->History, 0, sizeof(d->History));
    std::memset(d->Excitation, 0, sizeof(d->Excitation));
}

// With patches enabled, the byte at the reader's start is a frame's tag.
static void StartAfterTag(SpeechDecoder *d, const uint8_t *data, int bytes)
{
    if (d->PatchesEnabled && bytes > 0)
    {
        // PatchPending is written only when there is a tag byte to read, so callers clear it
        // beforehand.
        d->PatchPending = data[0] == SPEECH_PATCH_TAG;
        data++;
        bytes--;
    }
    d->Reader.Start(data, bytes);
}

int SpeechDecoder::SetData(const uint8_t *data, int bytes, int budget, bool header)
{
    // A running stream must use up its budget or be stopped before new data is taken. Without a
    // header, the gains, coefficients and histories stay as the previous block left them.
    if (data == nullptr || Budget > 0) return -1;
    PatchPending = 0;
    StartAfterTag(this, data, bytes);
    Header = header ? 1 : 0;
    if (header) ReadStreamHeader(this);
    Budget = budget > 0 ? budget : 0;
    OutputCount = 0;
    return 0;
}

// The mark keeps the reader's pointer, not the bytes, so the data must still be in place at
// Restore. Gains, filter memories, the samples in Output and Budget are not part of it.
SpeechReaderMark SpeechDecoder::Save() const { return {Reader, Header, PatchPending, OutputCount}; }

void SpeechDecoder::Restore(const SpeechReaderMark &mark)
{
    Reader = mark.Reader;
    Header = mark.Header;
    PatchPending = mark.PatchPending;
    OutputCount = mark.OutputCount;
}

bool SpeechDecoder::DecodeFrame()
{
    // Only a reader with no bits left at all ends the stream here; a frame that is cut short is
    // decoded with zeros for its missing bits.
    if (Reader.Exhausted()) return false;
    const int i1 = (int)Reader.Read(6);
    const bool huffman = i1 < Threshold;
    float target[SPEECH_ORDER];
    target[0] = kSpeechTableA[i1];
    for (int c = 1; c < 4; c++)
        target[c] = kSpeechTableA[Reader.Read(6)];
    for (int c = 4; c < SPEECH_ORDER; c++)
        target[c] = kSpeechTableB[Reader.Read(5)];
    float delta[SPEECH_ORDER];
    for (int c = 0; c < SPEECH_ORDER; c++)
        delta[c] = (target[c] - Reflection[c]) * 0.25f;

    for (int s = 0; s < 4; s++)
    {
        const int p = SPEECH_HISTORY + SPEECH_SUBFRAME_SAMPLES * s;
        const int lag = (int)Reader.Read(8);
        // The source starts 108 + lag samples back, so it ends before this subframe begins and
        // never reads samples still being written. In the first subframe p is 324, and a lag of
        // 255 gives q = -39.
        const int q = p - SPEECH_SUBFRAME_SAMPLES - lag;
        const float pitchGain = (float)Reader.Read(4) / 15.0f;
        float gain = Gains[Reader.Read(6)];
        int phase = 0, zero = 1;
        if (HalfBand)
        {
            phase = (int)Reader.Read(1);
            zero = (int)Reader.Read(1);
        }
        float pulses[SPEECH_SUBFRAME_SAMPLES] = {};
        const int stride = HalfBand ? 2 : 1;
        const int count = SPEECH_SUBFRAME_SAMPLES / stride;
        if (huffman)
            ReadHuffmanPulses(Reader, pulses, phase, stride, count);
        else
            ReadSimplePulses(Reader, pulses, phase, stride, count);
        // The taps add up to about 0.5 on each side, so a steady pulse level is filled in at about
        // its own height. That doubles the subframe's sum, which the halved gain offsets.
        if (HalfBand && !zero)
        {
            Interpolate(pulses, phase);
            gain *= 0.5f;
        }
        // A lag reaching before the history reads zeros there.
        for (int n = 0; n < SPEECH_SUBFRAME_SAMPLES; n++)
        {
            const float past = q + n >= 0 ? Excitation[q + n] : 0.0f;
            Excitation[p + n] = gain * pulses[n] + pitchGain * past;
        }
    }

    static const int kStepStart[5] = {0, 12, 24, 36, SPEECH_FRAME_SAMPLES};
    // The coefficients move a quarter of the way at samples 0, 12, 24 and 36: from 0 to a target
    // of 0.8 they pass 0.2, 0.4 and 0.6, and the last 396 samples use the target.
    for (int step = 0; step < 4; step++)
    {
        for (int c = 0; c < SPEECH_ORDER; c++)
            Reflection[c] += delta[c];
        // Copying the target drops the rounding of the four additions, so no drift builds up over
        // frames.
        if (step == 3) std::memcpy(Reflection, target, sizeof(Reflection));
        float a[SPEECH_ORDER];
        SpeechReflectionToPredictor(Reflection, a);
        const int from = kStepStart[step];
        Synthesise(History, a, Excitation + SPEECH_HISTORY + from, Output + from, kStepStart[step + 1] - from);
    }
    // The last 324 excitation samples become the history that the next frame's lags reach into.
    std::memmove(Excitation, Excitation + SPEECH_FRAME_SAMPLES, SPEECH_HISTORY * sizeof(float));
    OutputCount = SPEECH_FRAME_SAMPLES;
    return true;
}

static int BigEndian16(const uint8_t *at) { return (int16_t)(at[0] << 8 | at[1]); }

// After a frame of a tagged stream: the announced patch, then the next tag.
// The frame ends with the byte that holds its last bit; a patch is clipped
// to the frame and to the bytes that are there.
static void FinishTaggedFrame(SpeechDecoder *d)
{
    const uint8_t *data = d->Reader.Data;
    // Rounds up to whole bytes: 801 bits read means the frame took 101 bytes.
    const int used = (d->Reader.BitPosition + 7) / 8;
    int at = used;
    if (d->PatchPending && d->Reader.Bytes - at >= 4)
    {
        // A patch is a big-endian start and count, then that many signed 16-bit samples. It
        // changes Output only, not History or Excitation, so later frames are predicted from the
        // unpatched signal. Samples aimed past the frame are dropped, but their bytes are still
        // skipped.
        const int start = (data[at] << 8) | data[at + 1];
        const int count = (data[at + 2] << 8) | data[at + 3];
        at += 4;
        for (int i = 0; i < count && at + 2 <= d->Reader.Bytes; i++, at += 2)
            if (start + i < SPEECH_FRAME_SAMPLES) d->Output[start + i] = (float)BigEndian16(data + at);
    }
    else if (d->PatchPending)
        at = d->Reader.Bytes;
    if (at > d->Reader.Bytes) at = d->Reader.Bytes;
    d->PatchPending = 0;
    StartAfterTag(d, data + at, d->Reader.Bytes - at);
}

int SpeechDecoder::Read(float *output, int n)
{
    if (n > Budget) n = Budget;
    int delivered = 0;
    while (delivered < n)
    {
        if (OutputCount == 0)
        {
            if (!DecodeFrame())
            {
                // The subtraction below then brings the budget to zero, which lets SetData accept
                // a new block.
                Budget = delivered; // the data ended before the budget
                break;
            }
            if (PatchesEnabled) FinishTaggedFrame(this);
        }
        const int from = SPEECH_FRAME_SAMPLES - OutputCount;
        const int m = n - delivered < OutputCount ? n - delivered : OutputCount;
        std::memcpy(output + delivered, Output + from, (size_t)m * sizeof(float));
        OutputCount -= m;
        delivered += m;
    }
    Budget -= delivered;
    // What remains of the last frame is dropped: a budget of 1000 decodes three frames, 1296
    // samples, and discards 296.
    if (Budget <= 0)
    {
        Budget = 0;
        OutputCount = 0;
    }
    return delivered;
}

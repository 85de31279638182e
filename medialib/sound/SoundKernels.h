#pragma once
// The sound library's numeric kernels. Samples are 32-bit floats on the 16-bit
// scale. The pitch stage resamples a voice by a 16.16 ratio with linear or
// four-point interpolation; the accumulate kernel adds a scaled voice into a
// mix buffer; the output conversion rounds the mix to 16-bit samples with
// clipping; the interleaver lays planar channels out as output frames. Each
// kernel has a plain and an SSE form that agree within float rounding; the
// processor's features choose between them once, when a stage is made.

#include <cstdint>

enum
{
    SND_FEATURE_BASE = 1,   // always set
    SND_FEATURE_SSE = 2,
    SND_FEATURE_3DNOW = 4,
    SND_PITCH_UNITY = 0x10000,
    // The largest pitch ratio a stage takes (64 times the source rate); larger
    // ratios are held at it.
    SND_PITCH_MAX_RATIO = 0x400000,
    SND_PITCH_PRIORITY = 240,
};

// The processor feature word (computed once) and the MMX flag.
uint32_t GetProcessorFeatures();
int GetMmxFlag();

// The head every processing stage of a voice starts with. Pull delivers count
// samples into output and answers the samples delivered, 1 when the whole
// request was met, or 0 or less when the source is finished.
struct SndStage;
typedef int (*SndPullFunction)(SndStage *stage, int count, float *output);
typedef void (*SndDestroyFunction)(SndStage *stage);

struct SndStage
{
    SndPullFunction Pull;
    SndDestroyFunction Destroy;
    SndStage *Upstream;
    uint16_t Priority;
    uint8_t Channel;
};

typedef void (*SndInterpolateKernel)(const float *input, int position, uint32_t phase, uint32_t ratio, int count,
                                     float *output);

// The pitch stage. A caller's output buffer holds count + 4 samples: the
// exact-rate path writes its look-ahead after the delivered samples.
struct PitchStage
{
    SndStage Head;
    uint32_t Ratio;       // 16.16: 0x10000 plays at the source rate
    uint16_t Phase;       // fraction of the read position
    uint16_t Primed;      // 0 until the first pull
    uint16_t Cubic;       // 1: four-point interpolation (one sample kept before the read position)
    SndInterpolateKernel Kernel;
    float History[4];     // the input from the read position on (cubic: from one before it)
};

void InitPitchStage(PitchStage *stage, uint32_t features, int cubic);
void SetPitchRatio(PitchStage *stage, uint32_t ratio);
int PitchStagePull(SndStage *stage, int count, float *output);

// The interpolation kernels: count outputs from input[position] on (the
// samples before and after it are read as the form needs), phase the
// starting fraction and ratio the 16.16 step.
void InterpolateLinearPlain(const float *input, int position, uint32_t phase, uint32_t ratio, int count, float *output);
void InterpolateLinearSse(const float *input, int position, uint32_t phase, uint32_t ratio, int count, float *output);
void InterpolateCubicPlain(const float *input, int position, uint32_t phase, uint32_t ratio, int count, float *output);
void InterpolateCubicSse(const float *input, int position, uint32_t phase, uint32_t ratio, int count, float *output);

// mix[i] += gain * input[i] for i < count.
void MixAccumulatePlain(int count, float gain, const float *input, float *mix);
void MixAccumulateSse(int count, float gain, const float *input, float *mix);
void MixAccumulate(int count, float gain, const float *input, float *mix);

// Rounds each float to the nearest integer (ties to even) and clips it to
// -32768..32767.
void ConvertToPcm16Plain(int count, const float *input, int16_t *output);
void ConvertToPcm16Sse(int count, const float *input, int16_t *output);

// The last stage of a mix: pulls count floats from upstream into buffer and
// converts them into the 16-bit output.
struct OutputStage
{
    SndStage Head;
    void (*Convert)(int count, const float *input, int16_t *output);
};

void InitOutputStage(OutputStage *stage, uint32_t features, SndStage *upstream);
int OutputStagePull(OutputStage *stage, int count, float *buffer, int16_t *output);

// Interleaves 2, 4 or 6 planar channels of frames samples each (one after
// another in planar) into output frames: slot j of a frame takes the planar
// channel order[j]. Other channel counts write nothing and answer false.
bool InterleaveChannels(int frames, int channels, const uint8_t *order, const int16_t *planar, int16_t *output);

// The pan curve of the note start: p = 0..127 runs from -16384 through 0 at 64
// to 16383 along a quarter sine on each side.
int16_t PanCurveValue(int p);

// The runtime table's kernel slots: what the decoders and the mix frame call.
struct SndRuntimeTable
{
    void (*Accumulate)(int count, float gain, const float *input, float *mix);
    void (*ConvertPcm16)(int count, const int16_t *input, float *output);
    void (*Copy)(void *destination, const void *source, int bytes);
    void *(*Alloc)(int size);
    void (*Free)(void *pointer);
};

extern SndRuntimeTable gSndRuntime;

void SetCopyRoutine(void (*copy)(void *destination, const void *source, int bytes));
void SetAllocRoutine(void *(*alloc)(int size));
void SetFreeRoutine(void (*release)(void *pointer));

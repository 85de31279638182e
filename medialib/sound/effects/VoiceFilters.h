#pragma once
// A voice's optional filter stages and the numeric routines the voices and
// the library's effects share: the one-pole low-pass, the 9-tap linear-phase
// filter, a square-root series, prime delay lengths and work-buffer growth.

#include "medialib/sound/SoundKernels.h"
#include "medialib/sound/sources/SampleSource.h"

#include <cstdint>

enum
{
    SND_LOWPASS_PRIORITY = 40,
    SND_HIGHPASS_PRIORITY = 80,
    SND_STRETCH_PRIORITY = 200,
    SND_FILTER_LOWPASS = 2,
    SND_FILTER_HIGHPASS = 3,
    SND_FILTER_BANDPASS = 4,
};

// The fixed stage slots of a voice (null when absent) and its source's
// position function.
struct SndVoiceStages
{
    SndStage *LowPass;
    SndStage *HighPass;
    SndStage *TimeStretch;
    SndStage *Source;
    SndPositionFunction Position;
};

struct OnePoleState
{
    float Y;
    float Pole;   // 1 - a
    float Gain;   // a
};

struct OnePoleStage
{
    SndStage Head;
    OnePoleState Filter;
};

// y = pole * y + gain * x for each sample in order.
void OnePoleFilter(OnePoleState *state, int count, const float *input, float *output);

// a >= 1 removes the voice's low-pass stage; below 1 creates it when absent
// (its state cleared) and sets gain round(a R) / R, R the output rate.
// False when the stage could not be allocated.
bool SetVoiceLowPass(SndVoiceStages *voice, float a);
// value < 1 removes the voice's high-pass stage; otherwise creates it when
// absent and sets it up for a cut at value Hz (SetHighPassStage with value x
// 256 and the output rate x 256). False when it could not be allocated.
bool SetVoiceHighPass(SndVoiceStages *voice, float value);
// The 9-tap high-pass at frequency256 / 256 Hz for an output of rate256 / 256 Hz.
void SetHighPassStage(SndStage *stage, int32_t frequency256, int32_t rate256);
// The time-stretch stage's rate becomes rate / 4096.
void SetVoiceStretchRate(SndVoiceStages *voice, int32_t rate);
// The source's current sample number, or -1 without a position function.
int32_t GetVoiceStagePosition(SndVoiceStages *voice);

// A 9-tap symmetric filter: 8 state samples (S[0] newest) and the taps from
// the outermost H[0] = h4 to the centre H[4] = h0; the band edges are
// fractions of the Nyquist frequency.
struct FilterDesign
{
    float S[8];
    float H[5];
    float F1;
    float F2;
};

// Type 2 low-pass at F2, type 3 high-pass at F1, type 4 band-pass F1..F2.
void DesignFilter(FilterDesign *record, int type);
void ApplyFilter(FilterDesign *record, int count, const float *input, float *output);

// sqrt(1 + x) by its series to the x^7 term.
float SqrtOnePlus(float x);
// 16 times the smallest prime at or above max(3, ms * (rate / 16) / 1000).
int32_t PrimeDelayLength(int32_t milliseconds, int32_t rate);
// Grows *buffer (of *capacity elements) to hold needed elements: to the need
// from nothing, else by doubling; the contents move to a block of the
// library's allocator. False when the allocation failed (the buffer stays).
bool GrowBuffer(void **buffer, int32_t *capacity, int32_t needed, int32_t elementSize);

// The voice-table index of a playing voice's handle, or -1.
int FindVoiceIndex(int32_t handle);
// -10 before start-up, 1 for a handle no voice has, else 0.
int IsInvalidHandle(int32_t handle);

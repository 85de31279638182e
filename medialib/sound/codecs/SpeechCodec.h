#pragma once
// The linear-predictive speech decoder. A frame of 432 samples carries 12
// reflection coefficients and four subframes of 108 samples, each with a
// pitch lag and gain, an excitation gain and a pulse excitation (a
// state-dependent variable-length code, or a simple three-level code for
// quiet frames). Bits are read least significant first. Samples come out as
// floats on the 16-bit scale.

#include <cstdint>

enum
{
    SPEECH_FRAME_SAMPLES = 432,
    SPEECH_SUBFRAME_SAMPLES = 108,
    SPEECH_HISTORY = 324,
    SPEECH_ORDER = 12,
    SPEECH_GAINS = 64,
    SPEECH_PATCH_TAG = 0xEE,
};

// The reflection coefficient tables: 64 entries for k1..k4, 32 for k5..k12.
extern const float kSpeechTableA[64];
extern const float kSpeechTableB[32];

// Bits least significant first from a bounded byte range; past its end every
// bit reads 0 and Exhausted turns true.
struct SpeechBitReader
{
    const uint8_t *Data;
    int32_t Bytes;
    int32_t BitPosition;

    void Start(const uint8_t *data, int bytes);
    uint32_t Read(int n);   // n <= 8
    int32_t BitsLeft() const { return Bytes * 8 - BitPosition; }
    bool Exhausted() const { return BitPosition >= Bytes * 8; }
};

// Predictor coefficients a[0..11] of the all-pole filter whose lattice has
// the reflection coefficients k[0..11].
void SpeechReflectionToPredictor(const float k[SPEECH_ORDER], float a[SPEECH_ORDER]);

// The reader state a looping source saves at its start and restores at the loop.
struct SpeechReaderMark
{
    SpeechBitReader Reader;
    uint8_t Header;
    uint8_t PatchPending;
    int32_t OutputCount;
};

struct SpeechDecoder
{
    SpeechBitReader Reader;
    float Gains[SPEECH_GAINS];
    int32_t Threshold;          // T: k1 indices below it select the variable-length code
    uint8_t HalfBand;
    uint8_t Header;             // the stream starts with a header
    uint8_t PatchesEnabled;     // tag bytes before frames, patches after them
    uint8_t PatchPending;       // the current frame's tag announced a patch
    float Reflection[SPEECH_ORDER];
    float History[SPEECH_ORDER];    // the last synthesis outputs, newest first
    float Excitation[SPEECH_HISTORY + SPEECH_FRAME_SAMPLES];
    float Output[SPEECH_FRAME_SAMPLES];
    int32_t OutputCount;        // samples of Output not yet delivered
    int32_t Budget;

    // Clears the whole state; patchesEnabled when the source's format parameter is above 1.
    void Init(bool patchesEnabled);
    // -1 for null data or while a stream runs; with header, reads the stream
    // header and clears the coefficients and histories.
    int SetData(const uint8_t *data, int bytes, int budget, bool header);
    int Read(float *output, int n);
    void Stop();
    SpeechReaderMark Save() const;
    void Restore(const SpeechReaderMark &mark);
    // Decodes one frame into Output; false when no bits are left for it.
    bool DecodeFrame();
};

#pragma once
// The 4-bit block ADPCM decoder. A coded block of 15 bytes holds 28 samples:
// a header byte (filter in the high nibble, shift in the low one) and 28
// signed 4-bit codes, high nibble first. A block whose first byte is 0xEE is
// an uncompressed block of 61 bytes: the predictor's two history samples,
// then 28 samples as they are, all big-endian 16-bit. Samples come out as
// floats on the 16-bit scale, without rounding or clipping.

#include <cstdint>

enum
{
    ADPCM_BLOCK_SAMPLES = 28,
    ADPCM_CODED_BLOCK_BYTES = 15,
    ADPCM_RAW_BLOCK_BYTES = 61,
    ADPCM_RAW_BLOCK_MARK = 0xEE,
};

typedef void (*AdpcmBlockRoutine)(const uint8_t *block, float *prev1, float *prev2, float *output);

struct BlockAdpcmDecoder
{
    const uint8_t *Data;       // the next block
    int32_t BytesLeft;         // the bytes from Data on; a block past them ends the stream
    int32_t Budget;            // samples still to deliver
    float Prev1;               // the last two output samples
    float Prev2;
    float Buffer[ADPCM_BLOCK_SAMPLES];
    int32_t Buffered;          // samples of Buffer not yet delivered
    int32_t BufferPosition;
    AdpcmBlockRoutine DecodeBlock;

    // Clears the decoder and sets its block routine.
    void Init();
    // Starts a stream of count samples; -1 for null data or while a stream runs.
    int SetData(const uint8_t *data, int size, int count);
    void SetHistory(float prev1, float prev2);
    void GetHistory(float *prev1, float *prev2) const;
    // Delivers up to n samples (fewer at the end of the budget or the bytes).
    int Read(float *output, int n);
    // Ends the stream at once (the sources' restart at a loop).
    void Stop();
};

// The step of code c at shift s: c * 2^(12 - s), 0 for shifts 13..15.
float AdpcmStep(int shift, int code);
// The predictor coefficients of filter f; filters above 3 predict as filter 0.
void AdpcmFilter(int filter, float *c1, float *c2);

// One coded block into 28 samples, carrying the history. The recursion runs
// sample by sample, so one plain float form serves every processor.
void DecodeAdpcmBlockPlain(const uint8_t *block, float *prev1, float *prev2, float *output);

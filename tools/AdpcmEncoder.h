// The 4-bit block ADPCM encoder that the sound banks' ADPCM samples are made
// with: each block of 28 samples takes the filter and shift whose decoding
// (by the game's own decoder arithmetic) is closest to the input.
#pragma once

#include <cstdint>
#include <vector>

struct AdpcmEncoderState
{
    float Prev1 = 0.0f;   // the decoder's history after the blocks written so far
    float Prev2 = 0.0f;
};

// One coded block of 15 bytes for 28 samples; moves the history on.
void EncodeAdpcmBlock(const int16_t samples[28], AdpcmEncoderState *state, uint8_t out[15]);
// count samples as coded blocks (the last one padded with zeros).
std::vector<uint8_t> EncodeAdpcm(const int16_t *samples, int count, AdpcmEncoderState *state);
// An uncompressed block: the history it leaves and 28 samples as they are.
void AppendAdpcmRawBlock(std::vector<uint8_t> &out, int16_t prev1, int16_t prev2, const int16_t samples[28],
                         AdpcmEncoderState *state);

// Coded blocks in the 16-byte layout of the standard's four-predictor
// decoders (a flag byte after the header, codes low nibble first); empty
// when an uncompressed block is among them.
std::vector<uint8_t> RepackAdpcmAsPsx(const uint8_t *blocks, int bytes);
// A mono ".vag" file around 16-byte blocks.
std::vector<uint8_t> WrapVag(const std::vector<uint8_t> &psxBlocks, int sampleRate);

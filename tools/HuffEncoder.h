// The "HUFF" encoder: canonical Huffman codes of at most 16 bits over the bytes,
// an escape ("clue") symbol that codes runs of the last byte, literal escapes
// and the end, and optional first- or second-order delta filters.
#pragma once

#include "tools/ByteWriter.h"

#include <cstddef>
#include <cstdint>

enum HuffFilter
{
    HUFF_FILTER_NONE = 0,   // stream type 0x30FB
    HUFF_FILTER_DELTA = 1,  // 0x32FB: bytes are stored as differences
    HUFF_FILTER_DELTA2 = 2, // 0x34FB: differences of differences
};

struct HuffEncodeOptions
{
    HuffFilter Filter = HUFF_FILTER_NONE;
    bool WideSizes = false;       // 32-bit size fields (type bit 15); always for sizes over 24 bits
    bool ExtraSizeField = false;  // a skipped size field before the size (type bit 8)
    int Clue = -1;                // escape symbol, or -1 for the rarest byte
    int MinRun = 4;               // shortest repeat coded as a run; 0 codes no runs (runs are
                                  // split at 262139 bytes)
};

// Appends one "HUFF" version 1 block holding the data.
void EncodeHUFF(const uint8_t *data, size_t size, ByteWriter *out, const HuffEncodeOptions &options = {});

// The same coding as a bare bit stream (what follows the block header).
void EncodeHuffStream(const uint8_t *data, size_t size, ByteWriter *out, const HuffEncodeOptions &options = {});

#pragma once
// The fixed tables of MPEG audio Layer III decoding: the Huffman code tables
// of the spectral values, the scale-factor band edges per sampling frequency,
// the pre-emphasis table, the scale-factor bit widths and the synthesis
// window. Tables that follow from a formula are built by the decoder.

#include <cstdint>

enum
{
    L3_HUFFMAN_TABLES = 34,  // 0..31 for pairs, 32 and 33 for quadruples
    L3_LONG_BANDS = 22,
    L3_SHORT_BANDS = 13,
};

// One code table: size x size pairs (x major), the codes and their lengths.
// Tables 0, 4 and 14 have no codes; 16..23 share the codes of 16 and 24..31
// those of 24, with more escape bits.
struct Layer3HuffmanTable
{
    int Size;              // values per coordinate (0..Size-1)
    int EscapeBits;        // linbits: extra bits of a value of 15
    const uint16_t *Codes;
    const uint8_t *Lengths;
};

extern const Layer3HuffmanTable kLayer3Huffman[L3_HUFFMAN_TABLES];

// Band edges in spectral lines; long: 23 edges, short: 14 edges of one window.
// Index: 0..2 MPEG-1 (44.1, 48, 32 kHz), 3..5 MPEG-2 (22.05, 24, 16 kHz),
// 6..8 MPEG-2.5 (11.025, 12, 8 kHz).
extern const int16_t kLayer3LongBands[9][L3_LONG_BANDS + 1];
extern const int16_t kLayer3ShortBands[9][L3_SHORT_BANDS + 1];

extern const uint8_t kLayer3Pretab[L3_LONG_BANDS];
// MPEG-1 scalefac_compress to the two scale-factor widths.
extern const uint8_t kLayer3ScaleWidths[16][2];
// MPEG-2: scale factors per part, [table][block kind: long, short, mixed][part].
extern const uint8_t kLayer3PartBands[6][3][4];

// The first 257 coefficients of the 512-point synthesis window in units of
// 2^-16; the rest follow by symmetry (see Layer3SynthesisWindow).
extern const int32_t kLayer3SynthesisHalf[257];
// Coefficient i of the whole window, in units of 2^-16.
int32_t Layer3SynthesisWindow(int i);

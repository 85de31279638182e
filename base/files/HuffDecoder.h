// The "HUFF" block decoder: a canonical Huffman coding (codes up to 16 bits)
// read most significant bit first, with an escape symbol for runs, literal
// escapes and the end code, and optional first- or second-order delta filters.
#pragma once

#include <cstdint>

// Decodes the bit stream of a HUFF block (the data after the 16-byte header)
// into destination and returns the stream's own uncompressed size, or
// DECOMPRESS_ERROR when the stream is corrupt, ends early or does not fit.
int HuffDecode(const uint8_t *stream, int streamSize, uint8_t *destination, int destinationSize);

// Decodes a HUFF (version 1) block and returns the header's uncompressed size;
// 0 for another magic or version, DECOMPRESS_ERROR when the stream fails or
// does not produce exactly the header's size.
int DecompressHUFF(const void *block, int blockSize, void *destination, int destinationSize);

// The "COMP" block decoder: a byte-oriented LZ coding with 16 token flags per
// little-endian flag word and 12-bit distances, or stored data when the header's
// stored flag is 1.
#pragma once

// Decodes a COMP block (the version is not checked: callers test it with
// IsCompressedHeader first) and returns the number of bytes written; 0 for
// another magic, DECOMPRESS_ERROR for a corrupt block or one whose output would
// pass the header's uncompressed size or the destination.
int DecompressCOMP(const void *block, int blockSize, void *destination, int destinationSize);

// The "JDLZ" (version 2) block decoder: a byte-oriented LZ coding with two match
// kinds, near (distance 1..16, length 3..4098) and far (distance 17..2064,
// length 3..34), steered by two interleaved flag streams.
#pragma once

// Decodes a JDLZ block into destination and returns the header's uncompressed
// size; 0 for another magic or version, DECOMPRESS_ERROR for a block that is
// corrupt, truncated (fewer bytes than declared) or bigger than the destination.
int DecompressJDLZ(const void *block, int blockSize, void *destination, int destinationSize);

#pragma once
// Front-end package files as bundles carry them: fonts (chunk 0x30201), package trees, plain
// (0x30203) or compressed (0x30210), and movie records (0x39020). Each handler returns 0 for a
// chunk of another id and 1 when it took the chunk.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_FE_FONT = 0x30201;
const uint32_t BCHUNK_FE_PACKAGE = 0x30203;
const uint32_t BCHUNK_FE_PACKAGE_COMPRESSED = 0x30210;
const uint32_t BCHUNK_FE_MOVIE_RECORD = 0x39020;

int LoadFontChunk(bChunk *chunk);
int UnloadFontChunk(bChunk *chunk);
int LoadFEPackageChunk(bChunk *chunk);
int UnloadFEPackageChunk(bChunk *chunk);
int LoadMovieRecordChunk(bChunk *chunk);
int UnloadMovieRecordChunk(bChunk *chunk);

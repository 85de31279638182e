#pragma once
// The language-strings chunk (0x39000) of the language bundles: string count, character map,
// label table and string data.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_LANGUAGE = 0x39000;

struct LanguageChunk
{
    // False for a chunk of another id; true when the chunk was taken (or released).
    static int Load(bChunk *chunk);
    static int Unload(bChunk *chunk);
};

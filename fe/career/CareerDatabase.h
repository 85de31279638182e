// The career database: the read-only description of the career, one container
// chunk (0x80034A10) in the global data.
#pragma once

#include "base/files/bChunk.h"

#include <cstdint>

const uint32_t BCHUNK_CAREER_DATABASE = 0x80034A10u;

struct CareerDatabase
{
    // Chunk-table handlers of the career database; 0 for any other id.
    static int Load(bChunk *chunk);
    static int Unload(bChunk *chunk);
};

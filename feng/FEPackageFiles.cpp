#include "feng/FEPackageFiles.h"

#include "base/files/bChunk.h"

// STAND-IN: the chunks are taken as they are; the front-end package loader lists fonts,
// package entries and movie records.
int LoadFontChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_FE_FONT ? 1 : 0;
}

int UnloadFontChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_FE_FONT ? 1 : 0;
}

int LoadFEPackageChunk(bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    return id == BCHUNK_FE_PACKAGE || id == BCHUNK_FE_PACKAGE_COMPRESSED ? 1 : 0;
}

int UnloadFEPackageChunk(bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    return id == BCHUNK_FE_PACKAGE || id == BCHUNK_FE_PACKAGE_COMPRESSED ? 1 : 0;
}

int LoadMovieRecordChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_FE_MOVIE_RECORD ? 1 : 0;
}

int UnloadMovieRecordChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_FE_MOVIE_RECORD ? 1 : 0;
}

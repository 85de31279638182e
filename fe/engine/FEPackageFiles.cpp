#include "fe/engine/FEPackageFiles.h"

#include "base/files/bChunk.h"

// The chunks are taken as they are; fonts, package entries and movie records are not listed
// until the front-end package loader is in.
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

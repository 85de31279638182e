#include "feng/LanguageChunk.h"

#include "base/files/bChunk.h"

// STAND-IN: the chunk is taken as it is; the localised-text reader of its string table replaces it.
int LanguageChunk::Load(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_LANGUAGE ? 1 : 0;
}

int LanguageChunk::Unload(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_LANGUAGE ? 1 : 0;
}

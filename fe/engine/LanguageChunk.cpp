#include "fe/engine/LanguageChunk.h"

#include "base/files/bChunk.h"

// The chunk is taken as it is; the string table is not read until localised text is in.
int LanguageChunk::Load(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_LANGUAGE ? 1 : 0;
}

int LanguageChunk::Unload(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_LANGUAGE ? 1 : 0;
}

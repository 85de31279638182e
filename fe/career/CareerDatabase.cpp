#include "fe/career/CareerDatabase.h"

// The database's tables are read by the career screens; until they are in place
// the container is taken and released without reading it.
bool CareerDatabase::Load(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_CAREER_DATABASE;
}

bool CareerDatabase::Unload(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_CAREER_DATABASE;
}

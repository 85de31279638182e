/*
 * Gives the career loader a bare chunk header of size 0, unless a first database was already seen.
 */
#include "tools/CareerDatabaseRun.h"

#include "fe/career/CareerDatabase.h"

void PassFirstCareerDatabase()
{
    if (CareerDatabase::HasSeenFirst())
        return;
    alignas(16) uint8_t bytes[8] = {};
    bChunk *chunk = (bChunk *)bytes;
    chunk->SetID(BCHUNK_CAREER_DATABASE);
    chunk->SetSize(0);
    CareerDatabase::Load(chunk);
}

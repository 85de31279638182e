/*
 * Builds the pieces of a career database: a pool of zero-terminated names, aligned table chunks
 * and an empty database chunk.
 */
#include "tools/CareerDatabaseWriter.h"

#include "fe/career/CareerDatabase.h"
#include "tools/ChunkWriter.h"

#include <cstring>

uint16_t CareerStringPool::Add(const char *name)
{
    const size_t length = strlen(name);
    // Steps from string to string, so "TWO" is not found inside "ONETWO"; an existing name returns
    // its old offset.
    for (size_t at = 0; at + length < mBytes.size(); at += strlen(&mBytes[at]) + 1)
    {
        if (strcmp(&mBytes[at], name) == 0)
            return (uint16_t)at;
    }
    const size_t at = mBytes.size();
    mBytes.insert(mBytes.end(), name, name + length + 1);
    return (uint16_t)at;
}

void AddCareerTable(ChunkWriter &w, uint32_t id, const void *records, size_t size)
{
    w.AlignNextPayload(16);
    w.AddChunk(id, records, size);
}

void WriteEmptyCareerDatabase(ChunkWriter &w)
{
    w.BeginChunk(BCHUNK_CAREER_DATABASE);
    w.EndChunk();
}

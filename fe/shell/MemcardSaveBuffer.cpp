/*
 * Packs the profile into one flat buffer and reads it back, with a header that is checked before
 * the profile block is touched. Both directions take the expected length from
 * MemcardSaveBufferSize, so they agree on the layout.
 */
#include "fe/shell/MemcardSaveBuffer.h"

#include "cars/garage/ProfileDatabase.h"

#include <cstring>

// Joins the bytes one by one, so neither the processor's byte order nor the buffer's alignment
// matters. Version 269 is stored as 0D 01 00 00: 13 + 1 * 256.
static uint32_t ReadLE32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void WriteLE32(uint8_t *p, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(value >> (8 * i));
}

int MemcardSaveBufferSize()
{
    return (int)sizeof(MemcardSaveHeader) + ProfileDatabase::GetProfileBlobSize();
}

MemcardLoadResult MemcardLoadSaveBuffer(ProfileDatabase *database, const uint8_t *buffer, int size)
{
    const int expected = MemcardSaveBufferSize();
    // The size test stands before the header reads, so a short buffer is never read.
    if (database == nullptr || buffer == nullptr || size != expected ||
        ReadLE32(buffer) != MEMCARD_SAVE_VERSION || ReadLE32(buffer + 4) != (uint32_t)expected)
        return MEMCARD_LOAD_OLDER_VERSION;
    const int header = (int)sizeof(MemcardSaveHeader);
    return database->ReadProfileBlob(buffer + header, size - header) ? MEMCARD_LOAD_OK : MEMCARD_LOAD_REFUSED;
}

bool MemcardWriteSaveBuffer(const ProfileDatabase *database, uint8_t *buffer, int size)
{
    const int expected = MemcardSaveBufferSize();
    if (database == nullptr || buffer == nullptr || size < expected)
        return false;
    std::memset(buffer, 0, (size_t)expected);
    WriteLE32(buffer, MEMCARD_SAVE_VERSION);
    WriteLE32(buffer + 4, (uint32_t)expected);
    const int header = (int)sizeof(MemcardSaveHeader);
    database->WriteProfileBlob(buffer + header, expected - header);
    return true;
}

#pragma once
// The profile as a memory-card device keeps it: a 16-byte save header (version 269 and the
// buffer's size) followed by the profile block. A buffer of another version or size is an older
// save and is not loaded.
#include <cstdint>

struct ProfileDatabase;

struct MemcardSaveHeader
{
    uint32_t Version;
    uint32_t Size;       // the whole buffer, header included
    uint32_t Spare[2];
};
static_assert(sizeof(MemcardSaveHeader) == 16, "the memory-card save header is 16 bytes");
static_assert(__builtin_offsetof(MemcardSaveHeader, Size) == 4, "size at 4");

enum
{
    MEMCARD_SAVE_VERSION = 269,
};

// Header plus profile block.
int MemcardSaveBufferSize();

enum MemcardLoadResult
{
    MEMCARD_LOAD_OK = 0,
    MEMCARD_LOAD_OLDER_VERSION,   // another version or size: the save of an older game
    MEMCARD_LOAD_REFUSED,         // the header matched but the profile refused the block
};
// Reads a device's buffer into the database's profile when its header (read little-endian) gives
// this version and the expected size and the buffer is that long; anything else leaves the
// profile as it was.
MemcardLoadResult MemcardLoadSaveBuffer(ProfileDatabase *database, const uint8_t *buffer, int size);
// Writes the header and the profile block into a buffer of MemcardSaveBufferSize() bytes; false
// for a shorter one.
bool MemcardWriteSaveBuffer(const ProfileDatabase *database, uint8_t *buffer, int size);

#pragma once
// Streaming packs of textures and solids: a pack's header (its member table) is read once when
// the pack is opened; single members are then read on demand, shared by reference count and
// freed when released. All reads go through the queued reads and complete on the main thread.
// Compressed members are read into low memory and replaced by their unpacked copy.
//
// Pack file: the file's first chunk (a texture pack 0xB3300000 or a solid pack 0x80134000) has a
// first child, and the chunk after that child is the header: for textures the pack description
// 0xB3310000 (render/packs/TexturePack.h), for solids a solid list 0x80134001
// (render/packs/Solids.h). The streaming table holds one 24-byte entry per member, sorted by
// hash. A texture member is its texels, its palette (8-bit textures) and, ending at the
// entry's unpacked size, its TextureInfo record and platform record; a solid member is one
// solid chunk 0x80134010. A member stored compressed is one compressed block of its stored
// size that unpacks to its unpacked size.
#include "render/packs/Solids.h"
#include "render/packs/TexturePack.h"

#include <cstdint>

const uint32_t TEXTURE_PACK_CHUNK = BCHUNK_TEXTURE_PACK;
const uint32_t TEXTURE_PACK_DESCRIPTION_CHUNK = BCHUNK_TEXTURE_DESCRIPTION;
const uint32_t TEXTURE_PACK_HEADER_CHUNK = BCHUNK_TEXTURE_HEADER;
const uint32_t TEXTURE_PACK_INDEX_CHUNK = BCHUNK_TEXTURE_INDEX;
const uint32_t TEXTURE_PACK_STREAMING_TABLE_CHUNK = BCHUNK_TEXTURE_STREAMING_TABLE;
const uint32_t TEXTURE_PACK_RECORDS_CHUNK = BCHUNK_TEXTURE_RECORDS;
const uint32_t TEXTURE_PACK_PLATFORM_CHUNK = BCHUNK_TEXTURE_PLATFORM;
const uint32_t TEXTURE_PACK_PIXELS_CHUNK = BCHUNK_TEXTURE_PIXELS;
const uint32_t SOLID_PACK_CHUNK = BCHUNK_SOLID_PACK;
const uint32_t SOLID_LIST_CHUNK = BCHUNK_SOLID_LIST;
const uint32_t SOLID_LIST_HEADER_CHUNK = BCHUNK_SOLID_LIST_HEADER;
const uint32_t SOLID_LIST_INDEX_CHUNK = BCHUNK_SOLID_LIST_INDEX;
const uint32_t SOLID_LIST_STREAMING_TABLE_CHUNK = BCHUNK_SOLID_LIST_STREAMING;
const uint32_t SOLID_CHUNK = BCHUNK_SOLID;

enum
{
    STREAMING_PACK_TEXTURES = 1,
    STREAMING_PACK_SOLIDS = 2,
    STREAMING_PACK_FIRST_READ = 0x8000,
    STREAMING_MAX_PACKS = 64,
    STREAMING_MAX_REQUESTS = 64,
    STREAMING_MEMBER_ALIGNMENT = 128,
    STREAMING_ENTRY_COMPRESSED = 0x01,
    STREAMING_ENTRY_IN_FLIGHT = 0x10,
    STREAMING_ENTRY_RELEASE_WHEN_READ = 0x20,
    HIBERNATION_CAPACITY = 256,
    // A member that unpacks to more than this is refused with its pack's header.
    STREAMING_MAX_UNPACKED_SIZE = 32 << 20,
};

struct StreamingEntry
{
    uint32_t Hash;
    uint32_t FileOffset;
    uint32_t StoredSize;   // bytes read
    uint32_t UnpackedSize; // for a texture member also the end of its trailing records
    uint8_t Reserved;
    uint8_t Flags;         // STREAMING_ENTRY_*
    uint16_t RefCount;     // run time
    uint32_t Data;         // run time: the member's buffer (a 32-bit reference), 0 when not resident
};
static_assert(sizeof(StreamingEntry) == 24, "file layout");

typedef void (*eStreamingCallback)(void *argument);

// The streaming state: the request slots, "eStreamingPackSlotPool" and the
// hibernation pack (engine start-up; also made on first use).
void eInitStreamingPacks();

// Opening and closing packs: true when the pack is open or opening (the callback runs when its
// header is in; at once for a pack already open). False for a missing file or one of 64 bytes or
// less, a name of 128 characters or more, and a callback that cannot be kept because eight
// callers already wait for the pack's header.
bool eLoadStreamingTexturePack(const char *name, eStreamingCallback callback, void *argument, int pool);
bool eUnloadStreamingTexturePack(const char *name);
bool eLoadStreamingSolidPack(const char *name, eStreamingCallback callback, void *argument, int pool);
bool eUnloadStreamingSolidPack(const char *name);
bool eIsStreamingTexturePackOpen(const char *name);
bool eIsStreamingSolidPackOpen(const char *name);
// True while a pack of that name (any with null) has not read its header or has reads in flight.
bool eIsStreamingTexturePackBusy(const char *name);
bool eIsStreamingSolidPackBusy(const char *name);

// Loads listed members (unknown hashes are skipped) with buffers from the pool when it has room,
// else pool 0; reads go out by pack and by file offset, and the callback runs when all have
// arrived (before the call returns when all are resident). False, with no read and no
// callback, when every one of the 64 request slots is taken.
bool eLoadStreamingTextures(const uint32_t *hashes, int count, eStreamingCallback callback, void *argument,
                            int pool);
bool eLoadStreamingSolids(const uint32_t *hashes, int count, eStreamingCallback callback, void *argument,
                          int pool);
// Releases members (one reference each); the count given.
int eUnloadStreamingTextures(const uint32_t *hashes, int count);
int eUnloadStreamingSolids(const uint32_t *hashes, int count);
void eUnloadStreamingTexture(uint32_t hash);
// Releases every resident member of the named texture pack.
void eUnloadAllStreamingTextures(const char *name);

// Bytes of the listed members (not yet resident) that would not fit the pool.
int eGetStreamingTextureShortfall(const uint32_t *hashes, int count, int pool);
int eGetStreamingSolidShortfall(const uint32_t *hashes, int count, int pool);

// The file name of the open texture pack that holds a texture, null when none.
const char *eFindTexturePackOfTexture(uint32_t hash);
// Whether a solid pack of that file name is open; whether a solid member is resident.
bool eFindStreamingSolidPack(const char *name);
bool eIsStreamingSolidLoaded(uint32_t hash);
// The resident data of a solid member (the payload of its solid chunk), null when not loaded.
const void *eFindStreamingSolid(uint32_t hash);
// Whether every buffer of the pack (header, header bundle and resident members) lies inside
// [start, start + size).
bool eIsStreamingPackInMemoryRange(const char *name, const void *start, int size);

// Hibernation of solid packs: before a solid pack that will be opened again
// is unloaded, its resident members move to the permanent "HIBERNATING" pack
// (at most 256), so that the unload frees nothing and the solids stay loaded,
// findable and bound to their models; waking the reopened pack moves them
// back. Returns the number of members moved.
int eHibernateStreamingSolidPack(const char *name);
void eWakeStreamingSolidPack(const char *name);
// Drops a reference to a solid pack (as eUnloadStreamingSolidPack); when that closes the pack, its
// resident members are hibernated first, so the models bound to them (the cars' wheels and parts)
// keep their solids until they are released one by one.
bool eReleaseStreamingSolidPackKeepingMembers(const char *name);
int eCountHibernatingSolids();

// Counts for tests and statistics.
int eCountStreamingPacks();
int eCountResidentStreamingMembers();
int eCountStreamingReads();

#pragma once
// Streaming packs of textures and solids: a pack's header (its member table) is read once when
// the pack is opened; single members are then read on demand, shared by reference count and
// freed when released. All reads go through the queued reads and complete on the main thread.
//
// Pack file: the file's first chunk (a texture pack 0xB3300000 or a solid pack 0x80134000) has a
// first child, and the chunk after that child is the header: for textures the pack description
// 0xB3310000 (0x33310001 pack header, 0x33310002 name index of 8-byte entries, 0x33310003
// streaming table, 0x33310004 TextureInfo records, 0x33310005 32-byte platform records), for
// solids a solid list 0x80134001 (0x134002 list header with the solid count at +12, 0x134003
// index of 8-byte entries, 0x134004 streaming table). The streaming table holds one 24-byte
// entry per member, sorted by hash. A texture member is its texels, its palette (8-bit textures)
// and, ending at the entry's unpacked size, its TextureInfo record and platform record; a solid
// member is one solid chunk 0x80134010.
#include <cstdint>

const uint32_t TEXTURE_PACK_CHUNK = 0xB3300000;
const uint32_t TEXTURE_PACK_DESCRIPTION_CHUNK = 0xB3310000;
const uint32_t TEXTURE_PACK_HEADER_CHUNK = 0x33310001;
const uint32_t TEXTURE_PACK_INDEX_CHUNK = 0x33310002;
const uint32_t TEXTURE_PACK_STREAMING_TABLE_CHUNK = 0x33310003;
const uint32_t TEXTURE_PACK_RECORDS_CHUNK = 0x33310004;
const uint32_t TEXTURE_PACK_PLATFORM_CHUNK = 0x33310005;
const uint32_t TEXTURE_PACK_PIXELS_CHUNK = 0xB3320000;
const uint32_t SOLID_PACK_CHUNK = 0x80134000;
const uint32_t SOLID_LIST_CHUNK = 0x80134001;
const uint32_t SOLID_LIST_HEADER_CHUNK = 0x134002;
const uint32_t SOLID_LIST_INDEX_CHUNK = 0x134003;
const uint32_t SOLID_LIST_STREAMING_TABLE_CHUNK = 0x134004;
const uint32_t SOLID_CHUNK = 0x80134010;

enum
{
    STREAMING_PACK_TEXTURES = 1,
    STREAMING_PACK_SOLIDS = 2,
    STREAMING_PACK_FIRST_READ = 0x8000,
    STREAMING_MAX_PACKS = 64,
    STREAMING_MAX_REQUESTS = 64,
    STREAMING_ENTRY_COMPRESSED = 0x01,
};

struct StreamingEntry
{
    uint32_t Hash;
    uint32_t FileOffset;
    uint32_t StoredSize;
    uint32_t UnpackedSize; // for a texture member also the end of its trailing records
    uint8_t Reserved;
    uint8_t Flags;
    uint16_t RefCount;
    uint32_t Data;
};
static_assert(sizeof(StreamingEntry) == 24, "file layout");

typedef void (*eStreamingCallback)(void *argument);

// Opening and closing packs: true when the pack is open or opening (the callback runs when its
// header is in; at once for a pack already open). False for a missing or too small file, and for
// a callback that cannot be kept because eight callers already wait for the pack's header.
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
// else pool 0, and calls back when all have arrived. False when no request slot is free.
bool eLoadStreamingTextures(const uint32_t *hashes, int count, eStreamingCallback callback, void *argument,
                            int pool);
bool eLoadStreamingSolids(const uint32_t *hashes, int count, eStreamingCallback callback, void *argument,
                          int pool);
void eUnloadStreamingTextures(const uint32_t *hashes, int count);
void eUnloadStreamingSolids(const uint32_t *hashes, int count);

// Bytes of the listed members (not yet resident) that would not fit the pool.
int eGetStreamingTextureShortfall(const uint32_t *hashes, int count, int pool);
int eGetStreamingSolidShortfall(const uint32_t *hashes, int count, int pool);

// The file name of the open texture pack that holds a texture, null when none.
const char *eFindTexturePackOfTexture(uint32_t hash);
// Whether a solid pack of that file name is open; whether a solid is resident.
bool eFindStreamingSolidPack(const char *name);
bool eIsStreamingSolidLoaded(uint32_t hash);
// The resident data of a solid (the payload of its solid chunk), null when not loaded.
const void *eFindStreamingSolid(uint32_t hash);
// Whether every buffer of the pack (header and resident members) lies inside [start, start + size).
bool eIsStreamingPackInMemoryRange(const char *name, const void *start, int size);

// Counts for tests and statistics.
int eCountStreamingPacks();
int eCountResidentStreamingMembers();
int eCountStreamingReads();

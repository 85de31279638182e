#pragma once
// Streaming packs of textures and solids: a pack's header (its member table) is read once when
// the pack is opened; single members are then read on demand, shared by reference count and
// freed when released. All reads go through the queued reads and complete on the main thread.
//
// Pack file: a container chunk 0x80135000 whose first child 0x135200 is the header:
//   u32 version (1), u32 kind (1 textures, 2 solids), u32 member count, u32 reserved,
//   then one 24-byte streaming entry per member, sorted by hash:
//   u32 name hash, u32 file offset, u32 stored size, u32 unpacked size, u8 0, u8 flags,
//   u16 reference count (run time), u32 data (run time, 0 in the file).
// A texture member is its TextureInfo record (124 bytes), its palette (1024 bytes, 8-bit
// textures only) and its texels; a solid member is the solid's data, used as it is.
#include <cstdint>

const uint32_t STREAMING_PACK_CHUNK = 0x80135000;
const uint32_t STREAMING_PACK_HEADER_CHUNK = 0x135200;

enum
{
    STREAMING_PACK_TEXTURES = 1,
    STREAMING_PACK_SOLIDS = 2,
    STREAMING_PACK_FIRST_READ = 0x8000,
    STREAMING_MAX_PACKS = 64,
    STREAMING_MAX_REQUESTS = 64,
};

struct StreamingEntry
{
    uint32_t Hash;
    uint32_t FileOffset;
    uint32_t StoredSize;
    uint32_t UnpackedSize;
    uint8_t Reserved;
    uint8_t Flags;
    uint16_t RefCount;
    uint32_t Data;
};
static_assert(sizeof(StreamingEntry) == 24, "file layout");

typedef void (*eStreamingCallback)(void *argument);

// Opening and closing packs: true when the pack is open or opening (the callback runs when its
// header is in; at once for a pack already open). Null for a missing or too small file.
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
// The resident data of a solid, null when not loaded.
const void *eFindStreamingSolid(uint32_t hash);
// Whether every buffer of the pack (header and resident members) lies inside [start, start + size).
bool eIsStreamingPackInMemoryRange(const char *name, const void *start, int size);

// Counts for tests and statistics.
int eCountStreamingPacks();
int eCountResidentStreamingMembers();
int eCountStreamingReads();

#pragma once
// Texture packs: the records of one pack's textures (TextureInfo), its name
// index sorted by hash and its pixel data, read in place from a texture-pack
// chunk of a bundle (0xB3300000) or from the header and members of a texture
// streaming pack. Textures are found by name hash across the loaded packs in
// most-recently-used order, then among the run-time textures. The animated
// texture groups of a pack (0xB0300100) cycle the device textures of their
// frames.
//
// Chunk tree of a pack:
//   0xB3300000 container: a 0xB3310000 description and a 0xB3320000 pixel container
//   0xB3310000 container: 0x33310001 pack header, 0x33310002 name index (8-byte
//     entries), 0x33310003 streaming table (24-byte entries), 0x33310004
//     TextureInfo records (124 bytes), 0x33310005 platform records (32 bytes)
//   0xB3320000 container: a pixel header (first child's payload), a second
//     child, then the pixel chunk: the data starts at the first 128-byte
//     boundary of its payload; the records' offsets count from there.
//   0xB0300100 container: the animated groups of the pack read last.
#include "base/bList.h"
#include "base/bRef32.h"
#include "render/packs/TextureInfo.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
struct TexturePack;
struct StreamingEntry;

const uint32_t BCHUNK_TEXTURE_PACK = 0xB3300000u;
const uint32_t BCHUNK_TEXTURE_DESCRIPTION = 0xB3310000u;
const uint32_t BCHUNK_TEXTURE_HEADER = 0x33310001u;
const uint32_t BCHUNK_TEXTURE_INDEX = 0x33310002u;
const uint32_t BCHUNK_TEXTURE_STREAMING_TABLE = 0x33310003u;
const uint32_t BCHUNK_TEXTURE_RECORDS = 0x33310004u;
const uint32_t BCHUNK_TEXTURE_PLATFORM = 0x33310005u;
const uint32_t BCHUNK_TEXTURE_PIXELS = 0xB3320000u;
const uint32_t BCHUNK_ANIMATED_TEXTURES = 0xB0300100u;

// The name hash of the default texture ("DEFAULTALPHA").
const uint32_t DEFAULT_TEXTURE_HASH = 0x66994F4Au;

// The pack header (payload of 0x33310001); the last four fields are written at load.
struct TexturePackHeader
{
    uint32_t Unused0;
    char PackName[28];                  // +4
    char FileName[64];                  // +32
    uint32_t PixelKey;                  // +96: matched against a pixel header's key
    uint8_t Unused100[8];
    uint32_t Loaded;                    // +108
    bRef32<TexturePack> Pack;           // +112
    bRef32<void> Index;                 // +116
    bRef32<void> StreamingTable;        // +120
};
static_assert(sizeof(TexturePackHeader) == 124, "file layout");
static_assert(offsetof(TexturePackHeader, PixelKey) == 96 && offsetof(TexturePackHeader, Pack) == 112, "file layout");

// An entry of the name index (0x33310002): entry i belongs to record i.
struct TextureIndexEntry
{
    uint32_t Hash;
    bRef32<TextureInfo> Texture;        // set while the record is attached
};
static_assert(sizeof(TextureIndexEntry) == 8, "file layout");

// The pixel header at the start of a pixel container's first child.
struct TexturePixelHeader
{
    bRef32<TexturePixelHeader> Next;    // the list of headers waiting for their pack
    bRef32<TexturePixelHeader> Prev;
    uint32_t Unused8;
    uint32_t Key;                       // +12
    uint32_t Loaded;                    // +16
    bRef32<bChunk> PixelChunk;          // +20 (written)
};
static_assert(sizeof(TexturePixelHeader) == 24, "file layout");

// A loaded pack (from "TexturePackSlotPool", 128 slots).
struct TexturePack : bTNode<TexturePack>
{
    char PackName[32];
    char FileName[64];
    uint32_t NameHash;
    uint32_t Reserved;
    TexturePackHeader *Header;
    int32_t TextureCount;               // entries of the index
    int32_t DataSize;                   // bytes of pixel data bound (0 until bound)
    TextureIndexEntry *Index;
    TextureInfo *Records;               // the description's records (TextureCount of them)

    // The pack's record for the hash when its pixel data (and palette) is in memory; else null.
    TextureInfo *FindTexture(uint32_t hash);
    // The pack's record for the hash whatever the state of its data; null when none is attached.
    TextureInfo *FindAttached(uint32_t hash);
};

// Creates "TexturePackSlotPool" (engine start-up; also made on first use).
void eInitTexturePackPool();

// The texture a holder of a texture pointer should keep when a pack's pixel
// data is bound (packLoaded) or released.
TextureInfo *eUpdateTextureForPack(TextureInfo *current, uint32_t hash, TexturePack *pack, bool packLoaded);
// The default texture (null while no loaded pack holds it).
TextureInfo *eGetDefaultTexture();

// The chunk loaders: 1 when the chunk was taken (bad packs are refused with a
// message and still taken), 0 for another id.
int LoadTexturePackChunk(bChunk *chunk);
int UnloadTexturePackChunk(bChunk *chunk);

// Per frame: moves the animated textures to their current frames.
void eUpdateAnimatedTextures();

// What the texture streaming packs do with their header and members.
// The description read from a streaming pack's header; null when refused.
TexturePack *eStreamedTexturePackOpened(bChunk *description);
// A member arrived: its record and platform record close the member (ending
// at the entry's unpacked size); attaches it and binds its pixel data. False
// (nothing attached) when the record does not fit the member.
bool eStreamedTextureLoaded(TexturePack *pack, uint8_t *data, const StreamingEntry *entry);
void eStreamedTextureUnloaded(TexturePack *pack, uint8_t *data, const StreamingEntry *entry);
void eStreamedTexturePackClosed(TexturePack *pack);

// Loaded packs and attached index entries (for tests and statistics).
int eCountTexturePacks();
int eCountAttachedTextures();
// The pack named (pack name from its header), null when none is loaded.
TexturePack *eFindTexturePack(const char *packName);

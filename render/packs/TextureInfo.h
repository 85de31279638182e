#pragma once
// TextureInfo: the 124-byte description of a texture, as it lies in a texture pack or as built
// at run time (in pool memory: its references are 32-bit), and the run-time textures.
#include "base/bRef32.h"

#include <cstddef>
#include <cstdint>

enum
{
    TEXTURE_FORMAT_8BIT = 8,   // palettised, 256 entries of 32-bit texels
    TEXTURE_FORMAT_32BIT = 32, // 32-bit texels, byte order B, G, R, A (0xAARRGGBB as a word)
    MAX_RUNTIME_TEXTURES = 30,
};

struct TextureInfo
{
    bRef32<void> PlatformRecord; // +0
    uint8_t Reserved4[8];
    char Name[24];               // +12
    uint32_t NameHash;           // +36
    uint32_t Reserved40;
    uint32_t AliasHash;          // +44
    int32_t ImageOffset;         // +48
    int32_t PaletteOffset;       // +52
    uint32_t ImageSize;          // +56
    uint32_t PaletteSize;        // +60
    uint32_t TopMipSize;         // +64
    uint16_t Width;              // +68
    uint16_t Height;             // +70
    uint8_t Log2Width;           // +72
    uint8_t Log2Height;          // +73
    uint8_t Format;              // +74
    uint8_t Byte75;
    uint16_t Word76;
    uint8_t MipLevels;           // +78
    uint8_t Byte79;
    uint8_t Byte80;
    uint8_t DrawLayer;           // +81
    int8_t ScrollMode;           // +82
    uint8_t UsedMark;            // +83
    uint8_t DrawGroup;           // +84
    uint8_t AlphaTest;           // +85
    uint8_t BlendMode;           // +86
    uint8_t Byte87;
    int16_t ScrollStep;          // +88
    int16_t UScrollSpeed;        // +90
    int16_t VScrollSpeed;        // +92
    int16_t UOffset;             // +94
    int16_t VOffset;             // +96
    uint16_t Word98;
    uint16_t Word100;
    uint16_t Word102;
    bRef32<void> Pack;           // +104
    bRef32<TextureInfo> ResolvedAlias; // +108
    bRef32<uint8_t> ImageData;   // +112
    bRef32<uint8_t> PaletteData; // +116
    uint32_t RuntimeFlag;        // +120

    // Builds a run-time record over caller memory (pixels and palette in pool memory).
    void Init(const char *name, void *data, int width, int height, int format, void *palette, int word76,
              int alphaTest, int blendMode);

    bool Is32Bit() const { return Format == TEXTURE_FORMAT_32BIT; }
    // The level-0 texels for reading and writing, rows packed, in the record's format: the device
    // texture's once one is made (what is written there is drawn from the unlock on; a
    // palettised texture's is expanded to 32 bits), else the pixel data. Null while neither is in
    // memory, and for pixel data that still holds the palette indices of a texture whose record
    // now says 32 bits. Each lock that gave texels is paired with an unlock; a lock for reading
    // sends nothing back to the device.
    uint8_t *Lock(bool forReading = false);
    void Unlock();
    uint32_t *LockPalette() { return (uint32_t *)PaletteData.Get(); }
    void UnlockPalette() {}
};
static_assert(sizeof(TextureInfo) == 124, "file layout");
static_assert(offsetof(TextureInfo, NameHash) == 36, "file layout");
static_assert(offsetof(TextureInfo, Width) == 68, "file layout");
static_assert(offsetof(TextureInfo, Format) == 74, "file layout");
static_assert(offsetof(TextureInfo, ScrollStep) == 88, "file layout");
static_assert(offsetof(TextureInfo, Pack) == 104, "file layout");
static_assert(offsetof(TextureInfo, ImageData) == 112, "file layout");
static_assert(offsetof(TextureInfo, RuntimeFlag) == 120, "file layout");

// The loaded texture with the hash (render/packs/TexturePack.h): the packs
// first, most recently used first (with anyState whatever the state of its
// pixel data, else only when its data and palette are in memory), then the
// run-time textures; with returnDefault the default texture ("DEFAULTALPHA")
// when nothing is found. What it returns is marked used.
TextureInfo *eFindTextureInfo(uint32_t hash, int returnDefault = 0, int anyState = 0);

// The run-time texture table (30 entries). Registering a present hash does
// nothing (false); false too when the table is full.
bool eRegisterRuntimeTexture(uint32_t hash, TextureInfo *texture);
void eUnregisterRuntimeTexture(uint32_t hash);
// The run-time texture with the hash; *listed says whether the table holds the hash.
TextureInfo *eFindRuntimeTexture(uint32_t hash, bool *listed);

// The packed colour (byte 0 red .. byte 3 alpha) in the device texel order (red and blue swapped).
inline uint32_t eConvertColourToTexel(uint32_t colour)
{
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

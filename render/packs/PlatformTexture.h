#pragma once
// The device side of textures: a 32-byte platform record per TextureInfo (in
// a texture pack's 0x33310005 array, or built at run time) that holds the
// device texture made from the record's pixel data; the queue that releases
// device textures a few a frame; the frames of animated textures; and the
// platform copies of light materials.
#include "base/bRef32.h"

#include <cstddef>
#include <cstdint>

struct TextureInfo;
class RenderTexture;

// The platform record (file layout). The device texture is kept as a handle
// (0 = none) into the display's table of device textures: the record's 32-bit
// field cannot hold the object's address.
struct ePlatformTexture
{
    bRef32<ePlatformTexture> Next; // +0: the list of records that own a device texture
    bRef32<ePlatformTexture> Prev; // +4
    uint32_t Reserved8[3];         // +8: zero for run-time textures, not read here
    uint32_t Format;               // +20: device format code (A8R8G8B8 21; P8 41 is expanded)
    uint32_t Texture;              // +24: device texture handle (written)
    uint32_t Reserved28;           // +28
};
static_assert(sizeof(ePlatformTexture) == 32, "file layout");
static_assert(offsetof(ePlatformTexture, Format) == 20 && offsetof(ePlatformTexture, Texture) == 24, "file layout");

enum
{
    // Device textures alive at once (their handles).
    MAX_DEVICE_TEXTURES = 8192,
    // Queued device objects released per frame.
    RELEASES_PER_FRAME = 3,
};

// Stores the platform record of a texture (at attach time).
void eSetPlatformRecord(TextureInfo *texture, ePlatformTexture *record);
// Makes (or makes again) the device texture of a texture whose pixel data is
// in memory: an old device texture goes to the release queue first. A
// palettised texture (P8) is expanded through its palette, every mip level
// at its own size; an index past the palette gives a zero texel; its record
// then says 32-bit texels with a level 0 of four times the bytes (its platform
// record keeps the P8 code of its pixel data). False, with
// no device texture, when there is no device or pixel data, or the data does
// not hold the texture's levels, or the format is one the device cannot take.
bool eCreatePlatformTexture(TextureInfo *texture);
// When the texture's record holds a device texture: queues it for release,
// clears it and unlinks the record.
void eReleasePlatformTexture(TextureInfo *texture);
// The device texture of a record (null when none).
RenderTexture *eGetDeviceTexture(const ePlatformTexture *record);
// The device texture of a texture record through its platform record (null when either is missing).
RenderTexture *eGetDeviceTexture(const TextureInfo *texture);
// Device textures made and alive.
int eCountPlatformTextures();

// Releases at most three queued device textures; once a main-loop frame.
void eServiceTextureReleases();
int eCountQueuedTextureReleases();
// At program end: every queued and every held device texture is released.
void eReleaseAllPlatformTextures();

// The level-0 bits of a record's device texture (null when none); the pitch
// comes back in pitch when given. flags are the device's lock flags
// (RENDER_LOCK_READONLY: the unlock sends nothing back).
void *eLockTexture(ePlatformTexture *record, int32_t *pitch, uint32_t flags = 0);
void eUnlockTexture(ePlatformTexture *record);
uint32_t *eGetTexturePalette(TextureInfo *texture);

// Animated textures: a frame keeps one device texture.
struct eAnimTextureFrame
{
    uint32_t Texture; // device texture handle
};
// A frame holding the record's device texture (null when the pool is full).
eAnimTextureFrame *eAnimTextureNewFrame(ePlatformTexture *record);
void eAnimTextureFreeFrame(eAnimTextureFrame *frame);
// When "g_AnimatedTextureEnable" is on, the record's device texture becomes the frame's.
void eAnimTextureSetFrame(ePlatformTexture *record, const eAnimTextureFrame *frame);

// The platform copy of a light material ("eLightMaterialPlatInfoSlotPool",
// 128 slots): its colours and scales, and the alpha range the material draws with.
struct eLightMaterialPlatInfo
{
    float Values[53];
    float AlphaMin;
    float AlphaMax;
};
static_assert(sizeof(eLightMaterialPlatInfo) == 220, "light-material platform record");
// A zeroed record; null when the pool is full.
eLightMaterialPlatInfo *eNewLightMaterialPlatInfo();
void eFreeLightMaterialPlatInfo(eLightMaterialPlatInfo *info);
// Forces the alpha range of the materials the table names (by material name hash).
void eApplyLightMaterialAlpha(eLightMaterialPlatInfo *info, uint32_t materialHash);

// Creates the pools of animated frames and light-material records (start-up;
// also made on first use).
void eInitPlatformTexturePools();

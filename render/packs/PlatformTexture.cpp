/*
 * Makes device textures from pixel data in memory and tracks them by handle in a fixed table.
 * Texture records, animation frames and release-queue entries each own one reference of the
 * texture they name, and a table slot empties when the last reference goes. Records that get a
 * texture are linked in sCreated and unlinked when they give it up. Textures dropped by records
 * wait in a queue drained a few per frame, while animation switches give references back directly.
 * Two fixed-size slot pools serve the animation frames and the light-material copies.
 */
#include "render/packs/PlatformTexture.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/bList.h"
#include "base/bSystemMemory.h"
#include "base/core/PrintChannels.h"
#include "platform/RenderDevice.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eDisplay.h"
#include "render/packs/PackReports.h"
#include "render/packs/TextureInfo.h"
#include "render/packs/eRefList.h"
#include "render/passes/MeshRender.h"

#include <cstring>
#include <initializer_list>

// The device textures by handle (handle = index + 1); a free slot is null.
static RenderTexture *sDeviceTextures[MAX_DEVICE_TEXTURES];
// Index at which the next search starts, one past the last slot handed out. It can equal the table
// size; the search wraps it to 0.
static int sFreeHandleHint;
static int sTextureCount;

// The records that own a device texture.
static eRefList<ePlatformTexture> sCreated;

// Device textures waiting to be released (handles).
static bPList sTextureReleases;

// Both pools are null until eInitPlatformTexturePools has run.
static SlotPool *sAnimFramePool;
static SlotPool *sLightMaterialPool;

enum
{
    ANIM_FRAME_SLOTS = 256,
    LIGHT_MATERIAL_SLOTS = 128,
    PALETTE_ENTRIES = 256,
};

// Safe to repeat, since an existing pool is kept; the allocators below call it every time.
// Clearing the auto-expand flag holds the pools at 256 and 128 slots, so callers must expect null
// when one is full.
void eInitPlatformTexturePools()
{
    if (sAnimFramePool == nullptr)
        sAnimFramePool = bNewSlotPool((int)sizeof(eAnimTextureFrame), ANIM_FRAME_SLOTS, "eAnimTextureSlotPool", 0);
    if (sLightMaterialPool == nullptr)
        sLightMaterialPool = bNewSlotPool((int)sizeof(eLightMaterialPlatInfo), LIGHT_MATERIAL_SLOTS,
                                          "eLightMaterialPlatInfoSlotPool", 0);
    for (SlotPool *pool : {sAnimFramePool, sLightMaterialPool})
    {
        if (pool != nullptr)
            pool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    }
}

// ---------------------------------------------------------------------------
// Device texture handles

static uint32_t AddHandle(RenderTexture *texture)
{
    // Searches one full turn of the table from the hint, so a freed slot is usually reused late.
    // Slot 0 gives handle 1, which keeps 0 free to mean no texture. A full table also returns 0,
    // and the caller then still owns the texture.
    for (int n = 0; n < MAX_DEVICE_TEXTURES; n++)
    {
        const int i = (sFreeHandleHint + n) % MAX_DEVICE_TEXTURES;
        if (sDeviceTextures[i] == nullptr)
        {
            sDeviceTextures[i] = texture;
            sFreeHandleHint = i + 1;
            sTextureCount++;
            return (uint32_t)i + 1;
        }
    }
    return 0;
}

// Handle 0 and handles beyond the table give null, so the reference helpers can take them without
// a check of their own.
static RenderTexture *TextureOf(uint32_t handle)
{
    return handle >= 1 && handle <= MAX_DEVICE_TEXTURES ? sDeviceTextures[handle - 1] : nullptr;
}

static void AddTextureReference(uint32_t handle)
{
    if (RenderTexture *t = TextureOf(handle))
        t->AddRef();
}

// Gives one reference of a device texture back; the handle goes with the last one.
static void ReleaseTextureReference(uint32_t handle)
{
    RenderTexture *t = TextureOf(handle);
    // Release returns the references left. The slot is cleared only at zero, because other
    // records, frames or queue entries may still use the same handle.
    if (t != nullptr && t->Release() == 0)
    {
        sDeviceTextures[handle - 1] = nullptr;
        sTextureCount--;
    }
}

// A device texture leaves its holder: it waits in the queue, or goes at once
// when no queue cell is left.
static void QueueTextureRelease(uint32_t handle)
{
    if (handle == 0)
        return;
    // The queue cell stores the handle itself as a pointer-sized number, not an address. The
    // holder's reference passes to the queue, so no count changes here.
    if (sTextureReleases.AddTail((void *)(uintptr_t)handle) == nullptr)
        ReleaseTextureReference(handle);
}

RenderTexture *eGetDeviceTexture(const ePlatformTexture *record)
{
    return record != nullptr ? TextureOf(record->Texture) : nullptr;
}

RenderTexture *eGetDeviceTexture(const TextureInfo *texture)
{
    return texture != nullptr ? eGetDeviceTexture((const ePlatformTexture *)texture->PlatformRecord.Get()) : nullptr;
}

int eCountPlatformTextures()
{
    return sTextureCount;
}

// ---------------------------------------------------------------------------
// The list of records that own a device texture

void eSetPlatformRecord(TextureInfo *texture, ePlatformTexture *record)
{
    texture->PlatformRecord = record;
}

// Zeroing the handle makes a second call do nothing, so the reference is not given back twice. The
// pixel data is untouched, and the texture can be made again from it.
void eReleasePlatformTexture(TextureInfo *texture)
{
    ePlatformTexture *record = (ePlatformTexture *)texture->PlatformRecord.Get();
    if (record == nullptr || record->Texture == 0)
        return;
    QueueTextureRelease(record->Texture);
    record->Texture = 0;
    sCreated.Remove(record);
}

// ---------------------------------------------------------------------------
// Making device textures

static int LevelSize(int size, int level)
{
    // Halves per level but stops at 1: a 64 by 16 texture at level 5 is 2 by 1.
    const int s = size >> level;
    return s > 0 ? s : 1;
}

// Expands the palettised levels into 32-bit texels (device order, as the
// palette holds them); an index past the palette's entries gives 0.
static void ExpandPalettised(const uint8_t *indices, const uint32_t *palette, int entries, int width, int height,
                             int levels, uint32_t *out)
{
    for (int level = 0; level < levels; level++)
    {
        // The levels lie back to back in both buffers. A 4 by 2 texture with three levels takes 8
        // + 2 + 1 = 11 indices and fills 11 texels, which is the size the output must have.
        const int texels = LevelSize(width, level) * LevelSize(height, level);
        for (int i = 0; i < texels; i++)
        {
            const int index = indices[i];
            uint32_t texel = 0;
            if (index < entries)
                std::memcpy(&texel, palette + index, 4);
            out[i] = texel;
        }
        indices += texels;
        out += texels;
    }
}

// Returns false so that a caller can report and fail in one statement.
static bool Refuse(const TextureInfo *texture, const char *why)
{
    ePackReport("platform texture \"%.24s\": %s; no device texture made", texture->Name, why);
    return false;
}

// The old texture is given up before any check, so a failure leaves the record with handle 0 and
// outside sCreated. A missing record, pixel data or device fails without a message; the later
// failures are reported through Refuse.
bool eCreatePlatformTexture(TextureInfo *texture)
{
    ePlatformTexture *record = (ePlatformTexture *)texture->PlatformRecord.Get();
    if (record == nullptr)
        return false;
    if (record->Texture != 0)
    {
        QueueTextureRelease(record->Texture);
        record->Texture = 0;
        sCreated.Remove(record);
    }
    const uint8_t *data = texture->ImageData.Get();
    RenderDevice *device = eGetRenderDevice();
    if (data == nullptr || device == nullptr)
        return false;

    // The record's format decides; a record that names none takes the texel format.
    bool palettised;
    uint32_t format = record->Format;
    // Texel formats other than 8-bit and 32-bit leave the code at 0, which is refused below.
    if (format == 0)
        format = texture->Format == TEXTURE_FORMAT_8BIT ? (uint32_t)RENDER_FMT_P8
                 : texture->Format == TEXTURE_FORMAT_32BIT ? (uint32_t)RENDER_FMT_A8R8G8B8 : 0;
    if (format == RENDER_FMT_P8)
        palettised = true;
    else if (format == RENDER_FMT_A8R8G8B8 || format == RENDER_FMT_X8R8G8B8)
        palettised = false;
    else
        return Refuse(texture, "the device takes no texture of its format");
    const int width = texture->Width, height = texture->Height;
    // A level count of 0 means the top level alone.
    const int levels = texture->MipLevels > 0 ? texture->MipLevels : 1;
    if (width <= 0 || height <= 0 || levels > 16)
        return Refuse(texture, "its size or level count is not usable");
    int64_t texels = 0;
    for (int level = 0; level < levels; level++)
        texels += (int64_t)LevelSize(width, level) * LevelSize(height, level);
    // Checked before any texel is read. A 256 by 256 texture with nine levels has 87381 texels, so
    // it needs 87381 bytes as palette indices or 349524 bytes as 32-bit texels.
    if (texels * (palettised ? 1 : 4) > (int64_t)texture->ImageSize)
        return Refuse(texture, "its pixel data does not hold all its levels");
    // The record is about to be linked into sCreated through its 32-bit Next and Prev, so one
    // outside the pools is refused before anything is made.
    if (!bSystemArenaContains(record))
        return Refuse(texture, "its platform record lies outside the memory pools");

    uint32_t *expanded = nullptr;
    if (palettised)
    {
        const uint32_t *palette = (const uint32_t *)texture->PaletteData.Get();
        if (palette == nullptr)
            return Refuse(texture, "its palette is not in memory");
        // Four bytes per entry, and at most the 256 an 8-bit index can reach. A 64-byte palette
        // has 16 entries, so index 20 expands to 0.
        int entries = (int)(texture->PaletteSize / 4);
        if (entries > PALETTE_ENTRIES)
            entries = PALETTE_ENTRIES;
        expanded = (uint32_t *)bMalloc((int)(texels * 4), 0);
        if (expanded == nullptr)
            return Refuse(texture, "no memory to expand its palette");
        // The expanded copy belongs to this function until the bFree below; a return added in
        // between would leak it.
        ExpandPalettised(data, palette, entries, width, height, levels, expanded);
        data = (const uint8_t *)expanded;
        format = RENDER_FMT_A8R8G8B8;
        // The record now describes the device's texels (its platform record still the data's
        // palette indices, so a re-binding expands them again): 32-bit, level 0 four times the bytes.
        record->Format = RENDER_FMT_P8;
        // True only the first time. Making the texture again finds the 32-bit format already set,
        // so a top level of 4096 bytes becomes 16384 once and is not multiplied again.
        if (texture->Format == TEXTURE_FORMAT_8BIT)
        {
            texture->Format = TEXTURE_FORMAT_32BIT;
            texture->TopMipSize *= 4;
        }
    }

    RenderTexture *deviceTexture = nullptr;
    const RenderResult r = device->CreateTexture((uint32_t)width, (uint32_t)height, (uint32_t)levels, 0, format,
                                                 RENDER_POOL_MANAGED, &deviceTexture);
    uint32_t handle = RENDER_FAILED(r) ? 0 : AddHandle(deviceTexture);
    // The device made a texture but the table was full. No handle can name it, so it is released
    // here, and the null pointer leads to the refusal at the end.
    if (handle == 0 && deviceTexture != nullptr)
    {
        deviceTexture->Release();
        deviceTexture = nullptr;
    }
    if (deviceTexture != nullptr)
    {
        for (int level = 0; level < levels; level++)
        {
            const int w = LevelSize(width, level), h = LevelSize(height, level);
            RenderLockedRect locked;
            if (deviceTexture->LockRect((uint32_t)level, &locked, nullptr, 0) == RENDER_OK)
            {
                // Copied row by row because the device's pitch may be larger than the w * 4 bytes
                // of a source row, which has no padding.
                for (int y = 0; y < h; y++)
                    std::memcpy((uint8_t *)locked.pBits + (size_t)y * (size_t)locked.Pitch, data + (size_t)y * w * 4,
                                (size_t)w * 4);
                deviceTexture->UnlockRect((uint32_t)level);
            }
            data += (size_t)w * h * 4;
        }
        // The reference that came with creation now belongs to the record. The handle is set and
        // the record linked together, so a linked record holds a texture.
        record->Texture = handle;
        sCreated.AddHead(record);
    }
    if (expanded != nullptr)
        bFree(expanded);
    if (deviceTexture == nullptr)
        return Refuse(texture, "the device could not make it");
    return true;
}

// ---------------------------------------------------------------------------
// Releases

void eServiceTextureReleases()
{
    // Each queue entry counts towards the limit, even when other holders keep its texture alive.
    for (int i = 0; i < RELEASES_PER_FRAME && !sTextureReleases.IsEmpty(); i++)
        ReleaseTextureReference((uint32_t)(uintptr_t)sTextureReleases.Remove(sTextureReleases.GetHead()));
}

int eCountQueuedTextureReleases()
{
    return sTextureReleases.CountElements();
}

// The order matters: queued references go back while their handles still resolve, then the records
// are cleared and unlinked, then the table is swept. The sweep also takes textures that only
// animation frames hold. Those frames keep their old handle numbers, which find empty slots
// afterwards.
void eReleaseAllPlatformTextures()
{
    while (!sTextureReleases.IsEmpty())
        ReleaseTextureReference((uint32_t)(uintptr_t)sTextureReleases.Remove(sTextureReleases.GetHead()));
    while (sCreated.First != nullptr)
    {
        // The head is read again on each turn because Remove changes it.
        ePlatformTexture *record = sCreated.First;
        record->Texture = 0;
        sCreated.Remove(record);
    }
    for (int i = 0; i < MAX_DEVICE_TEXTURES; i++)
    {
        if (sDeviceTextures[i] == nullptr)
            continue;
        // Releases until the count reaches zero, so references still held elsewhere do not keep
        // the texture.
        while (sDeviceTextures[i]->Release() != 0)
        {
        }
        sDeviceTextures[i] = nullptr;
    }
    sTextureCount = 0;
}

// A non-null result must be followed by eUnlockTexture on the same record, and the pointer is good
// only until then. On failure the pitch is left unwritten.
void *eLockTexture(ePlatformTexture *record, int32_t *pitch, uint32_t flags)
{
    // Screen quads waiting to be drawn show the texels as they are now.
    eFlushScreenQuadBatch();
    RenderTexture *t = eGetDeviceTexture(record);
    RenderLockedRect locked;
    if (t == nullptr || t->LockRect(0, &locked, nullptr, flags) != RENDER_OK)
        return nullptr;
    if (pitch != nullptr)
        *pitch = locked.Pitch;
    return locked.pBits;
}

void eUnlockTexture(ePlatformTexture *record)
{
    if (RenderTexture *t = eGetDeviceTexture(record))
        t->UnlockRect(0);
}

uint32_t *eGetTexturePalette(TextureInfo *texture)
{
    return (uint32_t *)texture->PaletteData.Get();
}

// ---------------------------------------------------------------------------
// Animated textures

eAnimTextureFrame *eAnimTextureNewFrame(ePlatformTexture *record)
{
    eInitPlatformTexturePools();
    eAnimTextureFrame *frame = sAnimFramePool != nullptr ? (eAnimTextureFrame *)sAnimFramePool->MallocSlot() : nullptr;
    if (frame == nullptr)
        return nullptr;
    // The frame takes a reference of its own, so its texture outlives the record's release. A null
    // record, or one without a texture, gives a frame with handle 0 that holds nothing.
    frame->Texture = record != nullptr ? record->Texture : 0;
    AddTextureReference(frame->Texture);
    return frame;
}

// Gives the frame's reference back at once, not through the queue, and must do so before the slot
// is freed because the handle is stored in it.
void eAnimTextureFreeFrame(eAnimTextureFrame *frame)
{
    if (frame == nullptr)
        return;
    ReleaseTextureReference(frame->Texture);
    sAnimFramePool->FreeSlot(frame);
}

// The record takes a reference of its new texture and gives back the one of
// its old, so that every holder (records and frames) keeps exactly one.
void eAnimTextureSetFrame(ePlatformTexture *record, const eAnimTextureFrame *frame)
{
    // A record with handle 0 is left alone: it is not in sCreated, and giving it a texture here
    // would bypass that list. Equal handles need no change of references.
    if (TheRenderOptions.AnimatedTextureEnable == 0 || record == nullptr || frame == nullptr ||
        record->Texture == frame->Texture || record->Texture == 0 || frame->Texture == 0)
        return;
    // With textures A and B held by one frame each and the record showing A, the counts go from 2
    // and 1 to 1 and 2. The frame's own reference is untouched, so it can be shown again.
    AddTextureReference(frame->Texture);
    ReleaseTextureReference(record->Texture);
    record->Texture = frame->Texture;
}

// ---------------------------------------------------------------------------
// Light materials

eLightMaterialPlatInfo *eNewLightMaterialPlatInfo()
{
    eInitPlatformTexturePools();
    eLightMaterialPlatInfo *info =
        sLightMaterialPool != nullptr ? (eLightMaterialPlatInfo *)sLightMaterialPool->MallocSlot() : nullptr;
    // The slot is cleared so that values from an earlier use do not show through.
    if (info != nullptr)
        std::memset(info, 0, sizeof(*info));
    return info;
}

void eFreeLightMaterialPlatInfo(eLightMaterialPlatInfo *info)
{
    if (info != nullptr)
        sLightMaterialPool->FreeSlot(info);
}

struct LightMaterialAlpha
{
    uint32_t Hash;
    float Min, Max;
};

// The rows are in no sorted order, so the lookup below goes through them one by one. No hash
// appears twice.
static const LightMaterialAlpha kLightMaterialAlpha[] = {
    {0x12c9453c, 0.3f, 1.0f}, {0x3ed70c43, 0.3f, 1.0f}, {0x471a1dca, 0.3f, 1.0f}, {0x2388dd82, 0.5f, 1.0f},
    {0x23e6a3f4, 0.5f, 1.0f}, {0x23e6b396, 0.5f, 1.0f}, {0x6cf41096, 0.5f, 1.0f}, {0x8062e2c0, 0.5f, 1.0f},
    {0x8cb61dcd, 0.5f, 1.0f}, {0x8cb694ed, 0.5f, 1.0f}, {0x8cb95e6b, 0.5f, 1.0f}, {0x8cbc02ec, 0.5f, 1.0f},
    {0x8cbe3497, 0.5f, 1.0f}, {0xb3645f81, 0.5f, 1.0f}, {0xc9d2b801, 0.5f, 1.0f}, {0x33a26cb6, 0.4f, 0.8f},
    {0xa6348ee3, 0.4f, 0.8f}, {0x8050ca3f, 0.4f, 1.0f}, {0x8a616c4c, 0.4f, 1.0f}, {0xd68ea0c1, 0.4f, 1.0f},
    {0xd6ec76d5, 0.4f, 1.0f}, {0x89946400, 0.3f, 1.0f}, {0x89f23a14, 0.3f, 1.0f},
};

// Hash 0x33a26cb6, for example, sets the range to 0.4 to 0.8. A hash not in the table leaves the
// range as it was, so the caller's values must be stored before this call. The info must not be
// null.
void eApplyLightMaterialAlpha(eLightMaterialPlatInfo *info, uint32_t materialHash)
{
    for (const LightMaterialAlpha &a : kLightMaterialAlpha)
    {
        if (a.Hash == materialHash)
        {
            info->AlphaMin = a.Min;
            info->AlphaMax = a.Max;
            return;
        }
    }
}

/*
 * Paints a car's dummy skin texture from its paint, vinyl and door line parts, and tints its wheel
 * and spinner textures. CompositeSkin gathers base colour, swatches and locked layers into a job,
 * skips the work when the cached job for that skin is equal, and otherwise runs the 32-bit or the
 * 8-bit compositor. Both first look for marker pixels in the target, since compositing overwrites
 * them, and put the swatch colours there last. Marker tables, job cache, statistics and work
 * storage are static, so calls must not overlap.
 */
#include "cars/loader/SkinCompositor.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "cars/loader/CarTextureNames.h"
#include "cars/loader/NeuQuant.h"
#include "cars/ride/RideInfo.h"
#include "render/RenderEngineLinks.h"
#include "render/packs/TextureInfo.h"

#include <cstring>

// Entry k marks the pixels that take swatch k, whose paint comes from entry k of sSwatchSlots; the
// two tables must keep the same order.
static const uint32_t sMarkerColours[SKIN_NUM_SWATCHES] = {0xBFFF0000, 0xBF00FF00, 0xBF0000FF, 0xBFFF00FF,
                                                           0xBF00FFFF, 0xBFFFFF00, 0xBFFFFFFF};
static const int sSwatchSlots[SKIN_NUM_SWATCHES] = {CARSLOT_PAINT_ENGINE, CARSLOT_PAINT_SPOILER,
                                                    CARSLOT_PAINT_BRAKE,  CARSLOT_PAINT_EXHAUST,
                                                    CARSLOT_PAINT_AUDIO,  CARSLOT_PAINT_ROOF,
                                                    CARSLOT_PAINT_MIRROR};
static const uint32_t sFirstDummySkinHash = 0x530B82B0; // "DUMMY_SKIN1"

// Marker pixel positions, found in the first skin of each kind composited after start-up.
struct MarkerTable
{
    // Set after a scan even when no marker was found, so that later composites do not search a
    // skin that is already painted over.
    bool Found;
    int Count[SKIN_NUM_SWATCHES];
    // Positions are texel indices, row by row, not coordinates, and are reused for later skins of
    // the same kind.
    int Pixels[SKIN_NUM_SWATCHES][SKIN_MAX_MARKER_PIXELS];
};
static MarkerTable sMarkers32;
static MarkerTable sMarkers8;
// The last job composited into each dummy skin. The pixel pointers in these copies are stale once
// the layers are unlocked and must not be followed; JobsEqual does not look at them.
static SkinCompositeJob sJobCache[6];
static SkinCompositeStats sStats;

const SkinCompositeStats &GetSkinCompositeStats()
{
    return sStats;
}

// After this the next composite of each kind scans its target for markers again, so that target
// must still hold its original marker pixels.
void ResetSkinCompositor()
{
    memset(&sMarkers32, 0, sizeof(sMarkers32));
    memset(&sMarkers8, 0, sizeof(sMarkers8));
    memset(sJobCache, 0, sizeof(sJobCache));
    memset(&sStats, 0, sizeof(sStats));
}

SkinCompositeJob *GetSkinJobCache(uint32_t skinHash)
{
    // The six skins are taken to have consecutive hashes. The subtraction is unsigned, so a hash
    // below the first wraps to a huge value and fails the same test as one too far above.
    uint32_t i = skinHash - sFirstDummySkinHash;
    return i < 6 ? &sJobCache[i] : nullptr;
}

void ClearSkinJobCache(uint32_t skinHash)
{
    SkinCompositeJob *job = GetSkinJobCache(skinHash);
    // A zeroed job has no target, so it cannot equal a job built by CompositeSkin, and the next
    // call paints the skin again.
    if (job != nullptr)
        memset(job, 0, sizeof(*job));
}

// Packs red into byte 0, then green, blue and gloss in byte 3, each cut to 8 bits. No part gives
// 0; CompositeSkin and CompositeTintedTexture substitute their own defaults for a missing part.
uint32_t GetPaintColour(const CarPart *paint)
{
    static const uint32_t keys[4] = {bStringHash("RED"), bStringHash("GREEN"), bStringHash("BLUE"),
                                     bStringHash("GLOSS")};
    if (paint == nullptr)
        return 0;
    uint32_t colour = 0;
    for (int k = 0; k < 4; k++)
        colour |= (paint->GetAttribute(keys[k], 0) & 0xFF) << (8 * k);
    return colour;
}

static int Channel(uint32_t colour, int k)
{
    return (int)((colour >> (8 * k)) & 0xFF);
}

static uint32_t Pack(const int c[4])
{
    uint32_t v = 0;
    for (int k = 0; k < 4; k++)
    {
        int x = c[k] < 0 ? 0 : (c[k] > 255 ? 255 : c[k]);
        v |= (uint32_t)x << (8 * k);
    }
    return v;
}

// Compares what decides the picture, not the texels themselves. A target whose pixels were
// replaced under the same pointer still compares equal, so its cache entry has to be cleared.
// Masks need no test because their hashes follow from the texture hashes.
static bool JobsEqual(const SkinCompositeJob &a, const SkinCompositeJob &b)
{
    if (a.Target != b.Target || a.BaseColour != b.BaseColour || a.NumLayers != b.NumLayers ||
        memcmp(a.Swatches, b.Swatches, sizeof(a.Swatches)) != 0)
        return false;
    for (int i = 0; i < a.NumLayers; i++)
    {
        const SkinCompositeLayer &x = a.Layers[i];
        const SkinCompositeLayer &y = b.Layers[i];
        if (x.TextureHash != y.TextureHash || x.NumColours != y.NumColours || x.Remap != y.Remap)
            return false;
        if (x.Remap && memcmp(x.RemapColours, y.RemapColours, sizeof(x.RemapColours)) != 0)
            return false;
    }
    return true;
}

// The packed colour of texel i of a texture (32-bit texels, or palette entries of 8-bit ones).
static uint32_t TexelColour(const TextureInfo *t, const uint8_t *pixels, const uint32_t *palette, int i)
{
    if (t->Format == TEXTURE_FORMAT_32BIT)
    {
        uint32_t texel;
        memcpy(&texel, pixels + 4 * i, 4);
        // The same conversion is used in both directions in these compositors, from texel to
        // packed colour and back.
        return eConvertColourToTexel(texel);
    }
    return eConvertColourToTexel(palette[pixels[i]]);
}

// The coverage m of a mask texel: its second byte.
static int MaskCoverage(const SkinCompositeLayer &layer, int i)
{
    if (layer.Mask->Format == TEXTURE_FORMAT_32BIT)
        return layer.MaskPixels[4 * i + 1];
    // The palette entry is read unconverted, so both formats take the same byte of the texel.
    // Coverage 0 leaves a pixel alone, 1..127 blends and 128 or more covers it fully.
    return Channel(layer.MaskPalette[layer.MaskPixels[i]], 1);
}

// A texel turned into a colour through the layer's remap colours: red, green and blue weight
// remap colours 0..2, channels summed and clamped, gloss the largest weighted gloss.
static uint32_t RemapColour(const SkinCompositeLayer &layer, uint32_t texel)
{
    if (!layer.Remap)
        return texel;
    float sum[3] = {0, 0, 0};
    float gloss = 0;
    for (int k = 0; k < 3; k++)
    {
        // A texel of pure red gives exactly remap colour 0. Where two full weights meet, two reds
        // of 200 add up to 400 and Pack clamps them to 255.
        float w = Channel(texel, k) / 255.0f;
        for (int ch = 0; ch < 3; ch++)
            sum[ch] += w * Channel(layer.RemapColours[k], ch);
        float g = w * Channel(layer.RemapColours[k], 3);
        if (g > gloss)
            gloss = g;
    }
    int c[4] = {(int)sum[0], (int)sum[1], (int)sum[2], (int)gloss};
    return Pack(c);
}

// layer x f + pixel x (1 - f) per channel with f = m / 128, clamped.
static uint32_t BlendColour(uint32_t layer, uint32_t pixel, int m)
{
    float f = m / 128.0f;
    int c[4];
    for (int k = 0; k < 4; k++)
        c[k] = (int)(Channel(layer, k) * f + Channel(pixel, k) * (1.0f - f));
    return Pack(c);
}

// Gives back the locks of a layer's texture and mask (those that were taken).
static void UnlockLayer(SkinCompositeLayer &layer)
{
    if (layer.Pixels != nullptr)
        layer.Texture->Unlock();
    if (layer.MaskPixels != nullptr)
        layer.Mask->Unlock();
    // Clearing the pointers makes a second call do nothing.
    layer.Pixels = layer.MaskPixels = nullptr;
}

// Locks a layer's texture and mask for reading; false (nothing left locked) when either is not
// in memory or not in a format the compositors read.
static bool LockLayer(SkinCompositeLayer &layer)
{
    layer.Pixels = layer.Texture->Lock(true);
    layer.MaskPixels = layer.Mask->Lock(true);
    layer.Palette = layer.Texture->Format == TEXTURE_FORMAT_8BIT ? layer.Texture->LockPalette() : nullptr;
    layer.MaskPalette = layer.Mask->Format == TEXTURE_FORMAT_8BIT ? layer.Mask->LockPalette() : nullptr;
    bool usable = layer.Pixels != nullptr && layer.MaskPixels != nullptr;
    if ((layer.Texture->Format == TEXTURE_FORMAT_8BIT && layer.Palette == nullptr) ||
        (layer.Mask->Format == TEXTURE_FORMAT_8BIT && layer.MaskPalette == nullptr))
        usable = false;
    if ((layer.Texture->Format != TEXTURE_FORMAT_8BIT && layer.Texture->Format != TEXTURE_FORMAT_32BIT) ||
        (layer.Mask->Format != TEXTURE_FORMAT_8BIT && layer.Mask->Format != TEXTURE_FORMAT_32BIT))
        usable = false;
    // One of the two textures may have been locked before the other failed, and its lock has to be
    // given back.
    if (!usable)
        UnlockLayer(layer);
    return usable;
}

// Adds a layer when its texture and mask are loaded, lockable and of the skin's size.
static void AddLayer(SkinCompositeJob *job, uint32_t textureHash, int numColours, const uint32_t *remap)
{
    if (job->NumLayers >= SKIN_MAX_LAYERS || textureHash == 0)
        return;
    SkinCompositeLayer &layer = job->Layers[job->NumLayers];
    memset(&layer, 0, sizeof(layer));
    layer.TextureHash = textureHash;
    layer.Texture = eFindTextureInfo(textureHash);
    layer.Mask = eFindTextureInfo(bStringHashAppend("_MASK", textureHash));
    if (layer.Texture == nullptr || layer.Mask == nullptr)
        return;
    // The compositors use one texel index for target, texture and mask alike, so all three must
    // have the same size. Testing this before locking means there is nothing to give back.
    if (layer.Texture->Width != job->Target->Width || layer.Texture->Height != job->Target->Height ||
        layer.Mask->Width != job->Target->Width || layer.Mask->Height != job->Target->Height)
        return;
    if (!LockLayer(layer))
        return;
    layer.NumColours = numColours;
    if (remap != nullptr)
    {
        layer.Remap = 1;
        memcpy(layer.RemapColours, remap, sizeof(layer.RemapColours));
    }
    job->NumLayers++;
}

static void FindMarkers32(MarkerTable *markers, const uint32_t *texels, int count)
{
    memset(markers, 0, sizeof(*markers));
    for (int i = 0; i < count; i++)
    {
        for (int k = 0; k < SKIN_NUM_SWATCHES; k++)
        {
            // Markers are compared as raw texels and must match exactly. Matches beyond the
            // table's capacity are ignored.
            if (texels[i] == sMarkerColours[k] && markers->Count[k] < SKIN_MAX_MARKER_PIXELS)
                markers->Pixels[k][markers->Count[k]++] = i;
        }
    }
    markers->Found = true;
}

// Fills the target with the base colour, lays the layers over it in job order and writes the
// swatches last, so that no layer can hide them. Returns 0 when the target cannot be locked.
static int Composite32(const SkinCompositeJob &job)
{
    TextureInfo *target = job.Target;
    uint8_t *bytes = target->Lock();
    if (bytes == nullptr)
        return 0;
    int count = target->Width * target->Height;
    uint32_t *texels = (uint32_t *)bytes;
    // Must come before the fill below, which wipes out the markers.
    if (!sMarkers32.Found)
        FindMarkers32(&sMarkers32, texels, count);
    uint32_t base = eConvertColourToTexel(job.BaseColour);
    for (int i = 0; i < count; i++)
        texels[i] = base;
    for (int l = 0; l < job.NumLayers; l++)
    {
        const SkinCompositeLayer &layer = job.Layers[l];
        for (int i = 0; i < count; i++)
        {
            int m = MaskCoverage(layer, i);
            if (m == 0)
                continue;
            uint32_t colour = RemapColour(layer, TexelColour(layer.Texture, layer.Pixels, layer.Palette, i));
            // The pixel below is read back from the target itself, so each layer blends with the
            // result of the layers before it.
            if (m < 128)
                colour = BlendColour(colour, eConvertColourToTexel(texels[i]), m);
            texels[i] = eConvertColourToTexel(colour);
        }
    }
    for (int k = 0; k < SKIN_NUM_SWATCHES; k++)
    {
        for (int j = 0; j < sMarkers32.Count[k]; j++)
        {
            // The table may come from a larger skin, so positions beyond this target are left out.
            if (sMarkers32.Pixels[k][j] < count)
                texels[sMarkers32.Pixels[k][j]] = eConvertColourToTexel(job.Swatches[k]);
        }
    }
    target->Unlock();
    return 1;
}

// Work memory of the 8-bit compositor: from the "Cars" pool when its largest free block holds the
// work size and 257 bytes more, else from pool 0 on the same terms, else none (an allocation
// without room would stop the program). The pool used is recorded in the statistics.
static void *AllocateWork(int size)
{
    // Stays -1 when neither pool has room, which also makes the function return null.
    sStats.WorkPool = -1;
    if (bGetMemoryPool(4) != nullptr && bLargestMalloc(4) >= size + 257)
        sStats.WorkPool = 4;
    else if (bLargestMalloc(0) >= size + 257)
        sStats.WorkPool = 0;
    return sStats.WorkPool >= 0 ? bMalloc(size, sStats.WorkPool) : nullptr;
}

// Builds the skin as palette indices in a work block and copies it to the target at the end.
// Palette entry 0 is the base colour, the swatches follow, then a block per layer, and what
// remains up to 254 serves blended pixels. While compositing, index 255 does not name a colour but
// says that the pixel's colour is in the blended list. Returns 0 when the target cannot be locked,
// is too large or no work memory is available.
static int Composite8(const SkinCompositeJob &job)
{
    TextureInfo *target = job.Target;
    uint8_t *pixels = target->Lock();
    uint32_t *targetPalette = target->LockPalette();
    int count = target->Width * target->Height;
    if (pixels == nullptr || targetPalette == nullptr || count > SKIN_WORK_BUFFER_SIZE)
    {
        if (pixels != nullptr)
            target->Unlock();
        return 0;
    }

    // One work block: a palette index per pixel, a blend slot per pixel, then the blended colours
    // and their pixel positions (the block itself is aligned to 16 bytes).
    int slotOffset = (count + 1) & ~1;
    // The offsets are rounded up so that the 16-bit slots and 32-bit colours are aligned: 5 pixels
    // put the slots at 6 and the colours at 16. Each blended pixel takes 8 bytes, 4 for its colour
    // and 4 for its position.
    int blendedOffset = (slotOffset + count * 2 + 3) & ~3;
    int workSize = blendedOffset + SKIN_MAX_BLENDED_PIXELS * 8;
    uint8_t *work = (uint8_t *)AllocateWork(workSize);
    if (work == nullptr)
    {
        target->Unlock();
        return 0;
    }
    uint8_t *index = work;
    // Slots are 16 bits wide, so SKIN_MAX_BLENDED_PIXELS must not exceed 65536.
    uint16_t *slotOf = (uint16_t *)(work + slotOffset);
    uint32_t *blended = (uint32_t *)(work + blendedOffset);
    int32_t *blendedPixel = (int32_t *)(blended + SKIN_MAX_BLENDED_PIXELS);

    if (!sMarkers8.Found)
    {
        memset(&sMarkers8, 0, sizeof(sMarkers8));
        memset(index, 0, count);
        for (int i = 0; i < count; i++)
        {
            // The scan needs the target's original indices and palette, both of which are
            // overwritten at the end of this function.
            uint32_t c = targetPalette[pixels[i]];
            for (int k = 0; k < SKIN_NUM_SWATCHES; k++)
            {
                if (c == sMarkerColours[k] && sMarkers8.Count[k] < SKIN_MAX_MARKER_PIXELS)
                {
                    sMarkers8.Pixels[k][sMarkers8.Count[k]++] = i;
                    index[i] = (uint8_t)(k + 1);
                }
            }
        }
        sMarkers8.Found = true;
    }
    else
    {
        memset(index, 0, count);
    }

    // Colours are kept packed here and converted to texels only when the target's palette is
    // written.
    uint32_t palette[256];
    memset(palette, 0, sizeof(palette));
    palette[0] = job.BaseColour;
    for (int k = 0; k < SKIN_NUM_SWATCHES; k++)
        palette[1 + k] = job.Swatches[k];
    int used = 1 + SKIN_NUM_SWATCHES;
    int layerStart[SKIN_MAX_LAYERS];
    for (int l = 0; l < job.NumLayers; l++)
    {
        const SkinCompositeLayer &layer = job.Layers[l];
        layerStart[l] = -1;
        // A layer with its own block can be drawn by index. One with 32-bit texels, or whose
        // colours would pass entry 254, keeps -1 and is drawn through the blended list instead.
        // With 8 entries used, 247 colours still fit and 248 do not.
        if (layer.Texture->Format != TEXTURE_FORMAT_8BIT || layer.NumColours <= 0 || used + layer.NumColours > 255)
            continue;
        layerStart[l] = used;
        for (int c = 0; c < layer.NumColours && c < 256; c++)
            palette[used + c] = RemapColour(layer, eConvertColourToTexel(layer.Palette[c]));
        used += layer.NumColours;
    }

    int numBlended = 0;
    for (int l = 0; l < job.NumLayers; l++)
    {
        const SkinCompositeLayer &layer = job.Layers[l];
        for (int i = 0; i < count; i++)
        {
            int m = MaskCoverage(layer, i);
            if (m == 0)
                continue;
            // Texels at or above NumColours have no entry in the layer's block and are handled by
            // colour, like a blend.
            bool indexed = layerStart[l] >= 0 && layer.Pixels[i] < layer.NumColours;
            if (m >= 128 && indexed)
            {
                // A pixel blended by an earlier layer is now covered: its blend is dropped.
                if (index[i] == 255)
                    blendedPixel[slotOf[i]] = -1;
                index[i] = (uint8_t)(layerStart[l] + layer.Pixels[i]);
                continue;
            }
            uint32_t colour = RemapColour(layer, TexelColour(layer.Texture, layer.Pixels, layer.Palette, i));
            // The colour underneath is in the blended list if an earlier layer blended here,
            // otherwise in the palette.
            uint32_t current = index[i] == 255 ? blended[slotOf[i]] : palette[index[i]];
            if (m < 128)
                colour = BlendColour(colour, current, m);
            if (index[i] == 255)
            {
                // A pixel that is already blended keeps its slot and just gets the new colour, so
                // it never takes up two live slots.
                blended[slotOf[i]] = colour;
            }
            else if (numBlended < SKIN_MAX_BLENDED_PIXELS)
            {
                slotOf[i] = (uint16_t)numBlended;
                blended[numBlended] = colour;
                blendedPixel[numBlended] = i;
                numBlended++;
                index[i] = 255;
            }
            else if (indexed && m >= 64)
            {
                index[i] = (uint8_t)(layerStart[l] + layer.Pixels[i]);
            }
        }
    }

    // Closes the gaps left by dropped blends, so that they neither use up palette entries nor
    // influence the learnt colours. The slot numbers in slotOf are out of date from here on and
    // are not read again.
    int live = 0;
    for (int b = 0; b < numBlended; b++)
    {
        if (blendedPixel[b] < 0)
            continue;
        blended[live] = blended[b];
        blendedPixel[live] = blendedPixel[b];
        live++;
    }
    numBlended = live;

    // At most 255 entries are in use, so this is never negative. Entry 255 is not given out,
    // because that index marks blended pixels.
    int freeEntries = 255 - used;
    sStats.BlendedPixels = numBlended;
    sStats.FreeEntries = freeEntries;
    sStats.Quantised = false;
    if (numBlended > 0)
    {
        // With 100 free entries, 40 blended pixels each get an entry of their own, while 100 or
        // more share a learnt palette.
        if (freeEntries > 0 && numBlended >= freeEntries)
        {
            static NeuQuant quantiser; // about 6 KB: kept out of the stack and the heap
            NeuQuant *nq = &quantiser;
            // Learn starts the network afresh, so nothing of an earlier skin carries over in the
            // static object.
            nq->Learn(blended, numBlended, freeEntries, 20);
            for (int e = 0; e < freeEntries; e++)
                palette[used + e] = nq->GetColour(e);
            // Map and GetColour number the entries alike, so adding used leads to the colour
            // stored just above. The highest result is used + freeEntries - 1 = 254.
            for (int b = 0; b < numBlended; b++)
                index[blendedPixel[b]] = (uint8_t)(used + nq->Map(blended[b]));
            sStats.Quantised = true;
        }
        else if (freeEntries > 0)
        {
            for (int b = 0; b < numBlended; b++)
            {
                palette[used + b] = blended[b];
                index[blendedPixel[b]] = (uint8_t)(used + b);
            }
        }
        else
        {
            // No free entry: each blended pixel takes the nearest colour already in the palette.
            for (int b = 0; b < numBlended; b++)
            {
                int best = 0;
                int bestDistance = 0x7FFFFFFF;
                for (int e = 0; e < used && e < 256; e++)
                {
                    int d = 0;
                    for (int k = 0; k < 4; k++)
                    {
                        int x = Channel(palette[e], k) - Channel(blended[b], k);
                        d += x < 0 ? -x : x;
                    }
                    if (d < bestDistance)
                    {
                        bestDistance = d;
                        best = e;
                    }
                }
                index[blendedPixel[b]] = (uint8_t)best;
            }
        }
    }
    // Swatch k has palette entry k + 1. Written after layers and blends, so the swatch pixels show
    // their paint whatever covered them.
    for (int k = 0; k < SKIN_NUM_SWATCHES; k++)
    {
        for (int j = 0; j < sMarkers8.Count[k]; j++)
        {
            if (sMarkers8.Pixels[k][j] < count)
                index[sMarkers8.Pixels[k][j]] = (uint8_t)(k + 1);
        }
    }
    memcpy(pixels, index, count);
    for (int e = 0; e < 256; e++)
        targetPalette[e] = eConvertColourToTexel(palette[e]);
    bFree(work);
    target->Unlock();
    target->UnlockPalette();
    return 1;
}

// Multiplies red, green and blue by the paint and mixes the result with the original by f; the
// fourth channel is kept. A channel of 200 with paint 128 and f = 0.5 has a tint of 100 and ends
// at 150.
static uint32_t TintChannelwise(uint32_t texel, uint32_t paintTexel, float f)
{
    int c[4];
    for (int k = 0; k < 3; k++)
    {
        int ch = Channel(texel, k);
        int tint = ch * Channel(paintTexel, k) / 255;
        c[k] = (int)(ch * (1.0f - f) + tint * f);
    }
    c[3] = Channel(texel, 3);
    return Pack(c);
}

// Tints source into target where the mask allows it. A missing target returns 1, as there is
// nothing to paint; a missing source or mask, or a mismatch in size or in 32-bit format, returns
// 0. Locks that were taken are given back one by one at the end, since any of the three may have
// failed.
int CompositeTintedTexture(const RideInfo *ride, uint32_t targetHash, uint32_t sourceHash, uint32_t maskHash,
                           int paintSlot)
{
    TextureInfo *target = eFindTextureInfo(targetHash);
    if (target == nullptr)
        return 1;
    TextureInfo *source = eFindTextureInfo(sourceHash);
    TextureInfo *mask = eFindTextureInfo(maskHash);
    if (source == nullptr || mask == nullptr)
        return 0;
    bool is32 = target->Format == TEXTURE_FORMAT_32BIT;
    if ((source->Format == TEXTURE_FORMAT_32BIT) != is32 || (mask->Format == TEXTURE_FORMAT_32BIT) != is32)
        return 0;
    if (source->Width != target->Width || source->Height != target->Height || mask->Width != target->Width ||
        mask->Height != target->Height)
        return 0;
    const CarPart *paintPart = ride->GetPart(paintSlot);
    // The paint is converted once to texel order, because the tint works on raw texels channel by
    // channel. Without a paint part it is white, which leaves the colours as they are.
    uint32_t paint = eConvertColourToTexel(paintPart != nullptr ? GetPaintColour(paintPart) : 0xFFFFFFFF);
    uint8_t *out = target->Lock();
    uint8_t *src = source->Lock(true);
    uint8_t *msk = mask->Lock(true);
    const int count = target->Width * target->Height;
    int result = 0;
    if (out != nullptr && src != nullptr && msk != nullptr && is32)
    {
        for (int i = 0; i < count; i++)
        {
            uint32_t texel;
            memcpy(&texel, src + 4 * i, 4);
            int m = msk[4 * i];
            if (m > 0)
                texel = TintChannelwise(texel, paint, m / 255.0f);
            memcpy(out + 4 * i, &texel, 4);
        }
        result = 1;
    }
    else if (out != nullptr && src != nullptr && msk != nullptr)
    {
        uint32_t *outPalette = target->LockPalette();
        uint32_t *srcPalette = source->LockPalette();
        uint32_t *maskPalette = mask->LockPalette();
        if (outPalette != nullptr && srcPalette != nullptr && maskPalette != nullptr)
        {
            // Lays the palette out as 16 blocks of the first 16 source colours, from untinted in
            // block 0 to fully tinted in block 15, so the tint strength can be chosen by index
            // alone.
            for (int block = 0; block < 16; block++)
            {
                for (int j = 0; j < 16; j++)
                    outPalette[16 * block + j] = TintChannelwise(srcPalette[j], paint, block / 15.0f);
            }
            // The low four bits pick the source colour, the high four the tint. Source index 5
            // under a mask byte of 0xF0 gives 5 + 16 * 15 = 245, colour 5 fully tinted. This needs
            // sources that use only their first 16 palette entries.
            for (int i = 0; i < count; i++)
                out[i] = (uint8_t)((src[i] & 15) + 16 * ((maskPalette[msk[i]] >> 4) & 15));
            result = 1;
        }
    }
    if (out != nullptr)
        target->Unlock();
    if (src != nullptr)
        source->Unlock();
    if (msk != nullptr)
        mask->Unlock();
    return result;
}

// Returns 1 when the skin is up to date or there is nothing to paint: no dummy skin, no loaded
// target or no base paint. A vinyl without a colour count, or a failed compositor, returns 0.
int CompositeSkin(const RideInfo *ride)
{
    static const uint32_t numColoursKey = bStringHash("NUMCOLOURS");
    static const uint32_t remapKey = bStringHash("REMAP");
    uint32_t skinHash = ride->GetDummySkinHash();
    if (skinHash == 0)
        return 1;
    TextureInfo *target = eFindTextureInfo(skinHash);
    const CarPart *basePaint = ride->GetPart(CARSLOT_BASE_PAINT);
    if (target == nullptr || basePaint == nullptr)
        return 1;

    static SkinCompositeJob jobStorage;
    SkinCompositeJob *job = &jobStorage;
    memset(job, 0, sizeof(*job));
    job->Target = target;
    job->BaseColour = GetPaintColour(basePaint);
    for (int k = 0; k < SKIN_NUM_SWATCHES; k++)
    {
        const CarPart *part = ride->GetPart(sSwatchSlots[k]);
        // The audio swatch shows its paint only with trunk audio of level 3 or more. Like other
        // swatches without paint it otherwise takes the base colour and blends into the body.
        if (sSwatchSlots[k] == CARSLOT_PAINT_AUDIO)
        {
            const CarPart *audio = ride->GetPart(CARSLOT_TRUNK_AUDIO);
            if (audio == nullptr || audio->GetUpgradeLevel() < 3)
                part = nullptr;
        }
        job->Swatches[k] = part != nullptr ? GetPaintColour(part) : job->BaseColour;
    }
    for (int layer = 0; layer < 4; layer++)
    {
        const CarPart *vinyl = ride->GetPart(CARSLOT_VINYL_LAYER0 + layer);
        if (vinyl == nullptr)
            continue;
        bool usedBefore = false;
        // A vinyl part that also sits in an earlier layer is drawn only once, at the earlier
        // position.
        for (int e = 0; e < layer; e++)
            usedBefore = usedBefore || ride->GetPart(CARSLOT_VINYL_LAYER0 + e) == vinyl;
        if (usedBefore)
            continue;
        int numColours = (int)vinyl->GetAttribute(numColoursKey, 0);
        if (numColours == 0)
            return 0;
        uint32_t remap[4];
        bool hasRemap = vinyl->HasAttribute(remapKey);
        if (hasRemap)
        {
            static const uint32_t pure[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
            for (int k = 0; k < 4; k++)
            {
                const CarPart *colour = ride->GetPart(CARSLOT_VINYL_COLOUR0_0 + 4 * layer + k);
                remap[k] = colour != nullptr ? GetPaintColour(colour) : pure[k];
            }
        }
        AddLayer(job, GetVinylTextureHash(ride, layer), numColours, hasRemap ? remap : nullptr);
    }
    // Added last, so the door lines lie on top of the vinyls.
    AddLayer(job, GetDoorlineTextureHash(ride), 16, nullptr);

    // Rim and spinner paint are not part of the job, so these run before the cache test; after it,
    // a change to them alone would be missed. Their results do not affect the return value.
    CompositeTintedTexture(ride, ride->GetDummyWheelHash(), GetWheelTextureHash(ride), GetWheelMaskHash(ride),
                           CARSLOT_PAINT_RIM);
    CompositeTintedTexture(ride, ride->GetDummySpinnerHash(), GetSpinnerTextureHash(ride),
                           GetSpinnerMaskHash(ride), CARSLOT_PAINT_SPINNER);

    int result = 1;
    SkinCompositeJob *cached = GetSkinJobCache(skinHash);
    if (cached != nullptr && JobsEqual(*cached, *job))
    {
        // The target already shows this picture, but the layers were locked while the job was
        // built and must be released.
        for (int l = 0; l < job->NumLayers; l++)
            UnlockLayer(job->Layers[l]);
        return 1;
    }
    if (cached != nullptr)
        *cached = *job;
    if (target->Format == TEXTURE_FORMAT_32BIT)
        result = Composite32(*job);
    else if (target->Format == TEXTURE_FORMAT_8BIT)
        result = Composite8(*job);
    else
        result = 0;
    // The job was cached before painting. A failure removes it again, otherwise the next call
    // would take the skin for finished and not retry.
    if (result == 0 && cached != nullptr)
        memset(cached, 0, sizeof(*cached));
    sStats.Composites++;
    for (int l = 0; l < job->NumLayers; l++)
        UnlockLayer(job->Layers[l]);
    return result;
}

// Hands the texture pack code a way to drop a skin's cached job without calling the compositor by
// name.
void InstallCarTexturePackLinks()
{
    gTexturePackLinks.ClearSkinCompositorCache = ClearSkinJobCache;
}

/*
 * Gives the processor access to a texture's level-0 texels, fills in records for textures made at
 * run time, and keeps a table that finds such records by hash. Lock and Unlock each ask whether a
 * device texture exists, so that answer must not change between the two calls of a pair. The table
 * is unsorted and without gaps, and is searched from its start.
 */
#include "render/packs/TextureInfo.h"

#include "base/StringHash.h"
#include "platform/RenderTypes.h"
#include "render/packs/PlatformTexture.h"

#include <cstring>

struct RuntimeTextureEntry
{
    uint32_t Hash;
    TextureInfo *Texture;
};

static RuntimeTextureEntry sRuntimeTextures[MAX_RUNTIME_TEXTURES];
static int sNumRuntimeTextures = 0;

uint8_t *TextureInfo::Lock(bool forReading)
{
    ePlatformTexture *record = (ePlatformTexture *)PlatformRecord.Get();
    if (eGetDeviceTexture(record) != nullptr)
    {
        int32_t pitch = 0;
        uint8_t *bits = (uint8_t *)eLockTexture(record, &pitch, forReading ? RENDER_LOCK_READONLY : 0u);
        // The device texture is 32-bit; its rows must lie packed as the callers walk them.
        if (bits != nullptr && (Format != TEXTURE_FORMAT_32BIT || pitch != (int32_t)Width * 4))
        {
            // The device lock did succeed here, so it is undone before null is returned; callers
            // unlock only after a lock that gave them texels.
            eUnlockTexture(record);
            return nullptr;
        }
        return bits;
    }
    if (Format == TEXTURE_FORMAT_32BIT && record != nullptr && record->Format == RENDER_FMT_P8)
        return nullptr;
    return ImageData.Get();
}

void TextureInfo::Unlock()
{
    ePlatformTexture *record = (ePlatformTexture *)PlatformRecord.Get();
    if (eGetDeviceTexture(record) != nullptr)
        eUnlockTexture(record);
}

static int Log2Ceil(int v)
{
    // Finds the smallest n with 2^n >= v: 100 and 128 both give 7, while 1 and anything below give
    // 0. The limit of 30 keeps the shift within an int.
    int n = 0;
    while ((1 << n) < v && n < 30)
        n++;
    return n;
}

void TextureInfo::Init(const char *name, void *data, int width, int height, int format, void *palette, int word76,
                       int alphaTest, int blendMode)
{
    memset(this, 0, sizeof(*this));
    strncpy(Name, name, sizeof(Name));
    // strncpy leaves a name of 24 or more characters unterminated. The hash is taken after the
    // cut, so names that agree in their first 23 characters get the same hash.
    Name[23] = 0;
    NameHash = bStringHash(Name);
    Width = (uint16_t)width;
    Height = (uint16_t)height;
    Log2Width = (uint8_t)Log2Ceil(width);
    Log2Height = (uint8_t)Log2Ceil(height);
    Format = (uint8_t)format;
    // Bytes per texel; a format not listed here leaves 0 and so an ImageSize of 0. A 64 x 32
    // texture of format 32 gets 64 * 32 * 4 = 8192 bytes.
    int bytes = 0;
    if (format == 8 || format == 128 || format == 129)
        bytes = 1;
    else if (format >= 16 && format <= 19)
        bytes = 2;
    else if (format == 24)
        bytes = 3;
    else if (format == 32)
        bytes = 4;
    ImageSize = (uint32_t)(width * height * bytes);
    TopMipSize = ImageSize;
    PaletteSize = palette != nullptr ? 1024 : 0;
    PaletteOffset = -1;
    Word76 = (uint16_t)word76;
    MipLevels = 1;
    AlphaTest = (uint8_t)alphaTest;
    BlendMode = (uint8_t)blendMode;
    Word98 = 256;
    Word100 = 256;
    ResolvedAlias = this;
    ImageData = (uint8_t *)data;
    PaletteData = (uint8_t *)palette;
    RuntimeFlag = 1;
}

TextureInfo *eFindRuntimeTexture(uint32_t hash, bool *listed)
{
    for (int i = 0; i < sNumRuntimeTextures; i++)
    {
        // A hash can be registered with a null texture, so the result alone does not tell a
        // present hash from an absent one; *listed does.
        if (sRuntimeTextures[i].Hash == hash)
        {
            *listed = true;
            return sRuntimeTextures[i].Texture;
        }
    }
    *listed = false;
    return nullptr;
}

bool eRegisterRuntimeTexture(uint32_t hash, TextureInfo *texture)
{
    for (int i = 0; i < sNumRuntimeTextures; i++)
    {
        if (sRuntimeTextures[i].Hash == hash)
            return false;
    }
    if (sNumRuntimeTextures >= MAX_RUNTIME_TEXTURES)
        return false;
    sRuntimeTextures[sNumRuntimeTextures].Hash = hash;
    sRuntimeTextures[sNumRuntimeTextures].Texture = texture;
    sNumRuntimeTextures++;
    return true;
}

void eUnregisterRuntimeTexture(uint32_t hash)
{
    for (int i = 0; i < sNumRuntimeTextures; i++)
    {
        if (sRuntimeTextures[i].Hash != hash)
            continue;
        // Moves the later entries down one place to keep the table without gaps: removing entry 1
        // of 5 moves three entries.
        memmove(&sRuntimeTextures[i], &sRuntimeTextures[i + 1],
                (sNumRuntimeTextures - i - 1) * sizeof(RuntimeTextureEntry));
        sNumRuntimeTextures--;
        return;
    }
}

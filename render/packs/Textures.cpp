#include "render/packs/Textures.h"

#include "base/files/ChunkLoaderLinks.h"

static bool sTextureChanged;
static bool sCachedTexturesChanged;

bool eIsTextureChanged()
{
    return sTextureChanged;
}

void eSetTextureChanged(bool changed)
{
    sTextureChanged = changed;
}

// STAND-IN: only clears the flag; the texture system's fixed lookups replace it.
void eRefreshFixedTextureLookups()
{
    sTextureChanged = false;
}

void eSetCachedTexturesChanged()
{
    sCachedTexturesChanged = true;
}

bool eAreCachedTexturesChanged()
{
    return sCachedTexturesChanged;
}

// STAND-IN: only takes up the flag; the texture system's cached-texture refresh replaces it.
void eRefreshCachedTextures()
{
    if (!sCachedTexturesChanged)
        return;
    sCachedTexturesChanged = false;
}

void eRefreshTexturesAfterChunkLoad()
{
    if (eIsTextureChanged())
        eRefreshFixedTextureLookups();
    eRefreshCachedTextures();
}

void InstallRenderChunkLoaderLinks()
{
    gChunkLoaderLinks.RefreshAfterLoad = eRefreshTexturesAfterChunkLoad;
}

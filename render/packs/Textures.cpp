#include "render/packs/Textures.h"

#include "render/views/eRenderTarget.h"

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

// Textures attached or bound and solids loaded or unloaded raise the flag;
// the textures the backend caches by name are looked up again once per walk.
void eRefreshCachedTextures()
{
    if (!sCachedTexturesChanged)
        return;
    eFindMirrorTextures();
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

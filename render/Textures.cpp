#include "render/Textures.h"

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

// pending: the fixed lookups themselves once the texture system is in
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

// pending: the platform's cached textures once the texture system is in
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

void eFillEnvironmentCubeMap() {}

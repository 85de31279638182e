#include "carrender/CarRenderCache.h"

#include "carrender/CarRenderInfo.h"
#include "cars/CarLinks.h"

static int sCacheDrops;

// The replacement tables of every car's render data look their textures up again, so that
// nothing refers to a texture of a car the loader has unloaded.
void DropCarRenderCache()
{
    ForgetCarRenderTextures();
    sCacheDrops++;
}

int GetCarRenderCacheDrops()
{
    return sCacheDrops;
}

void InstallCarRenderCarLinks()
{
    gCarLinks.DropCarRenderCache = DropCarRenderCache;
}

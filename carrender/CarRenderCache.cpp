#include "carrender/CarRenderCache.h"

#include "cars/CarLinks.h"

static int sCacheDrops;

// STAND-IN: the render data's replacement tables reset their cached texture handles here once
// the car renderer draws cars; until then a drop is only counted.
void DropCarRenderCache()
{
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

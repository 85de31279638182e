#include "carrender/CarRenderCache.h"

#include "cars/CarServices.h"

#include <gtest/gtest.h>

// The car data reach the renderer's cache drop only through the entry the renderer installs.
TEST(CarRenderCache, CarDataReachTheDropThroughTheInstalledEntry)
{
    ResetCarServices();
    int before = GetCarRenderCacheDrops();
    TheCarServices.DropCarRenderCache();
    EXPECT_EQ(GetCarRenderCacheDrops(), before);
    InstallCarRenderLinks();
    TheCarServices.DropCarRenderCache();
    EXPECT_EQ(GetCarRenderCacheDrops(), before + 1);
    ResetCarServices();
}

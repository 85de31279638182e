#include "carrender/CarRenderCache.h"

#include "cars/CarLinks.h"

#include <gtest/gtest.h>

// The car data reach the renderer's cache drop only through the entry the renderer installs.
TEST(CarRenderCache, CarDataReachTheDropThroughTheInstalledEntry)
{
    ResetCarLinks();
    int before = GetCarRenderCacheDrops();
    gCarLinks.DropCarRenderCache();
    EXPECT_EQ(GetCarRenderCacheDrops(), before);
    InstallCarRenderCarLinks();
    gCarLinks.DropCarRenderCache();
    EXPECT_EQ(GetCarRenderCacheDrops(), before + 1);
    ResetCarLinks();
}

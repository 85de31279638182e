#include <gtest/gtest.h>

#include "base/files/ResourceFile.h"
#include "race/replay/InstantReplay.h"

namespace
{

// Records of missing files: they have size 0 and are never started, so unloading them waits for nothing.
TEST(InstantReplayTest, UnloadTakesOnlyTheReplayBundlesAndOnlyWhenLoaded)
{
    InitResourceFiles();
    ResourceFile *replay = CreateResourceFile("REPLAY\\MISSING_A.BUN", RESOURCE_CATEGORY_INSTANT_REPLAY, 0, 0, 0);
    ResourceFile *other = CreateResourceFile("REPLAY\\MISSING_B.BUN", RESOURCE_CATEGORY_INGAME, 0, 0, 0);
    ASSERT_NE(replay, nullptr);
    ASSERT_NE(other, nullptr);

    EXPECT_FALSE(InstantReplay::AddBundle(nullptr));
    EXPECT_FALSE(InstantReplay::AddBundle(other));
    EXPECT_FALSE(InstantReplay::AreBundlesLoaded());
    InstantReplay::UnloadBundles(); // flag clear: nothing is unloaded
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_INSTANT_REPLAY), 1);

    EXPECT_TRUE(InstantReplay::AddBundle(replay));
    EXPECT_TRUE(InstantReplay::AreBundlesLoaded());
    InstantReplay::UnloadBundles();
    EXPECT_FALSE(InstantReplay::AreBundlesLoaded());
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_INSTANT_REPLAY), 0);
    EXPECT_EQ(FindResourceFile("REPLAY\\MISSING_B.BUN"), other);

    UnloadResourceFile(other);
}

} // namespace

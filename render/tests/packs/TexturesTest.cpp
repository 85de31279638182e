#include "render/packs/Textures.h"

#include <gtest/gtest.h>

// The renderer's refresh after a chunk walk takes up a pending pack change, and
// a texture change also rebuilds the fixed lookups.
TEST(TexturesTest, RefreshAfterChunkLoadTakesUpPendingChanges)
{
    eSetTextureChanged(false);
    eSetCachedTexturesChanged();
    eRefreshTexturesAfterChunkLoad();
    EXPECT_FALSE(eAreCachedTexturesChanged());

    eSetTextureChanged(true);
    eSetCachedTexturesChanged();
    eRefreshTexturesAfterChunkLoad();
    EXPECT_FALSE(eIsTextureChanged());
    EXPECT_FALSE(eAreCachedTexturesChanged());
}

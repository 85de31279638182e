// The magazine texture packs: one of the two packs opened once, its textures tested as loaded and
// released.
#include "customization/magazines/MagazineStreamer.h"

#include "base/StringHash.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "render/packs/TextureInfo.h"
#include "tools/CarDataWriter.h"

#include <gtest/gtest.h>

namespace
{

// A real pack file, holding one texture of a single texel, is written to a test folder and opened
// through MagazineStreamer. Loading is asynchronous, so the tests wait for the reads before they
// look at the result. TearDown works backwards: textures, then the pack, then the file systems.
static int sArrived = 0;

class MagazineStreamerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.Create("magazines"));
        InitQueuedFiles();
        InitResourceFiles();
        sArrived = 0;
        const uint32_t texel = 0xFF102030u;
        const std::vector<uint8_t> pack = BuildStreamingPack(
            STREAMING_PACK_TEXTURES, {BuildTextureMember("MAG_COVER_1", 1, 1, 32, &texel, nullptr)});
        ASSERT_TRUE(Folder.Write("FRONTEND\\MAGAZINES_STREAMING_LOW.BIN", pack.data(), pack.size()));
        Streamer.Init();
    }
    void TearDown() override
    {
        Streamer.ReleaseTextures();
        if (eIsStreamingTexturePackOpen(GetMagazinePackName(1)))
        {
            eUnloadStreamingTexturePack(GetMagazinePackName(1));
            // Unloading may leave reads under way, so they must finish before the resource files
            // and the queue are cleared.
            bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "test");
        }
        ClearResourceFiles();
        ClearQueuedFiles();
    }
    TestDataFolder Folder;
    MagazineStreamer Streamer;
};

TEST_F(MagazineStreamerTest, AnOpenPackIsNotOpenedAgain)
{
    EXPECT_FALSE(Streamer.Load(2, false)) << "only packs 0 and 1";
    // A refused index leaves the chosen pack as it was.
    EXPECT_EQ(Streamer.PackIndex, 0);
    const int before = eCountStreamingPacks();
    ASSERT_TRUE(Streamer.Load(1, false));
    EXPECT_TRUE(eIsStreamingTexturePackOpen(GetMagazinePackName(1)));
    EXPECT_EQ(eCountStreamingPacks(), before + 1);
    ASSERT_TRUE(Streamer.Load(1, false));
    EXPECT_EQ(eCountStreamingPacks(), before + 1) << "the open pack is used as it is";
    EXPECT_EQ(Streamer.PackIndex, 1);
}

TEST_F(MagazineStreamerTest, TexturesAreTestedAsLoadedAndReleased)
{
    ASSERT_TRUE(Streamer.Load(1, false));
    Streamer.CheckLoaded();
    EXPECT_EQ(Streamer.AllLoaded, 0) << "no texture asked for: unchanged";
    // Entries 0 and 1 stay 0. AllLoaded still reaches 1 below, so empty entries are passed over.
    Streamer.TextureHashes[2] = bStringHash("MAG_COVER_1");
    Streamer.CheckLoaded();
    EXPECT_EQ(Streamer.AllLoaded, 0);
    ASSERT_TRUE(eLoadStreamingTextures(&Streamer.TextureHashes[2], 1, [](void *) { sArrived++; }, nullptr, 0));
    ASSERT_TRUE(bWaitForReads([](void *) { return sArrived == 1; }, nullptr, READ_WAIT_BUNDLES, "test"));
    // The flag does not follow the load by itself: CheckLoaded has to be called again once the
    // callback has come.
    Streamer.CheckLoaded();
    EXPECT_EQ(Streamer.AllLoaded, 1);
    // Releasing clears the hash and the flag as well as the texture, so a later check starts with
    // nothing asked for.
    Streamer.ReleaseTextures();
    EXPECT_EQ(Streamer.TextureHashes[2], 0u);
    EXPECT_EQ(Streamer.AllLoaded, 0);
    EXPECT_EQ(eFindTextureInfo(bStringHash("MAG_COVER_1")), nullptr);
}

} // namespace

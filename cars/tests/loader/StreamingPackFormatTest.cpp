// The car packs as the render device's streaming loaders read them: header found behind the
// pack chunk's first child, member table from the texture pack description or the solid list,
// texture records at the end of their members; damaged packs open without members.
#include "base/StringHash.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/bChunk.h"
#include "base/files/tests/TestDataFolder.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/TextureInfo.h"
#include "tools/CarDataWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

static int sLoaded = 0;
static void OnLoaded(void *)
{
    sLoaded++;
}

class StreamingPackFormatTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sLoaded = 0;
        ASSERT_TRUE(Folder.Create("packs"));
        InitQueuedFiles();
        InitResourceFiles();
        BaseCount = eCountStreamingPacks();
    }
    void TearDown() override
    {
        ClearResourceFiles();
        ClearQueuedFiles();
    }
    void Write(const char *name, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(Folder.Write(name, bytes.data(), bytes.size()));
    }
    // Services the reads until the condition holds.
    template <typename F> void ServiceUntil(F done)
    {
        ASSERT_TRUE(bWaitForReads([](void *f) { return (*(F *)f)(); }, &done, READ_WAIT_BUNDLES, "test"));
    }
    void WaitIdle()
    {
        ServiceUntil([]() { return !eIsStreamingTexturePackBusy(nullptr) && !eIsStreamingSolidPackBusy(nullptr); });
    }
    TestDataFolder Folder;
    int BaseCount = 0;
};

// Offset of the first chunk with the id at or after a position (a plain byte scan at 4-byte steps).
static size_t FindChunk(const std::vector<uint8_t> &b, uint32_t id, size_t from = 0)
{
    for (size_t at = from; at + 8 <= b.size(); at += 4)
    {
        uint32_t v;
        memcpy(&v, &b[at], 4);
        if (v == id)
            return at;
    }
    return b.size();
}

TEST_F(StreamingPackFormatTest, LayoutOfTheWrittenPacks)
{
    uint32_t palette[256] = {0xFF112233, 0xFF445566};
    uint8_t indices[4] = {1, 0, 1, 1};
    std::vector<uint8_t> pack = BuildStreamingPack(
        STREAMING_PACK_TEXTURES, {BuildTextureMember("SMALL_PAL", 2, 2, 8, indices, palette)});
    const bChunk *outer = (const bChunk *)pack.data();
    EXPECT_EQ(outer->GetID(), TEXTURE_PACK_CHUNK);
    const bChunk *header = ((const bChunk *)(pack.data() + 8))->GetNext();
    EXPECT_EQ(header->GetID(), TEXTURE_PACK_DESCRIPTION_CHUNK);
    size_t table = FindChunk(pack, TEXTURE_PACK_STREAMING_TABLE_CHUNK);
    ASSERT_LT(table, pack.size());
    StreamingEntry entry;
    memcpy(&entry, &pack[table + 8], sizeof(entry));
    EXPECT_EQ(entry.Hash, bStringHash("SMALL_PAL"));
    EXPECT_EQ(entry.FileOffset % 128, 0u);
    // The member's last 156 bytes are its texture record (then the platform record).
    TextureInfo record;
    memcpy(&record, &pack[entry.FileOffset + entry.UnpackedSize - 156], sizeof(record));
    EXPECT_EQ(record.NameHash, entry.Hash);
    EXPECT_EQ(record.Format, TEXTURE_FORMAT_8BIT);
    EXPECT_EQ(pack[entry.FileOffset + (record.PaletteOffset - record.ImageOffset)], 0x33);

    std::vector<uint8_t> solids = BuildStreamingPack(STREAMING_PACK_SOLIDS, {{0x1234, std::vector<uint8_t>(10, 7)}});
    EXPECT_EQ(((const bChunk *)solids.data())->GetID(), SOLID_PACK_CHUNK);
    EXPECT_EQ(((const bChunk *)(solids.data() + 8))->GetNext()->GetID(), SOLID_LIST_CHUNK);
}

TEST_F(StreamingPackFormatTest, LargeHeaderIsReadInASecondRead)
{
    // 1400 members: the streaming table alone is larger than the first read of 0x8000 bytes.
    std::vector<StreamingMemberDesc> members;
    char name[32];
    for (int i = 0; i < 1400; i++)
    {
        uint32_t texel = 0xFF000000u | (uint32_t)i;
        snprintf(name, sizeof(name), "TEX%04d", i);
        members.push_back(BuildTextureMember(name, 1, 1, 32, &texel, nullptr));
    }
    Write("BIG.BIN", BuildStreamingPack(STREAMING_PACK_TEXTURES, members));
    ASSERT_TRUE(eLoadStreamingTexturePack("BIG.BIN", nullptr, nullptr, 0));
    WaitIdle();
    uint32_t hash = bStringHash("TEX1399");
    ASSERT_NE(eFindTexturePackOfTexture(hash), nullptr);
    ASSERT_TRUE(eLoadStreamingTextures(&hash, 1, OnLoaded, nullptr, 0));
    WaitIdle();
    EXPECT_EQ(sLoaded, 1);
    TextureInfo *t = eFindTextureInfo(hash);
    ASSERT_NE(t, nullptr);
    uint32_t texel;
    memcpy(&texel, t->Lock(), 4);
    EXPECT_EQ(texel, 0xFF000000u | 1399u);
    eUnloadStreamingTextures(&hash, 1);
    EXPECT_EQ(eFindTextureInfo(hash), nullptr);
    eUnloadStreamingTexturePack("BIG.BIN");
    EXPECT_EQ(eCountStreamingPacks(), BaseCount);
}

TEST_F(StreamingPackFormatTest, DamagedPacksOpenWithoutMembers)
{
    uint32_t texel = 0xFFABCDEF;
    const uint32_t hash = bStringHash("ONE");
    std::vector<uint8_t> good = BuildStreamingPack(STREAMING_PACK_TEXTURES,
                                                   {BuildTextureMember("ONE", 1, 1, 32, &texel, nullptr),
                                                    BuildTextureMember("TWO", 1, 1, 32, &texel, nullptr)});
    size_t description = FindChunk(good, TEXTURE_PACK_DESCRIPTION_CHUNK);
    size_t index = FindChunk(good, TEXTURE_PACK_INDEX_CHUNK);
    size_t table = FindChunk(good, TEXTURE_PACK_STREAMING_TABLE_CHUNK);
    struct Damage
    {
        const char *What;
        size_t At;
        uint32_t Value;
    };
    const Damage cases[] = {
        {"header chunk of another kind", description, SOLID_LIST_CHUNK},
        {"header larger than the file", description + 4, 0x7FFFFFF0},
        {"index longer than the table", index + 4, 8 * 40},
        {"member past the end of the file", table + 8 + 4, 0x7FFFFF00},
        {"empty member", table + 8 + 8, 0},
        {"first child larger than the first read", 12, 0x9000},
    };
    for (const Damage &d : cases)
    {
        std::vector<uint8_t> bytes = good;
        memcpy(&bytes[d.At], &d.Value, 4);
        Write("DAMAGED.BIN", bytes);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(eLoadStreamingTexturePack("DAMAGED.BIN", nullptr, nullptr, 0)) << d.What;
        WaitIdle();
        std::string errors = testing::internal::GetCapturedStdout();
        // The damaged file is named, so that whoever runs the game knows which file to replace.
        EXPECT_NE(errors.find("\"DAMAGED.BIN\" opens without members"), std::string::npos) << d.What << errors;
        EXPECT_TRUE(eIsStreamingTexturePackOpen("DAMAGED.BIN")) << d.What;
        EXPECT_EQ(eFindTexturePackOfTexture(hash), nullptr) << d.What;
        eUnloadStreamingTexturePack("DAMAGED.BIN");
        EXPECT_EQ(eCountStreamingPacks(), BaseCount) << d.What;
    }

    // A member whose trailing record does not fit it is read but not attached.
    std::vector<uint8_t> bytes = good;
    StreamingEntry entry;
    memcpy(&entry, &bytes[table + 8], sizeof(entry));
    uint32_t width = 0x4000;
    memcpy(&bytes[entry.FileOffset + entry.UnpackedSize - 156 + 68], &width, 2);
    Write("BADREC.BIN", bytes);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(eLoadStreamingTexturePack("BADREC.BIN", nullptr, nullptr, 0));
    WaitIdle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // its header is sound
    ASSERT_NE(eFindTexturePackOfTexture(hash), nullptr);
    ASSERT_TRUE(eLoadStreamingTextures(&hash, 1, OnLoaded, nullptr, 0));
    WaitIdle();
    EXPECT_EQ(sLoaded, 1);
    EXPECT_EQ(eFindTextureInfo(hash), nullptr);
    EXPECT_EQ(eCountResidentStreamingMembers(), 0);
    eUnloadStreamingTexturePack("BADREC.BIN");
}

TEST_F(StreamingPackFormatTest, PackReleasedWhileOpeningFreesItsSlot)
{
    Write("SOLIDS.BIN", BuildStreamingPack(STREAMING_PACK_SOLIDS, {BuildSolidStreamingMember("PART", 100)}));
    ASSERT_TRUE(eLoadStreamingSolidPack("SOLIDS.BIN", nullptr, nullptr, 0));
    EXPECT_TRUE(eUnloadStreamingSolidPack("SOLIDS.BIN"));
    WaitIdle();
    EXPECT_EQ(eCountStreamingPacks(), BaseCount);

    // Opened normally, the solid member is the payload of its solid chunk, and the solid is loaded.
    ASSERT_TRUE(eLoadStreamingSolidPack("SOLIDS.BIN", nullptr, nullptr, 0));
    WaitIdle();
    uint32_t hash = bStringHash("PART");
    ASSERT_TRUE(eLoadStreamingSolids(&hash, 1, OnLoaded, nullptr, 0));
    WaitIdle();
    const uint8_t *solid = (const uint8_t *)eFindStreamingSolid(hash);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(((const bChunk *)solid)->GetID(), BCHUNK_SOLID_RECORD);
    ASSERT_NE(eFindSolid(hash), nullptr);
    EXPECT_FLOAT_EQ(eFindSolid(hash)->Sphere[3], 1.7320508f);
    eUnloadStreamingSolids(&hash, 1);
    EXPECT_EQ(eFindSolid(hash), nullptr);
    eUnloadStreamingSolidPack("SOLIDS.BIN");
    EXPECT_EQ(eCountStreamingPacks(), BaseCount);
}

TEST_F(StreamingPackFormatTest, EveryAcceptedOpenIsCalledBack)
{
    Write("WAITERS.BIN", BuildStreamingPack(STREAMING_PACK_SOLIDS, {{0x1234, std::vector<uint8_t>(100, 9)}}));
    // The first open and seven more callers wait for the header; a ninth has no room left and is
    // refused instead of waiting for a call that would never come.
    int accepted = 0;
    for (int i = 0; i < 9; i++)
        accepted += eLoadStreamingSolidPack("WAITERS.BIN", OnLoaded, nullptr, 0) ? 1 : 0;
    EXPECT_EQ(accepted, 8);
    // A caller without a callback waits for nothing and is still taken.
    EXPECT_TRUE(eLoadStreamingSolidPack("WAITERS.BIN", nullptr, nullptr, 0));
    WaitIdle();
    EXPECT_EQ(sLoaded, accepted);
    // Once open, a caller is called back at once.
    EXPECT_TRUE(eLoadStreamingSolidPack("WAITERS.BIN", OnLoaded, nullptr, 0));
    EXPECT_EQ(sLoaded, accepted + 1);
    // Each accepted open holds one reference (eight, the one without a callback, the late one);
    // the refused one holds none.
    for (int i = 0; i < accepted + 2; i++)
        EXPECT_TRUE(eUnloadStreamingSolidPack("WAITERS.BIN"));
    EXPECT_EQ(eCountStreamingPacks(), BaseCount);
}

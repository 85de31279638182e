// The magazine and showcase scene chunks: their tables at the fixed offsets, the counts held to
// the tables and the payload, the record look-ups and variant picks, and the cover photo name.
#include "fe/career/MagazineSceneChunk.h"
#include "fe/career/MagazineShoot.h"
#include "fe/career/ShowcaseSceneChunk.h"

#include "base/bRandom.h"
#include "tools/ChunkWriter.h"
#include "tools/MagazineSceneWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Builds a backdrop whose first list follows from its key: 0x100 gives 0x101, 0x102 and 0x103. A
// picked value therefore shows which entry it came from. Counts other than the first stay 0.
MagazineBackdrop Backdrop(uint32_t key, uint32_t firstCount)
{
    MagazineBackdrop b = {};
    b.Key = key;
    b.Counts[0] = firstCount;
    for (int i = 0; i < 3; i++)
        b.List1[i] = key + 1 + i;
    b.List5[0] = 0x50;
    b.List6[0] = 0x60;
    return b;
}

class SceneChunkTest : public ::testing::Test
{
  protected:
    // The chunks are unloaded before the vectors that hold their bytes are destroyed, so the
    // static tables do not outlast the memory. Unload takes the same address that Load was given.
    void TearDown() override
    {
        if (!Magazine.empty())
            MagazineSceneChunk::Unload((bChunk *)Magazine.data());
        if (!Showcase.empty())
            ShowcaseSceneChunk::Unload((bChunk *)Showcase.data());
    }
    std::vector<uint8_t> Magazine;
    std::vector<uint8_t> Showcase;
};

TEST_F(SceneChunkTest, MagazineTablesSitAtTheirOffsetsAndUnknownBackdropsAreNull)
{
    MagazineSceneDesc desc;
    MagazineCarPose pose = {};
    pose.Key = 0x11;
    pose.PartFlags = 5;
    desc.Poses.push_back(pose);
    MagazineEnvironmentMap map = {};
    map.Key = 0x22;
    strcpy(map.Name, "GARAGE_NIGHT");
    desc.EnvironmentMaps.push_back(map);
    desc.Backdrops = {Backdrop(0x100, 1), Backdrop(0x200, 3)};
    Magazine = WriteMagazineSceneChunk(desc);
    const bChunk *chunk = (const bChunk *)Magazine.data();
    ASSERT_EQ(chunk->GetSize(), (uint32_t)MAGAZINE_BACKDROPS_OFFSET + 2 * sizeof(MagazineBackdrop));
    ASSERT_EQ(MagazineSceneChunk::Load((bChunk *)Magazine.data()), 1);
    const uint8_t *payload = chunk->GetData();
    // The payload starts with three 32-bit counts, 12 bytes. Then come 64 poses of 56 bytes up to
    // 3596, 32 environment maps of 24 bytes up to 4364, and the backdrops of 104 bytes each. The
    // first two tables keep their full size even when only one record is used.
    EXPECT_EQ((const uint8_t *)FindMagazineCarPose(0x11), payload + 12);
    EXPECT_EQ((const uint8_t *)FindEnvironmentMap(0x22), payload + 3596);
    EXPECT_EQ((const uint8_t *)FindBackdrop(0x200), payload + 4364 + 104);
    EXPECT_STREQ(FindEnvironmentMap(0x22)->Name, "GARAGE_NIGHT");
    EXPECT_EQ(FindBackdrop(0x999), nullptr);
    EXPECT_EQ(GetDefaultBackdrop(), FindBackdrop(0x100));
    // Unused slots are zero, so a search past the count of 1 would find key 0 in them.
    EXPECT_EQ(FindMagazineCarPose(0), nullptr) << "the unused pose slots are not searched";
    MagazineSceneChunk::Unload((bChunk *)Magazine.data());
    EXPECT_EQ(FindBackdrop(0x100), nullptr);
    ChunkWriter other;
    // Skips the 8 bytes of the chunk header, so the same payload is offered under another id and
    // only the id can be the reason for refusal.
    other.AddChunk(BCHUNK_SHOWCASE_SCENE, Magazine.data() + 8, chunk->GetSize());
    std::vector<uint8_t> bytes = other.Bytes().Bytes();
    EXPECT_EQ(MagazineSceneChunk::Load((bChunk *)bytes.data()), 0) << "another id is not taken";
    EXPECT_EQ(MagazineSceneChunk::Payload, nullptr);
}

TEST_F(SceneChunkTest, StoredCountsAreHeldToTheTablesAndThePayload)
{
    struct Case
    {
        uint32_t Stored[3];
        int Backdrops; // records written
        int Expected[3];
    };
    // Poses stop at 64 and environment maps at 32, the sizes of their tables, while backdrops stop
    // at the records the payload really holds. The last row has counts with the top bit set, which
    // must not turn into negative numbers.
    const Case cases[] = {
        {{64, 32, 2}, 2, {64, 32, 2}},
        {{65, 1000, 3}, 2, {64, 32, 2}},
        {{0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFFu}, 0, {64, 32, 0}},
    };
    for (const Case &c : cases)
    {
        MagazineSceneDesc desc;
        for (int i = 0; i < c.Backdrops; i++)
            desc.Backdrops.push_back(Backdrop(0x100 + i, 1));
        desc.StoredCounts[0] = c.Stored[0];
        desc.StoredCounts[1] = c.Stored[1];
        desc.StoredCounts[2] = c.Stored[2];
        desc.HasStoredCounts = true;
        Magazine = WriteMagazineSceneChunk(desc);
        ASSERT_EQ(MagazineSceneChunk::Load((bChunk *)Magazine.data()), 1);
        EXPECT_EQ(MagazineSceneChunk::PoseCount, c.Expected[0]);
        EXPECT_EQ(MagazineSceneChunk::EnvironmentMapCount, c.Expected[1]);
        EXPECT_EQ(MagazineSceneChunk::BackdropCount, c.Expected[2]);
        // This key is one past the last backdrop written, so a count that is too high would send
        // the search beyond the payload.
        EXPECT_EQ(FindBackdrop(0x100 + c.Backdrops), nullptr);
    }
    // A payload shorter than its fixed tables is kept as none.
    ChunkWriter w;
    const uint32_t counts[3] = {1, 1, 1};
    w.AddChunk(BCHUNK_MAGAZINE_SCENE, counts, sizeof(counts));
    Magazine = w.Bytes().Bytes();
    // The chunk is accepted by its id, hence the 1, but its 12 bytes hold only the counts and no
    // table.
    EXPECT_EQ(MagazineSceneChunk::Load((bChunk *)Magazine.data()), 1);
    EXPECT_EQ(MagazineSceneChunk::Payload, nullptr);
    EXPECT_EQ(FindMagazineCarPose(0), nullptr);
}

TEST_F(SceneChunkTest, ShowcaseSetsAreFoundByKeyAndRangeCheckedByIndex)
{
    ShowcaseSceneDesc desc;
    ShowcaseCamera camera = {};
    camera.Key = 0x33;
    desc.Cameras.push_back(camera);
    ShowcasePose pose = {};
    pose.Key = 0x44;
    desc.Poses.push_back(pose);
    ShowcaseSet set = {};
    set.Key = 0x55;
    set.Counts[2] = 3;
    set.List3[0] = 0xA0;
    set.List3[1] = 0xA1;
    set.List3[2] = 0xA2;
    desc.Sets.push_back(set);
    Showcase = WriteShowcaseSceneChunk(desc);
    ASSERT_EQ(ShowcaseSceneChunk::Load((bChunk *)Showcase.data()), 1);
    const uint8_t *payload = ((const bChunk *)Showcase.data())->GetData();
    EXPECT_EQ((const uint8_t *)FindCameraRecord(0x33), payload + 12);
    EXPECT_EQ((const uint8_t *)FindPoseRecord(0x44), payload + 2828);
    EXPECT_EQ((const uint8_t *)FindSetRecord(0x55), payload + 3212);
    EXPECT_EQ(GetSetRecord(0), FindSetRecord(0x55));
    // One index below the range, the first one past the single set, and the largest int.
    for (int index : {-1, 1, 0x7FFFFFFF})
        EXPECT_EQ(GetSetRecord(index), nullptr) << index;
    uint32_t out[SHOWCASE_SET_PICKS] = {};
    // Element 3 holds the variant index and element 2 the entry picked from List3. Starting at 1
    // with a count of 3, the index runs 2, 0, 1, 2 and wraps after the last entry.
    out[3] = 1;
    const uint32_t next[4] = {2, 0, 1, 2};
    for (uint32_t expected : next)
    {
        GetSetRecord(0)->NextVariant(out);
        EXPECT_EQ(out[3], expected);
        EXPECT_EQ(out[2], 0xA0 + expected);
    }
}

TEST_F(SceneChunkTest, ListsWithCountZeroOrOneGiveTheirFirstEntry)
{
    // A fixed seed makes the random picks the same on every run.
    bSetRandomSeed(0x2468u);
    MagazineBackdrop backdrop = Backdrop(0x100, 0);
    ShowcaseSet set = {};
    set.List1[0] = 0x71;
    set.List1[1] = 0x72;
    set.List2[0] = 0x73;
    set.List3[0] = 0x74;
    set.List4[0] = 0x75;
    // A count of 0 must behave like 1 and give the first entry. The second entry of the set's
    // first list, 0x72, would show a pick that went too far.
    for (uint32_t count : {0u, 1u})
    {
        backdrop.Counts[0] = backdrop.Counts[1] = backdrop.Counts[2] = backdrop.Counts[3] = count;
        backdrop.Counts[4] = backdrop.Counts[5] = count;
        set.Counts[0] = set.Counts[1] = set.Counts[2] = set.Counts[3] = count;
        for (int round = 0; round < 8; round++)
        {
            uint32_t picks[MAGAZINE_BACKDROP_PICKS];
            backdrop.PickVariant(picks);
            EXPECT_EQ(picks[0], 0x101u);
            EXPECT_EQ(picks[4], 0x50u);
            EXPECT_EQ(picks[5], 0x60u);
            uint32_t out[SHOWCASE_SET_PICKS];
            set.PickVariant(out);
            EXPECT_EQ(out[0], 0x71u);
            EXPECT_EQ(out[2], 0x74u);
            EXPECT_EQ(out[3], 0u);
            EXPECT_EQ(out[4], 0x75u);
        }
    }
    // A count beyond a list's size picks only inside the list.
    backdrop.Counts[0] = 1000;
    set.Counts[2] = 1000;
    for (int round = 0; round < 32; round++)
    {
        uint32_t picks[MAGAZINE_BACKDROP_PICKS];
        backdrop.PickVariant(picks);
        // The first list holds three entries, so a count of 1000 still has to give a value from
        // 0x101 to 0x103.
        EXPECT_TRUE(picks[0] >= 0x101u && picks[0] <= 0x103u) << picks[0];
        uint32_t out[SHOWCASE_SET_PICKS];
        set.PickVariant(out);
        EXPECT_LT(out[3], 3u);
    }
}

TEST(MagazinePhotoNameTest, NamesArePaddedCleanedAndIndexed)
{
    struct Case
    {
        const char *Name;
        int Index;
        bool Built;
        const char *Expected;
    };
    // A name is always eight characters: seven from the text, cut or padded with underscores, and
    // one for the index. Digits stand for 0 to 9 and letters from there, so 10 gives A and 35
    // gives Z. Spaces, slashes and dots become underscores, and an index outside 0 to 35 fails
    // with an empty name.
    const Case cases[] = {
        {"abc", 0, true, "abc____0"},       {"Streetking99", 10, true, "StreetkA"},
        {"a b/c.", 35, true, "a_b_c__Z"},   {"", 9, true, "_______9"},
        {"abc", -1, false, ""},             {"abc", 36, false, ""},
    };
    for (const Case &c : cases)
    {
        char out[MAGAZINE_PHOTO_NAME_SIZE];
        // Filling the buffer first shows whether the terminator is really written, also in the
        // rows that fail.
        memset(out, 'x', sizeof(out));
        EXPECT_EQ(BuildMagazinePhotoName(c.Name, c.Index, out), c.Built) << c.Name << c.Index;
        EXPECT_STREQ(out, c.Expected) << c.Name << c.Index;
    }
    EXPECT_EQ(GetCaptureWidth(), 320);
    EXPECT_EQ(GetCaptureHeight(), 432);
}

} // namespace

// Track records: lookups by number and index, the road mode their flags choose,
// the section number text and the neighbourhood names.
#include "base/StringHash.h"
#include "tools/TrackDataWriter.h"
#include "world/Neighbourhood.h"
#include "world/sections/SectionNumber.h"
#include "world/TrackInfo.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <string>

namespace
{
// A track chunk of the records, with extra bytes after them.
std::vector<uint8_t> TrackChunk(const std::vector<TrackInfo> &tracks, size_t tail)
{
    // Copies each record raw, byte for byte, so the chunk holds exactly what the TrackInfo structs
    // hold in memory. The 0xEE tail comes after the last record and inside the same chunk, so the
    // chunk size alone no longer tells where the records end.
    ChunkWriter w;
    w.AlignNextPayload(4);
    w.BeginChunk(BCHUNK_TRACK_INFO);
    for (const TrackInfo &t : tracks)
        w.Bytes().WriteBytes(&t, sizeof(t));
    w.Bytes().WriteFill(0xEE, tail);
    w.EndChunk();
    return w.Bytes().Bytes();
}

TEST(TrackInfoTest, LookupsFindTheFirstRecordOfANumberAndIgnoreATail)
{
    // With no table loaded the number lookup gives null, and the road mode falls back to 3. The
    // assertion also proves that no earlier test left a table behind.
    ASSERT_EQ(TrackInfo::GetTrackInfo(1201), nullptr);
    EXPECT_EQ(GetRoadModeForTrack(1201), 3);
    TrackInfo a = MakeTrackInfo(1201, "DEMO", "TRACKS\\DEMO", 0);
    TrackInfo b = MakeTrackInfo(1201, "SECOND", "TRACKS\\SECOND", 0);
    TrackInfo c = MakeTrackInfo(4000, "DEMO", "TRACKS\\DEMO", 0);
    LoadedTree tree;
    // The 295 tail bytes must not add a fourth record, so the count stays 3.
    ASSERT_TRUE(tree.Load(TrackChunk({a, b, c}, 295)));
    EXPECT_EQ(TrackInfoCount, 3);
    // Records a and b share number 1201. The region name tells them apart: DEMO means the first
    // one was found, while b would read SECOND.
    TrackInfo *found = TrackInfo::GetTrackInfo(1201);
    ASSERT_NE(found, nullptr);
    char region[8];
    found->GetRegionName(region);
    EXPECT_STREQ(region, "DEMO");
    // Record c was written third, so its number and index 2 must give the same address. Index 3 is
    // one past the last record, and -1 is refused as well.
    EXPECT_EQ(TrackInfo::GetTrackInfo(4000), TrackInfo::GetTrackInfoByIndex(2));
    EXPECT_EQ(TrackInfo::GetTrackInfoByIndex(3), nullptr);
    EXPECT_EQ(TrackInfo::GetTrackInfoByIndex(-1), nullptr);
    EXPECT_EQ(TrackInfo::GetTrackInfo(17), nullptr);
    // Points the global at a record of this table so that the unload has something to clear. The
    // buffer is freed by Unload, and a pointer left in place would dangle.
    CurrentTrackInfo = found;
    ASSERT_TRUE(tree.Unload());
    EXPECT_EQ(TrackInfoTable, nullptr);
    EXPECT_EQ(CurrentTrackInfo, nullptr) << "the current record goes with its table";
}

TEST(TrackInfoTest, FlagsChooseTheRoadMode)
{
    struct Case
    {
        int track;
        uint32_t flags;
        int mode;
    };
    // Flag 0x2000 is split by track number: 4701 and 4705 give mode 5, while 4700 and 4706 just
    // outside them give 6. Flags 0x3 combine the bits of tracks 1001 and 1003, and 0x1 wins with
    // mode 2. No flags at all give 3.
    const Case cases[] = {
        {1001, 0x1, 2},    {1002, 0x4, 2},    {1003, 0x2, 0},    {1004, 0x8, 1},    {1005, 0x800, 4},
        {1006, 0x1000, 4}, {4701, 0x2000, 5}, {4705, 0x2000, 5}, {4706, 0x2000, 6}, {4700, 0x2000, 6},
        {1007, 0x0, 3},    {1008, 0x3, 2},
    };
    std::vector<TrackInfo> tracks;
    for (const Case &c : cases)
        tracks.push_back(MakeTrackInfo(c.track, "DEMO", "", c.flags));
    LoadedTree tree(TrackChunk(tracks, 0));
    for (const Case &c : cases)
        EXPECT_EQ(GetRoadModeForTrack(c.track), c.mode) << c.track;
    // A number without a record gives 3, the same mode as a record without flags.
    EXPECT_EQ(GetRoadModeForTrack(9999), 3);
}

TEST(TrackInfoTest, RecordFieldsReadAsStored)
{
    TrackInfo t = MakeTrackInfo(1201, "DEMO", "", 0x8);
    t.ReferenceTimeForward = 61500.25f;
    t.StartPlaces[1][5] = 4;
    // A tick is a quarter of the stored unit: 61500.25 * 4 = 246001, so the fraction is not lost.
    EXPECT_EQ(t.GetReferenceTicks(0), 246001);
    // A damaged reference time reads as no time rather than an undefined conversion.
    for (float damaged : {-1.0f, std::nanf(""), 1.0e12f, 536871.0f * 1000.0f})
    {
        // The last value is the overflow case: 536871000 * 4 = 2147484000, which is above the
        // largest 32-bit int, 2147483647.
        t.ReferenceTimeReverse = damaged;
        EXPECT_EQ(t.GetReferenceTicks(1), 0) << damaged;
    }
    t.ReferenceTimeReverse = 536870.0f * 1000.0f;  // just inside the tick range
    EXPECT_GT(t.GetReferenceTicks(1), 2147000000);
    // Places are counted from 1 in the call and from 0 in the array, so place 6 reads
    // StartPlaces[1][5]. Place 1 under the other index was not set here and reads as -1, as does
    // place 7.
    EXPECT_EQ(t.GetStartPlace(1, 6), 4);
    EXPECT_EQ(t.GetStartPlace(0, 1), -1);
    EXPECT_EQ(t.GetStartPlace(0, 7), -1);
    EXPECT_EQ(t.GetRaceKindIndex(), 2);
    t.Flags = 0x6;  // bit 1 comes before bit 2
    EXPECT_EQ(t.GetRaceKindIndex(), 1);
    // A region name that fills its field reads as 7 characters.
    std::memcpy(t.RegionName, "ABCDEFGH", 8);
    // Eight letters leave no room for a terminator in the field. The copy needs the last of its 8
    // bytes for one, so the H is dropped.
    char region[8];
    t.GetRegionName(region);
    EXPECT_STREQ(region, "ABCDEFG");
}

TEST(TrackInfoTest, SectionNumbersFormatInFourRotatingBuffers)
{
    // The hundreds give the letter and the rest the number: 2601 is letter 26 and 1, hence Z1.
    // Zero and negative numbers have no letter and read as dashes.
    const char *first = FormatSectionNumber(2601);
    EXPECT_STREQ(first, "Z1");
    EXPECT_STREQ(FormatSectionNumber(0), "--");
    EXPECT_STREQ(FormatSectionNumber(-5), "--");
    EXPECT_STREQ(FormatSectionNumber(112), "A12");
    // The four calls above used up the four buffers, the dashes included, so this one writes over
    // the first. A caller may hold at most four results at a time.
    const char *fifth = FormatSectionNumber(101);
    EXPECT_EQ(fifth, first);
    EXPECT_STREQ(first, "A1");
}

TEST(TrackInfoTest, SectionNumbersNameDrivableAndCollisionSections)
{
    EXPECT_FALSE(IsDrivableSection(0));
    EXPECT_FALSE(IsDrivableSection(100));
    EXPECT_FALSE(IsCollisionSection(100));
    // Within a letter, 109 is still drivable, 110 to 119 are collision sections and 120 is past
    // them. Number 100 is neither.
    EXPECT_TRUE(IsDrivableSection(109));
    EXPECT_TRUE(IsCollisionSection(110));
    EXPECT_TRUE(IsCollisionSection(119));
    EXPECT_FALSE(IsCollisionSection(120));
    EXPECT_FALSE(IsDrivableSection(2601));
    EXPECT_EQ(SectionNumberToIndex(0), 0);
    // Each letter moves the index on by 20, and 10 to 19 fold onto 0 to 9. So 112 gives 0 + 2 = 2
    // and 210 gives 20 + 0 = 20.
    EXPECT_EQ(SectionNumberToIndex(112), 2);
    EXPECT_EQ(SectionNumberToIndex(105), 5);
    EXPECT_EQ(SectionNumberToIndex(210), 20);
    EXPECT_EQ(SectionNumberToIndex(2699), -1);
    EXPECT_EQ(SectionNumberToIndex(-3), -1);
}

TEST(TrackInfoTest, NeighbourhoodsAreFoundByNameHash)
{
    const NeighbourhoodName *n = FindNeighbourhood(bStringHash("OLD_FORT"));
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->Name, "OLD_FORT");
    EXPECT_NE(FindNeighbourhood(bStringHash("DOCKLANDS_WEST")), nullptr);
    // The hash depends on case, so the lower case spelling finds nothing.
    EXPECT_EQ(FindNeighbourhood(bStringHash("old_fort")), nullptr);
}
}  // namespace

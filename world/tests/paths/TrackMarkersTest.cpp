// Track markers: counting and finding by name hash and ordinal, the current
// track's restriction, and chunks whose tail holds no whole record.
#include "base/StringHash.h"
#include "tools/TrackDataWriter.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackMarkers.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

namespace
{
// Three markers share one name, two of them on track 1201 and one on 1202, so the tests can tell a
// match by name from a match by name and track.
std::vector<TrackMarkerDesc> Markers()
{
    return {
        {"ForwardStartingPosition", 0, bVector3(1, 2, 3), 0x4000, 1201},
        {"ForwardStartingPosition", 1, bVector3(4, 5, 6), 0x4000, 1201},
        {"ForwardStartingPosition", 0, bVector3(7, 8, 9), 0x8000, 1202},
        {"ForwardStartLine", 0, bVector3(10, 11, 12), 0, 1201},
    };
}

class TrackMarkersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The current track is a global that filters the lookups, so each test starts and ends
        // with none. One test points it at a local record, which must not stay referenced after
        // that test.
        CurrentTrackInfo = nullptr;
        ChunkWriter w;
        WriteTrackMarkerChunk(w, Markers());
        ASSERT_TRUE(Tree.Load(w));
    }
    void TearDown() override { CurrentTrackInfo = nullptr; }

    LoadedTree Tree;
    const uint32_t Start = bStringHash("ForwardStartingPosition");
};

TEST_F(TrackMarkersTest, WithoutACurrentTrackEveryTrackMatches)
{
    EXPECT_EQ(CountTrackMarkersOnCurrentTrack(Start), 3);
    EXPECT_EQ(CountTrackMarkersByName("ForwardStartLine"), 1);
    // The 2 counts matches from zero and is not the stored ordinal: the marker found here has
    // ordinal 0 on its own track.
    TrackMarker *third = GetTrackMarker(Start, 2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->TrackNumber, 1202);
    EXPECT_EQ(third->Heading, 0x8000);
    EXPECT_EQ(GetTrackMarker(Start, 3), nullptr);
}

TEST_F(TrackMarkersTest, TheCurrentTrackKeepsToItsOwnMarkers)
{
    TrackInfo track = MakeTrackInfo(1201, "DEMO", "TRACKS\\DEMO", 0);
    CurrentTrackInfo = &track;
    // With track 1201 current, the marker of 1202 is skipped, so two matches remain and index 2 is
    // past the end.
    EXPECT_EQ(CountTrackMarkersByName("ForwardStartingPosition"), 2);
    TrackMarker *second = GetTrackMarkerByName("ForwardStartingPosition", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Ordinal, 1u);
    EXPECT_EQ(second->X, 4.0f);
    EXPECT_EQ(GetTrackMarkerByName("ForwardStartingPosition", 2), nullptr);
    // A track number given in the call overrides the current track, and 0 stands for every track,
    // which brings the count back to 3.
    EXPECT_EQ(CountTrackMarkers(1202, Start), 1);
    EXPECT_EQ(GetTrackMarkerOf(1202, Start, 0)->Z, 9.0f);
    EXPECT_EQ(CountTrackMarkers(0, Start), 3);
}

TEST_F(TrackMarkersTest, UnloadingTakesTheChunksMarkersOut)
{
    EXPECT_EQ(CountLoadedTrackMarkers(), 4);
    // The markers belong to their chunk, so its unload must leave none to be found.
    ASSERT_TRUE(Tree.Unload());
    EXPECT_EQ(CountLoadedTrackMarkers(), 0);
    EXPECT_EQ(GetTrackMarker(Start, 0), nullptr);
}

TEST(TrackMarkerChunkTest, ATailShorterThanARecordHoldsNone)
{
    // One record and 47 bytes after it, payload on a 16-byte boundary.
    ChunkWriter w;
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_TRACK_MARKERS);
    // 8 + 4 + 36 bytes make one record of 48, with the name hash at offset 8. The 47 bytes of 0x7F
    // behind it are one short of a second record and must not be counted.
    w.Bytes().WriteFill(0, 8);
    w.Bytes().WriteU32(bStringHash("X"));
    w.Bytes().WriteFill(0, 36);
    w.Bytes().WriteFill(0x7F, 47);
    w.EndChunk();
    LoadedTree tree;
    ASSERT_TRUE(tree.Load(w));
    EXPECT_EQ(CountLoadedTrackMarkers(), 1);
    EXPECT_EQ(CountTrackMarkers(0, bStringHash("X")), 1);
}
}  // namespace

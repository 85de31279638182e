// Traffic intersections: who registers, who holds each approach, when the
// crossing is freed, the distance to the crossing, the segments that name an
// intersection, and the snapshot block with its refusals.
#include "ai/tests/goals/RoadGraphSupport.h"

#include "ai/AIRaceLinks.h"
#include "ai/route/RoadSegmentQueries.h"
#include "ai/traffic/TrafficIntersection.h"
#include "base/SnapshotStream.h"
#include "tools/AIDataWriter.h"

#include <cstring>

namespace aitest
{
namespace
{

// Checks the intersection record on its own, then the table of intersections on a loaded track.
// Cars register with an id, a driver kind, a road, a distance and an arrival time; the road picks
// one of two approaches, and the soonest car on an approach becomes its holder. A separate current
// approach marks who has the crossing, and Update frees it once no active car of that approach is
// close. The later tests reach the same records through road segments, the table-wide calls and
// the world's snapshot, where a record takes part only while both its roads are enabled.
const int kTraffic = 3;

// A fresh record over roads 1 and 2, as the data writer writes it.
TrafficIntersection MakeIntersection(int kind = INTERSECTION_YIELD)
{
    TrafficIntersection t;
    // Roads 1 and 2 become approaches 0 and 1. The bytes are copied straight over the struct, so
    // the writer's layout must match it and supply at least sizeof(t) bytes.
    const std::vector<uint8_t> bytes = WriteTrafficIntersectionRecord({kind, {1, 2}, {3, 0}});
    std::memcpy(&t, bytes.data(), sizeof(t));
    return t;
}

TEST(TrafficIntersectionRecord, OnlyTrafficCarsWithIdsFiftyToSixtyFiveRegister)
{
    TrafficIntersection t = MakeIntersection();
    // A byte copy taken before the refused calls, so the comparison catches a change to any field,
    // not only to the holders.
    const TrafficIntersection before = t;
    t.Register(49, kTraffic, 1, 20.0f, 2.0f);
    t.Register(66, kTraffic, 1, 20.0f, 2.0f);
    t.Register(50, 2, 1, 20.0f, 2.0f);   // a racer
    t.Register(50, 1, 1, 20.0f, 2.0f);   // a human
    EXPECT_EQ(std::memcmp(&t, &before, sizeof(t)), 0);

    t.Register(65, kTraffic, 2, 20.0f, 2.0f);
    // A car's entry is its id less 50, so 65 lands in the last of the sixteen, 15.
    EXPECT_EQ(t.Incoming[15].Active, 1);
    EXPECT_EQ(t.Incoming[15].Approach, 1);
    EXPECT_EQ(t.Holders[1], 65);
    EXPECT_FLOAT_EQ(t.HolderTime(1), 2.0f);
    EXPECT_FLOAT_EQ(t.HolderTime(0), 99999.0f) << "no holder";
}

TEST(TrafficIntersectionRecord, RegisteringOnNeitherRoadMakesTheEntryInactive)
{
    TrafficIntersection t = MakeIntersection();
    t.Register(52, kTraffic, 1, 30.0f, 3.0f);
    ASSERT_EQ(t.Holders[0], 52);
    // Road 7 belongs to neither approach. The entry is cleared, but Register does not look for a
    // new holder, so 52 keeps approach 0 although its entry is inactive.
    t.Register(52, kTraffic, 7, 10.0f, 1.0f);
    EXPECT_EQ(t.Incoming[2].Active, 0);
    EXPECT_EQ(t.Incoming[2].Approach, -1);
    EXPECT_EQ(t.Holders[0], 52) << "holders unchanged";
    EXPECT_EQ(t.Holders[1], INTERSECTION_NO_HOLDER);
}

TEST(TrafficIntersectionRecord, OnEqualTimesTheFirstStaysHolderAndARecomputeTakesTheLowerId)
{
    TrafficIntersection t = MakeIntersection();
    t.Register(57, kTraffic, 1, 30.0f, 4.0f);
    // Only a strictly sooner time displaces a holder: 4.0 against 4.0 leaves 57 in place, while
    // 3.5 below takes over.
    t.Register(53, kTraffic, 1, 25.0f, 4.0f);
    EXPECT_EQ(t.Holders[0], 57);
    t.Register(55, kTraffic, 1, 20.0f, 3.5f);
    EXPECT_EQ(t.Holders[0], 55) << "sooner";
    t.Register(55, kTraffic, 1, 60.0f, 9.0f);
    EXPECT_EQ(t.Holders[0], 55) << "a holder arriving later stays until recomputed";
    // The recompute compares the active cars of the approach: 53 at 4.0, 55 at 9.0 and 57 at 4.0.
    // The tie goes to the lower id, 53.
    t.RecomputeHolder(0);
    EXPECT_EQ(t.Holders[0], 53);

    // A leaving holder's approach is recomputed; other approaches keep theirs.
    t.Register(60, kTraffic, 2, 10.0f, 1.0f);
    // With 53 gone, 55 at 9.0 and 57 at 4.0 remain, so 57 takes approach 0.
    t.Leave(53);
    EXPECT_EQ(t.Incoming[3].Active, 0);
    EXPECT_EQ(t.Holders[0], 57);
    EXPECT_EQ(t.Holders[1], 60);
    t.Leave(70);   // no entry: nothing
    EXPECT_EQ(t.Holders[1], 60);
}

TEST(TrafficIntersectionRecord, TheCrossingIsFreedTheFirstFrameNoCarOfItsApproachIsWithinTwelveMetres)
{
    TrafficIntersection t = MakeIntersection();
    t.Register(50, kTraffic, 1, 11.0f, 1.0f);
    t.Register(51, kTraffic, 2, 5.0f, 0.5f);   // the other approach does not count
    t.CurrentApproach = 0;
    t.Update();
    EXPECT_EQ(t.CurrentApproach, 0);
    // The limit is strict: at 11 m the car kept the crossing, at exactly 12 m it no longer does.
    t.Register(50, kTraffic, 1, 12.0f, 1.0f);
    t.Update();
    EXPECT_EQ(t.CurrentApproach, INTERSECTION_FREE);

    t.CurrentApproach = 1;
    t.Leave(51);
    t.Update();
    EXPECT_EQ(t.CurrentApproach, INTERSECTION_FREE) << "an inactive car holds nothing";
}

TEST(TrafficIntersectionRecord, ItsSnapshotReadsBackAndRefusesWhatNoRaceWrites)
{
    TrafficIntersection t = MakeIntersection();
    t.Register(50, kTraffic, 1, 11.0f, 1.0f);
    t.Register(64, kTraffic, 2, 40.0f, 4.0f);
    t.CurrentApproach = 1;
    SnapshotStream s;
    s.Init("TEST");
    s.Start(SNAPSHOT_WRITE);
    t.Snapshot(&s);
    s.Finish();
    // One byte for the current approach, two for the holders, sixteen for the entries and 18 for
    // the two active cars make 37.
    EXPECT_EQ(s.Size, 1 + 2 + 16 + 2 * 9) << "a byte per entry, 9 more per active one";

    // The block carries only the changing state, so the kind and roads must already match; the
    // same maker supplies them before the whole records are compared.
    TrafficIntersection back = MakeIntersection();
    s.Start(SNAPSHOT_READ);
    back.Snapshot(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(std::memcmp(&back, &t, sizeof(t)), 0);

    // An approach outside -1..1 and a holder outside 50..65 are refused.
    s.Data[0] = 5;    // the current approach
    s.Data[1] = 20;   // approach 0's holder
    s.Start(SNAPSHOT_READ);
    back.Snapshot(&s);
    // A refused value marks the stream failed and is replaced by its none value, so the record is
    // not left holding 5 or 20.
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(back.CurrentApproach, INTERSECTION_FREE);
    EXPECT_EQ(back.Holders[0], INTERSECTION_NO_HOLDER);
}

// Road 1 runs +x; road 2 crosses it going -y through (35, 0), each 5 m wide
// to either side.
class TrafficIntersectionTest : public AITest
{
  protected:
    void SetUp() override
    {
        AITest::SetUp();
        FlatTrackDesc track;
        // The segments are 10 m long, so road 1's segment 3 starts at x = 30 and road 2's segment
        // 2 at y = 0; these are the two that name record 0.
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 10));
        track.Roads.Roads.push_back(StraightRoad(2, bVector2(35, 20), bVector2(0, -1), 4));
        // Road 2 starts disabled, so a test that needs the intersection active must set
        // ROAD_ENABLED itself.
        track.Roads.Roads[1].Flags = 0;   // not enabled
        track.Roads.Roads[0].Segments[3].PairRecord = 0;
        track.Roads.Roads[1].Segments[2].PairRecord = 0;
        track.Roads.Roads[0].Segments[5].PairRecord = 1;   // past the count
        track.Roads.PairRecords = {{1, 2}};
        track.Roads.PairRecordBytes = {WriteTrafficIntersectionRecord({INTERSECTION_2_WAY_STOP, {1, 2}, {3, 2}})};
        LoadTrack(track);
        InstallAIWorldLinks();
    }
};

TEST_F(TrafficIntersectionTest, AnIntersectionCountsOnlyWithBothRoadsEnabled)
{
    ASSERT_EQ(GetTrafficIntersectionCount(), 1);
    TrafficIntersection *t = GetTrafficIntersection(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Kind, INTERSECTION_2_WAY_STOP);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(GetSegmentIntersection(SegmentAt(1, 3)), nullptr) << "inactive";
    TheRoadNetwork.GetRoad(2)->Flags |= ROAD_ENABLED;
    EXPECT_TRUE(t->IsActive());
    EXPECT_EQ(GetSegmentIntersection(SegmentAt(1, 3)), t);
    EXPECT_EQ(GetSegmentIntersection(SegmentAt(2, 2)), t);
    EXPECT_EQ(GetTrafficIntersectionIndex(t), 0);
    // Both roads are still enabled here, so the missing road number alone makes the record
    // inactive.
    t->Roads[1] = -1;
    EXPECT_FALSE(t->IsActive()) << "a road number of none";
}

TEST_F(TrafficIntersectionTest, ANumberAtOrPastTheCountIsNoneLikeSixtyThree)
{
    // With the intersection active, the null answers below can come only from the record numbers.
    TheRoadNetwork.GetRoad(2)->Flags |= ROAD_ENABLED;
    EXPECT_EQ(GetSegmentIntersection(SegmentAt(1, 5)), nullptr) << "record 1 of 1";
    EXPECT_EQ(GetSegmentIntersection(SegmentAt(1, 4)), nullptr) << "63: none";
    EXPECT_EQ(GetTrafficIntersection(1), nullptr);
    EXPECT_EQ(GetTrafficIntersection(-1), nullptr);
}

TEST_F(TrafficIntersectionTest, TheDistanceToTheCrossingIsMeasuredToTheOtherRoadsNearEdge)
{
    // The expected values equal the smaller edge offset from the crossing segment's start, taken
    // along the direction used, with its sign turned. For road 2, heading -y, the edges at y = 5
    // and -5 give -5 and 5, hence 5. Road 2 is disabled here, so the distance does not depend on
    // the record being active.
    const TrafficIntersection *t = GetTrafficIntersection(0);
    // Road 1's crossing segment starts at x = 30; road 2's edges lie at x = 30 and 40.
    EXPECT_NEAR(t->DistanceToCrossing(1, false), -0.0f, 1e-4f);
    // Against road 1 the edges are measured along the end direction (-x): -0 and -10.
    EXPECT_NEAR(t->DistanceToCrossing(1, true), 10.0f, 1e-4f);
    // Road 2's crossing segment starts at y = 0; road 1's edges at y = 5 and -5.
    EXPECT_NEAR(t->DistanceToCrossing(2, false), 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(t->DistanceToCrossing(3, false), 0.0f) << "neither road";
}

TEST_F(TrafficIntersectionTest, TheActiveIntersectionsAreWrittenInTableOrder)
{
    SnapshotStream s;
    s.Init("TEST");
    s.Start(SNAPSHOT_WRITE);
    SnapshotTrafficIntersections(&s);
    s.Finish();
    EXPECT_EQ(s.Size, 0) << "inactive";
    TheRoadNetwork.GetRoad(2)->Flags |= ROAD_ENABLED;
    s.Start(SNAPSHOT_WRITE);
    SnapshotTrafficIntersections(&s);
    s.Finish();
    EXPECT_EQ(s.Size, 1 + 2 + 16);

    TrafficIntersection *t = GetTrafficIntersection(0);
    t->Register(50, kTraffic, 2, 3.0f, 0.5f);
    t->CurrentApproach = 1;
    ResetTrafficIntersections();
    EXPECT_EQ(t->CurrentApproach, INTERSECTION_FREE);
    EXPECT_EQ(t->Holders[1], INTERSECTION_NO_HOLDER);
    EXPECT_EQ(t->Incoming[0].Active, 0);
    // At 30 m the car is beyond the 12 m limit, so the update frees approach 0 although 51 remains
    // its holder until it leaves.
    t->Register(51, kTraffic, 1, 30.0f, 3.0f);
    t->CurrentApproach = 0;
    UpdateTrafficIntersections();
    EXPECT_EQ(t->CurrentApproach, INTERSECTION_FREE);
    LeaveTrafficIntersections(51);
    EXPECT_EQ(t->Holders[0], INTERSECTION_NO_HOLDER);
}

TEST_F(TrafficIntersectionTest, TheWorldsSnapshotCarriesTheActiveIntersections)
{
    InstallAIRaceLinks();
    // An inactive intersection writes no bytes, so the same roads must be enabled for the write
    // and the read.
    TheRoadNetwork.GetRoad(2)->Flags |= ROAD_ENABLED;
    TrafficIntersection *t = GetTrafficIntersection(0);
    t->Register(58, kTraffic, 2, 20.0f, 2.5f);
    t->CurrentApproach = 1;
    const TrafficIntersection written = *t;
    // Static storage keeps the 64 KB image off the stack.
    static uint8_t image[65536];
    SnapshotStream s;
    s.Init("TEST");
    SnapshotWorld(&s, image, sizeof(image), SNAPSHOT_WRITE);
    // Wiping the record between write and read means the match below can come only from the image.
    ResetTrafficIntersections();
    SnapshotWorld(&s, image, sizeof(image), SNAPSHOT_READ);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(std::memcmp(t, &written, sizeof(written)), 0);
}

} // namespace
} // namespace aitest

// The road network: loading roads and links, the road lists with their
// capacities, segment and link queries, and the pointer snapshots.
#include "base/SnapshotStream.h"
#include "tools/TrackDataWriter.h"
#include "world/roads/RoadNetwork.h"
#include "world/paths/TrackPathManager.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Checks loading, lookup and state changes of the road network, mostly on straight roads built by
// the helpers here. A description becomes chunk bytes in Roads, a LoadedTree loads them, and the
// tests then query TheRoadNetwork, its roads, segments and links. Some tests patch the bytes
// before loading or change the loaded records afterwards to reach cases the writer does not
// produce. TheTrackPathManager and the race callbacks are global too, so tests that set them put
// them back at the end.
RoadSegmentDesc Segment(float x, float y)
{
    RoadSegmentDesc s;
    s.Position = bVector3(x, y, 2.0f);
    s.Direction = bVector2(1.0f, 0.0f);
    s.Length = 10.0f;
    s.LeftHalfWidth = 4.0f;
    s.RightHalfWidth = 6.0f;
    s.Permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS2_FORWARD;
    return s;
}

// Segment i starts at x = 10 * i, so positions can be worked out from indices. A count of 0 is
// allowed and gives a road record without segments, which keeps the capacity test small.
RoadDesc StraightRoad(int id, int kind, int segments, float y)
{
    RoadDesc r = {id, kind, ROAD_ENABLED, "", {}, {}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {}};
    for (int i = 0; i < segments; i++)
        r.Segments.push_back(Segment(10.0f * i, y));
    return r;
}

// Returns the plain bytes and not a loaded tree, so that a test can alter the records before they
// are loaded.
std::vector<uint8_t> Roads(const RoadNetworkDesc &d)
{
    ChunkWriter w;
    WriteRoadChunks(w, d);
    return w.Bytes().Bytes();
}

TEST(RoadNetworkTest, LinkFieldsCountOnlyIndicesBelowTheLinkCount)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(0, 0, 3, 0.0f));
    // Five links are loaded, so 5 is the first index out of range. Segment 0 thus has no usable
    // link, although one of its fields is filled.
    d.Roads[0].Segments[0].Links[1] = 5;   // with 0xFFFF in the first field
    // Index 4 is the last valid one and 5 is not, so the count for this segment is 1 and not 2.
    d.Roads[0].Segments[1].Links[0] = 4;
    d.Roads[0].Segments[1].Links[1] = 5;
    for (int i = 0; i < 5; i++)
        d.Links.push_back({0, 0, 0, 1, LINK_CONNECTION, LINK_CONNECTION, 0});
    LoadedTree tree(Roads(d));
    const Road *road = TheRoadNetwork.GetRoad(0);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(TheRoadNetwork.LinkCount, 5);
    EXPECT_EQ(road->GetSegment(0)->GetLinkCount(), 0);
    EXPECT_EQ(road->GetSegment(0)->GetLink(0), nullptr);
    EXPECT_EQ(road->GetSegment(1)->GetLinkCount(), 1);
    EXPECT_EQ(road->GetSegment(1)->GetLink(0), &TheRoadNetwork.Links[4]);
}

TEST(RoadNetworkTest, ListsKeepTheirCapacityWhileCountsRunOn)
{
    RoadNetworkDesc d;
    // One road of kind 0 more than the list of 1300 can hold. The four roads of kind 1 go to a
    // list of their own.
    for (int id = 0; id < 1301; id++)
        d.Roads.push_back(StraightRoad(id, 0, 0, 0.0f));
    for (int id = 1301; id < 1305; id++)
        d.Roads.push_back(StraightRoad(id, 1, 0, 0.0f));
    d.Roads.push_back(StraightRoad(1600, 0, 1, 0.0f));  // above the table
    LoadedTree tree(Roads(d));
    RoadNetwork &n = TheRoadNetwork;
    // The count of enabled roads runs on past the capacity while the list stops at 1300. A loop
    // over EnabledNormalRoads has to be bounded by NormalRoads.Count, since the enabled count
    // would lead one entry too far here.
    EXPECT_EQ(n.EnabledNormalRoadCount, 1301);
    EXPECT_EQ(n.NormalRoads.Count, 1300);
    EXPECT_EQ(n.EnabledNormalRoads[1299]->Id, 1299);
    EXPECT_EQ(n.EnabledOtherRoadCount, 4);
    EXPECT_EQ(n.OtherRoads.Count, 4);
    EXPECT_EQ(n.EnabledRoadCount, 1305);
    // 1301 + 4 + 1 = 1306: the road with id 1600 is part of the total, but it is missing from the
    // enabled count of 1305 and cannot be looked up by id.
    EXPECT_EQ(n.TotalRoads, 1306);
    EXPECT_EQ(n.GetRoad(1600), nullptr);
    // Walking the list visits exactly what the array holds.
    int walked = 0;
    // The linked list and the array must hold the same roads in the same order; a road left out of
    // one but not the other would show here or in the final count.
    for (const Road *r = n.NormalRoads.Head; r != nullptr; r = r->Next.Get())
        EXPECT_EQ(r, n.EnabledNormalRoads[walked++]);
    EXPECT_EQ(walked, 1300);
    // Unloading has to take the counts and the id table back together, or lookups would lead to
    // records of a chunk that is gone.
    ASSERT_TRUE(tree.Unload());
    EXPECT_EQ(n.TotalRoads, 0);
    EXPECT_EQ(n.EnabledRoadCount, 0);
    EXPECT_EQ(n.GetRoad(5), nullptr);
}

TEST(RoadNetworkTest, SegmentsOfAnUnknownRoadOrOutsideTheirRoadAreNull)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(3, 0, 4, 0.0f));
    d.Roads.push_back(StraightRoad(1600, 0, 2, 0.0f));
    LoadedTree tree(Roads(d));
    // Negative road ids, ids that were not loaded, and segment indices just below and just above
    // the range 0..3 give null, so callers can pass unchecked indices and test the result.
    EXPECT_EQ(SegmentAt(-1, 2), nullptr);
    EXPECT_EQ(SegmentAt(-5, 0), nullptr);
    EXPECT_EQ(SegmentAt(3, -1), nullptr);
    EXPECT_EQ(SegmentAt(3, 4), nullptr);
    EXPECT_EQ(SegmentAt(7, 0), nullptr);
    RoadSegment *first = SegmentAt(3, 0);
    RoadSegment *last = SegmentAt(3, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetIndexInRoad(), 0);
    EXPECT_EQ(last->GetIndexInRoad(), 3);
    // The ends of a road have no neighbour beyond them; stepping does not wrap round to the other
    // end.
    EXPECT_EQ(first->GetPrevious(), nullptr);
    EXPECT_EQ(last->GetAdjacentSegment(true), nullptr);
    EXPECT_EQ(first->GetAdjacentSegment(true), SegmentAt(3, 1));
    // A segment whose road id bits name a road above the table finds no road.
    const RoadSegment *orphan = (const RoadSegment *)(tree.Data() + 8 + 140 + 4 * 56 + 140);
    // The pointer above skips 8 bytes, the first road record of 140, its four segments of 56 and
    // the second road record: 8 + 140 + 224 + 140 = 512, the first segment of road 1600. Its id is
    // kept in masked bits, so the full number cannot be expected back.
    EXPECT_EQ(orphan->GetRoadId(), 1600 & SEGMENT_ROAD_ID_MASK);
    EXPECT_EQ(orphan->GetRoad(), nullptr);
    // An index is counted within a road, so without a road the answer is -1, and callers must
    // check it before indexing.
    EXPECT_EQ(orphan->GetIndexInRoad(), -1);
}

TEST(RoadNetworkTest, NextAlongClassFollowsLinksAndTurnsOnAReversingOne)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(0, 0, 3, 0.0f));
    d.Roads.push_back(StraightRoad(1, 0, 3, 50.0f));
    // Link 0: a U-turn on segment 1 of road 0 (type 3 for classes 0 and 2, a
    // connection for class 1) that reverses the direction of travel.
    d.Links.push_back({0, 0, 0, 1, LINK_REVERSED, LINK_CONNECTION, LINK_REVERSES});
    // Link 1: segment 2 of road 0 leads to segment 0 of road 1.
    d.Links.push_back({1, 0, 0, 2, LINK_CONNECTION, LINK_CONNECTION, 0});
    // A segment refers to its links by their index in the network, so these numbers must match the
    // order in which the links were pushed above.
    d.Roads[0].Segments[1].Links[0] = 0;
    d.Roads[0].Segments[2].Links[0] = 1;
    LoadedTree tree(Roads(d));
    // NextAlongClass reads the direction of travel through this pointer and may change it, which
    // is why it is set again before the later calls.
    bool forward = true;
    RoadSegment *s1 = SegmentAt(0, 1);
    // For class 1 the link on segment 1 is a connection that lands on the same segment and
    // reverses travel, so the next segment is the one behind, 0, and not 2.
    EXPECT_EQ(s1->NextAlongClass(&forward, 1, false, false), SegmentAt(0, 0));
    EXPECT_FALSE(forward) << "the reversing link turned the car round";
    forward = true;
    EXPECT_EQ(s1->NextAlongClass(&forward, 0, false, false), SegmentAt(0, 2)) << "type 3 is no connection for class 0";
    EXPECT_TRUE(forward);
    forward = true;
    // Segment 2 is the last of road 0, so the walk can go on just through its link, which leads to
    // the start of road 1.
    EXPECT_EQ(SegmentAt(0, 2)->NextAlongClass(&forward, 0, false, false), SegmentAt(1, 0));
    EXPECT_EQ(TheRoadNetwork.Links[0].GetOwnSegment(), s1);
    // Link 0 has the same segment at both ends, so the search for a link running the opposite way
    // finds the link itself.
    EXPECT_EQ(TheRoadNetwork.Links[0].FindReverse(), &TheRoadNetwork.Links[0]);
    // Without permission the walk stops, unless the test is waived.
    SegmentAt(0, 2)->Flags &= ~(uint32_t)SEGMENT_CLASS2_FORWARD;
    forward = true;
    // The bit was taken from segment 2, and the step from 0 enters segment 1, so it still
    // succeeds. The test looks at the segment being entered.
    EXPECT_EQ(SegmentAt(0, 0)->NextAlongClass(&forward, 2, false, false), SegmentAt(0, 1));
    forward = true;
    EXPECT_EQ(s1->NextAlongClass(&forward, 2, false, false), nullptr);
    forward = true;
    // The third argument waives the permission test, so the same step that just gave null now
    // reaches segment 2.
    EXPECT_EQ(s1->NextAlongClass(&forward, 2, true, false), SegmentAt(0, 2));
    // The segments carry permission bits for classes 0 to 2, so class 3 may not drive, even where
    // those three are open.
    EXPECT_FALSE(s1->CanDrive(3, true));
}

TEST(RoadNetworkTest, SegmentAndLinkPointersSurviveASnapshot)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(2, 0, 5, 0.0f));
    d.Roads.push_back(StraightRoad(9, 0, 5, 20.0f));
    for (int i = 0; i < 3; i++)
        d.Links.push_back({9, i, 2, i, LINK_CONNECTION, LINK_CONNECTION, 0});
    LoadedTree tree(Roads(d));
    // A null sits between two real pointers, which shows that null is stored as an entry of its
    // own and does not shift the ones after it.
    RoadSegment *segments[3] = {SegmentAt(9, 4), nullptr, SegmentAt(2, 0)};
    RoadLink *links[2] = {&TheRoadNetwork.Links[2], nullptr};
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    for (RoadSegment *&p : segments)
        SnapshotRoadSegmentPointer(&s, &p);
    for (RoadLink *&p : links)
        SnapshotRoadLinkPointer(&s, &p);
    // The targets start out with wrong values, including real pointers where null is expected, so
    // an entry that the read leaves untouched fails the comparison.
    RoadSegment *readSegments[3] = {SegmentAt(2, 1), SegmentAt(2, 1), nullptr};
    RoadLink *readLinks[2] = {nullptr, &TheRoadNetwork.Links[0]};
    s.Finish();
    // Entries are read in the order they were written, segments first and then links, because the
    // stream is consumed from its start.
    s.Start(SNAPSHOT_READ);
    for (RoadSegment *&p : readSegments)
        SnapshotRoadSegmentPointer(&s, &p);
    for (RoadLink *&p : readLinks)
        SnapshotRoadLinkPointer(&s, &p);
    EXPECT_FALSE(s.Failed);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(readSegments[i], segments[i]) << i;
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(readLinks[i], links[i]) << i;
}

TEST(RoadNetworkTest, LinksAreFoundBySortKeyAndSorted)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(0, 0, 2, 0.0f));
    for (int i = 0; i < 6; i++)
        d.Links.push_back({0, 0, 0, 1, LINK_CONNECTION, LINK_CONNECTION, 0});
    LoadedTree tree(Roads(d));
    RoadNetwork &n = TheRoadNetwork;
    // The keys are 1 to 6 out of order, so after sorting the key at index i must be i + 1.
    const float keys[6] = {6.0f, 1.0f, 5.0f, 2.0f, 4.0f, 3.0f};
    for (int i = 0; i < 6; i++)
        n.Links[i].SortKey = keys[i];
    // The arguments follow qsort: base, count, element size and a comparison returning a negative,
    // zero or positive number. Comparing the floats and not returning their difference avoids
    // losing differences below 1 in the conversion to int.
    SortRoadLinks(n.Links, n.LinkCount, sizeof(RoadLink), [](const void *a, const void *b) {
        const float ka = ((const RoadLink *)a)->SortKey, kb = ((const RoadLink *)b)->SortKey;
        return ka < kb ? -1 : (ka > kb ? 1 : 0);
    });
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(n.Links[i].SortKey, (float)(i + 1));
    // The first key above 3.5 is 4, at index 3. The search relies on the links having been sorted.
    EXPECT_EQ(n.FindFirstLinkAfter(3.5f), 3);
    EXPECT_EQ(n.FindFirstLinkAfter(5.5f), 5);
    // Index 0 is returned both when no key is larger and when the first one already is, as the
    // next line shows. A caller that must tell these apart has to look at the key of link 0.
    EXPECT_EQ(n.FindFirstLinkAfter(100.0f), 0) << "above every key";
    EXPECT_EQ(n.FindFirstLinkAfter(-5.0f), 0);
}

TEST(RoadNetworkTest, SegmentGeometryUsesTheStoredUnits)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(0, 0, 2, 0.0f));
    d.Roads[0].Segments[0].Grade = 0.25f;
    d.Roads[0].Segments[0].CrossSlope = -0.5f;
    LoadedTree tree(Roads(d));
    RoadSegment *s = SegmentAt(0, 0);
    EXPECT_EQ(s->GetHeight(), 2.0f);
    EXPECT_EQ(s->GetLengthUnits(), 10.0f);
    EXPECT_EQ(s->GetLargerHalfWidth(), 6.0f);
    // With the direction along +x, right is -y, so 3 along and 2 across gives (3, -2).
    const bVector2 p = s->GetPointAtOffset2D(3.0f, 2.0f);
    EXPECT_NEAR(p.x, 3.0f, 1e-3f);
    EXPECT_NEAR(p.y, -2.0f, 1e-3f) << "across is to the right of the direction";
    const bVector3 q = s->GetPointAtOffset(4.0f, 2.0f);
    // The height follows both slopes: 2 + 0.25 x 4 - 0.5 x 2 = 2. The rise along the road and the
    // fall across it cancel out here.
    EXPECT_NEAR(q.z, 2.0f + 0.25f * 4.0f - 0.5f * 2.0f, 1e-3f);
    s->SetLaneOffset(1, 3.0f);
    // 3.0 is stored as 64, so one step is 3 / 64 = 0.046875 units.
    EXPECT_EQ(s->LaneOffsets[1], 64);
    EXPECT_NEAR(s->GetLaneOffset(1), 3.0f, 1e-4f);
    s->SetLaneOffset(2, 100.0f);
    // 100 units would need about 2133 steps. The value stops at 127, or about 5.95 units, and does
    // not wrap round to a wrong or negative offset.
    EXPECT_EQ(s->LaneOffsets[2], 127) << "held to the byte";
    // The point differs from the segment's position by 3 and 4 at the same height, a 3-4-5
    // triangle.
    EXPECT_NEAR(s->Distance3D(bVector3(3.0f, 4.0f, 2.0f)), 5.0f, 1e-4f);
}

TEST(RoadNetworkTest, TrackSpansWrapAcrossTheStartLine)
{
    TrackPathManager &m = TheTrackPathManager;
    m.Reset();
    // The length and its half are set by hand because no path is loaded here; the span functions
    // take them from the global manager.
    m.TrackLength = 1000.0f;
    m.HalfTrackLength = 500.0f;
    m.IsLooped = 1;
    Road road;
    std::memset(&road, 0, sizeof(road));
    // A lowest distance above the highest one means that the road crosses the start line: it
    // covers 950 to 1000 and then 0 to 50.
    road.LowestDistance = 950.0f;
    road.HighestDistance = 50.0f;
    EXPECT_TRUE(road.ContainsTrackDistance(990.0f));
    EXPECT_TRUE(road.ContainsTrackDistance(50.0f));
    EXPECT_FALSE(road.ContainsTrackDistance(500.0f));
    // From 950 to the line is 50 and from the line to the end another 50, which makes 100.
    // Subtracting the two ends without the wrap would give -900.
    EXPECT_EQ(road.TrackSpan(), 100.0f);
    EXPECT_NEAR(road.SpanFraction(950.0f), 0.0f, 1e-4f);
    // Distance 0 lies 50 past the start of the span, and 50 / 100 = 0.5. Likewise 40 lies 90 past
    // it, which gives 0.9.
    EXPECT_NEAR(road.SpanFraction(0.0f), 0.5f, 1e-4f);
    EXPECT_NEAR(road.SpanFraction(40.0f), 0.9f, 1e-4f);
    // The span shrinks to about 0.0005. The fraction is then given as 0, so there is no division
    // by a length close to zero.
    road.HighestDistance = 950.0005f;
    EXPECT_EQ(road.SpanFraction(950.0f), 0.0f) << "a span of at most 0.001";
    m.Reset();
}

TEST(RoadNetworkTest, TheSegmentAheadIsTheNearestOneBeyondTheGap)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(0, 0, 30, 0.0f));
    LoadedTree tree(Roads(d));
    Road *road = TheRoadNetwork.GetRoad(0);
    // The distances run from 0 to 290 in steps of 10, so a segment's index is its distance divided
    // by 10.
    for (int i = 0; i < 30; i++)
        road->GetSegment(i)->TrackDistance = 10.0f * i;
    TrackPathManager &m = TheTrackPathManager;
    m.Reset();
    m.TrackLength = 1000.0f;
    m.HalfTrackLength = 500.0f;
    // Segment 4 at 40 already lies behind 42, so the answer is segment 5 at 50.
    EXPECT_EQ(road->FindSegmentAhead(nullptr, 42.0f, 0.0f), road->GetSegment(5));
    // The gap is added to the distance: 42 + 20 = 62, and the first segment beyond that is 7, at
    // 70.
    EXPECT_EQ(road->FindSegmentAhead(nullptr, 42.0f, 20.0f), road->GetSegment(7));
    EXPECT_EQ(road->FindSegmentAhead(nullptr, 500.0f, 0.0f), nullptr) << "nothing ahead";
    const bVector2 beside(100.0f, 3.0f);
    // The point lies beside segment 10 at x = 100, which is also the first one past 95, so
    // distance along the track and nearness to the point agree.
    EXPECT_EQ(road->FindSegmentAhead(&beside, 95.0f, 0.0f), road->GetSegment(10));
    m.Reset();
}

TEST(RoadNetworkTest, ARoadRunningPastItsChunkEndsTheWalk)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(0, 0, 2, 0.0f));
    d.Roads.push_back(StraightRoad(1, 0, 2, 10.0f));
    std::vector<uint8_t> bytes = Roads(d);
    // 400 segments of 56 bytes would need 22400 bytes, far more than this chunk holds.
    const int16_t tooMany = 400;
    std::memcpy(bytes.data() + 8 + 140 + 2 * 56 + 52, &tooMany, 2);  // road 1's segment count
    LoadedTree tree(bytes);
    // Roads are entered one after another, so road 0 was already in place when the walk stopped at
    // road 1. The bad road is neither entered nor counted.
    EXPECT_NE(TheRoadNetwork.GetRoad(0), nullptr);
    EXPECT_EQ(TheRoadNetwork.GetRoad(1), nullptr);
    EXPECT_EQ(TheRoadNetwork.TotalRoads, 1);
}

// The callbacks below take no context argument, so what they record and what they answer has to
// live at file level.
std::vector<std::pair<int, int>> sMessages;
int sCoordinatorState;
int CoordinatorState()
{
    return sCoordinatorState;
}
void QueueMessage(int message, int argument)
{
    sMessages.push_back({message, argument});
}

TEST(RoadNetworkTest, RoadsArrivingDuringARaceAreAnnounced)
{
    ResetWorldLinks();
    gWorldRaceLinks.GetRaceCoordinatorState = CoordinatorState;
    gWorldRaceLinks.QueueRaceCoordinatorMessage = QueueMessage;
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(0, 0, 1, 0.0f));
    // State 1 must stay silent, while states 4 and 7 must each bring one message for the load.
    for (int state : {1, 4, 7})
    {
        // Messages from the previous pass are dropped before the state is set and the roads are
        // loaded, so the count belongs to this load alone.
        sMessages.clear();
        sCoordinatorState = state;
        LoadedTree tree(Roads(d));
        EXPECT_EQ(sMessages.size(), state == 1 ? 0u : 1u) << state;
        // Guards the access to the first message, which does not exist for state 1.
        if (!sMessages.empty())
        {
            EXPECT_EQ(sMessages[0].first, 9);
        }
    }
    ResetWorldLinks();
}

TEST(RoadNetworkTest, MarksClearExceptOnLockedRoadsAndLinksRestoreTheirLoadedTypes)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(0, 0, 2, 0.0f));
    d.Roads.push_back(StraightRoad(1, 0, 2, 10.0f));
    // Both roads are marked as on the route but just road 1 is locked, so any difference between
    // them after ClearRoadMarks comes from the lock.
    d.Roads[1].Flags |= ROAD_LOCKED | ROAD_ON_ROUTE;
    d.Roads[0].Flags |= ROAD_ON_ROUTE | ROAD_AGAINST_TRACK;
    d.Links.push_back({1, 0, 0, 1, LINK_CONNECTION, LINK_BLOCKED, 0});
    LoadedTree tree(Roads(d));
    RoadNetwork &n = TheRoadNetwork;
    // Changes the live type and key so that the reset has something to undo. The loaded type must
    // be kept apart from the live one for this to work.
    n.Links[0].SetType(0, LINK_BLOCKED);
    n.Links[0].SortKey = 7.0f;
    // Besides restoring the link types and zeroing the sort keys, the reset clears the
    // against-track flag of the roads.
    n.ResetRoadLinks();
    EXPECT_EQ(n.Links[0].GetType(0), LINK_CONNECTION);
    EXPECT_EQ(n.Links[0].GetType(1), LINK_BLOCKED);
    EXPECT_EQ(n.Links[0].SortKey, 0.0f);
    EXPECT_EQ(n.GetRoad(0)->Flags & ROAD_AGAINST_TRACK, 0u);
    // The unlocked road loses its enabled flag, while the locked one keeps both that and its route
    // mark, which leaves an enabled count of 1.
    n.ClearRoadMarks();
    EXPECT_FALSE(n.GetRoad(0)->IsEnabled());
    EXPECT_TRUE(n.GetRoad(1)->IsEnabled());
    EXPECT_NE(n.GetRoad(1)->Flags & ROAD_ON_ROUTE, 0u);
    EXPECT_EQ(n.EnabledRoadCount, 1);
    // The one link joins road 0, which has just been disabled, to road 1, so it is the single link
    // counted.
    EXPECT_EQ(n.DisableLinksOfDisabledRoads(), 1) << "its far road is disabled";
    // Unlike ClearRoadMarks, this takes the route mark off the locked road as well.
    n.SetAllRoadsEnabled(true);
    EXPECT_EQ(n.GetRoad(1)->Flags & ROAD_ON_ROUTE, 0u);
    // The lock goes together with the permissions, so a later ClearRoadMarks would no longer spare
    // road 1. Permissions have to be granted again after this call.
    n.ClearSegmentPermissions();
    EXPECT_EQ(n.GetRoad(1)->Flags & ROAD_LOCKED, 0u);
    EXPECT_FALSE(SegmentAt(0, 0)->AnyForwardOpen());
}
}  // namespace

namespace
{
TEST(RoadNetworkTest, LaneSlotsArePresentByTheLaneStateFlagsAndTheLaneBytesOfTheirDirection)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(0, 0, 1, 0.0f));
    RoadDesc &r = d.Roads[0];
    // Slots 2 to 9 follow 2 + 4 * direction + lane: direction 0, lane 1 is slot 3, and direction
    // 1, lane 3 is 2 + 4 + 3 = 9.
    r.Lanes[0][1] = 1;   // slot 3
    r.Lanes[1][3] = 7;   // slot 9
    r.RacingLineFlags[0][0] = 1;
    r.RacingLineFlags[0][1] = 0;
    r.RacingLineFlags[1][0] = 0;
    r.RacingLineFlags[1][1] = 0;
    LoadedTree tree(Roads(d));
    const Road *road = TheRoadNetwork.GetRoad(0);
    ASSERT_NE(road, nullptr);
    // Slot 0 is present through its flag and slots 3 and 9 through their lane bytes. The values 1
    // and 7 both count, so a lane byte needs to be non-zero and not exactly 1.
    const bool expected[10] = {true, false, false, true, false, false, false, false, false, true};
    for (int slot = 0; slot < 10; slot++)
        EXPECT_EQ(road->IsLaneSlotPresent(slot), expected[slot]) << "slot " << slot;
    // -1 and 10 lie just outside the slots 0..9 and read as absent.
    EXPECT_FALSE(road->IsLaneSlotPresent(-1));
    EXPECT_FALSE(road->IsLaneSlotPresent(10));
    // The bytes are the ones the record keeps at +116/+117 and +124/+125.
    const uint8_t *bytes = (const uint8_t *)road;
    EXPECT_EQ(bytes[116], 1);
    EXPECT_EQ(bytes[125], 0);
    // The lane bytes of direction 1 come first in the record: they start at +132, so lane 3 is at
    // 135, and those of direction 0 start at +136, so lane 1 is at 137.
    EXPECT_EQ(bytes[137], 1);
    EXPECT_EQ(bytes[135], 7);
}
} // namespace

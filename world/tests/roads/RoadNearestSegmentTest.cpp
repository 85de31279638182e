// The nearest-segment searches of a road and of the whole network: the box
// grown by the limit, the direction and permission filters, the skip after far
// segments, and the network's choice of road lists.
#include "tools/TrackDataWriter.h"
#include "world/roads/RoadNetwork.h"
#include "world/paths/TrackPathManager.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

namespace
{
RoadSegmentDesc SegmentAt(float x, float y, uint32_t permissions)
{
    RoadSegmentDesc s;
    s.Position = bVector3(x, y, 2.0f);
    s.Direction = bVector2(1.0f, 0.0f);
    s.Length = 10.0f;
    s.LeftHalfWidth = s.RightHalfWidth = 5.0f;
    s.Permissions = permissions;
    return s;
}

const uint32_t kAllForward = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS2_FORWARD;

// Road 0 (normal) runs along y = 0 with segments every 10 m from x = 0 to 90;
// segment 5 is not open to class 1. Road 1 (other kind) runs along y = 20.
std::vector<uint8_t> TwoRoads()
{
    RoadNetworkDesc d;
    RoadDesc normal = {0, 0, ROAD_ENABLED, "", {}, {}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {}};
    for (int i = 0; i < 10; i++)
        normal.Segments.push_back(SegmentAt(10.0f * i, 0.0f, i == 5 ? (uint32_t)SEGMENT_CLASS0_FORWARD : kAllForward));
    RoadDesc other = {1, 1, ROAD_ENABLED, "", {}, {}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {}};
    for (int i = 0; i < 10; i++)
        other.Segments.push_back(SegmentAt(10.0f * i, 20.0f, kAllForward));
    d.Roads = {normal, other};
    ChunkWriter w;
    WriteRoadChunks(w, d);
    return w.Bytes().Bytes();
}

int IndexOf(const Road *road, const RoadSegment *s)
{
    return s == nullptr ? -1 : (int)(s - road->GetSegments());
}

TEST(RoadNearestSegmentTest, FlagsFilterTheSegmentsOfARoad)
{
    TheTrackPathManager.RaceRouteActive = 0;
    LoadedTree tree(TwoRoads());
    const Road *road = TheRoadNetwork.GetRoad(0);
    ASSERT_NE(road, nullptr);
    const struct
    {
        float X, Y, Limit;
        uint32_t Flags;
        int Expected;
    } cases[] = {
        {52, 1, 1000, 0, 5},
        {52, 1, 1000, ROAD_SEARCH_AHEAD, 6},
        {52, 1, 1000, ROAD_SEARCH_BEHIND, 5},
        {50, 0, 1000, ROAD_SEARCH_AHEAD, 6},   // level with a start is neither ahead nor behind
        {50, 0, 1000, ROAD_SEARCH_BEHIND, 4},
        {52, 1, 1000, ROAD_SEARCH_CLASS1_FORWARD, 6},
        {52, 1, 1000, ROAD_SEARCH_CLASS0_FORWARD, 5},
        {52, 1, 1000, ROAD_SEARCH_CLASS2_FORWARD | ROAD_SEARCH_BEHIND, 4},
        {52, 1, 2, 0, -1},        // within the box, but no start nearer than the limit
        {52, 30, 20, 0, -1},      // outside the box grown by the limit
        {52, 30, 40, 0, 5},
    };
    for (const auto &c : cases)
    {
        float distance = -1.0f;
        const RoadSegment *s = road->FindNearestSegment(bVector3(c.X, c.Y, 2.0f), c.Limit, c.Flags, &distance);
        EXPECT_EQ(IndexOf(road, s), c.Expected) << c.X << ", " << c.Y << " flags " << c.Flags;
        if (s != nullptr)
            EXPECT_FLOAT_EQ(distance, s->Distance3D(bVector3(c.X, c.Y, 2.0f)));
        else
            EXPECT_EQ(distance, -1.0f) << "left alone when nothing is found";
    }
}

TEST(RoadNearestSegmentTest, AFarSegmentLetsTheSearchSkipAhead)
{
    TheTrackPathManager.RaceRouteActive = 0;
    // From the origin: segment 0 lies 300 away, so the next four are skipped
    // (nearest whole of 6, minus 2) and segment 2, the nearest, is never seen.
    const float xs[] = {300, 250, 100, 250, 250, 200, 250, 150, 260};
    RoadNetworkDesc d;
    RoadDesc road = {0, 0, ROAD_ENABLED, "", {}, {}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {}};
    for (float x : xs)
        road.Segments.push_back(SegmentAt(x, 0.0f, kAllForward));
    d.Roads = {road};
    ChunkWriter w;
    WriteRoadChunks(w, d);
    LoadedTree tree(w.Bytes().Bytes());
    const Road *r = TheRoadNetwork.GetRoad(0);
    ASSERT_NE(r, nullptr);
    // Segment 5 at 200 skips two more (7 at 150 too); 8 is looked at again.
    EXPECT_EQ(IndexOf(r, r->FindNearestSegment(bVector3(0, 0, 2), 1.0e6f, 0, nullptr)), 5);
}

TEST(RoadNearestSegmentTest, TheNetworkSearchesTheListsItIsNotToldToSkip)
{
    TheTrackPathManager.RaceRouteActive = 0;
    LoadedTree tree(TwoRoads());
    const Road *normal = TheRoadNetwork.GetRoad(0);
    const Road *other = TheRoadNetwork.GetRoad(1);
    ASSERT_NE(other, nullptr);
    const bVector3 nearOther(31, 15, 2);
    const RoadSegment *s = TheRoadNetwork.FindNearestSegment(nearOther, 1000, 0);
    EXPECT_EQ(s, other->GetSegment(3));
    EXPECT_EQ(TheRoadNetwork.FindNearestSegment(nearOther, 1000, ROAD_SEARCH_NO_OTHER), normal->GetSegment(3));
    EXPECT_EQ(TheRoadNetwork.FindNearestSegment(nearOther, 1000, ROAD_SEARCH_NO_NORMAL), other->GetSegment(3));
    EXPECT_EQ(TheRoadNetwork.FindNearestSegment(nearOther, 1000, ROAD_SEARCH_NO_NORMAL | ROAD_SEARCH_NO_OTHER), nullptr);
    EXPECT_EQ(TheRoadNetwork.FindNearestSegment(nearOther, 5, 0), nullptr);
}
}  // namespace

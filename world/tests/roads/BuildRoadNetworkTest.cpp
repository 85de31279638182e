// The road network build: open roads in free roam and on a race route, links
// into closed or missing roads sorted last and dropped, the demo circuit's roads
// and links after the build, and the lane preparation in memory borrowed from
// the streaming arena.
#include "tools/DemoTrack.h"
#include "tools/TrackDataWriter.h"
#include "world/roads/BuildRoadNetwork.h"
#include "world/roads/RoadBuildRecord.h"
#include "world/roads/RoadNetwork.h"
#include "world/roads/RoadNetworkBuild.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TrackStreamer.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
RoadSegmentDesc Segment(const bVector2 &p, const bVector2 &direction)
{
    RoadSegmentDesc s;
    s.Position = bVector3(p.x, p.y, 0.0f);
    s.Direction = direction;
    s.Length = 10.0f;
    s.LeftHalfWidth = s.RightHalfWidth = 6.0f;
    s.Permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS2_FORWARD;
    s.LaneOffsets = {-3.0f, 3.0f};
    s.LaneSpeeds = {60, 60};
    return s;
}

RoadDesc StraightRoad(int id, float y, int segments, std::vector<int> closedKeys = {})
{
    RoadDesc r = {id, 0, 0, "", closedKeys, {}, {{1, 0, 0, 0}, {1, 0, 0, 0}}, {}};
    for (int i = 0; i < segments; i++)
        r.Segments.push_back(Segment(bVector2(10.0f * i, y), bVector2(1.0f, 0.0f)));
    return r;
}

class BuildRoadNetworkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetWorldLinks();
        TheTrackPathManager.Reset();
        TheRoadNetwork.RouteLoaded = 0;
    }
    void TearDown() override
    {
        TheTrackStreamer.DestroyArena();
        Tree.Unload();
        TheTrackPathManager.Reset();
        TheRoadNetwork.RouteLoaded = 0;
    }
    void Load(const RoadNetworkDesc &d)
    {
        ChunkWriter w;
        WriteRoadChunks(w, d);
        ASSERT_TRUE(Tree.Load(w));
    }
    LoadedTree Tree;
    RoadNetwork &N = TheRoadNetwork;
};

TEST_F(BuildRoadNetworkTest, FreeRoamClosesTheRoadsOfKey4000AndDropsTheLinksLeavingThem)
{
    RoadNetworkDesc d;
    d.Roads.push_back(StraightRoad(0, 0.0f, 5));
    d.Roads.push_back(StraightRoad(1, 50.0f, 5, {4000}));
    d.Roads.push_back(StraightRoad(2, 100.0f, 5));
    // A link is listed at its far segment (road B) and leads to its own (road A).
    d.Roads[0].Segments[2].Links[0] = 0;
    d.Roads[1].Segments[0].Links[0] = 1;
    d.Roads[0].Segments[4].Links[0] = 2;
    d.Roads[2].Segments[1].Links[0] = 3;
    d.Links.push_back({2, 0, 0, 2, LINK_CONNECTION, LINK_CONNECTION, 0});  // 0: road 0 -> road 2
    d.Links.push_back({0, 0, 1, 0, LINK_CONNECTION, LINK_CONNECTION, 0});  // 1: far road closed
    d.Links.push_back({1, 0, 0, 4, LINK_CONNECTION, LINK_CONNECTION, 0});  // 2: own road closed
    d.Links.push_back({7, 0, 2, 1, LINK_CONNECTION, LINK_CONNECTION, 0});  // 3: names a missing road
    Load(d);
    BuildRoadNetwork(9999);

    EXPECT_EQ(N.RoadMode, 3);
    EXPECT_TRUE(N.GetRoad(0)->IsEnabled());
    EXPECT_FALSE(N.GetRoad(1)->IsEnabled());
    EXPECT_TRUE(N.GetRoad(2)->IsEnabled());
    // The links whose far road is closed or missing sort after the kept ones and
    // are dropped from the count; the link into the closed road turns back.
    ASSERT_EQ(N.LinkCount, 2);
    EXPECT_EQ(N.LoadedLinkCount, 4);
    for (int i = 2; i < 4; i++)
        EXPECT_GE(N.Links[i].SortKey, 10.0f * TheTrackPathManager.TrackLength) << i;
    EXPECT_EQ(N.GetRoad(1)->GetSegment(0)->GetLink(0), nullptr);
    EXPECT_EQ(N.GetRoad(2)->GetSegment(1)->GetLink(0), nullptr);
    // The segments follow their links through the sort.
    const RoadLink *toRoad2 = N.GetRoad(0)->GetSegment(2)->GetLink(0);
    ASSERT_NE(toRoad2, nullptr);
    EXPECT_EQ(toRoad2->RoadA, 2);
    EXPECT_EQ(toRoad2->GetType(0), LINK_CONNECTION);
    const RoadLink *back = N.GetRoad(0)->GetSegment(4)->GetLink(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->RoadA, 1);
    EXPECT_EQ(back->GetType(0), LINK_REVERSED);
    EXPECT_EQ(back->GetType(1), LINK_REVERSED);
}

TEST_F(BuildRoadNetworkTest, TheRoadModeFollowsTheTrackFlags)
{
    std::vector<TrackInfo> tracks = {MakeTrackInfo(4701, "L4RG", "X", 0x2000), MakeTrackInfo(4706, "L4RG", "X", 0x2000),
                                     MakeTrackInfo(1001, "L1RA", "X", 0x2)};
    ChunkWriter w;
    WriteTrackInfoChunk(w, tracks);
    LoadedTree info;
    ASSERT_TRUE(info.Load(w));
    Load(RoadNetworkDesc{});
    const struct
    {
        int Track, Mode;
    } cases[] = {{4701, 5}, {4706, 6}, {1001, 0}, {1, 3}};
    for (const auto &c : cases)
    {
        BuildRoadNetwork(c.Track);
        EXPECT_EQ(N.RoadMode, c.Mode) << c.Track;
    }
}

std::map<std::string, std::vector<uint8_t>> DemoFiles()
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (DemoFile &f : BuildDemoTrackFiles())
        files[f.Name] = std::move(f.Data);
    return files;
}

TEST_F(BuildRoadNetworkTest, OnTheDemoCircuitTheRouteRoadsOpenAndTheLinksSortByTrackDistance)
{
    auto files = DemoFiles();
    LoadedTree region, paths;
    ASSERT_TRUE(region.Load(files.at("TRACKS\\DEMO.BUN")));
    ASSERT_TRUE(paths.Load(files.at("Tracks\\RoutesDEMO\\Paths1201.bin")));
    ASSERT_TRUE(TheTrackPathManager.SelectRoute(DEMO_TRACK_NUMBER, false));
    N.RouteLoaded = 1;
    BuildRoadNetwork(DEMO_TRACK_NUMBER);

    const Road *course = N.GetRoad(0);
    ASSERT_NE(course, nullptr);
    EXPECT_TRUE(course->IsEnabled());
    // The course closes its loop with a link across the finish line: it leads
    // across the route and is open to every class, not kept for the race alone.
    EXPECT_TRUE(course->Flags & ROAD_CROSSES_ROUTE);
    EXPECT_FALSE(course->Flags & ROAD_ON_ROUTE);
    EXPECT_TRUE(course->GetSegment(10)->IsOnRaceRoute());
    EXPECT_NEAR(course->GetSegment(50)->TrackDistance, 500.0f, 1.0f);
    EXPECT_FALSE(N.GetRoad(2)->IsEnabled()) << "the other road lies far off the route";
    ASSERT_EQ(N.LinkCount, 5) << "the loop's, the side road's and the junctions' at 520";
    for (int i = 0; i < N.LinkCount; i++)
    {
        EXPECT_FLOAT_EQ(N.Links[i].SortKey, N.Links[i].GetFarSegment()->TrackDistance) << i;
        if (i > 0)
        {
            EXPECT_LE(N.Links[i - 1].SortKey, N.Links[i].SortKey) << i;
        }
    }
    EXPECT_EQ(N.Links[0].RoadA, 1) << "the side road's link leaves at distance 60";
    // The forced turn back onto the course, with the course's way, stays a
    // connection in both nibbles and keeps its mark.
    const RoadLink *turn = N.GetRoad(4)->GetSegment(0)->GetLink(0);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->GetType(0), LINK_CONNECTION);
    EXPECT_EQ(turn->GetType(1), LINK_CONNECTION);
    EXPECT_NE(turn->Flags & LINK_PENDING, 0u);
    EXPECT_EQ(turn->GetOwnSegment(), course->GetSegment(53));
    const RoadLink *seam = course->GetSegment(99)->GetLink(0);
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->GetOwnSegment(), course->GetSegment(0));
    EXPECT_EQ(seam->GetType(0), LINK_CONNECTION);
    EXPECT_TRUE(course->GetSegment(10)->CanDrive(0, true)) << "the racers' class drives the course its way";
    EXPECT_FALSE(course->GetSegment(10)->CanDrive(0, false));
    TheTrackPathManager.ResetRoute();
    ASSERT_TRUE(paths.Unload());
    ASSERT_TRUE(region.Unload());
}

void ClassLimit60(float *record, int)
{
    record[2] = 60.0f;
}

// A road that runs straight and then turns a quarter circle of radius 30; a
// second road joins its end back to its start, so both are walked.
RoadNetworkDesc BendingRoad()
{
    RoadNetworkDesc d;
    RoadDesc r = StraightRoad(0, 0.0f, 0);
    for (int i = 0; i < 20; i++)
        r.Segments.push_back(Segment(bVector2(5.0f * i, 0.0f), bVector2(1.0f, 0.0f)));
    const float radius = 30.0f;
    for (int i = 1; i <= 12; i++)
    {
        const float a = 1.5707963f * i / 12.0f;
        const bVector2 p(95.0f + radius * std::sin(a), radius - radius * std::cos(a));
        r.Segments.push_back(Segment(p, bVector2(std::cos(a), std::sin(a))));
    }
    for (RoadSegmentDesc &s : r.Segments)
        s.Length = 5.0f;
    const int last = (int)r.Segments.size() - 1;
    r.Segments[last].Links[0] = 0;
    d.Roads.push_back(r);
    RoadDesc back = StraightRoad(1, 200.0f, 4);
    back.Segments[3].Links[0] = 1;
    d.Roads.push_back(back);
    d.Links.push_back({1, 0, 0, last, LINK_CONNECTION, LINK_CONNECTION, 0});
    d.Links.push_back({0, 0, 1, 3, LINK_CONNECTION, LINK_CONNECTION, 0});
    return d;
}

TEST_F(BuildRoadNetworkTest, LanePreparationSlowsTheBendAndKeepsSpeedChangesWithinTheAcceleration)
{
    gWorldPhysicsLinks.InitClassLimitRecord = ClassLimit60;
    Load(BendingRoad());
    ASSERT_TRUE(TheTrackStreamer.CreateArena(256 * 1024));
    const int freeBefore = TheTrackStreamer.GetArenaFree();
    BuildRoadNetwork(9999);
    EXPECT_EQ(TheTrackStreamer.GetArenaFree(), freeBefore) << "the borrowed blocks are given back";
    EXPECT_EQ(TheTrackStreamer.UserBlocks, 0);
    const Road *road = N.GetRoad(0);
    const int straight = road->GetSegment(2)->LaneSpeeds[0];
    const int bend = road->GetSegment(26)->LaneSpeeds[0];
    EXPECT_GT(straight, bend);
    EXPECT_GT(bend, 0);
    // Braking into the bend: each step lowers the speed by no more than the mode allows.
    const float braking = N.RoadModeParameters[6] * N.RoadModeParameters[2];
    for (int i = 0; i + 1 < road->GetSegmentCount(); i++)
    {
        const float v0 = road->GetSegment(i)->LaneSpeeds[0], v1 = road->GetSegment(i + 1)->LaneSpeeds[0];
        EXPECT_LE(v0 * v0, 2.0f * braking * 5.2f + (v1 + 1) * (v1 + 1)) << i;
    }
}

TEST_F(BuildRoadNetworkTest, WithoutAnArenaOrRoomTheLanePreparationIsSkipped)
{
    gWorldPhysicsLinks.InitClassLimitRecord = ClassLimit60;
    Load(BendingRoad());
    BuildRoadNetwork(9999);
    const Road *road = N.GetRoad(0);
    const int reset = road->GetSegment(26)->LaneSpeeds[0];
    EXPECT_EQ(road->GetSegment(2)->LaneSpeeds[0], reset) << "only the lane reset ran";

    // An arena too small for the build records: the request is refused.
    ASSERT_TRUE(TheTrackStreamer.CreateArena(4096));
    RoadClassLimits limits;
    PrepareRoadLanes(&limits);
    EXPECT_FALSE(RelaxRoadLanes(&limits));
    EXPECT_EQ(road->GetSegment(26)->LaneSpeeds[0], reset);
    EXPECT_EQ(TheTrackStreamer.UserBlocks, 0);
}

TEST(RoadBuildRecordTest, RecordsAreFourHundredBytesAndCopiesKeepTheirOwnReference)
{
    EXPECT_EQ(sizeof(RoadBuildRecord), 400u);
    RoadBuildRecord records[2];
    Road road = {};
    road.Id = 5;
    InitRoadBuildRecord(&records[0], 0, &road, 0, 1, -1);
    InitRoadBuildRecord(&records[1], 1, &road, 1, -1, 0);
    records[1].Elements[0][0].Speed = 1234;
    records[1].Elements[0][0].X = 7.0f;
    CopyChainElement(&records[0].Elements[0][1], &records[1].Elements[0][0]);
    EXPECT_EQ(records[0].Elements[0][1].Speed, 1234);
    EXPECT_EQ(records[0].Elements[0][1].X, 7.0f);
    EXPECT_EQ(records[0].Elements[0][1].Self, MakeElementReference(0, 0, 1));
    RoadBuildSet set = {nullptr, records, 2};
    EXPECT_EQ(set.Following(&records[0].Elements[0][0], 0), &records[1].Elements[0][0]);
    EXPECT_EQ(set.Following(&records[0].Elements[1][0], 1), nullptr);
    EXPECT_EQ(set.Preceding(&records[0].Elements[1][0], 1), &records[1].Elements[1][0]);
}
}  // namespace

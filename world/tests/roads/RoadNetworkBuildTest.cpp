// The road network's preparation steps: road parameters, corner speeds, lane
// resets and preparation, granted permissions, and the annotation of a road
// against the race route.
#include "tools/TrackDataWriter.h"
#include "world/roads/RoadNetwork.h"
#include "world/roads/RoadNetworkBuild.h"
#include "world/paths/TrackPathManager.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Runs the road preparation steps on small networks built in memory and checks the global results.
// A network starts as a RoadNetworkDesc, is written to chunk bytes through a ChunkWriter and is
// loaded by a LoadedTree; the preparation functions then work on TheRoadNetwork, and the tests
// read segments back with SegmentAt. Race and physics data come in through callbacks in
// gWorldRaceLinks and gWorldPhysicsLinks, which are global, so tests that install them call
// ResetWorldLinks before and after. The file-level variables hold what those callbacks answer.
bool sSpecial;
bool Special()
{
    return sSpecial;
}

TEST(RoadNetworkBuildTest, RoadParametersTakeTheModeAndTheClassFactors)
{
    ResetWorldLinks();
    RoadNetwork &n = TheRoadNetwork;
    n.RoadMode = 5;
    SelectRoadParameters(1);
    EXPECT_EQ(n.RoadModeParameters[0], 1.6f);
    EXPECT_EQ(n.RoadModeParameters[4], 50.0f);
    EXPECT_FLOAT_EQ(n.RoadModeParameters[6], 1.0f * 10.6f);
    EXPECT_FLOAT_EQ(n.RoadModeParameters[7], 1.25f * 3.4f);
    // With this callback answering true, the class factors come from another set, so entry 7 for
    // class 3 in mode 1 is 0.7 x 2.0 = 1.4.
    gWorldRaceLinks.UsesSpecialRoadFactors = Special;
    sSpecial = true;
    n.RoadMode = 1;
    SelectRoadParameters(3);
    EXPECT_FLOAT_EQ(n.RoadModeParameters[6], 6.0f);
    EXPECT_FLOAT_EQ(n.RoadModeParameters[7], 0.7f * 2.0f);
    EXPECT_EQ(GetCarCorneringFactor(9, false), 2.8f) << "classes are held to 0..3";
    ResetWorldLinks();
    // RoadMode was set on the shared network, so it is put back by hand for the tests that follow.
    n.RoadMode = 0;
}

TEST(RoadNetworkBuildTest, CornerSpeedsAndCurvatures)
{
    // A straight path reaches the limit; a curve of radius 50 with grip 1 allows sqrt(9.8 x 50).
    EXPECT_FLOAT_EQ(CornerSpeed(1.0f, 0.0f, 40.0f), 40.0f);
    // 9.8 x 50 = 490, whose root is about 22.1. The limit of 100 is set well above that, so the
    // curve and not the limit decides the result.
    EXPECT_FLOAT_EQ(CornerSpeed(1.0f, 1.0f / 50.0f, 100.0f), std::sqrt(9.8f * 50.0f));
    // A right turn has negative curvature but the same radius, so the sign must not reach the
    // square root.
    EXPECT_FLOAT_EQ(CornerSpeed(1.0f, -1.0f / 50.0f, 100.0f), std::sqrt(9.8f * 50.0f));
    // Points on a circle of radius 10: left turns are positive.
    const bVector2 a(10, 0), b(0, 10), c(-10, 0);
    // The three points run counterclockwise on the circle, which gives +1/10. The next line passes
    // them in the opposite order and gets the same size with a negative sign.
    EXPECT_NEAR(SignedCurvature(a, b, c), 0.1f, 1e-5f);
    EXPECT_NEAR(SignedCurvature(c, b, a), -0.1f, 1e-5f);
    // Points on one line have no finite radius; the result is exactly zero, which CornerSpeed
    // takes as a straight path.
    EXPECT_EQ(SignedCurvature(bVector2(0, 0), bVector2(1, 1), bVector2(2, 2)), 0.0f);
    bVector2 cross;
    // The arguments are point, direction, point, direction. Both directions lie along x, so the
    // lines are parallel and there is no crossing; read as a second point, (2, 0) would have given
    // one.
    EXPECT_FALSE(LineIntersection2D(bVector2(0, 0), bVector2(1, 0), bVector2(0, 1), bVector2(2, 0), &cross));
    // The second line starts at (3, -1) and heads along +y, so it meets y = 0 at (3, 0). The
    // assertion stops the test here because the output point means something only after success.
    ASSERT_TRUE(LineIntersection2D(bVector2(0, 0), bVector2(1, 0), bVector2(3, -1), bVector2(0, 1), &cross));
    EXPECT_EQ(cross, bVector2(3, 0));
}

// Builds two parallel roads along +x, road 0 at y = 0 and road 1 at y = 30, with four segments of
// length 10. The half widths differ (4 left, 8 right) so that centring a lane gives a visible
// offset, and the permissions start at 0 so that an open direction found later must have been
// granted by the step under test.
RoadNetworkDesc TwoRoads()
{
    RoadNetworkDesc d;
    for (int id = 0; id < 2; id++)
    {
        RoadDesc r = {id, 0, ROAD_ENABLED, "", {}, {}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {}};
        for (int i = 0; i < 4; i++)
        {
            RoadSegmentDesc s;
            s.Position = bVector3(10.0f * i, 30.0f * id, 0.0f);
            s.Direction = bVector2(1.0f, 0.0f);
            s.Length = 10.0f;
            s.LeftHalfWidth = 4.0f;
            s.RightHalfWidth = 8.0f;
            s.Permissions = 0;
            r.Segments.push_back(s);
        }
        d.Roads.push_back(r);
    }
    return d;
}

int sKinds[3] = {1, 2, 2};
// Participant 0 has the lowest class, 0, but is of kind 1. The expected network class is 1, the
// lower of the classes 2 and 1 held by the two participants of kind 2, so counting kind 1 by
// mistake would show.
int sClasses[3] = {0, 2, 1};
int ParticipantCount()
{
    return 3;
}
int ParticipantKind(int i)
{
    return sKinds[i];
}
int ParticipantClass(int i)
{
    return sClasses[i];
}
// Writes just element 2 of the record, as 40 plus the class, so a limit read back tells which
// class it came from: 41 is class 1 and 43 is class 3.
void ClassLimit(float *record, int c)
{
    record[2] = 40.0f + c;
}

TEST(RoadNetworkBuildTest, LanesAreCentredAndGivenTheSlowestComputerClassLimit)
{
    ResetWorldLinks();
    gWorldRaceLinks.GetParticipantCount = ParticipantCount;
    gWorldRaceLinks.GetParticipantKind = ParticipantKind;
    gWorldRaceLinks.GetParticipantCarClass = ParticipantClass;
    gWorldPhysicsLinks.InitClassLimitRecord = ClassLimit;
    ChunkWriter w;
    RoadNetworkDesc d = TwoRoads();
    // Puts road 1 on the race route so that PrepareRoadLanes passes it over, while road 0 is
    // prepared.
    d.Roads[1].Flags |= ROAD_ON_ROUTE;
    WriteRoadChunks(w, d);
    LoadedTree tree(w.Bytes().Bytes());
    RoadNetwork &n = TheRoadNetwork;
    // Keep is set for direction 1 of road 0 before the lanes are prepared, so that direction's
    // speeds must stay at 0 while direction 0 receives its limit.
    n.GetRoad(0)->LaneState[1].Keep = 1;
    RoadClassLimits limits;
    PrepareRoadLanes(&limits);
    EXPECT_EQ(n.NetworkCarClass, 1) << "the lowest class among the computer racers";
    EXPECT_EQ(limits.Records[3][2], 43.0f);
    EXPECT_EQ(limits.Records[0][3], -1.0f);
    const RoadSegment *s = SegmentAt(0, 2);
    EXPECT_EQ(s->LaneSpeeds[0], 41);
    // (8 - 4) / 2 = 2. The tolerance is needed because the offset is stored in a single byte and
    // comes back in coarse steps.
    EXPECT_NEAR(s->GetLaneOffset(0), 2.0f, 0.1f) << "(right - left) / 2";
    EXPECT_EQ(s->LaneSpeeds[1], 0) << "direction 1 keeps its lanes";
    EXPECT_EQ(n.GetRoad(0)->LaneState[0].Limit, 999.0f);
    EXPECT_EQ(SegmentAt(1, 0)->LaneSpeeds[0], 0) << "roads on the race route are left out";
    // Called directly, the reset also works on a road on the race route. The speed is stored as a
    // whole number with the fraction cut off, so 12.7 becomes 12, and direction 1 gets the
    // centring offset with the opposite sign, -2.
    ResetRoadLanes(n.GetRoad(1), 1, 12.7f, false);
    EXPECT_EQ(SegmentAt(1, 3)->LaneSpeeds[1], 12);
    EXPECT_NEAR(SegmentAt(1, 3)->GetLaneOffset(1), -2.0f, 0.1f);
    ResetWorldLinks();
}

TEST(RoadNetworkBuildTest, LinksGrantPermissionsAlongTheirRoads)
{
    // The walk runs forward (bit 18 clear) from segment 1 to the end of road 0:
    // on a road that runs with the track the forward bits are set, on one
    // that runs against it the backward bits.
    for (const bool against : {false, true})
    {
        SCOPED_TRACE(against);
        ChunkWriter w;
        RoadNetworkDesc d = TwoRoads();
        if (against) d.Roads[0].Flags |= ROAD_AGAINST_TRACK;
        // Road 1's segment 3 leads to road 0's segment 1; a reversed link on road 0
        // (class 1 only) and a blocked one.
        d.Links.push_back({0, 1, 1, 3, LINK_CONNECTION, LINK_CONNECTION, 0});
        // The fields run far road, far segment, own road, own segment. This link therefore sits on
        // segment 2 of road 0 and leads back to that same segment.
        d.Links.push_back({0, 2, 0, 2, LINK_BLOCKED, LINK_BLOCKED, 0});
        WriteRoadChunks(w, d);
        LoadedTree tree(w.Bytes().Bytes());
        RoadNetwork &n = TheRoadNetwork;
        GrantSegmentPermissions(n.Links, n.LinkCount);
        // The connection arrives at segment 1, so the forward walk starts there and segment 0,
        // which lies behind it, gets nothing.
        EXPECT_FALSE(SegmentAt(0, 0)->CanDrive(0, !against));
        for (int i = 1; i < 4; i++)
            for (int c = 0; c < 3; c++)
            {
                EXPECT_TRUE(SegmentAt(0, i)->CanDrive(c, !against)) << i << " class " << c;
                EXPECT_FALSE(SegmentAt(0, i)->CanDrive(c, against)) << i << " class " << c;
            }
        // The lock goes to the road that received permissions. Road 1 merely holds the starting
        // end of the connection and stays unlocked.
        EXPECT_NE(n.GetRoad(0)->Flags & ROAD_LOCKED, 0u);
        EXPECT_EQ(n.GetRoad(1)->Flags & ROAD_LOCKED, 0u);
        EXPECT_FALSE(SegmentAt(1, 3)->AnyBackwardOpen());
    }
}

TEST(RoadNetworkBuildTest, ARoadIsAnnotatedWithDistancesAlongTheRoute)
{
    // A route of two nodes along y = 0 from x = 0 to 200; a road on it from
    // x = 20 to 170 and one far away.
    TrackPathDesc path;
    for (int n = 0; n < 2; n++)
    {
        PathNodeDesc node;
        // The two nodes have eleven points each, 10 apart: node 0 covers x = 0 to 100 and node 1
        // covers x = 100 to 200, so they share the point at 100.
        node.Key = "N" + std::to_string(n);
        for (int i = 0; i <= 10; i++)
            node.Points.push_back(bVector2(100.0f * n + 10.0f * i, 0.0f));
        node.NearThreshold = 2;
        node.FarThreshold = 30;
        // Node 0 links to node 1 in slot 1 and node 1 links back in slot 0, which joins the two
        // into one chain.
        if (n == 0)
            node.Links[1].push_back({1, 0});
        else
            node.Links[0].push_back({0, 1});
        path.Nodes.push_back(node);
    }
    path.Routes.push_back({1, {bVector2(1, 0), bVector2(199, 0)}, false, false, 20});
    RoadNetworkDesc roads;
    for (int id = 0; id < 2; id++)
    {
        RoadDesc r = {id, 0, ROAD_ENABLED, "", {}, {}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {}};
        for (int i = 0; i < 16; i++)
        {
            RoadSegmentDesc s;
            // Road 0 runs from x = 170 down to 170 - 150 = 20, against the route and 2 units
            // beside it. Road 1 runs with the route but at y = 500, too far off to belong to it.
            s.Position = bVector3(id == 0 ? 170.0f - 10.0f * i : 20.0f + 10.0f * i, id == 0 ? 2.0f : 500.0f, 0.0f);
            s.Direction = bVector2(id == 0 ? -1.0f : 1.0f, 0.0f);
            s.Length = 10.0f;
            s.LeftHalfWidth = s.RightHalfWidth = 5.0f;
            s.Permissions = 0;
            r.Segments.push_back(s);
        }
        roads.Roads.push_back(r);
    }
    // The barrier crosses the route at x = 95 between y = -10 and 10. It therefore cuts road 0 at
    // y = 2 and does not touch road 1.
    path.Barriers.push_back({bVector2(95.0f, -10.0f), bVector2(95.0f, 10.0f), {"B"}});
    ChunkWriter w;
    WriteTrackPathChunk(w, path);
    WriteRoadChunks(w, roads);
    LoadedTree tree(w.Bytes().Bytes());
    TrackPathManager &m = TheTrackPathManager;
    // The distances checked below are measured along the selected route, so nothing after this
    // line holds without it.
    ASSERT_TRUE(m.SelectRoute(1, false));
    m.Barriers[0].Enabled = 1;  // enabled, but by no group
    bool flag = false, barrier = false;
    Road *road = TheRoadNetwork.GetRoad(0);
    const float nearest = AnnotateRoad(road, &flag, &barrier);
    EXPECT_LT(nearest, 3.0f);
    EXPECT_NEAR(SegmentAt(0, 0)->TrackDistance, 170.0f, 2.0f);
    // The lowest distance belongs to the last segment, at x = 20, and the highest to the first, at
    // x = 170. Low and high follow the route and not the order of the segments.
    EXPECT_NEAR(road->LowestDistance, 20.0f, 2.0f);
    EXPECT_NEAR(road->HighestDistance, 170.0f, 2.0f);
    EXPECT_NE(SegmentAt(0, 5)->Flags & SEGMENT_ON_RACE_ROUTE, 0u);
    EXPECT_NE(road->Flags & ROAD_AGAINST_TRACK, 0u) << "its segments run to smaller distances";
    EXPECT_TRUE(flag) << "one way along the track, no open link";
    EXPECT_TRUE(barrier);
    Road *far = TheRoadNetwork.GetRoad(1);
    // The barrier variable is still true from the first road, so reading false afterwards shows
    // that the call writes its result even when it finds nothing.
    AnnotateRoad(far, &flag, &barrier);
    EXPECT_EQ(SegmentAt(1, 0)->Flags & SEGMENT_ON_RACE_ROUTE, 0u);
    EXPECT_FALSE(barrier);
}
}  // namespace

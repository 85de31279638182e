// The world collider: ground heights with the overpass rule and the ground
// cache, segment tests in pieces, polygon groups, colliders following their
// section in and out of memory, and the reclaiming of idle expanded polygons.
#include "base/StringHash.h"
#include "tools/TrackDataWriter.h"
#include "world/surfaces/SurfaceType.h"
#include "world/sections/TopologySectionTable.h"
#include "world/surfaces/WorldCollider.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

namespace
{
// Makes a flat quad: the four corners share z and run counter-clockwise seen from above, provided
// x0 < x1 and y0 < y1. The tests compare heights exactly, which works because a level polygon
// gives its own z at every point inside it.
CollisionPolygonDesc Quad(float x0, float y0, float x1, float y1, float z, int surface, uint8_t flags = 0)
{
    CollisionPolygonDesc p;
    p.Vertices = {bVector3(x0, y0, z), bVector3(x1, y0, z), bVector3(x1, y1, z), bVector3(x0, y1, z)};
    p.Surface = surface;
    p.Flags = flags;
    return p;
}

// Two squares of 100 units with a gap between x = 100 and x = 200. The order of the group names
// matters: GATES stands at index 1, which is the number the gate wall carries in Collision().
std::vector<uint8_t> SectionTable()
{
    TrackSectionsDesc d;
    d.Sections.push_back({101, {bVector2(0, 0), bVector2(100, 0), bVector2(100, 100), bVector2(0, 100)}});
    d.Sections.push_back({102, {bVector2(200, 0), bVector2(300, 0), bVector2(300, 100), bVector2(200, 100)}});
    ChunkWriter w;
    WriteTrackSectionsChunk(w, d);
    WritePolygonGroupChunk(w, {"ALWAYS", "GATES"});
    return w.Bytes().Bytes();
}

// Collision 111 of section 101: an overpass above the first ground quad, four
// ground quads, a raised strip, walls at x = 10 and x = 70 across y 70..90, a
// gate wall of group 1 and a ramp of flag 0x02.
std::vector<uint8_t> Collision()
{
    CollisionSectionDesc d;
    d.SectionNumber = 111;
    d.Origin = bVector2(0, 0);
    d.Width = d.Height = 4;
    // Shares x and y 10..40 with the ground quad that follows, so a point there has two candidate
    // heights, 10 and 0. The flag is what makes the height lookup weigh the asking z against this
    // polygon.
    d.Polygons.push_back(Quad(10, 10, 40, 40, 10.0f, SURFACE_ROAD, POLYGON_COMPARE_HEIGHT));
    d.Polygons.push_back(Quad(0, 0, 50, 50, 0.0f, SURFACE_ROAD));
    d.Polygons.push_back(Quad(50, 0, 100, 50, 0.0f, SURFACE_GRASS));
    d.Polygons.push_back(Quad(0, 50, 50, 60, 2.0f, 16));
    d.Polygons.push_back(Quad(50, 50, 100, 60, 2.0f, 16));
    // Spans the full width, so the cache test can ask at (50, 65) without landing on a shared
    // edge. From y = 70 upwards only the ramp offers ground, and the tests for missing ground
    // depend on that.
    d.Polygons.push_back(Quad(0, 60, 100, 70, 3.0f, 16));
    // The order of the end points decides which way the wall faces. Swapping them would turn the
    // normal to -x and reverse the results of the one-sided segment test.
    d.Polygons.push_back(MakeWallPolygon(bVector2(10, 90), bVector2(10, 70), SURFACE_SOLID_WALL));
    d.Polygons.push_back(MakeWallPolygon(bVector2(70, 90), bVector2(70, 70), SURFACE_SOLID_WALL));
    CollisionPolygonDesc gate = MakeWallPolygon(bVector2(40, 95), bVector2(40, 75), SURFACE_SOLID_WALL);
    gate.Group = 1;
    d.Polygons.push_back(gate);
    d.Polygons.push_back(Quad(80, 80, 90, 90, 1.0f, SURFACE_ROAD, POLYGON_SPECIAL_02));
    ChunkWriter w;
    WriteCollisionSectionChunk(w, d);
    return w.Bytes().Bytes();
}

class WorldColliderTest : public ::testing::Test
{
  protected:
    // The polygon table has to exist before sections load, and the section table comes before the
    // collision that belongs to it; TearDown goes through the same steps backwards. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        InitTrackPolygonTable(false);
        ASSERT_TRUE(Table.Load(SectionTable()));
        ASSERT_TRUE(Section.Load(Collision()));
    }
    void TearDown() override
    {
        Section.Unload();
        Table.Unload();
        FreeTrackPolygonTable();
    }
    // The z passed in is the height the question is asked from, and it also comes back as the
    // result when nothing is found. Tests therefore have to look at found as well as the height.
    float Height(WorldCollider &c, float x, float y, float z, int *surface, int *found)
    {
        bVector3 normal;
        return c.GetWorldHeight(bVector3(x, y, z), surface, &normal, found);
    }
    LoadedTree Table, Section;
};

TEST_F(WorldColliderTest, APointOnAnEdgeIsInsideButNotStrictly)
{
    WorldCollider c;
    c.SetRegion(bVector3(50.0f, 25.0f, 0.0f), 1.0f, nullptr);
    ASSERT_GT(c.PolygonCount, 1);
    const TrackPolygon *road = nullptr;
    // Surface alone would not do: the overpass is road too, so the height of the first vertex
    // tells the two apart.
    for (int i = 0; i < c.PolygonCount; i++)
        if (c.Polygons[i]->Surface == SURFACE_ROAD && c.Polygons[i]->Vertices[0].z == 0.0f)
            road = c.Polygons[i];
    ASSERT_NE(road, nullptr);
    // The value is signed: negative inside, zero on the edge, positive outside. A ground lookup
    // must accept zero, or a point on the seam at x = 50 would fall between road and grass.
    EXPECT_EQ(road->InsideValue(50.0f, 25.0f), 0.0f);
    EXPECT_LT(road->InsideValue(49.0f, 25.0f), 0.0f);
    EXPECT_GT(road->InsideValue(51.0f, 25.0f), 0.0f);
    int surface = 0, found = 0;
    EXPECT_EQ(Height(c, 50.0f, 25.0f, 0.0f, &surface, &found), 0.0f);
    EXPECT_EQ(found, 1);
}

TEST_F(WorldColliderTest, GroundHeightsRespectOverpassesAndFallBackBelowEverything)
{
    WorldCollider c;
    int surface = 0, found = 0;
    // These three queries depend on their order. From z = 12 the overpass at 10 qualifies; from
    // 0.5 it is overhead and the ground at 0 answers. On a fresh collider the third query would
    // give 10 again.
    EXPECT_EQ(Height(c, 20.0f, 20.0f, 12.0f, &surface, &found), 10.0f) << "on the overpass";
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Height(c, 20.0f, 20.0f, 0.5f, &surface, &found), 0.0f) << "under the overpass";
    // The ground below is cached now, and it is not a polygon that lies above
    // others: from the cache it answers even for a point on the overpass.
    EXPECT_EQ(Height(c, 21.0f, 21.0f, 12.0f, &surface, &found), 0.0f);
    EXPECT_EQ(Height(c, 75.0f, 20.0f, 0.0f, &surface, &found), 0.0f);
    EXPECT_EQ(surface, SURFACE_GRASS);
    EXPECT_EQ(Height(c, 75.0f, 55.0f, 0.0f, &surface, &found), 2.0f);
    EXPECT_EQ(surface, 16);
    // A caller that wants the height alone, from the cache and from a scan.
    EXPECT_EQ(c.GetWorldHeight(bVector3(75.0f, 55.0f, 0.0f), nullptr, nullptr, &found), 2.0f);
    EXPECT_EQ(c.GetWorldHeight(bVector3(500.0f, 500.0f, 7.0f), nullptr, nullptr, nullptr), 7.0f);
    // Inside the section but over no polygon: nothing found, the input height back.
    bVector3 normal;
    EXPECT_EQ(c.GetWorldHeight(bVector3(20.0f, 80.0f, 3.0f), &surface, &normal, &found), 3.0f);
    EXPECT_EQ(found, 0);
    // The surface still held 16 from an earlier query, so this shows that a miss overwrites the
    // outputs with defaults. Only found separates such a default from real road.
    EXPECT_EQ(surface, SURFACE_ROAD);
    EXPECT_EQ(normal, bVector3(0.0f, 0.0f, -1.0f));
    EXPECT_TRUE(c.HasGround(20.0f, 20.0f));
    EXPECT_FALSE(c.HasGround(20.0f, 80.0f));
    // Outside every section nothing is found.
    EXPECT_EQ(c.GetWorldHeight(bVector3(500.0f, 500.0f, 7.0f), &surface, &normal, &found), 7.0f);
    EXPECT_EQ(found, 0);
}

TEST_F(WorldColliderTest, AFifthGroundPolygonPushesTheOldestOutOfTheCache)
{
    WorldCollider c;
    int surface = 0, found = 0;
    // Each point lies on a different ground polygon, and (5, 5) keeps clear of the overpass. The
    // count therefore runs 1, 2, 3, 4 and then stays at 4.
    const float points[5][3] = {{5, 5, 0}, {75, 20, 0}, {25, 55, 2}, {75, 55, 2}, {50, 65, 3}};
    TrackPolygon *first = nullptr;
    for (int i = 0; i < 5; i++)
    {
        Height(c, points[i][0], points[i][1], points[i][2], &surface, &found);
        ASSERT_EQ(found, 1) << i;
        if (i == 0)
            first = c.Cache[0];
        EXPECT_EQ(c.CacheCount, i < 4 ? i + 1 : 4);
    }
    EXPECT_EQ(first->UseCount, 0) << "it lost the use the cache held";
    for (int i = 0; i < 4; i++)
        EXPECT_NE(c.Cache[i], first);
    // A cached polygon that holds the point answers first and moves to the front.
    TrackPolygon *grass = c.Cache[3];
    Height(c, 76.0f, 21.0f, 0.0f, &surface, &found);
    EXPECT_EQ(c.Cache[0], grass);
}

TEST_F(WorldColliderTest, ALongSegmentIsTestedInPiecesFromItsSecondEnd)
{
    WorldCollider c;
    bVector3 hit, normal;
    // 70 units: three pieces from b; the wall at x = 70 is met before the one at x = 10.
    ASSERT_TRUE(c.CheckSegment(bVector3(5, 80, 1), bVector3(75, 80, 1), &hit, &normal, false));
    EXPECT_NEAR(hit.x, 70.0f, 1e-3f);
    ASSERT_TRUE(c.CheckSegment(bVector3(75, 80, 1), bVector3(5, 80, 1), &hit, &normal, false));
    EXPECT_NEAR(hit.x, 10.0f, 1e-3f);
    // Short segments: the crossing and the wall's normal, which faces +x (to the
    // left of the wall's run from y 90 to 70).
    ASSERT_TRUE(c.CheckSegment(bVector3(65, 80, 1), bVector3(75, 80, 1), &hit, &normal, false));
    EXPECT_NEAR(hit.x, 70.0f, 1e-3f);
    EXPECT_NEAR(normal.x, 1.0f, 1e-4f);
    EXPECT_FALSE(c.CheckSegment(bVector3(20, 80, 1), bVector3(30, 80, 1), &hit, &normal, false));
    // One-sided: a segment running with the normal is not stopped.
    EXPECT_FALSE(c.CheckSegment(bVector3(65, 80, 1), bVector3(75, 80, 1), &hit, &normal, true));
    EXPECT_TRUE(c.CheckSegment(bVector3(75, 80, 1), bVector3(65, 80, 1), &hit, &normal, true));
}

TEST_F(WorldColliderTest, GroupPolygonsArePresentOnlyWhileTheirGroupIsEnabled)
{
    WorldCollider c;
    bVector3 hit, normal;
    EXPECT_FALSE(c.CheckSegment(bVector3(35, 80, 1), bVector3(45, 80, 1), &hit, &normal, false));
    PolygonGroup *gates = TopologySectionTable::FindPolygonGroup(bStringHash("GATES"));
    ASSERT_NE(gates, nullptr);
    EXPECT_EQ(TopologySectionTable::FindPolygonGroup(bStringHash("ALWAYS")), nullptr) << "the first is not searched";
    EXPECT_EQ(TopologySectionTable::FindPolygonGroup(0), nullptr);
    WorldCollider own;
    ASSERT_TRUE(own.AddPolygonGroup(bStringHash("GATES")));
    EXPECT_TRUE(own.CheckSegment(bVector3(35, 80, 1), bVector3(45, 80, 1), &hit, &normal, false));
    EXPECT_EQ(gates->Enabled, 0) << "only during the collider's own queries";
    gates->Enabled = 1;
    // The collider gathered its polygons while the group was disabled, and a region that still
    // covers the request is reused. Without Clear() the gate would stay absent after the group is
    // enabled.
    c.Clear();
    EXPECT_TRUE(c.CheckSegment(bVector3(35, 80, 1), bVector3(45, 80, 1), &hit, &normal, false));
    gates->Enabled = 0;
}

TEST_F(WorldColliderTest, ACollidersSectionUnloadingLeavesItFindingNothingUntilItReturns)
{
    WorldCollider c;
    int surface = 0, found = 0;
    Height(c, 20.0f, 20.0f, 0.0f, &surface, &found);
    ASSERT_EQ(found, 1);
    ASSERT_NE(c.Tree, nullptr);
    // Unloading has to reach live colliders: the tree and the cached polygons come from the
    // section's data and would dangle otherwise.
    ASSERT_TRUE(Section.Unload());
    EXPECT_EQ(c.Tree, nullptr);
    EXPECT_EQ(c.CacheCount, 0);
    EXPECT_EQ(Height(c, 20.0f, 20.0f, 0.0f, &surface, &found), 0.0f);
    EXPECT_EQ(found, 0);
    // The query before this one expects 0, which both the ground and an unchanged input would
    // give. Asking from 4 shows that the input is what comes back.
    EXPECT_EQ(Height(c, 21.0f, 20.0f, 4.0f, &surface, &found), 4.0f);
    EXPECT_EQ(found, 0);
    ASSERT_TRUE(Section.Load(Collision()));
    EXPECT_NE(c.Tree, nullptr) << "adopted when its section came back";
    Height(c, 20.0f, 20.0f, 0.0f, &surface, &found);
    EXPECT_EQ(found, 1);
}

TEST_F(WorldColliderTest, GatheredRegionsAreReusedWhileTheyCoverTheRequest)
{
    WorldCollider c;
    c.SetRegion(bVector3(25.0f, 25.0f, 0.0f), 5.0f, nullptr);
    const int gathered = c.PolygonCount;
    EXPECT_EQ(c.OrdinaryCount, gathered);
    const bVector2 box = c.GatheredMax;
    // The gathered box is half a unit larger than the request on each side, so it reaches x =
    // 30.5. The moved request ends at 30.2 and still fits, hence the box stays as it was.
    c.SetRegion(bVector3(25.2f, 25.0f, 0.0f), 5.0f, nullptr);
    EXPECT_EQ(c.GatheredMax, box);
    // False means nothing was gathered anew: 22..28 lies within the box already held.
    EXPECT_FALSE(c.SetRegionBox(bVector3(22, 22, 0), bVector3(28, 28, 0), nullptr));
    const bVector3 velocity(100.0f, 0.0f, 0.0f);
    c.SetRegion(bVector3(60.0f, 25.0f, 0.0f), 4.0f, &velocity);
    EXPECT_EQ(c.GatheredMax.x - 60.0f, 4.5f + 15.0f) << "stretched along 0.15 s of the motion";
    // The stretch goes only ahead of the motion: 4.5 behind plus 19.5 in front makes 24.
    // Stretching both ways would give 39.
    EXPECT_LT(c.GatheredMax.x - c.GatheredMin.x, 28.8f);
    // The ramp lies at z = 1, so the first point is 0.5 above it and within the radius of 1, while
    // the second is 4 above it.
    EXPECT_TRUE(c.IsNearSpecialPolygon(bVector3(85.0f, 85.0f, 1.5f), 1.0f));
    EXPECT_FALSE(c.IsNearSpecialPolygon(bVector3(85.0f, 85.0f, 5.0f), 1.0f));
}

TEST_F(WorldColliderTest, SweepsStopAtTheNearestCrossing)
{
    WorldCollider c;
    c.SetRegion(bVector3(40.0f, 80.0f, 0.0f), 40.0f, nullptr);
    bVector3 end(80.0f, 80.0f, 1.0f);
    // The end point is both input and output. The radius of 0.5 holds the centre back from the
    // wall at 70, giving 69.5; without a hit the end is left untouched, as the shorter sweep
    // shows.
    ASSERT_TRUE(c.Sweep(1, false, bVector3(40.0f, 80.0f, 1.0f), &end, 0.5f, 0.0f));
    EXPECT_NEAR(end.x, 69.5f, 1e-3f);
    end = bVector3(45.0f, 80.0f, 1.0f);
    EXPECT_FALSE(c.Sweep(1, false, bVector3(40.0f, 80.0f, 1.0f), &end, 0.5f, 0.0f));
    EXPECT_EQ(end.x, 45.0f);
}

TEST_F(WorldColliderTest, IdleExpandedPolygonsAreReclaimed)
{
    // Counts are compared with this starting value, so the test does not depend on the size of the
    // polygon table.
    const int freeAtStart = TopologySectionTable::CountFreePolygons();
    {
        // The inner scope matters: destroying the collider gives up its uses, and only then can
        // the polygons be reclaimed.
        WorldCollider c;
        c.SetRegion(bVector3(50.0f, 50.0f, 0.0f), 60.0f, nullptr);
        EXPECT_EQ(c.PolygonCount, 9) << "every polygon but the disabled gate";
        EXPECT_EQ(TopologySectionTable::CountFreePolygons(), freeAtStart - 9);
        EXPECT_EQ(TopologySectionTable::ReclaimPolygons(100), 0) << "all in use";
    }
    EXPECT_EQ(TopologySectionTable::CountFreePolygons(), freeAtStart - 9) << "idle, still expanded";
    // The argument is an upper limit and the result is the number actually freed: 5 of the 9 go
    // first, then a request for 100 finds the remaining 4.
    EXPECT_EQ(TopologySectionTable::ReclaimPolygons(5), 5);
    EXPECT_EQ(TopologySectionTable::ReclaimPolygons(100), 4);
    EXPECT_EQ(TopologySectionTable::CountFreePolygons(), freeAtStart);
}
}  // namespace

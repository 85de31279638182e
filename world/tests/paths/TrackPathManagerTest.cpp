// The track path: loading and checking the path chunk, route building over the
// node graph, zones and barriers.
#include "base/SnapshotStream.h"
#include "base/core/tests/AlertCapture.h"
#include "tools/TrackDataWriter.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// count nodes in a row along x, each 100 long with a point every 10, linked end
// 1 to the next node's end 0 (and back); closed into a square ring when asked.
TrackPathDesc Chain(int count)
{
    TrackPathDesc d;
    for (int n = 0; n < count; n++)
    {
        PathNodeDesc node;
        node.Key = "NODE_" + std::to_string(n);
        // The bound is inclusive, so a node gets eleven points and both of its ends are points.
        // Neighbours therefore repeat the point at their seam: node 0 ends at x = 100 and node 1
        // starts there. With the points written node after node, node 1 owns table entries 11 to
        // 21, which the tests that patch bytes count on.
        for (int i = 0; i <= 10; i++)
            node.Points.push_back(bVector2(100.0f * n + 10.0f * i, 50.0f));
        // A link names the other node and the end of it that is joined. The two guards leave end 0
        // of the first node and end 1 of the last without a link, so the chain is open.
        if (n + 1 < count)
            node.Links[1].push_back({n + 1, 0});
        if (n > 0)
            node.Links[0].push_back({n - 1, 1});
        d.Nodes.push_back(node);
    }
    return d;
}

// Four nodes around a square of side 100 from (0, 0), counter-clockwise.
TrackPathDesc Square()
{
    // The first corner is repeated as a fifth, so side n can read corners[n + 1] without wrapping
    // the index.
    const bVector2 corners[5] = {bVector2(0, 0), bVector2(100, 0), bVector2(100, 100), bVector2(0, 100), bVector2(0, 0)};
    TrackPathDesc d;
    for (int n = 0; n < 4; n++)
    {
        PathNodeDesc node;
        node.Key = "SIDE_" + std::to_string(n);
        for (int i = 0; i <= 10; i++)
            node.Points.push_back(corners[n] + (corners[n + 1] - corners[n]) * (i / 10.0f));
        node.Links[1].push_back({(n + 1) % 4, 0});
        // Adding 3 modulo 4 steps back by one without going negative: side 0 links back to side 3.
        node.Links[0].push_back({(n + 3) % 4, 1});
        d.Nodes.push_back(node);
    }
    return d;
}

// An axis-aligned rectangle with its four corners in ring order, counter-clockwise when x0 < x1
// and y0 < y1. The corner count matters to the tests that compute byte offsets into a zone record.
PathZoneDesc Zone(int type, float x0, float y0, float x1, float y1)
{
    PathZoneDesc z;
    z.Type = type;
    z.Polygon = {bVector2(x0, y0), bVector2(x1, y0), bVector2(x1, y1), bVector2(x0, y1)};
    return z;
}

// Serialises a description into the bytes of a path chunk. The bytes come back by value, so a test
// can patch single fields in them before handing them to a LoadedTree.
std::vector<uint8_t> PathTree(const TrackPathDesc &d)
{
    ChunkWriter w;
    WriteTrackPathChunk(w, d);
    return w.Bytes().Bytes();
}

// Sets the lengths by hand on the global manager instead of loading a track, so only the wrapping
// arithmetic is tested.
TEST(TrackPathManagerTest, LoopDistanceDeltaWrapsOnlyOnALoop)
{
    TrackPathManager &m = TheTrackPathManager;
    m.TrackLength = 1000.0f;
    m.HalfTrackLength = 500.0f;
    m.IsLooped = 1;
    // The plain difference is 10 - 990 = -980, which is beyond half the track, so one length of
    // 1000 is added and 20 remains. The percent version does the same with a full lap of 100: 95 -
    // 5 = 90 becomes -10.
    EXPECT_EQ(m.LoopDistanceDelta(10.0f, 990.0f), 20.0f);
    EXPECT_EQ(m.LoopDistanceDelta(990.0f, 10.0f), -20.0f);
    EXPECT_EQ(m.LoopPercentDelta(95.0f, 5.0f), -10.0f);
    m.IsLooped = 0;
    EXPECT_EQ(m.LoopDistanceDelta(10.0f, 990.0f), -980.0f);
    EXPECT_EQ(m.LoopPercentDelta(95.0f, 5.0f), 90.0f);
    // The manager is shared by all tests, so the made-up lengths are cleared again. The track
    // length resets to 1, not 0.
    m.Reset();
    EXPECT_EQ(m.TrackLength, 1.0f);
    EXPECT_EQ(m.RouteWidth, 128.0f);
}

// The zones are listed with the shop trigger first, so file order alone would give a different
// answer from the one expected here.
TEST(TrackPathManagerTest, ZoneMasksFindTheFirstZoneOfTheLowestTypeFirst)
{
    TrackPathDesc d = Chain(2);
    d.Zones = {Zone(ZONE_SHOP_TRIGGER, 0, 0, 10, 10), Zone(ZONE_RESET, 0, 0, 500, 500),
               Zone(ZONE_RACE_START_TRIGGER, 20, 20, 30, 30), Zone(ZONE_RACE_START_TRIGGER, 40, 40, 50, 50)};
    LoadedTree tree(PathTree(d));
    TrackPathManager &m = TheTrackPathManager;
    ASSERT_EQ(m.ZoneCount, 4);
    TrackPathZone *first = m.FindNextZoneOfTypes(nullptr, 0xE000, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Type, (uint32_t)ZONE_RACE_START_TRIGGER);
    EXPECT_EQ(first->BoxMin[0], 20.0f);
    // Passing the previous result continues the search behind it: first through the remaining
    // zones of the same type, then on to the next type in the mask, and finally to null.
    TrackPathZone *second = m.FindNextZoneOfTypes(nullptr, 0xE000, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->BoxMin[0], 40.0f);
    TrackPathZone *shop = m.FindNextZoneOfTypes(nullptr, 0xE000, second);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->Type, (uint32_t)ZONE_SHOP_TRIGGER);
    EXPECT_EQ(m.FindNextZoneOfTypes(nullptr, 0xE000, shop), nullptr);
    // With a point only the zones holding it count.
    const bVector2 p(45.0f, 45.0f);
    // The point (45, 45) lies in the second race start zone and also in the large reset zone, but
    // the mask does not let the reset zone through.
    EXPECT_EQ(m.FindNextZoneOfTypes(&p, 0xE000, nullptr), second);
    EXPECT_EQ(m.FindResetZone(p)->Type, (uint32_t)ZONE_RESET);
    const bVector2 outside(600.0f, 600.0f);
    EXPECT_EQ(m.FindResetZone(outside), nullptr);
    EXPECT_EQ(m.FindNextZone(nullptr, 99, nullptr), nullptr);
}

// Both zones cover the same square, so the type alone decides which one is returned.
TEST(TrackPathManagerTest, ShopTriggersAnswerTheMaskWhenThereIsNoRaceStart)
{
    TrackPathDesc d = Chain(2);
    d.Zones = {Zone(ZONE_SHOP_TRIGGER, 0, 0, 10, 10), Zone(ZONE_GARAGE, 0, 0, 10, 10)};
    LoadedTree tree(PathTree(d));
    TrackPathZone *z = TheTrackPathManager.FindNextZoneOfTypes(nullptr, 0xE000, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->Type, (uint32_t)ZONE_SHOP_TRIGGER);
}

// SnapshotZones serves both directions, and the mode the stream was started in decides whether the
// triggers are written or read back.
TEST(TrackPathManagerTest, ZoneTriggersClearAndSurviveASnapshot)
{
    TrackPathDesc d = Chain(2);
    d.Zones = {Zone(ZONE_RESET, 0, 0, 10, 10), Zone(ZONE_TUNNEL, 0, 0, 10, 10)};
    LoadedTree tree(PathTree(d));
    TrackPathManager &m = TheTrackPathManager;
    TrackPathZone *reset = m.FindNextZone(nullptr, ZONE_RESET, nullptr);
    TrackPathZone *tunnel = m.FindNextZone(nullptr, ZONE_TUNNEL, nullptr);
    // Two different values, one of them not a plain 0 or 1, show that each zone gets its own
    // number back and not just a set flag.
    reset->Triggered = 1;
    tunnel->Triggered = 7;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    m.SnapshotZones(&s);
    // Clearing comes after the write and before the read; otherwise the restored values could be
    // mere leftovers.
    m.ClearZoneTriggers();
    EXPECT_EQ(reset->Triggered, 0);
    EXPECT_EQ(tunnel->Triggered, 0);
    s.Finish();
    s.Start(SNAPSHOT_READ);
    m.SnapshotZones(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(reset->Triggered, 1);
    EXPECT_EQ(tunnel->Triggered, 7);
}

TEST(TrackPathManagerTest, DamagedRecordsAreLeftOut)
{
    TrackPathDesc d = Chain(3);
    d.Nodes[0].Links[1] = {{99, 0}};           // no such node
    d.Zones = {Zone(ZONE_RESET, 0, 0, 10, 10), Zone(ZONE_TUNNEL, 0, 0, 10, 10)};
    std::vector<uint8_t> bytes = PathTree(d);
    // Find the second zone's size field (+66) and claim less than its points take.
    const size_t zones = FindChunkPayload(bytes, BCHUNK_TRACK_PATH_ZONES);
    // The search answers 0 when the chunk is not there. Going on with that would patch the start
    // of the buffer instead of a zone.
    ASSERT_NE(zones, 0u);
    // A zone record is 68 bytes plus 8 for each polygon point, so four corners make 68 + 32 = 100.
    // A size of 68 leaves no room for the points, and 100 is also the step from the first zone to
    // the second.
    const int16_t tooSmall = 68;
    std::memcpy(bytes.data() + zones + 100 + 66, &tooSmall, 2);
    // And move node 2's point range past the point table.
    LoadedTree tree(bytes);
    TrackPathManager &m = TheTrackPathManager;
    EXPECT_EQ(m.ZoneCount, 1) << "the table ends at the damaged zone";
    EXPECT_TRUE(m.Nodes[0].Links[1][0].Target.IsNull());
    // Damage to one link stays with that link: node 1's link to node 2 still resolves.
    EXPECT_EQ(m.Nodes[1].Links[1][0].Target.Get(), &m.Nodes[2]);
    EXPECT_EQ(m.FindNextZone(nullptr, ZONE_TUNNEL, nullptr), nullptr);
}

// A value of the path data that is not a finite number (a point's coordinate,
// a node's length, a zone's polygon) refuses the whole path chunk: the
// refusal names the record, and nothing of the path stays loaded.
TEST(TrackPathManagerTest, AValueThatIsNotAFiniteNumberRefusesThePathData)
{
    // These are the bit patterns of a 32-bit NaN and of positive infinity. Setting the top bit of
    // the latter, as the zone case does, gives negative infinity.
    const uint32_t nan = 0xFFFFFFFFu, inf = 0x7F800000u;
    // The offsets follow from the record sizes: points take 24 bytes, so point 12's y is at 12 *
    // 24 + 4 = 292, and nodes take 220, so node 1's length is at 320. The zone case hits the y of
    // polygon point 2 at 68 + 16 + 4 = 88. Name must match the wording of the alert exactly.
    const struct
    {
        const char *Name;
        uint32_t Chunk;
        size_t Offset;  // into its payload
        uint32_t Word;
    } cases[] = {
        {"point 0's x", BCHUNK_TRACK_PATH_POINTS, 0, nan},
        {"point 12's y", BCHUNK_TRACK_PATH_POINTS, 12 * 24 + 4, inf},
        {"node 1's length", BCHUNK_TRACK_PATH_NODES, 220 + 100, nan},
        {"zone 0 (RESET)", BCHUNK_TRACK_PATH_ZONES, 68 + 8 * 2 + 4, inf | 0x80000000u},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Name);
        TrackPathDesc d = Chain(2);
        d.Zones = {Zone(ZONE_RESET, 0, 0, 10, 10)};
        std::vector<uint8_t> bytes = PathTree(d);
        const size_t payload = FindChunkPayload(bytes, c.Chunk);
        ASSERT_NE(payload, 0u);
        std::memcpy(bytes.data() + payload + c.Offset, &c.Word, 4);
        // The capture has to exist before the load, since the refusal is reported during it.
        AlertCapture alerts;
        LoadedTree tree;
        EXPECT_FALSE(tree.Load(bytes));
        const TrackPathManager &m = TheTrackPathManager;
        // The counts are all zero although only one of the three tables was damaged in each case.
        EXPECT_EQ(m.NodeCount, 0);
        EXPECT_EQ(m.PointCount, 0);
        EXPECT_EQ(m.ZoneCount, 0);
        EXPECT_NE(alerts.Get().find(std::string("vexorun: track path: ") + c.Name +
                                    " is not a finite number; the path data is refused"),
                  std::string::npos)
            << alerts.Get();
    }
    // The same data whole loads.
    TrackPathDesc d = Chain(2);
    // The counterpart without a patched word shows that the refusals come from the bad value, and
    // that a refused load does not block a later one.
    d.Zones = {Zone(ZONE_RESET, 0, 0, 10, 10)};
    LoadedTree tree;
    EXPECT_TRUE(tree.Load(PathTree(d)));
    EXPECT_EQ(TheTrackPathManager.NodeCount, 2);
}

TEST(TrackPathManagerTest, NodesWithPointRangesOutsideTheTableHaveNoPoints)
{
    TrackPathDesc d = Chain(2);
    std::vector<uint8_t> bytes = PathTree(d);
    const size_t nodes = FindChunkPayload(bytes, BCHUNK_TRACK_PATH_NODES);
    ASSERT_NE(nodes, 0u);
    // Two nodes have 22 points between them, so an end of 500 lies far outside the table.
    const int16_t end = 500;
    std::memcpy(bytes.data() + nodes + 220 + 30, &end, 2);
    LoadedTree tree(bytes);
    EXPECT_EQ(TheTrackPathManager.Nodes[1].PointCount, 0);
    EXPECT_EQ(TheTrackPathManager.Nodes[0].PointCount, 11);
    const bVector2 near(150.0f, 50.0f);
    // The query is in the middle of node 1, where that node would have a point at distance 0. With
    // its range dropped, the nearest one left is node 0's last point at x = 100.
    const TrackPathPoint *p = TheTrackPathManager.FindNearestPathPoint(near, false, -1.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->X, 100.0f) << "only node 0's points are found";
}

TEST(TrackPathManagerTest, APointInTwoNodesRangesBelongsToOne)
{
    TrackPathDesc d = Chain(2);
    // Both route points lie in node 1, so the route, and with it the curve, covers that node
    // alone.
    d.Routes.push_back({1, {bVector2(150.0f, 50.0f), bVector2(195.0f, 50.0f)}, false, false, 20});
    std::vector<uint8_t> bytes = PathTree(d);
    const size_t nodes = FindChunkPayload(bytes, BCHUNK_TRACK_PATH_NODES);
    ASSERT_NE(nodes, 0u);
    // Node 1's range starts inside node 0's (points 5..21 instead of 11..21).
    const int16_t first = 5;
    std::memcpy(bytes.data() + nodes + 220 + 28, &first, 2);
    LoadedTree tree(bytes);
    TrackPathManager &m = TheTrackPathManager;
    EXPECT_EQ(m.Points[7].Node, 0) << "the node it names holds it";
    // The range 5 to 21 still counts 17 points, although the first six of them belong to node 0. A
    // point's owner is the node it names, not the range it falls in.
    EXPECT_EQ(m.Nodes[1].PointCount, 17);
    ASSERT_TRUE(m.SelectRoute(1, false));
    // Only node 1 has a curve; the shared points stay node 0's and are not offered.
    const TrackPathPoint *p = m.FindNearestPathPoint(bVector2(60.0f, 50.0f), true, -1.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(m.GetNodeOfPoint(p), &m.Nodes[1]);
    // The same place must also work through the coordinate's constructor: point 6 sits exactly
    // there but belongs to node 0, which is not on the route.
    const TrackPathCoordinate c(bVector2(60.0f, 50.0f));
    EXPECT_NE(c.Point, nullptr);
}

// The two routes start at the same place on one chain and differ only in how far they go: 13 nodes
// against 10.
TEST(TrackPathManagerTest, ARouteFarBeyondTheSearchDepthFails)
{
    TrackPathDesc d = Chain(13);
    d.Routes.push_back({5, {bVector2(5.0f, 50.0f), bVector2(1295.0f, 50.0f)}, false, false, 20});
    d.Routes.push_back({6, {bVector2(5.0f, 50.0f), bVector2(995.0f, 50.0f)}, false, false, 20});
    LoadedTree tree(PathTree(d));
    TrackPathManager &m = TheTrackPathManager;
    EXPECT_FALSE(m.SelectRoute(5, false));
    EXPECT_EQ(m.RaceRouteActive, 0);
    EXPECT_TRUE(m.SelectRoute(6, false));
    EXPECT_EQ(m.RaceRouteActive, 1);
    // The last route point, x = 995, lies in node 9, so nodes 0 to 9 are used, and ten nodes of
    // 100 give the length of 1000.
    EXPECT_EQ(m.RouteNodeCount, 10);
    EXPECT_NEAR(m.TrackLength, 1000.0f, 1.0f);
    EXPECT_FALSE(m.SelectRoute(77, false)) << "no such route";
}

TEST(TrackPathManagerTest, ANodeMetTwiceFailsTheRouteButASharedSeamIsKeptOnce)
{
    TrackPathDesc d = Square();
    // 0 -> 2 -> 0 comes back through node 0 on an open route.
    d.Routes.push_back({1, {bVector2(5, 0), bVector2(100, 50), bVector2(5, 0)}, false, false, 20});
    // Around the square once, closed.
    d.Routes.push_back({2, {bVector2(5, 0), bVector2(100, 50), bVector2(50, 100), bVector2(0, 50), bVector2(5, 0)}, true,
                        false, 20});
    LoadedTree tree(PathTree(d));
    TrackPathManager &m = TheTrackPathManager;
    EXPECT_FALSE(m.SelectRoute(1, false));
    EXPECT_EQ(m.RaceRouteActive, 0);
    ASSERT_TRUE(m.SelectRoute(2, false));
    // The closing route point falls in node 0 again, but the node is stored once: four nodes of
    // 100, not five.
    EXPECT_EQ(m.RouteNodeCount, 4);
    EXPECT_NEAR(m.TrackLength, 400.0f, 4.0f);
    EXPECT_EQ(m.RouteNodes[0], &m.Nodes[0]);
    EXPECT_EQ(m.RouteNodeEnds[0], 0);
}

TEST(TrackPathManagerTest, ABranchingRouteFindsItsSideRoutes)
{
    // A square ring with a detour (node 4) from its corner (100, 0) out to (150, 50)
    // and back in at (100, 100), where node 2 begins.
    TrackPathDesc d = Square();
    PathNodeDesc detour;
    detour.Key = "DETOUR";
    for (int i = 0; i <= 10; i++)
        detour.Points.push_back(i <= 5 ? bVector2(100.0f + 10.0f * i, 10.0f * i) : bVector2(200.0f - 10.0f * i, 10.0f * i));
    detour.Links[1].push_back({2, 0});
    d.Nodes.push_back(detour);
    // End 1 of node 0 now leads to both node 1 and the detour, which makes it the fork.
    d.Nodes[0].Links[1].push_back({4, 0});
    d.Routes.push_back({2, {bVector2(5, 0), bVector2(100, 50), bVector2(50, 100), bVector2(0, 50), bVector2(5, 0)}, true,
                        true, 20});
    LoadedTree tree(PathTree(d));
    TrackPathManager &m = TheTrackPathManager;
    ASSERT_TRUE(m.SelectRoute(2, false));
    // Entry 0 is the main route and entry 1 the detour. Nodes of a side route sit in the same
    // RouteNodes table, starting at the entry's FirstNode.
    ASSERT_EQ(m.EntryCount, 2);
    const TrackRouteEntry &side = m.Entries[1];
    EXPECT_EQ(side.NodeCount, 1);
    EXPECT_EQ(m.RouteNodes[side.FirstNode], &m.Nodes[4]);
    // The detour leaves at the end of node 0, at 100, and comes back at the end of node 1, at 200.
    EXPECT_NEAR(side.StartDistance, 100.0f, 2.0f);
    EXPECT_NEAR(side.EndDistance, 200.0f, 2.0f);
    // The detour's own distances run from where it leaves to where it rejoins.
    EXPECT_NEAR(m.Nodes[4].GetPoint(0)->TrackDistance, 100.0f, 2.0f);
    // The detour is about 141 long, yet its distances cover only the 100 of the main route it
    // replaces, so progress agrees where the two meet again.
    EXPECT_NEAR(m.Nodes[4].GetPoint(10)->TrackDistance, 200.0f, 2.0f);
    EXPECT_NEAR(m.TrackLength, 400.0f, 4.0f) << "the main route keeps its length";
}

TEST(TrackPathManagerTest, EnabledBarriersCloseNodesAndAreFoundAcrossSegments)
{
    TrackPathDesc d = Chain(4);
    d.Barriers.push_back({bVector2(250.0f, 0.0f), bVector2(250.0f, 100.0f), {"BARRIERS_1201"}});
    d.Barriers.push_back({bVector2(0.0f, 0.0f), bVector2(0.0f, 1.0f), {"OTHER"}});
    // The node refers to the barrier by its index. This list is what lets an enabled barrier close
    // the node for routing.
    d.Nodes[2].Barriers = {0};
    d.Routes.push_back({3, {bVector2(5.0f, 50.0f), bVector2(395.0f, 50.0f)}, false, false, 20});
    LoadedTree tree(PathTree(d));
    TrackPathManager &m = TheTrackPathManager;
    EXPECT_EQ(m.FindCrossedBarrier(bVector2(200, 50), bVector2(300, 50)), nullptr) << "disabled";
    // The same route is selected with the barrier off, on and off again, so the barrier state is
    // the only thing that changes the answer. The chain offers no way around node 2.
    EXPECT_TRUE(m.SelectRoute(3, false));
    EXPECT_EQ(m.EnableBarrierGroup("BARRIERS_1201"), 1);
    EXPECT_EQ(m.Barriers[0].EnabledCopy, 1);
    // The movement meets the wall x = 250 at (250, 50), within its span from y = 0 to 100.
    EXPECT_EQ(m.FindCrossedBarrier(bVector2(200, 50), bVector2(300, 50)), &m.Barriers[0]);
    EXPECT_EQ(m.FindCrossedBarrier(bVector2(200, 50), bVector2(250, 50)), &m.Barriers[0]) << "ends count";
    EXPECT_EQ(m.FindCrossedBarrier(bVector2(250, 120), bVector2(250, 150)), nullptr) << "parallel";
    EXPECT_FALSE(m.SelectRoute(3, false)) << "node 2 is closed";
    m.DisableAllBarriers();
    EXPECT_TRUE(m.SelectRoute(3, false));
    ASSERT_NE(FindBarrierGroupPrefix("PLAYER_BARRIERS_1201"), nullptr);
    EXPECT_EQ(FindBarrierGroupPrefix("FREE_ROAM_X")->Value, 0);
    // A name that holds just part of a known prefix matches nothing.
    EXPECT_EQ(FindBarrierGroupPrefix("BARRIER"), nullptr);
}

// Both routes have the same points, so only the route number decides. Node 1 admits key 8 alone
// and is the only connection between nodes 0 and 2, so route 7 cannot be built.
TEST(TrackPathManagerTest, RouteKeysAdmitAndRefuseNodes)
{
    TrackPathDesc d = Chain(3);
    d.Nodes[1].AllowKeys = {8};
    d.Routes.push_back({7, {bVector2(5.0f, 50.0f), bVector2(295.0f, 50.0f)}, false, false, 20});
    d.Routes.push_back({8, {bVector2(5.0f, 50.0f), bVector2(295.0f, 50.0f)}, false, false, 20});
    LoadedTree tree(PathTree(d));
    EXPECT_FALSE(TheTrackPathManager.SelectRoute(7, false));
    EXPECT_TRUE(TheTrackPathManager.SelectRoute(8, false));
    // The test edits a copy, which leaves the loaded node as it was.
    TrackPathNode node = TheTrackPathManager.Nodes[1];
    // Allowed and refused keys share one list, split by the two counts. Moving the count from one
    // to the other turns the stored 8 into a refused key, and with no allowed keys left, other
    // keys such as 9 are admitted.
    node.AllowCount = 0;
    node.RefuseCount = 1;
    EXPECT_FALSE(node.AdmitsRouteKey(8));
    EXPECT_TRUE(node.AdmitsRouteKey(9));
}
}  // namespace

// Positions mapped onto the race route: track distance, lap fraction and
// direction along a square route of 400, the wrapping at the seam, and the
// coordinate's snapshot.
#include "base/SnapshotStream.h"
#include "tools/TrackDataWriter.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Loads a square with sides of 100 but selects no route, so each test decides whether positions
// can be resolved.
class TrackPathCoordinateTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The first corner is repeated at the end so that the fourth side can read corners[n + 1].
        const bVector2 corners[5] = {bVector2(0, 0), bVector2(100, 0), bVector2(100, 100), bVector2(0, 100),
                                     bVector2(0, 0)};
        TrackPathDesc d;
        for (int n = 0; n < 4; n++)
        {
            PathNodeDesc node;
            node.Key = "SIDE_" + std::to_string(n);
            // 21 points, 5 apart, with both ends included, so neighbouring sides share a corner
            // position.
            for (int i = 0; i <= 20; i++)
                node.Points.push_back(corners[n] + (corners[n + 1] - corners[n]) * (i / 20.0f));
            // Links[1] leads to the next side and Links[0] to the previous one. Adding 3 instead
            // of subtracting 1 keeps the remainder positive: side 0 goes back to 3, which closes
            // the ring.
            node.Links[1].push_back({(n + 1) % 4, 0});
            node.Links[0].push_back({(n + 3) % 4, 1});
            node.NearThreshold = 16;
            node.FarThreshold = 48;
            d.Nodes.push_back(node);
        }
        d.Routes.push_back({4, {bVector2(2, 0), bVector2(100, 50), bVector2(50, 100), bVector2(0, 50), bVector2(2, 0)},
                            true, false, 20});
        ChunkWriter w;
        WriteTrackPathChunk(w, d);
        ASSERT_TRUE(Tree.Load(w));
    }

    LoadedTree Tree;
};

TEST_F(TrackPathCoordinateTest, WithoutARouteAPositionStaysUnresolved)
{
    // With no route selected the position itself serves as the curve point, and the direction
    // falls back to the x axis, so the fields hold usable values even though Point is null.
    const TrackPathCoordinate c(bVector2(30.0f, 40.0f));
    EXPECT_EQ(c.Point, nullptr);
    EXPECT_EQ(c.CurvePoint, bVector2(30.0f, 40.0f));
    EXPECT_EQ(c.LastPosition, bVector2(30.0f, 40.0f));
    EXPECT_EQ(c.Direction, bVector2(1.0f, 0.0f));
    EXPECT_EQ(c.Distance, 0.0f);
    EXPECT_EQ(c.Fraction, 0.0f);
}

TEST_F(TrackPathCoordinateTest, PositionsAlongTheRouteGiveTheirTrackDistance)
{
    TrackPathManager &m = TheTrackPathManager;
    // The route must be selected before a coordinate is built, because the constructor resolves
    // its position at once.
    ASSERT_TRUE(m.SelectRoute(4, false));
    ASSERT_NEAR(m.TrackLength, 400.0f, 4.0f);
    struct Case
    {
        bVector2 position;
        float distance;
        bVector2 direction;
    };
    // Each distance is the sides already passed plus the part of the current one: (97, 40) is 100
    // + 40 = 140, and (-2, 60) is 300 + 40 = 340, as the last side runs downwards. The few units
    // off the line do not count.
    const Case cases[] = {
        {bVector2(50.0f, 3.0f), 50.0f, bVector2(1.0f, 0.0f)},
        {bVector2(97.0f, 40.0f), 140.0f, bVector2(0.0f, 1.0f)},
        {bVector2(30.0f, 104.0f), 270.0f, bVector2(-1.0f, 0.0f)},
        {bVector2(-2.0f, 60.0f), 340.0f, bVector2(0.0f, -1.0f)},
    };
    for (const Case &c : cases)
    {
        const TrackPathCoordinate coordinate(c.position);
        ASSERT_NE(coordinate.Point, nullptr);
        EXPECT_NEAR(coordinate.Distance, c.distance, 2.0f) << c.position.x << ", " << c.position.y;
        EXPECT_NEAR(coordinate.Fraction, coordinate.Distance / m.TrackLength, 1e-6f);
        EXPECT_NEAR(coordinate.Direction.x, c.direction.x, 0.05f);
        EXPECT_NEAR(coordinate.Direction.y, c.direction.y, 0.05f);
        EXPECT_TRUE(coordinate.IsOnRoute(false));
    }
    // Across the seam the wrapped difference is small.
    const TrackPathCoordinate before(bVector2(2.0f, 5.0f)), after(bVector2(5.0f, 0.5f));
    // The two positions lie at about 395 and 5. The plain difference is -390, and adding one lap
    // of 400 gives 10.
    EXPECT_NEAR(m.LoopDistanceDelta(after.Distance, before.Distance), 10.0f, 3.0f);
}

TEST_F(TrackPathCoordinateTest, UpdatesFollowAMovingPositionAndKeepTheirThreshold)
{
    ASSERT_TRUE(TheTrackPathManager.SelectRoute(4, false));
    TrackPathCoordinate c(bVector2(10.0f, 1.0f));
    float last = c.Distance;
    for (float x = 12.0f; x < 95.0f; x += 2.0f)
    {
        // Each step of 2 must raise the distance, so an update may not stick to a point or jump
        // back. The loop ends at 94, before the corner.
        c.Update(bVector2(x, 1.0f));
        EXPECT_GT(c.Distance, last) << x;
        last = c.Distance;
    }
    c.Threshold = 10.0f;
    // A move of 4 is below the threshold of 10, so the old distance is kept.
    c.Update(bVector2(c.LastPosition.x - 4.0f, 1.0f));
    EXPECT_EQ(c.Distance, last) << "moves below the threshold do not resolve";
    // Off the route by more than the width it is no longer on the route.
    const TrackPathCoordinate away(bVector2(50.0f, -35.0f));
    EXPECT_FALSE(away.IsOnRoute(false));
    // The same position, 35 away from the side, passes when the argument is true, which makes the
    // test wider.
    EXPECT_TRUE(away.IsOnRoute(true));
}

TEST_F(TrackPathCoordinateTest, PlacingAtADistanceResolvesThere)
{
    TrackPathManager &m = TheTrackPathManager;
    ASSERT_TRUE(m.SelectRoute(4, false));
    TrackPathCoordinate c;
    // 150 is the whole first side plus half of the second, which is (100, 50).
    c.SetAtDistance(150.0f, 0.0f, 0);
    EXPECT_NEAR(c.Distance, 150.0f, 1.0f);
    EXPECT_NEAR(c.LastPosition.x, 100.0f, 1.0f);
    EXPECT_NEAR(c.LastPosition.y, 50.0f, 1.0f);
    c.SetAtDistance(150.0f, 5.0f, 0);
    // The second side runs towards positive y, so its right is positive x and an offset of 5 gives
    // 105.
    EXPECT_NEAR(c.LastPosition.x, 105.0f, 1.0f) << "lateral offsets go to the right of the curve";
    TrackPathCoordinate n;
    n.SetNearest(bVector2(99.0f, 1.0f), 95.0f, -1);
    // The position is 1 away from both sides at the corner, so either 99 or 101 is a fair answer
    // and the tolerance of 3 admits both.
    EXPECT_NEAR(n.Distance, 99.0f, 3.0f);
}

TEST_F(TrackPathCoordinateTest, ACoordinateSurvivesASnapshot)
{
    ASSERT_TRUE(TheTrackPathManager.SelectRoute(4, false));
    TrackPathCoordinate c(bVector2(60.0f, 2.0f));
    SnapshotStream s;
    // The same stream is written, finished and then started again for reading, so the read begins
    // at the first byte written.
    s.Start(SNAPSHOT_WRITE);
    SnapshotTrackPathCoordinate(&c, &s);
    TrackPathCoordinate copy;
    s.Finish();
    s.Start(SNAPSHOT_READ);
    SnapshotTrackPathCoordinate(&copy, &s);
    EXPECT_FALSE(s.Failed);
    // The pointer itself must match, since the read looks its point up in the same table.
    EXPECT_EQ(copy.Point, c.Point);
    EXPECT_EQ(copy.Distance, c.Distance);
    EXPECT_EQ(copy.Parameter, c.Parameter);
    EXPECT_EQ(copy.CurvePoint, c.CurvePoint);
    EXPECT_EQ(copy.Direction, c.Direction);
    // A point index outside the table reads as none.
    TrackPathManager &m = TheTrackPathManager;
    // The index must be above 10 so that cutting the point count to 10 puts it outside the table.
    ASSERT_GT(m.GetPointIndex(c.Point), 10);
    const int32_t points = m.PointCount;
    m.PointCount = 10;
    s.Finish();
    s.Start(SNAPSHOT_READ);
    TrackPathCoordinate read;
    SnapshotTrackPathCoordinate(&read, &s);
    // The manager is shared, so the count is put back before the check and before the fixture
    // unloads the tree.
    m.PointCount = points;
    EXPECT_EQ(read.Point, nullptr);
}

TEST(PathPointToSegmentDistanceTest, TheFootPicksTheSide)
{
    int side = -1;
    // The foot falls before the start, so the distance is taken to the start point: 3 and 4 give
    // 5. Past the end, 13 - 10 = 3 gives 5 again with side 1.
    EXPECT_EQ(PathPointToSegmentDistance(bVector2(0, 0), bVector2(10, 0), bVector2(-3, 4), &side), 5.0f);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(PathPointToSegmentDistance(bVector2(0, 0), bVector2(10, 0), bVector2(13, 4), &side), 5.0f);
    EXPECT_EQ(side, 1);
    // Here the foot lies on the segment and the side is the nearer end: 7 is closer to 10, and 3
    // is closer to 0.
    EXPECT_EQ(PathPointToSegmentDistance(bVector2(0, 0), bVector2(10, 0), bVector2(7, -2), &side), 2.0f);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(PathPointToSegmentDistance(bVector2(0, 0), bVector2(10, 0), bVector2(3, 2), &side), 2.0f);
    EXPECT_EQ(side, 0);
}

TEST(CarDistanceDeltaTest, WithoutARouteDistanceIsSignedByHeading)
{
    TrackPathManager &m = TheTrackPathManager;
    // Drops any selected route, since with one the result would not come from the positions alone.
    m.Reset();
    TrackPathCarState a = {0.0f, bVector2(0, 0), bVector2(0, 0), bVector2(1, 0)};
    TrackPathCarState b = {0.0f, bVector2(10, 0), bVector2(0, 0), bVector2(1, 0)};
    EXPECT_EQ(m.CarDistanceDelta(a, b), -10.0f) << "a is behind b";
    EXPECT_EQ(m.CarDistanceDelta(b, a), 10.0f);
    // At 5 the speed counts more than the heading, so ahead now means negative x. Car a, at 0, is
    // then 10 in front of b.
    b.Velocity = bVector2(-5, 0);  // moving faster than 1 the other way
    EXPECT_EQ(m.CarDistanceDelta(a, b), 10.0f);
}
}  // namespace

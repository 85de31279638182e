// The editor's route spline: points along a road every 12 units, and the
// order in which the editor steps through route groups.
#include "anim/tests/cameras/CameraTestTracks.h"
#include "base/QuickSpline.h"
#include "world/roads/RoadNetwork.h"

#include <gtest/gtest.h>
#include <memory>

using namespace cameratest;

namespace
{
// A straight road of segments along x, a spacing apart.
struct TestRoad
{
    // Backing memory for one Road header followed by its segments. Elements of uint64_t keep the
    // header 8-byte aligned, and the pointer from Get() is valid only while this TestRoad lives.
    std::vector<uint64_t> Storage;
    Road *Get() { return reinterpret_cast<Road *>(Storage.data()); }

    // The division by 8 rounds down, so the extra element covers the remainder. The zero fill
    // matters too: fields not set below, such as a segment's other coordinates, read as 0.
    TestRoad(int id, int segments, float spacing, bool backwards, bool enabled = true)
        : Storage((sizeof(Road) + sizeof(RoadSegment) * segments) / 8 + 1, 0)
    {
        Road *r = Get();
        r->Id = (uint16_t)id;
        r->SegmentCount = (int16_t)segments;
        r->Flags = (backwards ? ROAD_AGAINST_TRACK : 0) | (enabled ? ROAD_ENABLED : 0);
        for (int i = 0; i < segments; i++)
        {
            RoadSegment *s = r->GetSegment(i);
            s->X = spacing * i;
            s->TrackDistance = spacing * i;
            s->DirectionX = 32767;
        }
    }
};

class RouteSplineTest : public ::testing::Test
{
  protected:
    CameraDatabase &db = TheCameraDatabase;
    // The tests point road table entries at TestRoad locals, which die with the test body.
    // TearDown puts these pointers back so that no later test follows a dead one; entries from 16
    // up are not covered.
    Road *Saved[16];
    void SetUp() override
    {
        ResetCameraDatabase();
        for (int i = 0; i < 16; i++) Saved[i] = TheRoadNetwork.RoadTable[i];
    }
    void TearDown() override
    {
        for (int i = 0; i < 16; i++) TheRoadNetwork.RoadTable[i] = Saved[i];
        db.FreeRouteSpline();
        ResetCameraDatabase();
    }
    std::vector<float> SplineW()
    {
        std::vector<float> w;
        for (int i = 0; i < db.Spline->GetNumPoints(); i++) w.push_back(db.Spline->GetPoints()[i].w);
        return w;
    }
};
} // namespace

TEST_F(RouteSplineTest, PointsFallEveryTwelveUnitsAndAtBothEnds)
{
    // Segments lie at 0, 5 and 10. The road ends before 12 units are reached, which leaves just
    // its two ends as points.
    TestRoad shortRoad(1, 3, 5.0f, false);
    ASSERT_TRUE(db.BuildRouteSpline(shortRoad.Get()));
    EXPECT_EQ(SplineW(), (std::vector<float>{0.0f, 10.0f}));
    EXPECT_FLOAT_EQ(db.GetSplineLength(), 10.0f);

    TestRoad longRoad(2, 40, 4.0f, false);
    ASSERT_TRUE(db.BuildRouteSpline(longRoad.Get()));
    std::vector<float> expected;
    // Twelve units are three segments of 4, so the indices are 0, 3, ... 39. The last segment is
    // itself a multiple of three and must not appear twice; its distance is 39 * 4 = 156.
    for (int i = 0; i < 40; i += 3) expected.push_back(4.0f * i);
    EXPECT_EQ(SplineW(), expected) << "the first segment, every third, and the last (39)";
    EXPECT_FLOAT_EQ(db.GetSplineLength(), 156.0f);

    // Walked backwards the road starts at its far end.
    TestRoad back(3, 3, 5.0f, true);
    ASSERT_TRUE(db.BuildRouteSpline(back.Get()));
    EXPECT_EQ(SplineW(), (std::vector<float>{0.0f, 10.0f}));
    EXPECT_FLOAT_EQ(db.Spline->GetPoints()[0].x, 10.0f);
    // No spline point lies at w = 5, so this value is interpolated between the ends at x = 10 and
    // x = 0.
    const bVector3 mid = db.SplinePointAtW(5.0f);
    EXPECT_FLOAT_EQ(mid.x, 5.0f);
}

TEST_F(RouteSplineTest, StepsVisitTheRoadsThatQualifyAndWrap)
{
    TestRoad r1(1, 2, 5, false), r2(2, 2, 5, false, false), r3(3, 2, 5, true);
    TheRoadNetwork.RoadTable[1] = r1.Get();
    TheRoadNetwork.RoadTable[2] = r2.Get();
    TheRoadNetwork.RoadTable[3] = r3.Get();
    db.GroupKind = CAMERA_GROUP_ROUTE;
    // The trailing numbers are the group indices StepGroup returns. Road 3 runs against the track,
    // so it qualifies with 1 as the key's second part and not with 0, leaving groups 0 and 3.
    db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(1, 0));  // 0
    db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(2, 0));  // 1: road switched off
    db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(3, 0));  // 2: wrong direction
    db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(3, 1));  // 3
    db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(9, 0));  // 4: no road
    db.GroupIndex = 0;
    EXPECT_EQ(db.StepGroup(-1), 3) << "backwards from the first visits the last qualifying group";
    // The step still starts from group 0, because StepGroup returns an index without storing it in
    // GroupIndex. Had the call above moved it to 3, this one would give 0.
    EXPECT_EQ(db.StepGroup(1), 3);
    db.GroupIndex = 3;
    EXPECT_EQ(db.StepGroup(1), 0);
    TheRoadNetwork.RoadTable[3] = nullptr;
    db.GroupIndex = 0;
    EXPECT_EQ(db.StepGroup(1), 0) << "nothing else qualifies: the current group stays";

    db.GroupKind = CAMERA_GROUP_CATEGORY;
    // Category groups are numbered from 0 apart from the five route groups, and stepping them
    // needs no road, so back from 0 wraps to 1.
    db.FindOrAddGroup(CAMERA_GROUP_CATEGORY, 1);
    db.FindOrAddGroup(CAMERA_GROUP_CATEGORY, 2);
    db.GroupIndex = 0;
    EXPECT_EQ(db.StepGroup(-1), 1);
}

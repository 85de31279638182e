// The breadth-first road walk: the segment a distance along a road, both
// ways, the branches a connection opens, and a road end that stops a branch.
#include "ai/tests/actions/ActionTestSupport.h"
#include "ai/traffic/TrafficPlacement.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

class RoadWalkTest : public ActionTest
{
  protected:
    // Road 1 along +x (12 segments of 10 m from x = -60); road 2 branches off
    // at road 1's segment 5 along +y, 6 segments; road 1 ends in a road end.
    void LoadRoads()
    {
        RoadDesc main = StraightRoad(1, bVector2(-60.0f, 0.0f), bVector2(1.0f, 0.0f), 12, 10.0f);
        RoadDesc branch = StraightRoad(2, bVector2(0.0f, 10.0f), bVector2(0.0f, 1.0f), 6, 10.0f);
        main.Segments[5].Links[0] = 0;
        main.Segments[11].Links[0] = 1;
        FlatTrackDesc desc;
        desc.Roads.Roads = {main, branch};
        desc.Roads.Links = {RoadLinkDesc{2, 0, 1, 5, LINK_CONNECTION, LINK_CONNECTION, 0},
                            RoadLinkDesc{1, 11, 1, 11, LINK_REVERSED, LINK_REVERSED, 0}};
        LoadTrack(desc);
    }

    static RoadSegment *Segment(int road, int index)
    {
        const Road *r = TheRoadNetwork.GetRoad(road);
        return r != nullptr ? r->GetSegment(index) : nullptr;
    }
};

TEST_F(RoadWalkTest, TheWalkFindsTheSegmentsTheDistanceAwayOnEveryBranch)
{
    LoadRoads();
    RoadSegment *out[8] = {};
    // Along road 1 only: 35 m from segment 0 ends in segment 3.
    ASSERT_EQ(WalkRoads(out, 8, Segment(1, 0), 35.0f, true, false), 1);
    EXPECT_EQ(out[0], Segment(1, 3));
    // Backwards from segment 8: 35 m ends in segment 5.
    ASSERT_EQ(WalkRoads(out, 8, Segment(1, 8), 35.0f, false, false), 1);
    EXPECT_EQ(out[0], Segment(1, 5));
    // Past segment 5 the connection opens road 2: 75 m ends on both roads.
    const int n = WalkRoads(out, 8, Segment(1, 0), 75.0f, true, false);
    ASSERT_EQ(n, 2);
    const bool both = (out[0] == Segment(1, 7) && out[1] == Segment(2, 1)) ||
                      (out[0] == Segment(2, 1) && out[1] == Segment(1, 7));
    EXPECT_TRUE(both);
    // The road end stops road 1's branch: 200 m reaches nothing on it.
    EXPECT_EQ(WalkRoads(out, 8, Segment(1, 6), 200.0f, true, false), 0);
    EXPECT_EQ(WalkRoads(out, 0, Segment(1, 0), 35.0f, true, false), 0) << "no room for results";
}

} // namespace
} // namespace aitest

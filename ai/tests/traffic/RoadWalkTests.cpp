// The breadth-first road walk: the segment a distance along a road, both
// ways, the branches a connection opens, and a road end that stops a branch;
// the random encounters place their opponents by the same walk.
#include "ai/tests/actions/ActionTestSupport.h"
#include "ai/traffic/RandomEncounterManager.h"
#include "ai/traffic/TrafficPlacement.h"
#include "control/CarController.h"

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
    void LoadRoads(int branchSegments = 6)
    {
        RoadDesc main = StraightRoad(1, bVector2(-60.0f, 0.0f), bVector2(1.0f, 0.0f), 12, 10.0f);
        RoadDesc branch = StraightRoad(2, bVector2(0.0f, 10.0f), bVector2(0.0f, 1.0f), branchSegments, 10.0f);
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

// Roads beside a segment: a parallel road either side within reach, one way
// or the other; a road too far off and a road crossing it square are not.
TEST_F(RoadWalkTest, TheRoadsBesideASegmentAreTheParallelOnesWithinReach)
{
    const struct
    {
        int Id;
        bVector2 Start, Direction;
        bool Beside, With;
    } roads[] = {
        {3, bVector2(-60.0f, -12.0f), bVector2(1.0f, 0.0f), true, true},    // 12 m to the right, the same way
        {4, bVector2(60.0f, 15.0f), bVector2(-1.0f, 0.0f), true, false},    // 15 m to the left, the other way
        {5, bVector2(-60.0f, -50.0f), bVector2(1.0f, 0.0f), false, false},  // 50 m off
        {6, bVector2(-10.0f, -60.0f), bVector2(0.0f, 1.0f), false, false},  // across it, square
        {7, bVector2(-60.0f, 3.0f), bVector2(1.0f, 0.0f), false, false},   // inside its own width
    };
    FlatTrackDesc desc;
    desc.Roads.Roads.push_back(StraightRoad(1, bVector2(-60.0f, 0.0f), bVector2(1.0f, 0.0f), 12, 10.0f));
    for (const auto &r : roads) desc.Roads.Roads.push_back(StraightRoad(r.Id, r.Start, r.Direction, 12, 10.0f));
    LoadTrack(desc);
    CrossingRoad found[8];
    const int n = FindCrossingRoads(Segment(1, 5), bVector2(1.0f, 0.0f), found, 8);
    int expected = 0;
    for (const auto &r : roads)
    {
        const CrossingRoad *hit = nullptr;
        for (int i = 0; i < n; i++)
            if (found[i].Segment->GetRoadId() == r.Id) hit = &found[i];
        EXPECT_EQ(hit != nullptr, r.Beside) << "road " << r.Id;
        if (hit == nullptr) continue;
        expected++;
        EXPECT_EQ(hit->With, r.With) << "road " << r.Id;
        EXPECT_LE(bAbs(hit->Segment->X - Segment(1, 5)->X), 20.0f) << "level with the segment";
    }
    EXPECT_EQ(n, expected);
    EXPECT_EQ(FindCrossingRoads(Segment(1, 5), bVector2(1.0f, 0.0f), found, 1), 1) << "at most max";
}

// The player's own road ends 110 m ahead; only the long branch off it reaches
// out of the player's sight, and the offered opponent goes there, heading
// along the branch.
TEST_F(RoadWalkTest, AnEncounterOpponentGoesOntoTheBranchWhenThePlayersRoadEndsShort)
{
    LoadRoads(40);
    Car *player = AddCar(1, DRIVER_KIND_HUMAN, -55.0f, 0.0f, CONTROLLER_KIND_REAL);
    Car *opponent = AddCar(100, DRIVER_KIND_RACER, 0.0f, -50.0f, CONTROLLER_KIND_RACE_CAR);
    GetWorld()->RebuildCarArray();
    ASSERT_EQ(GetWorld()->Cars[0], player);
    player->Controller->CurrentSegment = Segment(1, 0);
    GetWorld()->PlayerPositions[0] = player->Body.position;
    opponent->Park();
    RandomEncounterManager &m = TheRandomEncounterManager;
    m.Reset();
    m.State = ENCOUNTER_TRYING_TO_ENGAGE;
    m.OpponentCount = 1;
    m.Entries[0].TheCar = opponent;
    m.Place();
    ASSERT_TRUE(opponent->IsInPlay()) << "placed";
    EXPECT_EQ(opponent->GetRoad(), Segment(2, 0)->GetRoad()) << "on the branch";
    EXPECT_GE(GetWorld()->GetDistance2DToNearestPlayer(opponent->Body.position), ENCOUNTER_VIEW_DISTANCE);
    EXPECT_GT(opponent->GetForwardVector().y, 0.9f) << "heading along the branch, away from the junction";
    EXPECT_EQ(m.Entries[0].Side, 1);
    m.Reset();
}

} // namespace
} // namespace aitest

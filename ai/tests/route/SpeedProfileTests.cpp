// The speed profile: a left turn through an intersection shaped on the route
// (its side, apex, racing line and the caps before it), and the caps' rules
// on lists laid by hand: filled caps stay, propagation never raises a cap and
// never gives NaN, and the turn speed of a turn that cannot be measured.
#include "ai/tests/AITestSupport.h"
#include "ai/tests/route/RouteTestController.h"

#include "ai/route/FuturePoints.h"
#include "world/roads/RoadNetwork.h"

#include <cmath>

namespace aitest
{
namespace
{

const uint32_t kTurnLink = 1u << 26;
const float kRacingCut = 3.5355339f;

// A road 6 m to each side with the racing line in the middle and four lanes
// to the right, posted at 40 (racing line) and 20 m/s (lanes).
RoadDesc LanedRoad(int id, bVector2 start, bVector2 direction, int segments)
{
    RoadDesc road = StraightRoad(id, start, direction, segments);
    for (int k = 0; k < 4; k++)
        road.Lanes[0][k] = road.Lanes[1][k] = 1;
    for (RoadSegmentDesc &s : road.Segments)
    {
        s.LeftHalfWidth = s.RightHalfWidth = 6.0f;
        s.LaneOffsets = {0.0f, 0.0f, 1.5f, 3.0f, 4.5f, 5.0f, 1.5f, 3.0f, 4.5f, 5.0f};
        s.LaneSpeeds = {40, 40, 20, 20, 20, 20, 20, 20, 20, 20};
    }
    return road;
}

class SpeedProfileTest : public AITest
{
  protected:
    Car *TheCar = nullptr;

    void SetUp() override
    {
        AITest::SetUp();
        // Road 1 east along y = 0; at segment 10 (x = 100) a turn through the
        // intersection onto road 2, which runs north from (110, 6).
        FlatTrackDesc track;
        track.Roads.Roads.push_back(LanedRoad(1, bVector2(0, 0), bVector2(1, 0), 30));
        track.Roads.Roads.push_back(LanedRoad(2, bVector2(110, 6), bVector2(0, 1), 30));
        track.Roads.Roads[0].Segments[10].Links[0] = 0;
        track.Roads.Links.push_back({2, 0, 1, 10, LINK_NONE, LINK_NONE, kTurnLink});
        LoadTrack(track);
        TheCar = AddCar(1, DRIVER_KIND_RACER, 5.0f, 0.0f, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
    }

    // Points every 10 m along road 1 with their caps.
    static void Lay(FuturePoints *points, const std::vector<float> &caps)
    {
        for (size_t i = 0; i < caps.size(); i++)
        {
            FuturePoint *p = points->AddPoint(1, (int)i, nullptr, nullptr, nullptr, 10.0f * i, 0.0f, nullptr, false);
            for (float &c : p->SpeedCaps)
                c = caps[i];
        }
    }
};

TEST_F(SpeedProfileTest, ALeftTurnThroughTheIntersectionCutsItsCornerAndSlowsTheCarBeforeIt)
{
    RouteTestController controller(TheCar);
    controller.Must = true;
    SwappedController swap(TheCar, &controller);
    FuturePoints points(false);
    points.UpdateRoute(TheCar, -1, SegmentAt(1, 0), false, 200.0f);
    ASSERT_EQ(points.TurnCount, 1);
    const TurnRecord &turn = points.Turns[0];
    EXPECT_EQ(turn.Side, 1) << "a turn to the left";
    // The outgoing road's near edge lies 4 m past the incoming point at 100 m.
    EXPECT_NEAR(turn.TurnDistance, 104.0f, 1e-3f);
    EXPECT_FLOAT_EQ(turn.ControlDistances[FUTURE_TURN_APEX], turn.TurnDistance + kRacingCut);
    EXPECT_NEAR(turn.ControlPoints[FUTURE_TURN_APEX].x, 104.0f + kRacingCut, 1e-3f);
    EXPECT_NEAR(turn.ControlPoints[FUTURE_TURN_APEX].y, 6.0f - kRacingCut, 1e-3f) << "5 m from the corner";
    // The point before the apex, then the outgoing point 3 m past the cut.
    const int apex = turn.ApexIndex;
    ASSERT_GE(apex, 1);
    ASSERT_LT(apex + 1, points.GetCount());
    EXPECT_LT(points.Points[apex]->RouteDistance, turn.ControlDistances[FUTURE_TURN_APEX]);
    EXPECT_EQ(points.Points[apex + 1]->RoadIndex, 2);
    EXPECT_NEAR(points.Points[apex + 1]->RouteDistance, 104.0f + kRacingCut + 3.0f, 1e-3f);
    EXPECT_EQ(points.Points[apex + 1]->Link, SegmentAt(1, 10)->GetLink(0));
    EXPECT_GT(turn.RacingSpeed, 6.0f);
    EXPECT_LT(turn.RacingSpeed, 60.0f);

    // Before the turn the lane caps fall 0.2 m/s a metre to 6 m/s, the racing
    // line's by the car's braking (12 m/s2 in class 0) to the apex speed.
    const FuturePoint *p = points.Points[apex];
    bool bound = false;
    for (int i = 0; i <= apex; i++)
    {
        const FuturePoint *q = points.Points[i];
        const float before = turn.TurnDistance - q->RouteDistance;
        for (int k = 1; k < FUTURE_POINT_LINES; k++)
            EXPECT_LE(q->SpeedCaps[k], 6.0f + 0.2f * before + 1e-3f) << i;
        bound = bound || (before >= 20.0f && q->SpeedCaps[1] < 20.0f);
        const float d = p->RouteDistance - q->RouteDistance;
        EXPECT_LE(q->SpeedCaps[0], std::sqrt(p->SpeedCaps[0] * p->SpeedCaps[0] + 24.0f * d) + 1e-3f) << i;
    }
    EXPECT_TRUE(bound) << "20 m before the turn a lane cap is at most 10 m/s";
    EXPECT_LE(points.Points[apex - 2]->SpeedCaps[1], 10.0f) << "the point 20 m or more before it";

    // The racing line runs through the turn on its curve: offsets moved off
    // it are put back on it.
    float offsets[FUTURE_POINTS_MAX];
    for (int i = 0; i < points.GetCount(); i++)
        offsets[i] = points.Points[i]->LineOffsets[0];
    EXPECT_GT(std::fabs(offsets[apex - 4]), 0.05f) << "the line is bent before the turn";
    TurnRecord fitted = points.Turns[0];
    for (int i = fitted.EntryBrackets[0]; i <= fitted.ExitBrackets[3]; i++)
        points.Points[i]->LineOffsets[0] += 2.0f;
    points.FitRacingLine(&fitted, TheCar);
    for (int i = fitted.EntryBrackets[0] + 1; i < fitted.ExitBrackets[3]; i++)
        EXPECT_NEAR(points.Points[i]->LineOffsets[0], offsets[i], 1e-3f) << i;
}

TEST_F(SpeedProfileTest, CapsAlreadyFilledStayAndPropagationOnlyLowersThem)
{
    FuturePoints points(false);
    Lay(&points, {30, 25, 50, 12, 50, 50, 8, 50});
    points.FillSpeedCaps(nullptr);
    EXPECT_EQ(points.Points[2]->SpeedCaps[0], 50.0f) << "every cap was set";

    // Back from the 8 m/s point the racing caps rise by the braking of class
    // 0 (12 m/s2): sqrt(v^2 + 24 d).
    float before[8][FUTURE_POINT_LINES];
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < FUTURE_POINT_LINES; k++)
            before[i][k] = points.Points[i]->SpeedCaps[k];
    points.PropagateSpeedCaps(5, false, nullptr);
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < FUTURE_POINT_LINES; k++)
            EXPECT_LE(points.Points[i]->SpeedCaps[k], before[i][k]) << i << " " << k;
    EXPECT_FLOAT_EQ(points.Points[5]->SpeedCaps[0], std::sqrt(64.0f + 24.0f * 10.0f));
    EXPECT_FLOAT_EQ(points.Points[4]->SpeedCaps[0], std::sqrt(64.0f + 24.0f * 20.0f));
    EXPECT_FLOAT_EQ(points.Points[2]->SpeedCaps[0], std::sqrt(144.0f + 24.0f * 10.0f)) << "from the 12 m/s point";
    EXPECT_FLOAT_EQ(points.Points[5]->SpeedCaps[1], 8.0f + 0.2f * 10.0f) << "lanes: 0.2 m/s a metre";

    // Unset caps are filled from the lanes' posted speeds (40 and 20 m/s) from
    // the first unset one on, then held to what the car reaches from the
    // point before: without drive, no more on the racing line, 0.2 m/s a
    // metre more in the lanes.
    points.Points[6]->SpeedCaps[0] = -1.0f;
    points.Points[7]->SpeedCaps[0] = 45.0f;
    points.FillSpeedCaps(nullptr);
    EXPECT_FLOAT_EQ(points.Points[6]->SpeedCaps[0], std::sqrt(64.0f + 24.0f * 10.0f));
    EXPECT_FLOAT_EQ(points.Points[6]->SpeedCaps[2], 10.0f + 2.0f);
    EXPECT_FLOAT_EQ(points.Points[7]->SpeedCaps[2], 10.0f + 4.0f);
    EXPECT_FLOAT_EQ(points.Points[5]->SpeedCaps[0], std::sqrt(64.0f + 24.0f * 10.0f)) << "before it nothing changes";
}

TEST_F(SpeedProfileTest, TurnsThatCannotBeMeasuredTakeTheTopSpeedAndNoCapIsNaN)
{
    FuturePoints points(false);
    Lay(&points, std::vector<float>(20, 50.0f));
    points.TurnCount = 1;
    TurnRecord &turn = points.Turns[0];
    turn = TurnRecord();
    turn.Side = 1;
    // The apex point is the last: no point to leave the turn by.
    turn.ApexIndex = 19;
    turn.TurnDistance = 185.0f;
    points.UpdateTurns(nullptr);
    EXPECT_EQ(turn.RacingSpeed, 60.0f);

    // On a straight road the near points lie 1 m right of the line (the road's
    // edge keeps them from 8 m); an apex on that line makes the three
    // collinear.
    turn.ApexIndex = 9;
    turn.TurnDistance = 90.0f;
    turn.ControlPoints[FUTURE_TURN_APEX] = bVector2(93.5f, -1.0f);
    points.UpdateTurns(nullptr);
    EXPECT_NEAR(turn.ControlPoints[1].y, -1.0f, 1e-4f);
    EXPECT_NEAR(turn.ControlPoints[3].y, -1.0f, 1e-4f);
    EXPECT_EQ(turn.RacingSpeed, 60.0f);
    for (float v : turn.LaneSpeeds)
        EXPECT_EQ(v, 6.0f);

    // A tight apex 30 m off the line with the apex point 100 m past the turn:
    // braking to the turn speed there cannot be done, and the cap is 0.
    turn.TurnDistance = -10.0f;
    turn.ControlPoints[FUTURE_TURN_APEX] = bVector2(-6.5f, 30.0f);
    points.UpdateTurns(nullptr);
    ASSERT_LT(turn.RacingSpeed, 60.0f);
    const float radicand = turn.RacingSpeed * turn.RacingSpeed - 2.0f * 100.0f * 12.0f;
    ASSERT_LT(radicand, 0.0f);
    EXPECT_EQ(points.Points[9]->SpeedCaps[0], 0.0f);
    for (int i = 0; i < points.GetCount(); i++)
        for (float c : points.Points[i]->SpeedCaps)
            EXPECT_FALSE(std::isnan(c)) << i;
}

} // namespace
} // namespace aitest

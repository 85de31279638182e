// Route extension: how far the route is laid, the points between distant
// segment starts and the points of segments too close together, the junction
// choices (turn spacing, the 16 remembered words, fixed routes) and a car
// turning against its route.
#include "ai/tests/AITestSupport.h"
#include "ai/tests/route/RouteTestController.h"

#include "ai/route/FuturePoints.h"
#include "world/roads/RoadNetwork.h"

namespace aitest
{
namespace
{

// Bit 26 of a link's flags, passed to Junction by the turn-spacing test, whose links have to keep
// their distance from the last turn. The other junction tests pass 0.
const uint32_t kTurnLink = 1u << 26;

class RouteExtensionTest : public AITest
{
  protected:
    // Set by Load and null before it. Load has to come before any RouteTestController or
    // SwappedController, since both are built on this car.
    Car *TheCar = nullptr;

    // The network, then a car at the origin end of road 1.
    void Load(const FlatTrackDesc &track, float x = 5.0f)
    {
        LoadTrack(track);
        TheCar = AddCar(1, DRIVER_KIND_RACER, x, 0.0f, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
        // ASSERT_NE compiles only in a function returning void, so the car is handed over in the
        // member. A failure leaves Load alone and does not end the calling test.
        ASSERT_NE(TheCar, nullptr);
    }

    // Road 1 along +x with a link from segment `at` to road 2, which runs +y
    // from beside it.
    static FlatTrackDesc Junction(int at, int type, uint32_t flags)
    {
        // With at = 5, road 1's segment 5 covers x = 50 to 60 and road 2 starts at (60, 6), so its
        // first point is 6 m to the side. That is more than the 5 m below which segments of two
        // roads share one point.
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 20));
        track.Roads.Roads.push_back(StraightRoad(2, bVector2(10.0f * at + 10.0f, 6.0f), bVector2(0, 1), 10));
        // The 0 is an index into track.Roads.Links and names the one link pushed below, which
        // joins road 2's segment 0 to road 1's segment `at`.
        track.Roads.Roads[0].Segments[at].Links[0] = 0;
        track.Roads.Links.push_back({2, 0, 1, at, type, type, flags});
        return track;
    }

    // A result of 0 means the route never left for that road, which is how the fixed-route test
    // tells a taken link from a passed one.
    static int PointsOnRoad(const FuturePoints &points, int road)
    {
        int n = 0;
        for (int i = 0; i < points.GetCount(); i++)
            n += points.Points[i]->RoadIndex == road ? 1 : 0;
        return n;
    }
};

// Three fresh lists check the length of a route, then two more check what happens to the points
// behind the car as it moves on. The controller is shared, and its Racer flag is set only once the
// plain list has been checked.
TEST_F(RouteExtensionTest, TheRouteHoldsTenPointsWhereTheNetworkAllowsAndCoversTheLookAhead)
{
    FlatTrackDesc track;
    track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 30));
    track.Roads.Roads.push_back(StraightRoad(2, bVector2(0, 100), bVector2(1, 0), 6));
    Load(track);
    RouteTestController controller(TheCar);
    // Declared after the controller and so destroyed before it; the car's swap ends while the
    // controller still exists.
    SwappedController swap(TheCar, &controller);
    struct Case
    {
        int Road;
        float LookAhead;
        int Points;
        float Last;
    };
    // Segments are 10 m long. A look-ahead of 20 m needs three points but still gives ten, at 0 to
    // 90 m. One of 125 m runs to the first point past it, 130 m, which makes 14. Road 2 has six
    // segments, so its route stops at 50 m with six points.
    const Case cases[] = {{1, 20.0f, 10, 90.0f}, {1, 125.0f, 14, 130.0f}, {2, 20.0f, 6, 50.0f}};
    for (const Case &c : cases)
    {
        FuturePoints points(false);
        EXPECT_EQ(points.UpdateRoute(TheCar, -1, SegmentAt(c.Road, 0), false, c.LookAhead), 0);
        ASSERT_EQ(points.GetCount(), c.Points) << c.LookAhead;
        EXPECT_EQ(points.GetLast()->RouteDistance, c.Last) << c.LookAhead;
        for (int i = 0; i < points.GetCount(); i++)
            EXPECT_EQ(points.Points[i]->SpeedCaps[0], 0.0f) << "the road posts no speeds";
    }

    // Further on the points behind go; a racer keeps 20 of them.
    FuturePoints points(false);
    points.UpdateRoute(TheCar, -1, SegmentAt(1, 0), false, 125.0f);
    // x = 34 lies in segment 3, which covers 30 to 40 m. The list is laid again from there and its
    // distances restart at 0, so the last point is again at 130 m, now on segment 16.
    MoveBody(TheCar, bVector3(34.0f, 0.0f, 0.0f), bVector3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(points.UpdateRoute(TheCar, -1, SegmentAt(1, 3), false, 125.0f), 0);
    EXPECT_EQ(points.Points[0]->SegmentIndex, 3);
    EXPECT_EQ(points.Points[0]->RouteDistance, 0.0f);
    EXPECT_EQ(points.GetLast()->RouteDistance, 130.0f);
    controller.Racer = true;
    FuturePoints racer(false);
    racer.UpdateRoute(TheCar, 0, SegmentAt(1, 0), false, 125.0f);
    // The return value is the index of the car's point in the list. It is 3 here because the
    // points of segments 0 to 2 are kept, where the plain list dropped them and returned 0.
    EXPECT_EQ(racer.UpdateRoute(TheCar, 3, SegmentAt(1, 3), false, 125.0f), 3);
    EXPECT_EQ(racer.Points[0]->SegmentIndex, 0) << "the points behind a racer stay";
    // An empty result without a segment, or from a segment outside the roads.
    FuturePoints none(false);
    EXPECT_EQ(none.UpdateRoute(TheCar, -1, nullptr, false, 125.0f), FUTURE_POINTS_NO_INDEX);
}

// A 24 m segment is cut into three steps of 8 m. Every third point is a real segment start and the
// two after it are filled in, so point 4, at 32 m, is interpolated and belongs to segment 4 / 3 =
// 1.
TEST_F(RouteExtensionTest, AGapOf24MetresGetsPointsAt8And16Metres)
{
    FlatTrackDesc track;
    track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 10, 24.0f));
    Load(track);
    RouteTestController controller(TheCar);
    SwappedController swap(TheCar, &controller);
    FuturePoints points(false);
    points.UpdateRoute(TheCar, -1, SegmentAt(1, 0), false, 60.0f);
    const float distances[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 72};
    const uint8_t filled[] = {0, 1, 1, 0, 1, 1, 0, 1, 1, 0};
    // Stops the test before the loop can read past the end of a shorter list.
    ASSERT_GE(points.GetCount(), 10);
    for (int i = 0; i < 10; i++)
    {
        EXPECT_EQ(points.Points[i]->RouteDistance, distances[i]) << i;
        EXPECT_EQ(points.Points[i]->Interpolated, filled[i]) << i;
        EXPECT_EQ(points.Points[i]->SegmentIndex, i / 3) << "on the segment they follow";
        EXPECT_NEAR(points.Points[i]->LineOffsets[0], 0.0f, 1e-4f) << "smoothed onto the straight";
    }
}

TEST_F(RouteExtensionTest, SegmentsOfAnotherRoadCloserThan5MetresGiveOnePoint)
{
    struct Case
    {
        float Gap;
        bool Drag;
        float FirstOnRoad2;   // the route distance of road 2's first point
        int FirstSegment;     // its segment
        bool EndOfRoad1;      // road 1's last segment keeps its point
    };
    // Gap is measured from the start of road 1's last segment, at 20 m. With a gap of 3 m road 2's
    // start at 23 m is left out and its first point is segment 1 at 33 m; with 7 m it stays, at 27
    // m. In a drag race even the 7 m start is left out, while at 2 m road 2's start stays at 22 m
    // and road 1's last point gives way.
    const Case cases[] = {
        {3.0f, false, 33.0f, 1, true},  {7.0f, false, 27.0f, 0, true}, {7.0f, true, 37.0f, 1, true},
        {2.0f, false, 32.0f, 1, true},  {2.0f, true, 22.0f, 0, false},
    };
    for (const Case &c : cases)
    {
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 3));
        track.Roads.Roads.push_back(StraightRoad(2, bVector2(20.0f + c.Gap, 0), bVector2(1, 0), 10));
        track.Roads.Roads[0].Segments[2].Links[0] = 0;
        track.Roads.Links.push_back({2, 0, 1, 2, LINK_CONNECTION, LINK_CONNECTION, 0});
        Load(track);
        // A global read while the route is laid, so it is set before UpdateRoute and put back to 0
        // after each case.
        TheRaceParameters.DragRace = c.Drag ? 1 : 0;
        {
            // This inner scope ends the swap and the controller before RemakeWorld runs, as both
            // refer to the car of the current world. The next case loads a new track and car.
            RouteTestController controller(TheCar);
            controller.Must = true;
            SwappedController swap(TheCar, &controller);
            FuturePoints points(false);
            points.UpdateRoute(TheCar, -1, SegmentAt(1, 0), false, 60.0f);
            int first = -1;
            for (int i = 0; i < points.GetCount() && first < 0; i++)
                if (points.Points[i]->RoadIndex == 2) first = i;
            // Also guards the read of Points[first - 1] below.
            ASSERT_GE(first, 1) << c.Gap << " " << c.Drag;
            EXPECT_EQ(points.Points[first]->SegmentIndex, c.FirstSegment) << c.Gap << " " << c.Drag;
            EXPECT_FLOAT_EQ(points.Points[first]->RouteDistance, c.FirstOnRoad2) << c.Gap << " " << c.Drag;
            EXPECT_EQ(points.Points[first - 1]->SegmentIndex == 2, c.EndOfRoad1) << c.Gap << " " << c.Drag;
        }
        TheRaceParameters.DragRace = 0;
        RemakeWorld(1);
    }
}

// Calls NextSegment directly on a hand-made list, so the distance of the last turn can be set
// exactly. Remembers is off because the controller serves all cases, and a stored answer would
// keep a later case from asking.
TEST_F(RouteExtensionTest, ATurnLinkWithin30MetresOfTheLastTurnIsSkippedUnlessItMustBeTaken)
{
    Load(Junction(5, LINK_NONE, kTurnLink));
    RouteTestController controller(TheCar);
    controller.Wants = true;
    controller.Remembers = false;
    SwappedController swap(TheCar, &controller);
    struct Case
    {
        float LastTurn;
        bool Must;
        bool Taken;
    };
    // The link is at 50 m. A last turn at 30 m is 20 m back, too close unless Must is set; one at
    // 19 m is 31 m back and allows the link. The large negative value stands for no earlier turn.
    const Case cases[] = {{30.0f, false, false}, {30.0f, true, true}, {19.0f, false, true}, {-99999.0f, false, true}};
    for (const Case &c : cases)
    {
        FuturePoints points(false);
        for (int i = 0; i <= 5; i++)
            points.AddPoint(1, i, nullptr, nullptr, nullptr, 10.0f * i, 0.0f, nullptr, false);
        points.LastTurnLinkDistance = c.LastTurn;
        controller.Must = c.Must;
        controller.Asked = 0;
        // NextSegment reads and replaces the segment through its pointer. The link stays null when
        // the route goes straight on.
        RoadSegment *segment = SegmentAt(1, 5);
        RoadLink *link = nullptr;
        bool reversed = false;
        ASSERT_TRUE(points.NextSegment(&segment, &link, &reversed, &controller));
        EXPECT_EQ(segment, c.Taken ? SegmentAt(2, 0) : SegmentAt(1, 6)) << c.LastTurn << " " << c.Must;
        EXPECT_EQ(link != nullptr, c.Taken);
        EXPECT_EQ(controller.Asked, !c.Must && c.Taken ? 1 : 0) << "only a considered link is chosen";
        // A taken turn moves the mark to the link's own 50 m, from which the next turn is spaced;
        // a skipped one leaves it alone.
        EXPECT_EQ(points.LastTurnLinkDistance, c.Taken ? 50.0f : c.LastTurn);
    }
    // Travelling against the road the link is not for the route.
    FuturePoints points(false);
    points.AddPoint(1, 5, nullptr, nullptr, nullptr, 0.0f, 0.0f, nullptr, true);
    RoadSegment *segment = SegmentAt(1, 5);
    RoadLink *link = nullptr;
    bool reversed = true;
    controller.Must = true;
    ASSERT_TRUE(points.NextSegment(&segment, &link, &reversed, &controller));
    EXPECT_EQ(segment, SegmentAt(1, 4));
}

TEST_F(RouteExtensionTest, WithAll16WordsInUseANewChoiceReplacesWord0)
{
    Load(Junction(5, LINK_NONE, 0));
    RouteTestController controller(TheCar);
    RoadLink *link = SegmentAt(1, 5)->GetLink(0);
    // The expected words below carry no link number because this index is 0.
    ASSERT_EQ(TheRoadNetwork.GetLinkIndex(link), 0);
    // Each word holds a link index from bit 4 up. Indices 100 to 115 match no word to link 0, so
    // the choice finds neither an earlier answer nor a free word.
    for (int i = 0; i < CONTROLLER_DECISIONS; i++)
        controller.Decisions[i] = DECISION_IN_USE | (uint32_t)(100 + i) << 4;
    // Bit 20 lies above the link index and has to survive the overwrite, while DECISION_KEEP and
    // the old index 100 have to go.
    controller.Decisions[0] |= DECISION_KEEP | 1u << 20;
    controller.Wants = true;
    EXPECT_TRUE(controller.ChooseLink(link, false, false));
    EXPECT_EQ(controller.Decisions[0], (uint32_t)(DECISION_IN_USE | DECISION_WRITTEN | DECISION_TAKE) | 1u << 20)
        << "bit 2 cleared, bits 17 and above left";
    EXPECT_EQ(controller.Chosen, 1);
    // Remembered: the wish is not asked again.
    controller.Wants = false;
    EXPECT_TRUE(controller.ChooseLink(link, false, false));
    EXPECT_EQ(controller.Asked, 1);
    // A free word is taken before word 0.
    controller.ForgetLinkChoices();
    EXPECT_EQ(controller.Decisions[0] & (DECISION_IN_USE | DECISION_WRITTEN), 0u);
    // Marks words 1 to 15 as used, which leaves word 0 as the free one.
    for (int i = 1; i < CONTROLLER_DECISIONS; i++)
        controller.Decisions[i] |= DECISION_IN_USE;
    EXPECT_FALSE(controller.ChooseLink(link, false, false));
    // A refusal is stored as well: the word is in use and written but lacks DECISION_TAKE.
    EXPECT_EQ(controller.Decisions[0], (uint32_t)(DECISION_IN_USE | DECISION_WRITTEN) | 1u << 20);
    // A controller that does not remember is asked every time; a link of the
    // other direction or a road end is never taken.
    controller.Remembers = false;
    controller.Wants = true;
    EXPECT_TRUE(controller.ChooseLink(link, false, false));
    EXPECT_FALSE(controller.ChooseLink(link, true, false));
    // A copy, so that changing the low four flag bits leaves the network's own link as it was.
    RoadLink end = *link;
    end.Flags = (end.Flags & ~0xFu) | LINK_REVERSED;
    EXPECT_FALSE(controller.ChooseLink(&end, false, false));
}

// Both lists start on segment 0 and look 125 m ahead, well past the link at 50 m. The wish alone
// turns the open list onto road 2; the fixed list follows once Must is set.
TEST_F(RouteExtensionTest, ARouteFixedListTakesNoOptionalLinkForAnAIController)
{
    Load(Junction(5, LINK_NONE, 0));
    RouteTestController controller(TheCar);
    controller.Wants = true;
    SwappedController swap(TheCar, &controller);
    for (bool must : {false, true})
    {
        controller.Must = must;
        FuturePoints fixed(true), open(false);
        fixed.UpdateRoute(TheCar, -1, SegmentAt(1, 0), false, 125.0f);
        open.UpdateRoute(TheCar, -1, SegmentAt(1, 0), false, 125.0f);
        EXPECT_EQ(PointsOnRoad(fixed, 2) > 0, must) << must;
        EXPECT_GT(PointsOnRoad(open, 2), 0) << must;
    }
}

TEST_F(RouteExtensionTest, TurningAgainstTheListClearsItAndItsChoices)
{
    FlatTrackDesc track;
    track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 30));
    Load(track, 155.0f);
    RouteTestController controller(TheCar);
    SwappedController swap(TheCar, &controller);
    // The road has no links, so laying the route has no junction to store. This word can change
    // only when the choices are forgotten, which clears its use and written bits and leaves
    // DECISION_KEEP.
    controller.Decisions[3] = DECISION_IN_USE | DECISION_WRITTEN | DECISION_KEEP;
    FuturePoints fixed(true), open(false);
    for (FuturePoints *points : {&fixed, &open})
    {
        // The first call lays the route forwards and the second asks for the opposite direction
        // from the same segment. Segment 15 has 15 more behind it, enough for ten points either
        // way.
        points->UpdateRoute(TheCar, -1, SegmentAt(1, 15), false, 60.0f);
        points->UpdateRoute(TheCar, -1, SegmentAt(1, 15), true, 60.0f);
    }
    EXPECT_FALSE(fixed.IsReversed(0)) << "a fixed route stays";
    EXPECT_EQ(controller.Decisions[3], (uint32_t)DECISION_KEEP);
    ASSERT_GE(open.GetCount(), 10);
    for (int i = 0; i < open.GetCount(); i++)
        EXPECT_TRUE(open.IsReversed(i)) << i;
    EXPECT_EQ(open.Points[0]->SegmentIndex, 15);
    EXPECT_EQ(open.Points[1]->SegmentIndex, 14);
    // Distance grows along the direction of travel, even though the segment index falls.
    EXPECT_EQ(open.Points[1]->RouteDistance, 10.0f);
}

TEST_F(RouteExtensionTest, TheGapToAnotherCarIsMeasuredOnTheRouteWhileBothLieOnIt)
{
    FlatTrackDesc track;
    track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 30));
    Load(track);
    Car *other = AddCar(2, DRIVER_KIND_RACER, 25.0f, -1.0f, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    struct ListController : public RouteTestController
    {
        using RouteTestController::RouteTestController;
        // The list is returned as an untyped pointer, so this must be the address of the
        // FuturePoints object itself.
        void *GetFuturePoints() override { return &Points; }
        FuturePoints Points{false};
    } controller(TheCar);
    SwappedController swap(TheCar, &controller);
    controller.Points.UpdateRoute(TheCar, -1, SegmentAt(1, 0), false, 125.0f);
    float gap = 0.0f, lateral = 0.0f;
    EXPECT_TRUE(RouteGap(&controller, other, &gap, &lateral));
    // The gap is the car's place minus the other's: 5 - 25 = -20.
    EXPECT_FLOAT_EQ(gap, -20.0f) << "the other car is ahead";
    EXPECT_FLOAT_EQ(lateral, -1.0f) << "and 1 m to the right";
    // Beyond the route's last point: the straight distance, negative behind it.
    MoveBody(other, bVector3(250.0f, 0.0f, 0.0f), bVector3(0, 0, 0));
    // The route ends at 130 m, so x = 250 is off it and the gap becomes 5 - 250 = -245. Both
    // outputs still hold the first call's values, so the zero lateral shows that it is written on
    // failure too.
    EXPECT_FALSE(RouteGap(&controller, other, &gap, &lateral));
    EXPECT_FLOAT_EQ(gap, -245.0f);
    EXPECT_EQ(lateral, 0.0f);
}

} // namespace
} // namespace aitest

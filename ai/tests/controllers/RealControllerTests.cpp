// The player's controller: the turn-around of the travel direction, the
// drive target it hands the driver, the navigation route's end, the forced
// junction decisions, the mover it asks for and its snapshot block.
#include "ai/tests/AITestSupport.h"

#include "ai/goals/Pathfinder.h"
#include "ai/controllers/RealController.h"
#include "control/CarDriver.h"
#include "base/SnapshotStream.h"
#include "world/roads/RoadNetwork.h"

#include <cmath>
#include <cstring>

namespace aitest
{
namespace
{

// The fixture puts one human-driven car at the origin of a straight road that runs along +x
// through y = 0, and drives its controller directly. Each test sets the body's position and
// velocity, calls Update for one step of 1/60 s, then reads what the controller left in itself, in
// the car's driver or in the global pathfinder. The world itself is not stepped, so the car stays
// where MoveBody put it between updates.
class RealControllerTest : public AITest
{
  protected:
    Car *TheCar = nullptr;
    RealController *Controller = nullptr;

    void SetUp() override
    {
        AITest::SetUp();
        // The track has to be loaded before the car is added, because the controller looks for its
        // road segment when it is constructed.
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(-100, 0), bVector2(1, 0), 30));
        LoadTrack(track);
        TheCar = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
        GetWorld()->RebuildCarArray();
        Controller = static_cast<RealController *>(TheCar->Controller);
    }

    void TearDown() override
    {
        // The pathfinder is global and a cancel reports back to the requesting car's controller,
        // so a pending search has to end while the base fixture still holds that car.
        if (ThePathfinder.IsBusy()) ThePathfinder.Cancel();
        AITest::TearDown();
    }

    // Moving at speed in a direction (degrees from +x).
    void Drive(float degrees, float speed)
    {
        const float r = degrees * 3.14159265f / 180.0f;
        MoveBody(TheCar, TheCar->Body.position, bVector3(speed * std::cos(r), speed * std::sin(r), 0.0f));
    }
};

// The road runs along +x and the travel direction starts at 1, so the angle of the motion from +x
// is also the angle off the road. The test brackets the limit with exactly 135 degrees, which must
// not turn, and 136, which must.
TEST_F(RealControllerTest, MoreThan135DegreesOffTheRoadTurnsTheTravelDirectionAround)
{
    ASSERT_NE(Controller->CurrentSegment, nullptr) << "found at construction";
    EXPECT_EQ(Controller->TravelDirection, 1);
    Controller->Decisions[3] = DECISION_IN_USE | DECISION_WRITTEN | DECISION_KEEP;

    Drive(135.0f, 10.0f);
    // Equal x and y components give the 45 degree diagonal exactly, where a sine and cosine of
    // rounded radians could land on either side of the limit.
    MoveBody(TheCar, TheCar->Body.position, bVector3(-10.0f, 10.0f, 0.0f));  // exactly 135
    Controller->Update(1.0f / 60.0f);
    EXPECT_EQ(Controller->TravelDirection, 1) << "exactly 135 degrees";

    Drive(136.0f, 10.0f);
    Controller->Update(1.0f / 60.0f);
    EXPECT_EQ(Controller->TravelDirection, 0) << "in the same step";
    // The turn clears the in-use and written bits of a stored decision and leaves the keep bit, so
    // a choice made for the old direction no longer counts.
    EXPECT_EQ(Controller->Decisions[3], (uint32_t)DECISION_KEEP);
    Controller->Update(1.0f / 60.0f);
    EXPECT_EQ(Controller->TravelDirection, 0) << "the new direction holds";

    // Below 10 mph the car's forward vector counts, not its motion.
    Controller->TravelDirection = 1;
    // The points were laid for direction 0, so they go together with the direction that is set
    // back by hand.
    Controller->RoadPoints.Clear();
    // 4 m/s is about 8.9 mph, under the limit. MoveBody changes only position and velocity, so the
    // car still faces +x and drifts backwards, which must not count as a turn-around.
    Drive(180.0f, 4.0f);
    Controller->Update(1.0f / 60.0f);
    EXPECT_EQ(Controller->TravelDirection, 1);
}

TEST_F(RealControllerTest, AtSpeedTheDriverFollowsTheRoadPointsAtTheCarsOffset)
{
    // Slow: a straight target along the motion over 125 m.
    Drive(90.0f, 5.0f);
    Controller->Update(1.0f / 60.0f);
    // This reference and the later one name the same target inside the driver, so the slow values
    // must be checked before the next Update overwrites them.
    const DriveTarget &slow = TheCar->Driver->Target;
    ASSERT_EQ(slow.Count, 5);
    // The target is 125 m long in five points, and from the first to the last there are four
    // fifths of that, 100 m.
    EXPECT_NEAR(slow.Points[4].y - slow.Points[0].y, 100.0f, 1e-3f);

    // At speed: along the road, 2 m right of the racing line where the car is.
    MoveBody(TheCar, bVector3(3.0f, -2.0f, 0.0f), bVector3(20.0f, 0.0f, 0.0f));
    Controller->Update(1.0f / 60.0f);
    EXPECT_GE(Controller->RoadPoints.GetCount(), 10);
    // At 20 m/s twice the speed gives only 40 m, so the 125 m floor decides how far the route must
    // reach.
    EXPECT_GE(Controller->RoadPoints.GetLast()->RouteDistance, 125.0f) << "over max(2 x speed, 125 m)";
    const DriveTarget &fast = TheCar->Driver->Target;
    ASSERT_GE(fast.Count, 10);
    for (int i = 0; i < fast.Count; i++)
    {
        // The racing line lies at y = 0 here and the car at y = -2, so every target point keeps
        // the car's own 2 m offset instead of pulling it back to the line.
        EXPECT_NEAR(fast.Points[i].y, -2.0f, 1e-3f) << i;
        EXPECT_EQ(fast.RoadNumbers[i], 1) << i;
        EXPECT_EQ(fast.LaneCodes[i], 0) << i;
        if (i > 0)
        {
            EXPECT_NEAR(fast.Points[i].x - fast.Points[i - 1].x, 10.0f, 1e-3f) << i;
        }
    }
    EXPECT_GT(fast.Points[0].x, 3.0f) << "from the first point ahead of the car";
}

// Off every road the player's car has no road points: its target runs
// straight along its heading when slow and along its motion at speed.
class RealControllerOffRoadTest : public RealControllerTest
{
  protected:
    // This calls AITest::SetUp and skips the parent's on purpose: the parent would load the road,
    // and CurrentSegment would no longer be null. Drive and TearDown are still inherited.
    void SetUp() override
    {
        AITest::SetUp();
        TheCar = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
        GetWorld()->RebuildCarArray();
        Controller = static_cast<RealController *>(TheCar->Controller);
    }
};

TEST_F(RealControllerOffRoadTest, TheDriverGetsAStraightTargetAlongTheMotionOrTheHeading)
{
    // The same motion gave a target along y on the road; off every road the slow car's target
    // follows its heading, which is still +x.
    Drive(90.0f, 5.0f);
    Controller->Update(1.0f / 60.0f);
    EXPECT_EQ(Controller->CurrentSegment, nullptr);
    EXPECT_EQ(Controller->RoadPoints.GetCount(), 0);
    const DriveTarget &slow = TheCar->Driver->Target;
    ASSERT_EQ(slow.Count, 5);
    EXPECT_NEAR(slow.Points[4].x - slow.Points[0].x, 100.0f, 1e-3f) << "along the heading, 125 m";
    EXPECT_NEAR(slow.Points[4].y - slow.Points[0].y, 0.0f, 1e-3f);

    Drive(90.0f, 80.0f);
    Controller->Update(1.0f / 60.0f);
    const DriveTarget &fast = TheCar->Driver->Target;
    ASSERT_EQ(fast.Count, 5);
    // At 80 m/s two seconds cover 160 m, which exceeds the 125 m floor. The first and last of the
    // five points are again four fifths of the length apart, 128 m.
    EXPECT_NEAR(fast.Points[4].y - fast.Points[0].y, 0.8f * 160.0f, 1e-2f) << "along the motion, 2 s ahead";
}

TEST_F(RealControllerTest, ARouteTargetWithin30MetresEndsTheRoute)
{
    Controller->Route.Valid = 1;
    const bVector3 &p = TheCar->Body.position;
    // The order matters: 35 m has to leave the route and the search running, so that the 29 m pass
    // has something to end. With the 1 m of height the second target is about 29.02 m away, still
    // inside the limit.
    for (float distance : {35.0f, 29.0f})
    {
        Controller->RouteState = ROUTE_STATE_SEARCHING;
        Controller->Route.Target = bVector3(p.x + distance, p.y, p.z + 1.0f);
        // Only the first pass makes a request. In the second the search from the first is still
        // pending, and it is the one Update must cancel.
        if (!ThePathfinder.IsBusy()) ThePathfinder.Request(p, bVector2(1, 0), Controller->Route.Target, 2, 1, TheCar);
        EXPECT_EQ(Controller->GetGpsRoute(), &Controller->Route);
        Controller->Update(1.0f / 60.0f);
        const bool ended = distance < 30.0f;
        EXPECT_EQ(Controller->RouteState == ROUTE_STATE_NONE, ended) << distance;
        EXPECT_EQ(ThePathfinder.IsBusy(), !ended) << distance;
        EXPECT_EQ(Controller->GetGpsRoute() == nullptr, ended) << distance;
    }
    // A route lost or without a record gives the aids nothing.
    Controller->RouteState = ROUTE_STATE_LOST;
    EXPECT_EQ(Controller->GetGpsRoute(), nullptr);
    Controller->RouteState = ROUTE_STATE_FOLLOWING;
    Controller->Route.Valid = 0;
    EXPECT_EQ(Controller->GetGpsRoute(), nullptr);

    // Without a place on the route the controller asks the pathfinder for one.
    Controller->Route.Target = bVector3(p.x + 500.0f, p.y, p.z);
    // The loop ended with the pathfinder idle, so a busy one after this step can only come from
    // the controller's own request.
    Controller->Update(1.0f / 60.0f);
    ASSERT_TRUE(ThePathfinder.IsBusy());
    EXPECT_EQ(ThePathfinder.GetRequester(), TheCar);
    EXPECT_EQ(ThePathfinder.Mode, ROUTE_TRAVEL_HUMAN);
    // The cancel reaches the controller through the requester, which is why the route state falls
    // back to none without another Update.
    ThePathfinder.Cancel();
    EXPECT_EQ(Controller->RouteState, ROUTE_STATE_NONE) << "told by the cancel";
}

TEST_F(RealControllerTest, JunctionDecisionsFollowTheLinkKindAndTheRoute)
{
    RoadLink links[4] = {};
    links[0].Flags = LINK_CONNECTION;
    links[1].Flags = LINK_BLOCKED;
    links[2].Flags = 0;
    links[3].Flags = 0;
    RoadLink *saved = TheRoadNetwork.Links;
    const int savedCount = TheRoadNetwork.LinkCount;
    // The route's choices name links by their number in the network's array, while the controller
    // is asked with pointers. The local links therefore have to stand in as that array for the two
    // to match.
    TheRoadNetwork.Links = links;
    TheRoadNetwork.LinkCount = 4;
    RouteRecord route;
    route.Clear();
    route.Valid = 1;
    route.ChoiceCount = 2;
    // Link 2 carries the take bit. Link 1 is listed without it and is blocked as well, and links 0
    // and 3 are not listed, so link 0 can be taken only because of its connection flag.
    route.Choices[0] = 2 | ROUTE_CHOICE_TAKE;
    route.Choices[1] = 1;
    // The record is copied into the controller's own Route, as the choice count read back from
    // there shows.
    Controller->OnRouteFound(ROUTE_STATE_FOLLOWING, &route);
    EXPECT_EQ(Controller->RouteState, ROUTE_STATE_FOLLOWING);
    EXPECT_EQ(Controller->Route.ChoiceCount, 2);
    EXPECT_TRUE(Controller->GetForcedDecision(&links[0], true)) << "a forced link is taken";
    EXPECT_FALSE(Controller->GetForcedDecision(&links[1], true)) << "a blocked one never";
    EXPECT_TRUE(Controller->GetForcedDecision(&links[2], true)) << "the route takes it";
    EXPECT_FALSE(Controller->GetForcedDecision(&links[3], true)) << "not in the route";
    EXPECT_TRUE(Controller->MustTakeConnection(&links[0]));
    EXPECT_TRUE(Controller->WantsConnection(&links[2]));
    EXPECT_FALSE(Controller->WantsConnection(&links[1]));
    EXPECT_TRUE(Controller->RemembersDecisions(&links[1]));
    EXPECT_EQ(Controller->GetLookAheadTime(), 2.0f);
    // The network must not keep pointing at a local array once the test returns. The checks above
    // are all EXPECTs, which carry on after a failure; an ASSERT among them could return before
    // this restore.
    TheRoadNetwork.Links = saved;
    TheRoadNetwork.LinkCount = savedCount;
}

TEST_F(RealControllerTest, TheMoverFollowsTheTrackAndTheHold)
{
    Controller->OnWorldGeometryChanged(false);
    EXPECT_EQ(TheCar->MoverKind, MOVER_KIND_NONE);
    Controller->OnWorldGeometryChanged(true);
    EXPECT_EQ(TheCar->MoverKind, MOVER_KIND_PHYSICS);
    // A hold outweighs the loaded track: the same call that gave the physics mover a moment ago
    // now takes it away.
    gRaceHoldCounter = 1;
    Controller->OnWorldGeometryChanged(true);
    EXPECT_EQ(TheCar->MoverKind, MOVER_KIND_NONE);

    // While held nothing is tracked.
    Drive(180.0f, 20.0f);
    // Driving at 20 m/s against the road would turn the direction to 0 in one step, so a direction
    // still at 1 shows that the held update left the tracking alone.
    Controller->Update(1.0f / 60.0f);
    EXPECT_EQ(Controller->TravelDirection, 1);
    // The counter is global and would otherwise still hold the race when later tests run.
    gRaceHoldCounter = 0;
    EXPECT_EQ(Controller->GetLane(), 0);
}

TEST_F(RealControllerTest, TheSnapshotBlockNestsTheTrackedBlockAndCarriesTheRoadPoints)
{
    Drive(0.0f, 20.0f);
    Controller->Update(1.0f / 60.0f);
    ASSERT_GE(Controller->RoadPoints.GetCount(), 10);
    Controller->MeasuredSegment = Controller->CurrentSegment;
    // The tracking values are set after the Update, so that no step can change them before they
    // are written.
    Controller->LastAlong = 12.5f;
    Controller->ProgressSpeed = 9.0f;
    Controller->TrackTimer = 0.07f;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    Controller->DoSnapshot(&s);
    s.Finish();
    RealController back(TheCar);
    s.Start(SNAPSHOT_READ);
    back.DoSnapshot(&s);
    // The read must use up exactly the bytes that were written. A field present on only one side
    // would shift everything after it and leave the position off the end.
    EXPECT_EQ(s.Position, s.Size);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(back.MeasuredSegment, Controller->CurrentSegment);
    EXPECT_EQ(back.LastAlong, 12.5f);
    EXPECT_EQ(back.ProgressSpeed, 9.0f);
    EXPECT_EQ(back.TrackTimer, 0.07f);
    const FuturePoints &a = Controller->RoadPoints, &b = back.RoadPoints;
    ASSERT_EQ(b.GetCount(), a.GetCount());
    EXPECT_EQ(b.CurrentIndex, a.CurrentIndex);
    for (int i = 0; i < a.GetCount(); i++)
    {
        EXPECT_EQ(b.GetSegment(i), a.GetSegment(i)) << i;
        EXPECT_EQ(b.Points[i]->RouteDistance, a.Points[i]->RouteDistance) << i;
        EXPECT_EQ(b.Points[i]->SpeedCaps[0], a.Points[i]->SpeedCaps[0]) << i;
        EXPECT_EQ(b.Points[i]->LeftRooms[2], a.Points[i]->LeftRooms[2]) << i;
    }
    // The hash of the two reads the same.
    SnapshotStream h1, h2;
    h1.Start(SNAPSHOT_HASH);
    Controller->RoadPoints.Snapshot(&h1);
    h1.Finish();
    h2.Start(SNAPSHOT_HASH);
    back.RoadPoints.Snapshot(&h2);
    h2.Finish();
    // The sizes must agree before the bytes are compared, or memcmp could run past the end of the
    // shorter hash.
    ASSERT_EQ(h1.Size, h2.Size);
    EXPECT_EQ(std::memcmp(h1.Data, h2.Data, h1.Size), 0);
}

} // namespace
} // namespace aitest

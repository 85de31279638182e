#include "ai/controllers/RealController.h"

#include "ai/actions/DriveTargets.h"
#include "ai/goals/Pathfinder.h"
#include "ai/drivers/RealDriver.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "ai/route/RouteFollowing.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "control/DriveTarget.h"
#include "base/SnapshotStream.h"
#include "base/bMath.h"
#include "race/world/Car.h"
#include "race/rules/Race.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "world/roads/RoadNetwork.h"
#include "world/paths/TrackPathManager.h"

// More than 135 degrees between the car's heading and its direction of travel;
// a heading at 135 degrees whose unit vector rounds a little long still counts
// as 135.
static const float kTurnedAround = -0.707108f;
// Above this (10 mph) the car's heading is its velocity, below it its forward vector.
static const float kHeadingByVelocityMph = 10.0f;
static const float kJunctionReach = 300.0f;
static const float kRoadPointsMinimum = 125.0f;
// How far the car may lie behind the first road point and still be on them.
static const float kBehindRoadPoints = 50.0f;
static const float kRouteEndDistance = 30.0f;
static const float kRouteEndHeight = 4.0f;
static const float kStraightTargetSpeed = 10.0f;
// A connection's decision index in bits 4 to 16 of a decision word.
static const int kDecisionLinkShift = 4;
static const uint32_t kDecisionLinkMask = 0x1FFF;

RealController::RealController(Car *owner)
    : TrackedController(owner), RoadPoints(false), LastAlong(0.0f), ProgressSpeed(0.0f), MeasuredSegment(nullptr),
      RouteState(ROUTE_STATE_NONE), RouteSegment(nullptr), RouteDirection(1), RoutePoints(true)
{
    Driver = new RealDriver(owner, true);
    RoadPoints.Clear();
    RoutePoints.Clear();
    Route.Clear();
    ResnapRoadSegment(true);
}

RealController::~RealController()
{
    delete Driver;
}

void RealController::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("RealController");
    SnapshotRoadSegmentPointer(stream, &MeasuredSegment);
    RoadPoints.Snapshot(stream);
    TrackedController::DoSnapshot(stream);
    stream->Value32(&LastAlong);
    stream->Value32(&ProgressSpeed);
    stream->EndBlock();
}

void RealController::OnWorldGeometryChanged(bool present)
{
    if (TheCarControllerLinks.SetMover == nullptr) return;
    TheCarControllerLinks.SetMover(Owner, present && gRaceHoldCounter <= 0 ? MOVER_KIND_PHYSICS : MOVER_KIND_NONE);
}

void RealController::OnRaceStateChanged(int newState, int)
{
    if (Driver != nullptr) Driver->SetHeld(newState != RACE_STAGE_RACING);
}

// In drag races, the lane of the car's segment whose position lies nearest
// the car; 0 otherwise.
int RealController::GetLane()
{
    if (!TheRaceParameters.IsDragRace() || CurrentSegment == nullptr || Owner == nullptr) return 0;
    const float offset = GetSegmentLateralOffset(CurrentSegment, Owner->Body.position, false);
    int best = 0;
    float bestGap = 0.0f;
    for (int lane = 0; lane < 4; lane++)
    {
        const float gap = bAbs(CurrentSegment->GetLaneOffset(2 + lane) - offset);
        if (lane == 0 || gap < bestGap)
        {
            best = lane;
            bestGap = gap;
        }
    }
    return best;
}

bool RealController::MustTakeConnection(RoadLink *connection)
{
    return connection != nullptr && connection->IsConnection(ROUTE_TRAVEL_HUMAN);
}

bool RealController::WantsConnection(RoadLink *connection)
{
    return MustTakeConnection(connection) || (connection != nullptr && (connection->Flags & 0xF) == 0);
}

void RealController::OnRouteFound(int status, void *route)
{
    RouteState = status;
    if (route != nullptr) Route = *static_cast<const RouteRecord *>(route);
}

bool RealController::GetForcedDecision(RoadLink *connection, bool)
{
    if (connection == nullptr) return false;
    const int kind = (int)(connection->Flags & 0xF);
    if (kind == LINK_CONNECTION) return true;
    if (kind == LINK_JUNCTION_A || kind == LINK_BLOCKED || kind == LINK_JUNCTION_B) return false;
    return Route.FindChoice(TheRoadNetwork.GetLinkIndex(connection)) == 1;
}

const RouteRecord *RealController::GetGpsRoute()
{
    const bool active = RouteState == ROUTE_STATE_FOLLOWING || RouteState == ROUTE_STATE_SEARCHING;
    return active && Route.Valid ? &Route : nullptr;
}

static bVector2 Unit2D(const bVector3 &v)
{
    bVector2 u;
    bNormalize2D(&u, bVector2(v.x, v.y));
    return u;
}

// A car that faces back along its road (more than 135 degrees off its
// direction of travel) travels the other way from now on.
void RealController::CheckTurnAround()
{
    if (CurrentSegment == nullptr) return;
    const CarState &body = Owner->Body;
    const bVector2 heading =
        body.speed * 2.237f > kHeadingByVelocityMph ? Unit2D(body.velocity) : Unit2D(Owner->GetForwardVector());
    bVector2 travel;
    bNormalize2D(&travel, GetSegmentTravelDirection(CurrentSegment, TravelDirection != 0));
    if (bDot2D(heading, travel) >= kTurnedAround) return;
    RoadPoints.Clear();
    ForgetLinkChoices();
    TravelDirection = TravelDirection ? 0 : 1;
}

// A remembered decision stays while its connection's segment is still among
// the road points (or while it is marked to be kept).
void RealController::DropDecisionsOffRoute()
{
    for (uint32_t &d : Decisions)
    {
        if (!(d & DECISION_IN_USE) || (d & DECISION_KEEP)) continue;
        const RoadLink *link = TheRoadNetwork.GetLink((int)((d >> kDecisionLinkShift) & kDecisionLinkMask));
        if (link == nullptr || !RoadPoints.ContainsSegment(link->GetFarSegment())) d &= ~(uint32_t)DECISION_IN_USE;
    }
}

// Moves the car onto the road it turns into at a junction ahead before its
// road points run out: of the segments of the connections within 300 m
// ahead that the car has not reached, the one best aligned with its motion.
void RealController::SnapAtJunction()
{
    const CarState &body = Owner->Body;
    if (body.speed <= 1.0f) return;
    const bVector3 &position = body.position;
    const bVector2 motion = Unit2D(body.velocity);
    const bool reversed = TheRaceParameters.Direction != 0;
    RoadSegment *best = nullptr;
    float bestDot = 0.0f;
    for (int i = 0; i < TheRoadNetwork.LinkCount; i++)
    {
        const RoadLink *link = &TheRoadNetwork.Links[i];
        RoadSegment *from = link->GetFarSegment();
        RoadSegment *to = link->GetOwnSegment();
        if (from == nullptr || to == nullptr) continue;
        float distance = TheTrackPathManager.LoopDistanceDelta(from->TrackDistance, Owner->RoadPosition.Distance);
        if (reversed) distance = -distance;
        if (distance < 0.0f || distance > kJunctionReach) continue;
        if (GetSegmentAlongDistance(from, position, false) >= 0.0f || GetSegmentAlongDistance(to, position, false) >= 0.0f)
            continue;
        RoadSegment *ends[2] = {from, to};
        for (RoadSegment *s : ends)
        {
            const float dot = bDot2D(motion, s->GetDirection());
            if (dot > bestDot)
            {
                best = s;
                bestDot = dot;
            }
        }
    }
    if (best == nullptr || (CurrentSegment != nullptr && best->GetRoad() == CurrentSegment->GetRoad())) return;
    RoadSegment *onto = best->GetRoad()->FindNearestSegment(position, 100000.0f, ROAD_SEARCH_AHEAD, nullptr);
    if (onto == nullptr || GetSegmentOutsideDistance(onto, position, true) > 0.0f ||
        bAbs(onto->GetHeight() - position.z) > 5.0f)
        return;
    CurrentSegment = onto;
    RoadPoints.Clear();
    ForgetLinkChoices();
}

// The car's place on a list of road points: the point nearest the car's
// route distance there, when that distance lies from 50 m before the first
// point to the last and the car is at most the tolerance outside the road at
// that point; -1 otherwise.
static int MeasureCar(const FuturePoints &points, const bVector3 &position, int line, float tolerance)
{
    float distance = 0.0f, lateral = 0.0f;
    if (points.RouteQuery(position, &distance, &lateral, line) < 0) return -1;
    const int at = points.FindByRouteDistance(distance, 0, 0, 0.0f);
    const RoadSegment *segment = points.GetSegment(at);
    if (segment == nullptr || distance < points.GetPoint(0)->RouteDistance - kBehindRoadPoints ||
        distance > points.GetLast()->RouteDistance)
        return -1;
    return GetSegmentOutsideDistance(segment, position, !points.IsReversed(at)) <= tolerance ? at : -1;
}

// Follows the car along its road points; a car that left them is re-snapped.
// The points are then laid again ahead of the car's segment.
void RealController::TrackRoadPoints()
{
    const bVector3 &position = Owner->Body.position;
    const int at = RoadPoints.GetCount() > 0 ? MeasureCar(RoadPoints, position, GetLane(), Owner->GetHalfWidth()) : -1;
    if (at >= 0)
    {
        CurrentSegment = RoadPoints.GetSegment(at);
        for (int i = 0; i <= at; i++)
            if (RoadPoints.GetLink(i) != nullptr) OnConnectionPassed(RoadPoints.GetLink(i));
        TravelDirection = RoadPoints.IsReversed(at) ? 0 : 1;
    }
    else
    {
        ResnapRoadSegment(true);
        RoadPoints.Clear();
    }
    if (CurrentSegment != nullptr)
        RoadPoints.UpdateRoute(Owner, at, CurrentSegment, TravelDirection == 0,
                               bMax(GetLookAheadTime() * Owner->Body.speed, kRoadPointsMinimum));
    else
        RoadPoints.Clear();
}

void RealController::UpdateNavigationRoute()
{
    const CarState &body = Owner->Body;
    const bVector3 &position = body.position;
    if (RouteState != ROUTE_STATE_NONE)
    {
        const float dx = Route.Target.x - position.x, dy = Route.Target.y - position.y;
        if (bSqrt(dx * dx + dy * dy) < kRouteEndDistance && bAbs(Route.Target.z - position.z) <= kRouteEndHeight)
        {
            RouteState = ROUTE_STATE_NONE;
            if (ThePathfinder.GetRequester() == Owner) ThePathfinder.Cancel();
        }
    }
    if (RouteState == ROUTE_STATE_NONE)
    {
        RouteSegment = nullptr;
        return;
    }
    int routeAt = -1;
    if (RouteState == ROUTE_STATE_LOST)
        RouteSegment = nullptr;
    else
    {
        routeAt = RoutePoints.GetCount() > 0 ? MeasureCar(RoutePoints, position, GetLane(), Owner->GetHalfWidth()) : -1;
        if (routeAt < 0)
        {
            int direction = 1;
            RouteSegment = FollowRoute(&Route, position, ROUTE_TRAVEL_HUMAN, &direction);
            RouteDirection = (uint8_t)direction;
            RoutePoints.Clear();
        }
    }
    if (RouteSegment != nullptr)
    {
        RoutePoints.UpdateRoute(Owner, routeAt, RouteSegment, RouteDirection == 0, GetNavigationLookAhead(body.speed));
        RouteState = ROUTE_STATE_FOLLOWING;
        return;
    }
    RequestRouteForCar(Owner, Route.Target);
    RoutePoints.Clear();
}

// The driver's target: along the road points at speed, else straight along
// the car's motion (at 10 m/s or more) or its heading.
void RealController::HandDriveTarget(float dt)
{
    DriveTarget target;
    target.Clear();
    const CarState &body = Owner->Body;
    if (RoadPoints.GetCount() > 0)
    {
        float distance = 0.0f, lateral = 0.0f;
        RoadPoints.RouteQuery(body.position, &distance, &lateral, GetLane());
        float sample = 0.0f;
        if (CurrentSegment == MeasuredSegment && dt > 0.0001f)
            sample = (distance - LastAlong) / dt;
        else if (CurrentSegment != MeasuredSegment)
            sample = ProgressSpeed;
        MeasuredSegment = CurrentSegment;
        LastAlong = distance;
        ProgressSpeed = ProgressSpeed * 0.95f + sample * 0.05f;
        if (body.speed >= kStraightTargetSpeed)
            BuildRoadTarget(&target, Owner, RoadPoints, lateral, lateral, 0.0f);
        else
            BuildCarTarget(&target, Owner);
    }
    else if (body.speed >= kStraightTargetSpeed)
        BuildCarTarget(&target, Owner);
    else
        BuildHeadingTarget(&target, Owner);
    if (Driver != nullptr) Driver->SetDriveTarget(target);
}

void RealController::Update(float dt)
{
    if (gRaceHoldCounter > 0 || Owner == nullptr) return;
    CheckTurnAround();
    DropDecisionsOffRoute();
    SnapAtJunction();
    TrackRoadPoints();
    UpdateNavigationRoute();
    HandDriveTarget(dt);
}

/*
 * Works out what a traffic car needs to know about the crossing ahead, starting from the route's
 * first intersection point, whose segment leads to the TrafficIntersection there. Approaches 0 and
 * 1 are the positions of the two roads in that intersection's Roads array. The cars' registered
 * entries tell IsThreat and MayEnter who is arriving, and CurrentApproach tells who holds the
 * crossing. TakeCrossing makes the one change to that shared state; the other functions just read
 * it.
 */
#include "ai/traffic/IntersectionDecisions.h"

#include "ai/actions/DrivingInformation.h"
#include "ai/goals/GoalDecisions.h"
#include "ai/route/FuturePoint.h"
#include "ai/traffic/TrafficIntersection.h"
#include "race/world/Avoidable.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

static const float kOuterLaneThreshold = -0.67f;
static const float kLaneThreshold = -1.0f;
// Approach 1 yields to approach 0's car arriving sooner than this (s).
static const float kYieldTime = 3.0f;
// The stop line lies this far before the crossing's near edge (m).
static const float kStopLineDistance = 12.0f;

TrafficIntersection *GetIntersectionAhead(const DrivingInformation *info)
{
    const FuturePoint *point = info->Points.GetPoint(info->Points.FirstIntersectionIndex);
    return point != nullptr ? GetSegmentIntersection(point->GetSegment()) : nullptr;
}

// A car registered at the intersection (an active entry that arrives), and
// its approach; -1 when it is not.
static int RegisteredApproach(const TrafficIntersection *intersection, const Car *car)
{
    const IncomingTrafficCar *entry = car != nullptr ? intersection->GetIncoming(car->CarId) : nullptr;
    return entry != nullptr && entry->Active && entry->TimeToArrive >= 0.0f ? entry->Approach : -1;
}

bool IsThreat(const Avoidable *other, const DrivingInformation *info)
{
    if (other == nullptr || !other->IsTrafficCar() || info->Points.FirstIntersectionIndex < 0) return true;
    const Car *car = info->Owner;
    if (car == nullptr || car->GetDriverKind() != DRIVER_KIND_TRAFFIC) return false;
    const TrafficIntersection *intersection = GetIntersectionAhead(info);
    if (intersection == nullptr) return true;
    // An unregistered car gives -1 and stays a threat, and so do two cars on the same approach.
    // With own 0 and theirs 1 the answer is false, since the crossing admits one approach at a
    // time.
    const int own = RegisteredApproach(intersection, car);
    const int theirs = RegisteredApproach(intersection, other->Owner);
    return !(own >= 0 && theirs >= 0 && own != theirs);
}

// Whether the car drives the outermost lane its road offers at the point,
// and the intersection's other road has lanes.
static bool OnOuterLaneWithCrossingLanes(const DrivingInformation *info, const TrafficIntersection *intersection)
{
    const FuturePoint *point = info->Points.GetPoint(info->Points.FirstIntersectionIndex);
    const int line = info->Choice.Line;
    if (point == nullptr || !IsTrafficLane(line) || !point->IsLinePresent(line)) return false;
    // Lane lines count outwards, so one present line above the car's own means it is not on the
    // outermost lane.
    for (int outer = line + 1; outer <= DRIVING_LINE_LAST_LANE; outer++)
        if (point->IsLinePresent(outer)) return false;
    const int road = intersection->Roads[0] == point->RoadIndex ? intersection->Roads[1] : intersection->Roads[0];
    const Road *crossing = TheRoadNetwork.GetRoad(road);
    return crossing != nullptr && crossing->HasAnyLanes();
}

int DrawIntersectionValue(const DrivingInformation *info, const TrafficIntersection *intersection)
{
    // Drawn before the intersection is looked at, so a null intersection uses up one number as
    // well.
    const float r = AIRandomFloat(1.0f);
    if (r < -1.0f) return 2;
    const bool outer = intersection != nullptr && OnOuterLaneWithCrossingLanes(info, intersection);
    return r < (outer ? kOuterLaneThreshold : kLaneThreshold) ? 3 : 1;
}

int GetApproachOfRoad(const TrafficIntersection *intersection, int road)
{
    if (intersection == nullptr || road < 0) return -1;
    return road == intersection->Roads[0] ? 0 : road == intersection->Roads[1] ? 1 : -1;
}

bool MayEnter(const TrafficIntersection *intersection, int approach)
{
    if (intersection == nullptr || approach < 0 || approach >= INTERSECTION_APPROACHES) return false;
    const int holder = intersection->CurrentApproach;
    if (holder == approach) return true;
    if (holder != INTERSECTION_FREE) return false;
    // With approach 0's car 2.5 s away approach 1 has to wait; at 3 s it may go.
    return approach == 0 || intersection->HolderTime(0) >= kYieldTime;
}

void TakeCrossing(TrafficIntersection *intersection, int road)
{
    const int a = GetApproachOfRoad(intersection, road);
    if (a < 0) return;
    // 1 - a is the other approach: 1 for 0, and 0 for 1.
    if (intersection->CurrentApproach == 1 - a) return;
    intersection->CurrentApproach = a;
}

float DistanceToStopLine(const DrivingInformation *info, const NearbyCar *own)
{
    const FuturePoints &points = info->Points;
    const FuturePoint *p = points.GetPoint(points.FirstIntersectionIndex);
    if (p == nullptr || own == nullptr) return 0.0f;
    const TrafficIntersection *o = GetSegmentIntersection(points.GetSegment(points.FirstIntersectionIndex));
    const float crossing = o != nullptr ? o->DistanceToCrossing(p->RoadIndex, points.IsReversed(points.FirstIntersectionIndex)) : 0.0f;
    // With the point at 200 m, 10 m to the crossing's edge, the car at 150 m and a half length of
    // 2.5 m, this gives 200 - 10 - 12 - 150 - 2.5 = 25.5 m.
    return p->RouteDistance - crossing - kStopLineDistance - own->RouteDistance - own->HalfLength;
}

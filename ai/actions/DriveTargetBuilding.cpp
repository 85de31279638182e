/*
 * Turns an AI car's driving choice into drive points, either from nothing or on top of the part of
 * the driver's target still ahead. BuildFromChoice asks NeedsRebuild how much may stay, then
 * ExtendAlongRoute walks the route points, passes each lateral through ClampLateral and appends
 * the resulting position. The kept part has to be in place before that walk, because the walk
 * starts from the target's last point. MoveIntoLane changes the choice to a lane first and then
 * takes the same path. The other functions look things up in the route, the road network and the
 * car's own nearby entry.
 */
#include "ai/actions/DriveTargetBuilding.h"

#include "ai/actions/ClearPath.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/controllers/AICarController.h"
#include "ai/route/FuturePoint.h"
#include "ai/route/FuturePoints.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "ai/traffic/TrafficIntersection.h"
#include "base/bMath.h"
#include "control/CarDriver.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

// The edge clearance of a choice that is no jump, and of a racer in a drift-type race.
static const float kEdgeClearance = 1.0f;
// With rooms of -8 and 8 and a half-width of 1, a drift racer is held to -2..2, where the usual
// clearance allows -6..6.
static const float kDriftClearance = 5.0f;
// FindNearest's margins: the point the walk starts from lies this far beyond the target's end.
static const float kWalkMargin = 0.5f;
// The part of the driver's target kept on a rebuild: this many seconds of the
// car's speed in drag races, else this many (at least kKeepMinimum metres).
static const float kKeepDragSeconds = 0.25f;
static const float kKeepSeconds = 0.5f;
static const float kKeepMinimum = 30.0f;
// How far the car may stray from its target before it is built anew.
static const float kStrayTraffic = 10.0f;
static const float kStrayDrift = 4.5f;
static const float kStrayDrag = 3.0f;
static const float kStrayRace = 1.5f;
static const int kRecoveryPointsAhead = 3;
static const int kNoExclusion = 255;

DriveTargetCar GetDriveTargetCar(const Car *car)
{
    const CarState &body = car->Body;
    return {body.position, body.speed >= 1.0f ? body.velocity : car->GetForwardVector()};
}

void RestartTarget(DriveTarget *target, const Car *car, float keep)
{
    target->Restart(car->Body.position, car->Body.velocity, keep);
}

bool AppendFuturePoint(DriveTarget *target, int line, float lateral, const FuturePoint *point, const Car *car)
{
    if (target->Count >= DRIVE_TARGET_MAX_POINTS || point == nullptr) return false;
    const bVector3 at = FuturePoints::PositionOnLine(point, point->RouteDistance, lateral, line);
    const DriveTargetCar c = GetDriveTargetCar(car);
    // A false result does not have to mean a full target: AddPoint can also refuse the point on
    // its direction check.
    return target->AddPoint(at, (uint16_t)point->RoadIndex, (uint16_t)point->SegmentIndex, line, true, &c);
}

// Accepts null, so callers can ask before they have checked the car.
static bool IsRacer(const Car *car)
{
    return car != nullptr && car->Racing != nullptr;
}

bool BuildFromChoice(const DrivingChoice &choice, DriveTarget *target, DrivingInformation *info)
{
    const Car *car = info->Owner;
    float clearance = choice.IsJump() ? 0.0f : kEdgeClearance;
    // Comes after the jump test and overrides it, so a drift racer keeps its clearance even on a
    // jump.
    if (TheRaceParameters.IsDriftTypeRace() && IsRacer(car)) clearance = kDriftClearance;
    const DriveTarget *driven = car != nullptr && car->Driver != nullptr ? &car->Driver->Target : nullptr;
    // A driver's target that was not built from a choice is not extended, even when the car is
    // still on it. FromChoice is read last, once driven is known to be there.
    if (car == nullptr || NeedsRebuild(GetAIController(car), choice, info) || driven == nullptr || !driven->FromChoice)
    {
        target->Count = 0;
        if (car != nullptr)
            RestartTarget(target, car, 0.0f);
        else
            target->RestartEmpty();
    }
    else
    {
        *target = *driven;
        // Works on the copy just taken. The points before the current one are dropped first, then
        // the restart gets the length to keep of what is left.
        const int current = target->FindCurrentPoint(car->Body.position, car->Body.velocity);
        target->DropLeading(current, true);
        const float speed = car->Body.speed;
        // At 40 m/s a drag race keeps 10 m and other races 30 m, since half a second gives only
        // 20. The minimum stops mattering from 60 m/s on.
        const float keep =
            TheRaceParameters.IsDragRace() ? speed * kKeepDragSeconds : bMax(speed * kKeepSeconds, kKeepMinimum);
        RestartTarget(target, car, keep);
    }
    // Line, offset and rate go by value, so a line changed or a rate stopped during the walk holds
    // for this build only and the choice stays as it was.
    ExtendAlongRoute(target, info, clearance, choice.Line, choice.Offset, choice.Rate);
    // Lets the next build extend this target instead of starting over.
    target->FromChoice = 1;
    return true;
}

// The line's room at the point: its left and right entries (0 for a line without them).
static void LineRoom(const FuturePoint *point, int line, float *left, float *right)
{
    // A line without entries gets 0 on both sides, which ClampLateral then narrows to a lateral of
    // 0.
    const int i = GetFutureLineIndex(line);
    *left = i >= 0 ? point->LeftRooms[i] : 0.0f;
    *right = i >= 0 ? point->RightRooms[i] : 0.0f;
}

// Moves first and clamps second, so the room wins over both the offset and the rate. From 0 toward
// 3 at rate 0.151 over 10 m the move gives 1.51; with a right room of 3 and a clearance of 2 the
// result is 1.
float ClampLateral(float lateral, int line, float rate, float offset, const FuturePoint *point, float clearance,
                   const Car *car)
{
    // A jump's rate of 999 makes a step of 999 m from a single metre of spacing, so the bMin or
    // bMax below lands on the offset at once.
    const float step = point->DistanceFromPrevious() * rate;
    float s = lateral;
    if (s < offset)
        s = bMin(s + step, offset);
    else if (s > offset)
        s = bMax(s - step, offset);
    float left, right;
    LineRoom(point, line, &left, &right);
    // Left rooms run negative and right rooms positive, so adding on the left and subtracting on
    // the right both move inward.
    left += clearance;
    right -= clearance;
    // Where the clearance eats up the room, the bounds can cross or shut out the line. Normally 0
    // is put back inside them: a left room of -1 with clearance 2 gives 1, which becomes 0. A
    // drift racer has no such claim to the line, and crossed bounds meet in their middle instead.
    // Either way left ends up no greater than right, as the clamp needs.
    if (!(TheRaceParameters.IsDriftTypeRace() && IsRacer(car)))
    {
        left = bMin(left, 0.0f);
        right = bMax(right, 0.0f);
    }
    else if (left > right)
        left = right = (left + right) * 0.5f;
    return bClamp(s, left, right);
}

void ExtendAlongRoute(DriveTarget *target, DrivingInformation *info, float clearance, int line, float offset,
                      float rate)
{
    const FuturePoints &points = info->Points;
    const Car *car = info->Owner;
    if (car == nullptr || points.GetCount() <= 0 || target->Count >= DRIVE_TARGET_MAX_POINTS) return;
    const NearbyCar *own = info->GetOwnEntry();
    int start;
    float s;
    if (target->Count > 0)
    {
        const bVector3 &last = target->Points[target->Count - 1];
        // The margin keeps a route point practically on top of the target's end from being
        // appended again. When no route point lies beyond the end, the target stays as it is.
        start = points.FindNearest(last, FUTURE_FIND_AHEAD, line, 0, kWalkMargin);
        if (start < 0) return;
        // A second search, from one point before the start, finds the place of the target's end
        // itself. Its lateral there becomes the walk's first value, so the new points join the
        // kept ones without a sideways step.
        const int at = points.FindNearest(last, 0, line, start - 1 >= 1 ? start - 1 : 0, 0.0f);
        s = FuturePoints::LateralFromLine(points.GetPoint(at >= 0 ? at : start), last, line);
    }
    else
    {
        // Without kept points the walk begins at the car's own lateral, or on the line when the
        // car has no entry.
        s = own != nullptr ? own->GetLateral(line) : 0.0f;
        // Begins one point past the car's, but no later than the last, so a route of one point
        // still yields that point.
        start = bMin(GetCarFuturePointIndex(info) + 1, points.GetCount() - 1);
    }
    // The entry's half-width already allows for the car's angle to the road, so a car sliding
    // sideways is kept further from the edges than its plain half-width would keep it.
    clearance += own != nullptr ? own->HalfWidth : car->GetHalfWidth();
    // A drag racer stays on its line even at points where that line is not present.
    const bool keepLine = TheRaceParameters.IsDragRace() && IsRacer(car);
    for (int i = start; i < points.GetCount() && target->Count < DRIVE_TARGET_MAX_POINTS; i++)
    {
        const FuturePoint *point = points.GetPoint(i);
        // A replacement line, and the offset FindLineNearby may change with it, stay in force for
        // the rest of the walk.
        if (!keepLine && !point->IsLinePresent(line)) line = points.FindLineNearby(line, &offset, point, target);
        const float h = ClampLateral(s, line, rate, offset, point, clearance, car);
        // Catches the room pushing the car back: at 2 heading for 3, a clamp to 1 gives (1 - 2) *
        // (3 - 2) = -1. From then on each step is 0, so the lateral changes only where the room
        // forces it and the car does not weave in and out of narrow places.
        if (bAbs(h - offset) > 0.001f && (h - s) * (offset - s) < 0.0f) rate = 0.0f;
        s = h;
        // The result is not needed: a refused point is left out, and the walk goes on from the
        // same lateral.
        AppendFuturePoint(target, line, h, point, car);
    }
}

bool MoveIntoLane(DrivingChoice *choice, DriveTarget *target, DrivingInformation *info)
{
    if (IsTrafficLane(choice->Line)) return BuildFromChoice(*choice, target, info);
    const Car *car = info->Owner;
    const RoadSegment *segment = car != nullptr ? car->GetRoadSegment() : nullptr;
    // A car without a controller counts as travelling forward.
    const bool forward = car == nullptr || car->Controller == nullptr || car->Controller->TravelDirection != 0;
    const int lane = segment != nullptr ? FindNearestLine(car, car->Body.position, segment, forward, kNoExclusion,
                                                          kNoExclusion)
                                        : -1;
    if (lane >= 0)
    {
        // SetLine drops the old offset and sets an easing rate, not a jump, so the change of lane
        // does not by itself force a rebuild.
        choice->SetLine(lane);
        return BuildFromChoice(*choice, target, info);
    }
    if (!IsUsableLine(*choice, info->Points)) choice->SetLine(DRIVING_LINE_RACING);
    // The target is built here too; false only tells the caller that no lane was found.
    BuildFromChoice(*choice, target, info);
    return false;
}

int FindNearestLine(const Car *, const bVector3 &position, const RoadSegment *segment, bool forward,
                    int firstExcluded, int lastExcluded)
{
    const Road *road = segment != nullptr ? segment->GetRoad() : nullptr;
    if (road == nullptr) return -1;
    const float lateral = GetSegmentLateralOffset(segment, position, !forward);
    const bool excluding = firstExcluded != kNoExclusion && lastExcluded != kNoExclusion;
    // The excluded lines may come in either order and both ends are skipped as well: 3 and 5 leave
    // only lane 2.
    const int lo = bMin(firstExcluded, lastExcluded), hi = bMax(firstExcluded, lastExcluded);
    int best = -1;
    float bestGap = 0.0f;
    for (int line = DRIVING_LINE_FIRST_LANE; line <= DRIVING_LINE_LAST_LANE; line++)
    {
        if (excluding && line >= lo && line <= hi) continue;
        const int slot = forward ? line : line + 4;
        if (!road->IsLaneSlotPresent(slot)) continue;
        const float gap = bAbs(segment->GetLaneOffset(slot) - lateral);
        // The first lane present is taken whatever its gap, and a tie keeps the lower line.
        if (best < 0 || gap < bestGap)
        {
            best = line;
            bestGap = gap;
        }
    }
    return best;
}

bool IsUsableLine(const DrivingChoice &choice, const FuturePoints &points)
{
    if (choice.Line >= 0 && choice.Line <= 2) return true;
    return choice.Line >= 0 && IsLineAvailable(points, choice.Line);
}

bool IsAhead(const bVector3 &point, const Car *car, float threshold)
{
    const bVector3 direction = car->Body.speed >= 1.0f ? car->Body.velocity : car->GetForwardVector();
    const bVector2 to = bVector2(point.x - car->Body.position.x, point.y - car->Body.position.y).Normalize();
    const bVector2 d = bVector2(direction.x, direction.y).Normalize();
    return bDot2D(to, d) > threshold;
}

int GetCarFuturePointIndex(const DrivingInformation *info)
{
    const NearbyCar *own = info->GetOwnEntry();
    if (own != nullptr) return own->FuturePointIndex;
    return info->Points.CurrentIndex > 0 ? info->Points.CurrentIndex : 0;
}

const FuturePoint *GetRecoveryPoint(const DrivingInformation *info)
{
    const FuturePoints &points = info->Points;
    const int count = points.GetCount();
    if (count <= 0) return nullptr;
    const bool more = TheRaceParameters.IsDriftRace() || TheRaceParameters.IsSpecialRace();
    // From point 10 this gives 13, or 14 with the extra one; on a route of 12 points both become
    // 11.
    const int i = GetCarFuturePointIndex(info) + kRecoveryPointsAhead + (more ? 1 : 0);
    return points.GetPoint(i < count - 1 ? i : count - 1);
}

bVector3 GetRecoveryPosition(const DrivingInformation *info)
{
    const FuturePoint *p = GetRecoveryPoint(info);
    // An empty route gives the world origin, so a caller that must tell the two apart has to ask
    // GetRecoveryPoint.
    if (p == nullptr) return bVector3(0.0f, 0.0f, 0.0f);
    return FuturePoints::PositionOnLine(p, p->RouteDistance, 0.0f, info->Choice.Line);
}

// The road segment a target point names by its road and segment numbers; null for none.
static const RoadSegment *TargetPointSegment(const DriveTarget &target, int i)
{
    if (i < 0 || i >= target.Count || target.RoadNumbers[i] == DRIVE_TARGET_NO_ROAD) return nullptr;
    const Road *road = TheRoadNetwork.GetRoad(target.RoadNumbers[i]);
    return road != nullptr ? road->GetSegment(target.SegmentIndices[i]) : nullptr;
}

float LateralOfCurrentPoint(const FuturePoints &points, DriveTarget *target, int line, const Car *car)
{
    if (target->Count <= 0 || car == nullptr) return 0.0f;
    const int i = target->FindCurrentPoint(car->Body.position, car->Body.velocity);
    // When the target point's segment is not on the route, the result is 0, as if the point lay on
    // the line.
    const int at = FindFuturePointOnSegment(points, TargetPointSegment(*target, i));
    return at >= 0 ? FuturePoints::LateralFromLine(points.GetPoint(at), target->Points[i], line) : 0.0f;
}

bool NeedsRebuild(const AICarController *controller, const DrivingChoice &choice, DrivingInformation *info)
{
    if (controller != nullptr && controller->ForceRebuild) return true;
    // A kept part would delay the jump until the car had driven it.
    if (choice.IsJump()) return true;
    Car *car = info->Owner;
    DriveTarget *driven = car != nullptr && car->Driver != nullptr ? &car->Driver->Target : nullptr;
    if (driven == nullptr || driven->Count <= 0) return true;
    const float c = LateralOfCurrentPoint(info->Points, driven, choice.Line, car);
    const float d = info->Points.RouteDistanceOfTarget(driven);
    float own = 0.0f, ownDistance = 0.0f;
    if (const NearbyCar *entry = info->GetOwnEntry())
    {
        own = entry->GetLateral(choice.Line);
        ownDistance = entry->RouteDistance;
    }
    else
        info->Points.RouteQuery(car->Body.position, &ownDistance, &own, choice.Line);
    const float e = bAbs(own - c);
    float tolerance = kStrayRace;
    // The driver's kind is tested before the race's type, so traffic has its wide tolerance in
    // drift and drag races too.
    if (car->GetDriverKind() == DRIVER_KIND_TRAFFIC)
        tolerance = kStrayTraffic;
    else if (TheRaceParameters.IsDriftRace())
        tolerance = kStrayDrift;
    else if (TheRaceParameters.IsDragRace())
        tolerance = kStrayDrag;
    // Straying alone is not enough: the target must also lie less far ahead than the car is off to
    // the side. In a plain race, 2 m off with the target 1.5 m ahead rebuilds; with it 10 m ahead
    // the car still has the distance to steer back.
    return e > tolerance && d - ownDistance < e;
}

TrafficIntersection *GetFuturePointIntersection(const FuturePoint *point)
{
    return point != nullptr ? GetSegmentIntersection(point->GetSegment()) : nullptr;
}

int FindFuturePointOnSegment(const FuturePoints &points, const RoadSegment *segment)
{
    if (segment == nullptr) return -1;
    // The first match wins if the route has more than one point on the segment.
    for (int i = 0; i < points.GetCount(); i++)
        if (points.GetSegment(i) == segment) return i;
    return -1;
}

bVector2 GetFuturePointStartDirection(const FuturePoint *point)
{
    if (point == nullptr || point->GetSegment() == nullptr) return bVector2(0.0f, 1.0f);
    return point->StartDirection();
}

RoadSegment *GetLinkSegmentOffRoad(const RoadLink *link, const Road *road)
{
    if (link == nullptr || road == nullptr) return nullptr;
    const Road *a = TheRoadNetwork.GetRoad(link->RoadA);
    const Road *b = TheRoadNetwork.GetRoad(link->RoadB);
    // End A is tested first, so a link with both ends on the road gives the segment at end B.
    if (a == road && b != nullptr) return b->GetSegment(link->SegmentB);
    if (b == road && a != nullptr) return a->GetSegment(link->SegmentA);
    return nullptr;
}

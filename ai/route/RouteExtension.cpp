// Route extension and junction choice: once a frame a tracked controller lays
// its car's route on along the road network until the look-ahead is covered,
// asking the controller at every junction and shaping the sharp turns through
// intersections, then hands the list to the speed profile.
#include "ai/route/FuturePoints.h"

#include "ai/route/RoadSegmentGeometry.h"
#include "base/bMath.h"
#include "control/CarController.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"

static const int kMaxExtensionSteps = 101;
static const int kMaxSkipSteps = 100;
static const int kMinimumPoints = 10;
static const float kMinimumStep = 3.0f;
static const float kTurnLinkSpacing = 30.0f;
static const float kRacingLineRelax = 0.04f;
static const float kRacingLineRelaxShortTrack = 0.2f;
static const float kKeepDistance = 5.0f;
static const float kKeepDistanceDrag = 10.0f;
static const float kGapStep = 8.0f;
// The racing line cuts a turn 5 m from its corner: sqrt(5 x 5 x 0.5).
static const float kRacingCut = 3.5355339f;
static const float kLaneCutMargin = 1.2f;
static const float kTurnStepBack = 3.0f;
static const float kTurnFillSpacing = 3.0f;
static const float kTurnExitReach = 3.0f;
static const int kPointsBehindRace = 20;
static const int kPointsBehindFreeRoam = 10;
// Link flag bits.
static const uint32_t kLinkDirection = 1u << 18;
static const uint32_t kLinkReverses = 1u << 23;
static const uint32_t kTurnLink = 1u << 26;
static const int kRouteEndLink = 3;

int GetRouteLine(Car *car)
{
    CarController *controller = car != nullptr ? car->Controller : nullptr;
    return controller != nullptr ? bMax(controller->GetLane(), 0) : 0;
}

static bVector3 CarPosition(const Car *car)
{
    return car != nullptr ? car->Body.position : bVector3(0.0f, 0.0f, 0.0f);
}

static bVector3 SegmentStart(const RoadSegment *segment)
{
    return bVector3(segment->X, segment->Y, segment->GetHeight());
}

static bool IsTurnLink(const RoadLink *link)
{
    return link != nullptr && (link->Flags & kTurnLink) != 0;
}

// Runs in a fixed order: settle the car's place in the list, drop what lies behind, lay points
// ahead, then run the shaping passes over the finished list. Returns the car's index in the list,
// or FUTURE_POINTS_NO_INDEX when no route could be laid.
int FuturePoints::UpdateRoute(Car *car, int index, RoadSegment *segment, bool reversed, float lookAhead)
{
    // Without a segment the list is left untouched and the last known index is reported.
    if (segment == nullptr) return Count > 0 && CurrentIndex >= 0 ? (int)CurrentIndex : (int)FUTURE_POINTS_NO_INDEX;
    CarController *controller = car != nullptr ? car->Controller : nullptr;
    const int line = GetRouteLine(car);
    float base = 0.0f;
    // In a drag race the list is cleared on each update that has a segment, so the route is laid
    // anew from that segment.
    if (ClearRequest != 0 || TheRaceParameters.IsDragRace())
    {
        Clear();
        ClearRequest = 0;
    }
    else
    {
        // An index past the end counts as unknown; the nearest point is then searched for, with
        // the previous index passed along.
        if (index >= Count) index = -1;
        if (index == -1) index = FindNearest(CarPosition(car), 0, line, CurrentIndex, 0.0f);
        if (index == -1)
            Clear();
        else
        {
            CurrentIndex = (int8_t)index;
            const int mode = TheRaceParameters.GameMode;
            const int behind = mode != RACE_MODE_FREE_ROAM && mode != RACE_MODE_GET_AWAY ? kPointsBehindRace
                                                                                          : kPointsBehindFreeRoam;
            // Racers keep some points behind them, others none. At index 27 in a race with 20
            // kept, 7 are dropped and the car's point is Points[20]; for a car that is not a racer
            // it is Points[0].
            const int drop = controller != nullptr && controller->IsRacer() ? bMax(index - behind, 0) : index;
            DropBehind(drop);
            const FuturePoint *at = Points[index - drop];
            base = at->RouteDistance;
            // A car that has turned round cannot use points laid the other way, so unless the
            // route is fixed the link choices and the list are discarded. The base returns to 0
            // because a new route starts at distance 0.
            if (RouteFixed == 0 && reversed != at->IsReversed())
            {
                if (controller != nullptr)
                {
                    controller->ForgetLinkChoices();
                    if (TheTrackPathManager.RaceRouteActive) controller->AlignWithRaceRoute();
                }
                Clear();
                base = 0.0f;
            }
        }
    }
    DropUnfinishedTail();
    // The look-ahead counts from the car's own point: a base of 340 and a look-ahead of 200 extend
    // the list to 540. The count is read after the tail is dropped, since an emptied list has to
    // be started again.
    if (Count > 0)
        ExtendRoute(car, base + lookAhead);
    else
        StartRoute(car, segment, reversed, lookAhead);

    // These passes run even when the list stayed empty; SmoothInterpolatedPoints then receives -1.
    FillSpeedCaps(car);
    SmoothInterpolatedPoints(Count - 1, car);
    UpdateTurns(car);
    ScanLineEnds();
    LimitRoom(car);

    if (Count == 0)
    {
        CurrentIndex = ReportedIndex = -1;
        return FUTURE_POINTS_NO_INDEX;
    }
    if (CurrentIndex == -1) CurrentIndex = (int8_t)FindNearest(CarPosition(car), 0, line, 0, 0.0f);
    // The search can yield -1 for no match, which the clamp turns into the first point.
    CurrentIndex = (int8_t)bClamp((int)CurrentIndex, 0, Count - 1);
    ReportedIndex = CurrentIndex;
    return CurrentIndex;
}

// Lays the first point at route distance 0 and extends from there. A segment that is null or has a
// negative index in its road leaves the list empty, which UpdateRoute reports as no index.
void FuturePoints::StartRoute(Car *car, RoadSegment *segment, bool reversed, float lookAhead)
{
    const int index = segment != nullptr ? segment->GetIndexInRoad() : -1;
    if (index < 0) return;
    AddPoint(segment->GetRoadId(), index, nullptr, nullptr, nullptr, 0.0f, 0.0f, nullptr, reversed);
    CurrentIndex = 0;
    ExtendRoute(car, lookAhead);
}

// Advances one step from the segment: the first link taken in index order wins, else the neighbour
// along the road follows. On false the segment and direction are unchanged, while the link is null
// in that case and after a plain step along the road.
bool FuturePoints::NextSegment(RoadSegment **segment, RoadLink **link, bool *reversed, CarController *controller)
{
    RoadSegment *from = *segment;
    *link = nullptr;
    for (int i = 0; i < from->GetLinkCount(); i++)
    {
        RoadLink *candidate = from->GetLink(i);
        // The direction bit must match the travel direction: links with it set serve reversed
        // travel, the others forward travel.
        const bool eligible = ((candidate->Flags & kLinkDirection) != 0) == *reversed;
        if (!eligible) continue;
        // A route-end link stops the walk before the controller is asked about it, unless an
        // earlier link was already taken.
        if ((int)(candidate->Flags & 0xF) == kRouteEndLink) return false;
        bool take = controller != nullptr && controller->MustTakeConnection(candidate);
        if (!take)
        {
            bool considered = true;
            // On a route that is not fixed, the controller is asked about a turn link only once
            // the last point is over 30 beyond the previous one: after a turn link at 100, one at
            // 125 is passed over and one at 131 is offered. MustTakeConnection comes first and
            // bypasses this spacing.
            if (IsTurnLink(candidate) && RouteFixed == 0)
                considered = Count > 0 && Points[Count - 1]->RouteDistance > LastTurnLinkDistance + kTurnLinkSpacing;
            if (considered && controller != nullptr)
                take = controller->ChooseLink(candidate, *reversed, RouteFixed != 0);
        }
        if (!take) continue;
        RoadSegment *target = candidate->GetOwnSegment();
        if (target == nullptr) continue;
        *segment = target;
        if (candidate->Flags & kLinkReverses) *reversed = !*reversed;
        *link = candidate;
        // Stored at the moment of taking, as the reference for the next spacing test.
        if (IsTurnLink(candidate)) LastTurnLinkDistance = Count > 0 ? Points[Count - 1]->RouteDistance : 0.0f;
        return true;
    }
    RoadSegment *next = from->GetAdjacentSegment(!*reversed);
    if (next == nullptr) return false;
    *segment = next;
    return true;
}

// Lays points from the last one on, carrying segment, direction, route distance and line offsets
// from step to step. Each new point is either handed to the list or the turn code, or destroyed.
void FuturePoints::ExtendRoute(Car *car, float target)
{
    if (Count == 0) return;
    CarController *controller = car != nullptr ? car->Controller : nullptr;
    const bool drag = TheRaceParameters.IsDragRace();
    const FuturePoint *last = Points[Count - 1];
    RoadSegment *segment = last->GetSegment();
    if (segment == nullptr) return;
    bool reversed = last->IsReversed();
    float running = last->RouteDistance;
    float offsets[FUTURE_POINT_LINES];
    for (int k = 0; k < FUTURE_POINT_LINES; k++)
        offsets[k] = last->LineOffsets[k];
    float turnEnd = 0.0f;
    for (int step = 0; step < kMaxExtensionSteps; step++)
    {
        // Goes on past the target while there are fewer than 10 points, so a short look-ahead
        // still yields a usable list if the road goes on. The step cap ends the walk on a road
        // that loops.
        if (!(running <= target || Count < kMinimumPoints || running < turnEnd)) break;
        if (Count >= FUTURE_POINTS_MAX) break;
        RoadSegment *next = segment;
        RoadLink *link = nullptr;
        bool nextReversed = reversed;
        if (!NextSegment(&next, &link, &nextReversed, controller)) break;

        float length;
        if (IsTurnLink(link))
        {
            const bVector3 a = SegmentStart(segment), b = SegmentStart(next);
            // A turn link joins different roads, so the straight distance between the two segment
            // starts is used, and offsets from the old road are reset.
            length = bSqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
            for (float &o : offsets)
                o = 0.0f;
        }
        else if (link != nullptr)
        {
            length = GetSegmentAlongDistance(segment, SegmentStart(next), reversed);
            if (length < kMinimumStep && drag)
            {
                // The points just laid fold into this step.
                while (length < kMinimumStep && Count > 1)
                {
                    // With points at 100 and 104 and a step of 1, the length becomes 5, the point
                    // at 104 goes and the new one lands at 105, so the total distance is kept.
                    length += Points[Count - 1]->RouteDistance - Points[Count - 2]->RouteDistance;
                    RemoveLast();
                }
                running = Points[Count - 1]->RouteDistance;
            }
            else if (length < kMinimumStep)
            {
                // A linked segment starting less than 3 ahead is passed over, and the walk looks
                // further until one lies far enough away. Lengths are still measured from the
                // original segment, and the first link is the one stored on the point.
                bool found = false;
                for (int skip = 0; skip < kMaxSkipSteps && !found; skip++)
                {
                    RoadLink *further = nullptr;
                    if (!NextSegment(&next, &further, &nextReversed, controller)) break;
                    length = GetSegmentAlongDistance(segment, SegmentStart(next), reversed);
                    found = length >= kMinimumStep;
                }
                if (!found) break;
            }
        }
        else
        {
            length = RouteDistanceOf(Points[Count - 1], SegmentStart(next)) - Points[Count - 1]->RouteDistance;
            const Road *road = next->GetRoad();
            if (road != nullptr && road->IsLaneSlotPresent(nextReversed ? 1 : 0))
            {
                const float rate = TheRaceParameters.IsShortTrackRace() ? kRacingLineRelaxShortTrack : kRacingLineRelax;
                const float relax = rate * length;
                // The racing line's offset fades towards 0 without crossing it: an offset of 2
                // over a length of 25 relaxes by 0.04 x 25 = 1 to 1, while the short-track rate
                // gives 5 and so ends at 0.
                offsets[0] = offsets[0] > 0.0f ? bMax(offsets[0] - relax, 0.0f) : bMin(offsets[0] + relax, 0.0f);
            }
        }

        FuturePoint *point = CreatePoint(next, nextReversed);
        if (point == nullptr) break;
        point->Link = link;
        point->RouteDistance = running + length;
        point->AlongDistance = 0.0f;
        for (int k = 0; k < FUTURE_POINT_LINES; k++)
            point->LineOffsets[k] = offsets[k];
        point->ClampLineOffsets();

        // The turn code takes over the point and may destroy or replace it, so it must not be used
        // after the call. Position and direction are read back from the new last point instead.
        if (IsTurnLink(link))
        {
            TurnThroughIntersection(point, car);
            if (Count == 0) break;
            const FuturePoint *end = Points[Count - 1];
            running = end->RouteDistance;
            turnEnd = running;
            segment = end->GetSegment();
            reversed = end->IsReversed();
            if (segment == nullptr) break;
            continue;
        }
        // A rejected point is destroyed, yet the walk still moves on to its segment; the running
        // distance stays at the last kept point.
        if (KeepNewPoint(point, car))
        {
            FillGap(point);
            running = point->RouteDistance;
            Append(point);
        }
        else
            DestroyPoint(point);
        segment = next;
        reversed = nextReversed;
    }
}

// Points at links, on paired segments or on the same road as the last point are kept whatever
// their spacing. On a change of road the new point must lie more than 5 past the last one, or 10
// in a drag race, measured along the last point's direction of travel.
bool FuturePoints::KeepNewPoint(FuturePoint *point, Car *car)
{
    if (Count == 0) return true;
    const RoadSegment *segment = point->GetSegment();
    if (segment == nullptr) return false;
    if (segment->GetLinkCount() > 0) return true;
    if (((segment->Flags & SEGMENT_PAIR_MASK) >> SEGMENT_PAIR_SHIFT) != SEGMENT_NO_PAIR) return true;
    const FuturePoint *last = Points[Count - 1];
    if (last->RoadIndex == point->RoadIndex) return true;
    const bVector3 at = PositionOnLine(point, point->RouteDistance, 0.0f, GetRouteLine(car));
    const float keep = TheRaceParameters.IsDragRace() ? kKeepDistanceDrag : kKeepDistance;
    return RouteDistanceOf(last, at) > last->RouteDistance + keep;
}

void FuturePoints::FillGap(FuturePoint *point)
{
    if (Count == 0) return;
    const FuturePoint *last = Points[Count - 1];
    // Rounding down and taking one off leaves a last gap of 8 to 16: from 100 to 130 it gives 2
    // points, at 108 and 116. A gap below 16 gets none.
    const int k = (int)((point->RouteDistance - last->RouteDistance) / kGapStep) - 1;
    const int road = last->RoadIndex, segment = last->SegmentIndex;
    const bool reversed = last->IsReversed();
    const float distance = last->RouteDistance, along = last->AlongDistance;
    for (int j = 1; j <= k && Count < FUTURE_POINTS_MAX; j++)
    {
        FuturePoint *added = AddPoint(road, segment, nullptr, nullptr, nullptr, distance + kGapStep * j,
                                      along + kGapStep * j, nullptr, reversed);
        if (added == nullptr) break;
        added->Interpolated = 1;
    }
}

// The point at a route distance and an offset across the line, in the plane.
static bVector2 FlatPoint(const FuturePoint *point, float d, float across, int line)
{
    const bVector3 p = FuturePoints::PositionOnLine(point, d, across, line);
    return bVector2(p.x, p.y);
}

// Replaces the corner between two roads by a shaped turn: finds its side and start, computes the
// apexes, trims and refills the incoming points, then places the outgoing point past the exit. The
// list must hold at least one point on entry, and the function takes ownership of the point passed
// in.
void FuturePoints::TurnThroughIntersection(FuturePoint *point, Car *car)
{
    CarController *controller = car != nullptr ? car->Controller : nullptr;
    FuturePoint *incoming = Points[Count - 1];
    // Where the roads meet, seen from each: the lane-2 edges of both points.
    const bVector3 inLeft = PositionOnLine(incoming, incoming->RouteDistance, incoming->LeftRoom(2), 2);
    const bVector3 inRight = PositionOnLine(incoming, incoming->RouteDistance, incoming->RightRoom(2), 2);
    const bVector3 outLeft = PositionOnLine(point, point->RouteDistance, point->LeftRoom(2), 2);
    const bVector3 outRight = PositionOnLine(point, point->RouteDistance, point->RightRoom(2), 2);
    // The incoming edge lying further along the outgoing road is on the side the car turns to.
    const bool left = RouteDistanceOf(point, inLeft) > RouteDistanceOf(point, inRight);
    // The nearer outgoing edge, measured along the incoming road, marks where the corner begins.
    const float c = bMin(RouteDistanceOf(incoming, outLeft), RouteDistanceOf(incoming, outRight));

    // Each lane cuts the corner by its room on the turn side, the racing line by 5 m.
    float cuts[FUTURE_TURN_LANES];
    float rooms[FUTURE_TURN_LANES];
    float cut = kRacingCut;
    for (int k = 0; k < FUTURE_TURN_LANES; k++)
    {
        const int line = 2 + k;
        rooms[k] = left ? incoming->LeftRoom(line) : incoming->RightRoom(line);
        // A room of 6 gives sqrt(18) - 1.2, about 3.04, which is below the racing cut and so
        // becomes the shared cut. A room of 1 gives about -0.49, which puts the turn before the
        // corner.
        cuts[k] = bSqrt(rooms[k] * rooms[k] * 0.5f) - kLaneCutMargin;
        cut = bMin(cut, cuts[k]);
    }
    const float s = c + cut;
    const float sign = left ? 1.0f : -1.0f;
    TurnRecord turn = TurnRecord();
    const float racingRoom = left ? incoming->LeftRoom(0) : incoming->RightRoom(0);
    turn.ControlPoints[FUTURE_TURN_APEX] = FlatPoint(incoming, c + kRacingCut, racingRoom + sign * kRacingCut, 0);
    turn.ControlDistances[FUTURE_TURN_APEX] = c + kRacingCut;
    for (int k = 0; k < FUTURE_TURN_LANES; k++)
        turn.LaneApexPoints[k] = FlatPoint(incoming, c + cuts[k], rooms[k] + sign * cuts[k], 2 + k);
    turn.TurnDistance = c;
    turn.Side = left ? 1 : 0;
    // The racing line leaves by its apex on a left turn; on a right turn by
    // the apex of the outermost lane the incoming road has.
    bVector2 exit = turn.ControlPoints[FUTURE_TURN_APEX];
    // With no lane present the racing apex remains the exit.
    if (!left)
        for (int k = FUTURE_TURN_LANES - 1; k >= 0; k--)
            if (incoming->IsLinePresent(2 + k))
            {
                exit = turn.LaneApexPoints[k];
                break;
            }

    while (Count > 0 && Points[Count - 1]->RouteDistance > s - kTurnStepBack)
        RemoveLast();
    // With the incoming points all trimmed away there is nothing to turn from, so the outgoing
    // point starts the list without a turn record.
    if (Count == 0)
    {
        Append(point);
        return;
    }
    // Refills at steps of 3 until the last point is within 6 of the turn: for a turn at 120 and a
    // last point at 100, points follow from 103 to 114.
    while (s - 6.0f > Points[Count - 1]->RouteDistance && Count < FUTURE_POINTS_MAX)
    {
        const FuturePoint *last = Points[Count - 1];
        if (AddPoint(last->RoadIndex, last->SegmentIndex, last->LineOffsets, nullptr, nullptr,
                     last->RouteDistance + kTurnFillSpacing, last->AlongDistance + kTurnFillSpacing, nullptr,
                     last->IsReversed()) == nullptr)
            break;
    }

    // The outgoing point moves on along its road to the segment that holds the
    // point 3 m past the exit.
    RoadSegment *segment = point->GetSegment();
    bool reversed = point->IsReversed();
    const bVector3 exitAt(exit.x, exit.y, segment != nullptr ? segment->GetHeight() : 0.0f);
    float along = point->Along(segment, exitAt) + kTurnExitReach;
    for (int step = 0; segment != nullptr && step < kMaxSkipSteps && along > point->SegmentLength(); step++)
    {
        RoadSegment *next = segment;
        RoadLink *link = nullptr;
        bool nextReversed = reversed;
        if (!NextSegment(&next, &link, &nextReversed, controller)) break;
        // A change of direction needs a newly created point, which keeps the original link;
        // otherwise the same point is just moved to the next segment.
        if (nextReversed != reversed)
        {
            FuturePoint *flipped = CreatePoint(next, nextReversed);
            if (flipped == nullptr) break;
            flipped->Link = point->Link;
            DestroyPoint(point);
            point = flipped;
        }
        else
        {
            point->RoadIndex = (int16_t)next->GetRoadId();
            point->SegmentIndex = (int16_t)next->GetIndexInRoad();
        }
        segment = next;
        reversed = nextReversed;
        // Measured afresh against the new segment, not by subtracting the old length, so bends
        // between segments are accounted for.
        along = point->Along(segment, exitAt) + kTurnExitReach;
    }
    // Replaces the distance ExtendRoute gave the point, since the shaped turn ends 3 past the
    // shared cut.
    point->RouteDistance = s + kTurnExitReach;
    point->AlongDistance = along;
    // A full list destroys the outgoing point: then there is no turn to shape.
    const bool appended = Count < FUTURE_POINTS_MAX;
    Append(point);

    if (appended && TurnCount < FUTURE_POINTS_MAX_TURNS && Count >= 2)
    {
        // The outgoing point was just appended at Count - 1, so the apex index names the last
        // incoming point.
        turn.ApexIndex = (int8_t)(Count - 2);
        for (int k = 0; k < 4; k++)
            turn.EntryBrackets[k] = turn.ExitBrackets[k] = -1;
        turn.RacingSpeed = 60.0f;
        for (float &v : turn.LaneSpeeds)
            v = 6.0f;
        Turns[TurnCount++] = turn;
    }
}

static TrackPathCarState TrackState(const Car *car)
{
    const CarState &b = car->Body;
    const bVector3 forward = car->GetForwardVector();
    return {car->RoadPosition.Distance, bVector2(b.position.x, b.position.y), bVector2(b.velocity.x, b.velocity.y),
            bVector2(forward.x, forward.y)};
}

// The gap is this car's distance minus the other's, so positive means ahead. True means it came
// from the controller or the route list; false means the track-path estimate, or zeros when a car
// is missing, so callers must not read false as no gap.
bool RouteGap(CarController *controller, Car *other, float *gap, float *lateral)
{
    Car *car = controller->Owner;
    *gap = 0.0f;
    *lateral = 0.0f;
    if (car == nullptr || other == nullptr) return false;
    const int line = controller->GetLane();
    if (line >= 0 && controller->GetNearbyGap(other, line, gap, lateral)) return true;
    const FuturePoints *points = (const FuturePoints *)controller->GetFuturePoints();
    if (points != nullptr && line >= 0 && points->GetCount() > 0)
    {
        float own = 0.0f, ownLateral = 0.0f, theirs = 0.0f, theirLateral = 0.0f;
        const bool measured = points->RouteQuery(car->Body.position, &own, &ownLateral, line) >= 0 &&
                              points->RouteQuery(other->Body.position, &theirs, &theirLateral, line) >= 0;
        const float first = points->GetPoint(0)->RouteDistance, last = points->GetLast()->RouteDistance;
        // Both cars must lie within the stretch the list covers: with points from 100 to 300, a
        // car measured at 320 sends the query to the track path.
        if (measured && own >= first && own <= last && theirs >= first && theirs <= last)
        {
            *gap = own - theirs;
            *lateral = ownLateral - theirLateral;
            return true;
        }
    }
    *gap = TheTrackPathManager.CarDistanceDelta(TrackState(car), TrackState(other));
    return false;
}

/*
 * Decides whether a car's planned path meets another car and, if so, looks for a path that does
 * not. Each candidate is a line, a lateral offset and a rate; it is built into a drive target, and
 * PredictContactTime is run against the relevant nearby cars. SearchClearPath picks between trying
 * offsets on the current line and trying the lanes beside it, and lane candidates must first pass
 * CanChangeLine. Choice and target are in-out parameters: a test rebuilds the target even when it
 * fails, while the choice is replaced only by a result that is accepted.
 */
#include "ai/actions/ClearPath.h"

#include "ai/actions/ContactPrediction.h"
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/controllers/AICarController.h"
#include "ai/route/FuturePoint.h"
#include "ai/route/FuturePoints.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "control/CarController.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Avoidable.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/TrackInfo.h"

// A target holds at most this many points.
static const int kMaxTargetPoints = 20;
// Only a starting value: PredictContactTime overwrites it before doing anything else.
static const float kNoContactYet = 1234.0f;
// The rate at which a car eases onto another line.
static const float kLineRate = 0.151f;
// Added to both half-widths when passing, so two cars of half-width 1 are planned 5 apart, centre
// to centre.
static const float kPassRoom = 3.0f;
static const float kPassRate = 0.05f;
// A jump is trusted for this long: searches meanwhile find the path clear.
static const float kJumpTrust = 0.5f;
// The fallback jump clears the obstacle by this much beside both half-widths.
static const float kJumpClearance = 5.0f;
// A racer slower than this stands: the others may jump round it.
static const float kStandingSpeed = 2.0f;
// A line must outlast the one left by this much to be changed onto.
static const float kOutlastChange = 25.0f;
static const float kOutlastDragStep = -0.1f;
// The drag strips' windows open this much earlier for AI racers.
static const float kAIWindowLead = 80.0f;

// A lane change forbidden on a drag strip: from one line to another between
// two route distances, in one race direction.
struct DragLaneWindow
{
    int32_t From;
    int32_t To;
    float Start;
    float End;
    // Nonzero opens the window kAIWindowLead earlier for AI racers; End is the same for everyone.
    uint8_t AIFlag;
    // Must equal the race direction exactly for the row to apply.
    int32_t Direction;
};

// Each row covers one step between neighbouring lanes, one way only; the reverse change needs its
// own row. The first row bars 2 to 3 from 847 to 874 in direction 0, and from 767 for an AI racer.
static const DragLaneWindow kDrag4211[] = {
    {2, 3, 847.0f, 874.0f, 1, 0},   {4, 3, 847.0f, 874.0f, 1, 0},   {4, 5, 847.0f, 874.0f, 1, 0},
    {5, 4, 847.0f, 874.0f, 1, 0},   {2, 3, 988.0f, 1012.0f, 1, 0},  {3, 2, 988.0f, 1012.0f, 1, 0},
    {3, 4, 988.0f, 1012.0f, 1, 0},  {5, 4, 988.0f, 1012.0f, 1, 0},  {2, 3, 1270.0f, 1295.0f, 1, 1},
    {4, 3, 1270.0f, 1295.0f, 1, 1}, {4, 5, 1270.0f, 1295.0f, 1, 1}, {5, 4, 1270.0f, 1295.0f, 1, 1},
    {2, 3, 1409.0f, 1434.0f, 1, 1}, {3, 2, 1409.0f, 1434.0f, 1, 1}, {3, 4, 1409.0f, 1434.0f, 1, 1},
    {5, 4, 1409.0f, 1434.0f, 1, 1},
};

static const DragLaneWindow kDrag4212[] = {
    {2, 3, 849.0f, 873.0f, 1, 0},   {3, 2, 849.0f, 873.0f, 1, 0},   {3, 4, 849.0f, 873.0f, 1, 0},
    {5, 4, 849.0f, 873.0f, 1, 0},   {2, 3, 988.0f, 1012.0f, 1, 0},  {3, 2, 988.0f, 1012.0f, 1, 0},
    {3, 4, 988.0f, 1012.0f, 1, 0},  {4, 3, 988.0f, 1012.0f, 1, 0},  {4, 5, 988.0f, 1012.0f, 1, 0},
    {3, 2, 1270.0f, 1295.0f, 1, 1}, {3, 4, 1270.0f, 1295.0f, 1, 1}, {4, 3, 1270.0f, 1295.0f, 1, 1},
    {4, 5, 1270.0f, 1295.0f, 1, 1}, {5, 4, 1270.0f, 1295.0f, 1, 1}, {2, 3, 1409.0f, 1434.0f, 1, 1},
    {4, 3, 1409.0f, 1434.0f, 1, 1}, {4, 5, 1409.0f, 1434.0f, 1, 1}, {5, 4, 1409.0f, 1434.0f, 1, 1},
};

static const DragLaneWindow kDrag4213[] = {
    {3, 2, 847.0f, 874.0f, 1, 0},   {3, 4, 847.0f, 874.0f, 1, 0},   {5, 4, 847.0f, 874.0f, 1, 0},
    {2, 3, 988.0f, 1012.0f, 1, 0},  {4, 3, 988.0f, 1012.0f, 1, 0},  {4, 5, 988.0f, 1012.0f, 1, 0},
    {3, 2, 1270.0f, 1295.0f, 1, 1}, {3, 4, 1270.0f, 1295.0f, 1, 1}, {5, 4, 1270.0f, 1295.0f, 1, 1},
    {2, 3, 1409.0f, 1434.0f, 1, 1}, {4, 3, 1409.0f, 1434.0f, 1, 1}, {4, 5, 1409.0f, 1434.0f, 1, 1},
};

struct DragLaneTable
{
    int TrackNumber;
    const DragLaneWindow *Rows;
    int Count;
};

// The row counts come from the array sizes, so a table can grow without a change here; a new track
// needs an entry.
static const DragLaneTable kDragLaneTables[] = {
    {4211, kDrag4211, (int)(sizeof(kDrag4211) / sizeof(kDrag4211[0]))},
    {4212, kDrag4212, (int)(sizeof(kDrag4212) / sizeof(kDrag4212[0]))},
    {4213, kDrag4213, (int)(sizeof(kDrag4213) / sizeof(kDrag4213[0]))},
};

// Counts work done in the world's counter: one per contact prediction and one per path test, so
// testing a path against four relevant cars adds 5. Without a world nothing is counted.
static void CountEvaluation()
{
    if (TheWorld != nullptr) TheWorld->AiQueryCounter++;
}

// Both ends of a window are inclusive, and a track without a table allows every change. Rows match
// the exact pair of lanes, so a change from 2 to 4 would match none; callers must ask step by
// step, as CanChangeLine does.
bool DragLaneChangeAllowed(int from, int to, float routeDistance, int direction, int trackNumber, bool aiRacer)
{
    for (const DragLaneTable &table : kDragLaneTables)
    {
        if (table.TrackNumber != trackNumber) continue;
        for (int i = 0; i < table.Count; i++)
        {
            const DragLaneWindow &w = table.Rows[i];
            if (w.Direction != direction || w.From != from || w.To != to) continue;
            const float start = w.AIFlag && aiRacer ? w.Start - kAIWindowLead : w.Start;
            if (routeDistance >= start && routeDistance <= w.End) return false;
        }
    }
    return true;
}

bool IsRelevantCar(const NearbyCar *entry, const DrivingInformation &info)
{
    const NearbyCar *own = info.GetOwnEntry();
    if (entry == nullptr || entry == own) return false;
    float reach = (own != nullptr ? own->HalfLength : 0.0f) + entry->HalfLength;
    const Avoidable *a = entry->GetAvoidable();
    if (a != nullptr && a->IsHumanCar()) reach -= 0.5f;
    return info.GetGap(*entry) > -reach;
}

Avoidable *FindFirstContact(DrivingInformation *info, const DriveTarget &target, float horizon, float *time)
{
    float best = NO_OBSTACLE;
    Avoidable *found = nullptr;
    if (target.Count >= 1 && target.Count <= kMaxTargetPoints)
    {
        const AICarController *controller = GetAIController(info->Owner);
        for (int i = 0; i < info->NearbyCount; i++)
        {
            const NearbyCar &e = info->Nearby[i];
            Avoidable *a = e.GetAvoidable();
            // Cars the controller's goal is aimed at are left out, so a path that runs into them
            // still counts as clear.
            if (a == nullptr || (controller != nullptr && controller->IsGoalTarget(a->Owner))) continue;
            if (!IsRelevantCar(&e, *info)) continue;
            CountEvaluation();
            float t = kNoContactYet;
            // The strict comparison keeps the car listed first when two contact times are equal.
            if (PredictContactTime(target, a, horizon, *info, &t) && t < best)
            {
                best = t;
                found = a;
            }
        }
    }
    *time = best;
    return found;
}

bool IsPathClear(const DrivingChoice &choice, DriveTarget *target, DrivingInformation *info, float horizon,
                 Avoidable **obstacle, float *time)
{
    // The target holds this choice's path afterwards whatever the answer, so a caller that rejects
    // the choice must rebuild the target.
    BuildFromChoice(choice, target, info);
    *obstacle = FindFirstContact(info, *target, horizon, time);
    if (*obstacle == nullptr) *time = NO_OBSTACLE;
    CountEvaluation();
    return *obstacle == nullptr || *time > horizon;
}

// The route point the car is on, null on an empty route.
static const FuturePoint *CarPoint(const DrivingInformation &info)
{
    return info.Points.GetPoint(GetCarFuturePointIndex(&info));
}

bool TryLine(DrivingChoice *choice, DriveTarget *target, DrivingInformation *info, int toLine, float horizon)
{
    const int from = choice->Line;
    if (toLine == from) return false;
    const FuturePoint *point = CarPoint(*info);
    const int step = toLine > from ? 1 : -1;
    // Every step on the way has to be allowed, not just the last: going from 2 to 4 checks 2 to 3,
    // then 3 to 4, both at the car's current route point.
    for (int line = from; line != toLine; line += step)
        if (!CanChangeLine(point, line, line + step, *info)) return false;
    DrivingChoice c;
    c.Set(toLine, 0.0f, kLineRate);
    c.Stamp = 0;
    Avoidable *obstacle;
    float time;
    // The choice is still untouched here, so after a failure the caller can try another line from
    // the same start.
    if (!IsPathClear(c, target, info, horizon, &obstacle, &time)) return false;
    *choice = c;
    return true;
}

bool SearchLine(DrivingChoice *choice, DriveTarget *target, DrivingInformation *info, float horizon, bool lowerFirst)
{
    // A choice that is not on a traffic lane is first moved into one; if that fails, no lane is
    // searched.
    if (IsTrafficLane(choice->Line) || MoveIntoLane(choice, target, info))
    {
        const int line = choice->Line;
        for (int k = 1; k <= 3; k++)
        {
            // Works outward, nearest lanes first: from lane 4 with lowerFirst the order is 3, 5,
            // 2, 6, 1, 7. Numbers that are no usable line are turned down by CanChangeLine.
            const int first = lowerFirst ? line - k : line + k;
            const int second = lowerFirst ? line + k : line - k;
            if (TryLine(choice, target, info, first, horizon) || TryLine(choice, target, info, second, horizon))
                return true;
        }
    }
    // The failed tries left their own paths in the target, so it is built again to match the
    // choice.
    BuildFromChoice(*choice, target, info);
    return false;
}

// The choice (line, offset, rate, no stamp) is clear: building it and
// finding no car met within the horizon.
static bool CandidateClear(int line, float offset, float rate, DriveTarget *target, DrivingInformation *info,
                           float horizon, DrivingChoice *out)
{
    // The output is written only when the path is clear, but the target is rebuilt either way.
    DrivingChoice c;
    c.Set(line, offset, rate);
    c.Stamp = 0;
    Avoidable *obstacle;
    float time;
    if (!IsPathClear(c, target, info, horizon, &obstacle, &time)) return false;
    *out = c;
    return true;
}

static bool TouchesAnotherCar(const Car *car)
{
    const CarCollisionBody *body = car->CarBody;
    for (int n = 0; body != nullptr && n < body->CollisionCount; n++)
    {
        const Collision *c = body->GetCollision(n);
        if (c != nullptr && c->IsCarToCar()) return true;
    }
    return false;
}

// The fallback: a jump to the side of the obstacle that scores lower and is
// not blocked; the choice and the target take it. Nothing when both are blocked.
static void JumpBeside(DrivingChoice *choice, DriveTarget *target, DrivingInformation *info, const NearbyCar &o,
                       bool checkRoom)
{
    const Car *car = info->Owner;
    const NearbyCar *own = info->GetOwnEntry();
    const int line = choice->Line;
    // The lateral distance at which the two cars would just touch side by side.
    const float w = o.HalfWidth + (own != nullptr ? own->HalfWidth : car->GetHalfWidth());
    const float lateral = o.GetLateral(line);
    const float ownLateral = own != nullptr ? own->GetLateral(line) : 0.0f;
    // The two landing offsets, a on the left and b on the right. With w = 2 and the obstacle at 3
    // they are -4 and 10. If the choice already lies further out on its side of the obstacle, that
    // offset is kept, so the jump never brings the plan back closer.
    float a = lateral - (w + kJumpClearance);
    float b = lateral + (w + kJumpClearance);
    if (lateral < choice->Offset)
        b = bMax(b, choice->Offset);
    else
        a = bMin(a, choice->Offset);
    // The lower score wins, and left is the default. Right is preferred when the car is more than
    // 2 to the right of the obstacle, or when it is within 2 and the planned offset lies to the
    // right.
    float leftScore = 0.0f, rightScore = 1.0f;
    const float apart = ownLateral - lateral;
    if ((bAbs(apart) <= 2.0f && lateral < choice->Offset) || apart > 2.0f)
    {
        leftScore = 1.0f;
        rightScore = 0.0f;
    }
    const float toA = bAbs(ownLateral - a), toB = bAbs(ownLateral - b);
    // While touching another car, the shorter move decides instead, unless the two differ by 2 or
    // less. With the car at -1 and landings at -4 and 10 the scores are 3 and 11, so left wins.
    if (TouchesAnotherCar(car) && bAbs(toA - toB) > 2.0f)
    {
        leftScore = toA;
        rightScore = toB;
    }
    const int ownIndex = GetCarFuturePointIndex(info);
    // Checks the room at each route point from the car to the obstacle. One point too narrow
    // closes that side, marked by the score NO_OBSTACLE. The test uses w alone, without the extra
    // clearance.
    if (checkRoom && o.FuturePointIndex >= ownIndex)
    {
        const int index = GetFutureLineIndex(line);
        for (int i = ownIndex; i <= o.FuturePointIndex; i++)
        {
            const FuturePoint *p = info->Points.GetPoint(i);
            if (p == nullptr) break;
            const float left = index >= 0 ? p->LeftRooms[index] : 0.0f;
            const float right = index >= 0 ? p->RightRooms[index] : 0.0f;
            if (lateral - w < left) leftScore = NO_OBSTACLE;
            if (lateral + w > right) rightScore = NO_OBSTACLE;
        }
    }
    const bool leftOpen = leftScore < NO_OBSTACLE, rightOpen = rightScore < NO_OBSTACLE;
    if (!leftOpen && !rightOpen) return;
    DrivingChoice left, right;
    DriveTarget leftPath, rightPath;
    // The stamp is cleared before Set here, whereas TryLine and CandidateClear clear it
    // afterwards. Keep this order: anything Set writes to the stamp has to survive for
    // SearchOffset to trust the jump.
    left.Stamp = right.Stamp = 0;
    if (leftOpen)
    {
        left.Set(line, a, DRIVING_RATE_JUMP);
        leftPath.Clear();
        BuildFromChoice(left, &leftPath, info);
    }
    if (rightOpen)
    {
        right.Set(line, b, DRIVING_RATE_JUMP);
        rightPath.Clear();
        BuildFromChoice(right, &rightPath, info);
    }
    // Equal scores go to the right; a closed side is never taken, so its unset choice is never
    // copied.
    const bool takeLeft = leftOpen && (!rightOpen || leftScore < rightScore);
    *choice = takeLeft ? left : right;
    *target = takeLeft ? leftPath : rightPath;
}

bool SearchOffset(DrivingChoice *choice, DriveTarget *target, DrivingInformation *info, float horizon,
                  bool leftFirst, bool checkRoom)
{
    Avoidable *obstacle = nullptr;
    float time;
    if (IsPathClear(*choice, target, info, horizon, &obstacle, &time)) return true;
    // A recent jump is kept without being clear, or the search would replace it before the car
    // could carry it out. The test above has already rebuilt the target from it.
    if (choice->IsStampSet() && GetWorldStampAge(choice->Stamp) < kJumpTrust) return true;

    const FuturePoint *at = CarPoint(*info);
    const int index = GetFutureLineIndex(choice->Line);
    // Without a route point or a tracked line both limits are 0, so from offset 0 no candidate is
    // tried.
    const float left = at != nullptr && index >= 0 ? at->LeftRooms[index] : 0.0f;
    const float right = at != nullptr && index >= 0 ? at->RightRooms[index] : 0.0f;
    // A tenth of the room, but at least 1: room from -12 to 8 gives 2. The minimum also guarantees
    // that the widening loop below ends.
    const float step = bMax(0.1f * (right - left), 1.0f);
    // Three passes, at 0.05, 0.10 and 0.15; the limit sits slightly above 0.15 so that rounding in
    // the sum does not lose the last one. Every offset is tried at a gentle rate before any at a
    // sharper one.
    for (float rate = 0.05f; rate <= 0.151f; rate += 0.05f)
    {
        // Widens on both sides until neither offset lies strictly inside the room. From 0 with
        // room -4 to 6 and step 1, it tries down to -3 and up to 5, then stops at 6.
        for (float j = step;; j += step)
        {
            const float minus = choice->Offset - j, plus = choice->Offset + j;
            const bool minusUsable = minus > left, plusUsable = plus < right;
            if (!minusUsable && !plusUsable) break;
            const float first = leftFirst ? minus : plus, second = leftFirst ? plus : minus;
            const bool firstUsable = leftFirst ? minusUsable : plusUsable;
            const bool secondUsable = leftFirst ? plusUsable : minusUsable;
            DrivingChoice clear;
            if ((firstUsable && CandidateClear(choice->Line, first, rate, target, info, horizon, &clear)) ||
                (secondUsable && CandidateClear(choice->Line, second, rate, target, info, horizon, &clear)))
            {
                *choice = clear;
                return true;
            }
        }
    }

    const Car *car = info->Owner;
    const NearbyCar *o = info->GetEntryOf(obstacle);
    // The jump is measured from the obstacle's nearby entry, so without one there is nothing to
    // jump beside.
    if (o == nullptr || car == nullptr) return false;
    // Racers do not jump round each other at speed; one that stands is an
    // obstacle like any other.
    const Car *other = obstacle->Owner;
    if (car->Racing != nullptr && other != nullptr && other->Racing != nullptr && !(other->Body.speed < kStandingSpeed))
        return false;
    JumpBeside(choice, target, info, *o, checkRoom);
    // Still false after a jump, because the jump's path was not tested for contact; callers must
    // not read false as an unchanged choice.
    return false;
}

// flagA means left first for offsets and lower lane first for lanes; flagB, the room check,
// matters only for offsets. With another method the choice and target stay as they were.
bool SearchClearPath(int method, DrivingChoice *choice, DriveTarget *target, DrivingInformation *info,
                     float horizon, bool flagA, bool flagB)
{
    if (method == CLEAR_PATH_OFFSETS) return SearchOffset(choice, target, info, horizon, flagA, flagB);
    if (method == CLEAR_PATH_LANES) return SearchLine(choice, target, info, horizon, flagA);
    return false;
}

bool SetPassOffset(DrivingChoice *choice, DriveTarget *target, const NearbyCar &entry, DrivingInformation *info,
                   float horizon)
{
    const NearbyCar *own = info->GetOwnEntry();
    const int line = choice->Line;
    // Lateral distance wanted between the two centres. With both half-widths 1 it is 5, so a car
    // at 2 moves a planned offset of 0 to -3 on the left or 7 on the right.
    const float gap = (own != nullptr ? own->HalfWidth : 0.0f) + entry.HalfWidth + kPassRoom;
    const float d = entry.GetLateral(line);
    if (bAbs(d - choice->Offset) < gap)
    {
        float offset = choice->Offset;
        const int side = ChoosePassSide(line, entry, *info);
        const float ownLateral = own != nullptr ? own->GetLateral(line) : 0.0f;
        // When either side will do, the car passes on the side it is already on. If both are at
        // the same lateral position, the offset stays and only the rate changes.
        if (side == PASS_LEFT || (side == PASS_EITHER && d > ownLateral))
            offset = d - gap;
        else if (side == PASS_RIGHT || (side == PASS_EITHER && d < ownLateral))
            offset = d + gap;
        if (line >= 0) choice->Set(line, offset, kPassRate);
    }
    Avoidable *obstacle;
    float time;
    // The new offset stays in the choice even when this says the path is not clear.
    return IsPathClear(*choice, target, info, horizon, &obstacle, &time);
}

bool IsLinePresent(const FuturePoint *point, int line)
{
    if (point == nullptr || line < 0 || line > 9) return false;
    return point->IsLinePresent(line);
}

// Where a line ends on the route (99999.0 for a line the list does not track).
static float LineEnd(const FuturePoints &points, int line)
{
    const int i = GetFutureLineIndex(line);
    return i >= 0 ? points.LineEndDistances[i] : NO_OBSTACLE;
}

bool IsLineAvailable(const FuturePoints &points, int line)
{
    if (line != DRIVING_LINE_RACING && !IsTrafficLane(line)) return false;
    const FuturePoint *last = points.GetLast();
    const float at = last != nullptr ? last->RouteDistance : 0.0f;
    // Compares the last route point with the line's end: a route reaching 900 makes a line ending
    // at 850 unavailable. An empty route counts as distance 0, and an untracked line as ending at
    // 99999.0.
    return at <= LineEnd(points, line);
}

bool LineOutlasts(const FuturePoints &points, int a, int b, float d)
{
    const bool lanes = a >= 2 && a <= 9 && b >= 2 && b <= 9;
    // With ends at 900 and 880 the lead is 20, which fails a d of 25 but passes one of -0.1.
    return !lanes || !(LineEnd(points, a) - LineEnd(points, b) < d);
}

bool CanChangeLine(const FuturePoint *point, int from, int to, const DrivingInformation &info)
{
    if (to != DRIVING_LINE_RACING && !IsTrafficLane(to)) return false;
    if (!IsLinePresent(point, to)) return false;
    const Car *car = info.Owner;
    const FuturePoints &points = info.Points;
    const bool drag = car != nullptr && car->ControllerKind == CONTROLLER_KIND_DRAG;
    // A line that ends within the known route is accepted only if it lasts at least 25 longer than
    // the current one. Cars under the drag controller skip this and rely on the step checks below.
    if (!drag && !IsLineAvailable(points, to) && !LineOutlasts(points, to, from, kOutlastChange)) return false;
    if (!IsTrafficLane(from) || !IsTrafficLane(to)) return true;
    // Outside drag races only the destination lane has been checked by now, so callers that cross
    // several lanes, such as TryLine, ask for each step themselves.
    if (!TheRaceParameters.IsDragRace() || !IsLinePresent(point, from)) return true;
    const NearbyCar *own = info.GetOwnEntry();
    const float distance = own != nullptr ? own->RouteDistance : 0.0f;
    const int track = CurrentTrackInfo != nullptr ? CurrentTrackInfo->TrackNumber : TheRaceParameters.TrackNumber;
    const bool aiRacer = car != nullptr && car->GetDriverKind() == DRIVER_KIND_RACER;
    const int step = to > from ? 1 : -1;
    // In a drag race each lane crossed must exist, must not end noticeably sooner than the one
    // before it, and must be outside its forbidden window.
    for (int line = from; line != to; line += step)
    {
        const int next = line + step;
        if (!IsLinePresent(point, next) || !LineOutlasts(points, next, line, kOutlastDragStep)) return false;
        if (!DragLaneChangeAllowed(line, next, distance, TheRaceParameters.Direction, track, aiRacer))
            return false;
    }
    return true;
}

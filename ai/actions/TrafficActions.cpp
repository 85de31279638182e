/*
 * Runs the AI car actions for avoiding other cars, following traffic lanes, yielding at
 * intersections and passing an animation. An Update typically settles a line in the shared
 * info->Choice, builds the drive target from it and fills the action's speed fields. IsComplete is
 * more than a test: in the avoidance and intersection actions it also hands over to the next
 * threat or intersection, and the next Update works from that state. Cars are held through
 * SafePointer and looked up again in the nearby table on each call, so a threat that has left the
 * table ends its avoidance.
 */
#include "ai/actions/TrafficActions.h"

#include "ai/actions/ClearPath.h"
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/actions/RacingActions.h"
#include "ai/actions/RecoveryActions.h"
#include "ai/controllers/AICarController.h"
#include "ai/goals/AIGoal.h"
#include "ai/route/FuturePoint.h"
#include "ai/traffic/CrossTrafficEmitter.h"
#include "ai/traffic/IntersectionDecisions.h"
#include "ai/traffic/TrafficIntersection.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarDriver.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"

// Shared by the search for a way round and by the contact test in IsComplete, so an avoidance
// looks equally far ahead when it steers and when it decides whether it is over.
static const float kThreatHorizon = 3.0f;
// How long after the predicted contact an avoidance lasts.
static const float kAvoidAfterContact = 2.0f;
// The starting FollowDistance of a traffic avoidance and the value it returns to when the threat
// changes. The intersection action also uses it as its obstacle range and as the distance from the
// stop line at which the car begins to creep.
static const float kTrafficFollowDistance = 30.0f;
// A traffic threat this close behind (metres) keeps the avoidance going.
static const float kThreatBehind = 10.0f;
// Below this speed (25 mph) a jump beside the threat checks the room there.
static const float kRoomCheckSpeed = 11.175682f;
// Pressing on past a racer: it must stay this far clear, and the car keeps at least this speed.
static const float kPressOnGap = 3.0f;
static const float kPressOnSpeed = 20.0f;
static const float kNoColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
static const float kGreen[4] = {0.0f, 255.0f, 0.0f, 0.0f};
static const float kBlue[4] = {0.0f, 0.0f, 255.0f, 0.0f};
static const float kRed[4] = {255.0f, 0.0f, 0.0f, 0.0f};
static const float kOrange[4] = {255.0f, 128.0f, 0.0f, 0.0f};
// Traffic behind an obstacle: it creeps up at this speed to one farther than
// this, else stops; it slows for one it would reach within this long.
static const float kCreepDistance = 15.0f;
static const float kCreepSpeed = 6.0f;
static const float kSlowContactTime = 1.5f;
// A lane whose first obstacle is farther off than this in time is free.
static const float kFreeLaneTime = 5.0f;
// A human's car pulling away faster than this is not followed round (m/s).
static const float kHumanPullAway = -40.0f;
// Below this a car counts as standing (m/s).
static const float kStandingSpeed = 0.5f;
// A standing human's car is driven round this far clear of its side (m).
static const float kBesideRoom = 1.0f;
// ... and the way beside it must be free to this far past it (m).
static const float kBesideReach = 10.0f;
static const int kLastForwardLane = DRIVING_LINE_LAST_LANE;



// Saves a pointer as a table index, so it can be found again after loading. On reading, the
// pointer is replaced only if the stream moved on by the full four bytes; a short read leaves it
// as it was.
void SnapshotIntersectionRef(SnapshotStream *stream, TrafficIntersection **intersection)
{
    int32_t index = GetTrafficIntersectionIndex(*intersection);
    const int before = stream->Position;
    stream->Value32(&index);
    if (stream->IsReading() && stream->Position == before + 4) *intersection = GetTrafficIntersection(index);
}

// Saves the emitter as its road id, with -1 for null. Reading scans the table and takes the first
// emitter with that id, so a negative or unknown id ends as null.
void SnapshotEmitterRef(SnapshotStream *stream, const CrossTrafficEmitter **emitter)
{
    int32_t id = *emitter != nullptr ? (*emitter)->RoadId : -1;
    const int before = stream->Position;
    stream->Value32(&id);
    // Must come before the pointer is cleared: when writing, or after a short read, the current
    // emitter has to survive.
    if (!stream->IsReading() || stream->Position != before + 4) return;
    *emitter = nullptr;
    for (int i = 0; id >= 0 && i < GetCrossTrafficEmitterCount() && *emitter == nullptr; i++)
        if (GetCrossTrafficEmitter(i)->RoadId == id) *emitter = GetCrossTrafficEmitter(i);
}

// EndTime is an age measured from StartStamp, not a moment on the world clock: a contact predicted
// in 1.5 s gives 3.5 s. It is fixed here; a later change of threat updates ContactTime but does
// not extend EndTime.
AIActionAvoidAvoidable::AIActionAvoidAvoidable(int priority, float timeLimit, Avoidable *threat, float avoidTime,
                                               float contactTime)
    : AIAction(AI_ACTION_AVOID_AVOIDABLE, priority, timeLimit), ContactTime(contactTime), Emitter(nullptr),
      AvoidTime(avoidTime), StartStamp(gWorldTime.Ticks4000), EndTime(contactTime + kAvoidAfterContact)
{
    Threat.Set(threat);
}

// Reading and writing share this one sequence, so the order of the calls is the data layout. It
// differs from the order of the fields in the class: EndTime comes before StartStamp.
void AIActionAvoidAvoidable::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionAvoidAvoidable");
    AIAction::DoSnapshot(stream);
    SnapshotSafePointer(stream, &Threat);
    stream->Value32(&ContactTime);
    SnapshotEmitterRef(stream, &Emitter);
    stream->Value32(&AvoidTime);
    stream->Value32(&EndTime);
    stream->Value32(&StartStamp);
    stream->EndBlock();
}

// The goal's route mode (0 without a controller or goal).
static int RouteModeOf(Car *car)
{
    AICarController *c = GetAIController(car);
    return c != nullptr && c->Goal != nullptr ? c->Goal->GetRouteMode(car) : 0;
}

// Gives 0 without a controller, so a car that has none gets a target speed of zero wherever this
// value is used.
static float CruiseSpeedOf(Car *car)
{
    AICarController *c = GetAIController(car);
    return c != nullptr ? c->GetSpeedLimit() : 0.0f;
}

// Whether a car that found no way round a racer presses on past it: at a
// contact already under way, when the racer is ahead; otherwise when the
// racer will still be more than 3 m clear when the contact was predicted,
// with both cars' accelerations.
bool AvoidPressesOn(const NearbyCar &threat, const DrivingInformation &info, float contactTime)
{
    // The gap at time t is gap + Along * t + k * t * t / 2. With a gap of 10 m, Along -4 and no
    // relative acceleration, a contact at 1.5 s leaves 4 m, so the car presses on; with Along -5
    // it leaves 2.5 m and the car holds back.
    const float y = info.GetGap(threat);
    // With no time left the formula would shrink to the present gap and demand 3 m of it, so here
    // just the sign of the gap decides.
    if (bAbs(contactTime) <= 0.001f) return y > 0.0f;
    const float k = RelativeAcceleration(threat.GetAvoidable(), info.Owner);
    const float t = contactTime;
    return (k * t * 0.5f + threat.Along) * t + y > kPressOnGap;
}

// First looks for a clear path, then sets the speed by how that went: plain driving, pressing on
// past a racer, or holding back. The search writes both the info's choice and this action's
// Target, so a successful search needs no further build.
bool AIActionAvoidAvoidable::Update(DrivingInformation *info)
{
    Go = 1;
    CatchUpAllowed = 1;
    Car *car = info->Owner;
    const NearbyCar *threat = info->GetEntryOf(Threat.Get());
    const int mode = RouteModeOf(car);
    // The decision leaves PLAIN only in the branch where both the threat entry and the car exist.
    // The PRESS_ON and HOLD_BACK branches below rely on that when they use the threat without
    // testing it again.
    enum { PLAIN, PRESS_ON, HOLD_BACK } decision = PLAIN;
    if (threat == nullptr || car == nullptr || (!TrackSkipsStartHold() && IsRacerHeldAtStart(car)))
        BuildFromInfoChoice(info);
    else
    {
        const bool leftFirst = threat->Sideways > 0.0f;
        const bool checkRoom = car->Body.speed < kRoomCheckSpeed;
        const Avoidable *a = threat->GetAvoidable();
        // A failed search changes the speed only for a threat that is neither fading in nor a
        // traffic car. For those two the decision stays PLAIN and the car drives on with what the
        // search left.
        if (!SearchClearPath(mode, &info->Choice, &Target, info, kThreatHorizon, leftFirst, checkRoom) &&
            a != nullptr && !a->IsOwnerFadingIn() && !a->IsTrafficCar())
            decision = AvoidPressesOn(*threat, *info, ContactTime) ? PRESS_ON : HOLD_BACK;
    }
    // In drift and special races PRESS_ON matches neither of the first two branches, so it ends in
    // the last one and is driven like PLAIN.
    const RaceParameters &race = TheRaceParameters;
    if (decision == PRESS_ON && !race.IsDriftRace() && !race.IsSpecialRace())
    {
        UseRouteSpeed = 0;
        HoldTime = ContactTime;
        ThirdValue = 2.0f;
        // Adds a quarter of the closing speed: at 30 m/s with Along -8 the target is 32 m/s. A
        // positive Along adds nothing, and a slow car is lifted to 20 m/s.
        TargetSpeed = bMax(kPressOnSpeed, car->Body.speed - 0.25f * bMin(0.0f, threat->Along));
    }
    else if (decision == HOLD_BACK)
    {
        // Holding back behind a car ahead matches its speed until the gap
        // would close; a car from behind is left to come past.
        TargetSpeed = 2.0f * CruiseSpeedOf(car);
        HoldTime = 0.0f;
        if (info->GetGap(*threat) > 0.0f)
        {
            FollowSpeed(this, *threat, info, 0.0f);
            // The cap of twice the cruise speed is applied again to whatever TargetSpeed holds
            // after FollowSpeed: with a cruise speed of 15 m/s it never exceeds 30.
            TargetSpeed = bMin(TargetSpeed, 2.0f * CruiseSpeedOf(car));
        }
        UseRouteSpeed = 0;
        ThirdValue = 0.0f;
        DecideNitrous(this, info);
        if (car != nullptr) car->SetDebugColour(kNoColour, false);
    }
    else
    {
        // Drag races take the controller's speed limit directly. In other races TargetSpeed is
        // left untouched here and the route speed is switched on instead.
        if (race.IsDragRace())
        {
            TargetSpeed = CruiseSpeedOf(car);
            UseRouteSpeed = 0;
        }
        else
            UseRouteSpeed = 1;
        HoldTime = 0.0f;
        ThirdValue = 2.0f;
        if (car != nullptr) car->SetDebugColour(kNoColour, false);
    }
    if (mode == CLEAR_PATH_LANES && (info->Choice.Line < 2 || info->Choice.Line > 9)) MoveIntoLane(&info->Choice, &Target, info);
    return true;
}

// The driver's current drive target: what the car follows now.
static const DriveTarget *FollowedTarget(const Car *car)
{
    return car != nullptr && car->Driver != nullptr ? &car->Driver->Target : nullptr;
}

// Looks for the first contact along the target the car follows now, then applies the end test for
// the kind of threat: drag race, cross traffic, traffic car or other. Whenever the action goes on,
// a contact found becomes the new threat, so one action can carry the car past several cars in
// turn.
bool AIActionAvoidAvoidable::IsComplete(DrivingInformation *info)
{
    const NearbyCar *threat = info->GetEntryOf(Threat.Get());
    if (threat == nullptr) return true;
    float t = NO_OBSTACLE;
    const DriveTarget *followed = FollowedTarget(info->Owner);
    // Without a driver there is no followed target, so no contact is found and just the position
    // and time tests remain.
    Avoidable *r = followed != nullptr ? FindFirstContact(info, *followed, kThreatHorizon, &t) : nullptr;
    // Changes nothing when no contact was found, so the old threat and its contact time stay in
    // force.
    auto retarget = [&]() {
        if (r == nullptr) return;
        Threat.Set(r);
        ContactTime = t;
    };
    if (TheRaceParameters.IsDragRace())
    {
        // Drag races end the avoidance as soon as no threatening contact remains; the time limit
        // below is not consulted.
        if (r == nullptr || !IsThreat(r, info)) return true;
        retarget();
        return false;
    }
    const Car *car = info->Owner;
    const NearbyCar *own = info->GetOwnEntry();
    if (Emitter != nullptr)
    {
        const Road *road = TheRoadNetwork.GetRoad(Emitter->RoadId);
        const RoadSegment *middle = road != nullptr ? road->GetSegment(road->GetSegmentCount() / 2) : nullptr;
        if (middle != nullptr && car != nullptr)
        {
            const float d = TheTrackPathManager.LoopDistanceDelta(middle->TrackDistance, car->RoadPosition.Distance);
            // The middle segment stands for the point where the cross traffic is met. With a half
            // width of 6 m and a car half length of 2 m, the action holds until that point lies
            // more than 8 m behind; after that, or if the road has no such segment, the time test
            // decides.
            const float reach = middle->GetLargerHalfWidth() + (own != nullptr ? own->HalfLength : 0.0f);
            if (d >= -reach)
            {
                retarget();
                return false;
            }
        }
    }
    else if (Threat.Get() != nullptr && Threat.Get()->IsTrafficCar())
    {
        // A traffic threat keeps the action alive even without a predicted contact, until it is
        // more than 10 m behind.
        if (r != nullptr || info->GetGap(*threat) >= -kThreatBehind)
        {
            retarget();
            return false;
        }
    }
    else if (r != nullptr)
    {
        retarget();
        return false;
    }
    // Reached when the tests above no longer hold the action. The avoidance then still lasts until
    // its age reaches EndTime.
    if (GetWorldStampAge(StartStamp) >= EndTime) return true;
    // Only the cross traffic case can still have a contact here, since the other cases have
    // already returned with theirs.
    retarget();
    return false;
}

AIActionAvoidAvoidableAsTraffic::AIActionAvoidAvoidableAsTraffic(int priority, float timeLimit, Avoidable *threat,
                                                                 float contactTime)
    : AIAction(AI_ACTION_AVOID_AS_TRAFFIC, priority, timeLimit), ContactTime(contactTime),
      FollowDistance(kTrafficFollowDistance)
{
    Threat.Set(threat);
}

// FollowDistance is saved because Update can widen it beyond its starting value for a car that has
// come to a stand.
void AIActionAvoidAvoidableAsTraffic::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionAvoidAvoidableAsTraffic");
    AIAction::DoSnapshot(stream);
    SnapshotSafePointer(stream, &Threat);
    stream->Value32(&ContactTime);
    stream->Value32(&FollowDistance);
    stream->EndBlock();
}

bool LaneIsFree(const AIActionAvoidAvoidableAsTraffic &action, int lane, int current, const DrivingInformation &info)
{
    if (lane < DRIVING_LINE_FIRST_LANE || lane > kLastForwardLane) return false;
    // The current lane skips this test, as staying in it needs no change of line.
    if (lane != current && !CanChangeLine(info.Points.GetPoint(GetCarFuturePointIndex(&info)), current, lane, info))
        return false;
    float time = NO_OBSTACLE, gap = NO_OBSTACLE;
    // Searches along the middle of the lane, at lateral 0, because the car would move there;
    // Update and IsComplete search at the car's own lateral position.
    Avoidable *o = FindObstacleAhead(lane, 0.0f, action.FollowDistance, info, &time, &gap);
    if (o == nullptr || !IsThreat(o, &info) || time > kFreeLaneTime) return true;
    // With a contact due in 2 s, another car reached after 3 s leaves the lane free, while one
    // reached after 1.5 s blocks it. The threat itself blocks it at any time up to 5 s.
    return time > action.ContactTime && o != action.Threat.Get();
}

// The car's speed and colour behind an obstacle: it creeps up to one farther
// than 15 m, else stops; the colour shows a traffic threat.
static void SlowBehind(AIActionAvoidAvoidableAsTraffic *a, float distance, bool trafficThreat, Car *car)
{
    // An obstacle 20 m off gives a creep at 6 m/s; at exactly 15 m the car already stops.
    const bool far = distance > kCreepDistance;
    a->TargetSpeed = far ? kCreepSpeed : 0.0f;
    a->ThirdValue = far ? 2.0f : 0.0f;
    if (car != nullptr) car->SetDebugColour(far ? kBlue : kRed, trafficThreat);
}

// A car standing (under 0.5 m/s).
static bool IsStanding(const Avoidable *a)
{
    // A missing velocity counts as standing, but a missing car does not.
    return a != nullptr && (a->Velocity == nullptr || bLength(*a->Velocity) < kStandingSpeed);
}

// Whether a car of the table lies in the way beside a standing car: across the offset (within
// both half-widths of it) and along the road from this car to a little past the standing car.
static bool IsBesideWayTaken(const DrivingInformation &info, const NearbyCar &standing, int line, float offset)
{
    const NearbyCar *own = info.GetOwnEntry();
    const float ownHalfWidth = own != nullptr ? own->HalfWidth : 0.0f;
    const float ownHalfLength = own != nullptr ? own->HalfLength : 0.0f;
    // Gaps run between car centres, so the half length is added to reach the far end of the
    // standing car. With a gap of 12 m and a half length of 2 m, the way must be free up to 24 m.
    const float far = info.GetGap(standing) + standing.HalfLength + kBesideReach;
    for (int i = 0; i < info.NearbyCount; i++)
    {
        const NearbyCar &e = info.Nearby[i];
        if (&e == own || &e == &standing) continue;
        const float gap = info.GetGap(e);
        // Skips cars that lie wholly behind this one and cars whose near end is past the stretch.
        // One that overlaps either end still counts.
        if (gap < -(ownHalfLength + e.HalfLength) || gap - e.HalfLength > far) continue;
        if (bAbs(e.GetLateral(line) - offset) < ownHalfWidth + e.HalfWidth) return true;
    }
    return false;
}

// Beside a standing car on the info choice's line: an offset that clears it by a metre, on the
// side the pass rule picks, taken at once; kept when the choice already clears it. True, with the
// choice set, when no other car lies in that way.
static bool SteerBesideStandingCar(DrivingInformation *info, const NearbyCar &other)
{
    const NearbyCar *own = info->GetOwnEntry();
    const int line = info->Choice.Line;
    // The distance needed between the centres: two cars with half widths of 1 m need 3 m. If the
    // other car stands at lateral 0.5, the offset becomes -2.5 on the left or 3.5 on the right.
    const float gap = (own != nullptr ? own->HalfWidth : 0.0f) + other.HalfWidth + kBesideRoom;
    const float d = other.GetLateral(line);
    // Works on a copy, so that when the way turns out to be taken the info's choice is still the
    // one the caller had.
    DrivingChoice beside = info->Choice;
    if (bAbs(d - beside.Offset) < gap)
    {
        const int side = ChoosePassSide(line, other, *info);
        const float ownLateral = own != nullptr ? own->GetLateral(line) : 0.0f;
        // When the rule allows either side, the car goes left if the standing car is to the right
        // of its own position, else right, which keeps it on the side where it already is.
        const bool left = side == PASS_LEFT || (side == PASS_EITHER && d > ownLateral);
        beside.Set(line, left ? d - gap : d + gap, DRIVING_RATE_JUMP);
    }
    if (IsBesideWayTaken(*info, other, line, beside.Offset)) return false;
    info->Choice = beside;
    return true;
}

// Picks a way round a human's car first, then looks for an obstacle on the line that came out, and
// lastly sets the speed and builds the target. The steps depend on this order: the obstacle search
// must see the new line, and the build must see the final choice.
bool AIActionAvoidAvoidableAsTraffic::Update(DrivingInformation *info)
{
    Car *car = info->Owner;
    const NearbyCar *threat = info->GetEntryOf(Threat.Get());
    const NearbyCar *own = info->GetOwnEntry();
    float g = NO_OBSTACLE;
    bool blocked = false, passing = false;
    const Avoidable *t = threat != nullptr ? threat->GetAvoidable() : nullptr;
    if (t != nullptr && t->IsHumanCar() && threat->Along > kHumanPullAway)
    {
        // Takes off both half lengths, so this is the free space between the cars: centres 20 m
        // apart with half lengths of 2 m leave 16 m. Overlapping cars give 0.
        g = bMax(0.0f, info->GetGap(*threat) - threat->HalfLength - (own != nullptr ? own->HalfLength : 0.0f));
        const int f = info->Choice.Line;
        const int s = threat->Sideways > 0.0f ? -1 : 1;
        // Tries the current line, then its neighbours, then those two away, starting on the side s
        // points to. With f = 3 and s = 1 the order is 3, 4, 2, 5, 1, and the first free lane
        // wins; LaneIsFree refuses numbers that are not lanes.
        const int lanes[5] = {f, f + s, f - s, f + 2 * s, f - 2 * s};
        blocked = true;
        for (int lane : lanes)
            if (LaneIsFree(*this, lane, f, *info))
            {
                info->Choice.SetLine(lane);
                blocked = false;
                break;
            }
        // A human's car standing across the lanes is driven round slowly, beside it on the
        // lane, when that way is clear; else the car would wait behind it for good.
        if (blocked && IsStanding(t) && SteerBesideStandingCar(info, *threat))
        {
            blocked = false;
            passing = true;
        }
    }
    // Read only now, because the branch above may have changed the line.
    const int line = info->Choice.Line;
    const float lateral = own != nullptr ? own->GetLateral(line) : 0.0f;
    float time = NO_OBSTACLE, distance = NO_OBSTACLE;
    Avoidable *o = FindObstacleAhead(line, lateral, FollowDistance, *info, &time, &distance);
    bool slow = blocked;
    if (o != nullptr)
    {
        // A new obstacle takes over as the threat and drops any widened follow distance. The local
        // t still points to the threat this update began with, which the passing test below needs.
        if (o != Threat.Get())
        {
            Threat.Set(o);
            FollowDistance = kTrafficFollowDistance;
        }
        ContactTime = time;
        // A car at a stand widens its follow distance to keep its obstacle in range and lines up
        // with the nearest line. A car passing beside a human's car is left out, or this would
        // undo the offset just chosen.
        if (!passing && car != nullptr && car->Body.speed < kStandingSpeed)
        {
            FollowDistance = bMax(bMax(kTrafficFollowDistance, FollowDistance), distance);
            const AICarController *c = GetAIController(car);
            const int nearest = c != nullptr ? FindNearestLine(car, car->Body.position, c->CurrentSegment,
                                                               c->TravelDirection != 0, 255, 255)
                                             : -1;
            if (nearest >= 0) info->Choice.SetLine(nearest);
        }
        // Replaces the blocked result once an obstacle is found. A human's car 16 m ahead with a
        // follow distance of 30 m slows the car even if the contact is 4 s away.
        slow = time < kSlowContactTime || g <= FollowDistance;
    }
    HoldTime = 0.0f;
    UseRouteSpeed = 0;
    Go = 1;
    CatchUpAllowed = 1;
    // The standing car may still be found on the line and must not stop the pass. A different
    // obstacle there cancels the creep, and the normal speed rules apply.
    if (passing && (o == nullptr || o == t))
    {
        TargetSpeed = kCreepSpeed;
        ThirdValue = 2.0f;
        if (car != nullptr) car->SetDebugColour(kBlue, false);
    }
    else if (slow)
    {
        const Avoidable *th = Threat.Get();
        SlowBehind(this, o != nullptr ? distance : NO_OBSTACLE, th != nullptr && th->IsTrafficCar(), car);
    }
    else
    {
        TargetSpeed = CruiseSpeedOf(car);
        ThirdValue = 2.0f;
        if (car != nullptr) car->SetDebugColour(kGreen, true);
    }
    return BuildFromInfoChoice(info);
}

// Goes on while the threat is ahead and not drawing away faster than 5 m/s. After that the line
// itself is checked, and a different car that threatens within 5 s takes over as the threat
// instead of ending the action.
bool AIActionAvoidAvoidableAsTraffic::IsComplete(DrivingInformation *info)
{
    const NearbyCar *threat = info->GetEntryOf(Threat.Get());
    if (threat == nullptr) return true;
    if (info->GetGap(*threat) >= 0.0f && !(threat->Along > 5.0f)) return false;
    const int line = info->Choice.Line;
    const NearbyCar *own = info->GetOwnEntry();
    const float lateral = own != nullptr ? own->GetLateral(line) : 0.0f;
    float time, gap;
    Avoidable *o = FindObstacleAhead(line, lateral, FollowDistance, *info, &time, &gap);
    if (o == nullptr || time > 5.0f) return true;
    const bool threatening = IsThreat(o, info);
    if (threatening && o != Threat.Get())
    {
        Threat.Set(o);
        FollowDistance = kTrafficFollowDistance;
        ContactTime = time;
    }
    return !threatening;
}

AIActionDriveTrafficLane::AIActionDriveTrafficLane(int priority, float timeLimit)
    : AIAction(AI_ACTION_DRIVE_TRAFFIC_LANE, priority, timeLimit)
{
}

void AIActionDriveTrafficLane::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionDriveTrafficLane");
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

// The class of a line: 1 the racing lines, 2 the traffic lanes, 0 else.
static int LineClass(int line)
{
    // The result is compared directly with the controller's route mode, so these numbers must keep
    // matching the modes.
    if (line == 0 || line == 1) return 1;
    return line >= DRIVING_LINE_FIRST_LANE && line <= 9 ? 2 : 0;
}

// Keeps the current line if its class fits the route mode and otherwise has MoveIntoLane pick one.
// The speed is the controller's limit, not the route speed.
bool AIActionDriveTrafficLane::Update(DrivingInformation *info)
{
    Car *car = info->Owner;
    if (LineClass(info->Choice.Line) == RouteModeOf(car))
        BuildFromInfoChoice(info);
    else
        MoveIntoLane(&info->Choice, &Target, info);
    TargetSpeed = CruiseSpeedOf(car);
    UseRouteSpeed = 0;
    ThirdValue = 2.0f;
    Go = 1;
    CatchUpAllowed = 1;
    if (TheRaceParameters.IsDragRace() && car != nullptr && car->GetDriverKind() == DRIVER_KIND_RACER)
        DecideNitrous(this, info);
    return true;
}

AIActionObeyTrafficIntersections::AIActionObeyTrafficIntersections(int priority, float timeLimit,
                                                                   TrafficIntersection *intersection)
    : AIAction(AI_ACTION_OBEY_TRAFFIC_INTERSECTIONS, priority, timeLimit), Intersection(intersection), StopReached(0),
      IntersectionValue(0)
{
}

// Here the action's own fields come before the base class block, unlike in the avoidance actions;
// reading depends on the same order.
void AIActionObeyTrafficIntersections::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionObeyTrafficIntersections");
    stream->Value8(&StopReached);
    stream->Value32(&IntersectionValue);
    SnapshotIntersectionRef(stream, &Intersection);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

// Starts from the cruise speed and lowers it for an obstacle, then for the stop line if the car
// may not enter. The intersection is taken afresh from the route points; the Intersection field
// serves IsComplete, which clears StopReached when a new one comes up.
bool AIActionObeyTrafficIntersections::Update(DrivingInformation *info)
{
    Car *car = info->Owner;
    const float cruise = CruiseSpeedOf(car);
    float v = cruise;
    const FuturePoints &points = info->Points;
    const int at = points.FirstIntersectionIndex;
    const FuturePoint *point = points.GetPoint(at);
    TrafficIntersection *o = point != nullptr ? GetSegmentIntersection(points.GetSegment(at)) : nullptr;
    const NearbyCar *own = info->GetOwnEntry();
    const int line = info->Choice.Line;
    float time = NO_OBSTACLE, distance = NO_OBSTACLE;
    Avoidable *ahead = FindObstacleAhead(line, own != nullptr ? own->GetLateral(line) : 0.0f, kTrafficFollowDistance,
                                         *info, &time, &distance);
    const float *colour = nullptr;
    if (ahead != nullptr && IsThreat(ahead, info) && (time < kSlowContactTime || distance < kTrafficFollowDistance))
    {
        // An obstacle 20 m ahead limits the car to 6 m/s, one 12 m ahead to zero.
        v = bMin(v, distance > kCreepDistance ? kCreepSpeed : 0.0f);
        colour = kOrange;
    }
    const int road = point != nullptr ? point->RoadIndex : -1;
    const int approach = GetApproachOfRoad(o, road);
    bool mustStop = true;
    // At a stop sign the car may not even ask to enter until it has stood at the line. In a
    // two-way stop this binds approach 1 alone; the other approach goes straight to MayEnter.
    if (!StopReached && o != nullptr &&
        ((o->Kind == INTERSECTION_2_WAY_STOP && approach == 1) || o->Kind == INTERSECTION_4_WAY_STOP))
        colour = kBlue;
    else if (approach >= 0 && MayEnter(o, approach))
    {
        TakeCrossing(o, road);
        mustStop = false;
    }
    else
        colour = kRed;
    if (mustStop)
    {
        const float s = DistanceToStopLine(info, own);
        // With a cruise speed of 15 m/s and no obstacle, the car keeps 15 at 40 m from the line
        // and creeps at 6 from 30 m on, so it rolls up to the line instead of halting short of it.
        v = s > kTrafficFollowDistance ? bMin(cruise, v) : bMin(v, kCreepSpeed);
        if (s < 0.0f)
        {
            v = bMin(v, 0.0f);
            // Takes effect from the next update, when the stop sign branch no longer applies and
            // MayEnter decides.
            if (car != nullptr && car->Body.speed < kStandingSpeed) StopReached = 1;
        }
    }
    else
    {
        // Leave to enter does not lift the limit for an obstacle: v still holds the lower speed
        // set above.
        v = bMin(cruise, v);
        colour = kGreen;
    }
    if (car != nullptr && colour != nullptr) car->SetDebugColour(colour, true);
    BuildFromInfoChoice(info);
    TargetSpeed = v;
    HoldTime = 0.0f;
    ThirdValue = 1.0f;
    UseRouteSpeed = 0;
    Go = 1;
    CatchUpAllowed = 0;
    return true;
}

void AIActionObeyTrafficIntersections::OnEnd(DrivingInformation *info)
{
    if (info != nullptr && info->Owner != nullptr) info->Owner->SetDebugColour(kNoColour, false);
    AIAction::OnEnd(info);
}

// Also keeps the state Update needs. When the intersection ahead changes, the earlier stop no
// longer counts and a new value is drawn, so each stop sign needs its own stop.
bool AIActionObeyTrafficIntersections::IsComplete(DrivingInformation *info)
{
    const FuturePoints &points = info->Points;
    const int i = points.FirstIntersectionIndex;
    if (i < 0 || points.GetPoint(i) == nullptr) return true;
    TrafficIntersection *ahead = GetSegmentIntersection(points.GetSegment(i));
    if (ahead != Intersection)
    {
        Intersection = ahead;
        StopReached = 0;
        IntersectionValue = DrawIntersectionValue(info, ahead);
    }
    return false;
}

AIActionPickRouteToAvoidAnimation::AIActionPickRouteToAvoidAnimation(int priority, float timeLimit)
    : AIAction(AI_ACTION_PICK_ROUTE_TO_AVOID_ANIMATION, priority, timeLimit), CrossingAhead(0)
{
}

void AIActionPickRouteToAvoidAnimation::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionPickRouteToAvoidAnimation");
    AIAction::DoSnapshot(stream);
    stream->Value8(&CrossingAhead);
    stream->EndBlock();
}

// Follows the line already chosen and sets no speed fields of its own.
bool AIActionPickRouteToAvoidAnimation::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
}

void AIActionPickRouteToAvoidAnimation::OnEnd(DrivingInformation *info)
{
    if (AICarController *c = GetAIController(info != nullptr ? info->Owner : nullptr)) c->ClearAnimationRecord();
    AIAction::OnEnd(info);
}

// The difference is taken round the loop, so it holds across the start of the track too; a
// negative one means the point is behind the car. Without a controller or a held point the action
// ends at once.
bool AIActionPickRouteToAvoidAnimation::IsComplete(DrivingInformation *info)
{
    const Car *car = info->Owner;
    const AICarController *c = GetAIController(car);
    float point = 0.0f;
    if (c == nullptr || !c->GetAnimationPoint(&point)) return true;
    return TheTrackPathManager.LoopDistanceDelta(point, car->RoadPosition.Distance) < 0.0f;
}

AIActionNudgeAvoidable::AIActionNudgeAvoidable(int priority, float timeLimit, Avoidable *target)
    : AIAction(AI_ACTION_NUDGE_AVOIDABLE, priority, timeLimit)
{
    // This Target is the class's own pointer to the other car and hides the inherited drive target
    // that the other actions fill.
    Target.Set(target);
}

void AIActionNudgeAvoidable::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionNudgeAvoidable");
    SnapshotSafePointer(stream, &Target);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

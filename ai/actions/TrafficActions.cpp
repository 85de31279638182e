#include "ai/actions/TrafficActions.h"

#include "ai/actions/ClearPath.h"
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/actions/RacingActions.h"
#include "ai/actions/RecoveryActions.h"
#include "ai/controllers/AICarController.h"
#include "ai/goals/AIGoal.h"
#include "ai/traffic/CrossTrafficEmitter.h"
#include "ai/traffic/IntersectionDecisions.h"
#include "ai/traffic/TrafficIntersection.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "control/CarDriver.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"

static const float kThreatHorizon = 3.0f;
// How long after the predicted contact an avoidance lasts.
static const float kAvoidAfterContact = 2.0f;
static const float kTrafficFollowDistance = 30.0f;
// A traffic threat this close behind (metres) keeps the avoidance going.
static const float kThreatBehind = 10.0f;
// Below this speed (25 mph) a jump beside the threat checks the room there.
static const float kRoomCheckSpeed = 11.175682f;
// Pressing on past a racer: it must stay this far clear, and the car keeps at least this speed.
static const float kPressOnGap = 3.0f;
static const float kPressOnSpeed = 20.0f;
static const float kNoColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};



void SnapshotIntersectionRef(SnapshotStream *stream, TrafficIntersection **intersection)
{
    int32_t index = GetTrafficIntersectionIndex(*intersection);
    const int before = stream->Position;
    stream->Value32(&index);
    if (stream->IsReading() && stream->Position == before + 4) *intersection = GetTrafficIntersection(index);
}

void SnapshotEmitterRef(SnapshotStream *stream, const CrossTrafficEmitter **emitter)
{
    int32_t id = *emitter != nullptr ? (*emitter)->RoadId : -1;
    const int before = stream->Position;
    stream->Value32(&id);
    if (!stream->IsReading() || stream->Position != before + 4) return;
    *emitter = nullptr;
    for (int i = 0; id >= 0 && i < GetCrossTrafficEmitterCount() && *emitter == nullptr; i++)
        if (GetCrossTrafficEmitter(i)->RoadId == id) *emitter = GetCrossTrafficEmitter(i);
}

AIActionAvoidAvoidable::AIActionAvoidAvoidable(int priority, float timeLimit, Avoidable *threat, float avoidTime,
                                               float contactTime)
    : AIAction(AI_ACTION_AVOID_AVOIDABLE, priority, timeLimit), ContactTime(contactTime), Emitter(nullptr),
      AvoidTime(avoidTime), StartStamp(gWorldTime.Ticks4000), EndTime(contactTime + kAvoidAfterContact)
{
    Threat.Set(threat);
}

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
    const float y = info.GetGap(threat);
    if (bAbs(contactTime) <= 0.001f) return y > 0.0f;
    const float k = RelativeAcceleration(threat.GetAvoidable(), info.Owner);
    const float t = contactTime;
    return (k * t * 0.5f + threat.Along) * t + y > kPressOnGap;
}

bool AIActionAvoidAvoidable::Update(DrivingInformation *info)
{
    Go = 1;
    CatchUpAllowed = 1;
    Car *car = info->Owner;
    const NearbyCar *threat = info->GetEntryOf(Threat.Get());
    const int mode = RouteModeOf(car);
    enum { PLAIN, PRESS_ON, HOLD_BACK } decision = PLAIN;
    if (threat == nullptr || car == nullptr || (!TrackSkipsStartHold() && IsRacerHeldAtStart(car)))
        BuildFromInfoChoice(info);
    else
    {
        const bool leftFirst = threat->Sideways > 0.0f;
        const bool checkRoom = car->Body.speed < kRoomCheckSpeed;
        const Avoidable *a = threat->GetAvoidable();
        if (!SearchClearPath(mode, &info->Choice, &Target, info, kThreatHorizon, leftFirst, checkRoom) &&
            a != nullptr && !a->IsOwnerFadingIn() && !a->IsTrafficCar())
            decision = AvoidPressesOn(*threat, *info, ContactTime) ? PRESS_ON : HOLD_BACK;
    }
    const RaceParameters &race = TheRaceParameters;
    if (decision == PRESS_ON && !race.IsDriftRace() && !race.IsSpecialRace())
    {
        UseRouteSpeed = 0;
        HoldTime = ContactTime;
        ThirdValue = 2.0f;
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
            TargetSpeed = bMin(TargetSpeed, 2.0f * CruiseSpeedOf(car));
        }
        UseRouteSpeed = 0;
        ThirdValue = 0.0f;
        DecideNitrous(this, info);
        if (car != nullptr) car->SetDebugColour(kNoColour, false);
    }
    else
    {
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

bool AIActionAvoidAvoidable::IsComplete(DrivingInformation *info)
{
    const NearbyCar *threat = info->GetEntryOf(Threat.Get());
    if (threat == nullptr) return true;
    float t = NO_OBSTACLE;
    const DriveTarget *followed = FollowedTarget(info->Owner);
    Avoidable *r = followed != nullptr ? FindFirstContact(info, *followed, kThreatHorizon, &t) : nullptr;
    auto retarget = [&]() {
        if (r == nullptr) return;
        Threat.Set(r);
        ContactTime = t;
    };
    if (TheRaceParameters.IsDragRace())
    {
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
    if (GetWorldStampAge(StartStamp) >= EndTime) return true;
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

void AIActionAvoidAvoidableAsTraffic::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionAvoidAvoidableAsTraffic");
    AIAction::DoSnapshot(stream);
    SnapshotSafePointer(stream, &Threat);
    stream->Value32(&ContactTime);
    stream->Value32(&FollowDistance);
    stream->EndBlock();
}

bool AIActionAvoidAvoidableAsTraffic::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
}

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

bool AIActionDriveTrafficLane::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
}

AIActionObeyTrafficIntersections::AIActionObeyTrafficIntersections(int priority, float timeLimit,
                                                                   TrafficIntersection *intersection)
    : AIAction(AI_ACTION_OBEY_TRAFFIC_INTERSECTIONS, priority, timeLimit), Intersection(intersection), StopReached(0),
      IntersectionValue(0)
{
}

void AIActionObeyTrafficIntersections::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionObeyTrafficIntersections");
    stream->Value8(&StopReached);
    stream->Value32(&IntersectionValue);
    SnapshotIntersectionRef(stream, &Intersection);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

bool AIActionObeyTrafficIntersections::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
}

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

bool AIActionPickRouteToAvoidAnimation::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
}

void AIActionPickRouteToAvoidAnimation::OnEnd(DrivingInformation *info)
{
    if (AICarController *c = GetAIController(info != nullptr ? info->Owner : nullptr)) c->ClearAnimationRecord();
    AIAction::OnEnd(info);
}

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
    Target.Set(target);
}

void AIActionNudgeAvoidable::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionNudgeAvoidable");
    SnapshotSafePointer(stream, &Target);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

#include "ai/actions/TrafficActions.h"

#include "ai/actions/ClearPath.h"
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/actions/RacingActions.h"
#include "ai/controllers/AICarController.h"
#include "ai/traffic/CrossTrafficEmitter.h"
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

// The traffic intersection at the first intersection point of the car's route, null when none.
static TrafficIntersection *IntersectionAhead(const DrivingInformation &info)
{
    const FuturePoints &points = info.Points;
    const int i = points.FirstIntersectionIndex;
    return i >= 0 ? GetSegmentIntersection(points.GetSegment(i)) : nullptr;
}

bool IsThreat(const Avoidable *other, const DrivingInformation &info)
{
    if (other == nullptr) return false;
    if (!other->IsTrafficCar() || info.Points.FirstIntersectionIndex < 0) return true;
    const Car *car = info.Owner;
    if (car == nullptr || car->GetDriverKind() != DRIVER_KIND_TRAFFIC) return false;
    const TrafficIntersection *at = IntersectionAhead(info);
    if (at == nullptr) return true;
    const IncomingTrafficCar *own = at->GetIncoming(car->CarId);
    const IncomingTrafficCar *theirs = at->GetIncoming(other->Owner->CarId);
    const bool ownIn = own != nullptr && own->Active && own->TimeToArrive >= 0.0f;
    const bool theirsIn = theirs != nullptr && theirs->Active && theirs->TimeToArrive >= 0.0f;
    return !(ownIn && theirsIn && own->Approach != theirs->Approach);
}

// Every draw lands in [0, 1), above both bounds, so the value is always 1;
// the draw itself still advances the world's numbers.
int DrawIntersectionValue()
{
    const float r = TheWorld != nullptr ? TheWorld->RandomFloat(1.0f) : 0.0f;
    const float threshold = -1.0f;
    if (r < -1.0f) return 2;
    if (r < threshold) return 3;
    return 1;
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

bool AIActionAvoidAvoidable::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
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
        if (r == nullptr || !IsThreat(r, *info)) return true;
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
    const bool threatening = IsThreat(o, *info);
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
        IntersectionValue = DrawIntersectionValue();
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

/*
 * Sets up a racer, gives it a driver, places it on the road and supplies its actions. The driver
 * is chosen once, at construction, from the race parameters, unless a derived controller passes
 * its own; either way it is deleted here. A start needs a road segment before a lane can be found,
 * so the lane search looks for the segment first if there is none. Chance rolls and action
 * creation serve the AI step later on.
 */
#include "ai/controllers/RaceCarController.h"

#include "ai/AITuning.h"
#include "ai/actions/RacingActions.h"
#include "ai/actions/TrafficActions.h"
#include "ai/drivers/DriftDriver.h"
#include "ai/goals/AIGoal.h"
#include "ai/goals/GoalDecisions.h"
#include "base/WorldTime.h"
#include "ai/route/NearestRoadSegment.h"
#include "ai/drivers/PsychoDriver.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "base/SnapshotStream.h"
#include "base/bMath.h"
#include "race/rules/RaceParameters.h"
#include "world/roads/RoadNetwork.h"

// The road-position searches of a racer's start: segments whose extent holds
// the car (and the route-distance metric) first, then the metric alone.
static const uint32_t kStartSearchHolding = 1088;
static const uint32_t kStartSearchAny = 1024;
static const float kRouteSearchRadius = 100000000.0f;
// The traffic lanes of a segment: lines 2 to 5; the drag strip uses the first two.
static const int kFirstLane = 2;
static const int kLaneCount = 4;

bool RacerUsesAIDriver()
{
    // The drift driver is used only in a drift race that is not also a drag race.
    const RaceParameters &race = TheRaceParameters;
    return race.IsDragRace() || !race.IsDriftRace();
}

static CarDriver *MakeRacerDriver(Car *owner)
{
    if (RacerUsesAIDriver()) return new PsychoDriver(owner);
    return new DriftDriver(owner);
}

RaceCarController::RaceCarController(Car *owner) : RaceCarController(owner, MakeRacerDriver(owner))
{
}

RaceCarController::RaceCarController(Car *owner, CarDriver *driver)
    : AICarController(owner, driver), VeryStuckAverage(5)
{
    // Matches the sampling period in Update, so the first sample comes after 1.5 s.
    VeryStuckTimer.SetTime(1.5f);
}

RaceCarController::~RaceCarController()
{
    delete Driver;
    // Base destructors run after this one and must not find a dangling pointer.
    Driver = nullptr;
}

void RaceCarController::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("RaceCarController");
    AICarController::DoSnapshot(stream);
    World::SnapshotCarRef(stream, &RememberedCar);
    stream->Value32(&RememberedStamp);
    stream->Value32(&VeryStuckTimer.Ticks);
    AverageCompress16::Serialize(stream, &VeryStuckAverage);
    stream->Value32(&NitrousStartStamp);
    stream->Value32(&NitrousStopStamp);
    stream->Value32(&StraightRoadStamp);
    stream->EndBlock();
}

// A car the chance failed on is let be this long (s).
static const float kRememberCar = 1.0f;
static const int kChanceField = 0;

bool RaceCarController::RollChance(Car *other)
{
    // Only one car is remembered, and for 1 s. Without this memory a caller asking on every step
    // would roll again each time and soon succeed whatever the chance.
    if (RememberedCar != nullptr && GetWorldStampAge(RememberedStamp) > kRememberCar) RememberedCar = nullptr;
    if (other != nullptr && other == RememberedCar) return false;
    float chance = 0.0f;
    GetAISkillField(bMax(GetSkill(), 0), kChanceField, &chance);
    if (AIRandomFloat(1.0f) < chance) return true;
    // A failure on a second car replaces the first, which may then be rolled again at once; a
    // failed roll with a null car empties the memory.
    RememberedCar = other;
    RememberedStamp = gWorldTime.Ticks4000;
    return false;
}

void RaceCarController::CreateAction(AIAction **out, int type)
{
    if (type == AI_ACTION_JUST_DRIVE)
        *out = new AIActionJustDrive(0, AI_PLAN_NO_TIME_LIMIT);
    else if (type == AI_ACTION_CHOOSE && Goal != nullptr)
    {
        AIAction *current = CurrentAction;
        // An action that has ended counts as none, so the goal is then given the type
        // AI_ACTION_CHOOSE and priority -1 to compare against.
        const bool running = current != nullptr && !current->HasEnded();
        *out = Goal->ChooseAction(&DrivingInfo, running ? current->Type : AI_ACTION_CHOOSE,
                                  running ? current->Priority : -1);
    }
    else if (type == AI_ACTION_CHOOSE)
        *out = new AIActionDriveTrafficLane(0, AI_PLAN_NO_TIME_LIMIT);
    else if ((*out = CreateBlankAction(type)) != nullptr)
    {
        (*out)->HasTimeLimit = 0;
        (*out)->TimeLimit = AI_PLAN_NO_TIME_LIMIT;
    }
}

void RaceCarController::ResolveRoadPosition()
{
    // Each wider search runs only if the one before found nothing. The result replaces the current
    // segment even when it is null, so callers must test it.
    const float distance = Owner->RoadPosition.Distance;
    RoadSegment *segment = FindNearestRoadSegment(Owner, kStartSearchHolding, distance);
    if (segment == nullptr) segment = FindNearestRoadSegment(Owner, NEAREST_CONTAINING, distance);
    if (segment == nullptr) segment = FindNearestRoadSegment(Owner, kStartSearchAny, distance);
    CurrentSegment = segment;
}

bool RaceCarController::StartOnRoute(int route)
{
    const Road *road = TheRoadNetwork.GetRoad(route);
    // The failure returns come before the first assignment, so a refused route leaves the
    // controller's state as it was.
    if (road == nullptr || !road->IsEnabled()) return false;
    RoadSegment *segment = road->FindNearestSegment(Owner->Body.position, kRouteSearchRadius, 0, nullptr);
    if (segment == nullptr) return false;
    CurrentSegment = segment;
    const bVector2 d = segment->GetDirection();
    const bVector3 f = Owner->GetForwardVector();
    // The sign of the dot product on the ground plane gives the direction: a segment along (0, 1)
    // and a car facing (0.6, -0.8) give -0.8, hence 0. A car square to the road counts as 1.
    TravelDirection = d.x * f.x + d.y * f.y >= 0.0f ? 1 : 0;
    Restart();
    SetLane(GetNearestSegmentLane(segment, Owner->Body.position, kFirstLane, kLaneCount));
    return true;
}

void RaceCarController::FindStartLane(bool dragLanes)
{
    if (CurrentSegment == nullptr) ResolveRoadPosition();
    if (CurrentSegment == nullptr)
    {
        SetLane(-1);
        return;
    }
    // Drag lanes are limited to 2 and 3, other races use 2 to 5.
    SetLane(GetNearestSegmentLane(CurrentSegment, Owner->Body.position, kFirstLane, dragLanes ? 2 : kLaneCount));
}

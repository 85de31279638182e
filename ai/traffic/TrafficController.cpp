/*
 * Drives one traffic car: Update checks contacts at each step and, when the car's turn to think
 * comes, rebuilds the route information, reports the car to the intersection ahead and lets the
 * goal choose an action whose target goes to the driver. Stopped, Parked and Finished cut this
 * path short, and Restart clears the way for a new run. The controller owns its driver and its
 * current action. Its emitter is held as an index into the shared table, whose car counts
 * BindEmitter keeps in step.
 */
#include "ai/traffic/TrafficController.h"

#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/actions/RecoveryActions.h"
#include "ai/actions/TrafficActions.h"
#include "ai/drivers/PsychoDriver.h"
#include "ai/goals/AIGoal.h"
#include "ai/goals/GoalDecisions.h"
#include "ai/route/FuturePoint.h"
#include "ai/route/PathMarkers.h"
#include "ai/traffic/CrossTrafficEmitter.h"
#include "ai/traffic/TrafficCars.h"
#include "ai/traffic/TrafficIntersection.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "physics/movers/BeltMover.h"
#include "race/rules/Race.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/roads/RoadNetwork.h"

// Thinks of cars outside the round-robin are spread over this long by slot.
static const float kThinkSpread = 0.2f / 22.0f;
static const float kThinkPeriod = 0.2f;
// A contact harder than this stops a traffic car.
static const float kContactStop = 30.0f;
// A car slower than this whose driver wants more is stuck.
static const float kStuckSpeed = 1.0f;
// A road end reached within this long stops the car at once.
static const float kDeadEndTime = 1.0f;
static const float kDeadEndMinSpeed = 0.1f;
static const float kNoArrival = 99999.0f;

TrafficController::TrafficController(Car *owner) : AICarController(owner, new PsychoDriver(owner))
{
    RequestedActionType = AI_ACTION_CHOOSE;
    // Slot 11 starts at -0.1 s. The first think adds 0.2 s, so its next one falls about 0.1 s
    // before that of slot 0, and the cars do not all think in the same step.
    ThinkTimer = owner != nullptr ? -(float)owner->Slot * kThinkSpread : 0.0f;
}

TrafficController::~TrafficController()
{
    // Gives the emitter its place back; otherwise its count would keep a car that is gone.
    BindEmitter(-1);
    delete Driver;
    // The base destructor runs after this one and must not find a dangling pointer.
    Driver = nullptr;
}

TrafficController *GetTrafficController(const Car *car)
{
    if (car == nullptr || car->Controller == nullptr || car->ControllerKind != CONTROLLER_KIND_TRAFFIC) return nullptr;
    return static_cast<TrafficController *>(car->Controller);
}

// The old emitter is released before the new one is counted, so binding the same one again leaves
// its count unchanged (2, 1, 2). A number outside the table unbinds the car.
void TrafficController::BindEmitter(int emitter)
{
    CrossTrafficEmitter *old = GetCrossTrafficEmitter(Emitter);
    if (old != nullptr && old->CarCount > 0) old->CarCount--;
    CrossTrafficEmitter *e = GetCrossTrafficEmitter(emitter);
    if (e != nullptr) e->CarCount++;
    Emitter = (int16_t)(e != nullptr ? emitter : -1);
}

const CrossTrafficEmitter *TrafficController::GetEmitter() const
{
    return GetCrossTrafficEmitter(Emitter);
}

void TrafficController::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("TrafficController");
    stream->Value8(&PassedIntersection);
    stream->Value8(&Finished);
    stream->Value8(&Parked);
    stream->Value8(&Skill);
    stream->Value32(&SpeedLimit);
    stream->Value32(&Spare);
    // The emitter travels as its id; an id not in the table reads none. The
    // emitters' counts travel in their own blocks.
    const CrossTrafficEmitter *e = GetEmitter();
    SnapshotEmitterRef(stream, &e);
    if (stream->IsReading())
    {
        // Set directly and not through BindEmitter, which would change counts that are restored
        // elsewhere. The pointer read from the stream is turned back into its index by a search of
        // the table.
        Emitter = -1;
        for (int i = 0; e != nullptr && i < GetCrossTrafficEmitterCount(); i++)
            if (GetCrossTrafficEmitter(i) == e) Emitter = (int16_t)i;
    }
    stream->Value8(&NeedsPlacement);
    stream->Value32(&PlacementStamp);
    AICarController::DoSnapshot(stream);
    stream->EndBlock();
}

void TrafficController::OnWorldGeometryChanged(bool present)
{
    AICarController::OnWorldGeometryChanged(present);
    if (present && !Parked) Owner->SetMover(Owner->ChooseMoverKind());
}

void TrafficController::OnRaceStateChanged(int newState, int)
{
    // Other stages leave the driver and the mover as they are.
    if (newState != RACE_STAGE_COUNTDOWN && newState != RACE_STAGE_RACING) return;
    if (Driver != nullptr) Driver->SetHeld(false);
    if (!Parked && Owner->InSection) Owner->SetMover(MOVER_KIND_TRAFFIC);
}

void TrafficController::ChooseMover(Car *, bool)
{
    if (Owner->InSection && !Parked && Owner->MoverKind != MOVER_KIND_MELLOW) Owner->SetMover(MOVER_KIND_MELLOW);
}

bool TrafficController::UsesAlternateRoads()
{
    return Goal != nullptr && Goal->IsAmbientTraffic();
}

// The roads the car looks for its segment on: its emitter's road alone, else
// the alternate road list or the whole road table.
int TrafficController::GetCandidateRoadCount()
{
    // The count and GetCandidateRoad must follow the same choice: with an emitter there is one
    // candidate, and the index is ignored.
    if (GetEmitter() != nullptr) return 1;
    return UsesAlternateRoads() ? TheRoadNetwork.GetAlternateRoadCount() : ROAD_TABLE_SIZE;
}

int TrafficController::GetCandidateRoad(int index)
{
    const CrossTrafficEmitter *e = GetEmitter();
    if (e != nullptr) return e->RoadId >= 0 ? e->RoadId : -1;
    return UsesAlternateRoads() ? TheRoadNetwork.GetAlternateRoad(index) : index;
}

float TrafficController::GetSpeedLimit()
{
    return SpeedLimit < TRAFFIC_CONTROLLER_SPEED_LIMIT ? SpeedLimit : TRAFFIC_CONTROLLER_SPEED_LIMIT;
}

void TrafficController::UpdateCatchUp()
{
    // Traffic gets no catch-up help, so the scale is held at 1. The link may be unset and is
    // tested first.
    if (TheCarControllerLinks.SetCatchUpScale != nullptr) TheCarControllerLinks.SetCatchUpScale(Owner, 1.0f);
    LastCatchUpScale = 1.0f;
}

void TrafficController::CreateDefaultGoal()
{
    SetGoal(AI_GOAL_BE_TRAFFIC_CAR);
}

void TrafficController::OnOffRoad()
{
    if (UsesAlternateRoads()) StopCar();
}

bool TrafficController::IsEventOld()
{
    return IsEventOlderThan(2.0f);
}

// Traffic cars take turns by frame: n cars share a cycle of 2n frames, in which odd frames each
// belong to one car and even ones to none. With n = 3, frame 11 gives b = 5 and index 2, the third
// traffic car, while frame 10 gives b = 4 and nobody thinks. Cars of other driver kinds go by
// their own timer.
bool TrafficController::IsTrafficThinkDue() const
{
    if (Owner->GetDriverKind() != DRIVER_KIND_TRAFFIC) return ThinkTimer <= 0.0f;
    const World *w = TheWorld;
    if (w == nullptr) return false;
    const int n = w->CarCount - w->RacerCount;
    if (n <= 0) return false;
    // The second remainder keeps b within 0 to 2n - 1 even for a negative counter.
    const int b = ((gWorldTime.FrameCounter % (2 * n)) + 2 * n) % (2 * n);
    if ((b & 1) == 0) return false;
    const int index = (b - 1) / 2;
    return w->RacerCount + index < w->CarCount && w->Cars[w->RacerCount + index] == Owner;
}

// Whether every contact of the car is with a human's car: such a stop lasts
// only while the contact does (the player may be gone the next moment); a
// stop against a computer's car or a wall is for good.
static bool OnlyTouchesHumans(const Car *car)
{
    bool any = false;
    for (int n = 0; Collision *c = GetCarContact(car, n); n++)
    {
        Car *a = nullptr, *b = nullptr;
        // For a contact that is not between cars a and b stay null, so other is null and the
        // answer is false.
        if (c->IsCarToCar()) c->GetCars(&a, &b);
        const Car *other = a == car ? b : a;
        if (other == nullptr || !other->IsHuman()) return false;
        any = true;
    }
    return any;
}

// Returns true when it has stopped the car, which ends the step in Update. The contacts are judged
// before StopCar, and Stopped is written after it so that the held reason is the one that stands.
bool TrafficController::CheckContacts()
{
    int contacts = 0;
    // When no contact is hard enough the loop runs to its end, and contacts then holds their
    // number for the test below.
    for (Collision *c = GetCarContact(Owner, 0); c != nullptr; c = GetCarContact(Owner, ++contacts))
        if (c->ImpulseSumLength > kContactStop)
        {
            const bool held = OnlyTouchesHumans(Owner);
            StopCar();
            if (held) Stopped = AI_STOP_HELD_BY_CONTACT;
            return true;
        }
    // Held against something: in contact, it cannot go as fast as its driver
    // wants. A car that moves off from rest with nothing touching it is not
    // held, or no car could start again after a stop line.
    if (contacts > 0 && Owner->Body.speed < kStuckSpeed && Driver != nullptr && Driver->GetTargetSpeed() > kStuckSpeed)
    {
        const bool held = OnlyTouchesHumans(Owner);
        StopCar();
        if (held) Stopped = AI_STOP_HELD_BY_CONTACT;
        return true;
    }
    return false;
}

// A road end at the far end of a segment travelled in a direction.
static bool EndsInRoadEnd(const RoadSegment *segment, bool forward)
{
    if (segment == nullptr) return false;
    for (int i = 0; i < segment->GetLinkCount(); i++)
    {
        const RoadLink *link = segment->GetLink(i);
        // Keeps the links at the end being driven towards: those with the direction bit clear when
        // going forward, those with it set when going backward.
        if (link == nullptr || ((link->Flags & LINK_DIRECTION) != 0) == forward) continue;
        if (GetLinkOtherType(link) == LINK_REVERSED) return true;
    }
    return false;
}

bool TrafficController::DeadEndAhead() const
{
    const NearbyCar *own = DrivingInfo.GetOwnEntry();
    const FuturePoints &points = DrivingInfo.Points;
    const int last = points.GetCount() - 1;
    if (last < 0 || !EndsInRoadEnd(points.GetSegment(last), !points.IsReversed(last))) return false;
    const float from = own != nullptr ? own->RouteDistance : points.GetPoint(0)->RouteDistance;
    const float d = points.GetPoint(last)->RouteDistance - from;
    // 12 m at 15 m/s is 0.8 s and stops the car; at 10 m/s it is 1.2 s and does not. The lowest
    // speed of 0.1 avoids a division by zero at rest, and a car past the last point has a negative
    // time and stops too.
    return d / bMax(Owner->Body.speed, kDeadEndMinSpeed) < kDeadEndTime;
}

void TrafficController::ReportIntersectionAhead(const NearbyCar *own)
{
    const FuturePoints &points = DrivingInfo.Points;
    const FuturePoint *p = points.GetPoint(points.FirstIntersectionIndex);
    if (p == nullptr) return;
    const RoadSegment *segment = points.GetSegment(points.FirstIntersectionIndex);
    TrafficIntersection *o = GetSegmentIntersection(segment);
    if (o == nullptr) return;
    const float from = own != nullptr ? own->RouteDistance : points.GetPoint(0)->RouteDistance;
    const float d = p->RouteDistance - from;
    const float speed = Owner->Body.speed;
    // 30 m at 10 m/s gives 3 s. A standing car gets a very long time, so it does not look about to
    // arrive.
    float time = speed > 0.001f ? d / speed : kNoArrival;
    // At or past the point the car counts as there; written this way the test catches a NaN as
    // well.
    if (!(d > 0.0f)) time = 0.0f;
    o->Register(Owner->CarId, Owner->GetDriverKind(), segment->GetRoadId(), d, time);
}

void TrafficController::UpdatePassedIntersection(const NearbyCar *)
{
    const CrossTrafficEmitter *e = GetEmitter();
    if (e == nullptr || CurrentSegment == nullptr || CurrentSegment->GetRoadId() != e->RoadId) return;
    const Road *road = CurrentSegment->GetRoad();
    const int at = CurrentSegment->GetIndexInRoad();
    if (road == nullptr || at < 0) return;
    const int start = e->SideSegments[0], end = e->SideSegments[1];
    // Going forward, the flag is set beyond side 1's segment, or on the road's last segment when
    // there is none: of 10 segments the limit is 8, so index 9 sets it. Going backward it is set
    // below side 0's segment, and at index 0 in any case. It is not cleared here, but in Restart.
    if (TravelDirection)
    {
        const int limit = end >= 0 ? end : road->GetSegmentCount() - 2;
        if (at > limit) PassedIntersection = 1;
    }
    else if (at < bMax((int)start, 1))
        PassedIntersection = 1;
}

void TrafficController::RefreshAction()
{
    AIAction *a = CurrentAction;
    if (a == nullptr) return;
    a->Update(&DrivingInfo);
    ShowPathMarkers(Owner->CarId, &DrivingInfo.Points, &Driver->Target, 0);
    if (Goal != nullptr) Goal->CommandSpeed(&DrivingInfo);
    // The action is updated and the goal has commanded its speed before the target goes to the
    // driver; a belt mover's spline is rebuilt after that.
    Driver->SetDriveTarget(a->Target);
    if (Owner->MoverKind == MOVER_KIND_BELT && Owner->Mover != nullptr)
        static_cast<BeltMover *>(Owner->Mover)->RebuildSpline();
    RestartTarget(&a->Target, Owner, 0.0f);
}

// Takes ownership of the candidate. The old action is told of its end before it is deleted, and a
// null candidate leaves it in place.
void TrafficController::TakeAction(AIAction *candidate)
{
    if (candidate == nullptr) return;
    if (CurrentAction != nullptr)
    {
        CurrentAction->OnEnd(&DrivingInfo);
        delete CurrentAction;
    }
    CurrentAction = candidate;
    const int type = candidate->Type;
    // These actions swap the traffic mover for the mellow one; a car on some other mover keeps it.
    if ((type == AI_ACTION_AVOID_AVOIDABLE || type == AI_ACTION_AVOID_AS_TRAFFIC || type == AI_ACTION_PULL_OVER) &&
        Owner->MoverKind == MOVER_KIND_TRAFFIC)
        Owner->SetMover(MOVER_KIND_MELLOW);
}

void TrafficController::ChooseTrafficAction()
{
    if (Goal == nullptr) CreateDefaultGoal();
    if (Goal == nullptr) return;
    AIAction *candidate = nullptr;
    if (CurrentAction != nullptr)
    {
        CurrentAction->CheckStatus(&DrivingInfo);
        const bool ended = CurrentAction->HasEnded();
        // An ended action is presented with priority -1, so it does not stand in the way of a new
        // one. A running one gives way just to a higher priority: against 5, a candidate of 5 is
        // deleted and one of 6 takes over.
        candidate = Goal->ChooseAction(&DrivingInfo, ended ? AI_ACTION_CHOOSE : CurrentAction->Type,
                                       ended ? -1 : CurrentAction->Priority);
        if (candidate != nullptr && !ended && CurrentAction->Priority >= candidate->Priority)
        {
            delete candidate;
            candidate = nullptr;
        }
    }
    else
        candidate = Goal->CreateDefaultAction();
    if (candidate != nullptr) TakeAction(candidate);
    // Runs without a new candidate too, so the action kept still gets fresh route information.
    RefreshAction();
}

void TrafficController::Update(float dt)
{
    if (!AreTrafficCarsRunning() || Parked) return;
    // Comes before the turn is checked, so a hard hit stops the car at once and not at its next
    // think.
    if (!Stopped && CheckContacts()) return;
    ThinkTimer -= dt;
    if (!IsTrafficThinkDue()) return;

    // Added and not assigned, so the remainder carries over and the spread between cars is kept.
    ThinkTimer += kThinkPeriod;
    ThinkStamp = gWorldTime.Ticks4000;
    // The old entry is withdrawn at each think and made anew by ReportIntersectionAhead, so a car
    // that stops or turns off does not go on blocking a crossing.
    LeaveTrafficIntersections(Owner->CarId);
    // A car held by a contact drives on once nothing touches it.
    if (Stopped == AI_STOP_HELD_BY_CONTACT && GetCarContact(Owner, 0) == nullptr) Stopped = 0;
    if (Stopped)
    {
        // The reason is put back after StopCar, or a car held by a contact could not be told from
        // one stopped for good at the next think.
        const uint8_t why = Stopped;
        StopCar();
        Stopped = why;
        FinishStep();
        return;
    }
    DropStaleDecisions();
    if (!UpdateDrivingInformation())
    {
        StopCar();
        FinishStep();
        return;
    }
    const NearbyCar *own = DrivingInfo.GetOwnEntry();
    if (DeadEndAhead())
    {
        StopCar();
        FinishStep();
        return;
    }
    ReportIntersectionAhead(own);

    const FuturePoints &points = DrivingInfo.Points;
    const float s = own != nullptr ? own->RouteDistance : points.GetPoint(0)->RouteDistance;
    // Counts the route points level with the car or beyond it; with one or none left before a road
    // end, the drive is over.
    int ahead = 0;
    for (int i = 0; i < points.GetCount(); i++)
        if (points.GetPoint(i)->RouteDistance >= s) ahead++;
    const int last = points.GetCount() - 1;
    const Road *lastRoad = points.GetSegment(last) != nullptr ? points.GetSegment(last)->GetRoad() : nullptr;
    if ((ahead <= 1 && EndsInRoadEnd(points.GetSegment(last), !points.IsReversed(last))) ||
        (lastRoad != nullptr && lastRoad->Kind == 1))
        Finished = 1;
    else
        UpdatePassedIntersection(own);

    // Finished stays set until Restart clears it.
    if (Finished)
    {
        Park();
        CommandStop();
        AimAhead();
        StopCar();
        FinishStep();
        return;
    }
    ChooseTrafficAction();
    FinishStep();
}

void TrafficController::Restart()
{
    Stopped = 0;
    // Takes the decisions out of use by clearing two bits; the rest of each word is kept.
    for (uint32_t &d : Decisions) d &= ~(uint32_t)(DECISION_IN_USE | DECISION_WRITTEN);
    DrivingInfo.Points.Clear();
    if (Driver != nullptr)
    {
        // An empty target keeps the driver from steering for a point of the previous run.
        DriveTarget empty;
        empty.Clear();
        Driver->SetDriveTarget(empty);
        Driver->ResetInputs23();
    }
    Unpark();
    PassedIntersection = 0;
    Finished = 0;
    if (CurrentAction != nullptr)
    {
        // The route points are already cleared here, so an action's OnEnd must cope with an empty
        // route.
        CurrentAction->OnEnd(&DrivingInfo);
        delete CurrentAction;
    }
    CurrentAction = new AIActionDriveTrafficLane(0, AI_PLAN_NO_TIME_LIMIT);
    // Refreshed at once, so the driver has a target before the car's next turn to think; without
    // route information the car stops instead.
    if (CurrentAction != nullptr && UpdateDrivingInformation())
        RefreshAction();
    else
        StopCar();
    FinishStep();
}

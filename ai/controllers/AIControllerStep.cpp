// The step that every computer racer runs: thinks at a limited rate, the
// route ahead and the nearby cars kept current, the action chosen and
// applied, and the mover picked by the car's distance to the viewers.
#include "ai/controllers/AICarController.h"

#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/DriveTargets.h"
#include "ai/goals/AIGoal.h"
#include "ai/route/FuturePoint.h"
#include "ai/route/NearestRoadSegment.h"
#include "ai/route/PathMarkers.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/movers/BeltMover.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "race/world/ResetZones.h"
#include "race/world/World.h"
#include "world/paths/TrackPathManager.h"
#include "world/paths/TrackPathRecords.h"
#include "world/roads/RoadNetwork.h"

// Thinks are spread over this long by the car's slot.
static const float kThinkSpread = 0.1f / 22.0f;
// Added to ThinkTimer at each think, which gives cars on the timer about ten thinks a second.
static const float kThinkPeriod = 0.1f;
// Racers taking turns think at most this often.
static const float kRacerThinkGap = 0.2f;
static const int kRacerTurns = 8;
static const int kDragRacerTurns = 4;
static const float kStuckCheck = 1.5f;
static const float kSettleTime = 2.0f;
static const float kFullPhysicsTime = 5.0f;
static const float kMinLookAhead = 125.0f;
// How far behind the route's first point the car may be and still follow it.
static const float kRouteSlack = 50.0f;
// The belt mover: never near a viewer, slow, or early in the race.
static const float kBeltViewerDistance = 120.0f;
static const float kBeltMinSpeed = 5.0f;
static const float kBeltRaceDelay = 30.0f;
static const int kBeltMinTargetPoints = 3;
// The speed jitter of a human's car under AI control.
static const float kJitterPeriod = 1.0f;
static const float kJitterRange = 0.2f;

AICarController::AICarController(Car *owner, CarDriver *driver)
    : NullController(owner, driver), DrivingInfo(owner), ProgressAverage(10)
{
    // The offset spreads the cars over one think period. Slot 11 starts at -0.05 s, so after its
    // first think it comes due about 0.05 s before a car in slot 0 created at the same time.
    ThinkTimer = owner != nullptr ? -(float)owner->Slot * kThinkSpread : 0.0f;
    StuckCheckTimer.SetTime(kStuckCheck);
    // Traffic cars keep a null pointer here, so the average must be tested before use, as
    // DoSnapshot does.
    if (owner == nullptr || owner->GetDriverKind() != DRIVER_KIND_TRAFFIC) DeltaLineSpeedAverage = new Average(5);
    RouteMark = owner != nullptr ? (int32_t)owner->RoadPosition.Distance : 0;
}

AICarController::~AICarController()
{
    // The goal and action are deleted without their OnRemove and OnEnd calls; ClearGoal is the way
    // to drop them with those calls.
    delete Goal;
    delete CurrentAction;
    delete DeltaLineSpeedAverage;
}

static Player *GetPlayer(int i)
{
    // An index out of range gives null, which lets SnapshotPlayerRef pass on a number read from a
    // stream without checking it.
    return i >= 0 && i < PLAYER_MAX ? gPlayers[i] : nullptr;
}

// A racer still racing: it has a racing record and no final place yet.
bool IsActiveRacer(const Car *car)
{
    return car != nullptr && car->Racing != nullptr && car->Racing->Place == 0;
}

// The belt mover lays its path again through the driver's target.
static void AimBeltMover(Car *car)
{
    // MoverKind tells which class Mover points to, so it is tested before the cast.
    if (car->MoverKind == MOVER_KIND_BELT && car->Mover != nullptr) static_cast<BeltMover *>(car->Mover)->RebuildSpline();
}

// The catch-up reference travels as its player number: one byte, 255 none.
static void SnapshotPlayerRef(SnapshotStream *stream, Player **player)
{
    int n = -1;
    for (int i = 0; *player != nullptr && i < PLAYER_MAX; i++)
        if (GetPlayer(i) == *player) n = i;
    uint8_t b = n >= 0 ? (uint8_t)n : 255;
    // The position is noted to tell afterwards whether the byte was really read.
    const int before = stream->Position;
    stream->Value8(&b);
    // The reference changes only if the stream moved on by one byte; otherwise the old one stays.
    // Read as a signed byte, 255 is -1 and gives null, while 1 gives player 1.
    if (stream->IsReading() && stream->Position == before + 1)
        *player = (int8_t)b >= 0 ? GetPlayer((int8_t)b) : nullptr;
}

void AICarController::DoSnapshot(SnapshotStream *stream)
{
    // Saving and loading run through these same calls, so their order is the format: adding,
    // dropping or moving one changes what earlier snapshots mean.
    stream->BeginBlock("AICarController");
    CarController::DoSnapshot(stream);
    DrivingInfo.DoSnapshot(stream);
    stream->Value32(&RequestedActionType);
    stream->Bytes(&PreviousRoad, 2, 4, true);
    stream->Value32(&ThinkTimer);
    stream->Value32(&ThinkStamp);
    SnapshotGoalPtr(stream, &Goal);
    SnapshotActionPtr(stream, &CurrentAction);
    stream->Value32(&SpeedOffset);
    stream->Value32(&SpeedOffsetStamp);
    stream->Value32(&CatchUpStamp);
    stream->Value32(&SettleTimer.Ticks);
    stream->Value32(&FullPhysicsTimer.Ticks);
    stream->Value32(&StuckCheckTimer.Ticks);
    AverageCompress16::Serialize(stream, &ProgressAverage);
    // Present only for controllers that have this average, so a snapshot must be read into a
    // controller built for the same sort of driver as the one that wrote it.
    if (DeltaLineSpeedAverage != nullptr) AverageCompress16::Serialize(stream, DeltaLineSpeedAverage);
    stream->Value32(&PullOverTime);
    SnapshotPlayerRef(stream, &CatchUpReference);
    stream->Value32(&RouteMark);
    stream->Value8(&CatchUpEnabled);
    stream->Value32(&NotedConnection);
    stream->Value32(&ConnectionTimer.Ticks);
    stream->Value32(&LastEventStamp);
    stream->Value32(&DragStartDelay);
    LastChoice.DoSnapshot(stream);
    stream->Value8(&Stopped);
    stream->Value32(&LastCatchUpScale);
    stream->Value32(&SpeedJitter);
    stream->Value32(&SpeedJitterStamp);
    stream->Value32(&ZeroStamp);
    stream->Value8(&ForceRebuild);
    stream->EndBlock();
}

void AICarController::AimAhead()
{
    if (Owner == nullptr || Driver == nullptr) return;
    const bVector3 f = Owner->GetForwardVector();
    // Only the horizontal part of the heading is scaled to 1 m: a forward vector with x 3 and y 4
    // has length 5 and aims 0.6 and 0.8 from the car. A car pointing straight up or down has
    // length 0 and aims along +x instead of dividing by zero.
    const float l = bSqrt(f.x * f.x + f.y * f.y);
    const float x = l > 0.0f ? f.x / l : 1.0f, y = l > 0.0f ? f.y / l : 0.0f;
    Driver->SetAimPoint(Owner->Body.position.x + x, Owner->Body.position.y + y);
}

void AICarController::CommandStop()
{
    if (Driver != nullptr) Driver->SetSpeedCommand(0.0f, 0.0f, 0.0f, true);
}

void AICarController::StopCar()
{
    AimAhead();
    CommandStop();
    // While this is set, each think in Update only renews the aim and the stop command and returns
    // before the goal or the action is looked at.
    Stopped = AI_STOP_COMMANDED;
}

void AICarController::Park()
{
    // The flag pairs each Suspend with one later Resume, however often Park or Unpark is called.
    if (Parked) return;
    if (Owner->CarBody != nullptr) Owner->CarBody->Suspend();
    Owner->SetMover(MOVER_KIND_NONE);
    Parked = 1;
}

void AICarController::Unpark()
{
    if (!Parked) return;
    // A mover is set here only when there is no body or Resume returns 0; in the other case this
    // routine leaves the mover alone.
    if (Owner->CarBody == nullptr || Owner->CarBody->Resume(false) == 0) Owner->SetMover(Owner->ChooseMoverKind());
    Parked = 0;
}

void AICarController::FinishStep()
{
    // Update comes through here on every way out, so neither the nearby table nor a forced rebuild
    // outlives the step, even one in which no action was updated.
    DrivingInfo.ClearNearby();
    ForceRebuild = 0;
}

void AICarController::Restart()
{
    ThinkTimer = -(float)Owner->Slot * kThinkSpread;
    if (Driver != nullptr) Driver->ResetInputs23();
    // Clears the in-use and written bits of each decision and leaves its other bits. Unlike
    // DropStaleDecisions, this also ends decisions marked DECISION_KEEP.
    for (uint32_t &d : Decisions) d &= ~(uint32_t)(DECISION_IN_USE | DECISION_WRITTEN);
    Stopped = 0;
    Finished = 0;
    RouteMark = (int32_t)Owner->RoadPosition.Distance;
}

void AICarController::SetPowerScale(float value)
{
    CarController::SetPowerScale(value);
    CatchUpEnabled = 0;
}

void AICarController::ResetPowerScale()
{
    CarController::ResetPowerScale();
    CatchUpEnabled = 1;
}

void AICarController::OnWorldGeometryChanged(bool present)
{
    // When the geometry comes back the body is resumed, except for a parked car, which waits for
    // Unpark. When it goes, a car on the physics or mellow mover changes to the belt, which can
    // drive without track.
    if (present)
    {
        if (!Parked && Owner->CarBody != nullptr) Owner->CarBody->Resume(false);
    }
    else if (Owner->MoverKind == MOVER_KIND_PHYSICS || Owner->MoverKind == MOVER_KIND_MELLOW)
        Owner->SetMover(MOVER_KIND_BELT);
}

void AICarController::ChooseMover(Car *other, bool force)
{
    // Set before the choice is made, so a car found on the belt is kept from returning to it for 2
    // s: CanUseBelt refuses while this timer is set, and Update takes the car off the belt once
    // there is track.
    if (Owner->MoverKind == MOVER_KIND_BELT) SettleTimer.SetTime(kSettleTime);
    int wanted = Owner->ChooseMoverKind();
    if ((other != nullptr && other->IsHuman()) || force)
    {
        FullPhysicsTimer.SetTime(kFullPhysicsTime);
        wanted = MOVER_KIND_PHYSICS;
    }
    // Tested last so that it overrules the rest: a car struck by a human's car still gets its
    // full-physics timer, but without a section under it the mover is the belt.
    if (!Owner->InSection) wanted = MOVER_KIND_BELT;
    if (wanted != Owner->MoverKind) Owner->SetMover(wanted);
}

// The index of a car among the world's computer racers (driver kind 2), -1 for none.
static int AIRacerIndex(const Car *car)
{
    if (TheWorld == nullptr) return -1;
    // Only computer racers are counted, which keeps the indices free of holes: in a list of human,
    // racer, traffic, racer the racers get 0 and 1. An index shifts when a racer ahead of it in
    // the list goes.
    int n = 0;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *c = TheWorld->Cars[i];
        if (c == nullptr || c->GetDriverKind() != DRIVER_KIND_RACER) continue;
        if (c == car) return n;
        n++;
    }
    return -1;
}

bool AICarController::IsThinkDue()
{
    const int kind = Owner->GetDriverKind();
    const int frame = gWorldTime.FrameCounter;
    const float since = GetWorldStampAge(ThinkStamp);
    // A negative age means the stamp lies ahead of the world clock. It counts as rested, or the
    // car would wait until the clock caught up.
    const bool rested = since < 0.0f || since >= kRacerThinkGap;
    if (kind == DRIVER_KIND_RACER)
    {
        const int n = TheRaceParameters.IsDragRace() && Owner->MoverKind != MOVER_KIND_BELT ? kDragRacerTurns
                                                                                           : kRacerTurns;
        const int index = AIRacerIndex(Owner);
        // The double modulo keeps the turn in 0..n-1 even for a negative frame: -3 with n 8 gives
        // 5. With 8 turns, index 3 is due at frames 3, 11 and 19, but at 60 frames a second these
        // are 0.13 s apart, so the 0.2 s gap lets it think at every second turn.
        return index >= 0 && index < n && index == ((frame % n) + n) % n && rested;
    }
    if (kind == DRIVER_KIND_HUMAN)
    {
        if (Owner->ControllerKind == CONTROLLER_KIND_DRAG) return true;
        return (Owner->CarId & 0xFFFF) == ((frame % 8) + 8) % 8 && rested;
    }
    // Drivers that are neither racers nor human go by the timer alone, with no turns and no least
    // gap.
    return ThinkTimer <= 0.0f;
}

void AICarController::ResnapRoadSegment(bool keepDirection)
{
    // The old segment is kept for the heading comparison below. CurrentSegment is emptied so that
    // it stays null if the search fails, which UpdateDrivingInformation tests; it also means
    // SetRoadSegment records -1 as the previous road.
    RoadSegment *old = CurrentSegment;
    CurrentSegment = nullptr;
    // The route points and link choices belong to the road being left, so they go before the
    // search.
    DrivingInfo.Points.Clear();
    ForgetLinkChoices();
    // A human's car keeps this value whatever its goal. For other cars the goal picks the class,
    // and a car without a goal is treated as racing.
    uint32_t flags = 0x400;
    if (!Owner->IsHuman())
    {
        if (Goal == nullptr || Goal->IsRacing() || Goal->IsCategory4())
            flags = 4;
        else if (Goal->IsTraffic())
            flags = 0x200;
        else
            flags = 0;
    }
    // The segment under the car first: of the classes asked, then of any
    // class (a segment whose class bits leave the car's class out still
    // holds the car better than one far off that lets it in); then the
    // nearest of the classes asked.
    const float distance = Owner->RoadPosition.Distance;
    RoadSegment *found = FindNearestRoadSegment(Owner, flags | NEAREST_CONTAINING, distance);
    if (found == nullptr) found = FindNearestRoadSegment(Owner, NEAREST_CONTAINING, distance);
    if (found == nullptr) found = FindNearestRoadSegment(Owner, flags, distance);
    if (found != nullptr) SetRoadSegment(found);
    // In mode 1 the racing line is set even if no segment was found. Otherwise the nearest lane is
    // taken, and a negative answer leaves the line unchanged.
    if (GetRoadSearchMode() == 1)
        SetLane(DRIVING_LINE_RACING);
    else if (found != nullptr)
    {
        const int lane = GetNearestSegmentLane(found, Owner->Body.position, DRIVING_LINE_FIRST_LANE, 4);
        if (lane >= 0) SetLane(lane);
    }
    NotedConnection = -1;
    const int kind = Owner->GetDriverKind();
    if (found != nullptr && (kind == DRIVER_KIND_HUMAN || kind == DRIVER_KIND_RACER))
    {
        const bVector2 d = found->GetDirection();
        // Below 1 m/s the velocity says little about where the car is heading, so its forward
        // vector stands in.
        bVector3 m = Owner->Body.speed >= 1.0f ? Owner->Body.velocity : Owner->GetForwardVector();
        if (old != nullptr)
        {
            bVector2 o = old->GetDirection();
            if (!TravelDirection) o = bVector2(-o.x, -o.y);
            const float l = bSqrt(m.x * m.x + m.y * m.y);
            // The old travel direction decides and the car's motion, at a tenth of the weight,
            // settles near right angles. Old direction (1, 0) with motion along +y gives (1, 0.1):
            // a new segment along (0, 1) scores 0.1 and is driven forwards, one along (-1, 0)
            // scores -1 and is driven in reverse. Very short motion is left out to avoid dividing
            // by almost zero.
            if (l > 0.1f) o = bVector2(o.x + m.x * 0.1f / l, o.y + m.y * 0.1f / l);
            TravelDirection = d.x * o.x + d.y * o.y > 0.0f ? 1 : 0;
        }
        else
            TravelDirection = d.x * m.x + d.y * m.y >= 0.0f ? 1 : 0;
    }
    // Despite its name, keepDirection only decides whether a failed search parks the car.
    // SetGoalPark deletes the goal and the action, so callers must not hold on to either;
    // UpdateDrivingInformation returns false in this case because there is no segment.
    if (keepDirection && found == nullptr && (Goal == nullptr || Goal->Type != AI_GOAL_PARK)) SetGoalPark();
}

bool AICarController::UpdateDrivingInformation()
{
    Car *car = Owner;
    FuturePoints &points = DrivingInfo.Points;
    const float w = 2.0f * car->GetHalfWidth();
    const int line = GetLane() < 0 ? DRIVING_LINE_RACING : GetLane();
    // Holds how the car was placed: 0 or more is the route point it is at, -2 keeps the current
    // segment without a route, and -1 means neither fits and the road is searched anew.
    int at = -1;
    if (points.GetCount() > 0)
    {
        float s = 0.0f, lateral = 0.0f;
        const int i = points.RouteQuery(car->Body.position, &s, &lateral, line);
        const FuturePoint *p = points.GetPoint(i);
        // With the first point at route distance 200 m and the last at 400 m, a car from 150 m to
        // 400 m still follows the route; outside that range it is placed anew.
        if (p != nullptr && s >= points.GetPoint(0)->RouteDistance - kRouteSlack &&
            s <= points.GetLast()->RouteDistance)
        {
            const float room = lateral >= 0.0f ? p->RightRooms[0] : -p->LeftRooms[0];
            // The room on the car's own side is used, and only its size counts. At 7 m sideways
            // with 5 m of room the car is 2 m outside, which a car 2 m wide may still be.
            const float outside = bAbs(lateral) - bAbs(room);
            if (outside <= w || AcceptsAnyRoutePoint())
            {
                at = i;
                SetRoadSegment(points.GetSegment(i));
                // Segment and direction both come from the matched route point, so they change
                // together as the car passes from one segment to the next.
                TravelDirection = points.IsReversed(i) ? 0 : 1;
            }
        }
    }
    else if (CurrentSegment != nullptr)
    {
        // Without a route the segment is kept only while the car is on it:
        // beside the road by no more than its width, its along-distance
        // within the segment. A segment found before the car was placed is
        // searched anew.
        const float along = GetSegmentAlongDistance(CurrentSegment, car->Body.position, false);
        const bool within = along >= 0.0f && along <= CurrentSegment->GetLengthUnits();
        if (within && GetSegmentOutsideDistance(CurrentSegment, car->Body.position, TravelDirection != 0) <= w) at = -2;
    }
    if (at == -1) ResnapRoadSegment(true);
    // The resnap may have found nothing, and the code below reads the segment freely, so the route
    // is emptied and the step is told to stop here.
    if (CurrentSegment == nullptr)
    {
        points.Clear();
        return false;
    }
    // Beyond the road's edge by more than the car's width: the controller
    // decides (an ambient traffic car stops there).
    if (GetDistanceOutsideRoad() > w) OnOffRoad();
    // The floor keeps slow cars looking far enough: with a look-ahead time of 4 s, 20 m/s gives 80
    // m and is raised to 125 m, while 40 m/s gives 160 m.
    const float look = bMax(GetLookAheadTime() * car->Body.speed, kMinLookAhead);
    // A kept segment (-2) and a fresh search (-1) both pass -1, since neither has a route point to
    // go on from; the segment and direction are given instead.
    points.UpdateRoute(car, at >= 0 ? at : -1, CurrentSegment, TravelDirection == 0, look);
    if (points.GetCount() == 0)
    {
        DrivingInfo.ClearNearby();
        return false;
    }
    // A car beyond the route's last point is stopped (or parked at a dead
    // end) by the step, not reset.
    DrivingInfo.ScanNearbyCars(points, GetLane() < 0 ? DRIVING_LINE_RACING : GetLane());
    return true;
}

void AICarController::DropStaleDecisions()
{
    // The decisions name their links by index; the route ahead keeps the
    // links it passes, so a decision whose link is not among them is stale.
    for (uint32_t &d : Decisions)
    {
        // Decisions marked DECISION_KEEP stay even when their link is no longer on the route.
        if (!(d & DECISION_IN_USE) || (d & DECISION_KEEP)) continue;
        // The link index sits in the 13 bits from bit 4 up, so it runs to 8191: a word with 0x250
        // in its low bits names link 0x25, which is 37.
        const int link = (int)((d >> 4) & 0x1FFF);
        bool held = false;
        for (int i = 0; i < DrivingInfo.Points.GetCount() && !held; i++)
        {
            const RoadLink *l = DrivingInfo.Points.GetLink(i);
            held = l != nullptr && TheRoadNetwork.GetLinkIndex(l) == link;
        }
        if (!held) d &= ~(uint32_t)DECISION_IN_USE;
    }
}

void AICarController::UpdateSpeedJitter()
{
    if (Owner->GetDriverKind() != DRIVER_KIND_HUMAN || Owner->PlayerOwner == nullptr ||
        Owner->PlayerOwner->speedJitterOption == 0)
    {
        SpeedJitter = 1.0f;
        return;
    }
    const float age = GetWorldStampAge(SpeedJitterStamp);
    // A negative age falls through and draws again, so a stamp ahead of the clock cannot freeze
    // the jitter.
    if (age >= 0.0f && age <= kJitterPeriod) return;
    // Taking off half the range centres the scale on 1: a draw of 0.05 gives 0.95 and one of 0.15
    // gives 1.05.
    SpeedJitter = 1.0f + TheWorld->RandomFloat(kJitterRange) - kJitterRange * 0.5f;
    SpeedJitterStamp = gWorldTime.Ticks4000;
}

void AICarController::ApplyAction()
{
    AIAction *a = CurrentAction;
    if (a == nullptr) return;
    // The target goes to the driver before RestartTarget below resets the action's own one for its
    // next update.
    Driver->SetDriveTarget(a->Target);
    UpdateCatchUp();
    UpdateSpeedJitter();
    if (Goal != nullptr) Goal->CommandSpeed(&DrivingInfo);
    if (a->NitrousRequested)
    {
        if (!Owner->Body.IsNitrousRunning()) OnNitrousStarted();
        Owner->CanStartNitrous();
    }
    // Noted before RestartTarget, which works on this same target.
    const bool emptied = a->Target.Count == 0;
    const RaceParameters &race = TheRaceParameters;
    // In a drift race the hook is called only for a car without a racing record; in drag and other
    // races an empty target is enough.
    if (emptied && (race.IsDragRace() || !race.IsDriftRace() || Owner->Racing == nullptr))
        Driver->Hook31(4);
    RestartTarget(&a->Target, Owner, 0.0f);
    // The position is cut to a byte to compare like with like, and the counter starts again from 0
    // only when the place has changed.
    if (Owner->Racing != nullptr && (uint8_t)Owner->Racing->Position != RacePositionCopy)
    {
        RacePositionCopy = (uint8_t)Owner->Racing->Position;
        RacePositionCounter = 0;
    }
}

bool AICarController::CanUseBelt()
{
    const RaceParameters &race = TheRaceParameters;
    if (race.IsDragRace() || race.IsDriftRace()) return false;
    // This reads the driver's target, not the action's, because ApplyAction has already restarted
    // the latter by the time Update asks.
    if (Driver->Target.Count < kBeltMinTargetPoints) return false;
    if (SettleTimer.IsSet() || FullPhysicsTimer.IsSet()) return false;
    if (Owner->Body.speed < kBeltMinSpeed || !Owner->AnyWheelOnGround()) return false;
    const AIAction *a = CurrentAction;
    if (a == nullptr) return false;
    switch (a->Type)
    {
    case AI_ACTION_PULL_OVER:
    case AI_ACTION_GET_UNSTUCK:
    case 10:
    case AI_ACTION_I_JUST_GOT_HIT:
    case AI_ACTION_ACCIDENT_RECOVERY:
        return false;
    default:
        break;
    }
    if (GetSkill() == -2) return false;
    if (TheWorld == nullptr || TheWorld->GetDistanceToNearestPlayer(Owner->Body.position) < kBeltViewerDistance)
        return false;
    if (TheRace == nullptr || !TheRace->GoTime.IsSet() || GetWorldStampAge(TheRace->GoTime.Ticks) < kBeltRaceDelay)
        return false;
    // A car with a racing record and no final place never gets the belt, whatever the tests above
    // say.
    if (IsActiveRacer(Owner)) return false;
    return true;
}

// A reset zone under the car acts on it: a RESET zone first, else a
// RESET_TO_POINT zone. A traffic goal lets its car drive through RESET zones.
static void ApplyResetZones(Car *car, AIGoal *goal)
{
    const bVector2 at(car->Body.position.x, car->Body.position.y);
    const TrackPathZone *zone = TheTrackPathManager.FindResetZoneAhead(at);
    if (zone == nullptr || (zone->Type == ZONE_RESET && goal != nullptr && goal->IsTraffic())) return;
    ApplyResetZone(car, zone);
}

// Between thinks: nitrous stopped when no longer wanted, the goal's speed,
// and an action that updates every frame kept up.
void AICarController::StepBetweenThinks()
{
    // Comes before the Stopped test, so a racer's nitrous can end even while the car is held at a
    // stop. Here the rule is asked, whereas a think asks WantsNitrous.
    if (Owner->GetDriverKind() == DRIVER_KIND_RACER && Owner->Body.IsNitrousRunning() && !NitrousRuleHolds() &&
        MayStopNitrous())
        OnNitrousStopped();
    if (Stopped) return;
    if (Goal != nullptr) Goal->CommandSpeed(&DrivingInfo);
    // CurrentAction needs no null test because Update comes here only with an action present. Cars
    // on the belt skip this and keep their path until the next think.
    if (Owner->MoverKind != MOVER_KIND_BELT && CurrentAction->UpdatesEveryFrame())
    {
        if (UpdateDrivingInformation())
        {
            StartAction(CurrentAction);
            ApplyAction();
        }
        else
            StopCar();
    }
}

void AICarController::Update(float dt)
{
    Car *car = Owner;
    const bool hasTrack = car->InSection != 0;
    // A set settle timer means the car should be off the belt, so it leaves as soon as there is
    // track under it. This is tested before the countdown so that the last moment of the timer
    // still counts.
    if (SettleTimer.IsSet() && hasTrack && car->MoverKind == MOVER_KIND_BELT) car->SetMover(car->ChooseMoverKind());
    SettleTimer.CountDown(dt);
    ConnectionTimer.CountDown(dt);
    ThinkTimer -= dt;
    DrivingInfo.ClearNearby();

    // A car without an action thinks even out of turn, since the step between thinks has nothing
    // to keep up.
    if (!IsThinkDue() && CurrentAction != nullptr)
    {
        StepBetweenThinks();
        FinishStep();
        return;
    }

    ThinkStamp = gWorldTime.Ticks4000;
    // The period is added rather than set, so lost time is made up: a timer at 0.05 s after a 0.3
    // s step is -0.25, becomes -0.15 here, and the car is due again at the next step.
    ThinkTimer += kThinkPeriod;
    ApplyResetZones(car, Goal);
    // Copied before the goal and the actions of this think can change the choice.
    LastChoice = DrivingInfo.Choice;
    // Tested after the reset zones, so a zone can still act on a stopped car. The command is
    // renewed at each think.
    if (Stopped)
    {
        AimAhead();
        CommandStop();
        FinishStep();
        return;
    }
    if (Goal == nullptr) CreateDefaultGoal();
    if (CurrentAction == nullptr && Goal != nullptr)
    {
        CurrentAction = Goal->CreateDefaultAction();
        // Gives the driver something to steer along straight away, as this think may still return
        // before an action has filled a target.
        if (Driver->Target.Count == 0)
        {
            DriveTarget ahead;
            BuildHeadingTarget(&ahead, car);
            Driver->SetDriveTarget(ahead);
        }
    }
    if (Goal != nullptr) Goal->OnThink(&DrivingInfo);
    // The decisions are checked against the route as the last refresh left it, before the next
    // call changes it.
    DropStaleDecisions();
    if (!UpdateDrivingInformation())
    {
        // Off the route a racing car asks for a reset and other cars stop. In RACE_MODE_GET_AWAY a
        // racing car gets neither and simply tries again at a later think.
        if (Goal == nullptr || !Goal->IsRacing())
            StopCar();
        else if (TheRaceParameters.GameMode != RACE_MODE_GET_AWAY)
            car->RequestReset();
        FinishStep();
        return;
    }

    // Beyond the route's last point, and at its end, the car stops.
    const NearbyCar *own = DrivingInfo.GetOwnEntry();
    const FuturePoints &points = DrivingInfo.Points;
    // Without an entry for the car itself, it is taken to be at the route's first point.
    const float s = own != nullptr ? own->RouteDistance : points.GetPoint(0)->RouteDistance;
    int remaining = 0, reached = -1;
    // Counts back from the end over the points at or beyond the car. With points at 0, 20, 40 and
    // 60 m and the car at 35 m, remaining is 2 and reached is 2; beyond 60 m they stay 0 and -1,
    // and the last point's segment is looked at instead.
    for (int i = points.GetCount() - 1; i >= 0 && points.GetPoint(i)->RouteDistance >= s; i--)
    {
        remaining++;
        reached = i;
    }
    if (remaining <= 1)
    {
        const RoadSegment *seg = points.GetSegment(reached >= 0 ? reached : points.GetCount() - 1);
        const Road *road = seg != nullptr ? seg->GetRoad() : nullptr;
        // Only a road of Kind 1 ends the drive here; on other roads the car goes on until it is
        // past the last point, which the later test catches.
        if (road != nullptr && road->Kind == 1) Finished = 1;
    }
    if (Finished)
    {
        Park();
        StopCar();
        FinishStep();
        return;
    }
    // Past the end of a route that did not finish the car, it is stopped but not parked, so its
    // physics keeps running.
    if (s > points.GetLast()->RouteDistance)
    {
        StopCar();
        FinishStep();
        return;
    }

    if (car->GetDriverKind() == DRIVER_KIND_RACER && car->Body.IsNitrousRunning() && !WantsNitrous(&DrivingInfo) &&
        MayStopNitrous())
        OnNitrousStopped();

    // The order matters: ApplyAction hands over the target that the chosen action has just filled,
    // and the path markers and the belt choice below read it from the driver.
    ChooseAction();
    ApplyAction();
    ShowPathMarkers(car->CarId, &DrivingInfo.Points, &Driver->Target, 0);

    if (!hasTrack)
    {
        // Without track the mover is not changed; a belt car only lays its path again through the
        // new target.
        if (car->MoverKind == MOVER_KIND_BELT) AimBeltMover(car);
    }
    else if (CanUseBelt())
    {
        // A car already on the belt needs its path rebuilt, because the target has changed since
        // the last think.
        if (car->MoverKind == MOVER_KIND_BELT)
            AimBeltMover(car);
        else
            car->SetMover(MOVER_KIND_BELT);
    }
    else if (car->MoverKind == MOVER_KIND_BELT)
        car->SetMover(car->ChooseMoverKind());
    FinishStep();
}

#include "ai/goals/GoalDecisions.h"

#include "ai/AITuning.h"
#include "ai/actions/AIAction.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/actions/RacingActions.h"
#include "ai/actions/RecoveryActions.h"
#include "ai/controllers/AICarController.h"
#include "ai/goals/AIGoal.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "ai/route/RouteTable.h"
#include "ai/traffic/IntersectionDecisions.h"
#include "base/Graph.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "control/CarDriver.h"
#include "physics/collision/Collision.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/roads/RoadNetwork.h"

// Link flags the goals read.
static const uint32_t kLinkDirectionBit = 1u << 18;
static const uint32_t kLinkKeepsAIOff = 1u << 20;
static const uint32_t kLinkReversesBit = 1u << 23;
static const uint32_t kLinkLesserShortcut = 1u << 27;
static const int kRoadEndLink = 3;

// The tuning table by float index: per skill s the speed factor (334 + 26s),
// the special races' factor (336 + 26s), the speed-offset amplitude (353 +
// 26s); the period of the offset (693). As fields of a skill record:
static const int kSpeedFactorField = 2;
static const int kSpecialSpeedFactorField = 4;
static const int kSpeedOffsetAmplitudeField = 21;
static const int kSpeedOffsetPeriodIndex = 693;

// The route's cap when it gives none, and no speed limit at all.
static const float kNoCapSpeed = 30.0f;
static const float kUnlimitedSpeed = 99999.0f;
static const float kGetAwayRivalFactor = 0.84f;

// Traffic slows before a crest: the most negative change of grade ahead
// within its look-ahead, below -0.1, pulls its cap toward 10 m/s, fully
// within 10 m of the crest and not at all 40 m before it.
static const float kCrestSlopeChange = -0.1f;
static const float kCrestSpeed = 10.0f;
static const GraphPoint kCrestWeightPoints[] = {{10.0f, 1.0f}, {40.0f, 0.0f}};
static const Graph kCrestWeight(kCrestWeightPoints, 2);

float AIRandomFloat(float n)
{
    return TheWorld != nullptr ? TheWorld->RandomFloat(n) : 0.0f;
}

int GetLinkType(const RoadLink *link)
{
    return (int)(link->Flags & 0xF);
}

int GetLinkOtherType(const RoadLink *link)
{
    return (int)((link->Flags >> 4) & 0xF);
}

int GetLinkRoad(const RoadLink *link)
{
    return GetLinkType(link) == kRoadEndLink ? link->RoadB : link->RoadA;
}

bool IsLinkClosedToAI(const RoadLink *link)
{
    const Road *road = TheRoadNetwork.GetRoad(GetLinkRoad(link));
    return (road != nullptr && (road->Flags & ROAD_EXCLUDED) != 0) || (link->Flags & kLinkKeepsAIOff) != 0;
}

bool IsAvoidedLinkType(int type)
{
    return type == LINK_JUNCTION_A || type == LINK_BLOCKED || type == LINK_JUNCTION_B;
}

bool IsMustTakeLink(const RoadLink *link)
{
    return link != nullptr && GetLinkType(link) == LINK_CONNECTION;
}

bool RemembersLinkChoice(const RoadLink *link, bool forgetShortcuts, bool forgetType9)
{
    if (link == nullptr) return true;
    const int type = GetLinkType(link);
    if (type == LINK_CONNECTION || IsAvoidedLinkType(type)) return false;
    return !(forgetShortcuts && type == LINK_SHORTCUT) && !(forgetType9 && type == LINK_ANIMATION_CROSSING);
}

bool IsRouteListInForce()
{
    return gRouteTestSwitch;
}

bool DragLaneRule(const RoadLink *link, Car *car)
{
    const Road *road = TheRoadNetwork.GetRoad(GetLinkRoad(link));
    if (road == nullptr) return false;
    const int line = car != nullptr && car->Controller != nullptr ? car->Controller->GetLane() : -1;
    int slot = line >= 2 && line <= 9 ? line : 2;
    const bool reversing = ((link->Flags & kLinkReversesBit) != 0) != ((link->Flags & kLinkDirectionBit) != 0);
    if (reversing) slot = slot <= 5 ? slot + 4 : slot - 4;
    return road->IsLaneSlotPresent(slot);
}

bool ShortcutChance(const RoadLink *link)
{
    const float chance = (link->Flags & kLinkLesserShortcut) != 0 ? 0.333f : 0.5f;
    return AIRandomFloat(1.0f) < chance;
}

float GetCarRouteDistance(const DrivingInformation *info)
{
    const NearbyCar *own = info->GetOwnEntry();
    if (own != nullptr) return own->RouteDistance;
    float distance = 0.0f, lateral = 0.0f;
    const int line = bMax(info->Choice.Line, 0);
    if (info->Owner == nullptr || info->Points.RouteQuery(info->Owner->Body.position, &distance, &lateral, line) < 0)
        return 0.0f;
    return distance;
}

// The speed, hold time, third value and go flag the driver is handed.
struct SpeedCommand
{
    float Speed;
    float Hold;
    float Third;
    bool Go;
};

// The current action's command: the route's speed (hold 0) when it keeps to
// it, else its own speed and hold; its third value and go flag always.
// Without an action the route's speed, third value 0, and go.
static SpeedCommand ActionSpeedCommand(AICarController *c, float routeSpeed)
{
    const AIAction *a = c->CurrentAction;
    if (a == nullptr) return {routeSpeed, 0.0f, 0.0f, true};
    if (a->UseRouteSpeed) return {routeSpeed, 0.0f, a->ThirdValue, a->Go != 0};
    return {a->TargetSpeed, a->HoldTime, a->ThirdValue, a->Go != 0};
}

// The lane-speed byte of a segment for the car's line, mapped by its travel
// direction.
static float LaneSpeedOf(const RoadSegment *segment, int line, bool along)
{
    int slot = bMax(line, 0);
    if (!along) slot = slot == 0 ? 1 : (slot >= 2 && slot <= 5 ? slot + 4 : slot);
    return slot < ROAD_LANES ? (float)segment->LaneSpeeds[slot] : 0.0f;
}

// The speed offset along the route that varies a computer car's speed:
// drawn again within +-A each period for skills 0..9.
static void RefreshSpeedOffset(AICarController *c, int skill)
{
    if (skill < 0 || skill >= AI_SKILLS) return;
    float period = 0.0f, amplitude = 0.0f;
    GetAITuningFloat(kSpeedOffsetPeriodIndex, &period);
    GetAISkillField(skill, kSpeedOffsetAmplitudeField, &amplitude);
    if ((float)(gWorldTime.Ticks4000 - c->SpeedOffsetStamp) * 0.00025f <= period) return;
    c->SpeedOffset = AIRandomFloat(2.0f * amplitude) - amplitude;
    c->SpeedOffsetStamp = gWorldTime.Ticks4000;
}

// The speed the route allows a racer (or a pursuer) where it is, by its skill.
static float RaceRouteSpeed(AICarController *c, DrivingInformation *info, int rule)
{
    Car *car = info->Owner;
    const int skill = c->GetSkill();
    RefreshSpeedOffset(c, skill);
    float d = GetCarRouteDistance(info);
    const RaceParameters &race = TheRaceParameters;
    float factor = 1.0f;
    float skillFactor = 1.0f;
    GetAISkillField(skill, kSpeedFactorField, &skillFactor);
    if (rule == GOAL_SPEED_PURSUIT)
    {
        factor = skillFactor;
        d += c->SpeedOffset;
    }
    else if (car->IsHuman() && car->PlayerOwner != nullptr && car->PlayerOwner->speedJitterOption)
        factor = c->SpeedJitter;
    else if (race.IsSpecialRace())
        GetAISkillField(skill, kSpecialSpeedFactorField, &factor);
    else if (race.GameMode == RACE_MODE_GET_AWAY)
        factor = car->Racing != nullptr && car->Racing->RivalMark == 1 ? kGetAwayRivalFactor : 1.0f;
    else if (!IsRouteListInForce())
    {
        factor = skillFactor;
        d += c->SpeedOffset;
    }
    const float cap = info->Points.SpeedCapAt(c->GetLane(), d);
    return factor * (cap == 0.0f ? kNoCapSpeed : cap);
}

void CommandRaceSpeed(AIGoal *goal, DrivingInformation *info, int rule)
{
    AICarController *c = GetAIController(info->Owner);
    if (c == nullptr || c->Driver == nullptr) return;
    float route = 0.0f;
    const RoadLink *noted = TheRoadNetwork.GetLink(c->NotedConnection);
    const RoadSegment *notedSegment = noted != nullptr ? noted->GetOwnSegment() : nullptr;
    if (c->CurrentSegment == nullptr)
    {
        if (rule == GOAL_SPEED_PURSUIT)
        {
            c->Driver->SetSpeedCommand(0.0f, 0.0f, 0.0f, true);
            return;
        }
    }
    else if (notedSegment != nullptr)
        route = LaneSpeedOf(notedSegment, c->GetLane(), c->TravelDirection != 0);
    else if (c->ConnectionTimer.Ticks > 0 ||
             (rule == GOAL_SPEED_RACE && TheRaceParameters.IsDragRace() && c->IsRacer()))
        route = kUnlimitedSpeed;
    else
        route = RaceRouteSpeed(c, info, rule);
    route *= c->LastCatchUpScale;
    const SpeedCommand a = ActionSpeedCommand(c, route);
    const float speed = bMin(bMin(a.Speed, goal->GetSpeedCap(info)), route);
    c->Driver->SetSpeedCommand(speed, a.Hold, a.Third, a.Go);
}

// The cap before the steepest crest ahead within the look-ahead: the most
// negative change of grade between consecutive points, placed at the later
// point of the two.
static float CrestCap(const FuturePoints &points, float from, float look, float cap)
{
    float steepest = 0.0f;
    float at = 0.0f;
    const int start = bMax((int)points.CurrentIndex, 0);
    for (int i = start + 1; i < points.GetCount(); i++)
    {
        const FuturePoint *p = points.GetPoint(i);
        const float x = p->RouteDistance - from;
        if (x < 0.0f) continue;
        if (x > look) break;
        const float change = p->Slope() - points.GetPoint(i - 1)->Slope();
        if (change < steepest)
        {
            steepest = change;
            at = x;
        }
    }
    if (steepest >= kCrestSlopeChange) return cap;
    return (cap - kCrestSpeed) * (1.0f - kCrestWeight.GetValue(at)) + kCrestSpeed;
}

void CommandTrafficSpeed(AIGoal *goal, DrivingInformation *info)
{
    AICarController *c = GetAIController(info->Owner);
    if (c == nullptr || c->Driver == nullptr) return;
    const float speed = info->Owner->Body.speed;
    const float d = GetCarRouteDistance(info);
    float cap = CrestCap(info->Points, d, bMax(1.3f * speed, 20.0f), c->GetSpeedLimit());
    const int line = c->GetLane();
    cap = bMin(cap, info->Points.SpeedCapAt(line, d));
    cap = bMin(cap, info->Points.SpeedCapAt(line, d + bMax(1.3f * speed, 8.0f)));
    if (c->Finished) cap = 0.0f;
    const SpeedCommand a = ActionSpeedCommand(c, cap);
    c->Driver->SetSpeedCommand(bMin(bMin(a.Speed, cap), goal->GetSpeedCap(info)), a.Hold, a.Third, a.Go);
}

int IntersectionTest(DrivingInformation *info, TrafficIntersection **intersection, int *value)
{
    TrafficIntersection *ahead = GetIntersectionAhead(info);
    if (ahead == nullptr) return AI_CANDIDATE_NONE;
    *intersection = ahead;
    *value = DrawIntersectionValue(info, ahead);
    return AI_INTERSECTION_PRIORITY;
}

bool OverturnedTest(const Car *car)
{
    return car->Body.wheelsOnGround < 2 && car->Body.matrix.v2.z <= 0.707f;
}

// The stuck test's limits.
static const float kStuckPlacementWait = 2.0f;
static const float kStuckOffRoad = 20.0f;
static const float kStuckRacerSpeed = 25.0f;
static const float kStuckTrafficSpeed = 20.0f;
static const float kStuckContactAge = 0.4f;
static const float kStuckContactFresh = 0.25f;
static const float kStuckSlowSpeed = 5.0f;

// A contact at the nose, the tail or the right side (seen from the car),
// touched for a while and touched still.
static bool IsPinningContact(const Collision *contact, const Car *car)
{
    const int side = ClassifyContact(contact, car);
    if (side == CONTACT_SIDE_B) return false;
    return GetWorldStampAge(contact->CreatedTime) >= kStuckContactAge &&
           GetWorldStampAge(contact->LastImpulseTime) < kStuckContactFresh;
}

int StuckTest(DrivingInformation *info)
{
    Car *car = info->Owner;
    AICarController *c = GetAIController(car);
    if (c == nullptr || IsRacerHeldAtStart(car) || !(car->GetTimeSincePlacement() > kStuckPlacementWait))
        return AI_CANDIDATE_NONE;
    if (c->CurrentSegment == nullptr || TheRoadNetwork.GetRoad(c->CurrentSegment->GetRoadId()) == nullptr)
        return AI_CANDIDATE_NONE;
    const float speed = car->Body.speed;
    if (!TheRaceParameters.IsDriftRace() && !TheRaceParameters.IsSpecialRace())
    {
        if (c->GetDistanceOutsideRoad() >= kStuckOffRoad) return AI_STUCK_PRIORITY;
        const int kind = car->ControllerKind;
        const bool slow = (kind == CONTROLLER_KIND_RACE_CAR && speed <= kStuckRacerSpeed) ||
                          (kind == CONTROLLER_KIND_TRAFFIC && speed <= kStuckTrafficSpeed);
        if (slow && CheckRoadPosition(car, true) == ROAD_POSITION_LEAVING) return AI_STUCK_PRIORITY;
    }
    if (!(speed < kStuckSlowSpeed + 0.001f)) return AI_CANDIDATE_NONE;
    for (int n = 0; Collision *contact = GetCarContact(car, n); n++)
        if (IsPinningContact(contact, car)) return AI_STUCK_PRIORITY;
    return AI_CANDIDATE_NONE;
}

int HitTest(DrivingInformation *info, Car **other)
{
    if (!TrackSkipsStartHold() && IsRacerHeldAtStart(info->Owner)) return AI_CANDIDATE_NONE;
    const NearbyCar *entry = FindCarInContact(info, 0.0f, true);
    Car *hitter = entry != nullptr ? entry->GetCar() : nullptr;
    if (hitter == nullptr) return AI_CANDIDATE_NONE;
    *other = hitter;
    return AI_HIT_PRIORITY;
}

// The traffic obstacle test's limits.
static const float kObstacleNear = 5.0f;
static const float kFastRacer = 20.0f;

int TrafficObstacleTest(DrivingInformation *info, Avoidable **obstacle, float *gap, float *time)
{
    AICarController *c = GetAIController(info->Owner);
    const int line = info->Choice.Line;
    const NearbyCar *own = info->GetOwnEntry();
    const float lateral = own != nullptr ? own->GetLateral(line) : 0.0f;
    float t = NO_OBSTACLE, g = NO_OBSTACLE;
    Avoidable *o = FindObstacleAhead(line, lateral, NO_OBSTACLE, *info, &t, &g);
    if (o == nullptr) return AI_CANDIDATE_NONE;
    const bool fastRacer = o->IsRacerCar() && o->Velocity != nullptr && bLength(*o->Velocity) > kFastRacer;
    if (fastRacer && c != nullptr && c->UsesAlternateRoads()) return AI_CANDIDATE_NONE;
    if (!(g <= kObstacleNear) || !IsThreat(o, info)) return AI_CANDIDATE_NONE;
    *obstacle = o;
    *gap = g;
    *time = t;
    return AI_TRAFFIC_OBSTACLE_PRIORITY;
}

// The horn's pattern: a start delay, a beat length and a rest, drawn afresh
// each time; a car closing fast sounds it always and repeats it.
static const float kHornFastClosing = 50.0f;

void ReactToCar(const Car *other, DrivingInformation *info)
{
    Car *car = info->Owner;
    if (other == nullptr || car == nullptr || !other->IsLocalHuman()) return;
    const NearbyCar *entry = info->GetEntryOf(other);
    const bool traffic = car->GetDriverKind() == DRIVER_KIND_TRAFFIC;
    if (!traffic && !(car->ControllerKind == CONTROLLER_KIND_RACE_CAR && entry != nullptr &&
                      FindCarInContact(info, 0.0f, false) == entry))
        return;
    const float r1 = AIRandomFloat(0.4f);
    const float r2 = AIRandomFloat(0.2f);
    const float r3 = AIRandomFloat(0.4f);
    const float r4 = AIRandomFloat(1.0f);
    const float v = entry != nullptr ? entry->Along : 0.0f;
    const float delay = r1 + 0.1f;
    const float length = r2 + 0.05f;
    float gap = r3 + 0.1f;
    int repeat = r4 < 0.5f ? 1 : 0;
    float chance = traffic && v < -3.0f ? 1.0f : 0.75f;
    float longChance = 0.5f;
    if (v > kHornFastClosing)
    {
        gap += 0.6f;
        repeat = 1;
        chance = 1.0f;
        longChance = 0.9f;
    }
    const int wanted = AIRandomFloat(1.0f) < chance ? 1 : 0;
    const int longHorn = wanted && AIRandomFloat(1.0f) < longChance ? 1 : 0;
    car->SetHonkPattern(delay, length, gap, longHorn, wanted, repeat);
}

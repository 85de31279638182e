/*
 * Puts traffic cars on the roads: it picks a road segment, a lane and a speed, checks that players
 * and other cars are far enough away, then hands the car to ReplaceTrafficCar, where every
 * successful placement ends. The Place functions differ in how they find the segment: a random
 * draw over the network, a cross-traffic emitter, a walk along the roads from a given car, or a
 * distance on the race route. They share no state of their own but read the world, road network,
 * track path manager and race parameters, so those must be set up first. A search that finds
 * nothing returns false.
 */
#include "ai/traffic/TrafficPlacement.h"

#include "ai/traffic/CrossTrafficEmitter.h"
#include "ai/goals/AIGoal.h"
#include "ai/goals/GoalDecisions.h"
#include "ai/traffic/TrafficController.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarController.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/rules/RacingCar.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"
#include "world/roads/TrackTrafficSettings.h"

// The skill number falls as the setting rises from 0 to 2, and any other setting gives 255.
// ReplaceTrafficCar narrows the result to a uint8_t, so a new value has to stay within 0 to 255.
int GetTrafficSkillForSetting(int setting)
{
    switch (setting)
    {
    case 0: return 9;
    case 1: return 4;
    case 2: return 0;
    default: return 255;
    }
}

float GetTrafficClearance()
{
    return GetTrackTrafficSettings(TheRaceParameters.TrackNumber).GetClearance(TheRaceParameters.Direction);
}

float GetTrafficAgainstShare()
{
    return GetTrackTrafficSettings(TheRaceParameters.TrackNumber).GetAgainstShare(TheRaceParameters.TrafficLevel);
}

// Draws come from the world's own generator. With no world, or with n at 0, the answer is 0, so
// callers still get the first choice.
static uint32_t RandomInt(uint32_t n)
{
    return TheWorld != nullptr && n > 0 ? TheWorld->RandomInt(n) : 0;
}

// Without a world this gives 0, so a test such as RandomFloat(1.0f) < 0.5f then comes out true.
static float RandomFloat(float x)
{
    return TheWorld != nullptr ? TheWorld->RandomFloat(x) : 0.0f;
}

// The road may have the lane while this segment closes it with a speed of 0, so both are asked.
static bool IsLaneUsable(const Road *road, const RoadSegment *segment, int slot)
{
    return road->IsLaneSlotPresent(slot) && segment->LaneSpeeds[slot] > 0;
}

// Slots 2 to 5 run along the segment's direction and 6 to 9 against it. Returns a usable slot of
// the asked half, or -1 when the segment is null, has no road or has no usable lane there.
int PickLane(const RoadSegment *segment, bool with)
{
    const Road *road = segment != nullptr ? segment->GetRoad() : nullptr;
    if (road == nullptr) return -1;
    const int first = with ? 2 : 6;
    // Ten random draws spread cars over the usable lanes. With one usable lane in four they all
    // miss about once in eighteen times (0.75 to the tenth power), and the sweep below then finds
    // it, so -1 means that no lane exists.
    for (int i = 0; i < 10; i++)
    {
        const int slot = first + (int)RandomInt(4);
        if (IsLaneUsable(road, segment, slot)) return slot;
    }
    for (int slot = first; slot < first + 4; slot++)
        if (IsLaneUsable(road, segment, slot)) return slot;
    return -1;
}

// Falls back to the other half of the road when the wanted one has no usable lane. The flag is
// turned only when that fallback gives the lane, so after a -1 it still holds what the caller
// asked for.
int PickLaneEither(const RoadSegment *segment, bool *with)
{
    int lane = PickLane(segment, *with);
    if (lane >= 0) return lane;
    lane = PickLane(segment, !*with);
    if (lane >= 0) *with = !*with;
    return lane;
}

// Looks at the road as a whole and not at lane speeds on its segments, so PickLane can still
// return -1 on a segment of a road that passes here.
static bool RoadHasLanesFor(const Road *road, bool with)
{
    if (road == nullptr || !road->IsEnabled()) return false;
    for (int slot = with ? 2 : 6, n = 0; n < 4; slot++, n++)
        if (road->IsLaneSlotPresent(slot)) return true;
    return false;
}

// Draws evenly over segments, not roads, so a long road is chosen more often. The first pass
// counts the segments and the second walks the drawn number down to one of them. With suitable
// roads of 10 and 30 segments, a draw of 15 passes the first road, becomes 5 and gives segment 5
// of the second.
RoadSegment *PickRoadSegment(bool with)
{
    int total = 0;
    for (int id = 0; id < ROAD_TABLE_SIZE; id++)
    {
        const Road *road = TheRoadNetwork.GetRoad(id);
        if (RoadHasLanesFor(road, with)) total += road->GetSegmentCount();
    }
    if (total <= 0) return nullptr;
    int k = (int)RandomInt((uint32_t)total);
    for (int id = 0; id < ROAD_TABLE_SIZE; id++)
    {
        const Road *road = TheRoadNetwork.GetRoad(id);
        // Must be the same test as in the counting pass, or the drawn number would no longer match
        // the segments being walked.
        if (!RoadHasLanesFor(road, with)) continue;
        if (k < road->GetSegmentCount()) return road->GetSegment(k);
        k -= road->GetSegmentCount();
    }
    return nullptr;
}

// Cars the clearance tests ignore: the one being placed, parked cars and cars fading in.
static bool Ignored(const Car *c, const Car *except)
{
    return c == nullptr || c == except || !c->IsInPlay() || c->IsSpawnFadeRunning();
}

// Measures in the ground plane and ignores height, so a car on a bridge above the point still
// blocks it. Racers are held to opponentRadius, other cars to radius, and a car at exactly the
// radius does not block. Without a world the spot counts as clear.
bool SpotClear(const bVector3 &point, float radius, float opponentRadius, const Car *except)
{
    if (TheWorld == nullptr) return true;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *c = TheWorld->Cars[i];
        if (Ignored(c, except)) continue;
        const float r = c->GetDriverKind() == DRIVER_KIND_RACER ? opponentRadius : radius;
        const float dx = c->Body.position.x - point.x, dy = c->Body.position.y - point.y;
        if (dx * dx + dy * dy < r * r) return false;
    }
    return true;
}

// Compares distances along the track. A traffic car blocks within c on either side, any other car
// only when the point lies ahead of it by less than c. With c at 100, a racer at 900 blocks a spot
// at 950 but not one at 850.
bool TrackClear(float x, float c, const Car *except)
{
    if (TheWorld == nullptr) return true;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *car = TheWorld->Cars[i];
        if (Ignored(car, except)) continue;
        const float d = TheTrackPathManager.LoopDistanceDelta(x, car->RoadPosition.Distance);
        if (car->GetDriverKind() == DRIVER_KIND_TRAFFIC ? (d < c && d > -c) : (d > 0.0f && d < c)) return false;
    }
    return true;
}

// The common test for a chosen segment. On the active race route everything is measured in track
// distance, elsewhere in straight lines over the ground. Unlike SpotClear and TrackClear, it
// refuses when there is no world.
bool PlacementOk(const RoadSegment *segment, float clearance, const Car *except)
{
    if (segment == nullptr || TheWorld == nullptr) return false;
    const bool racing = GetRaceStage() == RACE_STAGE_RACING;
    const bVector3 point(segment->X, segment->Y, segment->GetHeight());
    if (TheTrackPathManager.RaceRouteActive && segment->IsOnRaceRoute())
    {
        const float d = segment->TrackDistance;
        const float viewer = TheWorld->GetTrackDistanceToNearestPlayer(d);
        // Before the start the grid keeps the clearance; while racing the viewers keep theirs.
        if (!racing && viewer < clearance) return false;
        if (racing && viewer < TRAFFIC_PLACEMENT_DISTANCE) return false;
        return TrackClear(d, clearance, except);
    }
    // Off the route the extra distance to players counts only while racing. At other stages their
    // cars are still kept clear through SpotClear.
    if (racing && TheWorld->GetDistance2DToNearestPlayer(point) < TRAFFIC_PLACEMENT_DISTANCE) return false;
    return SpotClear(point, clearance, clearance, except);
}

static RoadSegment *MiddleSegment(const Road *road)
{
    return road != nullptr ? road->GetSegment(road->GetSegmentCount() / 2) : nullptr;
}

// Collects the emitters that have room, a segment on the asked side and permission for this
// traffic level and direction, then draws one of those in the window. Returns its index, or -1
// when none fits. At most 64 candidates are held, so later emitters are not considered once the
// array is full.
int PickEmitter(float first, float second, float speed, int side, bool useSpeed, int direction)
{
    const int level = TheRaceParameters.TrafficLevel;
    int candidates[64];
    int n = 0;
    for (int i = 0; i < GetCrossTrafficEmitterCount() && n < 64; i++)
    {
        const CrossTrafficEmitter *e = GetCrossTrafficEmitter(i);
        if (e->RoadId < 0 || e->CarCount >= TRAFFIC_EMITTER_MAX_CARS || e->GetSideSegment(side) == nullptr ||
            !e->IsEnabled(side, level, direction))
            continue;
        // The emitter's place on the track is taken from the middle segment of its road.
        const RoadSegment *middle = MiddleSegment(TheRoadNetwork.GetRoad(e->RoadId));
        if (middle == nullptr) continue;
        float near = 0.0f, far = 0.0f;
        if (useSpeed)
        {
            const int k = CrossTrafficEmitter::SettingIndex(level, direction);
            // The window is stretched by speed, with floors of 20 and 120. For a standing car
            // these give 120 - 20 = 100 extra, so a window from 60 behind to 60 ahead, 120 long,
            // accepts emitters up to 220 past its start when direction is 0.
            near = speed * e->NearWindow[k] > 20.0f ? speed * e->NearWindow[k] : 20.0f;
            far = speed * e->FarWindow[k] > 120.0f ? speed * e->FarWindow[k] : 120.0f;
        }
        const float m = TheTrackPathManager.LoopDistanceDelta(middle->TrackDistance, first);
        // A window as long as the track holds every emitter.
        const bool whole = second - first >= TheTrackPathManager.TrackLength;
        // The lap case needs its own flag because m is signed: an emitter on the other side of the
        // start point would fail the sign test however long the window is.
        const bool inside = whole || (direction == 0 ? (m > 0.0f && m < (second - first) + (far - near))
                                                     : (-m > 0.0f && -m < (second - near) - (first - far)));
        if (inside) candidates[n++] = i;
    }
    return n > 0 ? candidates[RandomInt((uint32_t)n)] : -1;
}

// The lane's offset across the segment's own direction (lanes against it lie to the right of
// their own direction of travel).
static float LaneLateral(const RoadSegment *segment, int lane)
{
    const float offset = segment->GetLaneOffset(lane);
    return lane >= 2 && lane <= 5 ? offset : -offset;
}

// Takes the car from whatever state it is in to driving in the given lane. The caller must have
// checked the spot, as nothing is tested for clearance here. With a null car or segment, or when
// activating the car gives it no controller, it returns without placing it.
void ReplaceTrafficCar(Car *car, RoadSegment *segment, float lateral, int lane, float speedLimit, float speed,
                       int emitter)
{
    if (car == nullptr || segment == nullptr) return;
    // A car without its controller is made active afresh; one parked with it
    // keeps it and only comes back into the world.
    if (GetTrafficController(car) == nullptr) car->Activate();
    TrafficController *s = GetTrafficController(car);
    if (s == nullptr) return;
    const bool along = lane >= 2 && lane <= 5;
    car->SetInWorldFlag(true);
    car->Drawable = 1;  // a car hidden for a scene shows again once placed
    s->Unpark();
    s->BindEmitter(emitter);
    // Direction and lane first: the placement restarts the controller on them.
    s->TravelDirection = along ? 1 : 0;
    s->SetLane(lane);
    // A car bound to an emitter is ambient traffic (on the alternate roads).
    s->SetGoal(s->Emitter >= 0 ? AI_GOAL_BE_AMBIENT_TRAFFIC_CAR : AI_GOAL_BE_TRAFFIC_CAR);
    // The caller's lateral is added to the lane's own offset. Both are measured to the right of
    // the segment's direction, also for a car that travels against it.
    car->PlaceOnRoad(segment->GetRoad(), segment, speed, true, along ? 1 : -1, false, 0.0f,
                     LaneLateral(segment, lane) + lateral);
    // These fields are written after the placement, which restarts the controller, so the values
    // set here are the ones that stand.
    s->NeedsPlacement = 0;
    s->Parked = 0;
    s->Skill = (uint8_t)GetTrafficSkillForSetting(TheRaceParameters.TrafficLevel);
    s->SpeedLimit = speedLimit;
    s->PlacementStamp = gWorldTime.Ticks4000;
    car->SetMover(car->ChooseMoverKind());
}

// Gives 0 for a lane outside the table, so the -1 of a failed lane pick never indexes it.
static float LaneSpeed(const RoadSegment *segment, int lane)
{
    return lane >= 0 && lane < ROAD_LANES ? (float)segment->LaneSpeeds[lane] : 0.0f;
}

// Tries up to TRAFFIC_PLACEMENT_TRIES random segments. It gives up at once when no road has lanes
// for the drawn direction, since that comes from the network and not from an unlucky segment.
bool PlaceOnRandomRoad(Car *car)
{
    const float clearance = GetTrafficClearance();
    const float against = GetTrafficAgainstShare();
    for (int attempt = 0; attempt < TRAFFIC_PLACEMENT_TRIES; attempt++)
    {
        // With an against share of 0.3, draws below 0.7 send the car with the track and the rest
        // against it.
        bool with = RandomFloat(1.0f) < 1.0f - against;
        RoadSegment *segment = PickRoadSegment(with);
        if (segment == nullptr) return false;
        const Road *road = segment->GetRoad();
        const int index = segment->GetIndexInRoad();
        // Keeps off the last two segments of a road: on one with 10 segments only indexes 0 to 7
        // are used.
        if (road == nullptr || index < 0 || index >= road->GetSegmentCount() - 2) continue;
        // Both class 1 flags are needed, so a segment that carries only one of them is passed
        // over.
        if ((segment->Flags & (SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS1_BACKWARD)) !=
            (SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS1_BACKWARD))
            continue;
        if (!PlacementOk(segment, clearance, car)) continue;
        // On a road flagged as running against the track, driving with the track means using the
        // lanes against the segment's direction, so the halves are swapped before the lane is
        // picked.
        if ((road->Flags & ROAD_AGAINST_TRACK) && TheTrackPathManager.RaceRouteActive) with = !with;
        const int lane = PickLaneEither(segment, &with);
        if (lane < 0) continue;
        ReplaceTrafficCar(car, segment, 0.0f, lane, TRAFFIC_SPEED_LIMIT, LaneSpeed(segment, lane), TRAFFIC_NO_EMITTER);
        return true;
    }
    return false;
}

// A random segment of the road between the given one and the road's middle.
static RoadSegment *PickSegmentNear(RoadSegment *segment)
{
    const Road *road = segment->GetRoad();
    const int index = segment->GetIndexInRoad();
    if (road == nullptr || index < 0) return segment;
    const int middle = road->GetSegmentCount() / 2;
    // Both ends are included. On a road of 20 segments an index of 3 gives one from 3 to 10, and
    // an index of 15 one from 10 to 15.
    const int lo = index < middle ? index : middle, hi = index < middle ? middle : index;
    return road->GetSegment(lo + (int)RandomInt((uint32_t)(hi - lo + 1)));
}

static float EmitterSpeed(const CrossTrafficEmitter *e, int direction)
{
    return e->SpeedMph[CrossTrafficEmitter::SettingIndex(TheRaceParameters.TrafficLevel, direction)] *
           MPH_TO_METRES_PER_SECOND;
}

// Places a car at any enabled emitter of the track, without regard to where the players are. The
// start is spread between the emitter's segment and the middle of its road, so that cars sharing
// an emitter need not begin at one point.
bool PlaceAtEmitterForDriver(Car *car)
{
    if (GetCrossTrafficEmitterCount() == 0) return false;
    const float clearance = GetTrafficClearance();
    const int direction = TheRaceParameters.Direction != 0 ? 1 : 0;
    for (int attempt = 0; attempt < TRAFFIC_PLACEMENT_TRIES; attempt++)
    {
        const int side = RandomFloat(1.0f) < 0.5f ? 1 : 0;
        const int index = PickEmitter(0.0f, TheTrackPathManager.TrackLength, 0.0f, side, false, direction);
        const CrossTrafficEmitter *e = GetCrossTrafficEmitter(index);
        if (e == nullptr) continue;
        RoadSegment *start = e->GetSideSegment(side);
        if (start == nullptr) continue;
        RoadSegment *segment = PickSegmentNear(start);
        // Side 0 drives along the segment and side 1 against it. There is no fallback to the other
        // half, because the side already decided which segment of the emitter was taken.
        const int lane = PickLane(segment, side == 0);
        if (lane < 0) continue;
        const float lateral = LaneLateral(segment, lane);
        // Shifts the segment's point to the lane. For a direction of (0, 1) the right-hand side is
        // +x, so an offset of 4 gives X + 4 for a lane along the segment and X - 4 for one against
        // it.
        const bVector3 point(segment->X + segment->GetDirection().y * lateral,
                             segment->Y - segment->GetDirection().x * lateral, segment->GetHeight());
        if (!SpotClear(point, clearance, clearance, car)) continue;
        const float lane_speed = LaneSpeed(segment, lane), speed = EmitterSpeed(e, direction);
        // The car starts at the lower of the emitter's and the lane's speed, but its limit stays
        // the general one. PlaceAtEmitter uses the lower speed for both.
        ReplaceTrafficCar(car, segment, 0.0f, lane, TRAFFIC_SPEED_LIMIT, speed < lane_speed ? speed : lane_speed,
                          index);
        return true;
    }
    return false;
}

// In a drag race the route comes first, with the car's slot as its grid position, then the
// emitters, and a random road is never used. In other races the emitters come first and a random
// road is the fallback. Refuses cars that are not driven by traffic.
bool PlaceRaceTrafficCar(Car *car)
{
    if (car == nullptr || car->GetDriverKind() != DRIVER_KIND_TRAFFIC) return false;
    if (TheRaceParameters.IsDragRace() && PlaceOnRoute(car, car->Slot)) return true;
    if (PlaceAtEmitterForDriver(car)) return true;
    return !TheRaceParameters.IsDragRace() && PlaceOnRandomRoad(car);
}

// Moves a car to an emitter around the near car. A traffic car without a controller is activated
// first, and stays so even when no place is found.
bool PlaceAtEmitter(Car *car, const Car *near)
{
    TrafficController *s = GetTrafficController(car);
    if (s == nullptr && car != nullptr && car->GetDriverKind() == DRIVER_KIND_TRAFFIC) car->Activate();
    s = GetTrafficController(car);
    if (s == nullptr || near == nullptr || GetCrossTrafficEmitterCount() == 0) return false;
    // The car lets go of its emitter before the pick. From here on each failure has to reach the
    // rebinding at the end, or the car would be left without one.
    const int old = s->Emitter;
    s->BindEmitter(TRAFFIC_NO_EMITTER);
    const int side = RandomFloat(1.0f) < 0.5f ? 1 : 0;
    const int direction = TheRaceParameters.Direction != 0 ? 1 : 0;
    const float at = near->RoadPosition.Distance;
    const int index = PickEmitter(at - 60.0f, at + 60.0f, near->Body.forwardSpeed, side, true, direction);
    const CrossTrafficEmitter *e = GetCrossTrafficEmitter(index);
    RoadSegment *segment = e != nullptr ? e->GetSideSegment(side) : nullptr;
    const int lane = segment != nullptr ? PickLane(segment, side == 0) : -1;
    if (lane >= 0)
    {
        const int k = CrossTrafficEmitter::SettingIndex(TheRaceParameters.TrafficLevel, direction);
        const float along = e->MinDistance[k] + RandomFloat(e->MaxDistance[k] - e->MinDistance[k]);
        const Road *road = segment->GetRoad();
        int i = segment->GetIndexInRoad();
        // Steps whole segments until the drawn distance is covered, stopping short of the road's
        // last segment. With segments of 10 and a distance of 25 it goes three segments on, to 30.
        for (float walked = 0.0f; walked < along && i + 1 < road->GetSegmentCount() - 1; i++)
            walked += road->GetSegment(i)->GetLengthUnits();
        RoadSegment *spot = road->GetSegment(i);
        // The two tests differ: LaneClear looks at cars on the same road heading the same way,
        // measured from the lane itself, while PlacementOk adds the distance to players and cars
        // on other roads.
        if (spot != nullptr && LaneClear(spot, lane, e->SideOffsets[side], GetTrafficClearance(), car) &&
            PlacementOk(spot, GetTrafficClearance(), car))
        {
            const float lane_speed = LaneSpeed(spot, lane), speed = EmitterSpeed(e, direction);
            ReplaceTrafficCar(car, spot, e->SideOffsets[side], lane, speed < lane_speed ? speed : lane_speed,
                              speed < lane_speed ? speed : lane_speed, index);
            return true;
        }
    }
    s->BindEmitter(old);
    return false;
}

// The walk's queue: a ring of entries that can be pushed at either end.
struct RoadWalkEntry
{
    RoadSegment *Segment;
    bool Forward;
    // Distance still to go, counted from where the walk enters the segment, before its own length
    // is taken off.
    float Remaining;
};

// A full ring refuses the entry and returns false. WalkRoads does not look at that result, so a
// branch that finds no room is simply not followed.
struct RoadWalkQueue
{
    RoadWalkEntry Entries[ROAD_WALK_QUEUE];
    int Head = 0;
    int Count = 0;

    bool Full() const { return Count == ROAD_WALK_QUEUE; }
    bool PushBack(const RoadWalkEntry &e)
    {
        if (Full()) return false;
        Entries[(Head + Count++) % ROAD_WALK_QUEUE] = e;
        return true;
    }
    bool PushFront(const RoadWalkEntry &e)
    {
        if (Full()) return false;
        // The ring size is added before the modulo so that stepping back from index 0 lands on the
        // last entry instead of -1.
        Head = (Head + ROAD_WALK_QUEUE - 1) % ROAD_WALK_QUEUE;
        Entries[Head] = e;
        Count++;
        return true;
    }
    bool PopFront(RoadWalkEntry *e)
    {
        if (Count == 0) return false;
        *e = Entries[Head];
        Head = (Head + 1) % ROAD_WALK_QUEUE;
        Count--;
        return true;
    }
};

// Whether a link leads on from the end of a segment travelled in a direction.
static bool LinkAtEnd(const RoadLink *link, bool forward)
{
    // Links without LINK_DIRECTION lead on when travelling forward, those with it when travelling
    // backward.
    return link != nullptr && ((link->Flags & LINK_DIRECTION) != 0) != forward;
}

// Follows the roads for a distance and branches at links, writing the segments where the distance
// runs out. Returns how many were found, at most max. outForward may be null, otherwise it needs
// room for max entries and tells the direction of travel on each segment.
int WalkRoads(RoadSegment **out, int max, RoadSegment *from, float distance, bool forward, bool routeOnly,
              bool *outForward)
{
    if (out == nullptr || max <= 0 || from == nullptr) return 0;
    RoadWalkQueue queue;
    queue.PushBack({from, forward, distance});
    int found = 0;
    RoadWalkEntry e;
    // Visited segments are not remembered, so a loop of roads can be walked again and a segment
    // can be found twice. The round limit is what bounds the work.
    for (int round = 0; round < ROAD_WALK_ROUNDS && found < max && queue.PopFront(&e); round++)
    {
        // With a distance of 25 and segments of 10 the rest goes 15, 5, -5, so the third segment
        // is the one found. The start segment counts with its full length.
        e.Remaining -= e.Segment->GetLengthUnits();
        if (e.Remaining < 0.0f)
        {
            if (outForward != nullptr) outForward[found] = e.Forward;
            out[found++] = e.Segment;
            continue;
        }
        bool roadEnds = false, linked = false;
        for (int i = 0; i < e.Segment->GetLinkCount(); i++)
        {
            const RoadLink *link = e.Segment->GetLink(i);
            if (!LinkAtEnd(link, e.Forward)) continue;
            const int type = GetLinkOtherType(link);
            if (type == LINK_REVERSED)
            {
                roadEnds = true;
                continue;
            }
            if (type != LINK_CONNECTION) continue;
            RoadSegment *target = link->GetOwnSegment();
            if (target == nullptr || target == e.Segment || (routeOnly && !target->IsOnRaceRoute())) continue;
            const bool reverses = (link->Flags & LINK_REVERSES) != 0;
            // The direction is relative to each segment's own, so a link that joins two roads
            // pointing opposite ways turns it round.
            queue.PushBack({target, reverses ? !e.Forward : e.Forward, e.Remaining});
            linked = true;
        }
        // A LINK_REVERSED link at this end stops the walk from running on to the neighbouring
        // segment. Branches already queued from the same end are still followed.
        RoadSegment *next = roadEnds ? nullptr : e.Segment->GetAdjacentSegment(e.Forward);
        if (next == nullptr || (routeOnly && !next->IsOnRaceRoute())) continue;
        const RoadWalkEntry on = {next, e.Forward, e.Remaining};
        // Past a link the road's own continuation goes first on the race
        // route, off it by a coin.
        if (linked && (routeOnly || RandomFloat(1.0f) < 0.5f))
            queue.PushFront(on);
        else
            queue.PushBack(on);
    }
    return found;
}

// Tests the lane's own point rather than the segment's, using the same offsets as
// ReplaceTrafficCar. Only cars on the same road whose heading is less than 90 degrees from the
// lane's travel can block it, so oncoming cars do not count.
bool LaneClear(const RoadSegment *segment, int lane, float lateral, float distance, const Car *except)
{
    if (segment == nullptr || TheWorld == nullptr) return false;
    const bool along = lane >= 2 && lane <= 5;
    const float across = LaneLateral(segment, lane) + lateral;
    const bVector2 d = segment->GetDirection();
    const float x = segment->X + d.y * across, y = segment->Y - d.x * across;
    const bVector2 travel = along ? d : bVector2(-d.x, -d.y);
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *c = TheWorld->Cars[i];
        if (Ignored(c, except)) continue;
        const RoadSegment *on = c->GetRoadSegment();
        if (on == nullptr || on->GetRoadId() != segment->GetRoadId()) continue;
        const bVector3 f = c->GetForwardVector();
        if (f.x * travel.x + f.y * travel.y <= 0.0f) continue;
        const float dx = c->Body.position.x - x, dy = c->Body.position.y - y;
        if (dx * dx + dy * dy < distance * distance) return false;
    }
    return true;
}

// Whether the segment's point is out of the near car's range: 500 m by track distance on the
// race route, by straight-line distance off it.
static bool BeyondReach(const RoadSegment *segment, const Car *near)
{
    if (TheTrackPathManager.RaceRouteActive && segment->IsOnRaceRoute())
    {
        const float d = TheTrackPathManager.LoopDistanceDelta(segment->TrackDistance, near->RoadPosition.Distance);
        return d > 500.0f || d < -500.0f;
    }
    const float dx = segment->X - near->Body.position.x, dy = segment->Y - near->Body.position.y;
    return dx * dx + dy * dy > 500.0f * 500.0f;
}

// Whether a race-route segment lies on the far side of the near car from the search: behind
// it when searching ahead, ahead of it when searching behind.
static bool OnTheWrongSide(const RoadSegment *segment, const Car *near, bool ahead)
{
    if (!TheTrackPathManager.RaceRouteActive || !segment->IsOnRaceRoute()) return false;
    if (near->Racing != nullptr && near->Racing->HasFinished()) return false;
    const float d = TheTrackPathManager.LoopDistanceDelta(segment->TrackDistance, near->RoadPosition.Distance);
    return ahead ? d < 0.0f : d > 0.0f;
}

// Finds roads that run beside the segment, one entry for each road. They must point within about
// 32 degrees of the given travel, either way, and lie from 2 to 30 beyond the edge of the
// segment's road. travel should be about unit length, as the dot product is held against 0.85.
int FindCrossingRoads(const RoadSegment *segment, const bVector2 &travel, CrossingRoad *out, int max)
{
    if (segment == nullptr || out == nullptr || max <= 0) return 0;
    const float s = segment->GetLengthUnits() > 20.0f ? segment->GetLengthUnits() : 20.0f;
    // The stored half widths are in 1/256 units: 1280 means 5, and the right-hand strip then
    // reaches from 7 to 35 across.
    const float left = segment->LeftHalfWidth / 256.0f, right = segment->RightHalfWidth / 256.0f;
    const float reach = segment->GetLargerHalfWidth() + 30.0f;
    const bVector2 d = segment->GetDirection();
    const int own = segment->GetRoadId();
    int found = 0;
    for (int id = 0; id < ROAD_TABLE_SIZE && found < max; id++)
    {
        const Road *road = TheRoadNetwork.GetRoad(id);
        if (road == nullptr || id == own || road->GetSegmentCount() == 0) continue;
        // The road's bounding circle must come within reach of the segment's box.
        const float cx = (road->BoxMin[0] + road->BoxMax[0]) * 0.5f, cy = (road->BoxMin[1] + road->BoxMax[1]) * 0.5f;
        const float hx = (road->BoxMax[0] - road->BoxMin[0]) * 0.5f, hy = (road->BoxMax[1] - road->BoxMin[1]) * 0.5f;
        const float radius = bSqrt(hx * hx + hy * hy);
        const float ox = cx - segment->X, oy = cy - segment->Y;
        // A cheap rejection before walking the road's segments, using a circle around its bounding
        // box.
        if (bSqrt(ox * ox + oy * oy) > radius + s + reach) continue;
        for (int i = 0; i < road->GetSegmentCount() && found < max;)
        {
            RoadSegment *other = road->GetSegment(i);
            const float px = other->X - segment->X, py = other->Y - segment->Y;
            const float away = bSqrt(px * px + py * py);
            // Far segments are passed over in longer strides.
            const int stride = (int)(0.02f * away) > 1 ? (int)(0.02f * away) : 1;
            // The index moves on before the tests, as the loop header has no step of its own and
            // every continue below depends on it. At 175 away the stride is 3, and below 100 it is
            // a single segment.
            i += stride;
            const bVector2 od = other->GetDirection();
            const float dot = od.x * travel.x + od.y * travel.y;
            if (dot <= 0.85f && dot >= -0.85f) continue;
            // True when going the given way means going along the other road's segments, so the
            // lanes asked for next are those on that side.
            const bool with = dot > 0.0f;
            if (!RoadHasLanesFor(road, with)) continue;
            const float along = px * d.x + py * d.y;
            const float across = px * d.y - py * d.x;  // to the right of the segment
            if (along < -s || along > s) continue;
            const bool leftBox = across >= -(left + 30.0f) && across <= -(left + 2.0f);
            const bool rightBox = across >= right + 2.0f && across <= right + 30.0f;
            if (!leftBox && !rightBox) continue;
            out[found++] = {other, with};
            break;  // one entry a road
        }
    }
    return found;
}

// Searches outward from the near car's road, or from one beside it, and places the car at the
// first spot in reach that passes. distance is the length of the first walk. turn, when given,
// holds the start to use and is moved on even if the search then fails, so repeated calls go
// through the roads in turn.
bool PlaceAtCrossingRoad(Car *car, const Car *near, float distance, int32_t *turn)
{
    if (car == nullptr || near == nullptr) return false;
    RoadSegment *from = near->GetRoadSegment();
    const Road *road = near->GetRoad();
    if (from == nullptr || road == nullptr || from->GetRoad() != road) return false;
    const bool routeActive = TheTrackPathManager.RaceRouteActive;
    const bool with = RandomFloat(1.0f) < 1.0f - GetTrafficAgainstShare();
    // Ahead of the near car, or behind it: behind a fast car only while its player looks
    // back, behind a slower one on a coin.
    bool ahead = true;
    if (near->Body.forwardSpeed >= TRAFFIC_SPEED_LIMIT)
        ahead = !(near->PlayerOwner != nullptr && near->PlayerOwner->lookBack != 0);
    else if (RandomFloat(1.0f) < 0.5f)
        ahead = false;
    if ((road->Flags & ROAD_AGAINST_TRACK) && routeActive) ahead = !ahead;

    const bVector2 d = from->GetDirection();
    const bVector3 f = near->GetForwardVector();
    const bVector2 travel(f.x, f.y);
    CrossingRoad starts[TRAFFIC_START_ROADS];
    starts[0] = {from, d.x * f.x + d.y * f.y >= 0.0f};
    const int count = 1 + FindCrossingRoads(from, travel, starts + 1, TRAFFIC_START_ROADS - 1);
    // The number of starts changes with the surroundings, so the stored turn is reduced to it each
    // time: with three starts a turn of 4 picks start 1. The unsigned casts keep a negative turn
    // from giving a negative index. Without a turn the near car's own road is used.
    const int pick = turn != nullptr ? (int)((uint32_t)*turn % (uint32_t)count) : 0;
    if (turn != nullptr) *turn = (pick + 1) % TRAFFIC_START_ROADS;
    RoadSegment *start = starts[pick].Segment;
    // The search is meant relative to the near car's travel, the walk relative to the segment.
    // Where that travel runs against the segment, With is false and looking ahead means walking
    // backward.
    bool forward = starts[pick].With == ahead;

    const float clearance = GetTrafficClearance();
    float step = distance;
    RoadSegment *found[TRAFFIC_PLACEMENT_TRIES];
    bool along[TRAFFIC_PLACEMENT_TRIES];
    for (int round = 0; round < TRAFFIC_ROAD_STEPS; round++)
    {
        const int n = WalkRoads(found, TRAFFIC_PLACEMENT_TRIES, start, step, forward, false, along);
        if (n == 0) return false;
        bool inReach = false;
        for (int i = 0; i < n; i++)
        {
            RoadSegment *segment = found[i];
            if (BeyondReach(segment, near)) continue;
            inReach = true;
            // One spot on the wrong side ends the whole search, not just this candidate, while
            // spots out of reach are merely skipped.
            if (OnTheWrongSide(segment, near, ahead)) return false;
            // Set afresh for each candidate, because the road's flag and PickLaneEither may both
            // turn it.
            bool side = with;
            if ((segment->GetRoad()->Flags & ROAD_AGAINST_TRACK) && routeActive) side = !side;
            // A lane that way is enough: the road build leaves a race course without the
            // traffic class's driving permission, so that is not asked for here.
            const int lane = PickLaneEither(segment, &side);
            if (lane < 0 || !PlacementOk(segment, clearance, car)) continue;
            ReplaceTrafficCar(car, segment, 0.0f, lane, TRAFFIC_SPEED_LIMIT, LaneSpeed(segment, lane),
                              TRAFFIC_NO_EMITTER);
            return true;
        }
        if (!inReach) return false;
        // On from the first spot found, by its length, the step doubling each time.
        step = round == 0 ? found[0]->GetLengthUnits() : step * 2.0f;
        start = found[0];
        forward = along[0];
    }
    return false;
}

// The race-route segment nearest beyond a track distance whose road has lanes
// for the direction; null when the route has none.
static RoadSegment *NearestRouteSegment(float trackDistance, bool with)
{
    RoadSegment *best = nullptr;
    float bestAhead = 0.0f;
    for (int id = 0; id < ROAD_TABLE_SIZE; id++)
    {
        const Road *road = TheRoadNetwork.GetRoad(id);
        if (!RoadHasLanesFor(road, with)) continue;
        for (int i = 0; i < road->GetSegmentCount(); i++)
        {
            RoadSegment *s = road->GetSegment(i);
            if (s == nullptr || !s->IsOnRaceRoute()) continue;
            float ahead = s->TrackDistance - trackDistance;
            // Wraps over the finish line. On a track of 1000, asked from 950, a segment at 20 lies
            // 70 ahead and one at 940 lies 990 ahead, so the one at 20 is chosen. Without a track
            // length nothing wraps and segments behind are skipped.
            if (TheTrackPathManager.TrackLength > 0.0f && ahead < 0.0f) ahead += TheTrackPathManager.TrackLength;
            if (ahead < 0.0f) continue;
            if (best == nullptr || ahead < bestAhead)
            {
                best = s;
                bestAhead = ahead;
            }
        }
    }
    return best;
}

// Makes a single try, so a blocked spot returns false and drawing again is left to the caller. The
// clearance is the caller's and not the track's setting, and the race route must be active.
bool PlaceAheadOnRoute(Car *car, const Car *near, float clearance)
{
    if (near == nullptr || !TheTrackPathManager.RaceRouteActive) return false;
    bool with = RandomFloat(1.0f) < 1.0f - GetTrafficAgainstShare();
    const float beyond = near->RoadPosition.Distance + (with ? TRAFFIC_PLACEMENT_DISTANCE : -TRAFFIC_PLACEMENT_DISTANCE);
    RoadSegment *segment = NearestRouteSegment(beyond, with);
    if (segment == nullptr) return false;
    if (segment->GetRoad()->Flags & ROAD_AGAINST_TRACK) with = !with;
    const int lane = PickLaneEither(segment, &with);
    if (lane < 0 || !PlacementOk(segment, clearance, car)) return false;
    ReplaceTrafficCar(car, segment, 0.0f, lane, TRAFFIC_SPEED_LIMIT, LaneSpeed(segment, lane), TRAFFIC_NO_EMITTER);
    return true;
}

// Tries spots along the route one clearance apart, from half the number of tries before the grid
// position to just short of half beyond it. With a clearance of 50 and grid position 4, the middle
// try aims at 200. A blocked spot moves on to the next, but a route without lanes for the drawn
// direction ends the search.
bool PlaceOnRoute(Car *car, int gridPosition)
{
    if (!TheTrackPathManager.RaceRouteActive) return false;
    const float clearance = GetTrafficClearance();
    const float against = GetTrafficAgainstShare();
    for (int attempt = 0; attempt < TRAFFIC_PLACEMENT_TRIES; attempt++)
    {
        const float at = clearance * (float)(gridPosition + attempt - TRAFFIC_PLACEMENT_TRIES / 2);
        bool with = RandomFloat(1.0f) < 1.0f - against;
        RoadSegment *segment = NearestRouteSegment(at, with);
        if (segment == nullptr) return false;
        if (segment->GetRoad()->Flags & ROAD_AGAINST_TRACK) with = !with;
        const int lane = PickLaneEither(segment, &with);
        if (lane < 0 || !PlacementOk(segment, clearance, car)) continue;
        ReplaceTrafficCar(car, segment, 0.0f, lane, TRAFFIC_SPEED_LIMIT, LaneSpeed(segment, lane), TRAFFIC_NO_EMITTER);
        return true;
    }
    return false;
}

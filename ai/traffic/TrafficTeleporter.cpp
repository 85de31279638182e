/*
 * Moves traffic cars out of a player's reach back into the traffic around the players, one
 * periodic pass at a time. Update draws a spawn distance per player, walks the traffic cars on
 * from WalkIndex, and hands those that NeedsPlacement picks to PlaceTrafficCar, or to ParkCar when
 * no spot is found. Parking comes in two forms: Suspend freezes a car where it stands for WakeAll
 * to resume, while ParkCar takes it off the road and flags it for a new spot. The race reaches all
 * this through the links installed at the end, and the creation link must run Init before the
 * passes start.
 */
#include "ai/traffic/TrafficTeleporter.h"

#include "ai/AITuning.h"
#include "ai/traffic/CrossTrafficEmitter.h"
#include "ai/traffic/TrafficController.h"
#include "ai/traffic/TrafficIntersection.h"
#include "ai/traffic/TrafficModels.h"
#include "ai/traffic/TrafficPlacement.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/RaceLinks.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/paths/TrackPathManager.h"

#include <cstring>
#include <new>

enum
{
    SPAWN_RANGES_FLOAT_INDEX = 675,  // (minimum, maximum) pairs at byte 2700 of the AI tuning
    SPAWN_RANGES = 9,
};

static TrafficTeleporter sTeleporter;

// An ambient car past its emitter's stretch stays while a player slower than
// this is within this distance of it along the track.
static const float kSlowPlayerSpeed = 20.0f;
static const float kSlowPlayerNear = 50.0f;

bool RaceHasTraffic()
{
    const RaceParameters &p = TheRaceParameters;
    if (p.TrafficLevel == 0) return false;
    for (int i = 0; i < p.NumDrivers; i++)
        if (p.GetDriverInfo(i)->GetKind() == RACE_DRIVER_TRAFFIC) return true;
    return false;
}

float TrafficTeleporter::PassPeriod() const
{
    return TheRaceParameters.IsDragRace() ? 0.3f : 1.0f;
}

void TrafficTeleporter::Init(World *world)
{
    ModelStamp = 0;
    Timer = PassPeriod();
    WalkIndex = 0;
    Active = 1;
    RoadTurn = 0;
    // The emitters outlive a race, so their counts are cleared before this world's cars are bound
    // to them.
    for (int i = 0; i < GetCrossTrafficEmitterCount(); i++) GetCrossTrafficEmitter(i)->CarCount = 0;
    InitCrossTrafficEmitters(world);
    TheStreamingTrafficCarManager.Build();
    TheStreamingTrafficCarManager.Reset();
    // Race load: the traffic drivers' models for the area, loading before the cars are made.
    TheStreamingTrafficCarManager.AssignModels(0);
    TheStreamingTrafficCarManager.LoadAssignedModels();
    // Stamped after the load, so Update's first streaming step comes more than 5 s later.
    ModelStamp = gWorldTime.Ticks4000;
}

void TrafficTeleporter::Destroy()
{
    TheStreamingTrafficCarManager.ReleaseAll();
}

// The racers fill the first RacerCount slots of Cars; with 4 racers and 10 cars there are 6
// traffic cars, in slots 4 to 9.
static int TrafficCount(const World *w)
{
    return w->CarCount - w->RacerCount;
}

static Car *TrafficCar(const World *w, int i)
{
    return w->Cars[w->RacerCount + i];
}

void TrafficTeleporter::Update(float dt)
{
    // Stepped ahead of the checks below, so the intersections keep running while the traffic is
    // parked or the race is not in its racing stage.
    UpdateTrafficIntersections();
    World *w = TheWorld;
    if (w == nullptr || TheRaceParameters.TrafficLevel == 0 || TrafficCount(w) <= 0 ||
        GetRaceStage() != RACE_STAGE_RACING || w->HumanCount < 1 || !Active)
        return;
    if (GetWorldStampAge(ModelStamp) > 5.0f)
    {
        TheStreamingTrafficCarManager.Update();
        ModelStamp = gWorldTime.Ticks4000;
    }
    Timer -= dt;
    if (Timer > 0.0f) return;
    // Set afresh rather than added to, so a long frame gives one pass and not several to catch up.
    Timer = PassPeriod();

    // Slots 0 and 1 belong to the first two human players, slot 2 to the car FindCar(-1) returns;
    // PlaceTrafficCar picks by the same layout.
    float distances[3] = {999999.0f, 999999.0f, 999999.0f};
    for (int i = 0; i < w->HumanCount && i < 2; i++) distances[i] = SpawnDistance(w->Cars[i]);
    if (const Car *marked = w->FindCar(-1)) distances[2] = SpawnDistance(marked);

    // Just the cars that need a spot use up the budget, whether or not one is found. A normal pass
    // handles one car, a drag race pass up to 16.
    int budget = TheRaceParameters.IsDragRace() ? TRAFFIC_MAX_CARS : 1;
    const int n = TrafficCount(w);
    // A restored index may exceed this world's traffic count, so it is checked before use. The
    // walk begins after start and ends on it: with 4 cars and start 1 it visits 2, 3, 0, 1. A
    // continue still runs the loop's condition, so a round without candidates ends too.
    const int start = WalkIndex >= 0 && WalkIndex < n ? WalkIndex : 0;
    int i = start;
    do
    {
        i = (i + 1) % n;
        Car *car = TrafficCar(w, i);
        if (!NeedsPlacement(car)) continue;
        budget--;
        if (!PlaceTrafficCar(car, distances)) ParkCar(car);
    } while (budget > 0 && i != start);
    WalkIndex = i;
}

// A player's car slower than 20 m/s within 50 m of the car along the track.
static bool SlowPlayerNear(const Car *car)
{
    const World *w = TheWorld;
    for (int i = 0; i < w->HumanCount && i < w->CarCount; i++)
    {
        const Car *p = w->Cars[i];
        if (p == car || p->Body.forwardSpeed >= kSlowPlayerSpeed) continue;
        // The difference is signed, so both bounds are tested to cover a player ahead and one
        // behind.
        const float d = TheTrackPathManager.LoopDistanceDelta(p->RoadPosition.Distance, car->RoadPosition.Distance);
        if (d < kSlowPlayerNear && d > -kSlowPlayerNear) return true;
    }
    return false;
}

bool TrafficTeleporter::NeedsPlacement(const Car *car) const
{
    if (car == nullptr || TheWorld == nullptr) return false;
    TrafficController *s = GetTrafficController(car);
    // A traffic car parked without its controller (by an encounter) waits for a spot too.
    if (s == nullptr) return car->GetDriverKind() == DRIVER_KIND_TRAFFIC && !car->IsInPlay();
    // A car flagged by ParkCar qualifies before its position is looked at, since it no longer
    // stands on a road.
    if (s->NeedsPlacement) return true;
    if (s->UsesAlternateRoads())
    {
        // Ambient traffic goes once past its emitter's stretch, unless a player
        // dawdles close by to see it go; and always once out of sight.
        if (s->PassedIntersection && !SlowPlayerNear(car)) return true;
        return TheWorld->GetTrackDistanceToNearestPlayer(car->RoadPosition.Distance) >= TRAFFIC_PLACEMENT_DISTANCE;
    }
    // The remaining traffic cars stay while a player is within 250 m, measured along the track
    // when a race route is active and straight across otherwise. Outside the racing stage the
    // answer is true at any distance.
    const bool racing = GetRaceStage() == RACE_STAGE_RACING;
    float nearest;
    if (TheTrackPathManager.RaceRouteActive)
        nearest = TheWorld->GetTrackDistanceToNearestPlayer(car->RoadPosition.Distance);
    else
        nearest = TheWorld->GetDistance2DToNearestPlayer(car->Body.position);
    return !(racing && nearest < TRAFFIC_PLACEMENT_DISTANCE);
}

// A traffic car standing (under 1 m/s) within 250 m of the car along the track.
static bool IsJamNear(const Car *car)
{
    // A car doing 30 m/s or more ignores jams, so traffic keeps being placed for it.
    if (car->Body.speed >= 30.0f) return false;
    const World *w = TheWorld;
    for (int i = 0; i < TrafficCount(w); i++)
    {
        const Car *t = TrafficCar(w, i);
        const TrafficController *s = GetTrafficController(t);
        // Cars waiting for a spot are passed over, as they stand still without blocking a road.
        if (t == car || !t->IsInPlay() || (s != nullptr && s->NeedsPlacement) || t->Body.speed >= 1.0f) continue;
        const float d = TheTrackPathManager.LoopDistanceDelta(t->RoadPosition.Distance, car->RoadPosition.Distance);
        if (d < TRAFFIC_PLACEMENT_DISTANCE && d > -TRAFFIC_PLACEMENT_DISTANCE) return true;
    }
    return false;
}

// The spawn-range index a TRAFFIC_TYPE zone keeps for a traffic level in its four words at +4.
static int ZoneSpawnRange(const TrackPathZone *zone, int level)
{
    // Level 2 reads the four bytes that start 8 bytes into Placement. A word outside 0 to 8 names
    // no range and gives -1, which SpawnDistance turns into no spawning.
    if (level < 0 || level > 3) return -1;
    int32_t word;
    std::memcpy(&word, (const uint8_t *)zone->Placement + 4 * level, 4);
    return word >= 0 && word < SPAWN_RANGES ? word : -1;
}

float TrafficTeleporter::SpawnDistance(const Car *car) const
{
    if (car == nullptr || TheWorld == nullptr) return TRAFFIC_NO_SPAWN_DISTANCE;
    const bVector2 at(car->Body.position.x, car->Body.position.y);
    const TrackPathZone *zone = TheTrackPathManager.FindNextZone(&at, ZONE_TRAFFIC_TYPE, nullptr);
    if (zone == nullptr || IsJamNear(car)) return TRAFFIC_NO_SPAWN_DISTANCE;
    const int range = ZoneSpawnRange(zone, TheRaceParameters.TrafficLevel);
    float lo, hi;
    // Range 2 reads floats 679 and 680 as its minimum and maximum. With 100 and 180 there, the
    // result is 100 plus a random part of 80.
    if (range < 0 || !GetAITuningFloat(SPAWN_RANGES_FLOAT_INDEX + 2 * range, &lo) ||
        !GetAITuningFloat(SPAWN_RANGES_FLOAT_INDEX + 2 * range + 1, &hi))
        return TRAFFIC_NO_SPAWN_DISTANCE;
    return lo + TheWorld->RandomFloat(hi - lo);
}

bool TrafficTeleporter::PlaceTrafficCar(Car *car, const float *distances)
{
    World *w = TheWorld;
    // Needs at least one human player, which Update checks before its pass.
    const int player = (int)w->RandomInt((uint32_t)w->HumanCount);
    const Car *p = w->Cars[player];
    // A player at 20 m/s or more gets an emitter attempt each time, a slower one in about 35 of
    // 100 cases. This comes before the distance test, so an emitter can still supply a player who
    // has no spawn distance.
    if ((p->Body.forwardSpeed >= 20.0f || w->RandomFloat(1.0f) < 0.35f) && PlaceAtEmitter(car, p)) return true;
    const float d = distances[player < 2 ? player : 2];
    // Floats near 99999 lie about 0.008 apart, so this tolerance matches just the constant itself.
    if (d - TRAFFIC_NO_SPAWN_DISTANCE < 0.001f && d - TRAFFIC_NO_SPAWN_DISTANCE > -0.001f) return false;
    // In a drag race the drawn number serves as the clearance from other cars; elsewhere it is the
    // distance along the roads.
    if (TheRaceParameters.IsDragRace()) return PlaceAheadOnRoute(car, p, d);
    return PlaceAtCrossingRoad(car, p, d, &RoadTurn);
}

// Suspended where it stands: no collisions, no mover, out of the world's play.
static void Suspend(Car *car, TrafficController *s)
{
    if (car->CarBody != nullptr) car->CarBody->Suspend();
    car->SetMover(MOVER_KIND_NONE);
    car->SetInWorldFlag(false);
    // Lets WakeAll find the car again, and keeps a second ParkAll from suspending it twice.
    // NeedsPlacement is left as it was.
    s->Parked = 1;
}

void TrafficTeleporter::ParkAll()
{
    if (TheWorld != nullptr)
        for (int i = 0; i < TrafficCount(TheWorld); i++)
        {
            Car *car = TrafficCar(TheWorld, i);
            TrafficController *s = GetTrafficController(car);
            if (s != nullptr && !s->Parked) Suspend(car, s);
        }
    // Update now returns before its timer runs, so no pass brings cars back until WakeAll.
    Active = 0;
}

void TrafficTeleporter::HideAll()
{
    ParkAll();
    if (TheWorld != nullptr)
        for (int i = 0; i < TrafficCount(TheWorld); i++)
            if (Car *car = TrafficCar(TheWorld, i)) car->Drawable = 0;
}

void TrafficTeleporter::WakeAll()
{
    if (TheWorld != nullptr)
        for (int i = 0; i < TrafficCount(TheWorld); i++)
        {
            Car *car = TrafficCar(TheWorld, i);
            TrafficController *s = GetTrafficController(car);
            if (s == nullptr || !s->Parked) continue;
            // A car parked for placement stays off the world until it is placed.
            if (!s->NeedsPlacement && car->IsInPlay())
            {
                if (car->CarBody != nullptr) car->CarBody->Resume(false);
                car->SetMover(car->ChooseMoverKind());
                car->SetInWorldFlag(true);
                car->Drawable = 1;
                s->Parked = 0;
            }
        }
    // Timer did not count down meanwhile, so the next pass comes after whatever time was left on
    // it.
    Active = 1;
}

void TrafficTeleporter::ParkCar(Car *car)
{
    TrafficController *s = GetTrafficController(car);
    // A car without a controller stays as it is; NeedsPlacement offers it again on a later pass if
    // it is still out of play.
    if (s == nullptr) return;
    // Off the world with its controller kept: its emitter, skill and limit
    // stay for the next placement.
    LeaveTrafficIntersections(car->CarId);
    s->Park();
    car->SetInWorldFlag(false);
    car->Body.position = bVector3(0.0f, 0.0f, CAR_PARKED_Z);
    // Follows the new position, from which the reference point has to be brought up to date.
    car->Body.UpdateReferencePoint();
    // From here NeedsPlacement reports the car, while IsJamNear and WakeAll pass it over.
    s->NeedsPlacement = 1;
}

void TrafficTeleporter::ParkAllForPlacement()
{
    if (TheWorld == nullptr) return;
    // Active is untouched, unlike in ParkAll, so the passes refill the roads: outside drag races 8
    // cars need at least 8 passes, about 8 s.
    for (int i = 0; i < TrafficCount(TheWorld); i++) ParkCar(TrafficCar(TheWorld, i));
}

void TrafficTeleporter::DoSnapshot(SnapshotStream *stream)
{
    // The order and width of these values are the block's layout, for reading as for writing; a
    // change here breaks stored snapshots.
    stream->BeginBlock("TrafficTeleporter");
    stream->Value32(&Timer);
    stream->Value32(&WalkIndex);
    stream->Value32(&RoadTurn);
    for (int i = 0; i < GetCrossTrafficEmitterCount(); i++) SnapshotCrossTrafficEmitter(i, stream);
    stream->Value8(&Active);
    TheStreamingTrafficCarManager.DoSnapshot(stream);
    stream->Value32(&ModelStamp);
    stream->EndBlock();
    // The negated Timer test also rejects NaN. WalkIndex is held to the table size here and to the
    // actual traffic count in Update. Bad values fail the stream and are replaced, so the passes
    // can go on.
    if (stream->IsReading() &&
        (WalkIndex < 0 || WalkIndex >= WORLD_MAX_CARS || Active > 1 || !(Timer < 1e6f) || RoadTurn < 0))
    {
        stream->Fail();
        WalkIndex = 0;
        RoadTurn = 0;
        Active = 1;
        Timer = PassPeriod();
    }
}

// Race start: the car takes its driver's model and a spot; unplaced, it waits parked.
static void PlaceRaceTrafficCarOrPark(Car *car)
{
    if (car == nullptr || car->GetDriverKind() != DRIVER_KIND_TRAFFIC || TheWorld == nullptr) return;
    // Comes before the teleporter check, so the car gets its model even in a world without a
    // teleporter.
    TheStreamingTrafficCarManager.ApplyModel(car);
    if (TheWorld->Teleporter == nullptr) return;
    if (!PlaceRaceTrafficCar(car)) TheWorld->Teleporter->ParkCar(car);
}

static void RemoveTrafficCar(Car *car)
{
    TrafficController *s = GetTrafficController(car);
    // Acts on a car only while it still holds its own slot in the current world.
    if (s == nullptr || TheWorld == nullptr || TheWorld->Cars[car->Slot] != car) return;
    s->BindEmitter(TRAFFIC_NO_EMITTER);
    TheStreamingTrafficCarManager.DropUser(car);
}

void InstallTrafficTeleporterLinks()
{
    RaceAILinks &l = gRaceAILinks;
    l.CreateTrafficTeleporter = []() -> TrafficTeleporter * {
        // Without traffic the race holds a null teleporter, which is why the links below test for
        // it.
        if (!RaceHasTraffic() || TheWorld == nullptr) return nullptr;
        sTeleporter.Init(TheWorld);
        return &sTeleporter;
    };
    l.DestroyTrafficTeleporter = [](TrafficTeleporter *t) {
        if (t != nullptr) t->Destroy();
    };
    l.UpdateTrafficTeleporter = [](TrafficTeleporter *t, float dt) {
        if (t != nullptr) t->Update(dt);
    };
    l.SnapshotTrafficTeleporter = [](TrafficTeleporter *t, SnapshotStream *stream) {
        if (t != nullptr) t->DoSnapshot(stream);
    };
    // A car reset off every loaded section waits, parked, for a new spot.
    l.ReportTrafficReset = [](TrafficTeleporter *t, Car *car, bool remove) {
        if (t != nullptr && remove) t->ParkCar(car);
    };
    l.RemoveTrafficCar = RemoveTrafficCar;
    l.PlaceRaceTrafficCar = PlaceRaceTrafficCarOrPark;
}

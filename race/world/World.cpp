/*
 * Owns the race's cars and advances the whole simulation one step at a time. AddCar puts cars on a
 * list; RebuildCarArray then groups them by driver kind into the Cars array and the global slot
 * tables, which the per-car loops here rely on. Update checks the step against a recording, runs
 * controllers and drivers, moves bodies, resolves collisions and finishes with effects and
 * clean-up. The same state can be hashed, saved and restored through DoSnapshot, so random numbers
 * and update order have to stay repeatable.
 */
#include "race/world/World.h"
#include "race/coordinator/Player.h"

#include "control/CarController.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "base/core/SysTrace.h"
#include "cars/ride/RideSummary.h"
#include "cars/ride/DriverInfo.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/collision/CollisionBody.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "physics/collision/Contact.h"
#include "physics/collision/TrackPolygonCollisionBody.h"
#include "physics/collision/Smokeables.h"
#include "race/world/Avoidable.h"
#include "race/replay/Joylog.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/Race.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/RaceLinks.h"
#include "race/replay/ReplayManager.h"
#include "race/world/SpaceNode.h"
#include "race/world/TriggerEffectEmitters.h"
#include "render/particles/Particles.h"
#include "input/CameraShake.h"
#include "world/events/FernShaker.h"
#include "world/surfaces/TerrainEffectEmitters.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TrackStreamer.h"
#include "world/surfaces/SkidMarks.h"
#include "world/scenery/WorldEffectModels.h"
#include "world/sections/VisibleSectionManager.h"
#include "world/events/WorldEvents.h"

#include <cstring>

World *TheWorld = nullptr;
WorldCarSlotTables TheCarSlotTables;

// Filled from the front and not emptied here, so a callback keeps its number. Snapshots store that
// number, so callbacks must be registered in the same order wherever a snapshot is read.
static WorldTimeCallback sTimeCallbacks[WORLD_MAX_TIME_CALLBACKS];

// Bodies the world steps at most: 22 cars, 32 live props and room to spare.
static const int kMaxDynamicBodies = 182;

// Gives the callback's number, counted from 1. Registering it again returns the same number, and 0
// means a null callback or a full table.
int RegisterWorldTimeCallback(WorldTimeCallback callback)
{
    if (callback == nullptr) return 0;
    for (int i = 0; i < WORLD_MAX_TIME_CALLBACKS; i++)
    {
        if (sTimeCallbacks[i] == callback) return i + 1;
        if (sTimeCallbacks[i] == nullptr)
        {
            sTimeCallbacks[i] = callback;
            return i + 1;
        }
    }
    return 0;
}

static int TimeCallbackNumber(WorldTimeCallback callback)
{
    for (int i = 0; callback != nullptr && i < WORLD_MAX_TIME_CALLBACKS; i++)
        if (sTimeCallbacks[i] == callback) return i + 1;
    return 0;
}

static bool ValidSlot(int slot)
{
    return slot >= 0 && slot < WORLD_MAX_CARS;
}

void WorldCarSlotTables::SetController(int slot, int kind, CarController *controller, CarDriver *driver)
{
    if (!ValidSlot(slot)) return;
    ControllerKinds[slot] = kind;
    Controllers[slot] = controller;
    Drivers[slot] = driver;
}

void WorldCarSlotTables::SetMover(int slot, int kind, CarMover *mover)
{
    if (!ValidSlot(slot)) return;
    MoverKinds[slot] = kind;
    Movers[slot] = mover;
}

// Forgets the pointers without deleting what they refer to.
void WorldCarSlotTables::ClearRow(int slot)
{
    if (!ValidSlot(slot)) return;
    Cars[slot] = nullptr;
    SetController(slot, 0, nullptr, nullptr);
    SetMover(slot, 0, nullptr);
}

World::World()
    : CarCount(0), HumanCount(0), RacerCount(0), RandomSeed(0), ReadingSnapshot(0), TimeCallbackDelay(0.0f),
      TimeScale(1.0f), TimeScale2(0.0f), TimeCallback(nullptr), TimeCallbackPlayer(-1), Teleporter(nullptr), QueryCounterA(1),
      AiQueryCounter(1), WallCollisionManager(nullptr), HaltTimer(0.0f), HaltFlag(false)
{
    // Set first, so the global already refers to this world while the services below are being
    // created.
    TheWorld = this;
    gWorldTime.Reset();
    // The world's sequence follows the global seed, which a joylog replays.
    RandomSeed = bRandom(0x7FFFFFFF);
    for (int i = 0; i < WORLD_MAX_CARS; i++)
        Cars[i] = nullptr;
    for (int i = 0; i < WORLD_PLAYER_SLOTS; i++)
    {
        PlayerPositions[i] = bVector3(0, 0, 0);
        PlayerTrackDistances[i] = 0.0f;
    }
    gRaceSceneLinks.ResetCameraEffectInputs();
    Teleporter = gRaceAILinks.CreateTrafficTeleporter();
    TriggerEffectEmitters::Create();
    TriggerEffectEmitters::Enable();
    gRaceCarRenderLinks.InitCarRenderServices();
    InitSkidCells();
    InitSkids(TheRaceParameters.NumPlayers == 2 ? 64 : 128);
    InitFernShakers();
    ResetCameraShakes();
    SetupRegion();
    TheTrackPathManager.ClearZoneTriggers();
    if (TheOnlineRaceManager.IsOnline())
        gRaceGameFlowLinks.SetMinimumFrameRate(30.0f);
    // The behaviour pools serve every car the world can hold: traffic cars
    // that are struck ask for movers too, beside the race's drivers.
    CreateBehaviourSlotPools(WORLD_MAX_CARS);
    CollisionBody::CreatePools();
    InitSmokeables();
    gRaceCarRenderLinks.InitPrecipitation();
    CreateTerrainEffectEmitters();
    WallCollisionManager = new bPList;
}

World::~World()
{
    bVerifyMemoryPool(0);
    // The cars go while the collision and behaviour pools that serve them still exist; those pools
    // are deleted further down.
    while (!CarList.IsEmpty())
    {
        Car *car = CarList.GetHead();
        car->bNode::Remove();
        delete car;
    }
    DestroyTerrainEffectEmitters();
    CollisionBodyWitness::DeleteAll();
    ShutdownSmokeables();
    CollisionBody::DeletePools();
    DeleteBehaviourSlotPools();
    if (TheOnlineRaceManager.IsOnline())
        gRaceGameFlowLinks.RestoreMinimumFrameTime();
    ReleaseRegionSetup();
    ShutdownFernShakers();
    ReleaseQueuedWorldEvents();
    ShutdownSkidCells();
    ShutdownSkids();
    ReleaseWorldEffectModels();
    gRaceCarRenderLinks.ReleaseCarRenderServices();
    TriggerEffectEmitters::Destroy();
    if (Teleporter != nullptr)
        gRaceAILinks.DestroyTrafficTeleporter(Teleporter);
    Teleporter = nullptr;
    // Avoidables of objects other than cars go with the world that holds them.
    Avoidable::DestroyAll();
    gWorldTime.Reset();
    gWorldTime.FrameCounter = WORLD_FRAME_COUNTER_START;
    // Another world may have become the current one in the meantime, and then the global is left
    // to it.
    if (TheWorld == this) TheWorld = nullptr;
    for (int i = 0; i < WORLD_MAX_CARS; i++)
        TheCarSlotTables.ClearRow(i);
    if (WallCollisionManager != nullptr)
    {
        // The wall records belong to the AI, which makes none yet: only the cells go back.
        WallCollisionManager->Clear();
        delete WallCollisionManager;
        WallCollisionManager = nullptr;
    }
    CarList.InitList();
}

// Builds a car with its controller and mover and appends it to CarList. It has no place in Cars or
// the slot tables until RebuildCarArray runs. Returns null without a driver or when the list
// already holds WORLD_MAX_CARS cars.
Car *World::AddCar(const CarStartPosition *start, DriverInfo *driverInfo, int controllerKind,
                   const CarState *fromCarState)
{
    if (driverInfo == nullptr || CarList.CountElements() >= WORLD_MAX_CARS) return nullptr;
    driverInfo->GetRide().UpdatePerformance(driverInfo->GetKind() == DRIVER_KIND_RACER, 1, 1, 1);
    if (driverInfo->GetKind() == RACE_DRIVER_HUMAN && SysTraceOn(SYS_TRACE_FLOW))
    {
        char ride[256];
        SysTracePrint(SYS_TRACE_FLOW, "RACE: human car %d: %s\n", CarList.CountElements(),
                      DescribeRide(driverInfo->GetRide(), ride, sizeof(ride)));
    }
    bVector3 position = start != nullptr ? start->Position : bVector3(0, 0, 0);
    int heading = start != nullptr ? start->Heading : 0;
    // A saved car state overrides the start position; with neither, the car stands at the origin
    // with heading 0.
    if (fromCarState != nullptr)
    {
        position = fromCarState->position;
        heading = fromCarState->heading;
    }
    // The road position is found from the start position itself.
    Car *car = new Car(driverInfo, &position, heading, -1.0f);
    car->SetController(controllerKind);
    if (controllerKind == CONTROLLER_KIND_RACE_CAR)
    {
        car->SetMover(car->ChooseMoverKind());
        if (TheRaceParameters.GameMode == 0) car->Park();
    }
    else
        car->SetMover(controllerKind == CONTROLLER_KIND_REAL ? MOVER_KIND_PHYSICS : MOVER_KIND_NONE);
    CarList.AddTail(car);
    return car;
}

// Makes one pass over the list per driver kind, so cars of a kind keep their list order.
// HumanCount and RacerCount are end positions in Cars, not sizes of groups: 2 humans, 3 racers and
// 5 traffic cars give HumanCount 2, RacerCount 5 and CarCount 10. It must run again whenever cars
// join or leave the list.
void World::RebuildCarArray()
{
    CarCount = HumanCount = RacerCount = 0;
    for (int kind = DRIVER_KIND_HUMAN; kind <= DRIVER_KIND_TRAFFIC; kind++)
    {
        for (Car *c = CarList.GetHead(); c != CarList.EndOfList(); c = c->GetNext())
            if (c->GetDriverKind() == kind && CarCount < WORLD_MAX_CARS) Cars[CarCount++] = c;
        if (kind == DRIVER_KIND_HUMAN) HumanCount = CarCount;
        if (kind == DRIVER_KIND_RACER) RacerCount = CarCount;
    }
    // All rows are emptied before the refill, so no row keeps pointers of a car that has left or
    // changed slot.
    for (int i = 0; i < WORLD_MAX_CARS; i++)
        TheCarSlotTables.ClearRow(i);
    for (int i = CarCount; i < WORLD_MAX_CARS; i++)
        Cars[i] = nullptr;
    for (int i = 0; i < CarCount; i++)
    {
        Car *c = Cars[i];
        c->Slot = (int16_t)i;
        TheCarSlotTables.Cars[i] = c;
        TheCarSlotTables.SetController(i, c->ControllerKind, c->Controller, c->Driver);
        TheCarSlotTables.SetMover(i, c->MoverKind, c->Mover);
    }
}

// Compares ids as 16-bit values, so 65537 finds the car whose id is 1.
Car *World::FindCar(int carId) const
{
    const bNode *end = CarList.bList::EndOfList();
    for (Car *c = CarList.GetHead(); c != end; c = c->GetNext())
        if (c->CarId == (int16_t)carId) return c;
    return nullptr;
}

Car *World::FindCarById(int id)
{
    return TheWorld != nullptr ? TheWorld->FindCar(id) : nullptr;
}

// Advances the world's own seed, which is part of snapshots and of the replay checksum. An extra
// call on one run and not on the other makes a replay diverge.
uint32_t World::RandomInt(uint32_t n)
{
    return bRandomSeeded(n, &RandomSeed);
}

float World::RandomFloat(float n)
{
    return bRandomFloatSeeded(n, &RandomSeed);
}

// Slots 0 and 1 always count; online, slots 2 and 3 with three or more humans
// and 4 and 5 with five or more. Empty slots hold 9999999.0.
static int PlayerSlotsConsidered(int humanCount, bool forTrackDistance)
{
    if (!TheOnlineRaceManager.IsOnline() || humanCount < 3) return 2;
    // With six humans online, the position queries look at six slots and the track distance query
    // at four.
    if (humanCount > 4 && !forTrackDistance) return 6;
    return 4;
}

float World::GetDistanceToNearestPlayer(const bVector3 &point) const
{
    // The start value lies above what an empty slot yields: its point is about 1.73 times
    // WORLD_NO_PLAYER from the origin, against 4 times here. Without players near, the result is
    // thus a huge number that fails the callers' range tests.
    float best = WORLD_NO_PLAYER * 4.0f;
    const int n = PlayerSlotsConsidered(HumanCount, false);
    for (int i = 0; i < n; i++)
    {
        const float d = bDistBetween(point, PlayerPositions[i]);
        if (d < best) best = d;
    }
    return best;
}

float World::GetDistance2DToNearestPlayer(const bVector3 &point) const
{
    float best = WORLD_NO_PLAYER * 4.0f;
    const int n = PlayerSlotsConsidered(HumanCount, false);
    for (int i = 0; i < n; i++)
    {
        const float dx = point.x - PlayerPositions[i].x, dy = point.y - PlayerPositions[i].y;
        const float d = bSqrt(dx * dx + dy * dy);
        if (d < best) best = d;
    }
    return best;
}

float World::GetTrackDistanceToNearestPlayer(float trackDistance) const
{
    float best = WORLD_NO_PLAYER * 4.0f;
    const int n = PlayerSlotsConsidered(HumanCount, true);
    for (int i = 0; i < n; i++)
    {
        // The sign is dropped, so a player ahead and one behind at the same distance count alike.
        const float d = bAbs(TheTrackPathManager.LoopDistanceDelta(PlayerTrackDistances[i], trackDistance));
        if (d < best) best = d;
    }
    return best;
}

// The point is first tested against a sphere of (radius + 5) around each car,
// then, in the car's own frame, against its bounding box grown by radius.
bool World::IsNearAnyCar(const bVector3 &point, float radius, const Car *exceptCar) const
{
    const float reach = radius + 5.0f;
    for (int i = 0; i < CarCount; i++)
    {
        const Car *c = Cars[i];
        if (c == exceptCar || c->InWorld == 0) continue;
        const bVector3 rel = point - c->Body.referencePoint;
        // Squared distances avoid a root. With radius 2, a car whose reference point is 7 or more
        // away is passed over before its bounds are read.
        if (bDot(rel, rel) >= reach * reach) continue;
        const bMatrix4 &m = c->Body.matrix;
        // Dot products with the matrix's axes turn the offset into the car's frame without
        // inverting the matrix.
        const bVector3 local(bDot(rel, m.v0.Vec3()), bDot(rel, m.v1.Vec3()), bDot(rel, m.v2.Vec3()));
        bVector3 lo, hi;
        c->GetLocalBounds(&lo, &hi);
        if (local.x >= lo.x - radius && local.x <= hi.x + radius && local.y >= lo.y - radius &&
            local.y <= hi.y + radius && local.z >= lo.z - radius && local.z <= hi.z + radius)
            return true;
    }
    return false;
}

// The bodies are gathered first, so that a body may leave the body list while
// the others advance.
void World::UpdateBodies(float dt)
{
    CollisionBody *bodies[kMaxDynamicBodies];
    int count = 0;
    bList *list = CollisionBody::GetBodyList();
    // Gathering stops at kMaxDynamicBodies, and bodies past that limit are not advanced in this
    // step, so the limit has to cover all the dynamic bodies a world can have.
    for (bNode *n = list->GetHead(); n != list->EndOfList() && count < kMaxDynamicBodies; n = n->GetNext())
    {
        CollisionBody *b = static_cast<CollisionBody *>(static_cast<bTNode<CollisionBody> *>(n));
        if (b->Dynamic) bodies[count++] = b;
    }
    for (int i = 0; i < count; i++)
        bodies[i]->Advance(dt);
}

// Leaves TimeCallbackDelay untouched. The callback runs only after a positive delay has been set
// separately and UpdateTimeCallback has counted it down.
void World::SetTimeScale(float scale, float scale2, WorldTimeCallback callback, int playerIndex)
{
    TimeScale = scale;
    TimeScale2 = scale2;
    TimeCallback = callback;
    TimeCallbackPlayer = playerIndex;
}

void World::ClearTimeScale()
{
    TimeScale = 1.0f;
    TimeScale2 = 0.0f;
    TimeCallbackDelay = 0.0f;
    TimeCallback = nullptr;
    TimeCallbackPlayer = -1;
}

// Counts in real frame time, so slow motion does not stretch the wait. A delay of 0.05 with frames
// of 0.03 leaves 0.02 after the first frame and fires on the second.
void World::UpdateTimeCallback(float realFrameTime)
{
    if (TimeCallbackDelay <= 0.0f) return;
    TimeCallbackDelay -= realFrameTime;
    if (TimeCallbackDelay > 0.0f) return;
    TimeCallbackDelay = 0.0f;
    WorldTimeCallback callback = TimeCallback;
    const int player = TimeCallbackPlayer;
    // Cleared before the call, so that a callback which sets a new time scale and callback does
    // not have them wiped on return.
    TimeCallback = nullptr;
    TimeCallbackPlayer = -1;
    if (callback != nullptr) callback(player);
}

float World::GetTimeStep(float frameStep) const
{
    const float dt = TheReplayManager != nullptr ? TheReplayManager->GetReplayTimeStep(frameStep) : frameStep;
    return dt * TimeScale;
}

// Drops the flag at once but runs the timer down by the frame's time, stopping at zero.
void World::ClearHalt(float realFrameTime)
{
    HaltFlag = false;
    HaltTimer -= realFrameTime;
    if (HaltTimer < 0.0f) HaltTimer = 0.0f;
}

// Mixes the world time with each car's x + y in units of 1/65536, then folds 32 bits into 16. A
// car with x + y = 1.5 gives v = -98304, and subtracting that adds 98304 to the hash. The order of
// Cars matters, height does not count, and a value that is not a number contributes 0.
uint16_t World::ComputeHash() const
{
    uint32_t h = (uint32_t)gWorldTime.Ticks4000;
    for (int i = 0; i < CarCount; i++)
    {
        const float v = (Cars[i]->Body.position.x + Cars[i]->Body.position.y) * -65536.0f;
        // Truncated toward zero; positions beyond the 32-bit range wrap instead of faulting.
        const int64_t t = v == v && bAbs(v) < 9.0e18f ? (int64_t)v : 0;
        h = h * 33u - (uint32_t)t;
    }
    return (uint16_t)(h + (h >> 16));
}

// Runs the whole snapshot in hash mode and folds the buffered bytes into 64 bits. The buffer and
// stream are static and reused, so calls must not overlap.
uint64_t World::ComputeDebugHash()
{
    static uint8_t sBuffer[65536];
    static SnapshotStream sStream;
    sStream.SetBuffer(sBuffer, (int)sizeof(sBuffer));
    sStream.Init("WORLD_DEBUG_HASH");
    sStream.Start(SNAPSHOT_HASH);
    DoSnapshot(&sStream);
    sStream.Finish();
    uint64_t h = 0xCBF29CE484222325ull;
    for (int i = 0; i < sStream.Size; i++)
        h = (h ^ sBuffer[i]) * 0x100000001B3ull;
    // The stream position is mixed in as well, so the result depends on more than the bytes left
    // in the buffer.
    return (h ^ (uint64_t)sStream.Position) * 0x100000001B3ull;
}

// The consistency check of a frame: the world hash on the joylog's checksum
// channel, and a byte of it and of the random seed in the replay. A replay
// that departs from its recording is flagged and the frame is not stepped.
bool World::CheckConsistency()
{
    const uint16_t hash = ComputeHash();
    if (JoylogIsPlaying())
    {
        // Recording writes one hash per call, so playback has to read one per call to stay
        // aligned. A mismatch ends the playback.
        if ((uint16_t)JoylogRead(16, JOYLOG_CHANNEL_CHECKSUM) != hash) JoylogStopPlayback();
    }
    else if (JoylogIsRecording())
        JoylogWrite(hash, 16, JOYLOG_CHANNEL_CHECKSUM);

    // The byte wraps on overflow. Hash 0x1234 with a seed ending in 0x10 gives 0x12 + 0x34 + 0x10
    // = 0x56.
    const uint8_t check = (uint8_t)((hash >> 8) + (hash & 0xFF) + (RandomSeed & 0xFF));
    return TheReplayManager == nullptr || TheReplayManager->CheckWorldChecksum(check);
}

// Relies on humans filling the front of Cars, so player slot i is car i. Unused slots get a
// far-off value that loses every nearest-player comparison to a real player.
void World::RefreshPlayerSlots()
{
    for (int i = 0; i < WORLD_PLAYER_SLOTS; i++)
    {
        if (i < HumanCount)
        {
            PlayerPositions[i] = Cars[i]->Body.position;
            PlayerTrackDistances[i] = Cars[i]->RoadPosition.Distance;
        }
        else
        {
            PlayerPositions[i] = bVector3(WORLD_NO_PLAYER, WORLD_NO_PLAYER, WORLD_NO_PLAYER);
            PlayerTrackDistances[i] = WORLD_NO_PLAYER;
        }
    }
}

// Computer racers first, then traffic, then the humans.
void World::RunControllers(float dt)
{
    // Half-open ranges over Cars: with HumanCount 2, RacerCount 5 and CarCount 10 they run 2 to 4,
    // 5 to 9 and then 0 to 1.
    const int from[3] = {HumanCount, RacerCount, 0};
    const int to[3] = {RacerCount, CarCount, HumanCount};
    for (int group = 0; group < 3; group++)
    {
        for (int i = from[group]; i < to[group]; i++)
        {
            Car *c = Cars[i];
            c->SlipstreamFactor = c->GetSlipstreamFactor();
            if (c->Controller != nullptr) c->Controller->Update(dt);
        }
    }
}

// One insertion pass: cars already in order stay where they are.
void World::SortCarList()
{
    Car *c = CarList.GetHead();
    while (c != CarList.EndOfList())
    {
        // Read before the car is moved, since moving it changes its links.
        Car *next = c->GetNext();
        Car *place = c;
        // The link before the first car is the list's end marker, which stops the walk at the
        // front.
        while (place->GetPrev() != CarList.EndOfList() && !CompareCarsByX(place->GetPrev(), c))
            place = place->GetPrev();
        if (place != c)
        {
            c->bNode::Remove();
            CarList.AddBefore(place, c);
        }
        c = next;
    }
}

// Repeated between the stages of a step, because controllers, drivers, bodies and collisions can
// each leave a car in another section.
static void UpdateAllWorldSections(World *w)
{
    for (int i = 0; i < w->CarCount; i++)
        w->Cars[i]->UpdateWorldSection();
}

// Advances the world by one step. The order of stages is part of the result: changing it alters
// what later stages read and how random numbers are drawn, so recordings made before would no
// longer match.
void World::Update(float dt)
{
    // Hashed before anything moves, so recording and playback compare the same moment. On a failed
    // check the whole step is dropped.
    if (!CheckConsistency()) return;
    RefreshCarsFromRideInfo();
    UpdateAllWorldSections(this);
    gRaceAILinks.RunRouteService();
    // Must precede the teleporter and the distance tests below, which read these slots.
    RefreshPlayerSlots();
    if (Teleporter != nullptr)
        gRaceAILinks.UpdateTrafficTeleporter(Teleporter, dt);
    RunControllers(dt);
    for (int i = 0; i < CarCount; i++)
    {
        Car *c = Cars[i];
        if (c->Driver != nullptr) c->Driver->Update(dt);
        if (c->SettleFrames != 0) c->SettleFrames--;
    }
    UpdateAllWorldSections(this);
    for (int i = 0; i < CarCount; i++)
        Cars[i]->PrePhysics(dt);
    UpdateSmokeablePruning();
    // Bodies move first and collisions are resolved on the new positions; RaceStep then sees the
    // outcome.
    UpdateBodies(dt);
    UpdateAllWorldSections(this);
    UpdateCollisions(dt);
    for (int i = 0; i < CarCount; i++)
        Cars[i]->RaceStep(dt);
    UpdateAllWorldSections(this);
    // The player slots were filled near the start of the step, so even a human's own car, having
    // moved since, can be a little way from its slot.
    for (int i = 0; i < CarCount; i++)
        if (GetDistanceToNearestPlayer(Cars[i]->Body.position) < 100.0f) Cars[i]->UpdateWorldTriggers();
    // The players feel their cars: the view shakes with a hard change of
    // speed, and the pads rumble.
    if (TheRaceCoordinator == nullptr || TheRaceCoordinator->State != RCSTATE_INSTANT_REPLAY)
        for (int i = 0; i < HumanCount; i++)
        {
            Car *c = Cars[i];
            if (c->PlayerOwner != nullptr) ShakeOnImpact(c->PlayerOwner->index, c->Body.acceleration);
            c->UpdateRumble();
        }
    AcidActiveGroupList::Update(dt);
    for (int i = 0; i < CarCount; i++)
    {
        Car *c = Cars[i];
        const float d = GetDistanceToNearestPlayer(c->Body.position);
        // Effects are limited to cars within 150 of a player that are not traffic, have no spawn
        // fade running, are in the world and stand on a known section.
        if (d < 150.0f && c->GetDriverKind() != DRIVER_KIND_TRAFFIC && c->SpawnFade == 0 && c->InWorld &&
            c->Collider.HasSection())
            c->UpdateEffects(d);
    }
    TriggerEffectEmitters::Update();
    RemoveFinishedWorldEffectModels();
    DispatchWorldEvents();
    // Changes the order of CarList alone. Cars and the slot numbers stay as RebuildCarArray left
    // them.
    SortCarList();
    for (int i = 0; i < gPlayerCount; i++)
        gPlayers[i]->Update(dt);
    gRaceSceneLinks.UpdateWorldAnimations(dt);
    // Comes after the stages that can drop nodes, so those queued in this step go now unless
    // something has taken them up again.
    ReleaseQueuedSpaceNodes();
    TheTrackStreamer.Update();
    if (TheRace != nullptr) TheRace->Update();
}

// Stores a car pointer as its id, with -1 for none, because addresses differ between runs. On
// reading, an id that no car has becomes null, so the cars must exist before this is called.
void World::SnapshotCarRef(SnapshotStream *stream, Car **car)
{
    int32_t id = *car != nullptr ? (*car)->CarId : -1;
    stream->Bytes(&id, 1, 4, true);
    if (stream->IsReading()) *car = id == -1 ? nullptr : FindCarById(id);
}

// The same sequence serves writing, reading and hashing, so the order and size of the calls are
// the format: a field added or moved here makes older snapshots unreadable.
void World::DoSnapshot(SnapshotStream *stream)
{
    ReadingSnapshot = stream->IsReading() ? 1 : 0;
    stream->BeginBlock("World");
    stream->Value32(&RandomSeed);
    stream->Value32(&TimeCallbackDelay);
    stream->Value32(&TimeScale);
    stream->Value32(&TimeScale2);
    // The callback travels as its registered number and its player index.
    int32_t callback = TimeCallbackNumber(TimeCallback);
    stream->Bytes(&callback, 4);
    stream->Value32(&TimeCallbackPlayer);
    if (stream->IsReading())
    {
        // Numbers start at 1, so a stored 3 means entry 2. The range is tested before the table is
        // indexed. A callback that was not registered is written as 0 and comes back as none.
        if (callback < 0 || callback > WORLD_MAX_TIME_CALLBACKS || (callback > 0 && sTimeCallbacks[callback - 1] == nullptr))
        {
            stream->Fail();
            callback = 0;
        }
        TimeCallback = callback > 0 ? sTimeCallbacks[callback - 1] : nullptr;
        if (TimeCallbackPlayer < -1 || TimeCallbackPlayer >= WORLD_PLAYER_SLOTS) TimeCallbackPlayer = -1;
        // The scale slows time (1.0 normally, below it in slow motion); any
        // other value would stretch every step of the world without bound.
        if (!(TimeScale >= 0.0f && TimeScale <= 1.0f))
        {
            // The negated range test also catches a scale that is not a number.
            stream->Fail();
            TimeScale = 1.0f;
        }
    }
    // Two slots are stored; RefreshPlayerSlots fills all of them again early in the next step.
    stream->Bytes(&PlayerPositions[0], 12);
    stream->Bytes(&PlayerPositions[1], 12);
    stream->Value32(&PlayerTrackDistances[0]);
    stream->Value32(&PlayerTrackDistances[1]);
    stream->Value32(&QueryCounterA);
    stream->Value32(&AiQueryCounter);
    // Skids, particles and shakes of the moment before loading are dropped, or they would linger
    // in the restored scene.
    if (stream->IsReading())
    {
        ReleaseSkidCells();
        AcidActiveGroupList::ReleaseAll();
        ReleaseAllFernShakers();
        ResetCameraShakes();
    }
    gWorldTime.Serialize(stream);
    TheTrackPathManager.SnapshotZones(stream);
    SnapshotAllAvoidables(stream);
    // No car count is written here, so a snapshot has to be read into a world with the same cars
    // in the same order.
    for (int i = 0; i < CarCount; i++)
        Cars[i]->DoSnapshot(stream);
    if (Teleporter != nullptr)
        gRaceAILinks.SnapshotTrafficTeleporter(Teleporter, stream);
    // Existing witnesses go before the stream's own are read below, so the two sets do not mix.
    if (stream->IsReading()) CollisionBodyWitness::DeleteAll();
    DoSnapshotAllSmokeables(stream);
    TrackPolygonCollisionBody::DoSnapshotAll(stream);
    CollisionBody::DoSnapshotAll(stream);
    CollisionBodyWitness::DoSnapshotAll(stream);
    gRaceAILinks.SnapshotTrafficManager(stream);
    stream->EndBlock();
    gRaceSceneLinks.SnapshotWorldAnimations(stream);
    // Lowered again at the end, so the flag is 1 only while a snapshot is being read.
    ReadingSnapshot = 0;
}

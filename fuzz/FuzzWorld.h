// The world the world-snapshot fuzz target reads its inputs into, shared with
// the writer of its seed: one human, three racers and a traffic car on the
// flat test track, where two roads cross at a traffic intersection; the
// racers under the AI's race-car controller and its driver (their driving
// information, action and the driver's PID controllers in the image), the
// others under null controllers; the human and the second racer drive under
// the physics mover on the test cars' tuning, the automatic box choosing their
// gears. A wall stands across the human's nose and two props
// beside the second racer, so that an image holds track-polygon bodies, pairs,
// a collision, a live and a dormant prop. The track carries the demo
// circuit's roads, and a sixth car (a traffic driver, so that it stays last in
// the car array) runs the player's controller on them: on the side road
// heading for its turn back onto the course, so that its road points hold a
// turn through the intersection.
#pragma once

#include "ai/traffic/TrafficTeleporter.h"
#include "ai/AIPools.h"
#include "ai/AIRaceLinks.h"
#include "ai/controllers/CarControllers.h"
#include "ai/route/RoadSegmentQueries.h"
#include "control/CarController.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "base/MemoryPool.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "base/files/bChunk.h"
#include "cars/ride/DriverInfo.h"
#include "physics/collision/Smokeables.h"
#include "physics/tests/TestTuning.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/replay/RaceReplayLinks.h"
#include "race/replay/ReplayManager.h"
#include "race/world/World.h"
#include "runstate/FrameClock.h"
#include "tools/DemoTrack.h"
#include "tools/FlatTestTrack.h"
#include "world/scenery/SceneryGroups.h"
#include "world/surfaces/SurfaceType.h"
#include "world/events/WorldEventPools.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

typedef std::vector<std::unique_ptr<DriverInfo>> FuzzDrivers;

// One prop type and a section of two of its props, in pool memory as a
// track bundle's chunks lie, each instance a prop by its override's kind.
inline void LoadFuzzProps()
{
    static SceneryOverride overrides[2];
    overrides[0].Unused6[0] = overrides[1].Unused6[0] = 1;
    SceneryOverrideTable = overrides;
    SceneryOverrideCount = 2;
    const size_t sectionBytes = 16 + 2 * sizeof(SmokeableInstance);
    uint8_t *memory = (uint8_t *)bMalloc((int)(32 + sizeof(SmokeableType) + sectionBytes), ALLOC_ALIGN(16));
    memset(memory, 0, 32 + sizeof(SmokeableType) + sectionBytes);
    bChunk *types = (bChunk *)(memory + 8);
    types->SetID(BCHUNK_PROP_TYPES);
    types->SetSize((uint32_t)sizeof(SmokeableType));
    SmokeableType *t = (SmokeableType *)types->GetData();
    strcpy(t->Name, "FUZZCRATE");
    t->Body.Mass = 0.02f;
    for (int i = 0; i < 4; i++)
        t->Body.Inertia[i][i] = i == 3 ? 1.0f : 0.002f;
    t->Body.YawInertiaScale = 1.0f;
    t->Key = 0xF022;
    t->CentreOfMass[2] = 0.3f;
    t->Friction = 0.4f;
    bChunk *section = (bChunk *)(memory + 16 + sizeof(SmokeableType) + 8);
    section->SetID(BCHUNK_SECTION_PROPS);
    section->SetSize((uint32_t)sectionBytes);
    SmokeableSection *s = (SmokeableSection *)section->GetData();
    s->SectionNumber = 101;
    s->InstanceCount = 2;
    const float places[2][2] = {{11.0f, 3.9f}, {60.0f, 40.0f}};
    for (int i = 0; i < 2; i++)
    {
        SmokeableInstance &in = s->Instances[i];
        in.TypeKey = 0xF022;
        in.OverrideNumber = (uint16_t)i;
        bIdentity(&in.Placement);
        in.Placement.v3 = bVector4(places[i][0], places[i][1], 0.0f, 1.0f);
        in.Min[0] = places[i][0] - 0.3f;
        in.Min[1] = places[i][1] - 0.3f;
        in.Max[0] = places[i][0] + 0.3f;
        in.Max[1] = places[i][1] + 0.3f;
        in.Max[2] = 0.6f;
    }
    LoadSmokeableChunk(types);
    LoadSmokeableChunk(section);
}

inline void PrepareFuzzWorlds()
{
    RegisterCarControllers();
    InitWorldEventPools();
    InstallAIWorldLinks();
    InstallAIRaceLinks();
    // Loaded for the whole run and never torn down.
    static FlatTestTrack *sTrack = new FlatTestTrack;
    if (!sTrack->IsLoaded())
    {
        FlatTrackDesc desc;
        desc.Polygons.push_back(MakeWallPolygon(bVector2(2.0f, -3.0f), bVector2(2.0f, 3.0f), SURFACE_SOLID_WALL));
        // The demo circuit's roads, with its yield, its two-way stop and its
        // junctions.
        desc.Roads = BuildDemoRoadNetwork();
        if (!sTrack->Load(desc))
            abort();
    }
    InstallAIWorldLinks();
    CreateAIPools();
    LoadFuzzProps();
}

// Where the player's controller car starts: on the demo's side road, heading
// south for the course.
const int FUZZ_ROUTE_CAR = 5;
const float FUZZ_ROUTE_CAR_DISTANCE = 520.0f;
const float FUZZ_ROUTE_CAR_LATERAL = -48.0f;
const uint16_t FUZZ_ROUTE_CAR_HEADING = 0xC000;

inline void PopulateFuzzWorld(World *world, FuzzDrivers *drivers)
{
    const int kinds[6] = {1, 2, 2, 2, 3, 3};
    for (int i = 0; i < 6; i++)
    {
        drivers->emplace_back(new DriverInfo(i + 1, kinds[i], nullptr, "FUZZ", 0, 0));
        CarStartPosition start = {bVector3(5.0f * i, 1.0f * i, 0), (uint16_t)(i * 9000)};
        if (i == FUZZ_ROUTE_CAR)
        {
            const bVector2 p = GetDemoTrackPoint(FUZZ_ROUTE_CAR_DISTANCE, FUZZ_ROUTE_CAR_LATERAL);
            start = {bVector3(p.x, p.y, 0.0f), FUZZ_ROUTE_CAR_HEADING};
        }
        // The racers on the AI's race-car controller and its driver.
        const int controller = i == FUZZ_ROUTE_CAR ? CONTROLLER_KIND_REAL
                               : kinds[i] == DRIVER_KIND_RACER ? CONTROLLER_KIND_RACE_CAR
                                                               : CONTROLLER_KIND_NULL;
        Car *car = world->AddCar(&start, drivers->back().get(), controller, nullptr);
        if (car != nullptr && i == FUZZ_ROUTE_CAR) continue;
        // The human and the second racer on full physics, the third racer on
        // the light mover and the traffic car on the belt along +x.
        static const int kMovers[5] = {MOVER_KIND_PHYSICS, MOVER_KIND_NONE, MOVER_KIND_PHYSICS, MOVER_KIND_MELLOW,
                                       MOVER_KIND_BELT};
        if (car != nullptr && kMovers[i] != MOVER_KIND_NONE)
        {
            car->Tuning = car->Body.tuning = GetTestTuning();
            car->Driver->Steering = 0x0800;
            car->Driver->SetGas(0.6f);
            car->Driver->SetGearRequest(-1);
            DriveTarget &t = car->Driver->Target;
            for (int k = 0; k < 6 && kMovers[i] == MOVER_KIND_BELT; k++)
            {
                t.Points[k] = bVector3(car->Body.position.x + 10.0f * k, car->Body.position.y, 0.0f);
                t.Length = 10.0f * k;
                t.Count = (int8_t)(k + 1);
            }
            car->SetMover(MOVER_KIND_NONE);
            car->SetMover(kMovers[i]);
            // A racer's driver steers along a straight target at 6 m/s.
            if (controller == CONTROLLER_KIND_RACE_CAR)
            {
                BuildStraightTarget(&t, 60.0f, bVector3(0, 0, 0), car->Body.position, car->Body.heading);
                car->Driver->SetSpeedCommand(6.0f, 0.0f, 0.0f, true);
            }
        }
    }
    world->RebuildCarArray();
}

// The whole game state a replay snapshot holds, over the fuzz world: the race
// set-up, a race under way, the race coordinator, a player in the human's car
// and a replay manager recording the race (its input stream, the joystick
// block). Made and torn down the way a race makes and ends them.
struct FuzzGameState
{
    FuzzDrivers Drivers;
    World *TheFuzzWorld = nullptr;
    RaceCoordinator *Coordinator = nullptr;

    void Make()
    {
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        gWorldTime.Reset();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheRaceParameters.NumPlayers = 1;
        // A race with traffic: the world has its teleporter, held parked (a snapshot may wake it).
        TheRaceParameters.TrafficLevel = 1;
        DriverInfo traffic(0, RACE_DRIVER_TRAFFIC, nullptr, "FUZZ", 0, 0);
        traffic.SetId(50);
        TheRaceParameters.AddDriver(traffic);
        InstallRaceReplayLinks();
        Coordinator = new RaceCoordinator;
        Coordinator->State = RCSTATE_RACE_IN_PROGRESS;
        TheRaceCoordinator = Coordinator;
        TheFuzzWorld = new World;
        if (TheFuzzWorld->Teleporter != nullptr) TheFuzzWorld->Teleporter->Active = 0;
        PopulateFuzzWorld(TheFuzzWorld, &Drivers);
        TheReplayManager = new ReplayManager;
        TheReplayManager->StartRecording();
    }

    // The race under way (its start puts the cars on its grid).
    void AddRace()
    {
        Race *race = new Race;
        race->Start(RACE_STAGE_RACING);
    }

    // The player in the human's car.
    void AddPlayer()
    {
        Player *player = new Player(0, 0);
        player->AttachCar(TheFuzzWorld->Cars[0]);
    }

    // One racing frame as the main loop runs it, the world clock advanced
    // after it.
    void Frame()
    {
        TheReplayManager->Update();
        float dt = 0.0f;
        if (!TheReplayManager->Frozen)
        {
            dt = TheFuzzWorld->GetTimeStep(1.0f / 60.0f);
            TheFuzzWorld->Update(dt);
        }
        TheReplayManager->PostUpdate();
        gWorldTime.TimeStep = dt;
        UpdateWorldTicks(TheFrameClock, gWorldTime);
    }

    void End()
    {
        delete TheReplayManager;
        TheReplayManager = nullptr;
        while (gPlayerCount > 0) delete gPlayers[gPlayerCount - 1];
        delete TheRace;
        delete TheFuzzWorld;
        TheFuzzWorld = nullptr;
        Drivers.clear();
        delete Coordinator;
        Coordinator = nullptr;
        TheRaceCoordinator = nullptr;
        ResetReplayLinks();
        TheRaceParameters.SetDefaults();
    }
};

// The race world's per-frame step with 1, 8 and 22 cars (the most a world
// holds), and the snapshot of an 8-car world written, read back and
// checksummed. The cars stand on the flat test track under the AI's null
// controllers (hence a benchmark of the AI's), added without a mover of their
// own, so each runs the mover the world chooses for it: that is the simple
// (mellow) mover for most of them, not the null one (with 22 cars, 20 end the
// timed steps on the mellow mover and 2 on none). The same worlds with every
// car under the physics mover, driving circles on their wheels, add the
// cars' full physics; the light worlds put every car but the human's (on full
// physics) on the mellow mover. Every world runs a drift race with the demo's
// style moments, so each step also runs the racers' style points: their
// moments, stunt watchers and drift scoring, and the style ranking. Each
// world benchmark counts the cars on each mover at the end of its timed steps
// (on_none, on_physics, on_traffic, on_mellow, on_belt, on_nis), so its
// figures say what they measure.
//
// The traffic world: the demo circuit with the human's car on full physics and
// the AI's race-car controller, five computer racers (on the physics as well),
// sixteen traffic cars (ids 50 up, placed at the start by the traffic
// placement and kept near the human by the teleporter), racers alone, traffic
// alone and both, over 10 s of racing in 1/100 s steps. Only the traffic cars
// near the human are in play (traffic_in_play): on the demo circuit's start 2
// of 16, the others standing parked on no mover. The full field (third
// argument 1) puts every parked traffic car on the road ahead of the grid
// before the start, so the human and five racers on full physics start among
// sixteen moving traffic cars; the teleporter then parks those the human
// leaves 250 m behind and brings one back a second, so fewer stay in play
// (traffic_in_play_first counts them before the first timed step,
// traffic_in_play_mean is the average over the timed steps). The held field
// (third argument 2) places them a spot every 11 m from 30 m on, and again
// 0.2 s later for a car the game parks at once (one set down too near
// another), and holds the teleporter, as a scene that keeps its traffic does,
// so every traffic car stays in play through the timed steps: the most a
// race holds, a human, five racers and sixteen traffic cars, all moving. The budget of the
// full field's step is 20 us (500 times real time at 100 steps a second on
// one core). Each world also reports the cars on each mover at the end, and
// its label says the same in words ("22 cars: 6 physics, 16 traffic"), so the
// figures say what they measure.
//
// With VX_WORLD_HASH_TRACE set, every world step of these benchmarks (the
// settling steps numbered below 0, the timed ones from 0) prints a line
// "world_hash <benchmark> <step> <hash>" to standard error, the hash being
// the checksum of the world's whole snapshot. A change meant to make the step
// faster and nothing else must print the same lines as the build before it:
// scripts/compare_world_hashes.sh runs two builds of this benchmark and
// compares what they print.
#include "ai/traffic/TrafficModels.h"
#include "ai/traffic/TrafficPlacement.h"
#include "ai/traffic/TrafficTeleporter.h"
#include "world/roads/RoadNetwork.h"
#include "bench/ai/DemoCircuitBench.h"
#include "race/RaceLinks.h"
#include "runstate/FrameClock.h"
#include "control/CarController.h"
#include "base/SnapshotStream.h"
#include "base/bRandom.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "cars/ride/DriverInfo.h"
#include "physics/tests/TestTuning.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/world/World.h"
#include "tools/DemoStyleData.h"
#include "tools/FlatTestTrack.h"
#include "world/events/WorldEventPools.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The line of one world step for VX_WORLD_HASH_TRACE (nothing without it):
// the benchmark is named by its function and its first ranges arguments.
void TraceWorldHash(const char *bench, const benchmark::State &state, int ranges, World *w, int step)
{
    static const bool trace = getenv("VX_WORLD_HASH_TRACE") != nullptr;
    if (!trace) return;
    fprintf(stderr, "world_hash %s", bench);
    for (int i = 0; i < ranges; i++)
        fprintf(stderr, "/%lld", (long long)state.range(i));
    fprintf(stderr, " %d %016llx\n", step, (unsigned long long)w->ComputeDebugHash());
}

struct BenchWorld
{
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    std::unique_ptr<World> W;
    FlatTestTrack Track;
    DemoStyleTableLoader StyleTable;

    // moverKind 0: every car stands on the null mover; otherwise every car
    // drives circles under that kind, but the human's car under full physics.
    explicit BenchWorld(int cars, int moverKind = MOVER_KIND_NONE)
    {
        RegisterCarControllers();
        InitWorldEventPools();
        if (!Track.Load())
            std::abort();
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        W.reset(new World);
        for (int i = 0; i < cars; i++)
        {
            const int kind = i == 0 ? DRIVER_KIND_HUMAN : (i < 8 ? DRIVER_KIND_RACER : DRIVER_KIND_TRAFFIC);
            Drivers.emplace_back(new DriverInfo(i + 1, kind, nullptr, "BENCH", 0, 0));
            CarStartPosition start = {bVector3(40.0f * i, 30.0f * (i % 3), 0), (uint16_t)(i * 1000)};
            Car *car = W->AddCar(&start, Drivers.back().get(), CONTROLLER_KIND_NULL, nullptr);
            if (moverKind != MOVER_KIND_NONE && car != nullptr)
            {
                car->Tuning = car->Body.tuning = GetTestTuning();
                car->SetMover(MOVER_KIND_NONE);
                car->SetMover(i == 0 ? MOVER_KIND_PHYSICS : moverKind);
                car->Driver->SetGas(0.5f);
                car->Driver->Steering = 0x0600;
                car->Driver->SetGearRequest(-1);
            }
        }
        W->RebuildCarArray();
        if (!StyleTable.Load())
            std::abort();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheRaceParameters.DriftTypeRace = 1;
        Race *race = new Race;
        race->Start(RACE_STAGE_NONE);
        race->SetState(RACE_STAGE_RACING);
    }
    ~BenchWorld()
    {
        delete TheRace;
        W.reset();
        Track.Unload();
    }
};

// The racers whose style points the step runs.
double StyleRacers()
{
    int n = 0;
    for (int i = 0; TheRace != nullptr && i < TheRace->GetRacerCount(); i++)
        n += TheRace->GetRacer(i)->MiscStyle != nullptr && TheRace->GetRacer(i)->StyleAccumulator != nullptr ? 1 : 0;
    return (double)n;
}

// Reports how many of the world's cars run on each mover at the end of the
// timed steps (a counter per mover kind in use, named after the kind), so
// the figures say what they measure.
void CountMovers(benchmark::State &state, const World &w)
{
    static const char *const kNames[] = {"on_none", "on_physics", "on_traffic", "on_mellow", "on_belt", "on_nis"};
    int counts[6] = {};
    int other = 0;
    for (int i = 0; i < w.CarCount; i++)
    {
        const int kind = w.Cars[i]->MoverKind;
        if (kind >= 0 && kind < 6)
            counts[kind]++;
        else
            other++;
    }
    std::string label = std::to_string(w.CarCount) + " cars:";
    for (int k = 0; k < 6; k++)
        if (counts[k] != 0)
        {
            state.counters[kNames[k]] = counts[k];
            label += " " + std::to_string(counts[k]) + " " + (kNames[k] + 3);
        }
    if (other != 0)
    {
        state.counters["on_other"] = other;
        label += " " + std::to_string(other) + " other";
    }
    state.SetLabel(label);
}

void BM_WorldStep(benchmark::State &state)
{
    BenchWorld b((int)state.range(0));
    int step = 0;
    for (auto _ : state)
    {
        b.W->Update(1.0f / 60.0f);
        TraceWorldHash("BM_WorldStep", state, 1, b.W.get(), step++);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["style_racers"] = StyleRacers();
    CountMovers(state, *b.W);
}
BENCHMARK(BM_WorldStep)->Arg(1)->Arg(8)->Arg(22);

// Settled on their wheels and under way before the clock starts.
void RunDrivingWorld(benchmark::State &state, int moverKind, const char *bench)
{
    BenchWorld b((int)state.range(0), moverKind);
    for (int i = 0; i < 120; i++)
    {
        b.W->Update(1.0f / 60.0f);
        TraceWorldHash(bench, state, 1, b.W.get(), i - 120);
    }
    int step = 0;
    for (auto _ : state)
    {
        b.W->Update(1.0f / 60.0f);
        TraceWorldHash(bench, state, 1, b.W.get(), step++);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["style_racers"] = StyleRacers();
    CountMovers(state, *b.W);
}

void BM_PhysicsWorldStep(benchmark::State &state)
{
    RunDrivingWorld(state, MOVER_KIND_PHYSICS, "BM_PhysicsWorldStep");
}
BENCHMARK(BM_PhysicsWorldStep)->Arg(1)->Arg(8)->Arg(22);

// The racers (and traffic) on the light mover, the human's car on full physics.
void BM_LightWorldStep(benchmark::State &state)
{
    RunDrivingWorld(state, MOVER_KIND_MELLOW, "BM_LightWorldStep");
}
BENCHMARK(BM_LightWorldStep)->Arg(8)->Arg(22);

void BM_WorldSnapshot(benchmark::State &state, SnapshotMode mode)
{
    BenchWorld b(8);
    static uint8_t image[94208];
    SnapshotStream s;
    s.SetBuffer(image, (int)sizeof(image));
    s.Start(SNAPSHOT_WRITE);
    b.W->DoSnapshot(&s);
    s.Finish();
    for (auto _ : state)
    {
        s.Start(mode);
        b.W->DoSnapshot(&s);
        s.Finish();
        benchmark::DoNotOptimize(image[0]);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)s.Size);
}
BENCHMARK_CAPTURE(BM_WorldSnapshot, write, SNAPSHOT_WRITE);
BENCHMARK_CAPTURE(BM_WorldSnapshot, read, SNAPSHOT_READ);
BENCHMARK_CAPTURE(BM_WorldSnapshot, checksum, SNAPSHOT_HASH);

struct TrafficWorld
{
    LoadedTrees Trees;
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    std::unique_ptr<World> W;

    TrafficWorld(int racers, int traffic)
    {
        LoadDemoCircuit(Trees);
        TheRaceParameters.TrackNumber = DEMO_TRACK_NUMBER;
        TheRaceParameters.TrafficLevel = 1;
        BuildTrafficRideList();
        for (int i = 0; i < traffic; i++)
        {
            const RideInfo &ride = TheStreamingTrafficCarManager.GetDefaultRide();
            DriverInfo d(0, RACE_DRIVER_TRAFFIC, &ride, "TRAFFIC", 0, 0);
            d.SetId(TRAFFIC_FIRST_CAR_ID + i);
            d.SetCarType(ride.GetCarType());
            TheRaceParameters.AddDriver(d);
        }
        W.reset(new World);
        AddDemoGridCars(W.get(), &Drivers, racers + 1);
        for (int i = 0; i < traffic; i++)
            W->AddCar(nullptr, TheRaceParameters.GetDriverInfo(i), CONTROLLER_KIND_TRAFFIC, nullptr);
        W->RebuildCarArray();
        for (int i = W->RacerCount; i < W->CarCount; i++) gRaceAILinks.PlaceRaceTrafficCar(W->Cars[i]);
        Race *race = new Race;
        race->Start(RACE_STAGE_COUNTDOWN);
    }

    // Every traffic car still parked goes into a lane along the race on the
    // human's road ahead of the grid, within the 250 m a traffic car stays in
    // play: a spot every 13 m from 40 m on, 12 m clear of the cars of its
    // lane (before the start no viewer's distance holds a spot back).
    void PlaceParkedTrafficAhead(float first, float spacing)
    {
        const Car *human = W->Cars[0];
        RoadSegment *from = TheRoadNetwork.FindNearestSegment(human->Body.position, 50.0f, 0);
        if (from == nullptr) std::abort();
        const bVector3 f = human->GetForwardVector();
        const bool forward = from->GetDirection().x * f.x + from->GetDirection().y * f.y >= 0.0f;
        float distance = first;
        for (int i = W->RacerCount; i < W->CarCount; i++)
        {
            Car *car = W->Cars[i];
            for (; !car->IsInPlay() && distance < TRAFFIC_PLACEMENT_DISTANCE; distance += spacing)
            {
                RoadSegment *found[4];
                if (WalkRoads(found, 4, from, distance, forward, false) == 0) continue;
                bool with = forward;
                const int lane = PickLaneEither(found[0], &with);
                if (lane < 0 || !LaneClear(found[0], lane, 0.0f, 12.0f, car)) continue;
                ReplaceTrafficCar(car, found[0], 0.0f, lane, TRAFFIC_SPEED_LIMIT, 15.0f, TRAFFIC_NO_EMITTER);
            }
        }
    }

    int TrafficInPlay() const
    {
        int inPlay = 0;
        for (int i = W->RacerCount; i < W->CarCount; i++) inPlay += W->Cars[i]->IsInPlay() ? 1 : 0;
        return inPlay;
    }

    ~TrafficWorld()
    {
        delete TheRace;
        W.reset();
        TheStreamingTrafficCarManager.Clear();
        ResetRaceLinks();
        UnloadDemoCircuit(Trees);
    }

    void Step()
    {
        W->Update(kTrafficStep);
        gWorldTime.TimeStep = kTrafficStep;
        UpdateWorldTicks(TheFrameClock, gWorldTime);
    }

    static constexpr float kTrafficStep = 1.0f / 100.0f;
};

// range(0) racers beside the human, range(1) traffic cars; range(2) 1 puts
// every traffic car in play before the start (the full field), 2 as well and
// keeps them all in play (the held field).
void BM_TrafficWorldStep(benchmark::State &state)
{
    TrafficWorld t((int)state.range(0), (int)state.range(1));
    for (int i = 0; i < 300; i++)
    {
        if (i == 150 && state.range(2) == 1) t.PlaceParkedTrafficAhead(40.0f, 13.0f);
        if ((i == 150 || i == 170) && state.range(2) == 2)
        {
            t.PlaceParkedTrafficAhead(30.0f, 11.0f);
            if (t.W->Teleporter != nullptr) t.W->Teleporter->Active = 0;
        }
        if (i == 200) TheRace->SetState(RACE_STAGE_RACING);
        t.Step();
        TraceWorldHash("BM_TrafficWorldStep", state, 3, t.W.get(), i - 300);
    }
    const int inPlayAtFirst = t.TrafficInPlay();
    int64_t inPlaySum = 0;
    int step = 0;
    for (auto _ : state)
    {
        t.Step();
        TraceWorldHash("BM_TrafficWorldStep", state, 3, t.W.get(), step++);
        inPlaySum += t.TrafficInPlay();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["cars"] = t.W->CarCount;
    state.counters["traffic_in_play_first"] = inPlayAtFirst;
    state.counters["traffic_in_play"] = t.TrafficInPlay();
    state.counters["traffic_in_play_mean"] = (double)inPlaySum / (double)state.iterations();
    CountMovers(state, *t.W);
    state.counters["game_s_per_cpu_s"] =
        benchmark::Counter((double)state.iterations() * TrafficWorld::kTrafficStep, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrafficWorldStep)
    ->Args({5, 0, 0})
    ->Args({0, 16, 0})
    ->Args({5, 16, 0})
    ->Args({0, 16, 1})
    ->Args({5, 16, 1})
    ->Args({5, 16, 2})
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

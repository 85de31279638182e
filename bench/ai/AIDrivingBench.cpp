// The AI's driving work on a straight road of 100 segments of 10 m with a
// racing line and two lanes each way: one AI driver's step (on the full
// physics with the self-tuning steering, and on the light mover with the
// fixed gains), a drive target built from a driving choice over a route of 40
// points, the first contact along a target among 15 cars ahead, one racer's
// think, and one world step's driving work of 22 racers (every driver's step,
// and the thinks of the racers whose turn it is) against the world step's
// budget of 50 us for 1/100 s.
#include "ai/AIPools.h"
#include "ai/AIRaceLinks.h"
#include "ai/actions/ClearPath.h"
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/controllers/AICarController.h"
#include "ai/controllers/CarControllers.h"
#include "ai/drivers/PsychoDriver.h"
#include "ai/route/FuturePoint.h"
#include "ai/route/RoadSegmentQueries.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarMover.h"
#include "physics/tests/TestTuning.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "tools/FlatTestTrack.h"
#include "world/events/WorldEventPools.h"
#include "world/roads/RoadNetwork.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

const int kSegments = 100;
const float kStep = 1.0f / 100.0f;
const float kSpeed = 20.0f;

FlatTrackDesc StraightTrack()
{
    FlatTrackDesc desc;
    RoadDesc road = {1, 0, ROAD_ENABLED, "", {}, {}, {{1, 1, 0, 0}, {1, 1, 0, 0}}, {}};
    for (int i = 0; i < kSegments; i++)
    {
        RoadSegmentDesc seg;
        seg.Position = bVector3(-200.0f + 10.0f * (float)i, 0.0f, 0.0f);
        seg.Direction = bVector2(1.0f, 0.0f);
        seg.Length = 10.0f;
        seg.LeftHalfWidth = seg.RightHalfWidth = 8.0f;
        seg.Permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS2_FORWARD;
        seg.LaneOffsets = {0.0f, 0.0f, 1.5f, 4.5f, 0.0f, 0.0f, 1.5f, 4.5f, 0.0f, 0.0f};
        seg.LaneSpeeds = {30, 30, 25, 22, 0, 0, 25, 22, 0, 0};
        road.Segments.push_back(seg);
    }
    desc.Roads.Roads.push_back(road);
    return desc;
}

// Racers on the road under the AI's race-car controller and its driver,
// spread every gap metres from x = 0 and lined up across the road.
struct BenchRoad
{
    FlatTestTrack Track;
    std::unique_ptr<World> W;
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    DrivingChoice Choice;

    BenchRoad(int cars, float gap, int moverKind = MOVER_KIND_PHYSICS)
    {
        RegisterCarControllers();
        InitWorldEventPools();
        InstallAIWorldLinks();
        InstallAIRaceLinks();
        if (!Track.Load(StraightTrack())) std::abort();
        CreateAIPools();
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        gWorldTime.Reset();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        Race *race = new Race;
        race->Stage = RACE_STAGE_RACING;
        W.reset(new World);
        for (int i = 0; i < cars; i++)
        {
            Drivers.emplace_back(new DriverInfo(i + 1, DRIVER_KIND_RACER, nullptr, "BENCH", 0, 0));
            CarStartPosition start = {bVector3(gap * (float)i, -1.5f + (float)(i % 3) * 1.5f, 0.0f), 0};
            Car *car = W->AddCar(&start, Drivers.back().get(), CONTROLLER_KIND_RACE_CAR, nullptr);
            if (car == nullptr) std::abort();
            car->Tuning = car->Body.tuning = GetTestTuning();
            car->SetMover(MOVER_KIND_NONE);
            car->SetMover(moverKind);
            car->Body.SetVelocity(bVector3(kSpeed, 0.0f, 0.0f));
            car->Body.speed = car->Body.forwardSpeed = kSpeed;
            for (int w = 0; w < CAR_WHEELS; w++)
                car->Body.wheelOnGround[w] = 1;
            car->Body.wheelsOnGround = 4;
            car->Driver->SetSpeedCommand(25.0f, 0.0f, 0.0f, true);
        }
        W->RebuildCarArray();
        Choice.Set(DRIVING_LINE_RACING, 0.0f, 0.05f);
        for (int i = 0; i < cars; i++)
            Look(i, 200.0f);
    }

    ~BenchRoad()
    {
        W.reset();
        DeleteAIPools();
        delete TheRace;
        Track.Unload();
    }

    DrivingInformation *Info(int i) { return &GetAIController(W->Cars[i])->DrivingInfo; }

    // The car's route laid over the look-ahead and the cars near it scanned.
    void Look(int i, float lookAhead)
    {
        Car *car = W->Cars[i];
        DrivingInformation *info = Info(i);
        RoadSegment *segment = info->Points.GetSegment(info->Points.CurrentIndex);
        if (segment == nullptr) segment = SegmentAt(1, (int)((car->Body.position.x + 200.0f) / 10.0f));
        info->Points.UpdateRoute(car, -1, segment, false, lookAhead);
        info->ScanNearbyCars(info->Points, DRIVING_LINE_RACING);
    }

    // The car moved on by a step (back to its start past 600 m).
    void Move(int i)
    {
        Car *car = W->Cars[i];
        car->Body.position.x += kSpeed * kStep;
        if (car->Body.position.x > 600.0f) car->Body.position.x -= 600.0f;
    }
};

// Each iteration is one step of one AI driver on its target, a step of the
// world clock apart.
void RunDriverStep(benchmark::State &state, int moverKind)
{
    BenchRoad b(1, 0.0f, moverKind);
    DriveTarget t;
    t.Clear();
    BuildFromChoice(b.Choice, &t, b.Info(0));
    CarDriver *driver = b.W->Cars[0]->Driver;
    driver->SetDriveTarget(t);
    for (auto _ : state)
    {
        gWorldTime.Ticks4000 += 40;
        driver->Update(kStep);
    }
    state.counters["target_points"] = (double)t.Count;
}

void BM_AIDriverStep(benchmark::State &state)
{
    RunDriverStep(state, MOVER_KIND_PHYSICS);
}
BENCHMARK(BM_AIDriverStep);

void BM_AIDriverStepFixedGains(benchmark::State &state)
{
    RunDriverStep(state, MOVER_KIND_MELLOW);
}
BENCHMARK(BM_AIDriverStepFixedGains);

// A target built from the choice over a route of 40 points: from nothing (a
// jump), and keeping the driver's target ahead of the car.
void RunBuildFromChoice(benchmark::State &state, bool jump)
{
    BenchRoad b(1, 0.0f);
    b.Look(0, 400.0f);
    DrivingInformation *info = b.Info(0);
    DrivingChoice c = b.Choice;
    if (jump) c.Set(DRIVING_LINE_RACING, 2.0f, DRIVING_RATE_JUMP);
    DriveTarget t;
    t.Clear();
    BuildFromChoice(c, &t, info);
    b.W->Cars[0]->Driver->SetDriveTarget(t);
    for (auto _ : state)
    {
        gWorldTime.Ticks4000 += 40;
        BuildFromChoice(c, &t, info);
        benchmark::DoNotOptimize(t.Count);
    }
    state.counters["route_points"] = (double)info->Points.GetCount();
    state.counters["target_points"] = (double)t.Count;
}

void BM_BuildFromChoice40(benchmark::State &state)
{
    RunBuildFromChoice(state, false);
}
BENCHMARK(BM_BuildFromChoice40);

void BM_BuildFromChoice40Jump(benchmark::State &state)
{
    RunBuildFromChoice(state, true);
}
BENCHMARK(BM_BuildFromChoice40Jump);

// The first contact along a 20-point target among the 15 cars ahead in the
// nearby table, every one of them evaluated.
void BM_FindFirstContact15(benchmark::State &state)
{
    BenchRoad b(16, 7.0f);
    DrivingInformation *info = b.Info(0);
    b.Look(0, 200.0f);
    DriveTarget t;
    t.Clear();
    BuildFromChoice(b.Choice, &t, info);
    float time = 0.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindFirstContact(info, t, 3.0f, &time));
    state.counters["nearby"] = (double)info->NearbyCount;
    state.counters["target_points"] = (double)t.Count;
}
BENCHMARK(BM_FindFirstContact15);

// One racer's think among 22 spread 25 m apart: its nearby cars scanned on
// the route laid ahead and a target built from its choice.
void BM_AIThink(benchmark::State &state)
{
    BenchRoad b(22, 25.0f);
    DrivingInformation *info = b.Info(11);
    DriveTarget t;
    t.Clear();
    for (auto _ : state)
    {
        gWorldTime.Ticks4000 += 40;
        info->ScanNearbyCars(info->Points, DRIVING_LINE_RACING);
        BuildFromChoice(b.Choice, &t, info);
        benchmark::DoNotOptimize(t.Count);
    }
    state.counters["nearby"] = (double)info->NearbyCount;
}
BENCHMARK(BM_AIThink);

// Each iteration is one world step's driving work of 22 racers spread 25 m
// apart: every driver's step on its target, and the thinks of the racers
// whose turn it is (one in eight a step, as the racers take turns): their
// nearby cars scanned and a target built from their choice (the route's own
// update is measured with the route ahead). The counter is the share of the
// 50 us of a 1/100 s step.
void BM_AIDriving22Cars(benchmark::State &state)
{
    BenchRoad b(22, 25.0f);
    std::vector<DriveTarget> targets(22);
    for (size_t i = 0; i < targets.size(); i++)
    {
        targets[i].Clear();
        BuildFromChoice(b.Choice, &targets[i], b.Info((int)i));
    }
    int step = 0;
    for (auto _ : state)
    {
        gWorldTime.Ticks4000 += 40;
        for (int i = 0; i < 22; i++)
        {
            Car *car = b.W->Cars[i];
            if (i % 8 == step % 8)
            {
                DrivingInformation *info = b.Info(i);
                info->ScanNearbyCars(info->Points, DRIVING_LINE_RACING);
                BuildFromChoice(b.Choice, &targets[(size_t)i], info);
                car->Driver->SetDriveTarget(targets[(size_t)i]);
            }
            car->Driver->Update(kStep);
        }
        step++;
    }
    state.counters["budget_share"] =
        benchmark::Counter(50.0e-6 * (double)state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AIDriving22Cars)->Unit(benchmark::kMicrosecond);

} // namespace

// The goals' thinking on the demo circuit's roads: one car's goal think (the
// goal's think hook, its action choice and the speed it commands) for a racer and a traffic car,
// a chasing racer's think in the get-away mode (its route to the target
// planned over 400 m), and the thinks of 22 cars, the most a world holds,
// against the world step's budget of 50 us for 1/100 s.
#include "ai/AIPools.h"
#include "ai/AITuning.h"
#include "ai/controllers/AICarController.h"
#include "ai/controllers/CarControllers.h"
#include "ai/drivers/NullDriver.h"
#include "ai/goals/AIGoals.h"
#include "ai/route/RoadSegmentQueries.h"
#include "base/bRandom.h"
#include "base/files/bChunk.h"
#include "cars/ride/DriverInfo.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "tools/AIDataWriter.h"
#include "tools/DemoAITuning.h"
#include "tools/DemoTrack.h"
#include "tools/FlatTestTrack.h"
#include "world/events/WorldEventPools.h"
#include "world/roads/RoadNetwork.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

const int kRacers = 8;
const float kSpeed = 20.0f;

class BenchGoalController : public AICarController
{
  public:
    explicit BenchGoalController(Car *owner) : AICarController(owner, new NullDriver) {}
    void Update(float) override {}
    bool IsRacer() override { return Racer; }
    float GetLookAheadTime() override { return 3.0f; }
    float GetSpeedLimit() override { return Racer ? 1000.0f : 24.5865f; }
    // The goal's choice, as the racers' factory asks it.
    void CreateAction(AIAction **out, int type) override
    {
        if (type != AI_ACTION_CHOOSE || Goal == nullptr) return;
        const bool running = CurrentAction != nullptr && !CurrentAction->HasEnded();
        *out = Goal->ChooseAction(&DrivingInfo, running ? CurrentAction->Type : AI_ACTION_CHOOSE,
                                  running ? CurrentAction->Priority : -1);
    }

    bool Racer = true;
};

// The demo circuit's roads with 22 cars spread round the course, each under
// a goal: the first eight race, the others are traffic in lane 2. Each car's
// route ahead is laid once; a think reads it.
struct BenchGoalWorld
{
    FlatTestTrack Track;
    std::unique_ptr<World> W;
    std::vector<uint8_t> Tuning;
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    std::vector<std::unique_ptr<BenchGoalController>> Controllers;
    std::vector<CarController *> OwnControllers;

    explicit BenchGoalWorld(int cars)
    {
        RegisterCarControllers();
        InitWorldEventPools();
        InstallAIWorldLinks();
        FlatTrackDesc desc;
        desc.Roads = BuildDemoRoadNetwork();
        if (!Track.Load(desc)) std::abort();
        CreateAIPools();
        const std::vector<uint8_t> payload = WriteAITuningPayload(BuildDemoAITuning());
        Tuning.resize(8 + payload.size());
        bChunk *chunk = (bChunk *)Tuning.data();
        chunk->SetID(BCHUNK_AI_TUNING);
        chunk->SetSize((uint32_t)payload.size());
        std::memcpy(Tuning.data() + 8, payload.data(), payload.size());
        LoadAITuning(chunk);
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        W.reset(new World);
        for (int i = 0; i < cars; i++)
        {
            const bool racer = i < kRacers;
            Drivers.emplace_back(
                new DriverInfo(racer ? 10 + i : 50 + i, racer ? DRIVER_KIND_RACER : DRIVER_KIND_TRAFFIC, nullptr, "BENCH", 5, 0));
            const float d = 45.0f * (float)i + 5.0f;
            const bVector2 p = GetDemoTrackPoint(d, racer ? 0.0f : 1.5f);
            CarStartPosition start = {bVector3(p.x, p.y, 0.0f), 0};
            Car *car = W->AddCar(&start, Drivers.back().get(),
                                 racer ? CONTROLLER_KIND_RACE_CAR : CONTROLLER_KIND_TRAFFIC, nullptr);
            if (car == nullptr) std::abort();
            const bVector2 dir = GetDemoTrackDirection(d);
            car->Body.velocity = bVector3(dir.x * kSpeed, dir.y * kSpeed, 0.0f);
            car->Body.speed = kSpeed;
            Controllers.emplace_back(new BenchGoalController(car));
            BenchGoalController *c = Controllers.back().get();
            c->Racer = racer;
            OwnControllers.push_back(car->Controller);
            car->Controller = c;
            c->CurrentSegment = SegmentAt(0, (int)(d / 10.0f));
            c->SetGoal(racer ? AI_GOAL_WIN_ROAD_RACE : AI_GOAL_BE_TRAFFIC_CAR);
            c->SetLane(racer ? 0 : 2);
            c->DrivingInfo.Points.UpdateRoute(car, -1, c->CurrentSegment, false, 125.0f);
        }
        W->RebuildCarArray();
    }

    ~BenchGoalWorld()
    {
        for (size_t i = 0; i < Controllers.size(); i++)
        {
            Controllers[i]->ClearGoal();
            W->Cars[i]->Controller = OwnControllers[i];
        }
        Controllers.clear();
        W.reset();
        UnloadAITuning((bChunk *)Tuning.data());
        DeleteAIPools();
        Track.Unload();
        TheRaceParameters.SetDefaults();
    }

    // One goal think of a car: its think hook, the choice of its action
    // (the goal's candidates against the current one, whose update then
    // runs) and its speed.
    void Think(int i)
    {
        BenchGoalController *c = Controllers[i].get();
        c->Goal->OnThink(&c->DrivingInfo);
        c->ChooseAction();
        c->Goal->CommandSpeed(&c->DrivingInfo);
    }
};

void BM_GoalThinkRacer(benchmark::State &state)
{
    BenchGoalWorld b(1);
    for (auto _ : state)
        b.Think(0);
    state.counters["points"] = (double)b.Controllers[0]->DrivingInfo.Points.GetCount();
}
BENCHMARK(BM_GoalThinkRacer);

void BM_GoalThinkTraffic(benchmark::State &state)
{
    BenchGoalWorld b(kRacers + 1);
    for (auto _ : state)
        b.Think(kRacers);
    state.counters["points"] = (double)b.Controllers[kRacers]->DrivingInfo.Points.GetCount();
}
BENCHMARK(BM_GoalThinkTraffic);

// A chasing racer in the get-away mode plans its route to the car it chases,
// 250 m on round the course, at every think.
void BM_GoalThinkChase(benchmark::State &state)
{
    BenchGoalWorld b(kRacers);
    TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
    BenchGoalController *c = b.Controllers[0].get();
    c->SetGoalChase(b.W->Cars[5]);
    for (auto _ : state)
        b.Think(0);
    state.counters["segment"] = (double)c->CurrentSegment->GetIndexInRoad();
}
BENCHMARK(BM_GoalThinkChase)->Unit(benchmark::kMicrosecond);

// Each iteration is a goal think of every one of 22 cars: more than a world
// step asks (cars think every 0.1 s or in turn), held against the 50 us of a
// 1/100 s step.
void BM_GoalThink22Cars(benchmark::State &state)
{
    BenchGoalWorld b(22);
    for (auto _ : state)
        for (int i = 0; i < 22; i++)
            b.Think(i);
    state.counters["budget_share"] =
        benchmark::Counter(50.0e-6 * (double)state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GoalThink22Cars)->Unit(benchmark::kMicrosecond);

} // namespace


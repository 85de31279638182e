// The route ahead on a circuit of the demo's shape (1000 m, two straights and
// two half circles, 10 m segments with a racing line and two lanes each way):
// one car's route update while it drives on (the steady frame: points dropped
// behind, the route laid on, the speed profile and the room), the same from
// an empty list (the first frame, or a car turned around), the nearest-point
// search over 40 points, and the updates of 22 cars spread round the circuit,
// the most a world holds, against the world step's budget of 50 us for 1/100 s.
#include "ai/AIPools.h"
#include "ai/controllers/AICarController.h"
#include "ai/controllers/CarControllers.h"
#include "ai/drivers/NullDriver.h"
#include "ai/route/FuturePoints.h"
#include "ai/route/RoadSegmentQueries.h"
#include "base/bRandom.h"
#include "cars/ride/DriverInfo.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "tools/DemoTrack.h"
#include "tools/FlatTestTrack.h"
#include "world/events/WorldEventPools.h"
#include "world/roads/RoadNetwork.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

const int kSegments = 100;
const float kStep = 1.0f / 100.0f;
const float kSpeed = 30.0f;

// A racer as its race goal has it: it takes the forced links (the circuit's
// closing one), remembers its choices and keeps the 20 points behind it that
// a racer keeps.
class BenchRouteController : public AICarController
{
  public:
    explicit BenchRouteController(Car *owner) : AICarController(owner, new NullDriver) {}
    void Update(float) override {}
    bool IsRacer() override { return Racer; }
    bool MustTakeConnection(RoadLink *link) override { return link != nullptr && link->GetType(0) == LINK_CONNECTION; }
    int GetLane() override { return 0; }
    float GetLookAheadTime() override { return 3.0f; }

    bool Racer = true;
};

FlatTrackDesc CircuitTrack()
{
    FlatTrackDesc desc;
    RoadDesc loop = {0, 0, ROAD_ENABLED, "", {}, {}, {{1, 1, 0, 0}, {1, 1, 0, 0}}, {}};
    for (int i = 0; i < kSegments; i++)
    {
        const float s = 10.0f * (float)i;
        RoadSegmentDesc seg;
        const bVector2 p = GetDemoTrackPoint(s, 0.0f);
        seg.Position = bVector3(p.x, p.y, 0.0f);
        seg.Direction = GetDemoTrackDirection(s);
        seg.Length = 10.0f;
        seg.LeftHalfWidth = seg.RightHalfWidth = 6.0f;
        seg.Permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS2_FORWARD;
        seg.LaneOffsets = {-3.0f, 3.0f, 1.5f, 4.5f, 0.0f, 0.0f, 1.5f, 4.5f, 0.0f, 0.0f};
        seg.LaneSpeeds = {30, 30, 25, 22, 0, 0, 25, 22, 0, 0};
        loop.Segments.push_back(seg);
    }
    loop.Segments[kSegments - 1].Links[0] = 0;
    desc.Roads.Roads.push_back(loop);
    desc.Roads.Links.push_back({0, 0, 0, kSegments - 1, LINK_CONNECTION, LINK_CONNECTION, 0});
    return desc;
}

struct BenchCircuit
{
    FlatTestTrack Track;
    std::unique_ptr<World> W;
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    std::vector<std::unique_ptr<BenchRouteController>> Controllers;
    std::vector<CarController *> OwnControllers;
    std::vector<std::unique_ptr<FuturePoints>> Routes;
    std::vector<float> Distances;

    explicit BenchCircuit(int cars, bool racers = true)
    {
        RegisterCarControllers();
        InitWorldEventPools();
        InstallAIWorldLinks();
        if (!Track.Load(CircuitTrack())) std::abort();
        CreateAIPools();
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        W.reset(new World);
        for (int i = 0; i < cars; i++)
        {
            Drivers.emplace_back(new DriverInfo(i + 1, DRIVER_KIND_RACER, nullptr, "BENCH", 0, 0));
            const float d = 45.0f * (float)i;
            const bVector2 p = GetDemoTrackPoint(d, 0.0f);
            CarStartPosition start = {bVector3(p.x, p.y, 0.0f), 0};
            Car *car = W->AddCar(&start, Drivers.back().get(), CONTROLLER_KIND_NULL, nullptr);
            if (car == nullptr) std::abort();
            Controllers.emplace_back(new BenchRouteController(car));
            Controllers.back()->Racer = racers;
            OwnControllers.push_back(car->Controller);
            car->Controller = Controllers.back().get();
            Routes.emplace_back(new FuturePoints(false));
            Distances.push_back(d);
        }
        W->RebuildCarArray();
    }

    ~BenchCircuit()
    {
        Routes.clear();
        for (size_t i = 0; i < Controllers.size(); i++)
            W->Cars[i]->Controller = OwnControllers[i];
        Controllers.clear();
        W.reset();
        DeleteAIPools();
        Track.Unload();
    }

    // The car moved on by a frame at speed, then its route updated.
    void Step(int i)
    {
        Car *car = W->Cars[i];
        Distances[i] = std::fmod(Distances[i] + kSpeed * kStep, DEMO_TRACK_LENGTH);
        const bVector2 p = GetDemoTrackPoint(Distances[i], 0.0f);
        car->Body.position = bVector3(p.x, p.y, 0.0f);
        car->Body.speed = kSpeed;
        FuturePoints &route = *Routes[i];
        RoadSegment *segment = route.GetSegment(route.CurrentIndex);
        if (segment == nullptr) segment = SegmentAt(0, (int)(Distances[i] / 10.0f) % kSegments);
        route.UpdateRoute(car, -1, segment, false, bMax(kSpeed * 3.0f, 125.0f));
    }
};

void BM_UpdateRouteSteady(benchmark::State &state)
{
    BenchCircuit b(1);
    for (int i = 0; i < 200; i++)
        b.Step(0);
    for (auto _ : state)
        b.Step(0);
    state.counters["points"] = (double)b.Routes[0]->GetCount();
}
BENCHMARK(BM_UpdateRouteSteady);

void BM_UpdateRouteFromEmpty(benchmark::State &state)
{
    BenchCircuit b(1);
    for (auto _ : state)
    {
        b.Routes[0]->Clear();
        b.Step(0);
    }
    state.counters["points"] = (double)b.Routes[0]->GetCount();
}
BENCHMARK(BM_UpdateRouteFromEmpty);

void BM_FindNearest40(benchmark::State &state)
{
    BenchCircuit b(1);
    FuturePoints &route = *b.Routes[0];
    for (int i = 0; i < 200; i++)
        b.Step(0);
    while (route.GetCount() < FUTURE_POINTS_MAX)
        route.ExtendRoute(b.W->Cars[0], route.GetLast()->RouteDistance + 100.0f);
    int k = 0;
    for (auto _ : state)
    {
        // Positions along the list's span, 3 m off its racing line.
        const FuturePoint *p = route.Points[k++ % FUTURE_POINTS_MAX];
        const bVector3 at = FuturePoints::PositionOnLine(p, p->RouteDistance + 4.0f, 3.0f, 0);
        benchmark::DoNotOptimize(route.FindNearest(at, 0, 0, 0, 0.0f));
    }
    state.counters["points"] = (double)route.GetCount();
}
BENCHMARK(BM_FindNearest40);

// Each iteration is one world step's route work for every car: the share of
// the 50 us that 22 cars may take of a 1/100 s step. Racers (argument 1) keep
// 20 points behind them as well, traffic (0) none.
void BM_UpdateRoute22Cars(benchmark::State &state)
{
    BenchCircuit b(22, state.range(0) != 0);
    for (int f = 0; f < 200; f++)
        for (int i = 0; i < 22; i++)
            b.Step(i);
    for (auto _ : state)
        for (int i = 0; i < 22; i++)
            b.Step(i);
    state.counters["budget_share"] =
        benchmark::Counter(50.0e-6 * (double)state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateRoute22Cars)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

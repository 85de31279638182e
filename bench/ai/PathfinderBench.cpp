// Ticks to a route on a 1,300-road grid: 26 x 26 junctions 100 m apart,
// joined by two-way roads of ten 10 m segments; at every junction a car may
// go straight on or turn left, and turn right where there is no road ahead.
// A request from the south-west corner to the north-east one is ticked until
// the answer arrives; the counters give the frames it took and the search's
// work. On the real clock each tick spends its 0.6 ms budget, so the frames
// follow the machine's speed; on the virtual clock the budget is a fixed
// cost of 300 roads or nodes a frame, so the frames are the same everywhere.
#include "ai/AIPools.h"
#include "ai/goals/Pathfinder.h"
#include "platform/Clock.h"
#include "tools/FlatTestTrack.h"
#include "world/roads/RoadNetwork.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{

const int kNodes = 26;
const int kSegments = 10;
const float kSpacing = 100.0f;
const float kOrigin = -1250.0f;

enum
{
    EAST,
    NORTH,
    WEST,
    SOUTH,
};

// Road ids: the horizontal road from junction (i, j) east, then the vertical
// road from (i, j) north.
int HorizontalRoad(int i, int j) { return j * (kNodes - 1) + i; }
int VerticalRoad(int i, int j) { return (kNodes - 1) * kNodes + i * (kNodes - 1) + j; }

// Where a car leaving a junction goes: the road, its first segment that way
// and whether the road is travelled along its own direction.
struct GridExit
{
    int Road;
    int Segment;
    bool Forward;
};

// Leaving junction (i, j) in a direction; false off the grid.
bool Exit(int i, int j, int direction, GridExit *out)
{
    switch (direction)
    {
    case EAST:
        *out = {HorizontalRoad(i, j), 0, true};
        return i + 1 < kNodes;
    case WEST:
        *out = {HorizontalRoad(i - 1, j), kSegments - 1, false};
        return i > 0;
    case NORTH:
        *out = {VerticalRoad(i, j), 0, true};
        return j + 1 < kNodes;
    default:
        *out = {VerticalRoad(i, j - 1), kSegments - 1, false};
        return j > 0;
    }
}

// Arriving at junction (i, j) heading in a direction on a road's segment:
// links straight on and to the left, or to the right without a road ahead.
void LinkArrival(RoadNetworkDesc *roads, int i, int j, int heading, const GridExit &arrival)
{
    GridExit to;
    const bool ahead = Exit(i, j, heading, &to);
    const int turns[3] = {heading, (heading + 1) % 4, (heading + 3) % 4};   // straight, left, right
    int slots = 0;
    for (int w = 0; w < 3 && slots < 2; w++)
    {
        if ((w == 2 && ahead) || !Exit(i, j, turns[w], &to)) continue;
        uint32_t flags = arrival.Forward ? 0 : LINK_DIRECTION;
        if (arrival.Forward != to.Forward) flags |= LINK_REVERSES;
        const int index = (int)roads->Links.size();
        roads->Links.push_back({to.Road, to.Segment, arrival.Road, arrival.Segment, 0, 0, flags});
        roads->Roads[arrival.Road].Segments[arrival.Segment].Links[slots++] = index;
    }
}

FlatTrackDesc BuildGrid()
{
    FlatTrackDesc desc;
    desc.HalfSize = 1300.0f;
    RoadNetworkDesc &roads = desc.Roads;
    roads.Roads.resize(2 * (kNodes - 1) * kNodes);
    for (int j = 0; j < kNodes; j++)
        for (int i = 0; i < kNodes; i++)
        {
            const bVector2 junction(kOrigin + kSpacing * i, kOrigin + kSpacing * j);
            if (i + 1 < kNodes)
                roads.Roads[HorizontalRoad(i, j)] = MakeFlatTrackRoad(HorizontalRoad(i, j), junction, bVector2(1, 0), kSegments);
            if (j + 1 < kNodes)
                roads.Roads[VerticalRoad(i, j)] = MakeFlatTrackRoad(VerticalRoad(i, j), junction, bVector2(0, 1), kSegments);
        }
    for (int j = 0; j < kNodes; j++)
        for (int i = 0; i < kNodes; i++)
        {
            // Arrivals: eastbound and northbound at their roads' last
            // segments, westbound and southbound at their first.
            if (i > 0) LinkArrival(&roads, i, j, EAST, {HorizontalRoad(i - 1, j), kSegments - 1, true});
            if (j > 0) LinkArrival(&roads, i, j, NORTH, {VerticalRoad(i, j - 1), kSegments - 1, true});
            if (i + 1 < kNodes) LinkArrival(&roads, i, j, WEST, {HorizontalRoad(i, j), 0, false});
            if (j + 1 < kNodes) LinkArrival(&roads, i, j, SOUTH, {VerticalRoad(i, j), 0, false});
        }
    return desc;
}

struct Grid
{
    FlatTestTrack Track;

    Grid()
    {
        if (!Track.Load(BuildGrid())) std::abort();
        CreateAIPools();
        if (TheRoadNetwork.EnabledRoadCount != 2 * (kNodes - 1) * kNodes) std::abort();
    }
};

Grid &TheGrid()
{
    static Grid grid;
    return grid;
}

// Arg 0: the real clock; 1: the virtual clock's fixed cost.
void BM_PathfinderTicksToRoute(benchmark::State &state)
{
    TheGrid();
    const bool fixedCost = state.range(0) != 0;
    if (fixedCost) PlatformUseVirtualClock(100);
    const bVector3 start(kOrigin + 5.0f, kOrigin, 0.0f);
    const bVector3 goal(kOrigin + kSpacing * (kNodes - 2) + 55.0f, kOrigin + kSpacing * (kNodes - 1), 0.0f);
    int64_t ticks = 0, routes = 0, decisions = 0;
    for (auto _ : state)
    {
        if (!ThePathfinder.Request(start, bVector2(1, 0), goal, PATHFINDING_MODE_AI, 1, nullptr)) std::abort();
        while (ThePathfinder.IsBusy())
        {
            ThePathfinder.Tick();
            ticks++;
        }
        if (ThePathfinder.LastResult != PATHFINDER_FOUND) std::abort();
        decisions += ThePathfinder.Delivered.ChoiceCount;
        routes++;
    }
    if (fixedCost) PlatformUseRealClock();
    state.counters["ticks"] = benchmark::Counter((double)ticks / (double)routes);
    state.counters["decisions"] = benchmark::Counter((double)decisions / (double)routes);
}

BENCHMARK(BM_PathfinderTicksToRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

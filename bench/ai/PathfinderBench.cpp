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
#include "base/bRandom.h"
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

// Leaving junction (i, j) in a direction: the road, its segment and whether
// the road is travelled along its own direction; false off the grid.
bool Exit(int i, int j, int direction, int *road, int *segment, bool *forward)
{
    switch (direction)
    {
    case EAST:
        if (i + 1 >= kNodes) return false;
        *road = HorizontalRoad(i, j), *segment = 0, *forward = true;
        return true;
    case WEST:
        if (i == 0) return false;
        *road = HorizontalRoad(i - 1, j), *segment = kSegments - 1, *forward = false;
        return true;
    case NORTH:
        if (j + 1 >= kNodes) return false;
        *road = VerticalRoad(i, j), *segment = 0, *forward = true;
        return true;
    default:
        if (j == 0) return false;
        *road = VerticalRoad(i, j - 1), *segment = kSegments - 1, *forward = false;
        return true;
    }
}

RoadDesc GridRoad(int id, bVector2 start, bVector2 direction)
{
    RoadDesc road;
    road.Id = id;
    road.Kind = 0;
    road.Flags = ROAD_ENABLED;
    for (int k = 0; k < kSegments; k++)
    {
        RoadSegmentDesc s;
        s.Position = bVector3(start.x + direction.x * 10.0f * k, start.y + direction.y * 10.0f * k, 0.0f);
        s.Direction = direction;
        s.Length = 10.0f;
        s.LeftHalfWidth = s.RightHalfWidth = 5.0f;
        s.Permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS2_FORWARD;
        road.Segments.push_back(s);
    }
    return road;
}

// Arriving at junction (i, j) travelling in a direction on a road's segment:
// links straight on and to the left, or to the right without a road ahead.
void LinkArrival(RoadNetworkDesc *roads, int i, int j, int heading, int road, int segment, bool forward)
{
    int toRoad = 0, toSegment = 0;
    bool toForward = true;
    const bool ahead = Exit(i, j, heading, &toRoad, &toSegment, &toForward);
    const int turns[3] = {heading, (heading + 1) % 4, (heading + 3) % 4};   // straight, left, right
    int slots = 0;
    for (int w = 0; w < 3 && slots < 2; w++)
    {
        if ((w == 2 && ahead) || !Exit(i, j, turns[w], &toRoad, &toSegment, &toForward)) continue;
        uint32_t flags = forward ? 0 : LINK_DIRECTION;
        if (forward != toForward) flags |= LINK_REVERSES;
        const int index = (int)roads->Links.size();
        roads->Links.push_back({toRoad, toSegment, road, segment, 0, 0, flags});
        roads->Roads[road].Segments[segment].Links[slots++] = index;
    }
}

FlatTrackDesc BuildGrid()
{
    FlatTrackDesc desc;
    desc.HalfSize = 1300.0f;
    RoadNetworkDesc &roads = desc.Roads;
    roads.Roads.resize(2 * (kNodes - 1) * kNodes);
    for (int j = 0; j < kNodes; j++)
        for (int i = 0; i + 1 < kNodes; i++)
            roads.Roads[HorizontalRoad(i, j)] =
                GridRoad(HorizontalRoad(i, j), bVector2(kOrigin + kSpacing * i, kOrigin + kSpacing * j), bVector2(1, 0));
    for (int i = 0; i < kNodes; i++)
        for (int j = 0; j + 1 < kNodes; j++)
            roads.Roads[VerticalRoad(i, j)] =
                GridRoad(VerticalRoad(i, j), bVector2(kOrigin + kSpacing * i, kOrigin + kSpacing * j), bVector2(0, 1));
    for (int j = 0; j < kNodes; j++)
        for (int i = 0; i < kNodes; i++)
        {
            // Arrivals: eastbound and northbound at their roads' last
            // segments, westbound and southbound at their first.
            if (i > 0) LinkArrival(&roads, i, j, EAST, HorizontalRoad(i - 1, j), kSegments - 1, true);
            if (j > 0) LinkArrival(&roads, i, j, NORTH, VerticalRoad(i, j - 1), kSegments - 1, true);
            if (i + 1 < kNodes) LinkArrival(&roads, i, j, WEST, HorizontalRoad(i, j), 0, false);
            if (j + 1 < kNodes) LinkArrival(&roads, i, j, SOUTH, VerticalRoad(i, j), 0, false);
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

BENCHMARK_MAIN();

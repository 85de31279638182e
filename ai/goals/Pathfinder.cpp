#include "ai/goals/Pathfinder.h"

#include "ai/AIPools.h"
#include "ai/goals/RouteSearch.h"
#include "base/SlotPool.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "base/bAngle.h"
#include "base/bRandom.h"
#include "control/CarController.h"
#include "platform/Clock.h"
#include "race/replay/Joylog.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

#include <cstring>

Pathfinder ThePathfinder;

// A tick works while the milliseconds spent plus this margin stay within 1.
static const float kBudgetMargin = 0.4f;
static const float kBudgetLimit = 1.0f;
// The fixed cost: 2 us a road or node, so 300 of them fill the 0.6 ms.
static const int kFixedItemsPerTick = 300;
// Seeding: the start may lie this far outside a segment's edges and ends.
static const float kSeedWiden = 5.0f;
static const float kSeedHeight = 4.0f;

void PathfinderBudget::Start()
{
    Fixed = PlatformIsVirtualClock() || JoylogIsRecording() || JoylogIsPlaying();
    Items = 0;
    Ticker = Fixed ? 0 : bGetTicker();
}

bool PathfinderBudget::HasTime()
{
    if (Fixed) return Items++ < kFixedItemsPerTick;
    return bGetTickerDifferenceToNow(Ticker) + kBudgetMargin <= kBudgetLimit;
}

static SlotPool *NodePool() { return GetAIPool(AI_POOL_PATHFINDING_NODES); }
static SlotPool *LitePool() { return GetAIPool(AI_POOL_PATHFINDING_LITE); }

static PathfindingNode *NewNode()
{
    SlotPool *pool = NodePool();
    return pool != nullptr ? (PathfindingNode *)SlotPool::Malloc(pool) : nullptr;
}

static void FreeNode(PathfindingNode *node)
{
    if (node != nullptr && NodePool() != nullptr) SlotPool::Free(NodePool(), node);
}

static float Score(const PathfindingNode *node) { return node->G + node->H; }

static bool SameHead(const PathfindingNode *a, const RoadSegment *head, int forward)
{
    return a->Head == head && a->Forward == forward;
}

Pathfinder::Pathfinder()
{
    std::memset(Open, 0, sizeof(Open));
    std::memset(Closed, 0, sizeof(Closed));
    std::memset(&ResultNode, 0, sizeof(ResultNode));
    Delivered.Clear();
    Requester = nullptr;
    LastResult = PATHFINDER_RESULT_NONE;
    StartPosition = Goal = bVector3(0.0f, 0.0f, 0.0f);
    SearchDirection = bVector2(1.0f, 0.0f);
    RequestTime = FinishTime = 0;
    Clear();
}

// Back to idle once a search is over: no open or closed nodes, no run flag,
// mode or found flag; the road cursor at -1.
void Pathfinder::EndSearch()
{
    State = PATHFINDER_IDLE;
    RoadCursor = -1;
    OpenCount = ClosedCount = 0;
    RunFlag = 0;
    Mode = 0;
    Found = 0;
}

// Idle with no result and no start nodes counted.
void Pathfinder::Clear()
{
    EndSearch();
    Result = PATHFINDER_RESULT_NONE;
    StartNodeCount = 0;
}

bool Pathfinder::Request(const bVector3 &start, const bVector2 &direction, const bVector3 &goal, int mode, int run,
                         Car *requester)
{
    if (State != PATHFINDER_IDLE) return false;
    StartPosition = start;
    SearchDirection = direction;
    Goal = goal;
    Mode = mode;
    RunFlag = run;
    Requester = requester;
    RoadCursor = 0;
    Found = 0;
    StartNodeCount = 0;
    RequestTime = gWorldTime.Ticks4000;
    State = PATHFINDER_SEEDING;
    Result = PATHFINDER_PENDING;
    return true;
}

void Pathfinder::FreeNodes()
{
    for (int i = 0; i < OpenCount; i++)
        FreeNode(Open[i]);
    if (LitePool() != nullptr)
        for (int i = 0; i < ClosedCount; i++)
            SlotPool::Free(LitePool(), Closed[i]);
    OpenCount = ClosedCount = 0;
}

void Pathfinder::Cancel()
{
    Car *requester = Requester;
    Requester = nullptr;
    FreeNodes();
    Clear();
    LastResult = PATHFINDER_RESULT_NONE;
    if (requester != nullptr && requester->Controller != nullptr)
        requester->Controller->OnRouteFound(ROUTE_REQUEST_CANCELLED, nullptr);
}

void Pathfinder::Forget(const Car *car)
{
    if (car == nullptr || car != Requester) return;
    Requester = nullptr;
    FreeNodes();
    Clear();
}

void Pathfinder::Tick()
{
    if (State == PATHFINDER_IDLE) return;
    PathfinderBudget budget;
    budget.Start();
    if (State == PATHFINDER_SEEDING) Seed(&budget);
    if (State == PATHFINDER_SEARCHING && RunFlag == 1) Search(&budget);
    if (State == PATHFINDER_FINISHED) Deliver();
}

// One road per budget check, from the road cursor on; when every road is
// done the open list is sorted and the search begins.
void Pathfinder::Seed(PathfinderBudget *budget)
{
    const RoadNetwork &n = TheRoadNetwork;
    const int roads = bMin((int)n.EnabledRoadCount, ROAD_TABLE_SIZE);
    while (RoadCursor < roads)
    {
        if (!budget->HasTime()) return;
        SeedRoad(n.EnabledRoads[RoadCursor++]);
    }
    SortOpen();
    StartNodeCount = OpenCount;
    State = PATHFINDER_SEARCHING;
}

// The first segment of a road that the start lies on, facing neither square
// across the search direction: a start node each way along it. Far from the
// start the segments are sampled sparsely.
void Pathfinder::SeedRoad(const Road *road)
{
    const bVector3 &p = StartPosition;
    if (road == nullptr || p.x < road->BoxMin[0] || p.x > road->BoxMax[0] || p.y < road->BoxMin[1] ||
        p.y > road->BoxMax[1])
        return;
    for (int i = 0; i < road->GetSegmentCount();)
    {
        RoadSegment *s = road->GetSegment(i);
        const float dot = bDot2D(s->GetDirection(), SearchDirection);
        if (dot != 0.0f && PathfindingAdmitsSegment(s, Mode) && IsPointOnRoadSegment(s, p, kSeedWiden, 1.0e30f) &&
            bAbs(s->GetHeight() - p.z) < kSeedHeight)
        {
            MakeStartNode(s, dot > 0.0f);
            MakeStartNode(s, dot <= 0.0f);
            return;
        }
        const float distance = bDistBetween2D(bVector2(s->X, s->Y), bVector2(p.x, p.y));
        i += bMax(1, (int)(0.02f * distance));
    }
}

// A start node goes into the open list only while it has room and the pool
// a slot: seeding never writes past either.
void Pathfinder::MakeStartNode(RoadSegment *segment, bool forward)
{
    if (OpenCount >= PATHFINDER_MAX_OPEN) return;
    PathfindingNode *node = NewNode();
    if (node == nullptr) return;
    node->Init(segment, forward, Goal, Mode);
    node->Advance(Mode);
    Open[OpenCount++] = node;
}

// One node per budget check until a route is found or no node is left.
void Pathfinder::Search(PathfinderBudget *budget)
{
    while (!Found && OpenCount > 0)
    {
        if (!budget->HasTime()) return;
        PathfindingNode *best = Open[--OpenCount];
        Expand(best);
        FreeNode(best);
    }
    FreeNodes();
    FinishTime = gWorldTime.Ticks4000;
    State = PATHFINDER_FINISHED;
}

void Pathfinder::Expand(PathfindingNode *node)
{
    if (node->GoalReached)
    {
        if (!Found)
        {
            ResultNode.CopyFrom(*node);
            Found = 1;
        }
        return;
    }
    for (int i = 0; i < node->ChoiceCount; i++)
    {
        PathfindingNode *child = NewNode();
        if (child == nullptr) break;
        node->Branch(i, child);
        child->Advance(Mode);
        Offer(child);
    }
    if (ClosedCount >= PATHFINDER_MAX_CLOSED || LitePool() == nullptr) return;
    PathfindingNodeLite *lite = (PathfindingNodeLite *)SlotPool::Malloc(LitePool());
    if (lite == nullptr) return;
    lite->Head = node->Head;
    lite->Forward = node->Forward;
    lite->G = node->G;
    Closed[ClosedCount++] = lite;
}

// A child joins the open list unless a node at the same place (head and
// direction), open or closed, came there no longer a way; a better child
// takes an open node's place or reopens a closed one. A child that ends
// nowhere short of the goal leads nowhere and goes at once.
void Pathfinder::Offer(PathfindingNode *child)
{
    if (child->Head == nullptr && !child->GoalReached)
    {
        FreeNode(child);
        return;
    }
    int open = -1, closed = -1;
    for (int i = 0; i < OpenCount && open < 0; i++)
        if (SameHead(Open[i], child->Head, child->Forward)) open = i;
    if (open >= 0 && !(child->G < Open[open]->G))
    {
        FreeNode(child);
        return;
    }
    for (int i = 0; i < ClosedCount && closed < 0; i++)
        if (Closed[i]->Head == child->Head && Closed[i]->Forward == child->Forward) closed = i;
    if (closed >= 0 && !(child->G < Closed[closed]->G))
    {
        FreeNode(child);
        return;
    }
    if (closed >= 0)
    {
        SlotPool::Free(LitePool(), Closed[closed]);
        Closed[closed] = Closed[--ClosedCount];
    }
    if (open >= 0)
    {
        Open[open]->CopyFrom(*child);
        FreeNode(child);
    }
    else if (OpenCount < PATHFINDER_MAX_OPEN)
        Open[OpenCount++] = child;
    else
    {
        FreeNode(child);
        return;
    }
    SortOpen();
}

// The open list by g + h from the largest to the smallest, so that the best
// node is last; nodes of equal score keep their order. An insertion sort:
// the list is sorted but for the one node just added or improved.
void Pathfinder::SortOpen()
{
    for (int i = 1; i < OpenCount; i++)
    {
        PathfindingNode *node = Open[i];
        const float score = Score(node);
        int j = i;
        while (j > 0 && Score(Open[j - 1]) < score)
        {
            Open[j] = Open[j - 1];
            j--;
        }
        Open[j] = node;
    }
}

void CopyPathfindingNodeToRoute(const PathfindingNode &node, RouteRecord *route)
{
    route->Clear();
    route->StartSegment = node.Start;
    route->SearchSegment = node.Head;
    route->Length = node.G;
    route->Target = node.Goal;
    route->ChoiceCount = node.DecisionCount;
    std::memcpy(route->Choices, node.Decisions, sizeof(uint16_t) * node.DecisionCount);
    route->Valid = node.Start != nullptr ? 1 : 0;
    route->StartDirection = node.StartDirection;
}

// The result goes to the requester's controller: kind 1 with the route, or
// kind 3 with an empty route to the goal; then the pathfinder is idle.
void Pathfinder::Deliver()
{
    if (Found)
    {
        Result = PATHFINDER_FOUND;
        CopyPathfindingNodeToRoute(ResultNode, &Delivered);
    }
    else
    {
        PathfindingNode empty;
        std::memset(&empty, 0, sizeof(empty));
        empty.Goal = Goal;
        empty.H = 99999.0f;
        CopyPathfindingNodeToRoute(empty, &Delivered);
        Result = StartNodeCount > 0 ? PATHFINDER_NOT_FOUND : PATHFINDER_OFF_NETWORK;
    }
    LastResult = Result;
    Car *requester = Requester;
    Requester = nullptr;
    const int kind = Result == PATHFINDER_FOUND ? ROUTE_REQUEST_FOUND : ROUTE_REQUEST_NOT_FOUND;
    EndSearch();
    if (requester != nullptr && requester->Controller != nullptr) requester->Controller->OnRouteFound(kind, &Delivered);
}

bool RequestRouteForCar(Car *car, const bVector3 &goal)
{
    if (car == nullptr) return false;
    const int driverKind = car->GetDriverKind();
    const int mode = driverKind == DRIVER_KIND_HUMAN     ? ROUTE_TRAVEL_HUMAN
                     : driverKind == DRIVER_KIND_TRAFFIC ? ROUTE_TRAVEL_TRAFFIC
                                                         : ROUTE_TRAVEL_AI;
    const bVector2 heading(bCos(car->Body.heading), bSin(car->Body.heading));
    return ThePathfinder.Request(car->Body.position, heading, goal, mode, 1, car);
}

void RunRouteService() { ThePathfinder.Tick(); }

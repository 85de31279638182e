#pragma once
// The time-sliced pathfinder: one request at a time, from a car's position
// and heading to a goal point, answered through the requesting car's
// controller (OnRouteFound). It is a best-first search whose nodes advance
// along the roads from one real junction to the next; the world's route
// service ticks it once a frame and each tick stops when its budget is used.
#include "ai/goals/PathfindingNode.h"
#include "ai/route/RouteRecord.h"
#include "base/bVector.h"

#include <cstdint>

class Car;
struct Road;

enum RouteTravelKind
{
    ROUTE_TRAVEL_AI = 0,
    ROUTE_TRAVEL_TRAFFIC = 1,
    ROUTE_TRAVEL_HUMAN = 2,
};

enum PathfinderState
{
    PATHFINDER_IDLE = 0,
    PATHFINDER_SEEDING = 1,
    PATHFINDER_SEARCHING = 2,
    PATHFINDER_FINISHED = 3,
};

enum PathfinderResult
{
    PATHFINDER_RESULT_NONE = 0,
    PATHFINDER_PENDING = 1,
    PATHFINDER_FOUND = 2,
    PATHFINDER_NOT_FOUND = 3,     // the start lay on the network
    PATHFINDER_OFF_NETWORK = 4,   // no start segment
};

// The kinds the requester's controller is told.
enum
{
    ROUTE_REQUEST_CANCELLED = 0,
    ROUTE_REQUEST_FOUND = 1,
    ROUTE_REQUEST_NOT_FOUND = 3,
};

enum
{
    PATHFINDER_OPEN_SLOTS = 160,
    PATHFINDER_MAX_OPEN = 159,       // plus the node expanded and the child built: the 161 node slots
    PATHFINDER_CLOSED_SLOTS = 1280,
    PATHFINDER_MAX_CLOSED = 1279,
    PATHFINDER_NODE_SLOTS = 161,
    PATHFINDER_LITE_SLOTS = 1280,
};

// A tick's time budget, checked before each road or node: on the real clock
// the ticker (about 0.6 ms a frame); on the virtual clock and while a joylog
// records or plays, a fixed cost per road or node, so that a route arrives on
// the same frame in every run.
class PathfinderBudget
{
  public:
    void Start();
    bool HasTime();

  private:
    bool Fixed;
    uint32_t Ticker;
    int Items;
};

class Pathfinder
{
  public:
    Pathfinder();

    // Refused (false) unless idle; otherwise stores the request, stamps it
    // and starts seeding. mode: the travel kind; run: the search phase runs
    // only while it is 1.
    bool Request(const bVector3 &start, const bVector2 &direction, const bVector3 &goal, int mode, int run,
                 Car *requester);
    // One frame's work: seeding, searching, and the answer once finished.
    void Tick();
    // Cancels any request: the requester is told kind 0 with no route; every
    // node goes back to its pool.
    void Cancel();
    // Returns every open node and closed lite node to its pool.
    void FreeNodes();
    // A car going away: a request of its is dropped without telling it.
    void Forget(const Car *car);

    bool IsBusy() const { return State != PATHFINDER_IDLE; }
    Car *GetRequester() const { return Requester; }

    int32_t State;
    int32_t Result;
    int32_t LastResult;
    bVector3 StartPosition;
    bVector2 SearchDirection;
    bVector3 Goal;
    int32_t RoadCursor;           // -1 idle, else the next road to seed from
    PathfindingNode *Open[PATHFINDER_OPEN_SLOTS];   // best last
    int32_t OpenCount;
    PathfindingNodeLite *Closed[PATHFINDER_CLOSED_SLOTS];
    int32_t ClosedCount;
    int32_t StartNodeCount;
    int32_t RunFlag;
    int32_t Mode;
    PathfindingNode ResultNode;
    uint8_t Found;
    Car *Requester;
    int32_t RequestTime;          // world ticks
    int32_t FinishTime;
    // The route the requester is told: the result node as a route record
    // (an empty record with the goal when none was found).
    RouteRecord Delivered;

  private:
    void EndSearch();
    void Clear();
    void Seed(PathfinderBudget *budget);
    void SeedRoad(const Road *road);
    void MakeStartNode(RoadSegment *segment, bool forward);
    void Search(PathfinderBudget *budget);
    void Expand(PathfindingNode *node);
    void Offer(PathfindingNode *child);
    void SortOpen();
    void Deliver();
};

extern Pathfinder ThePathfinder;

// A car's request: from its position and heading, travel kind 2 for a
// human's car, 1 for a traffic driver, else 0; run flag 1.
bool RequestRouteForCar(Car *car, const bVector3 &goal);

// The route record of a node: its start segment and direction, goal,
// distance and decisions (valid only with a start segment).
void CopyPathfindingNodeToRoute(const PathfindingNode &node, RouteRecord *route);

// The world's per-frame route service: one pathfinder tick.
void RunRouteService();

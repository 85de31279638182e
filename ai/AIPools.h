#pragma once
// The AI's fixed-size object pools, made when a track is set up for a race
// and deleted when it is unloaded, and the route table that the route test
// reads from "RoutesToTake.bin" while its switch is on.
#include "ai/route/RouteTable.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

struct SlotPool;

// The slot size of a pool of several classes: the largest of their sizes, so
// that any of them fits any slot.
constexpr int LargestSlotSize(std::initializer_list<size_t> sizes)
{
    size_t largest = 0;
    for (size_t s : sizes)
        largest = s > largest ? s : largest;
    return (int)largest;
}

enum AIPool
{
    AI_POOL_GOALS = 0,              // "AIGoalSlotPool": 22 slots of the largest goal
    AI_POOL_ACTIONS = 1,            // "AIActionSlotPool": 23 of the largest action
    AI_POOL_FUTURE_POINTS = 2,      // "FuturePointSlotPool": 600 of a FuturePoint
    AI_POOL_PATHFINDING_NODES = 3,  // "PathfindingNodeSlotPool": 161 pathfinding nodes
    AI_POOL_PATHFINDING_LITE = 4,   // "PathfindingNodeLiteSlotPool": 1280 lite nodes
    NUM_AI_POOLS = 5,
};

// Creates the five pools in order (no growth, no zeroing, no leak check),
// then loads the route table when the switch is on. Any route search is
// cancelled first and the traffic intersections are cleared for the race.
void CreateAIPools();
// Deletes the pools (cancelling any route search) and frees the route table
// and the emitters' timers.
void DeleteAIPools();
// A pool, null while the pools do not exist.
SlotPool *GetAIPool(int pool);

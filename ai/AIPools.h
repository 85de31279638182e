#pragma once
// The AI's fixed-size object pools, made when a track is set up for a race
// and deleted when it is unloaded, and the route table that the route test
// reads from "RoutesToTake.bin" while its switch is on.
#include "ai/route/RouteTable.h"

#include <cstdint>

struct SlotPool;

enum AIPool
{
    AI_POOL_GOALS = 0,              // "AIGoalSlotPool": 22 slots of 40 bytes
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

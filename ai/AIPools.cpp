/*
 * Builds and tears down the AI's slot pools from one descriptor table, and loads the route table
 * along with them. Other AI code reaches a pool by its index through GetAIPool, which gives null
 * before creation and after deletion.
 */
#include "ai/AIPools.h"

#include "ai/actions/ActionSlot.h"
#include "ai/goals/Pathfinder.h"
#include "ai/traffic/CrossTrafficEmitter.h"
#include "ai/traffic/TrafficIntersection.h"
#include "ai/route/FuturePoint.h"
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/files/bFile.h"

static const char kRouteTableFile[] = "RoutesToTake.bin";

struct AIPoolDesc
{
    const char *Name;
    int SlotSize;
    int Slots;
};

// Indexed by the AIPool enum, so the rows must stay in the enum's order.
static const AIPoolDesc kAIPools[NUM_AI_POOLS] = {
    {"AIGoalSlotPool", 40, 22},
    {"AIActionSlotPool", AI_ACTION_SLOT_SIZE, 23},
    {"FuturePointSlotPool", (int)sizeof(FuturePoint), 600},
    {"PathfindingNodeSlotPool", (int)sizeof(PathfindingNode), PATHFINDER_NODE_SLOTS},
    {"PathfindingNodeLiteSlotPool", (int)sizeof(PathfindingNodeLite), PATHFINDER_LITE_SLOTS},
};

// Either point class fits a slot of the base's size.
static_assert(sizeof(ForwardFuturePoint) == sizeof(FuturePoint) && sizeof(ReverseFuturePoint) == sizeof(FuturePoint),
              "future point slots");

static SlotPool *sAIPools[NUM_AI_POOLS];

static void LoadRouteTable(RouteTable *table)
{
    // Freed before the checks, so a switched-off test or an absent file leaves no routes from an
    // earlier race.
    FreeRouteTable(table);
    if (!gRouteTestSwitch || !bFileExists(kRouteTableFile)) return;
    int size = 0;
    uint8_t *file = (uint8_t *)bReadWholeFile(kRouteTableFile, &size, 0);
    if (file == nullptr) return;
    ReadRouteTable(table, file, size);
    bFree(file);
}

void CreateAIPools()
{
    // The pathfinder's nodes live in the pools made here; the intersections
    // start the race with nobody coming.
    ThePathfinder.Cancel();
    ResetTrafficIntersections();
    for (int i = 0; i < NUM_AI_POOLS; i++)
    {
        // A second creation without a deletion in between replaces the old pool instead of leaking
        // it.
        if (sAIPools[i] != nullptr) bDeleteSlotPool(sAIPools[i]);
        sAIPools[i] = bNewSlotPool(kAIPools[i].SlotSize, kAIPools[i].Slots, kAIPools[i].Name, 0);
        // With growth off the slot counts above are hard limits, and with zeroing off a new slot
        // still holds old bytes that its user must initialise.
        if (sAIPools[i] != nullptr)
            sAIPools[i]->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND | SLOTPOOL_FLAG_ZERO_ALLOCATED |
                                   SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE);
    }
    LoadRouteTable(&TheRouteTable);
}

void DeleteAIPools()
{
    ThePathfinder.Cancel();
    ReleaseCrossTrafficEmitterTimers();
    for (SlotPool *&pool : sAIPools)
    {
        if (pool != nullptr) bDeleteSlotPool(pool);
        // Nulled so that GetAIPool reports no pool and a repeated deletion skips it.
        pool = nullptr;
    }
    FreeRouteTable(&TheRouteTable);
}

SlotPool *GetAIPool(int pool)
{
    return pool >= 0 && pool < NUM_AI_POOLS ? sAIPools[pool] : nullptr;
}

#include "ai/AIPools.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/files/bFile.h"

#include <cstring>

RouteTable TheRouteTable = {0, nullptr};
bool gRouteTestSwitch = false;

static const char kRouteTableFile[] = "RoutesToTake.bin";

struct AIPoolDesc
{
    const char *Name;
    int SlotSize;
    int Slots;
};

static const AIPoolDesc kAIPools[NUM_AI_POOLS] = {
    {"AIGoalSlotPool", 40, 22},
    {"AIActionSlotPool", 560, 23},
    {"FuturePointSlotPool", 120, 600},
    {"PathfindingNodeSlotPool", 192, 161},
    {"PathfindingNodeLiteSlotPool", 12, 1280},
};

static SlotPool *sAIPools[NUM_AI_POOLS];

bool RouteTable::Contains(int road) const
{
    for (int i = 0; i < Count; i++)
        if (Roads[i] == road) return true;
    return false;
}

void FreeRouteTable(RouteTable *table)
{
    if (table->Roads != nullptr) bFree(table->Roads);
    table->Roads = nullptr;
    table->Count = 0;
}

// The size must be exactly 4 x count + 4, counted in 64 bits so that no count
// wraps it around.
void ReadRouteTable(RouteTable *table, const uint8_t *data, int size)
{
    FreeRouteTable(table);
    if (data == nullptr || size < 4) return;
    int32_t count;
    std::memcpy(&count, data, 4);
    if (count < 0 || (int64_t)count * 4 + 4 != (int64_t)size || count == 0) return;
    int32_t *roads = (int32_t *)bMalloc(count * 4, 0);
    if (roads == nullptr) return;
    std::memcpy(roads, data + 4, (size_t)count * 4u);
    table->Roads = roads;
    table->Count = count;
}

static void LoadRouteTable(RouteTable *table)
{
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
    for (int i = 0; i < NUM_AI_POOLS; i++)
    {
        if (sAIPools[i] != nullptr) bDeleteSlotPool(sAIPools[i]);
        sAIPools[i] = bNewSlotPool(kAIPools[i].SlotSize, kAIPools[i].Slots, kAIPools[i].Name, 0);
        if (sAIPools[i] != nullptr)
            sAIPools[i]->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND | SLOTPOOL_FLAG_ZERO_ALLOCATED |
                                   SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE);
    }
    LoadRouteTable(&TheRouteTable);
}

void DeleteAIPools()
{
    for (SlotPool *&pool : sAIPools)
    {
        if (pool != nullptr) bDeleteSlotPool(pool);
        pool = nullptr;
    }
    FreeRouteTable(&TheRouteTable);
}

SlotPool *GetAIPool(int pool)
{
    return pool >= 0 && pool < NUM_AI_POOLS ? sAIPools[pool] : nullptr;
}

/*
 * Holds one shared list of road numbers: reading replaces the old array with a copy of the file's
 * bytes once the size checks pass, and lookups scan that copy.
 */
#include "ai/route/RouteTable.h"

#include "base/MemoryPool.h"

#include <cstring>

RouteTable TheRouteTable = {0, nullptr};
bool gRouteTestSwitch = false;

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
    // Freed before the data is checked, so rejected input or a failed allocation leaves the table
    // empty, without its old roads.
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

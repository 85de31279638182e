#pragma once
// The route table: the road numbers a route test may drive on, read from the
// file "RoutesToTake.bin" (a signed 32-bit count, then that many road numbers).
#include <cstdint>

struct RouteTable
{
    int32_t Count;
    int32_t *Roads;   // null when empty

    // Linear search; an empty table contains nothing.
    bool Contains(int road) const;
};

extern RouteTable TheRouteTable;
// The route test's switch: nothing sets it, so it is off unless a build turns it on.
extern bool gRouteTestSwitch;

// The table from the bytes of a route table file. Any size but 4 x count + 4,
// a negative count or a file shorter than 4 bytes gives an empty table. The
// table's old array is freed.
void ReadRouteTable(RouteTable *table, const uint8_t *data, int size);
void FreeRouteTable(RouteTable *table);

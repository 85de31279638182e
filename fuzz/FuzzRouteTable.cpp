// Fuzz target: the route table file "RoutesToTake.bin" read from arbitrary
// bytes. A table is either empty (no array) or holds exactly the count the
// file's size allows, with the road numbers that follow the count.
#include "ai/route/RouteTable.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    RouteTable table = {0, nullptr};
    ReadRouteTable(&table, data, (int)size);
    if (table.Count < 0 || (table.Count == 0) != (table.Roads == nullptr))
        std::abort();
    if (table.Count > 0)
    {
        if ((size_t)table.Count * 4u + 4u != size || std::memcmp(table.Roads, data + 4, (size_t)table.Count * 4u) != 0)
            std::abort();
        int32_t first;
        std::memcpy(&first, data + 4, 4);
        if (!table.Contains(first))
            std::abort();
    }
    FreeRouteTable(&table);
    return 0;
}

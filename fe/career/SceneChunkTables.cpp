/*
 * Holds counts and list lengths read from loaded scene data to the tables and memory behind them,
 * before anything is indexed by them.
 */
#include "fe/career/SceneChunkTables.h"

#include "base/bRandom.h"

#include <cstring>

bool HoldSceneCounts(const uint8_t *payload, uint32_t size, const int limits[2], uint32_t tailOffset,
                     uint32_t tailSize, int counts[3])
{
    counts[0] = counts[1] = counts[2] = 0;
    if (payload == nullptr || ((uintptr_t)payload & 3) != 0 || size < tailOffset)
        return false;
    uint32_t stored[3];
    memcpy(stored, payload, sizeof(stored));
    // The comparison is unsigned, so a stored value with its top bit set is cut to the limit
    // instead of becoming a negative count.
    for (int i = 0; i < 2; i++)
        counts[i] = stored[i] > (uint32_t)limits[i] ? limits[i] : (int)stored[i];
    // Only whole records count: 100 spare bytes and 56-byte records give room for 1.
    const uint32_t room = (size - tailOffset) / tailSize;
    counts[2] = (int)(stored[2] > room ? room : stored[2]);
    return true;
}

uint32_t HoldSceneListCount(uint32_t count, uint32_t capacity)
{
    return count > capacity ? capacity : count;
}

uint32_t PickSceneEntry(const uint32_t *list, uint32_t count, uint32_t capacity, uint32_t randomAbove)
{
    const uint32_t used = HoldSceneListCount(count, capacity);
    return used > randomAbove ? list[bRandom(used)] : list[0];
}

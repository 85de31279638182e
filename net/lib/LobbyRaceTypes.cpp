/*
 * Maps race type bits to an index, testing from the lowest bit up, so 0x6000000 gives 6, not 0.
 */
#include "net/lib/LobbyRaceTypes.h"

int LobbyGameRaceTypeIndex(uint32_t custFlags)
{
    static const uint32_t kBits[7] = {0x2000000u, 0x4000000u, 0x8000000u, 0x10000000u,
                                      0x20000000u, 0x40000000u, 0x80000000u};
    static const int kIndexes[7] = {6, 0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 7; i++)
        if ((custFlags & kBits[i]) != 0) return kIndexes[i];
    return -1;
}

/*
 * Converts between ranking indexes, list channels, kinds and race types by plain arithmetic, and
 * splits the rows of tier thresholds. The third and fourth index blocks hold race types 3 and 2,
 * so lookups by type go through kTypeOfBlock, while channels follow the block order directly.
 */
#include "net/lib/LobbyRankIndex.h"

#include "base/bString.h"

#include <cstring>

// Race types in index order: circuit, sprint, drift, drag, street cross, the sixth.
static const int kTypeOfBlock[RANK_RACE_TYPES] = {0, 1, 3, 2, 4, 5};

int RankChannelOf(int index, int kind)
{
    // Index 25 with kind 1 lies in block 2 and gives 6 + 2 + 6 = 14, which RankKindOfChannel turns
    // back into (14 - 6) / 6 = 1.
    if (index >= 1 && index <= RANK_TIER_INDEX_LAST && (kind == 0 || kind == 1))
        return RANK_CHANNEL_FIRST + (index - 1) / RANK_TIERS + kind * RANK_RACE_TYPES;
    if (kind == 2 && index >= RANK_LEADERS_FIRST && index < RANK_MONTH_LEADERS_FIRST)
        return 18 + index - RANK_LEADERS_FIRST;
    if (kind == 3 && index >= RANK_MONTH_LEADERS_FIRST && index <= RANK_INDEX_LAST)
        return 24 + index - RANK_MONTH_LEADERS_FIRST;
    return -1;
}

int RankRaceTypeOf(int index)
{
    if (index >= 1 && index <= RANK_TIER_INDEX_LAST) return kTypeOfBlock[(index - 1) / RANK_TIERS];
    // The remainder folds both leader boards onto the same blocks: index 70 gives 9 % 6 = 3, which
    // is race type 2.
    if (index >= RANK_LEADERS_FIRST && index <= RANK_INDEX_LAST)
        return kTypeOfBlock[(index - RANK_LEADERS_FIRST) % RANK_RACE_TYPES];
    return -1;
}

int RankTierBase(int raceType)
{
    for (int block = 0; block < RANK_RACE_TYPES; ++block)
        if (kTypeOfBlock[block] == raceType) return 1 + block * RANK_TIERS;
    return -1;
}

int RankKindOfChannel(int channel)
{
    if (channel < RANK_CHANNEL_FIRST || channel > RANK_CHANNEL_LAST) return -1;
    return (channel - RANK_CHANNEL_FIRST) / RANK_RACE_TYPES;
}

const char *RankTierKey(int raceType)
{
    static const char *const kKeys[RANK_RACE_TYPES] = {"CIRCUIT_TIER_POINTS", "SPRINT_TIER_POINTS",
                                                       "DRAG_TIER_POINTS",    "DRIFT_TIER_POINTS",
                                                       "STREET_CROSS_TIER_POINTS", "ZEZ_TIER_POINTS"};
    return raceType >= 0 && raceType < RANK_RACE_TYPES ? kKeys[raceType] : nullptr;
}

void RankParseTierRow(const char *text, uint32_t thresholds[RANK_TIERS])
{
    const char *p = text != nullptr ? text : "";
    for (int k = 0; k < RANK_TIERS; ++k)
    {
        thresholds[k] = 0;
        // At the end of the text p stays on the terminator, so "100,200" gives 100, 200 and eight
        // zeros.
        if (*p == 0) continue;
        thresholds[k] = (uint32_t)bAtoI(p);
        const char *comma = std::strchr(p, ',');
        p = comma != nullptr ? comma + 1 : p + std::strlen(p);
    }
}

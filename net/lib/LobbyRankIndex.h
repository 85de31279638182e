#pragma once
// Ranking indexes as the game and the lobby server both read them: 1..60 name
// a race type and one of its ten tiers, 61..66 and 67..72 the race types' two
// leader boards (all-time and this month's); each has a list channel, 6..29.
// The tier thresholds are rows of the lobby's configuration record, one
// comma-separated list of ten numbers per race type.
#include <cstdint>

enum
{
    RANK_RACE_TYPES = 6,
    RANK_TIERS = 10,
    RANK_TIER_INDEX_LAST = 60,
    RANK_LEADERS_FIRST = 61,  // kind 2: 61..66
    RANK_MONTH_LEADERS_FIRST = 67, // kind 3: 67..72
    RANK_INDEX_LAST = 72,
    RANK_CHANNEL_FIRST = 6,
    RANK_CHANNEL_LAST = 29,
};

// The channel of an index and kind (0 a tier's list, 1 the own place in it,
// 2 all-time leaders, 3 this month's leaders); -1 for another combination.
int RankChannelOf(int index, int kind);
// The race type of an index; -1 for none.
int RankRaceTypeOf(int index);
// The first tier index of a race type (1, 11, 31, 21, 41, 51 for 0..5); -1 for another type.
int RankTierBase(int raceType);
// The kind (0..3) a channel serves; -1 outside 6..29.
int RankKindOfChannel(int channel);
// The configuration record's key of a race type's thresholds, or null.
const char *RankTierKey(int raceType);
// Splits a row of thresholds at ","; numbers missing at the end count as 0.
void RankParseTierRow(const char *text, uint32_t thresholds[RANK_TIERS]);

#pragma once
// The style ranking: every racer of the race (at most 6 entries), with up to
// three phantom opponents in the offline drift events 4174..4179, sorted by
// style score for the HUD and for leading in drift races.
#include "base/bList.h"

#include <cstdint>

enum
{
    STYLE_RANKING_ENTRIES = 6,
    STYLE_PHANTOM_FIRST_ID = 100,
};

struct StyleRankingEntry : public bTNode<StyleRankingEntry>
{
    int32_t CarId;      // -1 empty
    int32_t Class;      // 3 empty
    float Score;
    int32_t PlayerFlag;
    const char *Name;
    int32_t RacerKey;   // online id; -1 none
};

struct StylePoints
{
    // Rebuilds the list from the race set-up.
    static void BuildRanking();
    // Refreshes the scores, sorts best first and shows the list.
    static void UpdateRanking();
    static StyleRankingEntry *FindRankingEntry(int carId);
    // 1-based rank, 0 when the car has no entry.
    static int GetCarRank(int carId);
    static void ClearRanking();
    static bTList<StyleRankingEntry> *GetRanking();
    // The expected score of a phantom opponent of an event (0 for other events).
    static float GetPhantomScore(int eventId, int bestClass, int skill, int phantom);
};

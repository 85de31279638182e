#pragma once
// What the style objects ask of the HUD's style display and of the players:
// the frame's reported moments of a player, a moment's message, the sorted
// style ranking, and whether a player is driving the wrong way. The owners
// install the entries at start-up; a null entry shows nothing (and reports
// no wrong way).
#include "base/bList.h"

#include <cstdint>

class StyleMoment;
struct Player;
struct StyleRankingEntry;

struct StyleDisplayLinks
{
    void (*ShowMoments)(Player *player, bTList<StyleMoment> *moments);
    void (*ShowMessage)(Player *player, uint32_t messageId);
    // The ranking list, best first; player null: the viewing player.
    void (*ShowRanking)(Player *player, bTList<StyleRankingEntry> *ranking);
    bool (*IsWrongWay)(Player *player);
};

extern StyleDisplayLinks gStyleDisplayLinks;

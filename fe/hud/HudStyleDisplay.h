#pragma once
// The HUD's style display: the moments a player scored go to the player's style-point spread, a
// drift comment to the drift gauge, and the style ranking to the player's leader board.
#include <cstdint>

// What the last ranking showed.
struct HudStyleDisplay
{
    int32_t RankingShows;
    int32_t RankingSize;
    int32_t LeaderCarId;                          // -1 none
    float LeaderScore;

    void Clear();
};
extern HudStyleDisplay TheHudStyleDisplay;

// Installs the HUD's entries of the style display links.
void InstallHudStyleDisplayLinks();

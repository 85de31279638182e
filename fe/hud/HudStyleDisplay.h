#pragma once
// The HUD's style display: the moments a player scored this frame, a
// moment's message and the style ranking.
// The ranking goes on to the player's leader board.
// STAND-IN: the in-race HUD's style widgets replace the moments' and messages' part of this
// record; it keeps what it is shown.
#include <cstdint>

enum
{
    HUD_STYLE_PLAYERS = 2,
};

struct HudStyleDisplay
{
    // By player index (player null or out of range: index 0).
    int32_t MomentsShown[HUD_STYLE_PLAYERS];      // moments reported over the race
    int32_t LastMomentIndex[HUD_STYLE_PLAYERS];   // -1 none yet
    int32_t LastMomentPoints[HUD_STYLE_PLAYERS];
    uint32_t LastMessage[HUD_STYLE_PLAYERS];      // 0 none yet
    int32_t RankingShows;
    int32_t RankingSize;
    int32_t LeaderCarId;                          // -1 none
    float LeaderScore;

    void Clear();
};
extern HudStyleDisplay TheHudStyleDisplay;

// Installs the HUD's entries of the style display links.
void InstallHudStyleDisplayLinks();

#include "fe/hud/PlayerHudOptions.h"

#include "feng/FEDatabase.h"

#include <cstring>

static_assert(sizeof(PlayerOptions) == PLAYER_HUD_OPTIONS_SIZE, "the record as the race reads it");

bool GetPlayerHudOptions(int index, uint8_t out[PLAYER_HUD_OPTIONS_SIZE])
{
    if (index < 0 || index > 1)
    {
        std::memset(out, 0, PLAYER_HUD_OPTIONS_SIZE);
        return false;
    }
    std::memcpy(out, &TheFEDatabase.Profiles[0].Game.Players[index], PLAYER_HUD_OPTIONS_SIZE);
    // The drive camera is the launch's player setting, which the race's chase view steps; the
    // mirror follows it.
    const uint32_t camera = (uint32_t)TheFEDatabase.PlayerSettings[index].CameraMode;
    for (int i = 0; i < 4; i++) out[16 + i] = (uint8_t)(camera >> (8 * i));
    return true;
}

// The map option of player 1's profile: the free-roam one while exploring, the racing one in races.
uint8_t GetMinimapOption(bool freeRoam)
{
    const GameOptions &options = TheFEDatabase.Profiles[0].Game;
    return freeRoam ? options.ExploringMiniMap : options.RacingMiniMap;
}

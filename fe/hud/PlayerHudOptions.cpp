#include "fe/hud/PlayerHudOptions.h"

#include "feng/FEDatabase.h"

#include <cstring>

static void PutFloat(uint8_t *at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; i++) at[i] = (uint8_t)(bits >> (8 * i));
}

void SetDefaultPlayerHudOptions(uint8_t out[PLAYER_HUD_OPTIONS_SIZE])
{
    std::memset(out, 0, PLAYER_HUD_OPTIONS_SIZE);
    std::memset(out, 1, 7);
    out[16] = 3;  // drive camera, little-endian
    PutFloat(out + 28, 1.0f);
    PutFloat(out + 32, 12.4f);
    PutFloat(out + 36, 1.0f);
}

bool GetPlayerHudOptions(int index, uint8_t out[PLAYER_HUD_OPTIONS_SIZE])
{
    if (index < 0 || index > 1)
    {
        std::memset(out, 0, PLAYER_HUD_OPTIONS_SIZE);
        return false;
    }
    SetDefaultPlayerHudOptions(out);
    // The drive camera is the profile's player setting; the mirror follows it.
    const uint32_t camera = (uint32_t)TheFEDatabase.PlayerSettings[index].CameraMode;
    for (int i = 0; i < 4; i++) out[16 + i] = (uint8_t)(camera >> (8 * i));
    return true;
}

uint8_t GetMinimapOption(bool) { return PLAYER_MINIMAP_FIXED; }

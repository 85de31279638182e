#pragma once
// The HUD's print channel and the HUD services of a race.
#include <cstdint>

// The HUD's print channel, "print_ch_hud": on by default.
#define HUD_PRINT_CHANNEL 33

// The HUD services of a race: prepared at Begin, released at End; counts of the
// refreshes, pause ends, dialog ends and finish clears.
struct HudRaceServices
{
    int32_t Prepared;
    int32_t Refreshes;
    int32_t PauseEnds;
    int32_t DialogEnds;
    int32_t RacersLeft;    // departure messages shown
    int32_t FinishClears;  // a player's finish cleared (the race runs again)
};
extern HudRaceServices TheHudRaceServices;

// Prints on the HUD channel.
void HudPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

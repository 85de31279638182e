#pragma once
// The in-race HUD of a player and the HUD services of a race.
// STAND-IN: the in-race HUD's screens replace these objects; they keep what they are told and
// print on the HUD channel what the player would see (the countdown, laps and splits, position
// changes, the finish).
#include <cstdint>

class Car;
struct Player;
struct RacingCar;

// The HUD's print channel, "print_ch_hud": on by default.
#define HUD_PRINT_CHANNEL 33

struct PlayerHud
{
    char Package[40];
    int32_t PlayerIndex;
    uint64_t Features;       // the last mask received
    int32_t FeatureChanges;  // masks received
    int32_t Updates;         // per-frame calls
    int32_t FinishCleared;
    // What has been shown, so each change prints once.
    int32_t ShownCountdown;
    int32_t ShownLap;
    int32_t ShownPosition;
    int32_t ShownFinish;
    int32_t ShownCheckpoint;  // the racer's best checkpoint last shown (-1: none)

    PlayerHud(const char *package, int index);
    void SetFeatures(Player *player, uint64_t mask);
    void Update(Player *player, Car *car);
    // Prints a timing line the racer has newly crossed.
    void ShowCheckpoint(const RacingCar *racer);
};

// The HUD services of a race: prepared at Begin, released at End; counts of the
// refreshes, pause ends and dialog ends.
struct HudRaceServices
{
    int32_t Prepared;
    int32_t Refreshes;
    int32_t PauseEnds;
    int32_t DialogEnds;
    int32_t RacersLeft;  // departure messages shown
};
extern HudRaceServices TheHudRaceServices;

// Prints on the HUD channel.
void HudPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

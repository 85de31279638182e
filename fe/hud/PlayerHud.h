#pragma once
// The race's lines of a player's HUD: the countdown, laps and splits, position changes and the
// finish, printed on the HUD channel.
// STAND-IN: the HUD's lap, position, split and race-over elements show all of this once the
// player's feature mask turns them on while racing (the HUD options reach the player through its
// front-end link, and a racing player's mode passes the race's features); until then these lines
// keep what a run without a window shows of the race.
#include <cstdint>

#include "fe/hud/HudRaceServices.h"

class Car;
struct Player;
struct RacingCar;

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

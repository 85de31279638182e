#pragma once
// Players: the human participants of a race and the per-frame player updates
// the main loop runs.
#include <cstdint>

class Car;

enum PlayerMode
{
    PLAYER_MODE_NONE = 0,
    PLAYER_MODE_PAUSEMENU = 1,
    PLAYER_MODE_CAR_RACING = 2,
    PLAYER_MODE_DRAG_RACING = 3,
    PLAYER_MODE_AUTO_PILOT = 4,
    PLAYER_MODE_TURRET_SELECTOR = 5,
    PLAYER_MODE_FROZEN_ZONE = 6,
    PLAYER_MODE_AI_DEMO = 7,
    PLAYER_MODE_PRERACE = 8,
    PLAYER_MODE_FINISH_RACE = 9,
};

// STAND-IN: the player of the race coordinator's players replaces this record; it keeps what the race tells it.
struct Player
{
    Car *TheCar = nullptr;
    int32_t Index = 0;              // 0 or 1
    float LeadTime = 0.0f;          // the get-away lead-time value
    Car *EngagedOpponent = nullptr; // the opponent car the player is engaged with in free roam
    uint8_t StyleMode = 0;
    int32_t Mode = PLAYER_MODE_NONE;
    int32_t FinishCrossings = 0;

    // From the race when the player's car finishes.
    void CrossFinishLine() { FinishCrossings++; }
    void SetMode(int mode) { Mode = mode; }
};

// Sets each player's control mode from the race coordinator's state.
void UpdatePlayerModes();
// Per-player per-frame update (HUD, cameras).
void UpdatePlayers();

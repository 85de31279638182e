#pragma once
// What the race reads of the players' option records (player 1's profile, 40 bytes each): the
// seven on/off choices (gauges, position, lap info, score, vibration, leader board, transmission
// prompt) in bytes 0..6, the drive camera (32-bit) at 16, the split-time mode at 20, transmission
// and handling aid at 21 and 22, and the wheel range and two force strengths (floats) at 28, 32
// and 36.
#include <cstdint>

enum
{
    PLAYER_HUD_OPTIONS_SIZE = 40,
};

// The record of a player (index 0 or 1), with the player's drive camera from the front end's
// database; false and a zero record for any other index.
bool GetPlayerHudOptions(int index, uint8_t out[PLAYER_HUD_OPTIONS_SIZE]);

// The minimap options of player 1's profile, one for races and one for free roam: 0 no map, 1 the
// map with north up, 2 the map turning with the car (a fresh profile's).
enum : uint8_t
{
    PLAYER_MINIMAP_OFF = 0,
    PLAYER_MINIMAP_FIXED = 1,
    PLAYER_MINIMAP_ROTATING = 2,
};
uint8_t GetMinimapOption(bool freeRoam);

#pragma once
// The players' HUD option records (40 bytes each, in the profile): the seven on/off choices
// (gauges, position, lap info, score, vibration, leader board, transmission prompt) in bytes
// 0..6, the drive camera (32-bit) at 16, the split-time mode at 20, transmission and handling aid
// at 21 and 22, and the wheel range and two force strengths (floats) at 28, 32 and 36.
// STAND-IN: the profile's options record replaces these records once the profile holds one; until
// then every player races with a fresh profile's choices.
#include <cstdint>

enum
{
    PLAYER_HUD_OPTIONS_SIZE = 40,
};

// A fresh profile's record: the seven choices on, drive camera 3, split-time mode 0, automatic
// transmission, no handling aid, wheel range 1.0, force strength 12.4, overall force 1.0.
void SetDefaultPlayerHudOptions(uint8_t out[PLAYER_HUD_OPTIONS_SIZE]);
// The record of a player (index 0 or 1), with the player's drive camera from the front end's
// database; false and a zero record for any other index.
bool GetPlayerHudOptions(int index, uint8_t out[PLAYER_HUD_OPTIONS_SIZE]);

// The minimap options of the race options, one for races and one for free roam: 0 no map, 1 the
// map with north up, 2 the map turning with the car. A fresh profile shows the map north up.
enum : uint8_t
{
    PLAYER_MINIMAP_OFF = 0,
    PLAYER_MINIMAP_FIXED = 1,
    PLAYER_MINIMAP_ROTATING = 2,
};
uint8_t GetMinimapOption(bool freeRoam);

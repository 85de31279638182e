#pragma once
// The cars the players race: the selected garage car key of each player in the front end's race
// options. Every car select stores its current or confirmed car here; the race set-up builds the
// player's car from it.
#include <cstdint>

struct GarageSelection
{
    // Stores the key as the selected car of player slot + 1 (slot 0 or 1; others store nothing).
    static void SetSlot(uint32_t key, int slot);
    static uint32_t GetSlot(int slot);
};

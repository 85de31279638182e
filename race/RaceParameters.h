#pragma once
// The race set-up record: what the next race will be. The front end fills it;
// loading the front end resets it to its defaults.

#include <cstdint>

struct RaceParameters
{
    int32_t NumRacers;   // racers in the race, the player included
    int32_t RaceKind;    // 1: circuit
    int32_t EventId;     // -1: chosen from the race kind

    // Fills the record with its defaults.
    void SetDefaults();
};

extern RaceParameters TheRaceParameters;

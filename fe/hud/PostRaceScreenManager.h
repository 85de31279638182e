#pragma once
// STAND-IN: the race-end screens replace this manager; it keeps whether its screens are shown,
// takes the result records of the race when it is made and prints the result table when its
// screens first show.
#include <cstdint>

#include "race/rules/RacerInfo.h"

struct CarState;

enum
{
    POSTRACE_MAX_RESULTS = 6,
};

struct cPostRaceScreenManager
{
    const CarState *ResultsCopy;
    int32_t Shows;
    int32_t Hides;
    uint8_t Visible;
    // The racers' result records in finishing order, and their drivers' names.
    int32_t ResultCount;
    RacerInfo Results[POSTRACE_MAX_RESULTS];
    char Names[POSTRACE_MAX_RESULTS][20];

    explicit cPostRaceScreenManager(const CarState *resultsCopy);
    void ShowScreens();
    void HideScreens();
    // Prints the result table on the HUD channel.
    void PrintResults() const;
};

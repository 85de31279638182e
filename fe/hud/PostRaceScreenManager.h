#pragma once
// STAND-IN: the race-end screens replace this manager; it keeps whether its screens are shown
// and prints the result table of the race when they first show.
#include <cstdint>

struct CarState;

struct cPostRaceScreenManager
{
    const CarState *ResultsCopy;
    int32_t Shows;
    int32_t Hides;
    uint8_t Visible;

    explicit cPostRaceScreenManager(const CarState *resultsCopy);
    void ShowScreens();
    void HideScreens();
};

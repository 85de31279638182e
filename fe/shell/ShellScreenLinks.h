#pragma once
// What the main menu and the loading tips ask of the career, the showroom and the race set-up,
// whose records and screens live outside this library. The owners install their entries at
// start-up; until then each answers as for a career not yet begun: no career car, nothing to
// reset, no showroom to hand a car to, stage 0 without wins, no engaged shop, no tips flag, territory 0.
#include <cstdint>

class RideInfo;

struct ShellScreenLinks
{
    // Whether the career has given the player a car of its own.
    bool (*CareerHasPlayerCar)();
    // Starts the career's saved state afresh (the flag keeps or resets the career garage).
    void (*ResetCareer)(bool garage);
    // Hands a car to the showroom behind the menus in a display mode (2: the player's car).
    void (*ShowGarageCar)(const RideInfo &ride, int mode);
    // The career's current stage and the regular wins in a stage's progress record.
    int (*CareerStage)();
    int (*CareerRegularWins)(int stage);
    // The shop the career's engage context names: false when it names none; else its name hash
    // and its kind.
    bool (*EngagedShop)(uint32_t *nameHash, int *kind);
    // The race set-up's tips flag byte.
    bool (*RaceTipsFlag)();
    // The install's territory and the second territory word that picks the credits of the
    // first language (0 for both until the program installs them).
    int (*Territory)();
    int (*SecondTerritory)();
    // Whether the input device on a port is present and has force feedback (the input layer's
    // answer by default).
    bool (*IsForceFeedbackAvailable)(int port);
};
extern ShellScreenLinks gShellScreenLinks;

// Puts every entry back to its neutral answer.
void ResetShellScreenLinks();

#pragma once
// What the random encounters ask of the career: whether it offers an encounter (its opponent
// count and rides), whether it takes a challenge now, the challenger each player has, and the
// reset of its encounter record when the encounter is over. The career installs the table at
// start-up; uninstalled, no encounter is offered and no challenge taken.
class Car;
class RideInfo;

enum
{
    AI_ENCOUNTER_RIDES = 3,
};

struct AIEncounterLinks
{
    // True when an encounter is ready; count (1..3) and rides[AI_ENCOUNTER_RIDES] are filled.
    bool (*GetReadyEncounter)(int *count, RideInfo *rides);
    bool (*AcceptsChallenge)();
    // The player's challenger, null for none.
    void (*SetChallenger)(int player, Car *car);
    void (*ResetEncounter)();
};

extern AIEncounterLinks gAIEncounterLinks;

// Every entry back to its neutral answer.
void ResetAIEncounterLinks();

#pragma once
// What the race rules ask of the libraries above the race: the random-encounter
// manager that runs with free roam and get-away races (AI), the pre-race HUD
// message, the front end's flow and race options (quick race, networked race,
// the players' points and time limit) and the career. The owners install their
// entries at start-up; an entry not installed answers the neutral value.
#include <cstdint>

class Car;
struct SnapshotStream;

struct RaceRuleLinks
{
    // The random-encounter manager of the race: made anew with each race,
    // stepped in free roam and get-away races.
    void (*ResetEncounters)();
    void (*UpdateEncounters)();
    void (*EncountersToFreeRoam)();
    void (*EncountersToGetAway)();
    // Its own block inside the race's.
    void (*SnapshotEncounters)(SnapshotStream *stream);
    // A message to a front-end package (the start of the race to the pre-race stats).
    void (*SendPackageMessage)(const char *package, uint32_t message);
    // The quick race's get-away (flow mode 4, race kind 8), and a race over the network.
    bool (*IsQuickRaceGetAway)();
    bool (*IsNetworkedRace)();
    // The quick-race get-away's time limit in minutes (0: none) and the players' point bytes.
    int (*GetGetAwayTimeLimitMinutes)();
    void (*AddPlayerPoints)(int player, int points);
    // The career's free roam is told the get-away's outcome.
    bool (*IsCareerFreeRoam)();
    void (*TellCareerGetAway)(bool started, bool won);
    // The racing AI controller of a car hears that its race is over.
    void (*TellControllerRaceOver)(Car *car);
};

extern RaceRuleLinks gRaceRuleLinks;

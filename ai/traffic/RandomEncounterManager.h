#pragma once
// The random-encounter manager of a race: in free roam the career's opponent
// cars that drive near the player and may become its challenger, in a get-away
// race the chase between the racers. It steps with the race and travels in the
// race's snapshots.
#include "cars/ride/RideInfo.h"

#include <cstdint>

class Car;
struct SnapshotStream;

enum RandomEncounterState
{
    ENCOUNTER_NONE = 0,
    ENCOUNTER_POLL_CAREER = 1,
    ENCOUNTER_LOADING_OPPONENTS = 2,
    ENCOUNTER_TRYING_TO_ENGAGE = 3,
    ENCOUNTER_RACING = 4,
    ENCOUNTER_DEACTIVATE_OPPONENT = 5,
};

enum
{
    ENCOUNTER_OPPONENTS = 3,
};

struct RandomEncounterSlot
{
    RideInfo Ride;
    int32_t LoadHandle;
    int32_t LoadStamp;
};

struct RandomEncounterEntry
{
    int32_t Stamp;      // world ticks
    int32_t Side;       // 0 none, 1 behind, 2 left, 3 right
    uint8_t Engaged;
    Car *TheCar;
};

// STAND-IN: the career's encounters (its offers, the opponents' placement, formation and
// challenge, the chase goals) replace this state machine, which polls a career that offers none.
struct RandomEncounterManager
{
    int32_t State;
    int32_t OpponentCount;
    int32_t LoadingIndex;
    RandomEncounterSlot Slots[ENCOUNTER_OPPONENTS];
    RandomEncounterEntry Entries[ENCOUNTER_OPPONENTS];

    // State 0, then Prepare.
    void Reset();
    // One opponent expected, no entries.
    void Prepare();
    // Once a step from the race in free roam and get-away races.
    void Update();
    // The race starts: racing (seven opponents in a two-player race without AI opponents).
    void StartRace();
    // The race ends: the opponents leave (at once in a two-player race without AI opponents).
    void EndRace();
    // Block "RandomEncounterManager".
    void DoSnapshot(SnapshotStream *stream);
};

extern RandomEncounterManager TheRandomEncounterManager;

// Installs the manager behind the race's encounter links.
void InstallRandomEncounterLinks();

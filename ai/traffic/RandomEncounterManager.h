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
    ENCOUNTER_WALK_RESULTS = 20,  // the segments one road walk may offer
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

// Free roam: when the career offers an encounter, its opponents are put on the road ahead of the
// player, kept in formation around the player's car, and the one the player drives up behind
// (close, level, at a similar speed) becomes the challenger; they leave again when the race
// they lead to ends or when they fall far behind.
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

    // The steps of state 3 (trying to engage), each on its own for the tests.
    void Place();
    Car *FindChallenger(int player);
    void Formation();
    void Expire();

  private:
    void RemoveCar(RandomEncounterEntry &e);
};

// Opponents are placed no nearer to a viewer than this, and leave beyond it (m).
static const float ENCOUNTER_VIEW_DISTANCE = 250.0f;

extern RandomEncounterManager TheRandomEncounterManager;

// Installs the manager behind the race's encounter links.
void InstallRandomEncounterLinks();

// STAND-IN: the career database's event records and keyed lists and the
// career state (current event, engage state, rewards) until the career database and career
// screens are built; the helpers that read them keep these names.
//
// What the shared game helpers read of the career: the event records with their key lists and
// the career state.
#pragma once

#include <cstddef>
#include <cstdint>

enum
{
    RACE_OPTIONS_OPPONENTS = 5,
    CAREER_MAX_REWARDS = 32,
    ENGAGE_STATE_STARTING = 9,
};

// A keyed list of the career: keys, and a second set of keys.
struct RecordList
{
    const uint32_t *Keys;
    int32_t Count;
    const uint32_t *OtherKeys;
    int32_t OtherCount;

    bool Contains(uint32_t key) const;
    bool ContainsOther(uint32_t key) const;
};

// How a career opponent's car performs.
enum
{
    CAREER_OPPONENT_FIXED_TARGET = 0, // the entry's target level
    CAREER_OPPONENT_MATCHED = 1,      // matched to the player's car
    CAREER_OPPONENT_AS_BUILT = 2,     // the ride as it comes
    CAREER_OPPONENT_STAGE = 3,        // the current career stage's level
};

// One listed opponent of a career event (12 bytes in the event record).
struct CareerOpponentEntry
{
    uint16_t NameOffset;     // into the career string pool
    uint8_t PerformanceMode; // CAREER_OPPONENT_*
    uint8_t TargetLevel;     // 0..10
    uint32_t Ride;           // a preset ride key, or bStringHash("RANDOM")
    uint8_t Levels[3];       // the AI level for AI skill 0..2
    uint8_t Flag;            // the driver's flag byte
};
static_assert(sizeof(CareerOpponentEntry) == 12, "stored layout");
static_assert(offsetof(CareerOpponentEntry, Ride) == 4, "stored layout");
static_assert(offsetof(CareerOpponentEntry, Flag) == 11, "stored layout");

struct CareerRaceEventRecord
{
    uint32_t Key;
    int32_t TrackNumber;
    int32_t RaceKind;
    uint32_t RewardKey;
    RecordList Racers; // the keys of the event's racers
    const CareerOpponentEntry *Opponents; // the event's listed opponents
    int32_t OpponentCount;
};

struct CareerTables
{
    const CareerRaceEventRecord *Events;
    int32_t EventCount;
    const RecordList *Groups; // the key lists of the event groups
    int32_t GroupCount;
};
extern CareerTables TheCareerTables;

// The event record with the key; null when none.
const CareerRaceEventRecord *FindCareerRaceEvent(uint32_t key);

struct CareerState
{
    const CareerRaceEventRecord *CurrentEvent;
    uint32_t SelectedKey;       // the matching sub-record: the selected event's key
    int32_t SelectedProgress;
    int32_t EngageSecondWord;
    uint8_t EngageStarted;
    uint32_t EngageRacerKeys[RACE_OPTIONS_OPPONENTS];
    uint32_t AwardedRewards[CAREER_MAX_REWARDS];
    int32_t AwardedCount;
};
extern CareerState TheCareerState;

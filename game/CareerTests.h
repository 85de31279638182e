#pragma once
// Career tests and updates on the career's records: key look-ups, the current event, the racers
// an event allows and rewards given once.
#include <cstdint>

struct CareerRaceEventRecord;
struct CareerEventRecord;

// Whether the key occurs in any key list of the career's event groups.
bool IsKeyInCareerTables(uint32_t key);
// The career event that unlocks a car type (by its key) in the territory: the database's car
// unlock entry names one event for territory 0 and another for every other territory; null when
// the car type has no entry or the event is missing.
const CareerEventRecord *GetRecordForTerritory(uint32_t key, int territory);
// Whether an event matches the current one by its key, track and race kind.
bool CareerEventMatches(const CareerRaceEventRecord &event);

struct CareerEvent
{
    // Makes the event current and prepares its progress record.
    static void Select(const CareerRaceEventRecord &event);
};

// A racer of a career race: excluded racers fail, racers not of kind 1 pass, the others pass when
// the current event's racer list holds their key.
struct CareerRacer
{
    uint32_t Key;
    uint8_t Kind;
    uint8_t Excluded;
};
bool RacerCheck(const CareerRacer &racer);

struct CareerReward
{
    // Gives a reward once: true the first time, false after (or when no more can be kept).
    static bool AwardOnce(uint32_t rewardKey);
};

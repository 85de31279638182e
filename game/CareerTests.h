#pragma once
// Career tests and updates on the career's records: key look-ups, the current event, the racers
// an event allows and rewards given once.
#include <cstdint>

struct CareerEventRecord;

// Whether the key occurs in the key list of any career event: the rides of its listed opponents.
bool IsKeyInCareerTables(uint32_t key);
// The career event that unlocks a car type (by its key) in the territory: the database's car
// unlock entry names one event for territory 0 and another for every other territory; null when
// the car type has no entry or the event is missing.
const CareerEventRecord *GetRecordForTerritory(uint32_t key, int territory);
// Whether an event matches the engaged one by its key, first track and race kind.
bool CareerEventMatches(const CareerEventRecord &event);

struct CareerEvent
{
    // Makes the event the engaged one and makes sure the career has its entry.
    static void Select(const CareerEventRecord &event);
};

// A racer of a career race: excluded racers fail, racers not of kind 1 pass, the others pass when
// one of the engaged event's listed opponents rides their key.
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

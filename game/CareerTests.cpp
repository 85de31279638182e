/*
 * Looks up career events and their opponents' rides in the loaded career tables, and keeps two
 * pieces of shared state: the engaged event in TheCareerSaveData and the given rewards in
 * TheCareerState. CareerEvent::Select stores the event that CareerEventMatches and RacerCheck read
 * afterwards. Until one is engaged no event matches, and racers of kind 1 fail.
 */
#include "game/CareerTests.h"

#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerRecords.h"
#include "fe/career/CareerSaveData.h"

bool IsKeyInCareerTables(uint32_t key)
{
    for (int i = 0; i < GetCareerEventCount(); i++)
    {
        if (IsCareerEventOpponentRide(*GetCareerEvent(i), key))
            return true;
    }
    return false;
}

const CareerEventRecord *GetRecordForTerritory(uint32_t key, int territory)
{
    const CarUnlockRecord *entry = FindCarUnlock(key);
    return entry != nullptr ? FindCareerRecord(entry->EventKeys[territory != 0 ? 1 : 0]) : nullptr;
}

bool CareerEventMatches(const CareerEventRecord &event)
{
    const CareerEventRecord *current = TheCareerSaveData.EngagedEvent;
    return current != nullptr && current->Key == event.Key && current->Races[0].TrackNumber == event.Races[0].TrackNumber &&
           current->RaceKind == event.RaceKind;
}

void CareerEvent::Select(const CareerEventRecord &event)
{
    // Keeps the address, not a copy, so the record has to outlive the engagement.
    TheCareerSaveData.EngagedEvent = &event;
    TheCareerSaveData.FindOrAddEventEntry(event.Key);
}

bool RacerCheck(const CareerRacer &racer)
{
    if (racer.Excluded)
        return false;
    if (racer.Kind != 1)
        return true;
    const CareerEventRecord *event = TheCareerSaveData.EngagedEvent;
    return event != nullptr && IsCareerEventOpponentRide(*event, racer.Key);
}

bool CareerReward::AwardOnce(uint32_t rewardKey)
{
    CareerState &state = TheCareerState;
    for (int i = 0; i < state.AwardedCount; i++)
    {
        if (state.AwardedRewards[i] == rewardKey)
            return false;
    }
    // A full list also answers false, so a caller can't tell from the result whether the reward
    // was given before.
    if (state.AwardedCount >= CAREER_MAX_REWARDS)
        return false;
    state.AwardedRewards[state.AwardedCount++] = rewardKey;
    return true;
}

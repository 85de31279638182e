#include "game/CareerTests.h"

#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerRecords.h"

bool IsKeyInCareerTables(uint32_t key)
{
    for (int i = 0; TheCareerTables.Groups != nullptr && i < TheCareerTables.GroupCount; i++)
    {
        if (TheCareerTables.Groups[i].Contains(key))
            return true;
    }
    return false;
}

const CareerEventRecord *GetRecordForTerritory(uint32_t key, int territory)
{
    const CarUnlockRecord *entry = FindCarUnlock(key);
    return entry != nullptr ? FindCareerRecord(entry->EventKeys[territory != 0 ? 1 : 0]) : nullptr;
}

bool CareerEventMatches(const CareerRaceEventRecord &event)
{
    const CareerRaceEventRecord *current = TheCareerState.CurrentEvent;
    return current != nullptr && current->Key == event.Key && current->TrackNumber == event.TrackNumber &&
           current->RaceKind == event.RaceKind;
}

void CareerEvent::Select(const CareerRaceEventRecord &event)
{
    TheCareerState.CurrentEvent = &event;
    TheCareerState.SelectedKey = event.Key;
    TheCareerState.SelectedProgress = 0;
}

bool RacerCheck(const CareerRacer &racer)
{
    if (racer.Excluded)
        return false;
    if (racer.Kind != 1)
        return true;
    const CareerRaceEventRecord *event = TheCareerState.CurrentEvent;
    return event != nullptr && event->Racers.Contains(racer.Key);
}

bool CareerReward::AwardOnce(uint32_t rewardKey)
{
    CareerState &state = TheCareerState;
    for (int i = 0; i < state.AwardedCount; i++)
    {
        if (state.AwardedRewards[i] == rewardKey)
            return false;
    }
    if (state.AwardedCount >= CAREER_MAX_REWARDS)
        return false;
    state.AwardedRewards[state.AwardedCount++] = rewardKey;
    return true;
}

// The career's answers about its races, its car and its stages.
#include "fe/career/CareerRaceResults.h"

#include "cars/ride/RideInfo.h"
#include "customization/tuning/RatingBars.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerStages.h"
#include "feng/FEDatabase.h"
#include "race/rules/RaceParameters.h"

bool IsRaceType0()
{
    return TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM;
}

// The bits are tried from 0 upwards and the first one set decides: flags 6 (bits 1 and 2) give 1,
// from bit 1. Bits above 3 are ignored, so 0x10 gives 255.
int GetRaceResultKind(uint32_t trackFlags)
{
    static const int kKinds[4] = {3, 1, 0, 2};
    for (int bit = 0; bit < 4; bit++)
        if ((trackFlags & (1u << bit)) != 0)
            return kKinds[bit];
    return 255;
}

float CareerSaveData::GetRunningRaceScore() const
{
    // The win is asked without strict, so a score is given as soon as the results are in, before
    // the race is finished for the career.
    if (EngagedEvent == nullptr || !Entrants.DidPlayerWin(false))
        return 0.0f;
    return GetRaceScore(Entrants.GetMarginPercent(), EngagedEvent);
}

int GetSponsorRaceReward()
{
    const CareerEventRecord *event = TheCareerSaveData.EngagedEvent;
    if (event == nullptr || !TheCareerSaveData.Entrants.DidPlayerWin(false))
        return 0;
    // This calls the overload that takes an event, not this function again; the conditions above
    // match those of GetRunningRaceScore, so score and reward appear together.
    return GetSponsorRaceReward(event);
}

uint32_t CareerSaveData::GetForcedPresetRide() const
{
    // A key of 0 means no preset, so an engaged event that names none still lets the story event's
    // preset through.
    const uint32_t engaged = EngagedEvent != nullptr ? EngagedEvent->PresetRideKey : 0;
    if (engaged != 0)
        return engaged;
    return StoryEvent != nullptr ? StoryEvent->PresetRideKey : 0;
}

bool CareerSaveData::BuildEventRideInfo(RideInfo *ride, int flags) const
{
    if (ride == nullptr)
        return false;
    const uint32_t preset = GetForcedPresetRide();
    if (preset != 0)
    {
        ride->Init(-1, 1, 0, 0);
        ride->ApplyPresetRide(preset);
        ride->SetDummySkin(1);
        // A car type below 0 means the preset gave no car. The ride is then initialised again
        // below, so that nothing of the failed preset stays in what the garage fills.
        if (ride->GetCarType() >= 0)
            return true;
    }
    // The garage fills the ride for every kind of car but answers a car record only for stock
    // ones: the ride itself says whether a car was found.
    ride->Init(-1, 1, 0, 0);
    TheFEDatabase.GetPlayerRideInfo(0, ride, flags);
    return ride->GetCarType() >= 0;
}

GarageCarRecord *CareerSaveData::GetCurrentCareerCar() const
{
    // The current car is kept as a slot key and looked up at each call, so callers must expect
    // null when no slot has that key.
    return TheFEDatabase.Profiles[0].Garage.FindCareerSlot(CareerCarSlot);
}

float CareerSaveData::GetCareerCarReputation() const
{
    GarageCarRecord *car = GetCurrentCareerCar();
    if (car == nullptr)
        return 0.0f;
    RideInfo ride;
    // The ride is built in a local object just for the rating; the player's own ride is not
    // touched.
    car->BuildRide(0, &ride, 0);
    return GetVisualRating(&ride);
}

void CareerSaveData::SetCurrentCareerCar(uint32_t key)
{
    // The flag and the key belong together: both are saved in the career block.
    CareerFlags[1] = 1;
    CareerCarSlot = key;
}

// Guards the index into Stages, so that the stage queries can be asked about any number.
static bool IsStage(int stage) { return stage >= 0 && stage < CAREER_STAGES; }

bool CareerSaveData::GetStageCompleteFlag(int stage) const
{
    return IsStage(stage) && Stages[stage].Complete != 0;
}

int CareerSaveData::GetStageBonusCash(int stage) const
{
    // A valid stage may still have no database record; it then pays 0, like a stage out of range.
    const CareerStageRecord *record = IsStage(stage) ? Stages[stage].Stage : nullptr;
    return record != nullptr ? record->BonusCash : 0;
}

int CareerSaveData::GetStageZEZReward(int stage) const
{
    for (int i = 0; i < GetCareerEventCount(); i++)
    {
        const CareerEventRecord *event = GetCareerEvent(i);
        // The first match in table order ends the search, so a later ZEZ race of the same stage is
        // not seen.
        if (event != nullptr && event->EventClass == CAREER_EVENT_ZEZ && event->Stage == stage)
            return event->CashReward;
    }
    return 0;
}

int CareerSaveData::CountClearedFlags() const
{
    int count = 0;
    // Reset fills the flags with 1, so a fresh career counts 0 here.
    for (uint8_t flag : StageFlags)
        count += flag == 0 ? 1 : 0;
    return count;
}

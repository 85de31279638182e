#include "fe/career/CareerShopConditions.h"

#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"

// Kinds: 0 none, 1 the event keyed the value completed, 2 ZEZ, 3 regular, 4 sponsor wins of the
// shop's stage at least the value. An unknown kind or stage is not met.
bool CareerShopRecord::MeetsCondition() const
{
    const CareerSaveData &save = TheCareerSaveData;
    if (ConditionKind == 0)
        return true;
    if (ConditionKind == 1)
        return save.TestEventEntry((uint32_t)ConditionValue);
    if (OpenStage >= CAREER_STAGES)
        return false;
    const CareerStageProgress &stage = save.Stages[OpenStage];
    switch (ConditionKind)
    {
    case 2: return stage.CountZEZWins() >= ConditionValue;
    case 3: return stage.CountRegularWins() >= ConditionValue;
    case 4: return stage.CountSponsorWins() >= ConditionValue;
    default: return false;
    }
}

bool IsShopOpen(const CareerShopRecord *shop)
{
    const CareerSaveData &save = TheCareerSaveData;
    if (shop == nullptr || save.CurrentStage < shop->OpenStage)
        return false;
    if (shop->NeedsEventEntry != 0)
    {
        const CareerEventEntry *entry = save.FindEventEntry(shop->Key);
        if (entry == nullptr || entry->OfferState != CAREER_OFFER_OFFERED)
            return false;
    }
    return shop->MeetsCondition();
}

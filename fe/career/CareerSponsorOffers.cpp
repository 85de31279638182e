/*
 * Answers which sponsors of the current stage can be offered, reading the stage's progress from
 * the career save and the offers from its stage record. AnyAvailable and CountAvailable walk the
 * offered slots and share one threshold test against the stage's regular wins. Only AnyAvailable
 * also looks at whether a sponsor is signed, and GetOffer applies no threshold.
 */
#include "fe/career/CareerSponsorOffers.h"

#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"

// The number of sponsor slots the stage record offers (0..5).
static int OfferCount(const CareerStageRecord *record)
{
    // Clamped so that slot loops stay inside the record's sponsor arrays, whatever count the data
    // holds.
    const int count = record->SponsorCount;
    return count < 0 ? 0 : count > CAREER_STAGE_MAX_SPONSORS ? CAREER_STAGE_MAX_SPONSORS : count;
}

// Whether offer `slot` is a sponsor whose threshold the stage's regular wins have reached.
static bool IsThresholdReached(const CareerStageProgress &stage, int slot)
{
    return stage.Stage->GetSponsor(slot) != nullptr && stage.Stage->SponsorRaces[slot] <= stage.CountRegularWins();
}

bool SponsorOffers::AnyAvailable()
{
    const CareerStageProgress *stage = TheCareerSaveData.GetCurrentStageProgress();
    if (stage == nullptr || stage->Sponsors[0] != nullptr || stage->Stage == nullptr)
        return false;
    for (int i = 0; i < OfferCount(stage->Stage); i++)
    {
        if (IsThresholdReached(*stage, i))
            return true;
    }
    return false;
}

int SponsorOffers::CountAvailable(float limit)
{
    const CareerStageProgress *stage = TheCareerSaveData.GetCurrentStageProgress();
    if (stage == nullptr || stage->Stage == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < OfferCount(stage->Stage); i++)
    {
        // The threshold test must come first: it rejects empty slots, so GetSponsor is known to be
        // non-null when Requirement is read.
        if (IsThresholdReached(*stage, i) && (float)stage->Stage->GetSponsor(i)->Requirement <= limit)
            n++;
    }
    return n;
}

const SponsorRecord *SponsorOffers::GetOffer(int index)
{
    const CareerStageProgress *stage = TheCareerSaveData.GetCurrentStageProgress();
    if (stage == nullptr || stage->Stage == nullptr || index < 0 || index >= OfferCount(stage->Stage))
        return nullptr;
    return stage->Stage->GetSponsor(index);
}

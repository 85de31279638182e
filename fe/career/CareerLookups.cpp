#include "fe/career/CareerLookups.h"

#include "base/StringHash.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerRecords.h"

static uint32_t SponsorNameHash(const SponsorRecord *sponsor)
{
    const char *name = sponsor != nullptr ? GetCareerString(sponsor->NameOffset) : nullptr;
    return name != nullptr ? bStringHash(name) : 0;
}

static const SponsorRecord *SponsorByName(uint32_t hash)
{
    for (int i = 0; hash != 0 && i < GetSponsorCount(); i++)
    {
        if (SponsorNameHash(GetSponsor(i)) == hash)
            return GetSponsor(i);
    }
    return nullptr;
}

static uint32_t EventKey(const CareerEventRecord *event) { return event != nullptr ? event->Key : 0; }

static const CareerStageRecord *NoStage(int) { return nullptr; }
static int NoStageNumber(const CareerStageRecord *) { return 0; }
static const CareerSMSRecord *NoMessage(uint32_t) { return nullptr; }
static uint32_t NoMessageHash(const CareerSMSRecord *) { return 0; }
static uint32_t NoItemKey(const CareerShowcaseItem *) { return 0; }
static bool ShopOpen(uint32_t) { return true; }
static bool NoCode(int, int) { return false; }
static bool NoSwitch() { return false; }
static int NoCash() { return 0; }

static const CareerLookups sDefaultCareerLookups = {
    SponsorByName, SponsorNameHash, FindCareerRecord, EventKey, NoStage, NoStageNumber, NoMessage, NoMessageHash, NoItemKey, ShopOpen, NoCode, NoSwitch, NoCash,
};

CareerLookups gCareerLookups = sDefaultCareerLookups;

void ResetCareerLookups()
{
    gCareerLookups = sDefaultCareerLookups;
}

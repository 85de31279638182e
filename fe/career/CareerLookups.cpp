/*
 * Supplies the default answers of the career's lookup table. Sponsors, events, stages and messages
 * are searched in the career database, while shop, code, cash and listing questions get fixed
 * replies. The live table starts as a copy of the constant one, so owners can replace single
 * entries and a reset copies the defaults back over them.
 */
#include "fe/career/CareerLookups.h"

#include "base/StringHash.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"

static uint32_t SponsorNameHash(const SponsorRecord *sponsor)
{
    const char *name = sponsor != nullptr ? GetCareerString(sponsor->NameOffset) : nullptr;
    return name != nullptr ? bStringHash(name) : 0;
}

static const SponsorRecord *SponsorByName(uint32_t hash)
{
    // A sponsor without a name hashes to 0, so 0 is refused before the search; otherwise it would
    // match the first nameless sponsor.
    for (int i = 0; hash != 0 && i < GetSponsorCount(); i++)
    {
        if (SponsorNameHash(GetSponsor(i)) == hash)
            return GetSponsor(i);
    }
    return nullptr;
}

static uint32_t EventKey(const CareerEventRecord *event) { return event != nullptr ? event->Key : 0; }

static int StageNumber(const CareerStageRecord *record) { return record != nullptr ? record->Stage : 0; }
static uint32_t MessageHash(const CareerSMSRecord *message)
{
    const char *name = message != nullptr ? GetCareerString(message->NameOffset) : nullptr;
    return name != nullptr ? bStringHash(name) : 0;
}
static uint32_t ItemKey(const CareerShowcaseItem *item) { return item != nullptr ? item->Key : 0; }
static bool ShopOpen(uint32_t) { return true; }
static bool NoCode(int, int) { return false; }
static bool NoSwitch() { return false; }
static int NoCash() { return 0; }
static bool NotListed(uint32_t) { return false; }

// The entries are matched by position, so their order must follow the fields of CareerLookups.
static const CareerLookups sDefaultCareerLookups = {
    SponsorByName, SponsorNameHash, FindCareerRecord, EventKey, FindStageRecord, StageNumber,
    FindSMSRecordByName, MessageHash, ItemKey, ShopOpen, NoCode, NoSwitch, NoCash,
    NotListed,
};

CareerLookups gCareerLookups = sDefaultCareerLookups;

void ResetCareerLookups()
{
    gCareerLookups = sDefaultCareerLookups;
}

// The garage's links into the career: extra cars, sponsors, unlock categories, prices and the career
// block (the front end's current car is a stand-in: see CareerGarageTables.h).
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerSaveBlock.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerUnlocks.h"

#include "cars/garage/GarageLinks.h"


static bool LinkExtraCar(int index, uint32_t *carKey, uint32_t *recordKey, int32_t *value)
{
    const ExtraCarTableEntry *entry = GetExtraCarTableEntry(index);
    if (entry == nullptr)
        return false;
    *carKey = entry->CarKey;
    *recordKey = entry->RecordKey;
    *value = entry->Value;
    return true;
}

static const char *LinkSponsorName(int index)
{
    const SponsorRecord *sponsor = GetSponsor(index);
    return sponsor != nullptr ? GetCareerString(sponsor->NameOffset) : nullptr;
}

static uint32_t LinkGetCurrentCar()
{
    return FrontEndCurrentCar.IsSet ? FrontEndCurrentCar.Key : 0;
}

static void LinkSetCurrentCar(uint32_t key)
{
    FrontEndCurrentCar.Key = key;
    FrontEndCurrentCar.IsSet = 1;
}

static_assert((int)CAREER_SAVE_BLOCK_SIZE == (int)CAREER_SAVE_DATA_SIZE, "the profile's career block");

static void LinkWriteCareer(uint8_t *out)
{
    TheCareerSaveData.KeepNotifier();
    TheCareerSaveData.WriteBlock(out);
}

// The profile reads its career block before the garage: a fresh career first, then the block. A
// block whose counts or position are out of range is refused before anything changes.
static bool LinkReadCareer(const uint8_t *in, const char **why)
{
    if (const char *fault = CareerSaveBlockFault(in, CAREER_SAVE_BLOCK_SIZE))
    {
        *why = fault;
        return false;
    }
    TheCareerSaveData.Reset(false);
    if (TheCareerSaveData.ReadBlock(in, CAREER_SAVE_BLOCK_SIZE) != nullptr)
        return true;
    *why = "its career block could not be read";
    return false;
}

void InstallCareerGarageLinks()
{
    gGarageLinks.GetExtraCar = LinkExtraCar;
    gGarageLinks.GetSponsorName = LinkSponsorName;
    gGarageLinks.GetCurrentCarKey = LinkGetCurrentCar;
    gGarageLinks.SetCurrentCarKey = LinkSetCurrentCar;
    gGarageLinks.PartSlotToUnlockCategory = PartSlotToUnlockCategory;
    gGarageLinks.GetPartUnlockValue = GetPartUnlockValue;
    gGarageLinks.WriteCareerSaveData = LinkWriteCareer;
    gGarageLinks.ReadCareerSaveData = LinkReadCareer;
    // The garages were reset just before: their career slots are fresh already.
    gGarageLinks.ResetCareerSaveData = [] { TheCareerSaveData.Reset(false); };
}

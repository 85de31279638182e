// STAND-IN: see CareerGarageTables.h.
#include "fe/career/CareerGarageTables.h"

#include "cars/garage/GarageLinks.h"

#include <cstring>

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

static void LinkWriteCareer(uint8_t *out)
{
    memcpy(out, TheCareerSaveData.Image, CAREER_SAVE_IMAGE_SIZE);
}

static bool LinkReadCareer(const uint8_t *in)
{
    memcpy(TheCareerSaveData.Image, in, CAREER_SAVE_IMAGE_SIZE);
    return true;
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
}

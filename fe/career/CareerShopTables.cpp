// STAND-IN: see CareerShopTables.h.
#include "fe/career/CareerShopTables.h"

#include "cars/parts/CarPart.h"
#include "customization/CustomizationLinks.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerUnlocks.h"
#include "feng/GarageSelection.h"

#include <cstring>

int GetPartRatingValue(int, int slot, const CarPart *part)
{
    if (part == nullptr)
        return 0;
    const int level = part->GetUpgradeLevel();
    const PartUnlockCategory *category = GetPartUnlockCategory(PartSlotToUnlockCategory(slot, part));
    if (category == nullptr || level < 1 || level > 3)
        return 0;
    return category->Levels[level - 1].Points;
}

static uint32_t LinkGetRaceCar(int player) { return GarageSelection::GetSlot(player == 1 ? 1 : 0); }

static void LinkSetRaceCar(int player, uint32_t key) { GarageSelection::SetSlot(key, player == 1 ? 1 : 0); }

void InstallCareerCustomizationLinks()
{
    gCustomizationLinks.GetMagazineTable = GetCareerMagazines;
    gCustomizationLinks.GetMagazineUnlockState = GetMagazineUnlockState;
    gCustomizationLinks.GetPartRatingValue = GetPartRatingValue;
    gCustomizationLinks.GetRaceOptionsCar = LinkGetRaceCar;
    gCustomizationLinks.SetRaceOptionsCar = LinkSetRaceCar;
}

// The shops' links into the career: the magazine table and its unlock list, the race options' car.
#include "fe/career/CareerShopTables.h"

#include "customization/CustomizationLinks.h"
#include "fe/career/CareerGarageTables.h"
#include "feng/GarageSelection.h"

#include <cstring>

static uint32_t LinkGetRaceCar(int player) { return GarageSelection::GetSlot(player == 1 ? 1 : 0); }

static void LinkSetRaceCar(int player, uint32_t key) { GarageSelection::SetSlot(key, player == 1 ? 1 : 0); }

void InstallCareerCustomizationLinks()
{
    gCustomizationLinks.GetMagazineTable = GetCareerMagazines;
    gCustomizationLinks.GetMagazineUnlockState = GetMagazineUnlockState;
    gCustomizationLinks.GetRaceOptionsCar = LinkGetRaceCar;
    gCustomizationLinks.SetRaceOptionsCar = LinkSetRaceCar;
}

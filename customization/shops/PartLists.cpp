#include "customization/shops/PartLists.h"

#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "customization/shops/CategoryMenus.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/CustomizationLinks.h"
#include "customization/widgets/IconScroller.h"
#include "customization/shops/ShopOptions.h"
#include "customization/shops/ShopSlotMaps.h"
#include "feng/FEObject.h"

enum
{
    PART_GROUP_BROWSER = 5, // the hoods and rims the parts browser lists
    NEON_ENGINE_UNLOCK_ID = 3,
    NEON_ENGINE_UNLOCK_LEVEL = 3,
    NOS_PURGE_UNLOCK_ID = 2,
    NEON_TRUNK_UNLOCK_SLOT = 34,
};

static int CurrentCarType()
{
    return TheShopSession.ownedRide.GetCarType();
}

int CollectAvailableParts(int slot, AvailablePartList *out)
{
    out->Count = 0;
    const int carType = CurrentCarType();
    if (carType < 0 || slot < 0 || slot >= CAR_SLOT_COUNT)
        return 0;
    const int mask = GetRaceModeMask();
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, slot, 0, nullptr, -1); part != nullptr;
         part = TheCarPartDatabase.FindNextPart(part, carType, slot, 0, -1))
    {
        if (!gCustomizationLinks.IsPartUnlocked(mask, slot, part, TheShopSession.playerIndex))
            continue;
        if (out->Count < AVAILABLE_PARTS_MAX)
            out->Parts[out->Count] = part;
        out->Count++;
    }
    return out->Count;
}

// Whether the browser lists a part of its slot.
static bool IsListedInBrowser(int slot, const CarPart *part, int rimBrand)
{
    if (slot == CARSLOT_HOOD)
        return part->GetKitNumber() == PART_GROUP_BROWSER;
    if (slot == CARSLOT_FRONT_WHEEL)
        return part->GetKitNumber() == PART_GROUP_BROWSER &&
               (int8_t)(uint8_t)part->GetWheelClass() == rimBrand;
    return true;
}

static int FillPartScroller(PartScrollerScreen *screen)
{
    IconScroller *scroller = screen->Scroller;
    scroller->ResetItems();
    AvailablePartList available;
    const int found = CollectAvailableParts(screen->Slot, &available);
    const int kept = found < AVAILABLE_PARTS_MAX ? found : AVAILABLE_PARTS_MAX;
    const int brand = GetChosenRimBrand(CurrentCarType());
    int count = 0;
    for (int i = 0; i < kept; i++)
    {
        const CarPart *part = available.Parts[i];
        if (!IsListedInBrowser(screen->Slot, part, brand))
            continue;
        ShopOption *option = new ("PartOption") ShopOption(SHOP_REACTION_UNIQUE_PART, screen->Slot, 0, 0);
        if (option == nullptr)
            continue;
        option->Part = part;
        if (scroller->AddOption(option, true) != nullptr)
            count++;
    }
    return count;
}

int BuildPartScroller(PartScrollerScreen *screen)
{
    if (screen == nullptr || screen->Scroller == nullptr)
        return 0;
    const int count = FillPartScroller(screen);
    if (count > 0)
        screen->Scroller->Current = screen->Scroller->GetItem(1);
    return count;
}

int BuildPartScrollerAtInstalled(PartScrollerScreen *screen)
{
    if (screen == nullptr || screen->Scroller == nullptr)
        return 0;
    const int count = FillPartScroller(screen);
    if (count == 0)
        return 0;
    IconScroller *scroller = screen->Scroller;
    const CarPart *installed = TheShopSession.ownedRide.GetPart(screen->Slot);
    IconItem *current = scroller->GetItem(count);
    for (int i = 1; i <= count && installed != nullptr; i++)
    {
        IconItem *item = scroller->GetItem(i);
        if (((ShopOption *)item->Option)->Part == installed)
        {
            current = item;
            break;
        }
    }
    scroller->Current = current;
    FEngShowObject(scroller->Object);
    gCustomizationLinks.SetGarageCameraView((uint32_t)screen->Slot, 0, 0, 0);
    return count;
}

static bool IsUnlocked(int id, int level)
{
    return gCustomizationLinks.IsUnlockedByCareerOrCode(GetRaceModeMask(), id, level);
}

bool IsPartCategoryEmpty(int slot)
{
    AvailablePartList available;
    const int n = CollectAvailableParts(slot, &available);
    switch (slot)
    {
    case CARSLOT_FRONT_WHEEL:
    case CARSLOT_TRUNK_AUDIO:
    case CARSLOT_WINDOW_TINT:
    case CARSLOT_NEON:
    case CARSLOT_NEON_CABIN:
    case CARSLOT_HEADLIGHT_BULB:
    case 160:
    case CARSLOT_HYDRAULICS:
    case CARSLOT_CUSTOM_HUD:
        return n <= 1;
    case CARSLOT_NEON_ENGINE:
        return IsUnlocked(NEON_ENGINE_UNLOCK_ID, NEON_ENGINE_UNLOCK_LEVEL) ? n <= 1 : true;
    case CARSLOT_NEON_TRUNK:
    {
        const CarPart *top = FindPartOfLevelForCurrentCar(CARSLOT_NEON_TRUNK, 3);
        if (top == nullptr || !gCustomizationLinks.IsPartUnlocked(GetRaceModeMask(), NEON_TRUNK_UNLOCK_SLOT, top,
                                                                   TheShopSession.playerIndex))
            return true;
        return n <= 1;
    }
    case CARSLOT_NOS_PURGE:
        return IsUnlocked(NOS_PURGE_UNLOCK_ID, 1) || IsUnlocked(NOS_PURGE_UNLOCK_ID, 2) ? n < 1 : true;
    default:
        return n <= 0;
    }
}

bool AreNeonCategoriesEmpty()
{
    return IsPartCategoryEmpty(CARSLOT_NEON) && IsPartCategoryEmpty(CARSLOT_NEON_TRUNK) &&
           IsPartCategoryEmpty(CARSLOT_NEON_ENGINE);
}

const CarPart *FindPartOfLevelForCurrentCar(int slot, int level)
{
    const int carType = CurrentCarType();
    if (carType < 0 || slot < 0 || slot >= CAR_SLOT_COUNT)
        return nullptr;
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, slot, 0, nullptr, -1); part != nullptr;
         part = TheCarPartDatabase.FindNextPart(part, carType, slot, 0, -1))
    {
        if (level == 0 || part->GetUpgradeLevel() == level)
            return part;
    }
    return nullptr;
}

const CarPart *FindFirstUnlockedStockPart(int slot)
{
    const int carType = CurrentCarType();
    if (carType < 0 || slot < 0 || slot >= CAR_SLOT_COUNT)
        return nullptr;
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, slot, 0, nullptr, -1); part != nullptr;
         part = TheCarPartDatabase.FindNextPart(part, carType, slot, 0, -1))
    {
        if (part->GetUpgradeLevel() == 0 &&
            gCustomizationLinks.IsPartUnlocked(GetRaceModeMask(), slot, part, TheShopSession.playerIndex))
            return part;
    }
    return nullptr;
}

// The parts a shop offers for a slot of the car's type, in part-database order, by the slot's
// own rules: body parts by carbon state, rims by brand and fit, vinyls by group, paints and
// decal positions all.
#include "customization/shops/CustomizationContext.h"

#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/ShopSlotMaps.h"
#include "feng/screens/FEScreenLinks.h"

enum
{
    HOOD_KIND_SKIPPED = 5,    // hoods of this kind are not sold
    VINYL_GROUP_ADVERT = 22,  // the group of the advert vinyls
    STOCK_LEVEL_BYTES = 32,   // upgrade bytes below this are stock parts
};

static const uint32_t STOCK_RIM_BRAND = 0x03B83203u;

// The one advert vinyl of group 22 offered only in territory 0: its key is the hash of the
// retail brand it shows.
static uint32_t TerritoryAdvertVinylKey()
{
    static const uint32_t key = bStringHash("VINYL_ADVERT_BEST_DEAL");
    return key;
}

enum CollectRule
{
    COLLECT_NONE,
    COLLECT_BODY,
    COLLECT_RIM,
    COLLECT_ALL,
    COLLECT_VINYL,
};

static CollectRule RuleOfSlot(int slot)
{
    switch (slot)
    {
    case 1: case 2: case 6: case 7: case 9: case 11: case 12: case 14: case 15: case 16: case 32:
        return COLLECT_BODY;
    case CARSLOT_FRONT_WHEEL:
        return COLLECT_RIM;
    default:
        break;
    }
    if ((slot >= 52 && slot <= 58) || slot == CARSLOT_BASE_PAINT || (slot >= 68 && slot <= 71) ||
        (slot >= 73 && slot <= 92) ||
        (slot >= 164 && slot <= 166))
        return COLLECT_ALL;
    if (slot >= CARSLOT_VINYL_LAYER0 && slot <= CARSLOT_VINYL_LAYER3)
        return COLLECT_VINYL;
    return COLLECT_NONE;
}

static bool IsCarbon(const CarPart *part)
{
    static const uint32_t carbon = bStringHash("CARBONFIBRE");
    return part->GetAttribute(carbon, 0) != 0;
}

int ShopSession::CollectParts(int slot, bPList *list, int filter) const
{
    const CollectRule rule = RuleOfSlot(slot);
    const int carType = ownedRide.GetCarType();
    if (list == nullptr || rule == COLLECT_NONE || carType < 0)
        return 0;
    const int mask = GetRaceModeMask();
    const int partType = GetPartTypeForSlot(slot);
    const CarTypeInfo *type = GetCarTypeInfoByIndex(carType);
    int count = 0;
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, slot, 0, nullptr, -1); part != nullptr;
         part = TheCarPartDatabase.FindNextPart(part, carType, slot, 0, -1))
    {
        bool offered = true;
        switch (rule)
        {
        case COLLECT_BODY:
            offered = part->GetPartType() == partType && IsCarbon(part) == (filter == SHOP_FILTER_CARBON) &&
                      gCustomizationLinks.IsPartUnlocked(mask, slot, part, playerIndex) &&
                      !(slot == CARSLOT_HOOD && part->GetKitNumber() == HOOD_KIND_SKIPPED);
            break;
        case COLLECT_RIM: {
            const bool brand = part->GetAttribute(CARPART_ATTRIB_BASE_NAME, 0) == (uint32_t)filter ||
                               (part->LevelAndKit < STOCK_LEVEL_BYTES && (uint32_t)filter == STOCK_RIM_BRAND);
            const bool fits = type != nullptr && part->GetAttribute(CARPART_ATTRIB_WHEEL_CLASS, 0) ==
                                                     (uint32_t)(uint8_t)type->WheelClass;
            offered = part->GetPartType() == partType && brand && fits &&
                      gCustomizationLinks.IsPartUnlocked(mask, slot, part, playerIndex);
            break;
        }
        case COLLECT_VINYL:
            offered = part->GetPartType() == partType && part->GetKitNumber() == filter &&
                      gCustomizationLinks.IsPartUnlocked(mask, slot, part, playerIndex) &&
                      !(filter == VINYL_GROUP_ADVERT && part->GetKey() == TerritoryAdvertVinylKey() &&
                        gFEScreenLinks.Territory() != 0);
            break;
        default:
            break;
        }
        if (!offered)
            continue;
        list->AddTail((void *)part);
        count++;
    }
    return count;
}

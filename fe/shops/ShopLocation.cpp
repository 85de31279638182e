#include "fe/shops/ShopLocation.h"

#include "audio/music/MusicPathController.h"
#include "base/bString.h"
#include "customization/shops/CustomizationContext.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerEngageTexts.h"

// The shop of the current world-shop visit: the career's visited shop while the shop session
// holds a visit entered from the world.
static const CareerShopRecord *VisitedWorldShop()
{
    const ShopSession &session = TheShopSession;
    if (session.ridesLoaded == 0 || session.entryKind != CUSTOMIZE_ORIGIN_SHOP)
        return nullptr;
    return GetVisitedShop();
}

const char *GetShopLocationName()
{
    const CareerShopRecord *shop = VisitedWorldShop();
    if (shop == nullptr)
        return nullptr;
    switch (shop->Kind)
    {
    case CAREER_SHOP_GENERIC_PARTS:
    case CAREER_SHOP_PARTS:
        return "PARTSSHOP01";
    case CAREER_SHOP_PAINT:
        return "PAINTSHOP01";
    case CAREER_SHOP_PERFORMANCE:
        return "PERFSHOP01";
    case CAREER_SHOP_CAR_DEALERSHIP:
        return "CARLOT01";
    case CAREER_SHOP_AUDIO:
        return "AUDIOSHOP01";
    default: {
        // The record's name fills its field without a terminator when it is as long as the field:
        // the location is a terminated copy.
        static char name[sizeof(CareerShopRecord::Name) + 1];
        bSafeStrCpy(name, shop->Name, (int)sizeof(name));
        return name;
    }
    }
}

uint32_t GetShopSubLocationHash()
{
    const CareerShopRecord *shop = VisitedWorldShop();
    return shop != nullptr ? shop->Key : 0;
}

void InstallShopMusicLocation()
{
    gMusicFrontEndLinks.LocationName = GetShopLocationName;
    gMusicFrontEndLinks.SubLocationHash = GetShopSubLocationHash;
}

#pragma once
// The shop screens test with the wheel, unique, neon, accessory and custom HUD packages loaded and
// their screens registered (and the two category screens'), the career's cash behind the shop's
// cash, and a few helpers: send a message to a screen, find a part of the demo data by name.
#include "fe/shops/tests/ShopScreensTestData.h"

#include "base/StringHash.h"
#include "carrender/ShowroomCars.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerUnlocks.h"
#include "fe/garage/GaragePose.h"
#include "fe/shops/ChooseCustomizeCategory.h"
#include "fe/shops/ChoosePaintShopCategory.h"
#include "fe/shops/CustomHudShop.h"
#include "fe/shops/CustomizeNeonMenu.h"
#include "fe/shops/IcePartsBrowser.h"
#include "fe/shops/IceSelectionScreen.h"
#include "fe/shops/NeonPartsBrowser.h"
#include "fe/shops/RimScreens.h"
#include "fe/shops/ShopScreens.h"
#include "fe/shops/ShopCategoryItems.h"
#include "fe/shops/UniquesBrowser.h"
#include "tools/DemoAccessoryShopData.h"

class AccessoryShopTest : public ShopScreensTest
{
  protected:
    void SetUp() override
    {
        ShopScreensTest::SetUp();
        ASSERT_TRUE(AddAccessoryShopPackages(Files));
        gCustomizationLinks.GetCash = [] { return (int)TheCareerSaveData.Cash; };
        SavedCash = TheCareerSaveData.Cash;
        SavedCareerCar = TheCareerSaveData.CareerCarSlot;
        // The career's car is the shop's car: purchases are recorded on it.
        TheCareerSaveData.CareerCarSlot = Garage().CareerCars[0].Key;
        gAccessoryFlags = AccessoryFlags{};
        ShowroomLightsOn = 0;
        gGarageHydraulicsPreview = 0;
    }
    void TearDown() override
    {
        TheCareerSaveData.Cash = SavedCash;
        TheCareerSaveData.CareerCarSlot = SavedCareerCar;
        Context->rimBrand = 0;
        gHudShopState = HUD_STATE_STYLE;
        ShopScreensTest::TearDown();
    }
    static void Send(MenuScreen *screen, uint32_t message, uint32_t parameter = 0)
    {
        screen->MessageParameter = parameter;
        screen->NotificationMessage(message, nullptr, 1, nullptr);
    }
    // The first part of the current car's type in a slot with the name (and, above 0, the size).
    const CarPart *Find(int slot, const char *name, int size = 0) const
    {
        const int carType = Context->ownedRide.GetCarType();
        for (const CarPart *part = TheCarPartDatabase.FindPart(carType, slot, 0, nullptr, -1); part != nullptr;
             part = TheCarPartDatabase.FindNextPart(part, carType, slot, 0, -1))
            if (part->GetName() != nullptr && std::strcmp(part->GetName(), name) == 0 &&
                (size == 0 || (int)part->GetRimSize() == size))
                return part;
        return nullptr;
    }
    // The name of the demo car type in the shop ("COUPE", ...), for its own parts' names.
    std::string Car() const
    {
        const CarPart *body = Context->ownedRide.GetPart(5);
        const std::string name = body != nullptr && body->GetName() != nullptr ? body->GetName() : "";
        return name.substr(0, name.find('_'));
    }

    int32_t SavedCash = 0;
    uint32_t SavedCareerCar = 0;
};

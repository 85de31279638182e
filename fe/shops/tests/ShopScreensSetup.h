#pragma once
// The shop screens on the demo data's packages, without a test framework (the shop tests and the
// fuzz targets over the screens share it): the packages registered with the engine, the screens
// with the factory, a fresh visit and the stack emptied of every shop package between screens.
#include "customization/shops/CustomizationContext.h"
#include "fe/shops/ChooseCustomizeCategory.h"
#include "fe/shops/ChooseDecalCategory.h"
#include "fe/shops/ChooseDecalScreen.h"
#include "fe/shops/ChoosePaintScreen.h"
#include "fe/shops/ChoosePaintShopCategory.h"
#include "fe/shops/ChooseVinylLayerScreen.h"
#include "fe/shops/CustomHudShop.h"
#include "fe/shops/PartSelectionScreen.h"
#include "fe/shops/ShopScreens.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "tools/DemoAccessoryShopData.h"
#include "tools/DemoFrontEndData.h"

// The category, parts, paint, vinyl and decal packages, the garage's and the dialogs, with their
// screens.
inline bool AddShopScreensPackages(FEngTestFiles &files)
{
    ChunkWriter w;
    for (const char *name : {"UI_GenericParts_Browser.fng", "UI_Paint.fng", "UI_ChooseVinylLayer.fng",
                             "UI_DecalMain.fng", "UI_DecalsOverlay.fng", "UI_DecalsOverlayInvis.fng",
                             "UI_ChoosePaintCategory.fng", "UI_ChooseCustomizeCategory.fng", "GarageMain.fng"})
        AddDemoFrontEndPackage(w, name);
    AddDemoDialogPackages(w);
    files.Register(w);
    FEScreenClearRegistrations();
    const FEScreenRow rows[] = {{"UI_GenericParts_Browser.fng", CreatePartSelectionScreen, 0x405},
                                {"UI_Paint.fng", CreateChoosePaintScreen},
                                {"UI_ChooseVinylLayer.fng", CreateChooseVinylLayerScreen},
                                {"UI_DecalMain.fng", CreateChooseDecalCategory},
                                {"UI_DecalsOverlay.fng", CreateChooseDecalScreen},
                                {"UI_DecalsOverlayInvis.fng", CreateChooseDecalScreen}};
    return FERegisterScreenRows(rows, 6);
}

// The wheel, unique, neon, accessory and custom HUD packages with their screens, and the two
// category screens.
inline bool AddAccessoryShopPackages(FEngTestFiles &files)
{
    for (const char *name : {"UI_ChooseRimBrand.fng", "UI_Rims_Browser.fng", "UI_ChooseSpinner.fng",
                             "UI_ChooseUniquePart.fng", "UI_CustomNeonMain.fng", "UI_NeonPartsOverlay.fng",
                             "UI_ICEMAIN.fng", "UI_IcePartsOverlay.fng", "UI_CustomHUDOverlay.fng",
                             "UI_ChooseCustomHUD.fng"})
        files.Add(DemoAccessoryShopPackage(name));
    const FEScreenRow categories[] = {{"UI_ChooseCustomizeCategory.fng", CreateChooseCustomizeCategory, 0x401},
                                      {"UI_ChoosePaintCategory.fng", CreateChoosePaintShopCategory, 0x401}};
    return FERegisterScreenRows(kAccessoryShopScreens, ACCESSORY_SHOP_SCREENS) && FERegisterScreenRows(categories, 2);
}

// Every package the shop screens push or are pushed on.
inline const char *const kEveryShopPackage[] = {
    "UI_ChooseCustomizeCategory.fng", "UI_ChoosePaintCategory.fng", "UI_GenericParts_Browser.fng",
    "UI_Paint.fng",                   "UI_ChooseVinylLayer.fng",    "UI_DecalMain.fng",
    "UI_DecalsOverlay.fng",           "UI_DecalsOverlayInvis.fng",  "UI_ChooseRimBrand.fng",
    "UI_Rims_Browser.fng",            "UI_ChooseSpinner.fng",       "UI_ChooseUniquePart.fng",
    "UI_CustomNeonMain.fng",          "UI_NeonPartsOverlay.fng",    "UI_ICEMAIN.fng",
    "UI_IcePartsOverlay.fng",         "UI_CustomHUDOverlay.fng",    "UI_ChooseCustomHUD.fng",
    "UI_Menu_Asset_Reputation.fng",   "UI_PC_Help_Bar.fng",         "GarageMain.fng",
    "UI_ChoosePerformanceCategory.fng", "UI_ChoosePerformancePackage.fng", "UI_BuyPerformanceParts.fng",
    "UI_PerformanceBrandSelect.fng",
};

// Pops every shop and dialog package, twice over with a frame after each round (a screen leaving
// may push another).
inline void PopEveryShopPackage(void (*frame)())
{
    FEResetDialogs();
    for (int round = 0; round < 2; round++)
    {
        for (const char *package : kEveryShopPackage)
            if (FEngIsPackageActive(package))
                FEngPopPackage(package);
        for (const char *dialog : kDemoDialogPackages)
            if (FEngIsPackageActive(dialog))
                FEngPopPackage(dialog);
        frame();
    }
}

// Leaves the session's visit and enters a fresh one of the garage's car `key` from `kind` (the car
// may be missing or damaged), in free roam for a world shop.
inline void EnterFreshShopVisit(ShopSession *session, int kind, uint32_t key)
{
    session->ExitShop();
    TheFEDatabase.GameMode = kind == CUSTOMIZE_ORIGIN_SHOP ? GAME_MODE_CAREER : 0;
    session->accessoryMode = 0;
    session->paintMode = 0;
    session->rimBrand = 0;
    session->Enter(kind, nullptr, 0, key);
    gHudShopState = HUD_STATE_STYLE;
}

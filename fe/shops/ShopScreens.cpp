/*
 * Connects the shop's screens to the rest of the game through tables and function pointers.
 * RegisterShopScreens hands four tables of package names and creator functions to the screen
 * factory, two of them defined here and two belonging to the performance and tuning screens.
 * InstallShopScreenLinks fills two hooks in gCustomizationLinks, through which the unique-part
 * functions of UniquesBrowser are reached without a direct call.
 */
#include "fe/shops/ShopScreens.h"

#include "fe/shops/ChooseCustomizeCategory.h"
#include "fe/shops/ChooseDecalCategory.h"
#include "fe/shops/ChooseDecalScreen.h"
#include "fe/shops/ChoosePaintScreen.h"
#include "fe/shops/ChoosePaintShopCategory.h"
#include "fe/shops/ChooseVinylLayerScreen.h"
#include "fe/shops/CustomHudShop.h"
#include "fe/shops/CustomizeNeonMenu.h"
#include "fe/shops/IcePartsBrowser.h"
#include "fe/shops/IceSelectionScreen.h"
#include "fe/shops/NeonPartsBrowser.h"
#include "fe/shops/RimScreens.h"
#include "fe/shops/UniquesBrowser.h"
#include "fe/shops/DebugCarCustomizeScreen.h"
#include "fe/shops/PartSelectionScreen.h"
#include "fe/shops/PerformanceShopScreens.h"
#include "fe/shops/TuningMenuScreen.h"
#include "customization/CustomizationLinks.h"
#include "feng/screens/ScreenFactory.h"

// Rows without a third value leave it at its default. The row count is taken with sizeof at
// registration, so a row added here needs no count changed, while kAccessoryShopScreens has its
// size fixed in the header.
static const FEScreenRow kShopScreens[] = {
    {"UI_ChooseCustomizeCategory.fng", CreateChooseCustomizeCategory, 0x401},
    {"UI_ChoosePaintCategory.fng", CreateChoosePaintShopCategory, 0x401},
    {"UI_DebugCarCustomize.fng", CreateDebugCarCustomizeScreen},
    {"UI_GenericParts_Browser.fng", CreatePartSelectionScreen, 0x405},
    {"UI_Paint.fng", CreateChoosePaintScreen},
    {"UI_ChooseVinylLayer.fng", CreateChooseVinylLayerScreen},
    {"UI_DecalMain.fng", CreateChooseDecalCategory},
    {"UI_DecalsOverlay.fng", CreateChooseDecalScreen},
    {"UI_DecalsOverlayInvis.fng", CreateChooseDecalScreen},
};

// The wheel, unique, neon, accessory and custom HUD shops.
const FEScreenRow kAccessoryShopScreens[ACCESSORY_SHOP_SCREENS] = {
    {"UI_ChooseRimBrand.fng", CreateChooseRimBrand},
    {"UI_Rims_Browser.fng", CreateRimsBrowser},
    {"UI_ChooseSpinner.fng", CreateChooseSpinnerBrand},
    {"UI_ChooseUniquePart.fng", CreateUniquesBrowser, 0x409},
    {"UI_CustomNeonMain.fng", CreateCustomizeNeonMenu, 0x405},
    {"UI_NeonPartsOverlay.fng", CreateNeonPartsBrowser, 0x409},
    {"UI_ICEMAIN.fng", CreateIceSelectionScreen, 0x405},
    {"UI_IcePartsOverlay.fng", CreateIcePartsBrowser, 0x409},
    {"UI_CustomHUDOverlay.fng", CreateCustomHUD_Browser, 0x409},
    {"UI_ChooseCustomHUD.fng", CreateHUD_Customizer, 0x405},
};

void RegisterShopScreens()
{
    static bool registered = false;
    if (registered)
        return;
    // The tables are registered in order and the chain stops at the first that fails. The flag
    // then stays false, so a later call starts again from the first table; after full success
    // further calls return at once.
    registered = FERegisterScreenRows(kShopScreens, (int)(sizeof(kShopScreens) / sizeof(kShopScreens[0]))) &&
                 FERegisterScreenRows(kAccessoryShopScreens, ACCESSORY_SHOP_SCREENS) &&
                 FERegisterScreenRows(kPerformanceShopScreens, PERFORMANCE_SHOP_SCREENS) &&
                 FERegisterScreenRows(kTuningMenuScreens, TUNING_MENU_SCREENS);
}

// The shop's own options hand every menu message here. Only the unique-part menu's options reach
// a screen: the other menus' screens build options of their own classes.
static void ReactShopOption(int reaction, IconOption *, const char *package, uint32_t message)
{
    switch (reaction)
    {
    case SHOP_REACTION_UNIQUE_PART:
        ReactToUniqueReward(package, message);
        break;
    default:
        break;
    }
}

void InstallShopScreenLinks()
{
    gCustomizationLinks.ReactShopOption = ReactShopOption;
    gCustomizationLinks.GetUniquePartEntries = GetUniqueRewardEntries;
}

#include "fe/shops/ShopScreens.h"

#include "fe/shops/ChooseCustomizeCategory.h"
#include "fe/shops/ChooseDecalCategory.h"
#include "fe/shops/ChooseDecalScreen.h"
#include "fe/shops/ChoosePaintScreen.h"
#include "fe/shops/ChoosePaintShopCategory.h"
#include "fe/shops/ChooseVinylLayerScreen.h"
#include "fe/shops/DebugCarCustomizeScreen.h"
#include "fe/shops/PartSelectionScreen.h"
#include "feng/screens/ScreenFactory.h"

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

void RegisterShopScreens()
{
    static bool registered = false;
    if (registered)
        return;
    registered = FERegisterScreenRows(kShopScreens, (int)(sizeof(kShopScreens) / sizeof(kShopScreens[0])));
}

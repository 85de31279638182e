#include "fe/shops/ShopScreens.h"

#include "fe/shops/ChooseCustomizeCategory.h"
#include "fe/shops/ChoosePaintShopCategory.h"
#include "fe/shops/DebugCarCustomizeScreen.h"
#include "feng/screens/ScreenFactory.h"

static const FEScreenRow kShopScreens[] = {
    {"UI_ChooseCustomizeCategory.fng", CreateChooseCustomizeCategory, 0x401},
    {"UI_ChoosePaintCategory.fng", CreateChoosePaintShopCategory, 0x401},
    {"UI_DebugCarCustomize.fng", CreateDebugCarCustomizeScreen},
};

void RegisterShopScreens()
{
    static bool registered = false;
    if (registered)
        return;
    registered = FERegisterScreenRows(kShopScreens, (int)(sizeof(kShopScreens) / sizeof(kShopScreens[0])));
}

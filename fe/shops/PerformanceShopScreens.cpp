#include "fe/shops/PerformanceShopScreens.h"

#include "fe/shops/BuyPerformanceParts.h"
#include "fe/shops/ChooseBrandsScreen.h"
#include "fe/shops/ChoosePerfCategory.h"
#include "fe/shops/ChoosePerformancePackages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"

PerformanceShopFlags ThePerformanceShopFlags;

const FEScreenRow kPerformanceShopScreens[PERFORMANCE_SHOP_SCREENS] = {
    {PERF_CATEGORY_PACKAGE, CreateChoosePerfCategory, 0x405},
    {PERF_PACKAGES_PACKAGE, CreateChoosePerformancePackages, 0x441},
    {PERF_PARTS_PACKAGE, CreateBuyPerformanceParts, 0x409},
    {PERF_BRANDS_PACKAGE, CreateChooseBrandsScreen, 0x5},
};

void SetPerformanceInput(const char *package, bool on)
{
    FEngSetPackageInputMasks(package, on ? 255u : 0u);
}

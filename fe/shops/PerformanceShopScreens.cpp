#include "fe/shops/PerformanceShopScreens.h"

#include "fe/shops/BuyPerformanceParts.h"
#include "fe/shops/ChooseBrandsScreen.h"
#include "fe/shops/ChoosePerfCategory.h"
#include "fe/shops/ChoosePerformancePackages.h"
#include "fe/shops/CarTunePauseScreen.h"
#include "fe/shops/ChooseTuningCategory.h"
#include "fe/shops/ChooseTuningSetting.h"
#include "fe/shops/TuningMenuScreen.h"
#include "fe/shops/TuningSlidersMenu.h"
#include "fe/shops/TuningGraphMenu.h"
#include "fe/shops/DynoRunResultsScreen.h"
#include "fe/shops/DynoRunChartScreen.h"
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

const FEScreenRow kTuningMenuScreens[TUNING_MENU_SCREENS] = {
    {TUNING_DYNO_MAIN_PACKAGE, CreateCarTunePauseScreen, 0x404},
    {TUNING_SETTING_PACKAGE, CreateChooseTuningSetting, 0x404},
    {TUNING_MASTER_PACKAGE, CreateChooseTuningCategory, 0x404},
    {TUNING_SLIDERS_PACKAGE, CreateTuningSlidersMenu, 0xC00},
    {TUNING_DRIVETRAIN_PACKAGE, CreateTuningSlidersMenu, 0x400C00},
    {TUNING_GRAPH_PACKAGE, CreateTuningGraphMenu, 0x400C00},
    {TUNING_NITROUS_PACKAGE, CreateTuningGraphMenu, 0x400C00},
    {TUNING_CHART_PACKAGE, CreateDynoRunChartScreen, 0x4},
    {DYNO_RESULTS_PACKAGE, CreateDynoRunResultsScreen, 0x404},
};

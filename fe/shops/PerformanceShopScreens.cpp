/*
 * Defines the two tables that tie performance shop and tuning packages to the functions creating
 * their screens, along with the shared flags and the input switch. The sliders and graph creators
 * each serve two packages, so nine tuning rows lead to seven functions.
 */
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

// Static storage starts all four flags at 0. The object outlives the screens that use it, so a
// flag one screen sets is still there for the next to read.
PerformanceShopFlags ThePerformanceShopFlags;

// The screen table names these packages with their navigation bar buttons.
const FEScreenRow kPerformanceShopScreens[PERFORMANCE_SHOP_SCREENS] = {
    {PERF_CATEGORY_PACKAGE, CreateChoosePerfCategory},
    {PERF_PACKAGES_PACKAGE, CreateChoosePerformancePackages},
    {PERF_PARTS_PACKAGE, CreateBuyPerformanceParts},
    {PERF_BRANDS_PACKAGE, CreateChooseBrandsScreen},
};

// Package input is all or nothing here: on gives 255, off gives 0, with no value between.
void SetPerformanceInput(const char *package, bool on)
{
    FEngSetPackageInputMasks(package, on ? 255u : 0u);
}

// The screen table names these packages with their navigation bar buttons.
const FEScreenRow kTuningMenuScreens[TUNING_MENU_SCREENS] = {
    {TUNING_DYNO_MAIN_PACKAGE, CreateCarTunePauseScreen},
    {TUNING_SETTING_PACKAGE, CreateChooseTuningSetting},
    {TUNING_MASTER_PACKAGE, CreateChooseTuningCategory},
    {TUNING_SLIDERS_PACKAGE, CreateTuningSlidersMenu},
    {TUNING_DRIVETRAIN_PACKAGE, CreateTuningSlidersMenu},
    {TUNING_GRAPH_PACKAGE, CreateTuningGraphMenu},
    {TUNING_NITROUS_PACKAGE, CreateTuningGraphMenu},
    {TUNING_CHART_PACKAGE, CreateDynoRunChartScreen},
    {DYNO_RESULTS_PACKAGE, CreateDynoRunResultsScreen},
};

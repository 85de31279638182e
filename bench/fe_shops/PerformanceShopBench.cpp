// Speed of the performance package screen's answer to a move of its selection: the package's part
// rows and price worked out, the package installed on the preview car and rated, and the three
// rating bars drawn.
#include "bench/customization/BenchDemoCars.h"
#include "base/StringHash.h"
#include "bench/feng/FEngBenchPackages.h"
#include "customization/shops/CustomizationContext.h"
#include "fe/shops/ChoosePerformancePackages.h"
#include "fe/shops/PerformanceShopScreens.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "performance/PerformancePackage.h"
#include "tools/DemoPerformanceData.h"
#include "tools/DemoPerformanceShopData.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_PerformancePackageSelectionChange(benchmark::State &state)
{
    LoadBenchDemoCars();
    PerformanceTables tables;
    FillDemoPerformanceTables(tables);
    TheShopSession.ownedRide.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    TheShopSession.ownedRide.UpdatePerformance(true, 1, 1, 1);
    TheShopSession.previewRide = TheShopSession.ownedRide;
    TheShopSession.perfCategory = PERF_PACKAGE_TYPE_ENGINE;
    FEngBenchPackages packages({DemoPerformanceShopPackage(PERF_PACKAGES_PACKAGE)}, CreateChoosePerformancePackages);
    auto *screen = dynamic_cast<ChoosePerformancePackages *>(FEngFindMenuScreen(PERF_PACKAGES_PACKAGE));
    if (screen == nullptr || screen->Scroller.Count() < 4)
    {
        state.SkipWithError("the package screen did not open with its three levels");
        return;
    }
    // Between the first and the third package level.
    uint32_t step = FE_MESSAGE_PAD_RIGHT;
    for (auto _ : state)
    {
        const int index = screen->Scroller.GetCurrentIndex();
        if (index >= 4)
            step = FE_MESSAGE_PAD_LEFT;
        else if (index <= 2)
            step = FE_MESSAGE_PAD_RIGHT;
        screen->NotificationMessage(step, nullptr, 1, nullptr);
        benchmark::DoNotOptimize(screen->Bars[0].Reference);
    }
    state.counters["rows"] = screen->RowCounter;
}
BENCHMARK(BM_PerformancePackageSelectionChange);

} // namespace

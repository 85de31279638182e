// Speed of the wheel and HUD shops' per-press work: building the rim brand row (every brand of the
// car's row counted over all the demo's rims) and one colour step of the HUD preview (a swatch
// moved, the marker placed and two preview objects coloured).
#include "bench/customization/BenchDemoCars.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "bench/feng/FEngBenchPackages.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/PresetRide.h"
#include "customization/shops/CustomizationContext.h"
#include "fe/shops/CustomHudShop.h"
#include "fe/shops/RimScreens.h"
#include "feng/FEPackageFiles.h"
#include "tools/DemoAccessoryShopData.h"
#include "tools/DemoData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

// Times two shop screens on a demo car, each opened in a front-end package and then driven by
// direct calls to its methods. Both benchmarks load the demo cars and apply the preset to the
// session's owned ride before the package is pushed, so the ride is already set when the screen is
// created. The screen is then looked up by package name and cast to its own type; a null result
// ends the benchmark with an error instead of a figure.
void BM_RimBrandRowOverAllDemoRims(benchmark::State &state)
{
    LoadBenchDemoCars();
    TheShopSession.ownedRide.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    FEngBenchPackages packages({DemoAccessoryShopPackage("UI_ChooseRimBrand.fng")}, CreateChooseRimBrand);
    ChooseRimBrand *screen = dynamic_cast<ChooseRimBrand *>(FEngFindMenuScreen("UI_ChooseRimBrand.fng"));
    if (screen == nullptr || screen->Scroller.Count() == 0)
    {
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return must follow it.
        state.SkipWithError("the brand screen did not open");
        return;
    }
    int unlocked = 0;
    for (auto _ : state)
    {
        // Emptying the row is part of the timed work, and it lets each pass build the brands from
        // an empty list.
        screen->Scroller.RemoveAll();
        screen->BuildBrandList();
        unlocked = 0;
        // Items are numbered from 1, so the loop includes Count itself.
        for (int i = 1; i <= screen->Scroller.Count(); i++)
            unlocked += screen->Scroller.ItemAt(i)->Locked ? 0 : 1;
        benchmark::DoNotOptimize(unlocked);
    }
    state.counters["brands"] = screen->Scroller.Count();
    state.counters["unlocked"] = unlocked;
}
BENCHMARK(BM_RimBrandRowOverAllDemoRims);

void BM_HudPreviewColourStep(benchmark::State &state)
{
    LoadBenchDemoCars();
    TheShopSession.ownedRide.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    FEngBenchPackages packages({DemoAccessoryShopPackage(HUD_CUSTOMIZER_PACKAGE)}, CreateHUD_Customizer);
    HUD_Customizer *screen = dynamic_cast<HUD_Customizer *>(FEngFindMenuScreen(HUD_CUSTOMIZER_PACKAGE));
    if (screen == nullptr)
    {
        state.SkipWithError("the customiser did not open");
        return;
    }
    // The shop state is global: it is set before the colour stage is shown and put back to the
    // style state after the loop.
    gHudShopState = HUD_STATE_BACKING;
    screen->ShowColourStage(0);
    if (screen->Stages[0].Count < 2)
    {
        state.SkipWithError("the demo data offers fewer than two HUD colours");
        return;
    }
    int direction = 1;
    for (auto _ : state)
    {
        // The index runs from 1 to Count and turns round at both ends, so a step never pushes
        // against an end. With three swatches it goes 1, 2, 3, 2, 1; at 2 neither branch is taken
        // and the old direction stands.
        if (screen->SwatchIndex >= screen->Stages[0].Count)
            direction = -1;
        else if (screen->SwatchIndex <= 1)
            direction = 1;
        screen->MoveSwatch(direction);
        benchmark::DoNotOptimize(screen->SwatchIndex);
    }
    state.counters["swatches"] = screen->Stages[0].Count;
    gHudShopState = HUD_STATE_STYLE;
}
BENCHMARK(BM_HudPreviewColourStep);

} // namespace

// A strip of twelve icons laid out once a frame while it eases from option to option.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/FEIconScroller.h"
#include "feng/widgets/IconOption.h"
#include "feng/tests/FEngLoadedPackage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{

// Times one frame's update of an icon scroller that is kept in motion. The package supplies a
// master image and twelve numbered images, and the scroller is bound to them by name and given
// twelve options that do nothing when acted on.
class PlainOption : public IconOption
{
  public:
    PlainOption() : IconOption(1, 2, 3) {}
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
};

void BM_TwelveIconStripLayout(benchmark::State &state)
{
    FEngLoadedPackage package("UI_BenchStrip.fng", 0);
    package.Image("OPTION_MASTER", -48.0f, -48.0f, 96.0f, 96.0f);
    char name[16];
    for (int i = 1; i <= 12; i++)
    {
        // The names run from option_1 to option_12 and must match the "option_" prefix passed to
        // Init.
        std::snprintf(name, sizeof(name), "option_%d", i);
        package.Image(name, -48.0f, -48.0f, 96.0f, 96.0f);
    }
    if (package.Load() == nullptr)
    {
        state.SkipWithError("the package was not built");
        return;
    }
    {
        // The inner block destroys the scroller before the package whose objects it uses.
        FEIconScroller scroller;
        scroller.Init(package.Name(), "OPTION_MASTER", nullptr, nullptr, "option_", 480.0f);
        for (int i = 0; i < 12; i++)
            scroller.AddOption(new ("IconOption") PlainOption);
        int frame = 0;
        for (auto _ : state)
        {
            // Steps on frames 0, 20, 40 and so on, a third of a second apart at 60 frames a
            // second, so that the strip keeps getting a new target.
            if (frame++ % 20 == 0)
                scroller.StepWrap(1);
            scroller.Update(1.0f / 60.0f);
            benchmark::DoNotOptimize(scroller.EasedOffset());
        }
        state.SetItemsProcessed(state.iterations() * 12);
    }
}
BENCHMARK(BM_TwelveIconStripLayout);

} // namespace

// A strip of twelve icons laid out once a frame while it eases from option to option.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngPackages.h"
#include "feng/widgets/FEIconScroller.h"
#include "feng/widgets/IconOption.h"
#include "feng/tests/FEngTestObjects.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{

class PlainOption : public IconOption
{
  public:
    PlainOption() : IconOption(1, 2, 3) {}
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
};

void BM_TwelveIconStripLayout(benchmark::State &state)
{
    FEngTestObjects made;
    std::vector<FEObject *> objects;
    objects.push_back(made.Make("OPTION_MASTER", FE_OBJECT_IMAGE, -48.0f, -48.0f, 96.0f, 96.0f));
    char name[16];
    for (int i = 1; i <= 12; i++)
    {
        std::snprintf(name, sizeof(name), "option_%d", i);
        objects.push_back(made.Make(name, FE_OBJECT_IMAGE, -48.0f, -48.0f, 96.0f, 96.0f));
    }
    for (size_t i = 0; i + 1 < objects.size(); i++)
        objects[i]->Next = objects[i + 1];
    FEPackage package{};
    package.Name = "UI_BenchStrip.fng";
    package.FirstObject = objects[0];
    FEngAddPackage(&package);
    {
        FEIconScroller scroller;
        scroller.Init(package.Name, "OPTION_MASTER", nullptr, nullptr, "option_", 480.0f);
        for (int i = 0; i < 12; i++)
            scroller.AddOption(new ("IconOption") PlainOption);
        int frame = 0;
        for (auto _ : state)
        {
            if (frame++ % 20 == 0)
                scroller.StepWrap(1);
            scroller.Update(1.0f / 60.0f);
            benchmark::DoNotOptimize(scroller.EasedOffset());
        }
        state.SetItemsProcessed(state.iterations() * 12);
    }
    FEngRemovePackage(&package);
}
BENCHMARK(BM_TwelveIconStripLayout);

} // namespace

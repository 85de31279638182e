// Option lists: 100 steps through a list of 30 rows (each step re-lays the window of seven).
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/input/FEPadMessages.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "feng/tests/FEngLoadedPackage.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

// Times stepping down through an option list longer than its visible window. Row is a selector
// with an empty refresh, so the time goes to the list and not to the rows' own content. The
// package must hold the two master objects and five numbered objects for each row before the list
// is made, and the list then gets its thirty rows and an initial selection.
class Row : public FESelectorWidget
{
  public:
    Row() : FESelectorWidget(0, 0, 0, 0, 0, 0, 0, 0, true) {}
    bool Act(const char *, uint32_t) override { return true; }
    void Refresh() override {}
};

void BM_HundredStepsInAThirtyRowOptionList(benchmark::State &state)
{
    FEngLoadedPackage package("UI_BenchOptions.fng");
    auto add = [&](const char *name, uint32_t type, float x, float y, float w, float h) {
        package.Add(name, type, x, y, w, h);
    };
    add("TITLE_MASTER", FE_OBJECT_IMAGE, -200, -150, 175, 24);
    add("DATA_MASTER", FE_OBJECT_IMAGE, 50, -150, 175, 24);
    // Object names count from 1 to 30, while the loop that adds the rows below merely counts
    // thirty of them.
    for (int n = 1; n <= 30; n++)
    {
        char name[32];
        snprintf(name, sizeof(name), "OPTION_NAME_%d", n);
        add(name, FE_OBJECT_STRING, 0, 0, 100, 20);
        snprintf(name, sizeof(name), "OPTION_DATA_%d", n);
        add(name, FE_OBJECT_STRING, 50, 0, 100, 20);
        snprintf(name, sizeof(name), "LEFT_ARROW_%d", n);
        add(name, FE_OBJECT_IMAGE, 0, 0, 16, 16);
        snprintf(name, sizeof(name), "RIGHT_ARROW_%d", n);
        add(name, FE_OBJECT_IMAGE, 0, 0, 16, 16);
        snprintf(name, sizeof(name), "OPTION_BACKING_%d", n);
        add(name, FE_OBJECT_IMAGE, 0, 0, 400, 24);
    }
    FEPackage *loaded = package.Load();
    if (loaded == nullptr)
    {
        state.SkipWithError("the package was not built");
        return;
    }
    {
        // The inner block ends the list's life before that of the package it points to.
        FEScreenCreateData data{package.Name(), loaded, 0, 0, nullptr};
        UIWidgetMenu list(&data);
        // A hundred steps are more than three times round thirty rows, so the list has to wrap for
        // the selection to keep moving.
        list.WrapMode = 1;
        for (int n = 0; n < 30; n++)
            list.AddOptionWidget(new Row(), true);
        list.SelectInitialOption(1);
        for (auto _ : state)
        {
            // One iteration is a hundred steps; divide the reported time by 100 for a single step.
            for (int i = 0; i < 100; i++)
                list.NotificationMessage(FE_PAD_DOWN, nullptr, 1, loaded);
            benchmark::DoNotOptimize(list.Current);
        }
    }
}
BENCHMARK(BM_HundredStepsInAThirtyRowOptionList);

} // namespace

// Option rows: the PC customise page built from scratch, 22 rows (every render option offered,
// then vertical sync), each bound to its numbered objects and drawn once, by the list's rebuild
// message (which first clears the previous build).
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngLoadedPackage.h"
#include "feng/widgets/OptionRows.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "render/engine/RenderOptions.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

// The page's list: its setup builds the rows, as the display page's rebuild does.
class CustomizeList : public UIWidgetMenu
{
  public:
    explicit CustomizeList(const FEScreenCreateData *data) : UIWidgetMenu(data) {}
    void Setup() override { Rows = AddPCCustomizeRows(this); }
    int Rows = 0;
};

void BM_BuildTwentyTwoOptionRows(benchmark::State &state)
{
    FEngLoadedPackage package("UI_BenchCustomize.fng");
    package.Add("TITLE_MASTER", FE_OBJECT_IMAGE, -200, -150, 175, 24);
    package.Add("DATA_MASTER", FE_OBJECT_IMAGE, 50, -150, 175, 24);
    static const char *const kPrefixes[] = {"OPTION_NAME_",  "OPTION_DATA_", "LEFT_ARROW_", "RIGHT_ARROW_",
                                            "OPTION_BACKING_", "SLIDER_BASE_", "SLIDER_HANDLE_", "SLIDER_VALUE_",
                                            "SLIDER_KNOB_",  "SLIDER_END_",  "SLIDER_BEG_"};
    for (int n = 1; n <= 22; n++)
        for (const char *prefix : kPrefixes)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "%s%d", prefix, n);
            const bool text = prefix[7] == 'N' || prefix[7] == 'D' || prefix[7] == 'V';
            package.Add(name, text ? FE_OBJECT_STRING : FE_OBJECT_IMAGE, 0, 0, 100, 20);
        }
    FEPackage *loaded = package.Load();
    if (loaded == nullptr)
    {
        state.SkipWithError("the package was not built");
        return;
    }
    const RenderOptionMaxima saved = TheRenderOptionMaxima;
    for (int32_t &limit : TheRenderOptionMaxima.Values)
        limit = 2;
    {
        FEScreenCreateData data{package.Name(), loaded, 0, 0, nullptr};
        CustomizeList list(&data);
        for (auto _ : state)
        {
            list.NotificationMessage(FE_MESSAGE_REBUILD_OPTIONS, nullptr, 0, loaded);
            if (list.Rows != 22 || list.RowCount() != 22)
            {
                state.SkipWithError("the page has not 22 rows");
                break;
            }
            benchmark::DoNotOptimize(list.Tail);
        }
    }
    TheRenderOptionMaxima = saved;
}
BENCHMARK(BM_BuildTwentyTwoOptionRows);

} // namespace

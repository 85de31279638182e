// Controller options: the keyboard's grid built anew, 17 lines of a label and two binding cells,
// each bound to its numbered objects and drawn with the name of its binding, by the screen's
// rebuild message (which first throws the previous grid away).
#include "fe/shell/ControllerOptionsScreen.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngLoadedPackage.h"
#include "feng/widgets/UIWidgetMenu.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

void BM_RebuildKeyboardGrid(benchmark::State &state)
{
    FEngLoadedPackage package(PC_CONTROLLER_PACKAGE);
    package.Add("TITLE_MASTER", FE_OBJECT_IMAGE, -280, -90, 220, 26);
    package.Add("DATA_MASTER", FE_OBJECT_IMAGE, -15, -90, 140, 26);
    package.Add("DATA_MASTER2", FE_OBJECT_IMAGE, 135, -90, 140, 26);
    static const char *const kPrefixes[] = {"OPTION_NAME_", "Options_Backing_", "OPTION_DATA_", "OPTION_DATA_2_"};
    for (int n = 1; n <= PCCO_PAD_LINES; n++)
        for (const char *prefix : kPrefixes)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "%s%d", prefix, n);
            package.Add(name, prefix[1] == 'p' ? FE_OBJECT_IMAGE : FE_OBJECT_STRING, 0, 0, 100, 20);
        }
    FEPackage *loaded = package.Load();
    if (loaded == nullptr)
    {
        state.SkipWithError("the package was not built");
        return;
    }
    // No device is present: the selection names none, which gives the keyboard's grid.
    FEScreenCreateData data{package.Name(), loaded, 0, 0, nullptr};
    UIPCControllerOptionsScreen screen(&data);
    for (auto _ : state)
    {
        screen.NotificationMessage(FE_MESSAGE_REBUILD_OPTIONS, nullptr, 0, loaded);
        if (screen.LineCount() != PCCO_KEYBOARD_LINES)
        {
            state.SkipWithError("the grid has not 17 lines");
            break;
        }
        benchmark::DoNotOptimize(screen.Tails[PCCO_COLUMN_SECONDARY]);
    }
}
BENCHMARK(BM_RebuildKeyboardGrid);

} // namespace

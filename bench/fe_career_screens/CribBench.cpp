// The crib built: its eight items on the demo package's templates (the world map offered at stage
// 2), the remembered item selected and the header texts refreshed, the display ride of the career
// car filled, then the screen taken down again.
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CribScreen.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngTestData.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoFrontEndData.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_BuildCrib(benchmark::State &state)
{
    InitFrontEndEngine();
    FEngTestFiles files;
    ChunkWriter w;
    AddDemoFrontEndPackage(w, CRIB_PACKAGE);
    files.Register(w);
    TheCareerSaveData = CareerSaveData();
    TheCareerSaveData.Reset(false);
    TheCareerSaveData.CurrentStage = 2;
    if (!FEngPushPackage(CRIB_PACKAGE, nullptr, 1, nullptr))
    {
        state.SkipWithError("the crib's package was not pushed");
        ShutdownFrontEndEngine();
        return;
    }
    FEScreenCreateData data{CRIB_PACKAGE, FEngFindPackage(CRIB_PACKAGE), 0, 0, nullptr};
    for (auto _ : state)
    {
        MenuScreen *crib = CreateCareerCrib(&data);
        if (static_cast<uiCareerCrib *>(crib)->Scroller.Count() != CRIB_ITEMS)
        {
            state.SkipWithError("the crib has not eight items");
            delete crib;
            break;
        }
        benchmark::DoNotOptimize(crib);
        delete crib;
    }
    FEngPopPackageWithJoy(nullptr);
    ShutdownFrontEndEngine();
    files.Clear();
}
BENCHMARK(BM_BuildCrib);

} // namespace

// The per-frame tick broadcast to the screens of 32 loaded packages, and one save and one load of
// the profile's save file (a 54742-byte write to a temporary file, its sync and rename; the read
// with its size and header checks and the profile block taken back).
#include "base/core/tests/CoreTestFolder.h"
#include "bench/feng/FEngBenchPackages.h"
#include "cars/garage/ProfileDatabase.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ProfileSaveFile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

int sHeard;

class CountingScreen : public MenuScreen
{
public:
    explicit CountingScreen(const FEScreenCreateData *d) : MenuScreen(d) {}
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override { sHeard++; }
};

MenuScreen *MakeScreen(const FEScreenCreateData *d)
{
    return new CountingScreen(d);
}

void BM_TickBroadcastTo32Packages(benchmark::State &state)
{
    std::vector<FEngPackageDesc> packages(32);
    for (int i = 0; i < 32; i++)
        packages[i].Name = "UI_Tick" + std::to_string(i) + ".fng";
    FEngBenchPackages loaded(packages, MakeScreen);
    gFEngine->Update(12, false);
    sHeard = 0;
    for (auto _ : state)
        FEngBroadcastMessage(FE_MESSAGE_TICK, 0);
    state.counters["screens_per_tick"] = state.iterations() > 0 ? (double)sHeard / (double)state.iterations() : 0.0;
}
BENCHMARK(BM_TickBroadcastTo32Packages);

void BM_ProfileSaveAndLoad(benchmark::State &state)
{
    CoreTestFolder folder;
    if (!folder.Create())
    {
        state.SkipWithError("no folder for the save");
        return;
    }
    std::unique_ptr<ProfileDatabase> database(new ProfileDatabase);
    database->Profiles[0].Garage.TunedCars[0].Key = 0xBEEF;
    database->Profiles[0].SetName("BENCH");
    for (auto _ : state)
    {
        if (SaveProfileTo(database.get()) != PROFILE_SAVE_OK || !LoadProfileFrom(database.get()))
        {
            state.SkipWithError("the save did not go through");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * (int64_t)GetProfileSaveFileSize());
    folder.Destroy();
}
BENCHMARK(BM_ProfileSaveAndLoad)->Unit(benchmark::kMicrosecond);

} // namespace

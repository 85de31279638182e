// The per-frame tick broadcast to the screens of 32 loaded packages, and one save and one load of
// the profile's save file (a 54742-byte write to a temporary file, its sync and rename; the read
// with its size and header checks and the profile block taken back).
#include "base/core/tests/CoreTestFolder.h"
#include "base/files/bChunk.h"
#include "cars/garage/ProfileDatabase.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ProfileSaveFile.h"
#include "feng/screens/ScreenFactory.h"
#include "tools/FEngPackageWriter.h"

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
    InitFrontEndEngine();
    std::vector<std::string> names;
    std::vector<FEScreenRow> rows;
    for (int i = 0; i < 32; i++)
        names.push_back("UI_Tick" + std::to_string(i) + ".fng");
    for (const std::string &n : names)
        rows.push_back({n.c_str(), MakeScreen});
    FERegisterScreenRows(rows.data(), (int)rows.size());
    ChunkWriter w;
    for (const std::string &n : names)
    {
        FEngPackageDesc p;
        p.Name = n;
        AddFEngPackageChunk(w, p, false);
    }
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    std::vector<bChunk *> chunks;
    for (size_t at = 0; at + 8 <= bytes.size();)
    {
        bChunk *chunk = (bChunk *)&bytes[at];
        LoadFEPackageChunk(chunk);
        chunks.push_back(chunk);
        at += 8 + chunk->GetSize();
    }
    for (const std::string &n : names)
        FEngPushPackage(n.c_str(), nullptr, 1, nullptr);
    gFEngine->Update(12, false);
    sHeard = 0;
    for (auto _ : state)
        FEngBroadcastMessage(FE_MESSAGE_TICK, 0);
    state.counters["screens_per_tick"] = state.iterations() > 0 ? (double)sHeard / (double)state.iterations() : 0.0;
    FEngPopPackageWithJoy(nullptr);
    for (bChunk *c : chunks)
        UnloadFEPackageChunk(c);
    ShutdownFrontEndEngine();
    FEScreenClearRegistrations();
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

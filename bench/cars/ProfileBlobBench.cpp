// Speed of the profile blob: writing profile 1 with its garage, and the save screens' question
// whether the profile changed since its snapshot (a fresh blob compared with the snapshot).
#include "cars/garage/ProfileDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

static std::unique_ptr<ProfileDatabase> MakeDatabase()
{
    std::unique_ptr<ProfileDatabase> database(new ProfileDatabase);
    PlayerGarage &garage = database->Profiles[0].Garage;
    garage.NumCareerCars = 5;
    garage.NumExtraCars = 6;
    for (int i = 0; i < GARAGE_TUNED_CARS; i++)
        garage.TunedCars[i].Key = 0x1000 + i;
    database->Profiles[0].Loaded = 1;
    return database;
}

// Bytes of profile blob written per second.
static void BM_WriteProfileBlob(benchmark::State &state)
{
    std::unique_ptr<ProfileDatabase> database = MakeDatabase();
    std::vector<uint8_t> blob(ProfileDatabase::GetProfileBlobSize());
    for (auto _ : state)
    {
        database->WriteProfileBlob(blob.data(), (int)blob.size());
        benchmark::DoNotOptimize(blob.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)blob.size());
}
BENCHMARK(BM_WriteProfileBlob);

// Snapshot then comparison, whole blob and in blocks of 8 bytes.
static void BM_SnapshotComparison(benchmark::State &state)
{
    std::unique_ptr<ProfileDatabase> database = MakeDatabase();
    SnapshotCompareInBlocks = (uint8_t)state.range(0);
    for (auto _ : state)
    {
        database->TakeSaveSnapshot(false);
        benchmark::DoNotOptimize(database->IsChangedSinceSnapshot());
    }
    SnapshotCompareInBlocks = 0;
}
BENCHMARK(BM_SnapshotComparison)->Arg(0)->Arg(1);

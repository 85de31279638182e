// Race records: one result submitted against a full table of 320 records (the worst case: the
// search walks every record and finds its track last), and a new track refused by the full table.
#include "cars/garage/ProfileDatabase.h"
#include "feng/RaceRecords.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{

void FillRecords(RaceRecords &records)
{
    for (int i = 0; i < RACE_RECORDS; i++) records.Submit(0, 1 + i, 0, 0, RACE_RECORD_TIME_UNSET - 1);
}

void BM_SubmitImprovesTheLastOf320Records(benchmark::State &state)
{
    uint8_t statistics[PROFILE_RACE_STATISTICS_SIZE];
    std::memset(statistics, 0, sizeof(statistics));
    RaceRecords records(statistics);
    FillRecords(records);
    // Room for two thousand million improvements of one tick each.
    int32_t time = RACE_RECORD_TIME_UNSET - 2;
    for (auto _ : state)
    {
        // Each pass beats the stored time by one tick, so every submit writes.
        const bool written = records.Submit(0, RACE_RECORDS, 0, 0, time--);
        benchmark::DoNotOptimize(written);
        if (!written || time <= 0)
        {
            state.SkipWithError("the improved time was not written");
            break;
        }
    }
}
BENCHMARK(BM_SubmitImprovesTheLastOf320Records);

void BM_SubmitANewTrackToAFullTable(benchmark::State &state)
{
    uint8_t statistics[PROFILE_RACE_STATISTICS_SIZE];
    std::memset(statistics, 0, sizeof(statistics));
    RaceRecords records(statistics);
    FillRecords(records);
    for (auto _ : state)
    {
        const bool written = records.Submit(0, 4021, 1, 3, 100000);
        benchmark::DoNotOptimize(written);
        if (written)
        {
            state.SkipWithError("a full table took a new track");
            break;
        }
    }
}
BENCHMARK(BM_SubmitANewTrackToAFullTable);

}  // namespace

// Loading the demo's career database: the walk over its sub-chunks, the performance part index,
// the stage sponsors resolved by name and the uniques shop found, then a round of lookups by key.
#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "fe/career/CareerDatabase.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_LoadDemoCareerDatabase(benchmark::State &state)
{
    SysSetPrintChannel(PRINT_CH_ALERT, false);
    ChunkWriter w;
    WriteDemoCareerDatabase(w);
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    bChunk *chunk = (bChunk *)bytes.data();
    PassFirstCareerDatabase();
    const uint32_t circuit = bStringHash(kDemoCircuitEvent);
    for (auto _ : state)
    {
        CareerDatabase::Load(chunk);
        benchmark::DoNotOptimize(FindCareerRecord(circuit));
        benchmark::DoNotOptimize(FindStageRecord(NUM_CAREER_STAGES - 1));
        benchmark::DoNotOptimize(GetUniquesShop());
        CareerDatabase::Unload(chunk);
    }
    SysSetPrintChannel(PRINT_CH_ALERT, true);
}
BENCHMARK(BM_LoadDemoCareerDatabase);

// The career status's statistics rows over the demo career at each of the eight stages: the
// statistics snapshot the status frame takes, then the page's rows with their label and value
// texts from the demo language.
#include "base/core/PrintChannels.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerStatistics.h"
#include "fe/career/screens/CareerStatisticRows.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"
#include "tools/LanguageWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_CareerStatisticRows(benchmark::State &state)
{
    SysSetPrintChannel(PRINT_CH_ALERT, false);
    const LanguageTableFixture language(DemoLanguage("ENGLISH"));
    ChunkWriter w;
    WriteDemoCareerDatabase(w);
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    bChunk *chunk = (bChunk *)bytes.data();
    PassFirstCareerDatabase();
    CareerDatabase::Load(chunk);
    TheCareerSaveData = CareerSaveData();
    TheCareerSaveData.Reset(false);
    const int stage = (int)state.range(0);
    TheCareerSaveData.CurrentStage = stage;
    for (int s = 0; s < stage; s++)
        TheCareerSaveData.Stages[s].Complete = 1;
    CareerStatistics statistics;
    CareerStatisticRow rows[CAREER_STATISTIC_MAX_ROWS];
    int count = 0;
    for (auto _ : state)
    {
        TheCareerSaveData.GetStatistics(&statistics);
        count = BuildCareerStatisticRows(statistics, rows, CAREER_STATISTIC_MAX_ROWS);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = (double)count;
    if (count < 20)
        state.SkipWithError("too few statistics rows");
    CareerDatabase::Unload(chunk);
    TheCareerSaveData = CareerSaveData();
    SysSetPrintChannel(PRINT_CH_ALERT, true);
}
BENCHMARK(BM_CareerStatisticRows)->DenseRange(0, 7);

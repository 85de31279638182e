// The stage's offer rebuilt as the world-map rebuild does: a stage of 100 regular races, ten
// automatic events and ten ZEZ races whose targets fill all 64 offered slots. Arg 0 draws the
// whole offer afresh; arg 1 keeps the previous offer, as a refresh after a race mostly does.
#include "base/bRandom.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerOffers.h"
#include "fe/career/CareerSaveData.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerProgressData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

// Writes the events of one stage into a career database in memory and times RefreshOffers on it.
// MakeStage produces the records; the benchmark loads them, moves the save data to the same stage
// and fills the offer once before timing. Each pass then starts from the offer the last one left,
// unless it is cleared first. The records and the save data must agree on the stage, and both take
// it from this constant.
static const int STAGE = 3;

static CareerProgressData MakeStage()
{
    CareerProgressData data;
    const int kinds[5] = {CAREER_RACE_CIRCUIT, CAREER_RACE_DRAG, CAREER_RACE_DRIFT, CAREER_RACE_SPRINT,
                          CAREER_RACE_STREET};
    // The remainder spreads the races evenly, twenty of each of the five kinds.
    for (int i = 0; i < 100; i++)
        data.AddEvent(("RACE_" + std::to_string(i)).c_str(), STAGE, CAREER_EVENT_REGULAR, kinds[i % 5]);
    for (int i = 0; i < 10; i++)
    {
        CareerEventRecord &event = data.AddEvent(("AUTO_" + std::to_string(i)).c_str(), STAGE, CAREER_EVENT_REGULAR,
                                                 CAREER_RACE_SPRINT);
        // These events have the same regular type as the races above; this flag sets them apart.
        event.IsAutomatic = 1;
    }
    for (int i = 0; i < 10; i++)
    {
        CareerEventRecord &event = data.AddEvent(("ZEZ_" + std::to_string(i)).c_str(), STAGE, CAREER_EVENT_ZEZ,
                                                 CAREER_RACE_STREET);
        event.RequirementKind = 3;
    }
    // memset fills bytes, so a target reads as 14 only while each target is a single byte.
    memset(data.Stages[STAGE].RaceTargets, 14, sizeof(data.Stages[STAGE].RaceTargets));
    data.Stages[STAGE].MaxAutomaticEvents = 4;
    return data;
}

static void BM_RefreshOffers(benchmark::State &state)
{
    const bool keep = state.range(0) != 0;
    const std::vector<uint8_t> bytes = MakeStage().Write();
    PassFirstCareerDatabase();
    if (!CareerDatabase::Load((bChunk *)bytes.data()))
    {
        state.SkipWithError("the database did not load");
        return;
    }
    TheCareerSaveData = CareerSaveData();
    TheCareerSaveData.Reset(false);
    TheCareerSaveData.CurrentStage = STAGE;
    // A fixed seed before the first draw makes the random choices repeat from run to run.
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    // This untimed refresh makes the offer that the first pass with arg 1 finds in place.
    TheCareerSaveData.RefreshOffers();
    // No return is needed: after SkipWithError the loop below runs no pass, and control still
    // reaches the unloading.
    if (CountOfferedEvents() != CAREER_OFFERED_EVENTS)
        state.SkipWithError("the stage does not fill the offer");
    for (auto _ : state)
    {
        // The clearing lies inside the timed loop, so the figure for arg 0 includes it.
        if (!keep)
            memset(TheCareerSaveData.OfferedEvents, 0, sizeof(TheCareerSaveData.OfferedEvents));
        TheCareerSaveData.RefreshOffers();
        benchmark::DoNotOptimize(TheCareerSaveData.OfferedEvents[CAREER_OFFERED_EVENTS - 1]);
    }
    CareerDatabase::Unload((bChunk *)bytes.data());
    TheCareerSaveData = CareerSaveData();
}
BENCHMARK(BM_RefreshOffers)->Arg(0)->Arg(1);

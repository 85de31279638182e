/*
 * Books one race result in a profile's statistics, which are kept as a plain block of bytes.
 * RecordRaceResult reads the totals into a RaceStatisticsTotals, changes that copy and writes it
 * back, then offers the result to the records in the same block. The verdict on the record goes
 * into the result itself, so the caller's result is changed too.
 */
#include "fe/career/RaceResultStatistics.h"

#include "cars/garage/ProfileDatabase.h"
#include "cars/garage/SaveBytes.h"
#include "feng/RaceRecords.h"
#include "race/rules/Race.h"
#include "race/rules/RacerInfo.h"

static_assert(RACE_STATISTICS_TOTALS_AT >= PROFILE_RACE_COUNTER_AT + 4, "the totals follow the race counter");
// 2 x 5 + 4 = 14 words of 4 bytes: the totals run from 2576 up to 2632.
static_assert(RACE_STATISTICS_TOTALS_AT + 4 * (2 * RACE_STATISTICS_ENTRIES + 4) <= PROFILE_RACE_STATISTICS_SIZE,
              "the totals fit in the block");
static_assert(RACER_INFO_VERDICT_AT == __builtin_offsetof(RacerInfo, Reserved204), "the verdict byte is reserved");

void RaceStatisticsTotals::Read(const uint8_t *statistics)
{
    // The fields are read by position alone, so Read and Write must keep the same order and
    // widths.
    SaveReader r(statistics + RACE_STATISTICS_TOTALS_AT);
    r.Words((uint32_t *)Value, RACE_STATISTICS_ENTRIES);
    r.Words((uint32_t *)Wins, RACE_STATISTICS_ENTRIES);
    TotalledDragRaces = (int32_t)r.Word();
    CarValueTotal = r.Float();
    WinTotal = (int32_t)r.Word();
    NonWins = (int32_t)r.Word();
}

void RaceStatisticsTotals::Write(uint8_t *statistics) const
{
    SaveWriter w(statistics + RACE_STATISTICS_TOTALS_AT);
    w.Words((const uint32_t *)Value, RACE_STATISTICS_ENTRIES);
    w.Words((const uint32_t *)Wins, RACE_STATISTICS_ENTRIES);
    w.Word((uint32_t)TotalledDragRaces);
    w.Float(CarValueTotal);
    w.Word((uint32_t)WinTotal);
    w.Word((uint32_t)NonWins);
}

int32_t GetRaceResultValue(int kind, const RacerInfo &result)
{
    return kind == RACE_RECORD_KIND_SCORE ? (int32_t)result.StyleTotal : result.FinishTime;
}

void RecordRaceResult(uint8_t *statistics, int kind, int track, int direction, int raceType, bool lastEntry,
                      RacerInfo *result)
{
    if (statistics == nullptr || result == nullptr)
        return;
    RaceStatisticsTotals totals;
    totals.Read(statistics);
    const int32_t value = GetRaceResultValue(kind, *result);
    const bool won = result->Place == 1;
    // Kind -1 skips just this block; the last-race entry and the running totals below still
    // change.
    if (kind >= 0 && kind < RACE_STATISTICS_KINDS)
    {
        totals.Value[kind] += value;
        totals.Wins[kind] += won ? 1 : 0;
        if (kind == 1 && result->Status == RACING_CAR_DRAG_TOTALLED)
            totals.TotalledDragRaces++;
    }
    if (lastEntry)
    {
        // Assigned, not added: index 4 holds the latest race and replaces the one before.
        totals.Value[RACE_STATISTICS_KINDS] = value;
        totals.Wins[RACE_STATISTICS_KINDS] = won ? 1 : 0;
    }
    totals.CarValueTotal += result->CarValue;
    (won ? totals.WinTotal : totals.NonWins)++;
    totals.Write(statistics);
    // Written in both cases, so a 1 left from earlier use of the result cannot remain.
    result->Reserved204[0] = RaceRecords(statistics).Submit(kind, track, direction, raceType, value) ? 1 : 0;
}

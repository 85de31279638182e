#pragma once
// What a finished race adds to a profile's race statistics block: the best-time records at its
// start (RaceRecords) and, after the race counter, the totals per race result kind, the last
// race's entry and the running totals of every race.
#include <cstdint>

struct RacerInfo;

enum
{
    RACE_STATISTICS_KINDS = 4,     // race result kinds 0..3 (from the track's flags)
    RACE_STATISTICS_ENTRIES = 5,   // one per kind, then the entry the caller's flag fills
    RACE_STATISTICS_TOTALS_AT = 2576,
    RACE_STATISTICS_NO_KIND = -1,
    // The byte of a result record (in its reserved block) that receives the verdict: 1 when the
    // result became the track's record.
    RACER_INFO_VERDICT_AT = 204,
};

// The totals as kept in the block, little-endian from RACE_STATISTICS_TOTALS_AT.
struct RaceStatisticsTotals
{
    int32_t Value[RACE_STATISTICS_ENTRIES];
    int32_t Wins[RACE_STATISTICS_ENTRIES];
    int32_t TotalledDragRaces; // results of kind 1 ended with a totalled car
    float CarValueTotal;
    int32_t WinTotal;
    int32_t NonWins;

    void Read(const uint8_t *statistics);
    void Write(uint8_t *statistics) const;
};

// The value a result counts with: a score race (kind 2) its style points, any other its finish
// time in ticks.
int32_t GetRaceResultValue(int kind, const RacerInfo &result);

// Records a player's result: unless the kind is RACE_STATISTICS_NO_KIND (or outside 0..3), its
// value is added to the kind's total and a win (place 1) to the kind's wins, and a kind-1 result
// of a totalled car is counted; with `lastEntry` the fifth entry takes the value and the win; the
// car value is added to its total and the race counted as a win or not; the result is offered to
// the track's records (kind, track, direction, race type) and the verdict byte of the result
// records whether it became one. A null block or result changes nothing.
void RecordRaceResult(uint8_t *statistics, int kind, int track, int direction, int raceType, bool lastEntry,
                      RacerInfo *result);

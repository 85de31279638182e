#pragma once
// The per-racer statistics of "UI_PostRaceStats.fng": one racer at a time (left and right step
// through them), its lap rows on pages of ten and its statistic rows by the race's kind.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

#define POSTRACE_STATS_PACKAGE "UI_PostRaceStats.fng"

enum PostRaceStatRow
{
    PR_FINISH_TIME,
    PR_TIME_BEHIND,
    PR_TOP_SPEED,
    PR_AVERAGE_SPEED,
    PR_PERFECT_SHIFTS,
    PR_BEST_LAP_TIME,
    PR_LAPS_LED,
    PR_BEST_DRIFT_SCORE,
    PR_LONGEST_DRIFT,
    PR_SCORE,
    PR_STAT_ROW_KINDS,
    PR_MAX_STAT_ROWS = 6,
    PR_LAPS_PER_PAGE = 10,
    PR_MAX_LAPS = 20,   // the laps a result record holds
};

// The statistic rows of a race kind, in order; returns their count.
int PostRaceStatRows(bool drift, bool drag, bool pointToPoint, PostRaceStatRow out[PR_MAX_STAT_ROWS]);
// The label of a statistic row's caption ("STAT_NAME_%d" beside its value): the hash of
// "PR_STAT_" and the row's name (FINISH_TIME, TIME_BEHIND, TOP_SPEED, ...).
uint32_t PostRaceStatLabel(PostRaceStatRow kind);
// The lap rows of a page: the first lap number through *last; 0 rows when the page shows none.
// Races of more laps than a result record holds show the laps it holds.
int PostRaceLapRows(int laps, int page, int *first, int *last);
// A speed in m/s as shown: km/h (x 3.6) when metric, else mph (x 2.237).
float PostRaceShownSpeed(float metresPerSecond, bool metric);
// The "time behind" text of a racer by its finishing state: the winner's label, the gap, or the
// label of the state. Writes the time into the text and answers 0, or answers a label.
uint32_t PostRaceTimeBehind(int status, int finishTime, int winnerTime, bool isWinner, char *text, int size);

class PostRaceStatsScreen : public MenuScreen
{
  public:
    explicit PostRaceStatsScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // Writes the racer's line, its lap rows and its statistic rows.
    void Fill();

    int32_t Racer;    // result index shown
    int32_t Page;     // lap page (0, 1)
    uint8_t Metric;   // the profile's units
};

MenuScreen *CreatePostRaceStatsScreen(const FEScreenCreateData *data);

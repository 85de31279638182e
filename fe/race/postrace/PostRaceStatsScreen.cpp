/*
 * Shows one racer's statistics after a race and lets the pad step between racers and lap pages.
 * The constructor picks the starting racer and calls Fill; a later change of Racer or Page in
 * NotificationMessage calls Fill again, which rewrites the rows from the shared results manager
 * and TheRaceParameters. The free functions work out the statistic rows, lap range, units and
 * texts from plain arguments, and Fill matches their answers to numbered layout objects. A row
 * hidden by one fill stays hidden until a later one shows it again.
 */
#include "fe/race/postrace/PostRaceStatsScreen.h"

#include <cstdio>

#include "base/StringHash.h"
#include "base/Timer.h"
#include "fe/race/postrace/PostRaceResultsScreen.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"

enum : uint32_t
{
    STATS_ARROW_LEFT = 0x444969FDu,
    STATS_ARROW_RIGHT = 0x444969FEu,
};

// The caller's array must hold PR_MAX_STAT_ROWS entries. A lapped race that is neither drift nor
// drag fills all six; drift and drag use five, point to point four. Adding a row to the fullest
// case means raising that limit and giving the layout another pair of objects.
int PostRaceStatRows(bool drift, bool drag, bool pointToPoint, PostRaceStatRow out[PR_MAX_STAT_ROWS])
{
    int n = 0;
    // Drift is tested first and returns, so it wins if the caller passes several flags as true.
    if (drift)
    {
        out[n++] = PR_SCORE;
        out[n++] = PR_BEST_DRIFT_SCORE;
        out[n++] = PR_LONGEST_DRIFT;
        out[n++] = PR_TOP_SPEED;
        out[n++] = PR_AVERAGE_SPEED;
        return n;
    }
    out[n++] = PR_FINISH_TIME;
    out[n++] = PR_TIME_BEHIND;
    out[n++] = PR_TOP_SPEED;
    out[n++] = PR_AVERAGE_SPEED;
    if (drag)
        out[n++] = PR_PERFECT_SHIFTS;
    else if (!pointToPoint)
    {
        out[n++] = PR_BEST_LAP_TIME;
        out[n++] = PR_LAPS_LED;
    }
    return n;
}

// Ten laps a page; a result record holds 20 laps, so a longer race shows those.
int PostRaceLapRows(int laps, int page, int *first, int *last)
{
    // Twelve laps on page 1 give first 11 and last 12, so two rows; five laps on page 1 give first
    // 11 and last 5, so none. Twenty-five laps are cut to 20 and fill page 1 with 11 to 20.
    if (laps > PR_MAX_LAPS) laps = PR_MAX_LAPS;
    *first = page * PR_LAPS_PER_PAGE + 1;
    *last = laps < *first + PR_LAPS_PER_PAGE - 1 ? laps : *first + PR_LAPS_PER_PAGE - 1;
    return *last >= *first ? *last - *first + 1 : 0;
}

float PostRaceShownSpeed(float metresPerSecond, bool metric)
{
    // 40 m/s gives 144 km/h or about 89.5 mph.
    return metresPerSecond * (metric ? 3.6f : 2.237f);
}

uint32_t PostRaceTimeBehind(int status, int finishTime, int winnerTime, bool isWinner, char *text, int size)
{
    switch (status)
    {
    case RACING_CAR_NORMAL_COMPLETION:
        // The winner test sits inside normal completion, so a first result that ended in another
        // state still gets that state's label.
        if (isWinner) return POSTRACE_LABEL_WINNER;
        // The buffer is left untouched when it is shorter than 11 characters, although the answer
        // is still 0, so callers must pass at least that much room.
        if (size >= 11) Timer(finishTime - winnerTime).Print(text, 0);
        return 0;
    case RACING_CAR_KNOCKED_OUT: return 0x5D82DBA2u;
    case RACING_CAR_DRAG_BLOWNENGINE: return 0x01E66364u;
    case RACING_CAR_DRAG_TOTALLED: return 0xB7B75185u;
    case RACING_CAR_TIMEUP: return 0x1CE129E0u;
    case RACING_CAR_ONLINE_DISCONNECT: return 0xA7DB717Fu;
    default: return 0xD4293449u;
    }
}

uint32_t PostRaceStatLabel(PostRaceStatRow kind)
{
    // Indexed by the enumerator's value, so the names must stay in the order of PostRaceStatRow; a
    // kind out of range answers 0 instead of reading past the table.
    static const char *const kNames[PR_STAT_ROW_KINDS] = {
        "PR_STAT_FINISH_TIME", "PR_STAT_TIME_BEHIND",     "PR_STAT_TOP_SPEED",     "PR_STAT_AVERAGE_SPEED",
        "PR_STAT_PERFECT_SHIFTS", "PR_STAT_BEST_LAP_TIME", "PR_STAT_LAPS_LED", "PR_STAT_BEST_DRIFT_SCORE",
        "PR_STAT_LONGEST_DRIFT", "PR_STAT_SCORE"};
    return kind >= 0 && kind < PR_STAT_ROW_KINDS ? FEHashUpper(kNames[kind]) : 0;
}

MenuScreen *CreatePostRaceStatsScreen(const FEScreenCreateData *data)
{
    return new PostRaceStatsScreen(data);
}

// Starts on the first human player's racer (driver slot 0), else the winner.
PostRaceStatsScreen::PostRaceStatsScreen(const FEScreenCreateData *data)
    : MenuScreen(data), Racer(0), Page(0), Metric(0)
{
    PostRaceScreenSetup(PackageName);
    const cPostRaceScreenManager *m = gPostRaceScreenManager;
    if (m != nullptr)
        for (int i = 0; i < m->ResultCount; i++)
            if (m->Results[i].CarId == 0) Racer = i;
    Fill();
}

static void PrintStatValue(const char *package, int row, PostRaceStatRow kind, const RacerInfo &r,
                           const RacerInfo &winner, bool metric)
{
    char name[32], text[32];
    std::snprintf(name, sizeof(name), "STAT_DATA_%d", row);
    switch (kind)
    {
    case PR_FINISH_TIME:
    case PR_BEST_LAP_TIME:
        Timer(kind == PR_FINISH_TIME ? r.FinishTime : r.BestLapTime).Print(text, 0);
        break;
    case PR_TIME_BEHIND: {
        // The winner is recognised by address: r and winner must both refer to entries of the same
        // Results array, as they do in Fill. A copied record would show a gap of zero instead of
        // the winner's label.
        const uint32_t label =
            PostRaceTimeBehind(r.Status, r.FinishTime, winner.FinishTime, &r == &winner, text, (int)sizeof(text));
        if (label != 0)
        {
            // A label means that text was never written, so the function has to return before the
            // common print at the end.
            FEngSetStringLabelByName(package, name, label);
            return;
        }
        break;
    }
    case PR_TOP_SPEED:
    case PR_AVERAGE_SPEED:
        std::snprintf(text, sizeof(text), "%3.1f %s",
                      PostRaceShownSpeed(kind == PR_TOP_SPEED ? r.Stats.TopSpeed : r.Stats.AverageSpeed, metric),
                      metric ? "km/h" : "mph");
        break;
    case PR_PERFECT_SHIFTS:
        std::snprintf(text, sizeof(text), "%d/%d", (int)r.Stats.GoodShiftCount, (int)r.Stats.ShiftCount);
        break;
    case PR_LAPS_LED:
        // The result record keeps no lap positions: the laps led stay open.
        std::snprintf(text, sizeof(text), "--/%d", (int)TheRaceParameters.LapCount);
        break;
    case PR_BEST_DRIFT_SCORE: std::snprintf(text, sizeof(text), "%d", (int)r.DriftValue1); break;
    // Seconds become the timer's ticks of 1/4000 s: 2.5 s gives 10000.
    case PR_LONGEST_DRIFT: Timer((int32_t)(r.DriftValue2 * 4000.0f)).Print(text, 0); break;
    default: std::snprintf(text, sizeof(text), "%d", (int)r.StyleTotal); break;
    }
    FEngPrintfByName(package, name, "%s", text);
}

void PostRaceStatsScreen::Fill()
{
    const cPostRaceScreenManager *m = gPostRaceScreenManager;
    // Without results there is no record for Racer to index, so the layout stays as it was.
    if (m == nullptr || m->ResultCount == 0) return;
    // Results, Names and PostRaceCarName are all read with the same index, so Racer must stay
    // below ResultCount.
    const RacerInfo &r = m->Results[Racer];
    FEngPrintfByName(PackageName, "RACER_DATA", "%2d   %s - %s", (int)r.Place, m->Names[Racer], PostRaceCarName(Racer));

    const bool noLaps = TheRaceParameters.IsDragRace() || TheRaceParameters.IsPointToPoint();
    if (noLaps)
    {
        FEngHideByName(PackageName, "HEAD_TEXT_2");
        FEngHideByName(PackageName, "HEAD_TEXT_3");
    }
    int first = 1, last = 0;
    const int rows = noLaps ? 0 : PostRaceLapRows(TheRaceParameters.LapCount, Page, &first, &last);
    for (int row = 1; row <= PR_LAPS_PER_PAGE; row++)
    {
        char timeName[32], positionName[32];
        std::snprintf(timeName, sizeof(timeName), "TIME_DATA_%d", row);
        std::snprintf(positionName, sizeof(positionName), "POSITION_DATA_%d", row);
        // Twelve laps fill ten rows on page 0 but two on page 1, so rows 3 to 10 are hidden there;
        // the show call below brings them back when the page turns again.
        if (row > rows)
        {
            FEngHideByName(PackageName, timeName);
            FEngHideByName(PackageName, positionName);
            continue;
        }
        const int lap = first + row - 1;
        char time[16];
        // LapTime is indexed by the lap number itself, so lap 1 reads entry 1.
        Timer(r.LapTime[lap]).Print(time, 0);
        FEngShowByName(PackageName, timeName);
        FEngPrintfByName(PackageName, timeName, "%d   %s", lap, time);
        // The result record keeps no position a lap: the column stays hidden.
        FEngHideByName(PackageName, positionName);
    }

    PostRaceStatRow kinds[PR_MAX_STAT_ROWS];
    // A race that reports both drift and drag is passed on as drag, because PostRaceStatRows would
    // otherwise stop at its drift rows.
    const int count = PostRaceStatRows(TheRaceParameters.IsDriftRace() && !TheRaceParameters.IsDragRace(),
                                       TheRaceParameters.IsDragRace(), TheRaceParameters.IsPointToPoint(), kinds);
    for (int row = 1; row <= PR_MAX_STAT_ROWS; row++)
    {
        // Each row's caption beside its value; the rows the race has no statistic for are empty.
        char caption[32], value[32];
        std::snprintf(caption, sizeof(caption), "STAT_NAME_%d", row);
        std::snprintf(value, sizeof(value), "STAT_DATA_%d", row);
        if (row > count)
        {
            FEngHideByName(PackageName, caption);
            FEngHideByName(PackageName, value);
            continue;
        }
        FEngShowByName(PackageName, caption);
        FEngShowByName(PackageName, value);
        // Layout rows count from 1 and kinds from 0, hence the minus one.
        FEngSetStringLabelByName(PackageName, caption, PostRaceStatLabel(kinds[row - 1]));
        // The first result serves as the winner against whom the time behind is measured.
        PrintStatValue(PackageName, row, kinds[row - 1], r, m->Results[0], Metric != 0);
    }
}

void PostRaceStatsScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    const cPostRaceScreenManager *m = gPostRaceScreenManager;
    const int count = m != nullptr ? m->ResultCount : 0;
    switch (message)
    {
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT: {
        const bool left = message == FE_MESSAGE_PAD_LEFT;
        // The step stops at either end instead of wrapping: with four results, right on index 3
        // stays at 3. A count of 0 leaves Racer unchanged too.
        const int to = left ? (Racer > 0 ? Racer - 1 : 0) : (Racer + 1 < count ? Racer + 1 : Racer);
        // At an end there is no sound, no blink and no refill.
        if (to == Racer) break;
        Racer = to;
        FEngPlaySoundScheme0(FEngFindPackage(PackageName), left ? 4 : 5);
        FEngSetScriptHash(PackageName, left ? STATS_ARROW_LEFT : STATS_ARROW_RIGHT, FEHashUpper("BLINK"), true);
        // The opposite arrow is set back to rest, or it would keep the blink of an earlier press.
        FEngSetScriptHash(PackageName, left ? STATS_ARROW_RIGHT : STATS_ARROW_LEFT, FEHashUpper("STATIC"), true);
        Fill();
        break;
    }
    case FE_MESSAGE_PAD_ACCEPT:
        // More than ten laps: accept turns the lap page.
        if (TheRaceParameters.LapCount > PR_LAPS_PER_PAGE)
        {
            // Two pages are enough, since PostRaceLapRows shows at most 20 laps at ten a page. The
            // page is kept when the racer changes, so the same laps can be compared.
            Page = Page == 0 ? 1 : 0;
            Fill();
        }
        break;
    case FE_MESSAGE_PAD_BACK:
        // The package to return to depends on where the statistics were opened from, the post-race
        // menu or the results.
        FEngSwitchPackage(PackageName, gPostRaceStatsFromMenu ? gPostRacePackages[POSTRACE_MENU] : POSTRACE_RESULTS_PACKAGE,
                          nullptr);
        break;
    default:
        break;
    }
}

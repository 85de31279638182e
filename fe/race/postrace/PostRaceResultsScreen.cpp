/*
 * Builds and runs the race result table. The constructor registers the screen with the manager,
 * writes rank, driver and car once and leaves the time column to FillTimes, which the tick calls
 * again whenever the gap timer switches. The rows come from gPostRaceScreenManager, which has
 * taken the results before any screen shows them, so the screen itself keeps only the timer and
 * its on/off flag. Pad messages move the manager's walk on, open the statistics or go to the race
 * coordinator.
 */
#include "fe/race/postrace/PostRaceResultsScreen.h"

#include <cstdio>

#include "base/StringHash.h"
#include "base/Timer.h"
#include "base/core/SysTrace.h"
#include "fe/hud/HudRaceServices.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "fe/race/postrace/PostRaceStatsScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "platform/Input.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"

enum
{
    RESULT_ROWS = 6,
};

// The comparison is strict and the time past the limit is dropped, so a long frame gives one
// switch at most. Limit belongs to the state just entered: 4.49 s plus a 0.02 s frame gives 4.51,
// past 4.5, so ShowGaps becomes 1, Time 0 and the next limit 1.75.
bool PostRaceGapTimer::Step(float seconds)
{
    Time += seconds;
    if (Time <= Limit) return false;
    Time = 0.0f;
    ShowGaps = !ShowGaps;
    Limit = ShowGaps ? 1.75f : 4.5f;
    return true;
}

void PostRaceScreenSetup(const char *package)
{
    // A negative port for player 1 falls back to port 0, as a shift by a negative count is
    // undefined; a negative port for player 2 is left out instead. Ports 0 and 1 in a quick race
    // give 1 | 2 = 3.
    uint32_t mask = 1u << (TheRaceParameters.PlayerPorts[0] > 0 ? TheRaceParameters.PlayerPorts[0] : 0);
    if (TheFEDatabase.GameMode == FE_MODE_QUICK_RACE && TheRaceParameters.PlayerPorts[1] >= 0)
        mask |= 1u << TheRaceParameters.PlayerPorts[1];
    FEngSetPackageControlMask(package, mask);
    if (gPostRaceScreenManager != nullptr) gPostRaceScreenManager->ShownPackage = package;
    PostRacePushHelpBar();
}

void PostRaceScreenClosed(const char *package)
{
    // Compares the pointers, not the text. If another screen has already registered itself, its
    // entry stays; only this screen's own is cleared.
    if (gPostRaceScreenManager != nullptr && gPostRaceScreenManager->ShownPackage == package)
        gPostRaceScreenManager->ShownPackage = nullptr;
}

// An index outside the results gives an empty string. Without a language text the result points
// into the manager's CarNames, so it must not be kept beyond the manager's life.
const char *PostRaceCarName(int resultIndex)
{
    const cPostRaceScreenManager *m = gPostRaceScreenManager;
    if (m == nullptr || resultIndex < 0 || resultIndex >= m->ResultCount) return "";
    const char *car = m->CarNames[resultIndex];
    const char *text = FindLanguageString(FEHashUpperFormat("CAR_NAME_%s", car));
    return text != nullptr ? text : car;
}

const char *PostRaceStatusWord(int status)
{
    switch (status)
    {
    case RACING_CAR_NOT_FINISHED: return "running";
    case RACING_CAR_NORMAL_COMPLETION: return "finished";
    case RACING_CAR_KNOCKED_OUT: return "knocked out";
    default: return "out";
    }
}

// The race's result table on the HUD channel, once a race: what a person reads at the console
// after a race without a window. With the post-race trace on its lines are "POSTRACE:" trace
// lines, which scripted runs read the finish from.
static void PrintResults(const cPostRaceScreenManager &m)
{
    const bool traced = SysTraceOn(SYS_TRACE_POSTRACE);
    const char *prefix = traced ? "POSTRACE: " : "";
    HudPrint("%s\n", traced ? "POSTRACE: results" : "Race results:");
    HudPrint("%splace driver           time       best lap   laps\n", prefix);
    for (int i = 0; i < m.ResultCount; i++)
    {
        const RacerInfo &r = m.Results[i];
        char total[16], best[16];
        Timer(r.FinishTime).Print(total, 0);
        Timer(r.BestLapTime).Print(best, 0);
        HudPrint("%s%5d %-16s %-10s %-10s %4d %s\n", prefix, (int)r.Place, m.Names[i], total, best,
                 (int)r.LapsCompleted, PostRaceStatusWord(r.Status));
    }
}

MenuScreen *CreatePostRaceResultsScreen(const FEScreenCreateData *data)
{
    return new PostRaceResultsScreen(data);
}

PostRaceResultsScreen::PostRaceResultsScreen(const FEScreenCreateData *data) : MenuScreen(data), Ticking(0)
{
    PostRaceScreenSetup(PackageName);
    cPostRaceScreenManager *m = gPostRaceScreenManager;
    // True only with a manager, which is why the online label choice further down can read m
    // without a test of its own.
    const bool online = m != nullptr && m->Conditions.IsOnline();
    const bool drift = TheRaceParameters.IsDriftRace();
    const bool testDrive = TheRaceParameters.PerformanceTuning != 0;
    if (online || drift) FEngSetStringLabelByName(PackageName, "HEADER_TEXT_3", 0xC03F9F19u);
    Ticking = !online && !drift && !testDrive;
    const int count = m != nullptr ? m->ResultCount : 0;
    for (int row = 1; row <= RESULT_ROWS; row++)
    {
        char name[32];
        const char *const columns[4] = {"RANKING_DATA_%d", "PLAYER_DATA_%d", "CAR_DATA_%d", "TIME_DATA_%d"};
        for (const char *column : columns)
        {
            std::snprintf(name, sizeof(name), column, row);
            // The four objects of an unused row are hidden before the row is skipped: with 4
            // results rows 5 and 6 disappear, and without a manager all six do.
            if (row > count) FEngHideByName(PackageName, name);
        }
        if (row > count) continue;
        std::snprintf(name, sizeof(name), "RANKING_DATA_%d", row);
        FEngPrintfByName(PackageName, name, "%2d", (int)m->Results[row - 1].Place);
        std::snprintf(name, sizeof(name), "PLAYER_DATA_%d", row);
        FEngPrintfByName(PackageName, name, "%s", m->Names[row - 1]);
        std::snprintf(name, sizeof(name), "CAR_DATA_%d", row);
        FEngPrintfByName(PackageName, name, "%s", PostRaceCarName(row - 1));
    }
    FillTimes();
    // Offline the race can be run again; online the room goes on to its next race (or round).
    if (!online)
        FEngSetStringLabelByName(PackageName, "RESTART", POSTRACE_LABEL_RESTART);
    else
        FEngSetStringLabelByName(PackageName, "RESTART",
                                 m->Conditions.OnlineRaceKind == 8 ? POSTRACE_LABEL_ONLINE_NEXT_ROUND : POSTRACE_LABEL_ONLINE_NEXT_RACE);
    // The flag lives in the manager, not in the screen, because the screen can be built more than
    // once in a walk and would print the table again.
    if (m != nullptr && !m->ResultsPrinted)
    {
        m->ResultsPrinted = 1;
        PrintResults(*m);
    }
    InputScriptSignal("results");
}

PostRaceResultsScreen::~PostRaceResultsScreen()
{
    PostRaceScreenClosed(PackageName);
}

void PostRaceResultsScreen::FillTimes()
{
    const cPostRaceScreenManager *m = gPostRaceScreenManager;
    if (m == nullptr) return;
    for (int i = 0; i < m->ResultCount && i < RESULT_ROWS; i++)
    {
        char name[32], text[16];
        std::snprintf(name, sizeof(name), "TIME_DATA_%d", i + 1);
        const RacerInfo &r = m->Results[i];
        if (TheRaceParameters.IsDriftRace())
        {
            FEngPrintfByName(PackageName, name, "%d", (int)r.StyleTotal);
            continue;
        }
        if (Gaps.ShowGaps)
        {
            // A nonzero return is a label shown in place of a time; with 0 the text buffer is
            // shown. Gaps are measured from the first result, and i == 0 marks that row itself.
            const uint32_t label = PostRaceTimeBehind(r.Status, r.FinishTime, m->Results[0].FinishTime, i == 0, text,
                                                      (int)sizeof(text));
            if (label != 0)
            {
                FEngSetStringLabelByName(PackageName, name, label);
                continue;
            }
        }
        else
            Timer(r.FinishTime).Print(text, 0);
        FEngPrintfByName(PackageName, name, "%s", text);
    }
}

void PostRaceResultsScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    cPostRaceScreenManager *m = gPostRaceScreenManager;
    switch (message)
    {
    case FE_MESSAGE_TICK:
        PostRaceTickCountdown(PackageName, TheFrameClock.TimeStep);
        // Ticking is tested first, so the timer stands still where the column does not alternate,
        // and the texts are rewritten only on the frame of a switch.
        if (Ticking && Gaps.Step(TheFrameClock.TimeStep))
        {
            FillTimes();
            FEngSetStringLabelByName(PackageName, "TIME_HEADER",
                                     Gaps.ShowGaps ? POSTRACE_LABEL_GAPS_HEADER : POSTRACE_LABEL_TOTALS_HEADER);
        }
        break;
    case FE_MESSAGE_PAD_ACCEPT:
        // Next() sends nothing at the end of an offline walk other than a quick-race breakaway, so
        // the rerun is asked for directly.
        if (TheRaceParameters.PerformanceTuning && TheRaceParameters.IsDragRace())
        {
            // The dyno's drag run again.
            PostRaceSendCoordinator(POSTRACE_MSG_RACE_AGAIN);
            break;
        }
        if (m != nullptr) m->Next();
        break;
    case FE_MESSAGE_PAD_BUTTON1:
        if (m != nullptr && m->Conditions.IsOnline())
        {
            m->Next();
            break;
        }
        // Tells the statistics screen that it was not opened from the menu, so its back button
        // does not return there.
        gPostRaceStatsFromMenu = 0;
        FEngSwitchPackage(PackageName, POSTRACE_STATS_PACKAGE, nullptr);
        break;
    case FE_MESSAGE_QUIT_REQUEST:
        PostRaceQuitToFrontEnd();
        break;
    default:
        break;
    }
}

// Back makes no sound here, the statistics button its own.
int PostRaceResultsScreen::GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                                         int suggested)
{
    if (message == FE_MESSAGE_PAD_BACK) return 0;
    if (message == FE_MESSAGE_PAD_BUTTON1) return 8;
    return MenuScreen::GetSoundEvent(message, object, parameter, package, suggested);
}

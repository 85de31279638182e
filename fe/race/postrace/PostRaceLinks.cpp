/*
 * Connects the post-race and pause screens to the rest of the game through two tables. The race's
 * links receive functions that create, show, hide and destroy the screen manager, and the screen
 * factory receives a creator for each package name. The race side holds the manager as a plain
 * void pointer, so the casts here must match the type that CreatePostRace allocates.
 */
#include "fe/race/postrace/PostRaceLinks.h"

#include "fe/hud/owner/HudServices.h"
#include "fe/race/postrace/PauseMenu.h"
#include "fe/race/postrace/PostRaceMenu.h"
#include "fe/race/postrace/PostRaceResultsScreen.h"
#include "fe/race/postrace/PostRaceRewardsScreen.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "fe/race/postrace/PostRaceStatsScreen.h"
#include "fe/race/postrace/PostRaceTournamentScreens.h"
#include "fe/race/postrace/ReplayMenu.h"
#include "feng/screens/ScreenFactory.h"
#include "race/RaceLinks.h"

static void *CreatePostRace(const CarState *resultsCopy) { return new cPostRaceScreenManager(resultsCopy); }

static void ShowPostRace(void *manager)
{
    if (manager != nullptr) ((cPostRaceScreenManager *)manager)->ShowScreens();
}

static void HidePostRace(void *manager)
{
    if (manager != nullptr) ((cPostRaceScreenManager *)manager)->HideScreens();
}

// Pairs with the new in CreatePostRace; deleting a null manager does nothing.
static void DestroyPostRace(void *manager) { delete (cPostRaceScreenManager *)manager; }

// A message of the online race for the results' countdown line; dropped without the screens.
static void AddOnlineResultsMessage(const char *text)
{
    if (gPostRaceScreenManager != nullptr) gPostRaceScreenManager->Countdown.AddLine(text);
}

void InstallPostRaceLinks()
{
    RaceHudLinks &l = gRaceHudLinks;
    l.CreatePostRaceManager = CreatePostRace;
    l.ShowPostRace = ShowPostRace;
    l.HidePostRace = HidePostRace;
    l.DestroyPostRace = DestroyPostRace;
    gHudResultsLinks.AddOnlineMessage = AddOnlineResultsMessage;
    InstallReplayMenuLinks();
    InstallPauseOptionLinks();
}

// Screens are opened by package name, as in the post-race menu's switch to REPLAY_MENU_PACKAGE, so
// a new screen needs a row here. The row count is worked out from the array.
static const FEScreenRow kPostRaceScreens[] = {
    {POSTRACE_RESULTS_PACKAGE, CreatePostRaceResultsScreen},
    {POSTRACE_STATS_PACKAGE, CreatePostRaceStatsScreen},
    {POSTRACE_TOURN_RESULTS_PACKAGE, CreatePostRaceTournamentResults},
    {POSTRACE_TOURN_STANDINGS_PACKAGE, CreatePostRaceTournamentStandings},
    {POSTRACE_REWARD_PACKAGE, CreatePostRaceRewardsScreen},
    {POSTRACE_MENU_PACKAGE, CreatePostRaceMenu},
    {PAUSE_MENU_PACKAGE, CreatePauseMenu},
    {PAUSE_OPTIONS_PACKAGE, CreateUIPauseOptionsMain},
    {PAUSE_OPTIONS_PAGE_PACKAGE, CreateUIPauseOptions},
    {REPLAY_MENU_PACKAGE, CreateReplayMenu},
};

void RegisterPostRaceScreens()
{
    static bool registered = false;
    if (registered) return;
    // The flag takes the call's result, so a failed registration is tried again on the next call
    // and a successful one is not repeated.
    registered = FERegisterScreenRows(kPostRaceScreens, (int)(sizeof(kPostRaceScreens) / sizeof(kPostRaceScreens[0])));
}

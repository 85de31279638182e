#include "fe/race/postrace/PostRaceScreenManager.h"

#include <cstdio>
#include <cstring>

#include "cars/parts/CarTypeInfo.h"
#include "fe/career/CareerSponsorOffers.h"
#include "fe/hud/owner/HudServices.h"
#include "feng/FEStartPackage.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"

const char *const gPostRacePackages[POSTRACE_PACKAGE_COUNT] = {
    "MC_List.fng",
    "MC_Main.fng",
    "PreRaceStats.fng",
    "UI_PostRaceResults.fng",
    "UI_PostRace_TournResults.fng",
    "UI_PostRace_TournStandings.fng",
    "UI_PostRaceReward.fng",
    "UI_PostRaceStats.fng",
    "UI_SponsorPopup.fng",
    "UI_Sponsorship_new.fng",
    "StyleAnimator.fng",
    "UI_PostRace.fng",
    "UI_CardSelect.fng",
    "UI_PostRaceInfo.fng",
    "UI_OLX_InGame_Error.fng",
};

uint8_t gPostRaceStatsFromMenu = 0;
cPostRaceScreenManager *gPostRaceScreenManager = nullptr;

bool PostRaceConditions::IsCareerFreeRoam() const
{
    return GameMode == FE_MODE_CAREER_WORLD || (GameMode == FE_MODE_CAREER_MENUS && RaceKind == FE_RACE_KIND_FREE_ROAM);
}

PostRaceConditions PostRaceReadConditions()
{
    PostRaceConditions c;
    std::memset(&c, 0, sizeof(c));
    c.GameMode = TheFEDatabase.GameMode;
    c.RaceKind = TheFEDatabase.GetRaceType();
    c.OnlineRaceKind = TheOnlineRaceManager.OnlineKind;
    c.TestDrive = TheRaceParameters.PerformanceTuning;
    // The online room's ranked setting, written into the profile when the game was joined or made.
    c.Ranked = TheFEDatabase.User.Ranked;
    // STAND-IN: the career's tournament replaces this once the career keeps it; until then it is
    // not set.
    c.TournamentInProgress = 0;
    // The career's stage offers a sponsor: a stage record, none signed for the stage yet and an
    // offered sponsor whose threshold the stage's regular wins reach.
    c.SponsorOffer = c.IsCareerFreeRoam() && SponsorOffers::AnyAvailable() ? 1 : 0;
    // The online match runs another race when its host set up a rematch.
    c.MoreRaces = c.IsOnline() && TheOnlineRaceManager.HasMoreRaces() ? 1 : 0;
    // A quick-race breakaway match is decided by the race options' point bytes.
    if (c.IsQuickRaceBreakaway())
    {
        const RaceOptions options = TheFEDatabase.GetRaceOptions();
        c.PointsWinner = options.HasPointsWinner() ? 1 : 0;
        c.PointsTie = options.HasPointsTie() ? 1 : 0;
    }
    return c;
}

// Results, tournament results and standings, the sponsor pair and the menu, each when the race's
// kind shows it.
int PostRaceBuildList(const PostRaceConditions &c, int out[POSTRACE_MAX_LIST])
{
    int n = 0;
    const bool careerTournament = c.IsCareerFreeRoam() && c.TournamentInProgress;
    const bool rankedOnline = c.GameMode == FE_MODE_ONLINE && c.Ranked == 1;
    const bool onlineBreakaway = c.IsOnline() && c.OnlineRaceKind == FE_RACE_KIND_BREAKAWAY;
    if (!careerTournament && !rankedOnline && !c.IsQuickRaceBreakaway()) out[n++] = POSTRACE_RESULTS;
    if (!c.TestDrive)
    {
        if (careerTournament || onlineBreakaway || rankedOnline || c.IsQuickRaceBreakaway())
            out[n++] = POSTRACE_TOURN_RESULTS;
        if (careerTournament || onlineBreakaway || c.IsQuickRaceBreakaway()) out[n++] = POSTRACE_TOURN_STANDINGS;
    }
    if (c.IsCareerFreeRoam() && !c.TournamentInProgress && c.SponsorOffer)
    {
        out[n++] = POSTRACE_SPONSOR_POPUP;
        out[n++] = POSTRACE_SPONSORSHIP;
    }
    if (!c.TestDrive && !c.IsQuickRaceBreakaway() && !c.IsOnline()) out[n++] = POSTRACE_MENU;
    return n;
}

void PostRaceSendCoordinator(int message)
{
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueMessage(message, 0);
}

void PostRaceScreenExit(int code)
{
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueMenuResult(code);
}

void PostRaceQuitToFrontEnd()
{
    FEngSetStartPackage(TheFEDatabase.GetReturnPackageName(false));
    PostRaceSendCoordinator(POSTRACE_MSG_QUIT_TO_FRONT_END);
}

void PostRaceTickCountdown(const char *package, float seconds)
{
    cPostRaceScreenManager *m = gPostRaceScreenManager;
    if (m == nullptr) return;
    m->Countdown.Apply(package, m->Countdown.Update(seconds, PostRaceReadCountdownState(m->Conditions)));
}

// The next race's start is awaited in a breakaway match with more races, or by a client waiting
// for its host.
PostRaceCountdownState PostRaceReadCountdownState(const PostRaceConditions &conditions)
{
    PostRaceCountdownState state;
    std::memset(&state, 0, sizeof(state));
    state.Online = conditions.IsOnline() ? 1 : 0;
    const OnlineRaceManager &online = TheOnlineRaceManager;
    const bool breakawayGoesOn = conditions.OnlineRaceKind == FE_RACE_KIND_BREAKAWAY && online.HasMoreRaces();
    state.NextRaceAwaited = state.Online && (breakawayGoesOn || online.IsAwaitingHost()) ? 1 : 0;
    state.NextStartSecondsLeft = online.NextStartSecondsLeft();
    return state;
}

// The post-race screens come after the race's HUD on the stack, so they are drawn over it.
void PostRacePushHelpBar()
{
    const char *bar = GetHelpBarPackageName();
    if (bar != nullptr && !FEngIsPackageActive(bar)) FEngPushPackageOnTopWithJoy(bar, nullptr);
}

void PostRacePopHelpBar()
{
    const char *bar = GetHelpBarPackageName();
    if (bar != nullptr && FEngIsPackageActive(bar)) FEngPopPackageWithJoy(bar);
}

cPostRaceScreenManager::cPostRaceScreenManager(const CarState *resultsCopy)
    : cPostRaceScreenManager(resultsCopy, PostRaceReadConditions())
{
    LiveConditions = 1;
}

cPostRaceScreenManager::cPostRaceScreenManager(const CarState *resultsCopy, const PostRaceConditions &conditions)
    : Conditions(conditions), Current(nullptr), ShownPackage(nullptr), ResultsCopy(resultsCopy), Visible(0),
      LiveConditions(0), ResultCount(0), ResultsPrinted(0)
{
    gPostRaceScreenManager = this;
    TakeResults();
    Build();
}

// The manager is made once every racer has finished (or had its finish estimated), so the records
// it takes are the race's final results.
void cPostRaceScreenManager::TakeResults()
{
    std::memset(Results, 0, sizeof(Results));
    std::memset(Names, 0, sizeof(Names));
    std::memset(CarNames, 0, sizeof(CarNames));
    std::memset(PlayerIndex, -1, sizeof(PlayerIndex));
    const Race *race = TheRace;
    const int count = race != nullptr ? race->GetRacerCount() : 0;
    for (int i = 0; i < count && ResultCount < POSTRACE_MAX_RESULTS; i++)
    {
        const RacingCar *racer = race->GetRacer(i);
        if (racer == nullptr) continue;
        Results[ResultCount].SetFromCar(racer, false);
        const Player *player = racer->GetPlayer();
        if (player != nullptr && (player->index == 0 || player->index == 1)) PlayerIndex[ResultCount] = (int8_t)player->index;
        const Car *car = racer->TheCar;
        std::snprintf(Names[ResultCount], sizeof(Names[ResultCount]), "%s", HudRacerName(car));
        if (car != nullptr && car->CarType != nullptr)
            std::snprintf(CarNames[ResultCount], sizeof(CarNames[ResultCount]), "%s", car->CarType->Name);
        ResultCount++;
    }
}

void cPostRaceScreenManager::Build()
{
    int packages[POSTRACE_MAX_LIST];
    const int count = PostRaceBuildList(Conditions, packages);
    for (int i = 0; i < count; i++)
    {
        Nodes[i].Package = gPostRacePackages[packages[i]];
        List.AddTail(&Nodes[i]);
    }
    if (List.IsEmpty())
    {
        // Nothing to show: the race ends at once and play goes on.
        FEngSetStartPackage(TheFEDatabase.GetReturnPackageName(false));
        TheFEDatabase.CountRace(true);
        PostRaceSendCoordinator(POSTRACE_MSG_CONTINUE);
        return;
    }
    Current = List.GetHead();
    for (PostRaceNode *n = List.GetHead(); n != List.EndOfList(); n = n->GetNext())
        FEngSetPackagePersistent(n->Package, true);
    PostRacePushHelpBar();
}

cPostRaceScreenManager::~cPostRaceScreenManager()
{
    while (!List.IsEmpty())
    {
        PostRaceNode *n = List.RemoveHead();
        FEngSetPackagePersistent(n->Package, false);
        if (FEngIsPackageActive(n->Package)) FEngPopPackageWithJoy(n->Package);
    }
    PostRacePopHelpBar();
    if (gPostRaceScreenManager == this) gPostRaceScreenManager = nullptr;
}

int cPostRaceScreenManager::CountPackages() const
{
    int n = 0;
    for (const PostRaceNode *node = List.GetHead(); node != &List.HeadNode; node = node->GetNext()) n++;
    return n;
}

const char *cPostRaceScreenManager::GetPackage(int n) const
{
    for (const PostRaceNode *node = List.GetHead(); node != &List.HeadNode; node = node->GetNext())
        if (n-- == 0) return node->Package;
    return nullptr;
}

void cPostRaceScreenManager::Next()
{
    if (Current == nullptr) return;
    if (Current->GetNext() != List.EndOfList())
    {
        const char *from = Current->Package;
        Current = Current->GetNext();
        FEngSwitchPackage(from, Current->Package, nullptr);
        return;
    }
    EndWalk();
}

// The end of the walk: a quick-race breakaway match runs its next race until a player has the
// points; an online game runs its next race while it has one; the menu's own choices end every
// other walk.
void cPostRaceScreenManager::EndWalk()
{
    if (LiveConditions)
    {
        const PostRaceConditions now = PostRaceReadConditions();
        Conditions.MoreRaces = now.MoreRaces;
        Conditions.PointsWinner = now.PointsWinner;
        Conditions.PointsTie = now.PointsTie;
    }
    if (Conditions.IsQuickRaceBreakaway())
    {
        if (!Conditions.PointsWinner)
        {
            // STAND-IN: the launcher's next-race set-up of a breakaway match replaces this; the
            // finished race's drivers stay in the record and it runs again.
            PostRaceSendCoordinator(POSTRACE_MSG_RACE_AGAIN);
            return;
        }
    }
    else if (Conditions.IsOnline())
    {
        if (Conditions.MoreRaces)
        {
            PostRaceSendCoordinator(POSTRACE_MSG_RACE_AGAIN);
            return;
        }
    }
    else
        return;
    PostRaceQuitToFrontEnd();
}

void cPostRaceScreenManager::Prev()
{
    if (Current == nullptr || Current == List.GetHead()) return;
    const char *from = Current->Package;
    Current = Current->GetPrev();
    FEngSwitchPackage(from, Current->Package, nullptr);
}

// The sponsor nodes are unlinked and nothing takes their place; a cursor on one of them steps back
// to the node before it.
void cPostRaceScreenManager::RemoveSponsorScreens()
{
    const char *popup = gPostRacePackages[POSTRACE_SPONSOR_POPUP];
    const char *sponsorship = gPostRacePackages[POSTRACE_SPONSORSHIP];
    for (PostRaceNode *n = List.GetTail(); n != List.EndOfList();)
    {
        PostRaceNode *before = n->GetPrev();
        if (n->Package == popup || n->Package == sponsorship)
        {
            if (Current == n) Current = before != List.EndOfList() ? before : nullptr;
            FEngSetPackagePersistent(n->Package, false);
            List.Remove(n);
        }
        n = before;
    }
    if (Current == nullptr && !List.IsEmpty()) Current = List.GetHead();
}

void cPostRaceScreenManager::ShowScreens()
{
    Visible = 1;
    const char *package = GetCurrentPackage();
    if (package != nullptr && !FEngIsPackageActive(package)) FEngPushPackageOnTopWithJoy(package, nullptr);
    if (package != nullptr) PostRacePushHelpBar();
}

void cPostRaceScreenManager::HideScreens()
{
    Visible = 0;
    const char *package = GetCurrentPackage();
    if (package == nullptr) return;
    PostRacePopHelpBar();
    if (FEngIsPackageActive(package)) FEngPopPackageWithJoy(package);
}

#pragma once
// The post-race screen manager: made by the race coordinator when a race ends, it decides which
// post-race packages the player sees and in which order (results, tournament results and
// standings, sponsor screens, the menu), keeps them loaded while it lives and walks forward and
// back through them. The end of the walk hands control back to the coordinator: the next race of a
// match (message 9), back to the world (11) or back to the front end (21).
#include <cstdint>

#include "base/bList.h"
#include "fe/race/postrace/PostRaceCountdown.h"
#include "feng/FEDatabase.h" // the race kinds
#include "race/rules/RacerInfo.h"

struct CarState;

enum PostRacePackage
{
    POSTRACE_MC_LIST = 0,
    POSTRACE_MC_MAIN = 1,
    POSTRACE_PRE_RACE_STATS = 2,
    POSTRACE_RESULTS = 3,
    POSTRACE_TOURN_RESULTS = 4,
    POSTRACE_TOURN_STANDINGS = 5,
    POSTRACE_REWARD = 6,
    POSTRACE_STATS = 7,
    POSTRACE_SPONSOR_POPUP = 8,
    POSTRACE_SPONSORSHIP = 9,
    POSTRACE_STYLE_ANIMATOR = 10,
    POSTRACE_MENU = 11,
    POSTRACE_CARD_SELECT = 12,
    POSTRACE_INFO = 13,
    POSTRACE_ONLINE_ERROR = 14,
    POSTRACE_PACKAGE_COUNT = 15,
    POSTRACE_MAX_LIST = 6,
    POSTRACE_MAX_RESULTS = 6,
};

// The race coordinator's messages that end the post-race walk.
enum
{
    POSTRACE_MSG_RACE_AGAIN = 9,
    POSTRACE_MSG_CONTINUE = 11,
    POSTRACE_MSG_QUIT_TO_FRONT_END = 21,
};

// Front-end game modes the race-end screens test.
enum
{
    FE_MODE_CAREER_WORLD = 1,
    FE_MODE_CAREER_MENUS = 2,
    FE_MODE_QUICK_RACE = 4,
    FE_MODE_ONLINE = 8,
    FE_MODE_LAN = 512,
};

extern const char *const gPostRacePackages[POSTRACE_PACKAGE_COUNT];
// Set by the menu's statistics option, cleared by the results screen's statistics button; the
// statistics screen's back button returns to the menu when it is set.
extern uint8_t gPostRaceStatsFromMenu;

// What decides the walk: the front end's game mode and race kinds, the race's set-up and the
// career's and online play's state at the race end.
struct PostRaceConditions
{
    int32_t GameMode;             // front-end game mode
    int32_t RaceKind;             // front-end race kind
    int32_t OnlineRaceKind;
    uint8_t Ranked;               // the online room's "RANKED" setting
    uint8_t TestDrive;            // a shop test drive (the performance-tuning flag)
    uint8_t TournamentInProgress; // a career tournament of more than one race
    uint8_t SponsorOffer;         // the career stage offers a sponsor
    uint8_t MoreRaces;            // the online game runs more races
    uint8_t PointsWinner;         // a breakaway player has the points to win
    uint8_t PointsTie;            // breakaway players share the lead at the points to win

    bool IsCareerFreeRoam() const;
    bool IsQuickRaceBreakaway() const { return GameMode == FE_MODE_QUICK_RACE && RaceKind == FE_RACE_KIND_BREAKAWAY; }
    bool IsOnline() const { return GameMode == FE_MODE_ONLINE || GameMode == FE_MODE_LAN; }
};

// The conditions of the race that just ended, read from the front end's database, the race set-up
// and the online race manager.
PostRaceConditions PostRaceReadConditions();
// The packages of the walk in order (indices of gPostRacePackages); returns their count.
int PostRaceBuildList(const PostRaceConditions &conditions, int out[POSTRACE_MAX_LIST]);

struct PostRaceNode : public bTNode<PostRaceNode>
{
    const char *Package;
};

class cPostRaceScreenManager
{
  public:
    // The manager of the race that just ended (its conditions read from the game).
    explicit cPostRaceScreenManager(const CarState *resultsCopy);
    cPostRaceScreenManager(const CarState *resultsCopy, const PostRaceConditions &conditions);
    virtual ~cPostRaceScreenManager();
    cPostRaceScreenManager(const cPostRaceScreenManager &) = delete;
    cPostRaceScreenManager &operator=(const cPostRaceScreenManager &) = delete;

    void Next();
    void Prev();
    // Takes the two sponsor packages out of the walk (the menu's back button).
    void RemoveSponsorScreens();
    // The coordinator's two calls while the screens are up: the current package goes (with the
    // help bar) while a scene or replay plays, and comes back after it.
    void ShowScreens();
    void HideScreens();

    // The package the cursor is on; null when the walk is empty.
    const char *GetCurrentPackage() const { return Current != nullptr ? Current->Package : nullptr; }
    int CountPackages() const;
    // The package at a place of the walk; null beyond its end.
    const char *GetPackage(int n) const;

    PostRaceConditions Conditions;
    PostRaceCountdown Countdown;
    bTList<PostRaceNode> List;
    PostRaceNode *Current;
    PostRaceNode Nodes[POSTRACE_MAX_LIST];
    const char *ShownPackage;  // set by each screen while it is built, cleared when it goes
    const CarState *ResultsCopy;
    uint8_t Visible;
    uint8_t LiveConditions;    // the conditions come from the game and are read again at the end
    // The racers' result records in finishing order, and their drivers' names.
    int32_t ResultCount;
    RacerInfo Results[POSTRACE_MAX_RESULTS];
    char Names[POSTRACE_MAX_RESULTS][20];
    int8_t PlayerIndex[POSTRACE_MAX_RESULTS]; // the human player of each result, -1 for none
    char CarNames[POSTRACE_MAX_RESULTS][32];
    uint8_t ResultsPrinted;    // the result lines went out (once a race)

  private:
    void Build();
    void TakeResults();
    void EndWalk();
};

// The one manager while the post-race screens live; null otherwise.
extern cPostRaceScreenManager *gPostRaceScreenManager;

// Sends a message to the race coordinator (nothing without one).
void PostRaceSendCoordinator(int message);
// Hands the race coordinator an in-race screen's exit code (1 resume, 2 resume free roam, 3
// restart, 4 end the race, 5 enter the replay, 6 quit to the front end).
void PostRaceScreenExit(int code);
// The online countdown line of a post-race screen, once a frame.
void PostRaceTickCountdown(const char *package, float seconds);
// The game's side of the countdown for the race's conditions: whether the next race of the online
// match is awaited and the seconds until its start.
PostRaceCountdownState PostRaceReadCountdownState(const PostRaceConditions &conditions);
// Quits to the front end: the start package becomes the profile's return package, message 21.
void PostRaceQuitToFrontEnd();
// The front end's help bar: pushed when it is not active, and popped when it is.
void PostRacePushHelpBar();
void PostRacePopHelpBar();

#pragma once
// The online rankings: a menu of three views (the player's own statistics, the ladder of one race
// type at the player's tier, and the two leader boards of every race type), and the career view of
// one player opened from a ladder row or from the friend dialogue. The screens ask the lobby's
// rankings and persona for data, wait for it under a wait dialog and print it into their packages.
// Leaving a screen cancels what it still waits for, so no reply reaches a screen that is gone.
#include <cstdint>

#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/FESlider.h"
#include "feng/widgets/IconOption.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "net/lobby/LobbyPersona.h"

struct LobbyEvent;
struct LobbySnapshotRecord;

constexpr const char *OL_RANKINGS_PACKAGE = "UI_OLRankings.fng";
constexpr const char *OL_RANKINGS_PERSONAL_PACKAGE = "UI_OLRankings_Personal.fng";
constexpr const char *OL_RANKINGS_OVERALL_PACKAGE = "UI_OLRankings_Overall.fng";
constexpr const char *OL_RANKINGS_MONTHLY_PACKAGE = "UI_OLRankings_Monthly.fng";
constexpr const char *OL_VIEW_CAREER_PACKAGE = "UI_OLViewCareer.fng";

enum : uint32_t
{
    OL_RANK_WAIT_BUTTON = 0x00CA4CE1u,   // the rankings' wait dialogs: abandon the screen
    OL_CAREER_WAIT_BUTTON = 0x1FAB5998u, // the career view's wait dialog: leave the view
    OL_RANK_MOUSE = 0x9803F6E2u,
    OL_RANK_LABEL_OK = 1593u,
    OL_RANK_TEXT_FAILED = 0x6CF6E689u,
    OL_RANK_TEXT_WAIT = 0xEC3905C1u,
    OL_RANK_TEXT_WAIT_LADDER = 0x12DF9F4Fu,
    OL_RANK_LABEL_MENU = 0xBC782557u,
    OL_RANK_LABEL_PERSONAL = 0x3BFE592Cu,
    OL_RANK_LABEL_OVERALL = 0x553EDA6Bu,
    OL_RANK_LABEL_MONTHLY = 0x29742F2Du,
    OL_RANK_LABEL_ALL_TIME = 0x40FAF14Bu,
    OL_RANK_LABEL_THIS_MONTH = 0x703970F8u,
    OL_RANK_LABEL_TIME_UNIT = 0x5EB0ABE1u,
    OL_RANK_LABEL_SPEED_UNIT = 0xE74B7E13u,
    OL_CAREER_LABEL_HEADER = 0x053D8734u,
    OL_CAREER_TEXT_NO_REQUEST = 0xB6AAE6A6u,
    OL_CAREER_TEXT_FAILED = 0x4F8406C2u,
    OL_RANK_ROOT = 0x47FF4E7Cu,
};

// The overall screen's race-type names and the monthly screen's (race types 0 to 5).
extern const uint32_t kOverallRaceTypeNames[6];
extern const uint32_t kMonthlyRaceTypeNames[6];
// The monthly screen's twelve first-column labels (odd rows: the race types' monthly names).
extern const uint32_t kMonthlyRowLabels[12];
// The three icon options of the rankings menu: icon, title label, package.
struct OnlineRankingsOption
{
    uint32_t Icon;
    uint32_t Label;
    const char *Package;
};
extern const OnlineRankingsOption kOnlineRankingsOptions[3];

// The online main menu's way in: switches from its package to the rankings menu.
bool OpenOnlineRankings(const char *fromPackage);

// Prints a user's statistics into the nine statistic texts, the count and the distance of a
// package: counts thousands-grouped, percentages to a tenth, the two times with their unit, speed
// and distance in the profile's units (metric: the speed label's unit and metres; else MPH and feet).
void PrintOnlineUserStatistics(const char *package, const LobbyUserInfo &info);

class UIOnlineRankingsMenu : public IconScrollerMenu
{
  public:
    explicit UIOnlineRankingsMenu(const FEScreenCreateData *data);
    void Setup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
};

// A menu option that switches the rankings menu to its package on BUTTON_PRESSED.
class OnlineRankingsMenuOption : public IconOption
{
  public:
    OnlineRankingsMenuOption(const OnlineRankingsOption &option);
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t param1, uint32_t param2) override;
    const char *Package;
};
class OLPersonalRankings : public OnlineRankingsMenuOption
{
  public:
    OLPersonalRankings() : OnlineRankingsMenuOption(kOnlineRankingsOptions[0]) {}
};
class OLOverallRankings : public OnlineRankingsMenuOption
{
  public:
    OLOverallRankings() : OnlineRankingsMenuOption(kOnlineRankingsOptions[1]) {}
};
class OLMonthlyRankings : public OnlineRankingsMenuOption
{
  public:
    OLMonthlyRankings() : OnlineRankingsMenuOption(kOnlineRankingsOptions[2]) {}
};

// What the three rankings views share: the wait dialog, the pending request and the failure dialog.
class OnlineRankingsView : public MenuScreen
{
  public:
    explicit OnlineRankingsView(const FEScreenCreateData *data) : MenuScreen(data) {}
    ~OnlineRankingsView() override;
    void ShowWait(uint32_t text, uint32_t button);
    void DismissWait();
    void ShowFailure(uint32_t text);

    int32_t WaitDialog = 0;
    int32_t Pending = -1;
};

class UIOnlinePersonalRankings : public OnlineRankingsView
{
  public:
    explicit UIOnlinePersonalRankings(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    // Fetches the own statistics and prints them unless the fetch failed.
    int Fetch();
    static int OnStatistics(const LobbyEvent *event, void *self);

    LobbyUserInfo Info = {};
    FESlider Bar;
};

class UIOnlineOverallRankings : public OnlineRankingsView
{
  public:
    enum
    {
        kRows = 9,
    };
    explicit UIOnlineOverallRankings(const FEScreenCreateData *data);
    ~UIOnlineOverallRankings() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    void RequestLadder();
    void DrawPage(bool keep);
    void Scroll(int direction);
    void ChangeRaceType(int direction);
    void SetView(int view);
    void HighlightRow();
    void OpenCareer(const char *name);
    void HandleMouse();
    static int OnUserInfo(const LobbyEvent *event, void *self);
    static int OnLadder(const LobbyEvent *event, void *self);

    int32_t RaceType = 0;
    int32_t Index = -1;
    LobbyUserInfo Info = {};
    int32_t View = 0;
    int32_t Shown = 0;         // ladder rows shown (one more when the ladder goes on)
    int32_t FirstShown = 0;    // ladder position of row 1
    int32_t SelectedRow = 1;   // 1 to 9
    int32_t SelectionPosition = 1;
    FEScrollBar Bars[3];       // an unnamed one, "H_ScrollBar", "ScrollBar"
    FESlider Bar;
    FEObject *Images[6] = {};
    char Names[kRows][20] = {};
};

class UIOnlineMonthlyRankings : public OnlineRankingsView
{
  public:
    explicit UIOnlineMonthlyRankings(const FEScreenCreateData *data);
    ~UIOnlineMonthlyRankings() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    void Draw();
    static int OnLeaders(const LobbyEvent *event, void *self);

    int32_t Period = 2;
    FEObject *Arrows[2] = {};
};

class UIOnlineViewCareer : public MenuScreen
{
  public:
    explicit UIOnlineViewCareer(const FEScreenCreateData *data);
    ~UIOnlineViewCareer() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    void Request();
    static int OnReply(const LobbyEvent *event, void *self);

    int32_t WaitDialog = 0;
    FESlider Bar;
    LobbyUserInfo Info = {};
    int32_t Pending = -1;
    uint8_t Loaded = 0;
    uint8_t HidNavigationBar = 0;
    uint8_t Closing = 0;
    FEObject *BackImage = nullptr;
};

MenuScreen *CreateUIOnlineRankingsMenu(const FEScreenCreateData *data);
MenuScreen *CreateUIOnlinePersonalRankings(const FEScreenCreateData *data);
MenuScreen *CreateUIOnlineOverallRankings(const FEScreenCreateData *data);
MenuScreen *CreateUIOnlineMonthlyRankings(const FEScreenCreateData *data);
MenuScreen *CreateUIOnlineViewCareer(const FEScreenCreateData *data);

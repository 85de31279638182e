/*
 * Shows the online rankings: a menu leading to personal, overall and monthly views, and a career
 * view of one chosen player. Each view asks the lobby classes for data in its constructor. A
 * positive result means that a reply will call a static handler with the screen as context, zero
 * that the data are at hand, and a negative one brings up a failure dialog. The first three views
 * share a wait dialog and cancel their commands when they go, because the handlers use the screen
 * pointer unchecked. Choosing a ladder row stores the player's name and pushes the career view on
 * top.
 */
#include "fe/online/RankingsScreens.h"

#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "fe/online/MessengerUserInfo.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/OptionRows.h"
#include "net/lib/LobbyRecords.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyRankings.h"
#include "feng/text/LocalisedText.h"

#include <cstdio>
#include <cstring>
#include <string>

// Indexed by RaceType, 0 to 5.
const uint32_t kOverallRaceTypeNames[6] = {0x93FDEE74u, 0xDCB9F861u, 0x35102EDFu,
                                           0xD7162CFAu, 0x30DA61E1u, 0x75F903F4u};
const uint32_t kMonthlyRaceTypeNames[6] = {0x719AFE9Eu, 0xF600C82Bu, 0xE8140569u,
                                           0x36C5FAE4u, 0x0B24883Au, 0x8CB6E51Eu};
// Two labels for each race type, the type's own name at the even indexes. The types come in the
// order 0, 1, 3, 2, 4, 5 of kMonthlyRaceTypeNames, so the two tables cannot share an index.
const uint32_t kMonthlyRowLabels[12] = {0x719AFE9Eu, 0xBC8BF7F0u, 0xF600C82Bu, 0xF18A58BDu, 0x36C5FAE4u, 0x78671DB6u,
                                        0xE8140569u, 0xB561DD7Bu, 0x0B24883Au, 0xDE9E588Cu, 0x8CB6E51Eu, 0x0E3B7E70u};
const OnlineRankingsOption kOnlineRankingsOptions[3] = {
    {0xA2515EBDu, OL_RANK_LABEL_PERSONAL, OL_RANKINGS_PERSONAL_PACKAGE},
    {0x9973213Cu, OL_RANK_LABEL_OVERALL, OL_RANKINGS_OVERALL_PACKAGE},
    {0x9DD4BB38u, OL_RANK_LABEL_MONTHLY, OL_RANKINGS_MONTHLY_PACKAGE},
};

namespace
{
// The overall screen's clickable images: left and right trigger, up, down, left, right, and the
// pad message each sends.
const uint32_t kOverallImages[6] = {0xCF6F0439u, 0xABA93D3Fu, 0x444969FDu, 0x444969FEu, 0x7DDBCA44u, 0x7DDBCA45u};
// Runs parallel to kOverallImages: HandleMouse uses one index for both, so the two lists must keep
// the same order.
const uint32_t kOverallImageMessages[6] = {FE_PAD_LTRIGGER, FE_PAD_RTRIGGER, FE_PAD_UP,
                                           FE_PAD_DOWN,     FE_PAD_LEFT,     FE_PAD_RIGHT};
// Index 0 sends the left message when clicked and index 1 the right one.
const uint32_t kMonthlyArrows[2] = {0x42AA46C0u, 0x42AA46C1u};
const uint32_t kStatisticTexts = 0xBC790617u; // nine from here
const uint32_t kCountText = 0x4B99C928u;
const uint32_t kDistanceText = 0x4B99C927u;
const uint32_t kOverallHeader = 0x69B86FF6u;
const uint32_t kOverallHeaderLabel = 0xA1F55FBFu;
const uint32_t kTierNameNone = 0;

// Runs a script on the root of another package, only while that package is up (a package that is
// not would have the search fall back to any package's root, this one's too).
void SetRootScript(const char *package, const char *script)
{
    if (FEngFindPackage(package) != nullptr)
        FEngSetScript(package, OL_RANK_ROOT, script, true);
}

// A label without a text gives an empty string, so callers can print the result without a null
// test.
const char *LabelText(uint32_t label)
{
    const char *text = GetLanguageString(label);
    return text != nullptr ? text : "";
}

// Builds the object name from the pattern and the number: "RANK_NAME_%d" with 3 gives
// "RANK_NAME_3". The text is printed through "%s", so percent signs in a player's name stay
// literal.
void PrintByName(const char *package, const char *format, int n, const char *text)
{
    char name[32];
    std::snprintf(name, sizeof(name), format, n);
    FEngPrintfByName(package, name, "%s", text);
}

// The ladder entry's second and third unpacked numbers (wins and losses).
void EntryCounts(const LobbySnapshotRecord *entry, int32_t *a, int32_t *b)
{
    // The zeros stand when there is no entry or its statistics field is empty.
    int32_t numbers[4] = {};
    if (entry != nullptr && entry->Stats[0] != 0)
        TagFieldUnpack(entry->Stats, numbers, (int)sizeof(numbers), "l*");
    *a = numbers[1];
    *b = numbers[2];
}

void SetHeader(const char *package, uint32_t label)
{
    FEngPrintfByName(package, "Header_text", "%s", LabelText(label));
}

// Passes FE_PAD_BACK as both messages, so however the dialog is answered the player is sent back.
void ShowFailureDialog(const char *package, uint32_t text)
{
    ShowDialogOneButtonLang(package, "", OL_RANK_LABEL_OK, FE_PAD_BACK, FE_PAD_BACK, text);
}
} // namespace

bool OpenOnlineRankings(const char *fromPackage)
{
    return FEngSwitchPackage(fromPackage, OL_RANKINGS_PACKAGE, nullptr);
}

// Shared by the personal and the career view, so both packages need the same text ids: nine in a
// row from kStatisticTexts, plus the count and distance texts.
void PrintOnlineUserStatistics(const char *package, const LobbyUserInfo &info)
{
    FEngPrintf(package, kStatisticTexts + 0, "%$d", (int)UserStatRaces(info));
    FEngPrintf(package, kStatisticTexts + 1, "%$d", (int)UserStatWins(info));
    FEngPrintf(package, kStatisticTexts + 2, "%$d", (int)UserStatLosses(info));
    FEngPrintf(package, kStatisticTexts + 3, "%$.1f%%", UserStatWinPercent(info));
    FEngPrintf(package, kStatisticTexts + 4, "%$.1f%%", UserStatFirstRate(info));
    FEngPrintf(package, kStatisticTexts + 5, "%$.1f%%", UserStatSecondRate(info));
    FEngPrintf(package, kStatisticTexts + 7, "%s %s", UserStatFirstTime(info), LabelText(OL_RANK_LABEL_TIME_UNIT));
    FEngPrintf(package, kStatisticTexts + 8, "%s %s", UserStatSecondTime(info), LabelText(OL_RANK_LABEL_TIME_UNIT));
    FEngPrintf(package, kCountText, "%$d", (int)info.Stat[4]);
    const float speed = UserStatTopSpeed(info);
    const float distance = UserStatDistance(info);
    // Speed comes in metres per second and distance in metres. A speed of 100 shows as 360.0 with
    // this setting and as 223.7 MPH otherwise; a distance of 100 shows as 100.00 m or 328.00 ft.
    if (GetOptionsRecord().SpeedoUnits == 1)
    {
        FEngPrintf(package, kStatisticTexts + 6, "%$.1f %s", speed * 3.6f, LabelText(OL_RANK_LABEL_SPEED_UNIT));
        FEngPrintf(package, kDistanceText, "%$.2f m", distance);
    }
    else
    {
        FEngPrintf(package, kStatisticTexts + 6, "%$.1f MPH", speed * 2.237f);
        FEngPrintf(package, kDistanceText, "%$.2f ft", distance * 3.28f);
    }
}

// ---------------------------------------------------------------------------------------------
// The menu

OnlineRankingsMenuOption::OnlineRankingsMenuOption(const OnlineRankingsOption &option)
    : IconOption(option.Icon, option.Label, 0), Package(option.Package)
{
}

void OnlineRankingsMenuOption::Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    if (message == FE_MESSAGE_BUTTON_PRESSED)
        FEngSwitchPackage(package, Package, nullptr);
}

UIOnlineRankingsMenu::UIOnlineRankingsMenu(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    SetHeader(PackageName, OL_RANK_LABEL_MENU);
    Setup();
}

// The order of the AddOption calls fixes the index that NotificationMessage stores on a choice, so
// coming back to the menu selects the view opened last. An index without an item leaves the
// scroller's own selection.
void UIOnlineRankingsMenu::Setup()
{
    AddOption(new ("OLPersonalRankings") OLPersonalRankings());
    AddOption(new ("OLOverallRankings") OLOverallRankings());
    AddOption(new ("OLMonthlyRankings") OLMonthlyRankings());
    IconOption *kept = Scroller.ItemAt(FEScreenGetValue(PackageName));
    if (kept != nullptr)
        Scroller.SetCurrent(kept);
    Scroller.Moved = 1;
    UpdateHeaderTexts();
}

void UIOnlineRankingsMenu::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    // A choice runs the menu's exit; its end has the chosen option switch to its view.
    if (message == FE_MESSAGE_BUTTON_PRESSED && RememberedMessage == FE_MESSAGE_BUTTON_PRESSED)
    {
        FEScreenSetValue(PackageName, Scroller.GetCurrentIndex());
        // A second press while the exit script is running does not start it over.
        if (!FEngIsScriptRunning(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD"))
            FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
    }
    if (message == FE_MESSAGE_PAD_BACK)
        FEngSwitchPackage(PackageName, "UI_OLMAIN.fng", nullptr);
}

int UIOnlineRankingsMenu::GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                                        int suggested)
{
    return FESoundEventNoLeftRight(IconScrollerMenu::GetSoundEvent(message, object, parameter, package, suggested));
}

// ---------------------------------------------------------------------------------------------
// What the views share

OnlineRankingsView::~OnlineRankingsView()
{
    DismissWait();
    // Replies still to come carry this screen as their context and the handlers cast it without a
    // check, so the outstanding commands are cancelled before the object is gone.
    LobbyCore::Get().CancelAllCommands();
}

// Overwrites the handle, so no wait dialog may be up on entry; RequestLadder tests WaitDialog for
// that reason. The button message is what the view receives when the player cancels.
void OnlineRankingsView::ShowWait(uint32_t text, uint32_t button)
{
    WaitDialog = ShowDialogOneButtonNoBackLang(PackageName, "animating", FE_LABEL_CANCEL, button, text);
}

void OnlineRankingsView::DismissWait()
{
    if (WaitDialog != 0)
        DismissDialog(WaitDialog);
    WaitDialog = 0;
}

// The wait dialog goes first, so that the failure does not share the screen with it.
void OnlineRankingsView::ShowFailure(uint32_t text)
{
    DismissWait();
    ShowFailureDialog(PackageName, text);
}

// ---------------------------------------------------------------------------------------------
// Personal

UIOnlinePersonalRankings::UIOnlinePersonalRankings(const FEScreenCreateData *data) : OnlineRankingsView(data)
{
    SetHeader(PackageName, OL_RANK_LABEL_PERSONAL);
    FEngPrintfByName(PackageName, "Player_Name", "%s", TheFEDatabase.GetPlayerName());
    Pending = Fetch();
    if (Pending > 0)
        ShowWait(OL_RANK_TEXT_WAIT, OL_RANK_WAIT_BUTTON);
    else if (Pending < 0)
        ShowFailure(OL_RANK_TEXT_FAILED);
    FESliderDesc desc;
    desc.Package = PackageName;
    desc.Backing = "performance_backing";
    desc.Handle = "performance_tab";
    desc.Fill = "performance_bar3";
    Bar.Bind(desc, false);
    // This bar is set full once and does not depend on the statistics.
    Bar.SetValue(1.0f);
    Bar.Update();
}

// Runs twice for a new request: the constructor's call sends it and prints what Info holds so far,
// then OnStatistics calls again to read the answer and print it. A negative result prints nothing.
int UIOnlinePersonalRankings::Fetch()
{
    const int result = LobbyPersona::Get().FetchUserInfo(&Info, OnStatistics, this);
    if (result >= 0)
        PrintOnlineUserStatistics(PackageName, Info);
    return result;
}

int UIOnlinePersonalRankings::OnStatistics(const LobbyEvent *event, void *self)
{
    UIOnlinePersonalRankings *screen = (UIOnlinePersonalRankings *)self;
    screen->DismissWait();
    screen->Pending = -1;
    // The tests run in this order so that Fetch is called only after a good reply; a failure of
    // its own shows the same dialog.
    if (event == nullptr || event->Status != 0 || screen->Fetch() < 0)
        screen->ShowFailure(OL_RANK_TEXT_FAILED);
    return 0;
}

void UIOnlinePersonalRankings::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // Cancelling the wait leaves the screen as well, and the base destructor then cancels the
    // request.
    if (message == OL_RANK_WAIT_BUTTON)
        DismissWait();
    if (message == FE_MESSAGE_PAD_BACK || message == OL_RANK_WAIT_BUTTON)
        FEngSwitchPackage(PackageName, OL_RANKINGS_PACKAGE, nullptr);
}

int UIOnlinePersonalRankings::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventBackOnly(suggested);
}

// ---------------------------------------------------------------------------------------------
// Overall

UIOnlineOverallRankings::UIOnlineOverallRankings(const FEScreenCreateData *data) : OnlineRankingsView(data)
{
    FESliderDesc desc;
    desc.Package = PackageName;
    desc.Backing = "performance_backing";
    desc.Handle = "performance_tab";
    desc.Fill = "performance_bar4";
    desc.EndCap = "performance_corner";
    // The scale runs to 100 here, and DrawPage sets the bar from TierProgress.
    desc.Maximum = 100.0f;
    Bar.Bind(desc, false);
    SetHeader(PackageName, OL_RANK_LABEL_OVERALL);
    FEngSetStringLabel(PackageName, kOverallHeader, kOverallHeaderLabel);
    FEngSetCurrentButton(PackageName, FEHashUpper("Rank_Text_1"));
    FEngPrintfByName(PackageName, "TRACKMODE_TYPE", " ");
    // Rows 1 to kRows hold the ladder page and row 10 the player's own entry; all ten are blanked
    // until a ladder is drawn.
    for (int row = 1; row <= 10; row++)
        for (const char *format : {"RANK_TEXT_%d", "RANK_NAME_%d", "RANK_POINTS_%d"})
            PrintByName(PackageName, format, row, " ");
    FEngSetScriptByName(PackageName, "ELITE_HEADER", "hide", true);
    // Bars 0 and 2 follow the position in the ladder, bar 1 the choice of columns.
    Bars[0].Init(PackageName, nullptr, true, true, false);
    Bars[1].Init(PackageName, "H_ScrollBar", false, true, false);
    Bars[2].Init(PackageName, "ScrollBar", true, true, false);
    // An image that is not found stays null, and HandleMouse skips it.
    for (int i = 0; i < 6; i++)
        Images[i] = FEngFindObject(PackageName, kOverallImages[i]);
    // The tier to ask for depends on the player's points, so the user information must be there
    // before the ladder is requested. With a positive result OnUserInfo makes that second request.
    Pending = LobbyPersona::Get().FetchUserInfo(&Info, OnUserInfo, this);
    if (Pending == 0)
        RequestLadder();
    else if (Pending < 0)
        ShowFailure(OL_RANK_TEXT_FAILED);
}

UIOnlineOverallRankings::~UIOnlineOverallRankings()
{
    LobbyRankings::Get().ClearComplete();
}

int UIOnlineOverallRankings::OnUserInfo(const LobbyEvent *event, void *self)
{
    UIOnlineOverallRankings *screen = (UIOnlineOverallRankings *)self;
    screen->Pending = -1;
    // The second fetch has to return 0, with the data at hand, because RequestLadder reads Info
    // right after it. A positive result, which means waiting again, therefore counts as a failure
    // too.
    if (event == nullptr || event->Status != 0 ||
        LobbyPersona::Get().FetchUserInfo(&screen->Info, nullptr, nullptr) != 0)
    {
        screen->ShowFailure(OL_RANK_TEXT_FAILED);
        return 0;
    }
    screen->RequestLadder();
    return 0;
}

// The player's points in a race type: the first counter of the type's group.
static uint32_t PointsOf(const LobbyUserInfo &info, int raceType)
{
    // Each type has five counters from index 8 on: type 0 reads Stat[8], type 3 Stat[23] and type
    // 5 Stat[33].
    return (uint32_t)info.Stat[8 + 5 * raceType];
}

// Shows the tier the player is in for the chosen race type, so changing the type can change the
// tier too. Index then selects the ladder for the calls that DrawPage and Scroll make.
void UIOnlineOverallRankings::RequestLadder()
{
    Index = TierOfPoints(RaceType, PointsOf(Info, RaceType));
    const char *tier = RankTierName(Index);
    FEngPrintfByName(PackageName, "TRACKMODE_TYPE", "%s - %s", LabelText(kOverallRaceTypeNames[RaceType]),
                     tier != nullptr ? tier : "");
    // An earlier ladder request is dropped first; its reply would otherwise close the wait dialog
    // and draw while the new ladder is still on its way.
    LobbyCore::Get().CancelCommandsFor(OnLadder, true);
    const int result = LobbyRankings::Get().RequestTier(Index, OnLadder, this);
    if (result < 0)
        ShowFailure(OL_RANK_TEXT_FAILED);
    else if (result > 0)
    {
        // After a quick change of race type the earlier wait dialog may still be up, and it then
        // serves the new request.
        if (WaitDialog == 0)
            ShowWait(OL_RANK_TEXT_WAIT_LADDER, OL_RANK_WAIT_BUTTON);
        Pending = result;
    }
    else
        DrawPage(false);
    // The trigger icons show only where ChangeRaceType can still go: none to the left at type 0,
    // none to the right at type 5.
    if (RaceType != 0)
        FEngShowByName(PackageName, "PC_LTrigger_Icon");
    else
        FEngHideByName(PackageName, "PC_LTrigger_Icon");
    if (RaceType == 5)
        FEngHideByName(PackageName, "PC_RTrigger_Icon");
    else
        FEngShowByName(PackageName, "PC_RTrigger_Icon");
}

int UIOnlineOverallRankings::OnLadder(const LobbyEvent *event, void *self)
{
    UIOnlineOverallRankings *screen = (UIOnlineOverallRankings *)self;
    screen->DismissWait();
    screen->Pending = -1;
    if (event == nullptr || event->Status != 0)
        screen->ShowFailure(OL_RANK_TEXT_FAILED);
    else
        screen->DrawPage(false);
    return 0;
}

static void PrintRowStatistics(const char *package, int row, int view, int32_t a, int32_t b)
{
    char name[32];
    // With 3 wins and 1 loss view 0 prints 4, 3, 1 and view 1 prints 3, 1, 75%. The product is
    // taken in 64 bits because 30 million wins times 100 would already pass the 32-bit range, and
    // a player without races gets 0 instead of a division by zero.
    const int32_t values[2][3] = {{a + b, a, b}, {a, b, a + b == 0 ? 0 : (int32_t)((int64_t)a * 100 / (a + b))}};
    for (int column = 1; column <= 3; column++)
    {
        // The column comes first in the object name: ROW_3_VALUE_5 is the third column of row 5.
        std::snprintf(name, sizeof(name), "ROW_%d_VALUE_%d", column, row);
        FEngPrintfByName(package, name, view == 1 && column == 3 ? "%$d%%" : "%$d", (int)values[view][column - 1]);
    }
}

// The points are printed as a number even for an empty row, so DrawPage blanks that text again
// afterwards.
static void PrintRow(const char *package, int row, const char *rank, const char *name, int points)
{
    PrintByName(package, "RANK_TEXT_%d", row, rank);
    PrintByName(package, "RANK_NAME_%d", row, name);
    char text[16];
    FEngSPrintf(text, sizeof(text), "%$d", points);
    PrintByName(package, "RANK_POINTS_%d", row, text);
}

// Redraws everything from the ladder LobbyRankings holds, without a request. With keep the
// selected row survives if it is still filled; otherwise row 1 is selected.
void UIOnlineOverallRankings::DrawPage(bool keep)
{
    LobbyRankings &rankings = LobbyRankings::Get();
    Shown = 0;
    // View 1 shows the same columns moved on by one: its first two labels are the second and third
    // of view 0, matching the values PrintRowStatistics prints.
    static const uint32_t kHeaders[2][3] = {{0xFF29E90Fu, 0xA1FA715Fu, 0xF122E057u},
                                            {0xA1FA715Fu, 0xF122E057u, 0xE84E015Cu}};
    for (int column = 0; column < 3; column++)
        PrintByName(PackageName, "ROW_%d", column + 1, LabelText(kHeaders[View][column]));
    for (int row = 1; row <= kRows; row++)
    {
        // Ladder positions count from 0, so with FirstShown 4 row 1 shows position 4. The first
        // missing entry ends the page.
        const LobbySnapshotRecord *entry = rankings.GetEntry(Index, 0, FirstShown + row - 1);
        if (entry == nullptr)
            break;
        char rank[16];
        FEngSPrintf(rank, sizeof(rank), "%$d", (int)entry->R);
        PrintRow(PackageName, row, rank, entry->Name, (int)entry->P);
        // This copy tells the accept button and the mouse whose career view to open; an empty name
        // marks a row that opens none.
        std::snprintf(Names[row - 1], sizeof(Names[row - 1]), "%s", entry->Name);
        int32_t a = 0, b = 0;
        EntryCounts(entry, &a, &b);
        PrintRowStatistics(PackageName, row, View, a, b);
        FEngShowByName(PackageName, ("rank_text_" + std::to_string(row)).c_str());
        Shown++;
    }
    // There are four columns in all (races, wins, losses, percentage) and three show at a time, so
    // the window stands at position 1 or 2.
    Bars[1].Update(3, 4, View + 1);
    SetPairedObjectVisible(&Bars[1], 1, View != 0);
    SetPairedObjectVisible(&Bars[1], 2, View == 0);
    // Rows after the last drawn one are blank and cannot be selected.
    for (int row = Shown + 1; row <= kRows; row++)
    {
        PrintRow(PackageName, row, " ", " ", 0);
        PrintByName(PackageName, "RANK_POINTS_%d", row, " ");
        for (int column = 1; column <= 3; column++)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "ROW_%d_VALUE_%d", column, row);
            FEngPrintfByName(PackageName, name, " ");
        }
        Names[row - 1][0] = 0;
        FEngSetScriptByName(PackageName, ("High_Light_Bar_" + std::to_string(row)).c_str(), "UnHighlight", true);
    }
    // The player's own row.
    const LobbySnapshotRecord *own = rankings.GetEntry(Index, 1, 0);
    if (own != nullptr)
    {
        char rank[16];
        FEngSPrintf(rank, sizeof(rank), "%$d", (int)own->R);
        PrintRow(PackageName, 10, rank, own->Name, (int)own->P);
        int32_t a = 0, b = 0;
        EntryCounts(own, &a, &b);
        PrintRowStatistics(PackageName, 10, View, a, b);
        // At level 9 within the race type the elite header takes the place of the progress bar.
        if (TierWithinType(RaceType, (uint32_t)own->P) == 9)
        {
            Bar.Show(false);
            FEngSetScriptByName(PackageName, "ELITE_HEADER", "show", true);
        }
        else
        {
            Bar.Show(true);
            FEngSetScriptByName(PackageName, "ELITE_HEADER", "hide", true);
            Bar.SetValue(TierProgress(RaceType, (uint32_t)own->P));
        }
    }
    else
    {
        // A player without an entry in this ladder still gets a row, with "--" for the rank, zeros
        // and an empty bar.
        PrintRow(PackageName, 10, "--", TheFEDatabase.GetPlayerName(), 0);
        PrintRowStatistics(PackageName, 10, View, 0, 0);
        Bar.Show(true);
        FEngSetScriptByName(PackageName, "ELITE_HEADER", "hide", true);
        FEngHideByName(PackageName, "performance_corner");
        Bar.SetValue(0.0f);
    }
    FEngSetScriptByName(PackageName, "RANK_TEXT_10", "Highlight", true);
    Bar.Update();
    if (Shown > 0)
    {
        if (!keep || SelectedRow > Shown)
            SelectedRow = 1;
        HighlightRow();
    }
    const int count = rankings.GetCount(Index, 0);
    Bars[0].Update(kRows, count, SelectionPosition);
    Bars[2].Update(kRows, count, SelectionPosition);
    // A ladder that goes on past the rows read lets scrolling move the page.
    if (rankings.GetEntry(Index, 0, FirstShown + kRows) != nullptr)
        Shown++;
}

// With Shown at 0 no row is highlighted, which ChangeRaceType uses to clear the old selection.
void UIOnlineOverallRankings::HighlightRow()
{
    for (int row = 1; row <= kRows; row++)
        FEngSetScriptByName(PackageName, ("High_Light_Bar_" + std::to_string(row)).c_str(),
                            row == SelectedRow && Shown > 0 ? "Highlight" : "UnHighlight", true);
}

void UIOnlineOverallRankings::Scroll(int direction)
{
    if (Shown <= 0)
        return;
    const int count = LobbyRankings::Get().GetCount(Index, 0);
    // SelectionPosition counts from 1 over the whole ladder, SelectedRow from 1 on the page, and
    // FirstShown from 0. With FirstShown 4 and row 3 the position is 7; one step down gives row 4
    // and position 8.
    const int position = SelectionPosition + direction;
    // Steps beyond the first or last entry are dropped, so the selection does not wrap.
    if (position < 1 || position > count)
        return;
    SelectionPosition = position;
    if (direction < 0)
    {
        // On the top row the page moves up by one entry and the selection stays in row 1.
        if (SelectedRow == 1)
        {
            FirstShown = FirstShown > 0 ? FirstShown - 1 : 0;
            DrawPage(true);
            SelectedRow = 1;
        }
        else
            SelectedRow--;
    }
    else
    {
        if (SelectedRow < kRows)
            SelectedRow++;
        else if (Shown > kRows)
        {
            // Shown is kRows + 1 when DrawPage found an entry after the page, and only then does
            // the page move; the selection stays on the last row.
            FirstShown++;
            DrawPage(true);
        }
    }
    HighlightRow();
    Bars[0].Update(kRows, count, SelectionPosition);
    Bars[2].Update(kRows, count, SelectionPosition);
}

void UIOnlineOverallRankings::ChangeRaceType(int direction)
{
    // The race types do not wrap: a step below 0 or above 5 does nothing.
    const int type = RaceType + direction;
    if (type < 0 || type > 5)
        return;
    RaceType = type;
    FirstShown = 0;
    SelectedRow = 1;
    // With Shown at 0 the accept button and clicks on rows are ignored until the new ladder is
    // drawn, although Names still holds the old players.
    Shown = 0;
    HighlightRow();
    for (int row = 1; row <= 10; row++)
        PrintRow(PackageName, row, " ", " ", 0);
    SelectionPosition = 1;
    RequestLadder();
}

// Changes the columns without asking the lobby again; the page and the selection are kept.
void UIOnlineOverallRankings::SetView(int view)
{
    View = view;
    DrawPage(true);
}

void UIOnlineOverallRankings::OpenCareer(const char *name)
{
    // The name has to be stored before the push, as the career view reads gSelectedUser in its
    // constructor. Pushing instead of switching leaves the ladder open underneath.
    SetSelectedUserName(name);
    FEngPushPackage(OL_VIEW_CAREER_PACKAGE, PackageName, 255, nullptr);
}

void UIOnlineOverallRankings::HandleMouse()
{
    // A click on a shown row selects it and opens that player's career view.
    for (int row = 1; row <= kRows && row <= Shown; row++)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "High_Light_Bar_%d", row);
        FEObject *bar = FEngFindObjectByName(PackageName, name);
        if (bar != nullptr && Names[row - 1][0] != 0 && FEngIsMouseClickOver(bar))
        {
            // Moves the ladder position by the same distance as the row: at position 6 on row 2, a
            // click on row 5 gives 9.
            SelectionPosition += row - SelectedRow;
            SelectedRow = row;
            HighlightRow();
            // The career view is opened by the button message, as with the pad, and the return
            // keeps one click to one action.
            FEngQueuePackageMessage(FE_BUTTON_PRESSED, PackageName, 0);
            return;
        }
    }
    for (int i = 0; i < 6; i++)
        if (Images[i] != nullptr && FEngIsMouseClickOver(Images[i]))
        {
            FEngSetScriptHash(PackageName, kOverallImages[i], FEHashUpper("Blink"), true);
            FEngQueuePackageMessage(kOverallImageMessages[i], PackageName, 0);
            return;
        }
    auto back = [](int result) { return result == FE_SCROLL_BACK || result == FE_SCROLL_PAGE_BACK; };
    // The vertical bar is polled only when the horizontal one reported nothing, so one call sends
    // at most one of these messages. Bar 0 is updated elsewhere but not polled here.
    if (Bars[1].Tick() != FE_SCROLL_NONE)
        FEngQueuePackageMessage(back(Bars[1].Result) ? FE_PAD_LEFT : FE_PAD_RIGHT, PackageName, 0);
    else if (Bars[2].Tick() != FE_SCROLL_NONE)
        FEngQueuePackageMessage(back(Bars[2].Result) ? FE_PAD_UP : FE_PAD_DOWN, PackageName, 0);
    // Row 10 opens the player's own career view directly, whether or not the ladder has an entry
    // for it.
    FEObject *own = FEngFindObjectByName(PackageName, "High_Light_Bar_10");
    if (own != nullptr && FEngIsMouseClickOver(own))
        OpenCareer(TheFEDatabase.GetPlayerName());
}

void UIOnlineOverallRankings::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_BACK:
    case OL_RANK_WAIT_BUTTON:
        DismissWait();
        FEngSwitchPackage(PackageName, OL_RANKINGS_PACKAGE, nullptr);
        break;
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_BUTTON_PRESSED:
        if (Shown > 0 && SelectedRow >= 1 && SelectedRow <= kRows && Names[SelectedRow - 1][0] != 0)
            OpenCareer(Names[SelectedRow - 1]);
        break;
    case FE_MESSAGE_UNDIM_COMPLETE:
        // The career view hides the navigation bar and dims this screen, so on its return the
        // buttons are set up again with this screen's own mask.
        if (gFEScreenLinks.ShowNavigationButtons != nullptr)
            gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
        HighlightRow();
        break;
    case FE_PAD_LTRIGGER: ChangeRaceType(-1); break;
    case FE_PAD_RTRIGGER: ChangeRaceType(1); break;
    case FE_MESSAGE_PAD_UP: Scroll(-1); break;
    case FE_MESSAGE_PAD_DOWN: Scroll(1); break;
    case FE_MESSAGE_PAD_LEFT: SetView(0); break;
    case FE_MESSAGE_PAD_RIGHT: SetView(1); break;
    case OL_RANK_MOUSE: HandleMouse(); break;
    default: break;
    }
}

int UIOnlineOverallRankings::GetSoundEvent(uint32_t message, FEObject *, uint32_t, FEPackage *, int suggested)
{
    // The triggers step through the race types and so get the left and right sounds; other
    // messages keep the suggested one.
    if (message == FE_PAD_LTRIGGER)
        return FE_SOUND_LEFT;
    if (message == FE_PAD_RTRIGGER)
        return FE_SOUND_RIGHT;
    return suggested;
}

// ---------------------------------------------------------------------------------------------
// Monthly

UIOnlineMonthlyRankings::UIOnlineMonthlyRankings(const FEScreenCreateData *data) : OnlineRankingsView(data)
{
    // Both arrows start hidden; Draw shows the one that leads to the other period.
    for (int i = 0; i < 2; i++)
    {
        Arrows[i] = FEngFindObject(PackageName, kMonthlyArrows[i]);
        FEngHide(PackageName, kMonthlyArrows[i]);
    }
    SetHeader(PackageName, OL_RANK_LABEL_MONTHLY);
    FEngPrintfByName(PackageName, "RANKMODE_TYPE", "%s", LabelText(OL_RANK_LABEL_ALL_TIME));
    for (int row = 1; row <= 12; row++)
        PrintByName(PackageName, "RANK_TEXT_%d", row, LabelText(kMonthlyRowLabels[row - 1]));
    // Row 0 is reset as well, although Draw fills only rows 1 to 12.
    for (int row = 0; row <= 12; row++)
    {
        PrintByName(PackageName, "RANK_PLAYER_%d", row, "");
        PrintByName(PackageName, "RANK_POINTS_%d", row, "0");
    }
    Pending = LobbyRankings::Get().RequestLeaders(OnLeaders, this);
    if (Pending > 0)
        ShowWait(OL_RANK_TEXT_WAIT, OL_RANK_WAIT_BUTTON);
    else if (Pending == 0)
        Draw();
    else
        ShowFailure(OL_RANK_TEXT_FAILED);
    if (Pending >= 0)
        FEngHideByName(PackageName, "VerticalScrollbar");
}

UIOnlineMonthlyRankings::~UIOnlineMonthlyRankings()
{
    LobbyRankings::Get().ClearComplete();
}

int UIOnlineMonthlyRankings::OnLeaders(const LobbyEvent *event, void *self)
{
    UIOnlineMonthlyRankings *screen = (UIOnlineMonthlyRankings *)self;
    screen->DismissWait();
    screen->Pending = -1;
    if (event == nullptr || event->Status != 0)
        screen->ShowFailure(OL_RANK_TEXT_FAILED);
    else
        screen->Draw();
    return 0;
}

void UIOnlineMonthlyRankings::Draw()
{
    // Period 2 is the all-time list and 3 the current month. The period also picks the block of
    // ladders to read, starting at RANK_LEADERS_FIRST or RANK_MONTH_LEADERS_FIRST.
    const bool allTime = Period == 2;
    // Only the arrow that leads to the other period shows: left from all-time, right from this
    // month.
    FEngShow(PackageName, kMonthlyArrows[allTime ? 0 : 1]);
    FEngHide(PackageName, kMonthlyArrows[allTime ? 1 : 0]);
    FEngPrintfByName(PackageName, "RANKMODE_TYPE", "%s",
                     LabelText(allTime ? OL_RANK_LABEL_ALL_TIME : OL_RANK_LABEL_THIS_MONTH));
    const int first = allTime ? RANK_LEADERS_FIRST : RANK_MONTH_LEADERS_FIRST;
    for (int i = 0; i < 6; i++)
        for (int place = 0; place < 2; place++)
        {
            // Two places for each of six race types fill rows 1 to 12; i = 2 and place = 1 give
            // row 6.
            const int row = 2 * i + place + 1;
            // Only the first row of a pair is given the race type's name; the second keeps its
            // label from the constructor. RankRaceTypeOf turns the ladder's number into the index
            // this table needs.
            if (place == 0)
                PrintByName(PackageName, "RANK_TEXT_%d", row,
                            LabelText(kMonthlyRaceTypeNames[RankRaceTypeOf(first + i)]));
            const LobbySnapshotRecord *entry = LobbyRankings::Get().GetEntry(first + i, Period, place);
            if (entry == nullptr)
            {
                // Without an entry the row is blanked, or it would keep the player drawn for the
                // other period.
                PrintByName(PackageName, "RANK_PLAYER_%d", row, "");
                PrintByName(PackageName, "RANK_POINTS_%d", row, "");
                continue;
            }
            PrintByName(PackageName, "RANK_PLAYER_%d", row, entry->Name);
            char points[16];
            FEngSPrintf(points, sizeof(points), "%$d", (int)entry->P);
            PrintByName(PackageName, "RANK_POINTS_%d", row, points);
        }
}

void UIOnlineMonthlyRankings::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case OL_RANK_WAIT_BUTTON:
        DismissWait();
        FEngSwitchPackage(PackageName, OL_RANKINGS_PACKAGE, nullptr);
        break;
    case FE_MESSAGE_PAD_BACK: FEngSwitchPackage(PackageName, OL_RANKINGS_PACKAGE, nullptr); break;
    case FE_MESSAGE_PAD_LEFT:
        // Changing the period sends no request: Draw reads either period from what RequestLeaders
        // brought in.
        Period = 3;
        Draw();
        break;
    case FE_MESSAGE_PAD_RIGHT:
        Period = 2;
        Draw();
        break;
    case OL_RANK_MOUSE:
        for (int i = 0; i < 2; i++)
            if (Arrows[i] != nullptr && FEngIsMouseClickOver(Arrows[i]))
            {
                FEngQueuePackageMessage(i == 0 ? FE_PAD_LEFT : FE_PAD_RIGHT, PackageName, 0);
                FEngSetScriptHash(PackageName, kMonthlyArrows[i], FEHashUpper("Blink"), true);
            }
        break;
    default: break;
    }
}

int UIOnlineMonthlyRankings::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoUpDown(suggested, true);
}

// ---------------------------------------------------------------------------------------------
// Career view

UIOnlineViewCareer::UIOnlineViewCareer(const FEScreenCreateData *data) : MenuScreen(data)
{
    FEngPrintfByName(PackageName, "Header_text", LabelText(OL_CAREER_LABEL_HEADER), gSelectedUser.Name);
    FEngPrintfByName(PackageName, "Player_Name", "%s", gSelectedUser.Name);
    Request();
    if (Pending > 0)
        WaitDialog =
            ShowDialogOneButtonNoBackLang(PackageName, "animating", FE_LABEL_CANCEL, OL_CAREER_WAIT_BUTTON,
                                          OL_RANK_TEXT_WAIT);
    FESliderDesc desc;
    desc.Package = PackageName;
    desc.Backing = "performance_backing";
    desc.Handle = "performance_tab";
    desc.Fill = "performance_bar3";
    Bar.Bind(desc, false);
    // The links may be null and are tested before use. HidNavigationBar records that this view hid
    // the bar, so the destructor brings back only a bar that was showing before.
    if (gFEScreenLinks.NavigationBarShowing != nullptr && gFEScreenLinks.NavigationBarShowing() &&
        gFEScreenLinks.SetNavigationBarShowing != nullptr)
    {
        gFEScreenLinks.SetNavigationBarShowing(false);
        HidNavigationBar = 1;
    }
    BackImage = FEngFindObjectByName(PackageName, "UI_PC_BACK");
}

UIOnlineViewCareer::~UIOnlineViewCareer()
{
    if (WaitDialog != 0)
        DismissDialog(WaitDialog);
    // OnReply uses its context unchecked, so a query still under way is cancelled here. OnReply
    // sets Pending to -1 first, which keeps a finished query from being cancelled.
    if (Pending > 0)
        LobbyPersona::Get().CancelQuery(Pending);
    if (HidNavigationBar && gFEScreenLinks.SetNavigationBarShowing != nullptr)
        gFEScreenLinks.SetNavigationBarShowing(true);
}

// Asks for the user and prints what Info holds at that moment, which before the first reply is
// only its initial state. Once Loaded is set it does nothing.
void UIOnlineViewCareer::Request()
{
    if (Loaded)
        return;
    Pending = LobbyPersona::Get().QueryUser(gSelectedUser.Name, OnReply, this);
    if (Pending < 0)
        ShowDialogOneButtonLang(PackageName, "", OL_RANK_LABEL_OK, FE_PAD_BACK, FE_PAD_BACK,
                                OL_CAREER_TEXT_NO_REQUEST);
    else
    {
        PrintOnlineUserStatistics(PackageName, Info);
        Bar.SetValue(1.0f);
        Bar.Update();
    }
}

int UIOnlineViewCareer::OnReply(const LobbyEvent *event, void *self)
{
    UIOnlineViewCareer *screen = (UIOnlineViewCareer *)self;
    if (screen->WaitDialog != 0)
        DismissDialog(screen->WaitDialog);
    screen->WaitDialog = 0;
    screen->Pending = -1;
    // Parse runs only for a good reply and fills Info from the body; a nonzero result counts as a
    // failure like a bad status.
    if (event == nullptr || event->Status != 0 || screen->Info.Parse((const char *)event->Body) != 0)
    {
        ShowDialogOneButtonLang(screen->PackageName, "", OL_RANK_LABEL_OK, FE_PAD_BACK, FE_PAD_BACK,
                                OL_CAREER_TEXT_FAILED);
        return 0;
    }
    // Loaded is set after this call, because Request returns at once when it is set, and it is
    // Request that prints the figures just parsed.
    screen->Request();
    screen->Loaded = 1;
    return 0;
}

// Leaving takes three stages: back or cancel starts the exit script, FE_MESSAGE_EXIT_COMPLETE
// undims screens below and sets Closing, and the next tick pops the package.
void UIOnlineViewCareer::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_BACK:
    case OL_CAREER_WAIT_BUTTON: FEngSetScript(PackageName, OL_RANK_ROOT, "FORWARD", true); break;
    case FE_MESSAGE_INIT_COMPLETE:
        // The view can lie over different screens; SetRootScript skips those that are not up.
        for (const char *package : {OL_RANKINGS_OVERALL_PACKAGE, "UI_OLZJMessenger.fng", "UI_OL_FriendDialogue.fng"})
            SetRootScript(package, "DIM");
        break;
    case OL_RANK_MOUSE:
        if (BackImage != nullptr && FEngIsMouseClickOver(BackImage))
            FEngQueuePackageMessage(FE_PAD_BACK, PackageName, 0);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        for (const char *package : {"UI_OL_FriendDialogue.fng", OL_RANKINGS_OVERALL_PACKAGE})
            SetRootScript(package, "UNDIM");
        Closing = 1;
        break;
    case FE_MESSAGE_TICK:
        if (Closing)
        {
            // Cleared before the pop, so a further tick does not pop again and no member is used
            // after the package has gone.
            Closing = 0;
            FEngPopPackage(PackageName);
        }
        break;
    default: break;
    }
}

int UIOnlineViewCareer::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventBackOnly(suggested);
}

// The rows in OnlineScreens.cpp point to this and the four functions below. The new screen is
// handed to the caller, which takes over its ownership.
MenuScreen *CreateUIOnlineRankingsMenu(const FEScreenCreateData *data)
{
    return new UIOnlineRankingsMenu(data);
}

MenuScreen *CreateUIOnlinePersonalRankings(const FEScreenCreateData *data)
{
    return new UIOnlinePersonalRankings(data);
}

MenuScreen *CreateUIOnlineOverallRankings(const FEScreenCreateData *data)
{
    return new UIOnlineOverallRankings(data);
}

MenuScreen *CreateUIOnlineMonthlyRankings(const FEScreenCreateData *data)
{
    return new UIOnlineMonthlyRankings(data);
}

MenuScreen *CreateUIOnlineViewCareer(const FEScreenCreateData *data)
{
    return new UIOnlineViewCareer(data);
}

/*
 * Runs the lobby room, online or LAN, where games are listed, searched, sorted and joined, and the
 * filter screen that narrows the search. While ListLoaded is clear, a tick in the online state
 * requests page 0; the reply settles Page and ListLoaded, and the game room's list event rebuilds
 * the rows. A join passes from OnJoinButton through a message to JoinSelectedGame and ends in
 * OnJoinReply, going round again after a ping or password prompt. The menu state keeps searches
 * apart: RequestGames needs OL_STATE_ONLINE and leaves OL_STATE_IN_ROOM, which the reply or a
 * cancel reverses. The filter screen writes straight into the user record that RequestGames reads.
 */
#include "fe/online/OnlineLobbyRoom.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "cars/ride/RideInfo.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineLoginScreens.h"
#include "fe/online/OnlineMainMenu.h"
#include "fe/online/OnlineMessages.h"
#include "fe/shell/MainMenuScreen.h"
#include "fe/shell/QRTrackSelectScreenManager.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/OnlineRaceOptionRows.h"
#include "feng/widgets/PCNavigationBar.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lobby/LobbyPersona.h"
#include "platform/Input.h"
#include "race/online/OnlineRaceManager.h"
#include "runstate/FrameClock.h"
#include "world/TrackNames.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace
{

constexpr const char *kWaitPackage = "animating";
constexpr const char *kLargeDialog = "GenericDialog_LARGE.fng";
// The product is 20000 ticks of RealTime4000, the clock ShowStatistics compares with.
constexpr uint32_t kStatisticsPeriod = 5 * 4000;
// Each bit is paired by position with the label in kTypeLabels, so the two tables must change
// together. The order is also a priority, because the first matching bit wins.
constexpr uint32_t kTypeBits[] = {0x04000000u, 0x08000000u, 0x10000000u, 0x20000000u,
                                  0x40000000u, 0x80000000u, 0x02000000u};
constexpr uint32_t kTypeLabels[] = {OL_LOBBY_TYPE_0, OL_LOBBY_TYPE_1, OL_LOBBY_TYPE_2, OL_LOBBY_TYPE_3,
                                    OL_LOBBY_TYPE_5_10, OL_LOBBY_TYPE_4, OL_LOBBY_TYPE_8};
// The positions are the tab numbers used by the switches in HandleMouse and NotificationMessage: 0
// creates, 1 joins, 2 refreshes, 3 opens the filters.
constexpr uint32_t kTabObjects[OL_LOBBY_TABS] = {OL_LOBBY_TAB_CREATE, OL_LOBBY_TAB_JOIN, OL_LOBBY_TAB_REFRESH,
                                                 OL_LOBBY_TAB_FILTERS};
constexpr const char *kRowColumns[OL_LOBBY_COLUMNS] = {"scroll_text_%d", "scroll_type_%d", "scroll_racers_%d",
                                                       "scroll_ping_%d", "scroll_course_%d"};
// The offered filter types.
constexpr int kFilterTypes[] = {0, 3};

// Column headers and arrows, and the sort key of each column.
struct SortColumn
{
    uint32_t Header;
    uint32_t Arrow;
    int32_t Key;
};
// The entries follow the order of kRowColumns, but the key is not the column's position: the ping
// column, fourth in the row, sorts by key 0 and the first column by key 1.
constexpr SortColumn kSortColumns[OL_LOBBY_COLUMNS] = {
    {0x6E351C30u, 0x31E62B1Au, 1}, {0x5B80B337u, 0x601EAB61u, 2}, {0x8E3E2242u, 0xBBB3F6ACu, 3},
    {0x17C1230Au, 0x3EF66D74u, 0}, {0xAAA423ABu, 0x9979A2D5u, 4},
};

// Set once a lobby room has sent the player back to the main menu; a new lobby room clears it.
bool sReturnToMainMenu = false;

bool IsLan()
{
    return TheFEDatabase.GameMode == OL_GAME_MODE_LAN;
}

FEObject *FindByFormat(const char *package, const char *format, int n)
{
    char name[40];
    FEngSPrintf(name, sizeof(name), format, n);
    return FEngFindObjectByName(package, name);
}

// A script that already runs is left alone, so the repeated rebuilds of the list do not start it
// over. A null object is accepted.
void ScriptUnlessRunning(FEObject *object, const char *script)
{
    if (object != nullptr && !FEngIsObjectScriptRunning(object, script))
        FEngSetObjectScript(object, script, true);
}

// Makes a list entry with blank cells and no labels. The key is the game's Ident, or 0 for a
// filler, and is how a row finds its game again. Null means the memory ran out, and the callers
// then stop adding entries.
LobbyGameItem *NewItem(uint32_t key)
{
    void *memory = bMallocTagged((int)sizeof(LobbyGameItem), "LobbyGameItem", __LINE__, 0);
    if (memory == nullptr)
        return nullptr;
    LobbyGameItem *item = new (memory) LobbyGameItem();
    std::memset(item->Cells, 0, sizeof(item->Cells));
    std::memset(item->Labels, 0, sizeof(item->Labels));
    item->Columns = OL_LOBBY_COLUMNS;
    item->UserValue = key;
    return item;
}

// A cell's literal text, as printing it with "%s" shows it: the item's own characters, copied
// without the formatter (which checks every text's pointer with the system, at a cost that a
// rebuild of the page's rows paid some seventy times).
void SetCellText(FEObject *cell, const char *text)
{
    uint16_t wide[OL_LOBBY_CELL_TEXT];
    int n = 0;
    // The cast to uint8_t keeps characters above 127 from being sign-extended: 0xE9 must become
    // 0x00E9 and not 0xFFE9. The loop stops one short of the buffer to leave room for the
    // terminator.
    for (; n < OL_LOBBY_CELL_TEXT - 1 && text[n] != 0; n++)
        wide[n] = (uint8_t)text[n];
    wide[n] = 0;
    FEngSetObjectText(cell, wide);
}

// The text an item shows in a column (1-based): its literal text, or its label's text.
const char *CellText(const LobbyGameItem *item, int column)
{
    const int i = column - 1;
    if (item->Cells[i][0] != 0 || item->Labels[i] == 0)
        return item->Cells[i];
    const char *text = FindLanguageString(item->Labels[i]);
    return text != nullptr ? text : "";
}

// The result is a 1-based column for FindRowByText. Any field other than name and type is taken as
// the track, column 5.
int SearchColumn(uint32_t field)
{
    return field == OL_LOBBY_SEARCH_NAME ? 1 : field == OL_LOBBY_SEARCH_TYPE ? 2 : 5;
}

uint32_t SearchPlaceholder(uint32_t field)
{
    return field == OL_LOBBY_SEARCH_NAME   ? OL_LOBBY_SEARCH_NAME_LABEL
           : field == OL_LOBBY_SEARCH_TYPE ? OL_LOBBY_SEARCH_TYPE_LABEL
                                           : OL_LOBBY_SEARCH_TRACK_LABEL;
}

// The class value a search sends: 3 minus the car's performance class.
int SearchCarClass()
{
    RideInfo ride;
    TheFEDatabase.GetPlayerRideInfo(0, &ride, 0);
    const int performanceClass = ride.GetPerformance().GetClass();
    // A class outside 0 to 3 counts as 0, so the result stays within 0 to 3: class 1 sends 2, and
    // class 7 sends 3.
    return 3 - (performanceClass >= 0 && performanceClass <= 3 ? performanceClass : 0);
}

} // namespace

// Returns the label of the first known bit in table order, so flags of 0x0C000000 give
// OL_LOBBY_TYPE_0 although two bits are set. With no known bit the result is 0, which leaves the
// type cell blank.
uint32_t LobbyGameTypeLabel(uint32_t customFlags)
{
    for (size_t i = 0; i < sizeof(kTypeBits) / sizeof(kTypeBits[0]); i++)
        if ((customFlags & kTypeBits[i]) != 0)
            return kTypeLabels[i];
    return 0;
}

// Types without a label give 0, and the filter row then prints an empty value.
uint32_t OnlineFilterTypeLabel(int type)
{
    switch (type)
    {
    case 0: return OL_LOBBY_TYPE_0;
    case 1: return OL_LOBBY_TYPE_1;
    case 2: return OL_LOBBY_TYPE_2;
    case 3: return OL_LOBBY_TYPE_3;
    case 4: return OL_LOBBY_TYPE_4;
    case 8: return OL_LOBBY_TYPE_8;
    case 10: return OL_LOBBY_TYPE_5_10;
    default: return 0;
    }
}

int OnlineFilterStepType(int type, int direction)
{
    const int count = (int)(sizeof(kFilterTypes) / sizeof(kFilterTypes[0]));
    // A type that is not offered counts as the first one, which the filter screen relies on to
    // detect and replace such a type.
    int index = 0;
    for (int i = 0; i < count; i++)
        if (kFilterTypes[i] == type)
            index = i;
    // The remainder of a negative number is negative in C++, hence the second addition and modulo.
    // From type 0 a step of -1 gives (-1 + 2) % 2 = 1, which is type 3; a step of 0 stays on the
    // offered type.
    index = ((index + direction) % count + count) % count;
    return kFilterTypes[index];
}

// The server's configuration record sets the page size; without a record or without the field the
// built-in size applies.
int LobbyGamesPerPage(const char *configRecord)
{
    const char *value = configRecord != nullptr ? TagFieldFind(configRecord, "GAMES_PER_UPDATE") : nullptr;
    return value != nullptr ? std::atoi(value) : OL_LOBBY_GAMES_PER_PAGE;
}

// The list's rows.

void LobbyGameList::RebuildRows()
{
    // Walks the screen rows and the entries of the visible window in step, and hides the rows left
    // over when the entries run out. The casts hold because BuildRows adds only LobbyGameRow rows
    // and RefreshGameList only LobbyGameItem entries.
    ScrollerDatumNode *e = FirstVisible;
    for (FEHighlightGroup *group = RowHead; group != nullptr; group = group->Next)
    {
        LobbyGameRow *row = (LobbyGameRow *)group;
        if (e == nullptr)
        {
            row->Hide();
            continue;
        }
        const LobbyGameItem *item = (const LobbyGameItem *)e;
        row->Show();
        for (int c = 0; c < OL_LOBBY_COLUMNS; c++)
        {
            FEObject *cell = row->Cells[c];
            if (cell == nullptr)
                continue;
            // Literal text takes precedence over a label. A cell with neither is written as empty
            // text, which wipes what an earlier game left there.
            if (item->Cells[c][0] == 0 && item->Labels[c] != 0)
                FEngSetLanguageHash(cell, item->Labels[c]);
            else
                SetCellText(cell, item->Cells[c]);
        }
        e = e->Next;
    }
}

// The lobby room.

MenuScreen *CreateUIOLLobbyRoom(const FEScreenCreateData *data)
{
    sReturnToMainMenu = false;
    return new (std::nothrow) UIOLLobbyRoom(data);
}

UIOLLobbyRoom::UIOLLobbyRoom(const FEScreenCreateData *data)
    : MenuScreen(data), Games(PackageName, "Scroll_Area", "scrollbar", true, false, false, true)
{
    // Setting the due time to now lets the first tick draw the statistics without waiting a full
    // period.
    StatisticsDue = (uint32_t)TheFrameClock.RealTime4000;
    PingWarning = TheFEDatabase.BadConnectionWarning;
    // A password typed in an earlier room must not be sent with a join from this one.
    gLobbyJoinPassword = nullptr;
    if (IsLan())
        FEngSetLanguageHash(FEngFindStringByName(PackageName, "Header_text"), OL_LOBBY_HEADER_LAN);
    Status.Begin(this, 1);
    if (TheOnlineRaceManager.State != ONLINE_STATE_ACTIVATED)
        TheOnlineRaceManager.Activate();
    LobbyGameRoom::Get().SetNotifyCallback(OnGameRoomEvent, this);
    if (!IsLan())
        gFELobbyIconFlag = 1;
    FEngSetCurrentButton(PackageName, OL_LOBBY_TAB_CREATE);
    FEngPrintf(PackageName, OL_LOBBY_STAT_PLAYERS, "0");
    FEngPrintf(PackageName, OL_LOBBY_STAT_GAMES, "0");
    // The mark is moved from the database into this room, so it reports a change of filters once.
    FiltersChanged = TheFEDatabase.OnlineFiltersChanged;
    TheFEDatabase.OnlineFiltersChanged = 0;
    BuildRows();
    RideInfo ride;
    TheFEDatabase.GetPlayerRideInfo(0, &ride, 0);
    gShellScreenLinks.ShowGarageCar(ride, MAIN_MENU_GARAGE_MODE);
    for (int i = 0; i < OL_LOBBY_TABS; i++)
    {
        // Buttons holds the objects tested against the mouse, numbered from 1 in the package,
        // while Tabs holds the objects that are highlighted and made current. Both are indexed by
        // tab number.
        Buttons[i] = FindByFormat(PackageName, "UI_PC_Generic_Button_sm_%d", i + 1);
        Tabs[i] = FEngFindObject(PackageName, kTabObjects[i]);
    }
    Tab = 0;
    HighlightTab();
    FEngHideByName(PackageName, "ScrollBar_Arrow_1");
    RefreshGameList(false);
    PushHelpBar(Data.HelpBarMask);
    SysTracePrint(SYS_TRACE_FE, "LOBBY ROOM: up%s\n", IsLan() ? " (LAN)" : "");
}

UIOLLobbyRoom::~UIOLLobbyRoom()
{
    // A search under way carries this room as its context, and OnSearchReply writes to it, so it
    // has to be cancelled before the room goes.
    LobbyCore::Get().CancelCommandsFor(OnSearchReply, true);
    // The game room a join opens is made before this room goes: its callback stays.
    LobbyGameRoom::Get().ClearNotifyCallbackOf(this);
    if (Dialog != 0)
        DismissDialog(Dialog);
    Status.Dismiss();
}

void UIOLLobbyRoom::BuildRows()
{
    for (int n = 1; n <= OL_LOBBY_ROWS; n++)
    {
        LobbyGameRow *row = new (std::nothrow) LobbyGameRow();
        if (row == nullptr)
            break;
        for (int c = 0; c < OL_LOBBY_COLUMNS; c++)
        {
            // A column object that the package lacks leaves a null cell, which RebuildRows passes
            // over.
            row->Cells[c] = FindByFormat(PackageName, kRowColumns[c], n);
            row->AddMember(row->Cells[c]);
        }
        row->Main = FindByFormat(PackageName, "High_Light_%d", n);
        row->Lock = FindByFormat(PackageName, "Lock_Icon_%d", n);
        row->MiniIcon = FindByFormat(PackageName, "H2_mini_icon_%d", n);
        Games.AddItem(row);
    }
    RefreshGameList(false);
}

// Filler entries have an empty first cell, so a filler under the cursor counts as no selection,
// both for joining and for remembering the choice.
const LobbyGameItem *UIOLLobbyRoom::SelectedItem() const
{
    const LobbyGameItem *item = (const LobbyGameItem *)Games.CurrentEntry;
    return item != nullptr && item->Cells[0][0] != 0 ? item : nullptr;
}

// Rebuilds the whole list: remembers the chosen name, deletes the entries, adds one per game, pads
// the page with fillers, puts the window back at the top and restores the selection by name. When
// keep is set no games are added and the page holds fillers alone.
void UIOLLobbyRoom::RefreshGameList(bool keep)
{
    // The game the player chose is remembered across rebuilds: a search empties the list before
    // its games arrive, and the choice must not fall to the first game listed meanwhile.
    if (const LobbyGameItem *chosen = SelectedItem())
    {
        // A selection that the previous rebuild made by itself is not recorded, so the player's
        // earlier choice stays in ChosenGame and is selected again once that game is back in the
        // list.
        if (!SelectionByRebuild)
            FEngSPrintf(ChosenGame, sizeof(ChosenGame), "%s", chosen->Cells[0]);
        if (Games.CurrentRow != nullptr)
            Games.CurrentRow->SetScript(Games.CurrentRow->UnHighlightScript, "UnHighlight");
    }
    char remembered[64];
    FEngSPrintf(remembered, sizeof(remembered), "%s", ChosenGame);
    Games.DeleteAllEntries();
    int games = 0;
    LobbyGameRoom &room = LobbyGameRoom::Get();
    const NetSortedList *list = room.GameList();
    if (!keep && list != nullptr)
    {
        const int count = NetListCount(list);
        for (int i = 0; i < count; i++)
        {
            const LobbyGameRecord *game = (const LobbyGameRecord *)NetListGet(list, i);
            if (game == nullptr)
                continue;
            // The Ident goes into UserValue so that the lock icons and the join look the game up
            // by number and not by the name shown.
            LobbyGameItem *item = NewItem((uint32_t)game->Ident);
            if (item == nullptr)
                break;
            FEngSPrintf(item->Cells[0], OL_LOBBY_CELL_TEXT, "%s", GameDisplayName(game));
            item->Labels[1] = LobbyGameTypeLabel((uint32_t)game->CustFlags);
            FEngSPrintf(item->Cells[2], OL_LOBBY_CELL_TEXT, "%d/%d", (int)game->Count, (int)game->MaxSize);
            const GameLatencyEntry *ping = room.FindLatencyEntry(game->Ident);
            if (ping != nullptr && ping->Latency >= 0)
                FEngSPrintf(item->Cells[3], OL_LOBBY_CELL_TEXT, "%dms", (int)ping->Latency);
            else
                FEngSPrintf(item->Cells[3], OL_LOBBY_CELL_TEXT, "???");
            SysTracePrint(SYS_TRACE_FE, "LOBBY ROOM: game %s %s ping %s\n", item->Cells[0], item->Cells[2],
                          item->Cells[3]);
            const char *track = TagFieldFind(game->Params, "TRACK");
            // A game whose parameters lack the TRACK field is labelled as track 0.
            item->Labels[4] = GetTrackNameStringHash(track != nullptr ? std::atoi(track) : 0, false);
            FEngSPrintf(item->Text, FE_SCROLLER_TEXT, "%s", item->Cells[0]);
            Games.AddEntry(item);
            games++;
        }
    }
    int fillers = 0;
    // The page is padded to its full number of rows. Fillers are disabled and nameless:
    // MoveSelection steps over them by the first property, SelectedItem rejects them by the
    // second.
    while (Games.EntryCount < OL_LOBBY_ROWS)
    {
        LobbyGameItem *item = NewItem(0);
        if (item == nullptr)
            break;
        item->Enabled = 0;
        Games.AddEntry(item);
        fillers++;
    }
    // Filler rows: from the row after the last game (fillers only fill a short list).
    for (int n = games + 1; n <= OL_LOBBY_ROWS && fillers > 0; n++, fillers--)
    {
        // Rows may still show the icons of games from the last rebuild. With three games and four
        // fillers, rows 4 to 7 are cleared.
        ScriptUnlessRunning(FindByFormat(PackageName, "Lock_Icon_%d", n), "Hide");
        FEngHideObject(FindByFormat(PackageName, "H2_mini_icon_%d", n));
    }
    // The entry that was current has been deleted, so the pointer is dropped before FindRowByText
    // reads it.
    Games.CurrentEntry = nullptr;
    Games.FirstVisible = Games.EntryHead;
    // TopIndex counts from 1; 0 stands for an empty list.
    Games.TopIndex = Games.EntryHead != nullptr ? 1 : 0;
    SelectionByRebuild = 0;
    // FindRowByText selects and highlights the match itself, which is why this branch is empty.
    // Otherwise the first game is selected and marked as the rebuild's own pick, so that it does
    // not replace the remembered name.
    if (remembered[0] != 0 && FindRowByText(1, remembered))
    {
    }
    else if (games > 0)
    {
        Games.SelectIndex(0);
        SelectionByRebuild = 1;
    }
    Games.CurrentRow = Games.RowOfEntry(Games.CurrentEntry);
    if (Games.CurrentRow != nullptr)
        Games.CurrentRow->SetScript(Games.CurrentRow->HighlightScript, "Highlight");
    UpdateLockIcons();
}

// Goes through the visible entries in step with the row numbers and then refreshes the rows. A
// game without a latency entry shows as unlocked; the join itself does not use this icon's source
// but the game's SysFlags.
void UIOLLobbyRoom::UpdateLockIcons()
{
    LobbyGameRoom &room = LobbyGameRoom::Get();
    const ScrollerDatumNode *e = Games.FirstVisible;
    for (int n = 1; n <= OL_LOBBY_ROWS && e != nullptr; n++, e = e->Next)
    {
        const LobbyGameItem *item = (const LobbyGameItem *)e;
        if (item->Cells[0][0] == 0)
            continue;
        const GameLatencyEntry *entry = room.FindLatencyEntry((int32_t)item->UserValue);
        FEObject *lock = FindByFormat(PackageName, "Lock_Icon_%d", n);
        ScriptUnlessRunning(lock, entry != nullptr && entry->Passworded ? "locked" : "unlocked");
    }
    Games.RefreshRowsEnabled();
    Games.Refresh(true);
}

// Asks for one page of games with the user's filters and returns 0 once the search is sent. It
// returns -1 when the menu state is not online, which includes a search still waiting, or when the
// search is refused.
int UIOLLobbyRoom::RequestGames(int page)
{
    if (OnlineMenuState() != OL_STATE_ONLINE)
        return -1;
    UserRecord &user = TheFEDatabase.User;
    // LAN games are never searched as ranked, and the user record itself is changed to say so.
    if (IsLan())
        user.Ranked = 0;
    const int perPage = LobbyGamesPerPage(LobbyCore::Get().GetConfigRecord());
    LobbySearchFilter filter = {};
    // Pages count from 0: with 20 games a page, page 2 starts at game 40.
    filter.Start = page * perPage;
    filter.Count = perPage;
    filter.AnyClass = TheFEDatabase.OnlineAnyClass;
    filter.RaceType = user.OnlineRaceKind;
    filter.Ranked = user.Ranked;
    filter.Collisions = user.CollisionsOn;
    filter.Rbrkr = user.Rbrkr;
    filter.Cancel = 0;
    SysTracePrint(SYS_TRACE_FE, "LOBBY ROOM: games page %d (%d a page)\n", page, perPage);
    if (LobbyGameRoom::Get().SearchGames(filter, SearchCarClass(), OnSearchReply, this) < 0)
        return -1;
    // Leaving the online state blocks another search, and the tick's own request, until
    // OnSearchReply or the cancel message restores it.
    SetOnlineMenuState(OL_STATE_IN_ROOM);
    Dialog = ShowDialogOneButtonNoBackLang(PackageName, kWaitPackage, FE_LABEL_CANCEL, OL_LOBBY_SEARCH_CANCEL,
                                           OL_LOBBY_TEXT_SEARCHING);
    return 0;
}

// Receives the outcome of RequestGames, with the room as context. A null reply is treated like a
// refused one.
int UIOLLobbyRoom::OnSearchReply(const LobbyEvent *reply, void *context)
{
    UIOLLobbyRoom *self = (UIOLLobbyRoom *)context;
    if (self->Dialog != 0)
        self->Dialog = DismissDialog(self->Dialog);
    if (reply == nullptr || reply->Status != 0)
    {
        SysTracePrint(SYS_TRACE_FE, "LOBBY ROOM: search refused (%08x)\n", reply != nullptr ? reply->Status : 0u);
        // The list counts as loaded even after a failure; otherwise the next tick would send the
        // search again, over the message shown here.
        self->ListLoaded = 1;
        ShowDialogOKLang(self->PackageName, "", OL_LOBBY_TEXT_SEARCH_FAILED);
    }
    else
    {
        const NetSortedList *list = LobbyGameRoom::Get().GameList();
        // An empty first page is a valid answer. An empty later page means the player went past
        // the end, so Page returns to 0 and the cleared ListLoaded makes the next tick request it.
        if (self->Page == 0 || (list != nullptr && NetListCount(list) > 0))
            self->ListLoaded = 1;
        else
        {
            self->Page = 0;
            self->ListLoaded = 0;
        }
    }
    SetOnlineMenuState(OL_STATE_ONLINE);
    // Scripted runs wait for the list.
    InputScriptSignal("ollobby");
    return 0;
}

void UIOLLobbyRoom::OnGameRoomEvent(int event, const LobbyGameRecord *, void *context)
{
    if (event == kGameNotifyList)
        ((UIOLLobbyRoom *)context)->RefreshGameList(false);
}

// Selects the first entry whose text in the 1-based column equals the given text, ignoring case;
// part of a name does not match. When nothing matches it returns false and leaves the selection as
// it was.
bool UIOLLobbyRoom::FindRowByText(int column, const char *text)
{
    if (column < 1 || text == nullptr)
        return false;
    for (ScrollerDatumNode *e = Games.EntryHead; e != nullptr; e = e->Next)
    {
        const LobbyGameItem *item = (const LobbyGameItem *)e;
        if (item->Columns < column)
            return false;
        if (strcasecmp(CellText(item, column), text) != 0)
            continue;
        // Select it and bring it into the window.
        ScrollerDatumNode *old = Games.CurrentEntry;
        // The old row loses its highlight only if the selection really moves, and this must
        // precede the change of CurrentEntry and CurrentRow.
        if (Games.CurrentRow != nullptr && old != e)
            Games.CurrentRow->SetScript(Games.CurrentRow->UnHighlightScript, "UnHighlight");
        Games.CurrentEntry = e;
        const int index = Games.EntryIndex(e);
        // An entry outside the window becomes its top row. With TopIndex 5 and 8 rows, entries 5
        // to 12 are in view, so entry 13 moves the window to start at 13.
        if (index < Games.TopIndex || index >= Games.TopIndex + Games.RowCount)
        {
            Games.TopIndex = index;
            Games.FirstVisible = e;
        }
        Games.CurrentRow = Games.RowOfEntry(e);
        if (Games.CurrentRow != nullptr)
            Games.CurrentRow->SetScript(Games.CurrentRow->HighlightScript, "Highlight");
        Games.Refresh(true);
        // A row found this way counts as the player's choice, so the next rebuild remembers it.
        SelectionByRebuild = 0;
        return true;
    }
    return false;
}

// Looks ahead for an enabled entry before moving, so that the fillers at the end of a short page
// count as its end. Running off the bottom requests the next page; running off the top of a later
// page goes straight to page 0, from page 3 as well as from page 1.
void UIOLLobbyRoom::MoveSelection(int direction)
{
    const ScrollerDatumNode *current = Games.CurrentEntry;
    const ScrollerDatumNode *next = current != nullptr ? (direction > 0 ? current->Next : current->Prev) : nullptr;
    while (next != nullptr && !next->Enabled)
        next = direction > 0 ? next->Next : next->Prev;
    if (direction > 0)
    {
        // The last game of the page: the next page.
        if (next == nullptr)
        {
            // Whether a next page exists is not known here; OnSearchReply returns to page 0 if it
            // comes back empty.
            Page++;
            RequestGames(Page);
            return;
        }
        Games.SelectNext();
    }
    else
    {
        if (next == nullptr)
        {
            if (Page > 0)
            {
                Page = 0;
                RequestGames(0);
            }
            return;
        }
        Games.SelectPrev();
    }
    // The player moved the selection, so the next rebuild may record it as the choice.
    SelectionByRebuild = 0;
    UpdateLockIcons();
}

// The tab's object also becomes the package's current button, because an accept press is resolved
// through that button and not through Tab.
void UIOLLobbyRoom::HighlightTab()
{
    if (TabObject != nullptr)
        FEngSetObjectScript(TabObject, "UnHighlight", true);
    TabObject = Tabs[Tab];
    if (TabObject != nullptr)
    {
        FEngSetObjectScript(TabObject, "Highlight", true);
        FEngSetCurrentButtonObject(PackageName, TabObject);
    }
}

void UIOLLobbyRoom::CreateGame()
{
    // While a search or a join is waiting the state is not online, and the press is ignored.
    if (OnlineMenuState() != OL_STATE_ONLINE)
        return;
    // JoinSelectedGame sets this flag to 1, so it has to be reset when the player creates a game
    // instead.
    TheFEDatabase.OnlineJoinFlag = 0;
    // A track selection manager that already exists means the flow has begun, so neither a second
    // one nor another package switch follows.
    if (gQRTrackSelectScreenManager == nullptr && CreateQRTrackSelectScreenManager())
    {
        gQRTrackSelectScreenManager->SetCurrentStep("UI_QRModeSelect.fng");
        FEngSwitchPackage(PackageName, "UI_QRModeSelect.fng", nullptr);
    }
}

// Starts a join afresh. Both paths end in OL_LOBBY_JOIN, which NotificationMessage hands to
// JoinSelectedGame: a ranked game sends it from the OK of a confirmation, any other game at once.
void UIOLLobbyRoom::OnJoinButton()
{
    if (TheFEDatabase.User.Ranked != 1)
    {
        // The password of an earlier attempt is forgotten and the ping warning restored, since
        // joining anyway had switched it off.
        gLobbyJoinPassword = nullptr;
        PingWarning = TheFEDatabase.BadConnectionWarning;
    }
    if (SelectedItem() == nullptr)
        return;
    if (TheFEDatabase.User.Ranked == 1)
        ShowDialogTwoButtonLang(PackageName, "", FE_LABEL_CANCEL, FE_LABEL_OK, 0, OL_LOBBY_JOIN, 0, 0,
                                OL_LOBBY_TEXT_RANKED_JOIN);
    else
        FEngSendMessageToPackage(OL_LOBBY_JOIN, PackageName);
}

void UIOLLobbyRoom::RefreshTab()
{
    Page = 0;
    // A nonzero result means no search was sent, so no reply will come and the player is told
    // here.
    if (RequestGames(0) != 0)
    {
        if (Dialog != 0)
            Dialog = DismissDialog(Dialog);
        ShowDialogOKLang(PackageName, "", OL_LOBBY_TEXT_NO_REQUEST);
    }
}

// Carries a join as far as it can go and may run several times for one attempt. The ping question,
// if answered with yes, comes back with PingWarning cleared, and the password prompt comes back
// with gLobbyJoinPassword set; each pass starts again from the selected row.
void UIOLLobbyRoom::JoinSelectedGame()
{
    const LobbyGameItem *item = SelectedItem();
    if (item == nullptr)
        return;
    TheFEDatabase.OnlineJoinFlag = 1;
    LobbyGameRoom &room = LobbyGameRoom::Get();
    const LobbyGameRecord *game = room.FindGame((int32_t)item->UserValue);
    // The game may have gone since the row was built; then nothing is sent.
    if (game == nullptr)
        return;
    // The record is copied, so the name and flags used below and in the waiting dialog do not
    // depend on the list's own record.
    GameToJoin = *game;
    const GameLatencyEntry *ping = room.FindLatencyEntry(game->Ident);
    // A negative latency asks about an unknown ping, one above the limit about a slow one. A
    // latency exactly at the limit passes, and so does a game with no latency entry at all.
    if (PingWarning && ping != nullptr && (ping->Latency < 0 || ping->Latency > OL_LOBBY_PING_WARNING_ABOVE))
    {
        const uint32_t text = ping->Latency < 0 ? OL_LOBBY_TEXT_PING_UNKNOWN : OL_LOBBY_TEXT_PING_SLOW;
        ShowDialogTwoButtonLang(PackageName, kLargeDialog, FE_LABEL_YES, FE_LABEL_NO, OL_LOBBY_JOIN_ANYWAY, 0, 0, 1,
                                text);
        return;
    }
    SetRankedCar(&GameToJoin);
    const bool locked = ((uint32_t)GameToJoin.SysFlags & kGamePassworded) != 0;
    // A null pointer means that no password has been entered yet, while an empty string counts as
    // entered. The prompt therefore does not come up again on the pass that follows it.
    if (locked && gLobbyJoinPassword == nullptr)
    {
        FEngPushPackage(OL_JOIN_PASSWORD_PACKAGE, PackageName, 1, nullptr);
        return;
    }
    const char *password = gLobbyJoinPassword != nullptr ? gLobbyJoinPassword : "";
    // This compares addresses, not text. After a typed password the pointer is this very buffer,
    // and formatting a buffer into itself is undefined.
    if (password != LobbyJoinPassword)
        FEngSPrintf(LobbyJoinPassword, sizeof(LobbyJoinPassword), "%s", password);
    FEngSPrintf((char *)TheFEDatabase.User.Block13B, sizeof(TheFEDatabase.User.Block13B), "%s", password);
    if (gLobbyJoinPassword != nullptr)
        TheFEDatabase.User.Passworded = 1;
    // A negative result means that no reply will follow, so the state stays online and no waiting
    // dialog opens. Otherwise OnJoinReply ends the wait begun below.
    if (room.JoinGame(GameToJoin.Name, gLobbyJoinPassword, OnJoinReply, this) < 0)
    {
        ShowDialogOKLang(PackageName, "", OL_LOBBY_TEXT_JOIN_REFUSED);
        return;
    }
    SetOnlineMenuState(OL_STATE_IN_ROOM);
    Dialog = ShowDialogMessageLang(PackageName, kWaitPackage, OL_LOBBY_TEXT_JOINING, GameDisplayName(&GameToJoin));
}

// Does nothing for a null or unranked game.
void UIOLLobbyRoom::SetRankedCar(const LobbyGameRecord *game)
{
    if (game == nullptr || ((uint32_t)game->SysFlags & kGameRanked) == 0)
        return;
    // The shown car races the ranked game: the lobby hears of it before the join.
    SysTracePrint(SYS_TRACE_FE, "LOBBY ROOM: ranked game of kind %d\n",
                  RaceTypeFromIndex(LobbyGameRoom::Get().GetRaceTypeIndex(game)));
    RideInfo ride;
    TheFEDatabase.GetPlayerRideInfo(0, &ride, 0);
    LobbyPersona &persona = LobbyPersona::Get();
    persona.SetCarDescription(&ride);
    persona.SendAuxInfo(nullptr, nullptr);
}

int UIOLLobbyRoom::OnJoinReply(const LobbyEvent *reply, void *context)
{
    UIOLLobbyRoom *self = (UIOLLobbyRoom *)context;
    if (self->Dialog != 0)
        self->Dialog = DismissDialog(self->Dialog);
    // A missing reply gets a code that none of the branches below names, so it ends in the general
    // failure message.
    const uint32_t code = reply != nullptr ? reply->Status : LobbyTag("none");
    const char *package = self->PackageName;
    // The state is restored before the outcome is examined, so that after a refusal the room can
    // search again.
    SetOnlineMenuState(OL_STATE_ONLINE);
    if (code == 0)
    {
        LobbyGameRoom::Get().SetReady(false);
        FEngSwitchPackage(package, OL_GAME_ROOM_PACKAGE, nullptr);
    }
    else if (code == LobbyTag("ugam") || code == LobbyTag("full") || code == LobbyTag("asta"))
    {
        const uint32_t text = code == LobbyTag("ugam")   ? OL_LOBBY_TEXT_NO_GAME
                              : code == LobbyTag("full") ? OL_LOBBY_TEXT_FULL
                                                         : OL_LOBBY_TEXT_STARTED;
        // Whichever way this dialog is closed, it sends OL_LOBBY_JOIN_REFUSED_OK, where the count
        // kept in FailedJoins decides whether the list is fetched again.
        ShowDialogOneButtonLang(package, "", FE_LABEL_OK, OL_LOBBY_JOIN_REFUSED_OK, OL_LOBBY_JOIN_REFUSED_OK, text);
        self->FailedJoins++;
    }
    else if (code == LobbyTag("pass"))
    {
        // Forgetting the password makes the next attempt prompt for it again.
        gLobbyJoinPassword = nullptr;
        ShowDialogOKLang(package, "", OL_LOBBY_TEXT_WRONG_PASSWORD);
    }
    else if (code == LobbyTag("invp"))
        ShowDialogOneButtonNoBackLang(package, "", FE_LABEL_OK, 0, OL_LOBBY_TEXT_NOT_INVITED);
    else
        ShowDialogOKLang(package, "", OL_LOBBY_TEXT_JOIN_FAILED);
    return 0;
}

void UIOLLobbyRoom::StartSearchInput(uint32_t field)
{
    // For a short time after one input ends, no new one opens. InputEverEnded is needed because
    // InputEnded holds no real time before the first input, and the unsigned difference stays
    // right when the clock wraps.
    const uint32_t now = (uint32_t)TheFrameClock.RealTime4000;
    if (InputEverEnded && now - InputEnded < OL_LOBBY_SEARCH_GUARD_TICKS)
        return;
    // The field is kept until the text entry ends, where it tells a search from a password.
    SearchField = field;
    BeginTextInput(field, 0, "", 32);
}

// Lets the list take the mouse first, then moves the tab highlight to a button the mouse is held
// on. A click is then offered to the buttons, the column headers and the search fields in that
// order, and the first hit ends the handling.
void UIOLLobbyRoom::HandleMouse()
{
    Games.HandleMouse();
    FEHighlightGroup *row = Games.RowOfEntry(Games.CurrentEntry);
    if (row != nullptr && row->Main != nullptr && FEngIsMouseDownOver(row->Main))
    {
        Tab = 1;
        FEngSendMessageToPackage(FE_MESSAGE_BUTTON_PRESSED, PackageName);
    }
    for (int i = 0; i < OL_LOBBY_TABS; i++)
        if (Buttons[i] != nullptr && FEngIsMouseDownOver(Buttons[i]) && Tab != i)
        {
            Tab = i;
            HighlightTab();
        }
    const int button = 0;
    if (!gFEngMouse.Clicked[button])
        return;
    for (int i = 0; i < OL_LOBBY_TABS; i++)
    {
        if (Buttons[i] == nullptr || !FEngIsMouseClickOver(Buttons[i]))
            continue;
        switch (i)
        {
        case 0: CreateGame(); break;
        case 1: OnJoinButton(); break;
        case 2: RefreshTab(); break;
        default: FEngSwitchPackage(PackageName, OL_FILTERS_PACKAGE, nullptr); break;
        }
        return;
    }
    for (int c = 0; c < OL_LOBBY_COLUMNS; c++)
    {
        const SortColumn &column = kSortColumns[c];
        if (!FEngIsMouseClickOver(FEngFindObject(PackageName, column.Header)) &&
            !FEngIsMouseClickOver(FEngFindObject(PackageName, column.Arrow)))
            continue;
        // The arrow's script is chosen from the direction before it is flipped. A column at 0
        // plays "Sort Up", becomes 1 and is sorted with true; the next click plays "Sort Down" and
        // sorts with false.
        FEngSetScript(PackageName, column.Arrow, SortDirection[c] ? "Sort Down" : "Sort Up", true);
        SortDirection[c] = SortDirection[c] ? 0 : 1;
        LobbyGameRoom::Get().SetSort(column.Key, SortDirection[c] != 0);
        return;
    }
    for (uint32_t field : {OL_LOBBY_SEARCH_NAME, OL_LOBBY_SEARCH_TYPE, OL_LOBBY_SEARCH_TRACK})
        if (FEngIsMouseClickOver(FEngFindObject(PackageName, field)))
        {
            StartSearchInput(field);
            return;
        }
}

void UIOLLobbyRoom::ShowStatistics()
{
    const uint32_t now = (uint32_t)TheFrameClock.RealTime4000;
    // The signed difference works across a wrap of the clock: with a due time of 0xFFFFFFF0 and
    // now at 0x10 it is 32, so the statistics are drawn.
    if ((int32_t)(now - StatisticsDue) < 0)
        return;
    const int32_t *words = (const int32_t *)LobbyCore::Get().GetServerRecord();
    // The due time is not moved on here, so a record that is still missing is looked for again on
    // the next tick.
    if (words == nullptr)
        return;
    // The server record is read as an array of 32-bit words, so these sums depend on its layout:
    // two words make up the players and three the games.
    FEngPrintf(PackageName, OL_LOBBY_STAT_PLAYERS, "%d", (int)(words[2] + words[4]));
    FEngPrintf(PackageName, OL_LOBBY_STAT_GAMES, "%d", (int)(words[5] + words[6] + words[7]));
    StatisticsDue = now + kStatisticsPeriod;
}

// Handles the room's own messages first. Cases that break go on to the status object at the end;
// those that return, such as leaving the screen or cancelling a search, keep the message from it.
void UIOLLobbyRoom::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_TICK:
        // The conditions are evaluated left to right, so Page is reset and the search sent only
        // when the room is online with no list loaded. On failure ListLoaded is set, which stops a
        // new attempt and a new dialog on every tick.
        if (OnlineMenuState() == OL_STATE_ONLINE && !ListLoaded && RequestGames(Page = 0) != 0)
        {
            ListLoaded = 1;
            ShowDialogOneButtonNoBackLang(PackageName, "", FE_LABEL_OK, FE_MESSAGE_PAD_BACK, OL_LOBBY_TEXT_NO_REQUEST);
        }
        ShowStatistics();
        break;
    case OL_LOBBY_SEARCH_CANCEL:
        if (Dialog != 0)
            Dialog = DismissDialog(Dialog);
        // The pending reply is dropped, so what OnSearchReply would have done is done here: the
        // list counts as loaded and the state goes back to online.
        LobbyCore::Get().CancelCommandsFor(OnSearchReply, true);
        ListLoaded = 1;
        if (OnlineMenuState() == OL_STATE_IN_ROOM)
            SetOnlineMenuState(OL_STATE_ONLINE);
        return;
    case FE_MESSAGE_PAD_DOWN:
        MoveSelection(1);
        break;
    case FE_MESSAGE_PAD_UP:
        MoveSelection(-1);
        break;
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
        Tab += message == FE_MESSAGE_PAD_LEFT ? -1 : 1;
        // The tab stops at either end and does not wrap: left on tab 0 stays on 0.
        Tab = Tab < 0 ? 0 : (Tab >= OL_LOBBY_TABS ? OL_LOBBY_TABS - 1 : Tab);
        HighlightTab();
        break;
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_BUTTON_PRESSED:
    {
        const FEObject *current = FEngGetCurrentButton(PackageName);
        int tab = -1;
        for (int i = 0; i < OL_LOBBY_TABS; i++)
            if (current != nullptr && current == Tabs[i])
                tab = i;
        switch (tab)
        {
        case 0: CreateGame(); break;
        case 1: OnJoinButton(); break;
        case 2: RefreshTab(); break;
        case 3: FEngSwitchPackage(PackageName, OL_FILTERS_PACKAGE, nullptr); break;
        default:
        {
            // A current button that is not a tab needs two presses: the first stores its name
            // hash, and a second on the same button joins the selected game.
            const uint32_t hash = current != nullptr ? current->NameHash : 0;
            if (hash != 0 && hash == LastPressed)
                OnJoinButton();
            else
                LastPressed = hash;
            break;
        }
        }
        break;
    }
    case FE_MOUSE_CLICK:
        HandleMouse();
        break;
    case OL_LOBBY_JOIN:
    case OL_JOIN_WITH_PASSWORD:
        JoinSelectedGame();
        break;
    case OL_LOBBY_JOIN_ANYWAY:
        // With the warning off, the second pass gets beyond the ping check that opened the dialog.
        PingWarning = 0;
        JoinSelectedGame();
        break;
    case OL_LOBBY_JOIN_REFUSED_OK:
        // The fourth refused join resets the count and clears ListLoaded, so the next tick in the
        // online state fetches page 0 again.
        if (FailedJoins > 3)
        {
            FailedJoins = 0;
            ListLoaded = 0;
        }
        break;
    case FE_TEXT_ENTRY_DONE:
    case FE_TEXT_ENTRY_CANCEL:
    {
        const char *typed = GetTextInputBuffer(this);
        char text[40] = "";
        if (typed != nullptr)
            FEngSPrintf(text, sizeof(text), "%s", typed);
        InputEnded = (uint32_t)TheFrameClock.RealTime4000;
        InputEverEnded = 1;
        // A stored field means that the text was typed for a search; zero means it is a password
        // for a join. The field is cleared at once, so that a later password is not taken for a
        // search.
        const uint32_t field = SearchField;
        SearchField = 0;
        if (field != 0)
        {
            // A cancelled or empty search puts the field's placeholder label back and leaves the
            // selection alone.
            if (message == FE_TEXT_ENTRY_CANCEL || text[0] == 0)
                FEngSetLanguageHash(FEngFindObject(PackageName, field), SearchPlaceholder(field));
            else
                FindRowByText(SearchColumn(field), text);
        }
        else if (message == FE_TEXT_ENTRY_DONE)
        {
            // The pointer is set to the buffer so that JoinSelectedGame sees a password as entered
            // and does not prompt. A cancelled password entry reaches neither branch, and no join
            // follows.
            FEngSPrintf(LobbyJoinPassword, sizeof(LobbyJoinPassword), "%s", text);
            gLobbyJoinPassword = LobbyJoinPassword;
            JoinSelectedGame();
        }
        if (!IsLan())
            gFELobbyIconFlag = 1;
        break;
    }
    case FE_MESSAGE_UNDIM_COMPLETE:
        RefreshGameList(false);
        break;
    case OL_LOGIN_FAILED:
        sReturnToMainMenu = true;
        ReturnToMainMenu(PackageName);
        break;
    case FE_MESSAGE_PAD_BACK:
        FEPlaySoundId(5);
        FEngSwitchPackage(PackageName, OL_MAIN_PACKAGE, nullptr);
        return;
    case FEMSG_DISCONNECT_ABOUT_TO_DISPLAY_DIALOG:
        FEngSwitchPackage(PackageName, OL_MAIN_PACKAGE, nullptr);
        return;
    default:
        break;
    }
    // Once the player has been sent to the main menu, messages no longer reach the status object.
    if (sReturnToMainMenu)
        return;
    if (Status.HandleMessage(message, object, nullptr, MessageParameter, OL_LOBBY_STATUS_TARGET) == -1)
        Status.ShowMessage(OL_TEXT_CONNECT_FAILED, OL_ABANDON);
}

// The filters.

namespace
{

// The game type of the search, stepped through the offered types.
class OL_GameModeWidget : public FEOptionSelectorRow
{
  public:
    explicit OL_GameModeWidget(bool enabled = true) : FEOptionSelectorRow(OL_FILTERS_TYPE_TITLE, nullptr, 0, 0, enabled) {}
    bool Act(const char *, uint32_t message) override
    {
        // Only left and right are taken; false reports any other message as not handled.
        if (message != FE_PAD_LEFT && message != FE_PAD_RIGHT)
            return false;
        Set(OnlineFilterStepType(Get(), message == FE_PAD_LEFT ? -1 : 1));
        Refresh();
        return true;
    }
    void Refresh() override
    {
        FEngSetLanguageHash(Main, RowLabel);
        const uint32_t label = OnlineFilterTypeLabel(Get());
        if (label != 0)
            FEngSetLanguageHash(Value, label);
        else
            FEngPrintfObject(Value, "");
    }
    // The row keeps no value of its own: each step changes the user record directly, and the next
    // search uses it.
    int Get() const override { return TheFEDatabase.User.OnlineRaceKind; }
    void Set(int value) override { TheFEDatabase.User.OnlineRaceKind = value; }
};

bool NoRaceBreaker(int type)
{
    return type == 3 || type == 5 || type == 10;
}

} // namespace

MenuScreen *CreateUIOnlineFilters(const FEScreenCreateData *data)
{
    return new (std::nothrow) UIOnlineFilters(data);
}

UIOnlineFilters::UIOnlineFilters(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    UserRecord &user = TheFEDatabase.User;
    // Stepping forward and back returns to the same type only if that type is offered. Type 3 goes
    // to 0 and back to 3 and is kept; type 1 is treated as the first entry, goes to 3 and then to
    // 0, and is replaced by 0.
    if (OnlineFilterStepType(OnlineFilterStepType(user.OnlineRaceKind, 1), -1) != user.OnlineRaceKind)
        user.OnlineRaceKind = OnlineFilterStepType(0, 0);
    AddOptionWidget(new ("OL_GameModeWidget") OL_GameModeWidget(true), true);
    // Opening the filters fixes two settings that have no row here: any car class is accepted, and
    // the search is for unranked games.
    TheFEDatabase.OnlineAnyClass = 1;
    user.Ranked = 0;
    RaceBreakerRow = new ("MO_OL_RaceBreaker") MO_OL_RaceBreaker(true);
    AddOptionWidget((FESelectorWidget *)RaceBreakerRow, true);
    AddOptionWidget(new ("MO_OL_CollisionDetection") MO_OL_CollisionDetection(true), true);
    SelectInitialOption(1);
    FEngSetLanguageHash(FEngFindStringByName(PackageName, "APPLY_FILTER"), OL_FILTERS_APPLY);
}

UIOnlineFilters::~UIOnlineFilters()
{
    if (Dialog != 0)
        DismissDialog(Dialog);
}

int UIOnlineFilters::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

void UIOnlineFilters::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // The base class runs first, so a change made by a row is already in the user record when the
    // cases below read it.
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    UserRecord &user = TheFEDatabase.User;
    switch (message)
    {
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_BUTTON_PRESSED:
        // The type may have changed since the last tick, so the setting is cleared here too before
        // the lobby searches with it.
        if (NoRaceBreaker(user.OnlineRaceKind))
            user.Rbrkr = 0;
        TheFEDatabase.OnlineFiltersChanged = 1;
        FEngSwitchPackage(PackageName, OL_LOBBY_PACKAGE, nullptr);
        break;
    case FE_MESSAGE_PAD_BACK:
        FEngSwitchPackage(PackageName, OL_LOBBY_PACKAGE, nullptr);
        break;
    case FE_MESSAGE_TICK:
        if (RaceBreakerRow == nullptr)
            break;
        // The tick keeps the race breaker row in line with the chosen type. Rows are refreshed
        // only when something changes; a row already disabled and showing it is left alone.
        if (NoRaceBreaker(user.OnlineRaceKind))
        {
            if (!RaceBreakerRow->Enabled && FEngIsObjectScriptRunning(RaceBreakerRow->Main, "Disable"))
                break;
            if (RaceBreakerRow->Enabled || user.Rbrkr != 0)
            {
                RaceBreakerRow->Disable();
                user.Rbrkr = 0;
                RefreshAllOptions();
            }
        }
        else if (!RaceBreakerRow->Enabled)
        {
            // Enabling the row does not bring back the earlier setting: Rbrkr stays 0 until the
            // player changes it.
            RaceBreakerRow->Enable();
            RefreshAllOptions();
        }
        break;
    case FE_MESSAGE_UNDIM_COMPLETE:
        RefreshAllOptions();
        break;
    default:
        break;
    }
}

// The messenger opens only over the lobby and game room packages, compared without regard to case;
// a null name or any other package gives false.
bool OpenLobbyMessenger(const char *package)
{
    if (package == nullptr)
        return false;
    for (const char *over : {OL_LOBBY_PACKAGE, OL_LOBBY_ROOM_PACKAGE, OL_GAME_ROOM_PACKAGE})
        if (strcasecmp(package, over) == 0)
            return OpenOnlineMessenger(package);
    return false;
}

void RegisterOnlineLobbyRoomScreens()
{
    // Two package names create the same lobby room class, so a change to UIOLLobbyRoom affects
    // both.
    static const FEScreenRow kRows[] = {
        {OL_LOBBY_ROOM_PACKAGE, CreateUIOLLobbyRoom, 0},
        {OL_LOBBY_PACKAGE, CreateUIOLLobbyRoom, 0x4401},
        {OL_FILTERS_PACKAGE, CreateUIOnlineFilters, 0x4405},
    };
    FERegisterScreenRows(kRows, (int)(sizeof(kRows) / sizeof(kRows[0])));
}

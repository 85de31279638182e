/*
 * Runs the two LAN pages: a list of servers found on the local network, and the entry of a player
 * name. The list page polls the browser through gLanListLinks on ticks, rebuilds its rows when the
 * reply changes, and leaves the host flag and the chosen lobby address in TheFEDatabase. The name
 * page stores the typed name and either moves on to the main online page or first starts a server,
 * waits, and points the lobby address at this machine. The network stays open from the list to the
 * name page and closes when the list is left by Back.
 */
#include "fe/online/LanScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineMessages.h"
#include "feng/FEMessages.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/FEObject.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "net/lib/GmUtil.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetLibrary.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyNetOpen.h"
#include "platform/Input.h"
#include "race/online/OnlineRaceManager.h"
#include "runstate/FrameClock.h"

#include <cstdio>
#include <cstring>

namespace
{
uint32_t Now()
{
    return (uint32_t)TheFrameClock.RealTime4000;
}

bool Passed(uint32_t deadline)
{
    // The signed difference keeps this right when the counter wraps: at 0xFFFFFFF0 a deadline of
    // 0x10 gives -32, not yet passed. It holds while the two are less than 2^31 ticks apart.
    return (int32_t)(Now() - deadline) >= 0;
}

FEObject *RowObject(const char *package, const char *format, int n)
{
    char name[32];
    std::snprintf(name, sizeof(name), format, n);
    return FEngFindObjectByName(package, name);
}

struct LookUpContext
{
    GmUtil *Browser;
    const char *GameId;
};

uint32_t LookUpAddress(void *context, const char *name)
{
    const LookUpContext *c = (const LookUpContext *)context;
    return gLanListLinks.Lookup(c->Browser, c->GameId, name);
}

// The LAN lobby the pages chose, for the lobby's connect in the LAN game mode.
bool LanLobbyLink(char *host, int size, int *port)
{
    std::snprintf(host, (size_t)size, "%s", TheFEDatabase.LanLobbyAddress);
    *port = TheFEDatabase.LanLobbyPort;
    return true;
}

void SetLanLobby(uint32_t address, int port)
{
    std::snprintf(TheFEDatabase.LanLobbyAddress, sizeof(TheFEDatabase.LanLobbyAddress), "%s",
                  DottedAddressText(address));
    TheFEDatabase.LanLobbyPort = port;
}

const FEScreenRow kLanScreens[] = {
    {OL_LAN_SELECT_PACKAGE, CreateLANServerSelect, 0x40000405},
    {OL_LAN_NAME_PACKAGE, CreateLANEnterName, 0x405},
};
} // namespace

// Listing and lookup both go through this pair, so they can be replaced together;
// ResetLanListLinks puts the GmUtil functions back.
LanListLinks gLanListLinks = {GmUtilLanList, GmUtilLanLookup};

void ResetLanListLinks()
{
    gLanListLinks = {GmUtilLanList, GmUtilLanLookup};
}

// Returns string literals, so a page can keep the pointer without copying. Listing and lookup are
// given the same id.
const char *LanGameId(int territory)
{
    return territory == 0 ? "QRVH2NA" : "QRVH2";
}

// ---------------------------------------------------------------------------------------------
// The server list.

LanServerScrollList::LanServerScrollList(const char *package)
    : FEScrollList(package, "LIST_AREA", "ScrollBar", true, false, false, false)
{
}

void LanServerScrollList::RebuildRows()
{
    FEScrollList::RebuildRows();
    // The second column: the players in the row's server's lobby; empty for an empty row.
    ScrollerDatumNode *e = FirstVisible;
    // Rows and entries advance together from the first visible one. UserValue is the server's
    // index plus one, so 3 reads Servers[2]; 0 marks a blank row, whose count is cleared.
    for (FEHighlightGroup *row = RowHead; row != nullptr && e != nullptr; row = row->Next, e = e->Next)
    {
        if (row->MemberCount < 2 || row->Members[1] == nullptr)
            continue;
        const bool server = Servers != nullptr && e->UserValue > 0 && e->UserValue <= Servers->size();
        if (server)
            FEngPrintfObject(row->Members[1], "%d", (int)(*Servers)[e->UserValue - 1].Players);
        else
            FEngPrintfObject(row->Members[1], "%s", "");
    }
}

LANServerSelect::LANServerSelect(const FEScreenCreateData *data)
    : MenuScreen(data), List(data->PackageName), GameId(LanGameId(gFEScreenLinks.Territory()))
{
    TheFEDatabase.GameMode = OL_GAME_MODE_LAN;
    // The list points at the member itself, which later refreshes assign in place, so the pointer
    // stays good. It is set before Fill because rebuilding the rows reads it.
    List.Servers = &Servers;
    for (int n = 1; n <= OL_LAN_ROWS; n++)
    {
        FEHighlightGroup *row = new ("FEHighlightGroup") FEHighlightGroup();
        // The order matters: RebuildRows writes the racer count to the second member.
        row->AddMember(RowObject(PackageName, "scroll_text_%d", n));
        row->AddMember(RowObject(PackageName, "scroll_racers_%d", n));
        row->Main = RowObject(PackageName, "High_Light_%d", n);
        List.AddItem(row);
    }
    List.ClickMessage = FE_MESSAGE_BUTTON_PRESSED;
    Fill("");
    NextRefresh = Now() - 4000;
    int32_t open = 0;
    if (NetOpenAndGetLocalAddress() && NetControl(NET_TAG('o', 'p', 'e', 'n'), &open, sizeof(open)) == 1)
        Browser = GmUtilCreate();
    // Without a browser the dialog's button sends FE_MESSAGE_PAD_BACK, so the page leaves by its
    // normal Back path.
    if (Browser != nullptr)
    {
        SetOnlineMenuState(OL_STATE_READY);
        SearchDialog = ShowDialogOneButtonNoBackLang(PackageName, "", FE_LABEL_CANCEL, OL_LAN_SEARCH_CANCEL,
                                                     OL_LAN_TEXT_SEARCHING);
        SearchDeadline = Now() + OL_LAN_SEARCH_TICKS;
        // 0 means no search is running, so a deadline that wraps to 0 becomes 1.
        if (SearchDeadline == 0)
            SearchDeadline = 1;
    }
    else
        ShowDialogOneButtonNoBackLang(PackageName, "", FE_LABEL_OK, FE_MESSAGE_PAD_BACK, OL_LAN_TEXT_NO_NETWORK);
    SysTracePrint(SYS_TRACE_FE, "LAN: server list, %s\n", Browser != nullptr ? "searching" : "no network");
}

LANServerSelect::~LANServerSelect()
{
    List.DeleteAllEntries();
    DismissSearch();
    if (Browser != nullptr)
        GmUtilDestroy(Browser);
    Browser = nullptr;
    // Back sets the closed state before leaving, so the network goes down with the page; the way
    // to the name page does not set it. The browser is destroyed first, before the network is
    // closed.
    if (OnlineMenuState() == OL_STATE_NETWORK_CLOSED)
        NetCloseIfOpen();
    Servers.clear();
}

void LANServerSelect::DismissSearch()
{
    if (SearchDialog != 0)
        DismissDialog(SearchDialog);
    SearchDialog = 0;
    SearchDeadline = 0;
}

void LANServerSelect::Refresh()
{
    char text[OL_LAN_LIST_BYTES];
    // Cleared in full because all its bytes are compared below; leftovers behind the text would
    // look like a change.
    std::memset(text, 0, sizeof(text));
    int count = gLanListLinks.List(Browser, GameId, text, sizeof(text));
    if (count < 0)
        count = 0;
    // An unchanged list ends here, so the selection and the search dialog stay as they are.
    if (count == LastCount && std::memcmp(text, LastList, sizeof(text)) == 0)
        return;
    std::memcpy(LastList, text, sizeof(text));
    LastCount = count;
    // The name is copied because CurrentServer points into Servers, which is replaced next. Fill
    // uses it to find the same server at its new place.
    char selected[LAN_SERVER_NAME_SHOWN + 1] = "";
    if (const LanServerEntry *server = CurrentServer())
        std::snprintf(selected, sizeof(selected), "%s", server->Name);
    LookUpContext context = {Browser, GameId};
    Servers = ParseLanServerList(text, sizeof(text), count, LookUpAddress, &context);
    Fill(selected);
    DismissSearch();
    SysTracePrint(SYS_TRACE_FE, "LAN: %d servers listed\n", (int)Servers.size());
    if (!Servers.empty())
        InputScriptSignal("lanlist");
}

void LANServerSelect::Fill(const char *selected)
{
    if (List.CurrentRow != nullptr)
        List.CurrentRow->SetScript(List.CurrentRow->UnHighlightScript, "UnHighlight");
    List.CurrentRow = nullptr;
    List.DeleteAllEntries();
    int listed = 0, keep = 0;
    for (size_t i = 0; i < Servers.size(); i++)
    {
        bool known = false;
        // A repeated name is listed once, the first one winning. UserValue still indexes Servers,
        // so the names A, A, B give entries with 1 and 3, and if B was selected keep is 1, its
        // place in the list.
        for (ScrollerDatumNode *e = List.EntryHead; e != nullptr && !known; e = e->Next)
            known = std::strcmp(e->Text, Servers[i].Name) == 0;
        if (known)
            continue;
        if (std::strcmp(Servers[i].Name, selected) == 0)
            keep = listed;
        if (List.AddEntry(Servers[i].Name, 0, (uint32_t)(i + 1)) == nullptr)
            continue;
        listed++;
        SysTracePrint(SYS_TRACE_FE, "LAN: game %s with %d racers at %s:%d\n", Servers[i].Name, (int)Servers[i].Players,
                      DottedAddressText(Servers[i].Address), (int)Servers[i].Port);
    }
    // Blank entries fill up the page; being disabled, they count as no server in CurrentServer.
    for (int n = listed; n < OL_LAN_ROWS; n++)
        if (ScrollerDatumNode *blank = List.AddEntry("", 0, 0))
            blank->Enabled = 0;
    List.SelectIndex(listed > 0 ? keep : 0);
    if (listed > 0)
    {
        List.CurrentRow = List.RowOfEntry(List.CurrentEntry);
        if (List.CurrentRow != nullptr)
            List.CurrentRow->SetScript(List.CurrentRow->HighlightScript, "Highlight");
    }
    Redraws++;
    List.Refresh(true);
    List.RefreshRowsEnabled();
    List.UpdateScrollBar();
}

// The search dialog goes before the page does, so that the next page's help bar is its own.
void LANServerSelect::Leave(const char *package)
{
    // Makes accept, host and back do nothing while the switch is under way, so the page leaves
    // once.
    Leaving = 1;
    DismissSearch();
    FEngSwitchPackage(PackageName, package, nullptr);
}

// Null for no entry, a blank one or an index outside Servers. The pointer holds only until the
// next Refresh replaces the vector's contents.
const LanServerEntry *LANServerSelect::CurrentServer() const
{
    const ScrollerDatumNode *e = List.CurrentEntry;
    if (e == nullptr || !e->Enabled || e->UserValue == 0 || e->UserValue > Servers.size())
        return nullptr;
    return &Servers[e->UserValue - 1];
}

void LANServerSelect::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_TICK:
        if (Browser == nullptr)
            break;
        NetIdle();
        // While the search runs, each tick asks for the list; afterwards it is asked once per
        // OL_LAN_REFRESH_TICKS.
        if (SearchDeadline != 0 || Passed(NextRefresh))
        {
            NextRefresh = Now() + OL_LAN_REFRESH_TICKS;
            Refresh();
        }
        if (SearchDialog != 0 && SearchDeadline != 0 && Passed(SearchDeadline))
            DismissSearch();
        break;
    case OL_LAN_SEARCH_CANCEL:
        // The dialog's own button sends this, so its id is just forgotten. The list keeps
        // refreshing at the slower pace.
        SearchDeadline = 0;
        SearchDialog = 0;
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        FEngSetCurrentButton(PackageName, FEHashUpper("scroll_text_1"));
        break;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        if (Servers.empty())
            break;
        if (message == FE_MESSAGE_PAD_UP)
            List.SelectPrev();
        else
            List.SelectNext();
        break;
    case OL_LAN_MOUSE_CLICK:
        List.HandleMouse();
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        if (Leaving)
            break;
        TheFEDatabase.LanHost = 0;
        if (const LanServerEntry *server = CurrentServer())
        {
            SetLanLobby(server->Address, server->Port);
            SysTracePrint(SYS_TRACE_FE, "LAN: join %s at %s:%d\n", server->Name, TheFEDatabase.LanLobbyAddress,
                          (int)server->Port);
        }
        Leave(OL_LAN_NAME_PACKAGE);
        break;
    case FE_MESSAGE_PAD_BUTTON1:
        if (Leaving)
            break;
        FEngPlaySoundEvent(OL_LAN_SOUND_CHOOSE, SoundScheme);
        // No lobby address is set here: the name page does that after the server has had time to
        // start.
        TheFEDatabase.LanHost = 1;
        Leave(OL_LAN_NAME_PACKAGE);
        break;
    case FE_MESSAGE_PAD_BACK:
        if (Leaving)
            break;
        // Must come before the page is destroyed, as the destructor tests this state to close the
        // network.
        SetOnlineMenuState(OL_STATE_NETWORK_CLOSED);
        Leave("UI_Main.fng");
        FEngPlaySoundEvent(OL_LAN_SOUND_LEAVE, SoundScheme);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The name page.

LANEnterName::LANEnterName(const FEScreenCreateData *data) : MenuScreen(data)
{
    TheFEDatabase.GameMode = OL_GAME_MODE_LAN;
    FEngSetScriptByName(PackageName, "PC_NAME_ENTRY", "Show", true);
    BeginTextInput(OL_LAN_NAME_OBJECT, OL_LAN_NAME_MODE, GetLanguageString(OL_LAN_TEXT_DEFAULT_NAME),
                   OL_LAN_NAME_LENGTH);
    FEngSetStringLabelByName(PackageName, "Header_text", OL_LAN_TEXT_NAME_HEADER);
    // The LAN lobby asks no password: the names start as the placeholder, the password empty.
    const char *placeholder = GetLanguageString(OL_LAN_TEXT_STORED_NAME);
    TheFEDatabase.SetAccountName(placeholder);
    TheFEDatabase.SetPlayerName(placeholder);
    TheFEDatabase.SetPassword("");
}

LANEnterName::~LANEnterName()
{
    if (WaitDialog != 0)
        DismissDialog(WaitDialog);
}

void LANEnterName::TakeName(const char *typed)
{
    FEngPlaySoundEvent(OL_LAN_SOUND_CHOOSE, SoundScheme);
    TheFEDatabase.SetAccountName(typed);
    TheFEDatabase.SetPlayerName(typed);
    TheFEDatabase.SetPassword("");
    // A joining player starts no server. The switch is only noted in SwitchTo, and a later tick
    // carries it out.
    if (!TheFEDatabase.LanHost)
    {
        SwitchTo = OL_MAIN_PACKAGE;
        return;
    }
    if (StartLanServer(TheFEDatabase.GetAccountName()))
    {
        StartDeadline = Now() + OL_LAN_START_TICKS;
        // The tick handler takes both values as no deadline, which would leave the wait dialog up,
        // so 1 is used instead.
        if (StartDeadline == 0 || StartDeadline == 0x7FFFFFFF)
            StartDeadline = 1;
        WaitDialog = ShowDialogMessageLang(PackageName, "", OL_LAN_TEXT_STARTING);
        SysTracePrint(SYS_TRACE_FE, "LAN: hosting as %s\n", TheFEDatabase.GetAccountName());
        InputScriptSignal("lanhosting");
    }
    else
    {
        SysTracePrint(SYS_TRACE_FE, "LAN: the server did not start\n");
        // The button sends FE_MESSAGE_PAD_BACK; with no deadline and no SwitchTo set, that returns
        // to the server list.
        ShowDialogOneButtonNoBackLang(PackageName, "", FE_LABEL_OK, FE_MESSAGE_PAD_BACK, OL_LAN_TEXT_START_FAILED);
    }
}

void LANEnterName::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_TEXT_ENTRY_DONE:
    {
        const char *typed = GetTextInputBuffer(this);
        TakeName(typed != nullptr ? typed : "");
        break;
    }
    case FE_MESSAGE_TICK:
        // The entry ends from inside the text input, which goes after it returns, and a dismissed
        // dialog leaves the help bar hidden until it is gone: the package switches on a later
        // frame.
        if (SwitchTo != nullptr && WaitDialog == 0)
        {
            const char *to = SwitchTo;
            SwitchTo = nullptr;
            FEngSwitchPackage(PackageName, to, nullptr);
            break;
        }
        // The wait is by time alone. The lobby address then becomes this machine's own, stored in
        // the same place as a joining player's choice. SwitchTo is tested above, so the switch
        // waits for the next tick, after the dialog was dismissed.
        if (StartDeadline != 0 && StartDeadline != 0x7FFFFFFF && Passed(StartDeadline))
        {
            if (WaitDialog != 0)
                DismissDialog(WaitDialog);
            WaitDialog = 0;
            SetLanLobby(LobbyOwnLocalAddress(), OL_LAN_LOBBY_PORT);
            StartDeadline = 0;
            SwitchTo = OL_MAIN_PACKAGE;
        }
        break;
    case FE_MESSAGE_PAD_BACK:
    case FE_TEXT_ENTRY_CANCEL:
        if (SwitchTo != nullptr || StartDeadline != 0)
            break;
        FEngPlaySoundEvent(OL_LAN_SOUND_LEAVE, SoundScheme);
        SwitchTo = OL_LAN_SELECT_PACKAGE;
        break;
    default:
        break;
    }
}

MenuScreen *CreateLANServerSelect(const FEScreenCreateData *data)
{
    return new ("LANServerSelect") LANServerSelect(data);
}

MenuScreen *CreateLANEnterName(const FEScreenCreateData *data)
{
    return new ("LANEnterName") LANEnterName(data);
}

void RegisterLanScreens()
{
    // The count comes from the table, so a new page needs only a row there.
    FERegisterScreenRows(kLanScreens, (int)(sizeof(kLanScreens) / sizeof(kLanScreens[0])));
}

void InstallLanScreenLinks()
{
    // The link reads TheFEDatabase when it is called, so it can be installed before a server is
    // chosen.
    gLobbyGameLinks.LanLobby = LanLobbyLink;
}

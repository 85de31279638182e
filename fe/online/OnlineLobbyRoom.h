#pragma once
// The lobby room of "PC_OL_Lobby.fng" (and "UI_OLLobbyRoom.fng"): the games open on the lobby
// server, a page at a time, in 15 rows of five columns (name, type, players, ping, track) with a
// lock icon per row; four action tabs (create, join, refresh, filters), sortable columns and
// three search fields. Joining warns of a slow or unmeasured host first when the player asks
// for it. The filters page of "UI_OLFilters.fng" edits the search settings every request sends.
#include "fe/online/OnlineMessenger.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollList.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "net/lobby/LobbyGameRoom.h"

#include <cstdint>

constexpr const char *OL_LOBBY_ROOM_PACKAGE = "UI_OLLobbyRoom.fng";
constexpr const char *OL_FILTERS_PACKAGE = "UI_OLFilters.fng";

enum
{
    OL_LOBBY_ROWS = 15,
    OL_LOBBY_COLUMNS = 5,
    OL_LOBBY_TABS = 4,
    OL_LOBBY_CELL_TEXT = 64,
    OL_LOBBY_GAMES_PER_PAGE = 20,        // without "GAMES_PER_UPDATE" in the server's configuration
    OL_LOBBY_PING_WARNING_ABOVE = 175,   // milliseconds
    OL_LOBBY_SEARCH_GUARD_TICKS = 3000,  // 0.75 s of the real clock between two search inputs
    OL_LOBBY_STATUS_TARGET = 14,
};

enum : uint32_t
{
    OL_LOBBY_HEADER_LAN = 0xE50258B1u,
    OL_LOBBY_STAT_PLAYERS = 0x04059A9Cu,
    OL_LOBBY_STAT_GAMES = 0x154D771Cu,
    // Tabs 0..3: create, join, refresh, filters.
    OL_LOBBY_TAB_CREATE = 0x626EB826u,
    OL_LOBBY_TAB_JOIN = 0xD4D9D042u,
    OL_LOBBY_TAB_REFRESH = 0x14B76941u,
    OL_LOBBY_TAB_FILTERS = 0x68CF7B18u,
    // Game types by custom-flag bit.
    OL_LOBBY_TYPE_0 = 0x93FDEE74u,
    OL_LOBBY_TYPE_1 = 0xDCB9F861u,
    OL_LOBBY_TYPE_2 = 0x35102EDFu,
    OL_LOBBY_TYPE_3 = 0xD7162CFAu,
    OL_LOBBY_TYPE_5_10 = 0x30DA61E1u,
    OL_LOBBY_TYPE_4 = 0x75F903F4u,
    OL_LOBBY_TYPE_8 = 0x613D3106u,
    // Messages.
    OL_LOBBY_SEARCH_CANCEL = 0x00CA4CE1u,
    OL_LOBBY_JOIN = 0x59337816u,
    OL_LOBBY_JOIN_ANYWAY = 0xBD6234AFu,
    OL_LOBBY_JOIN_REFUSED_OK = 0x023F1BFAu,
    FE_MOUSE_CLICK = 0x9803F6E2u,
    // Texts.
    OL_LOBBY_TEXT_SEARCHING = 0x65FDA335u,
    OL_LOBBY_TEXT_SEARCH_FAILED = 0xEF94AFFDu,
    OL_LOBBY_TEXT_NO_REQUEST = 0x8173FC6Bu,
    OL_LOBBY_TEXT_RANKED_JOIN = 0x442B3936u,
    OL_LOBBY_TEXT_PING_UNKNOWN = 0x243F8E1Eu,
    OL_LOBBY_TEXT_PING_SLOW = 0xA492AE15u,
    OL_LOBBY_TEXT_JOIN_REFUSED = 0xE3A9AB2Au,
    OL_LOBBY_TEXT_JOINING = 0xD48FBA40u,
    OL_LOBBY_TEXT_NO_GAME = 0x331F4F58u,
    OL_LOBBY_TEXT_FULL = 0xD155595Au,
    OL_LOBBY_TEXT_STARTED = 0x1C098DDFu,
    OL_LOBBY_TEXT_WRONG_PASSWORD = 0xB5EAA702u,
    OL_LOBBY_TEXT_NOT_INVITED = 0x4AD41E75u,
    OL_LOBBY_TEXT_JOIN_FAILED = 0x7AA591CCu,
    // Search fields and their placeholders.
    OL_LOBBY_SEARCH_NAME = 0x028C0AB0u,
    OL_LOBBY_SEARCH_TYPE = 0xCB3B8831u,
    OL_LOBBY_SEARCH_TRACK = 0x3A0D5AA0u,
    OL_LOBBY_SEARCH_NAME_LABEL = 0xFD820BF3u,
    OL_LOBBY_SEARCH_TYPE_LABEL = 0xFD85BCB4u,
    OL_LOBBY_SEARCH_TRACK_LABEL = 0x4D8E1223u,
    // The filters page.
    OL_FILTERS_TYPE_TITLE = 0xFD81B9F7u,
    OL_FILTERS_APPLY = 0xB18A5DE4u,
};

// The language text of a game's type: the first custom-flag bit set of 0x04000000 (type 0),
// 0x08000000, 0x10000000, 0x20000000, 0x40000000, 0x80000000, 0x02000000; 0 when none is set.
uint32_t LobbyGameTypeLabel(uint32_t customFlags);
// The filters' label of a game type (0 for a type without one).
uint32_t OnlineFilterTypeLabel(int type);
// The offered filter type after a step (-1 or +1) from the type, with wrap (an unoffered type
// counts as the first).
int OnlineFilterStepType(int type, int direction);
// Games a page: "GAMES_PER_UPDATE" of the configuration record, 20 without it.
int LobbyGamesPerPage(const char *configRecord);

// A game as the list shows it: five column texts (a literal text, or a language label when the
// text is empty and the label is not 0), the user value the game's key.
struct LobbyGameItem : ScrollerDatumNode
{
    char Cells[OL_LOBBY_COLUMNS][OL_LOBBY_CELL_TEXT];
    uint32_t Labels[OL_LOBBY_COLUMNS];
    int32_t Columns;
};

// A row of the games list: the five column texts and the highlight, with the lock and mini icons.
struct LobbyGameRow : FEHighlightGroup
{
    FEObject *Cells[OL_LOBBY_COLUMNS] = {};
    FEObject *Lock = nullptr;
    FEObject *MiniIcon = nullptr;
};

class LobbyGameList : public FEScrollList
{
  public:
    using FEScrollList::FEScrollList;
    void RebuildRows() override;
};

class UIOLLobbyRoom : public MenuScreen
{
  public:
    explicit UIOLLobbyRoom(const FEScreenCreateData *data);
    ~UIOLLobbyRoom() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void RefreshGameList(bool keep);
    int RequestGames(int page);
    void UpdateLockIcons();
    bool FindRowByText(int column, const char *text);
    void JoinSelectedGame();
    void CreateGame();
    void RefreshTab();
    void OnJoinButton();
    void HighlightTab();
    void HandleMouse();
    void SetRankedCar(const LobbyGameRecord *game);
    // A text input on a search field (empty, at most 32 characters), unless the last input ended
    // less than 0.75 s ago.
    void StartSearchInput(uint32_t field);
    static int OnSearchReply(const LobbyEvent *reply, void *context);
    static int OnJoinReply(const LobbyEvent *reply, void *context);
    static void OnGameRoomEvent(int event, const LobbyGameRecord *game, void *context);

    // The selected game item, or null (nothing selected, or a filler).
    const LobbyGameItem *SelectedItem() const;

    LobbyGameList Games;
    uint8_t ListLoaded = 0;
    int32_t FailedJoins = 0;
    int32_t Page = 0;
    uint32_t StatisticsDue = 0;
    FEDialogHandle Dialog = 0;
    LobbyGameRecord GameToJoin = {};
    int32_t Tab = 1;
    uint8_t PingWarning = 0;
    uint8_t FiltersChanged = 0;
    OnlineStatusDialog Status;
    uint8_t SortDirection[OL_LOBBY_COLUMNS] = {};
    FEObject *Buttons[OL_LOBBY_TABS] = {};
    FEObject *Tabs[OL_LOBBY_TABS] = {};
    FEObject *TabObject = nullptr;
    uint32_t LastPressed = 0;
    // The real time (1/4000 s) the last text input ended; the search field being typed into.
    uint32_t InputEnded = 0;
    uint8_t InputEverEnded = 0;
    uint32_t SearchField = 0;
    // The display name of the game last chosen (by the player, or the first listed), and whether
    // the selection now is the rebuild's own pick of the first game.
    char ChosenGame[64] = "";
    uint8_t SelectionByRebuild = 0;

  private:
    void BuildRows();
    void ShowStatistics();
    void MoveSelection(int direction);
};

// The filters: the game type (of the offered types 0 and 3), the race breaker and collisions.
class UIOnlineFilters : public UIWidgetMenu
{
  public:
    explicit UIOnlineFilters(const FEScreenCreateData *data);
    ~UIOnlineFilters() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    FEWidget *RaceBreakerRow = nullptr;
    FEDialogHandle Dialog = 0;
};

// The password entered for the join under way (null when none).
extern const char *gLobbyJoinPassword;

// The navigation bar's online icon group clicked over the package: the messenger overlay opens
// over the lobby room and game room packages; false elsewhere or when it does not open.
bool OpenLobbyMessenger(const char *package);

MenuScreen *CreateUIOLLobbyRoom(const FEScreenCreateData *data);
MenuScreen *CreateUIOnlineFilters(const FEScreenCreateData *data);
void RegisterOnlineLobbyRoomScreens();

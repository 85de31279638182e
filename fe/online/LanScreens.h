#pragma once
// The LAN pages: the list of the LAN games the directory hears ("UI_PC_LAN_ServerSelect.fng"),
// from which the player joins one or chooses to host, and the name page ("UI_PC_LAN.fng") where
// the player types the name the LAN lobby knows them by. Hosting starts the LAN server module
// and connects to this machine; joining connects to the chosen server's address and port. The
// online main menu then connects and logs in, in the LAN game mode. The LAN lobby asks no
// password: none is typed, sent or kept.
#include <cstdint>
#include <vector>

#include "fe/online/LanServerList.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollList.h"

struct GmUtil;

constexpr const char *OL_LAN_SELECT_PACKAGE = "UI_PC_LAN_ServerSelect.fng";
constexpr const char *OL_LAN_NAME_PACKAGE = "UI_PC_LAN.fng";
// The login page's row that leads to the LAN game list: its label is this name's upper-case hash.
constexpr const char *OL_LOGIN_LAN_LABEL = "OL_LOGIN_LAN_GAME";

enum
{
    OL_LAN_ROWS = 15,
    OL_LAN_LIST_BYTES = 2048,
    OL_LAN_NAME_LENGTH = 12,
    OL_LAN_NAME_MODE = 6,             // letters and digits
    OL_LAN_REFRESH_TICKS = 3 * 4000,  // 1/4000 s
    OL_LAN_SEARCH_TICKS = 5 * 4000,
    OL_LAN_START_TICKS = 5 * 4000,
    OL_LAN_LOBBY_PORT = 9900,
    OL_LAN_SOUND_CHOOSE = 4,          // front-end sound events
    OL_LAN_SOUND_LEAVE = 5,
};

enum : uint32_t
{
    OL_LAN_SEARCH_CANCEL = 0x7345710Fu,
    OL_LAN_MOUSE_CLICK = 0x9803F6E2u,
    OL_LAN_NAME_OBJECT = 0x5B9D88B9u,
    // Language texts.
    OL_LAN_TEXT_SEARCHING = 0x43003B5Bu,
    OL_LAN_TEXT_NO_NETWORK = 0xA392D977u,
    OL_LAN_TEXT_DEFAULT_NAME = 0x818F0385u,
    OL_LAN_TEXT_NAME_HEADER = 0x22729437u,
    OL_LAN_TEXT_STORED_NAME = 0xD9DC2F12u,
    OL_LAN_TEXT_STARTING = 0xB13D6A9Bu,
    OL_LAN_TEXT_START_FAILED = 0xA8CD6FD3u,
};

// Where the list page hears of LAN games: the LAN directory's list and lookup
// (GmUtilLanList, GmUtilLanLookup).
struct LanListLinks
{
    int (*List)(GmUtil *browser, const char *gameId, char *destination, int capacity);
    uint32_t (*Lookup)(GmUtil *browser, const char *gameId, const char *name);
};
extern LanListLinks gLanListLinks;
void ResetLanListLinks();

// The game id the LAN games are announced under: "QRVH2NA" in territory 0, else "QRVH2".
const char *LanGameId(int territory);

// The list's rows: the server's name and the players in its lobby.
class LanServerScrollList : public FEScrollList
{
  public:
    LanServerScrollList(const char *package);
    void RebuildRows() override;
    const std::vector<LanServerEntry> *Servers = nullptr;
};

class LANServerSelect : public MenuScreen
{
  public:
    explicit LANServerSelect(const FEScreenCreateData *data);
    ~LANServerSelect() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // Asks the directory for the list and shows it when it changed.
    void Refresh();
    // Fills the list from the server entries, keeping the selected name where it is still listed.
    void Fill(const char *selected);
    // The entry of the current item, or null for an empty one.
    const LanServerEntry *CurrentServer() const;
    void DismissSearch();
    void Leave(const char *package);

    LanServerScrollList List;
    uint32_t NextRefresh = 0;
    GmUtil *Browser = nullptr;
    char LastList[OL_LAN_LIST_BYTES] = {};
    int32_t LastCount = 0;
    FEDialogHandle SearchDialog = 0;
    uint32_t SearchDeadline = 0;
    std::vector<LanServerEntry> Servers;
    const char *GameId;
    int32_t Redraws = 0;     // lists shown, for those who watch
    uint8_t Leaving = 0;
};

class LANEnterName : public MenuScreen
{
  public:
    explicit LANEnterName(const FEScreenCreateData *data);
    ~LANEnterName() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // The typed name taken: the lobby's names, then joining or hosting.
    void TakeName(const char *typed);

    FEDialogHandle WaitDialog = 0;
    uint32_t StartDeadline = 0;     // 0 none
    const char *SwitchTo = nullptr; // the package switched to on the next tick
};

MenuScreen *CreateLANServerSelect(const FEScreenCreateData *data);
MenuScreen *CreateLANEnterName(const FEScreenCreateData *data);

// The LAN pages' rows in the screen table, and the LAN lobby's address for the lobby.
void RegisterLanScreens();
void InstallLanScreenLinks();

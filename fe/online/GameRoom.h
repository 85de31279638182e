#pragma once
// The game room of "PC_OL_GameRoom.fng" (and "UI_OLGameRoom.fng"): the players of one lobby game
// with their ready state, the race settings, the chat box and the chosen player's car, class
// difference and ping. Clients mark themselves ready; the host starts the race, through a
// ten-step countdown when someone is not ready, and may kick or report players. When the server
// starts the race the room hands it to the online race manager.
#include "cars/ride/RideInfo.h"
#include "fe/online/GameRoomChatBox.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollList.h"
#include "net/lib/LobbyRecords.h"

#include <cstdint>

struct LobbyEvent;

constexpr const char *OL_GAME_ROOM_UI_PACKAGE = "UI_OLGameRoom.fng";

enum
{
    OL_ROOM_ROWS = 7,
    OL_ROOM_PLAYERS = 6,
    OL_ROOM_COUNTDOWN_STEPS = 10,
    OL_ROOM_INPUT_GUARD_TICKS = 3000,       // 0.75 s of the real clock between two text inputs
    OL_ROOM_CHAT_INPUT_LENGTH = 160,
    OL_ROOM_HOST_GIVE_UP_SECONDS = 15,
    OL_ROOM_CLIENT_GIVE_UP_SECONDS = 20,
};

enum : uint32_t
{
    OL_ROOM_LEAVE = 0x87F32B2Au,
    OL_ROOM_PRESS_BUTTON_ROW = 0xC6F311C6u,
    OL_ROOM_RACE_START = 0x37C873AFu,
    OL_ROOM_GIVE_UP_OK = 0x2C03FBA3u,
    OL_ROOM_CANCEL_CAR_WAIT = 0x01CA4CE1u,
    OL_ROOM_REPORT_YES = 0xD05FC3A3u,
    OL_ROOM_REPORT_NO = 0x1FAB5998u,
    OL_ROOM_ADD_INVITEE = 0xFA94652Cu,
    OL_ROOM_INVITE_CHANGED = 0xF9E94D58u,
    OL_ROOM_CHAT_ENTRY = 0x759898CBu,
    OL_ROOM_COUNTDOWN_OBJECT = 0xA6F52EE0u,
    OL_ROOM_INFO_PANEL = 0xA61BD578u,
    OL_ROOM_ROOT = 0x47FF4E7Cu,
    OL_ROOM_OPEN_SLOT = 0x0F636A00u,
    // Button row labels.
    OL_ROOM_LABEL_START = 0x9A9F1336u,
    OL_ROOM_LABEL_READY = 0xFC00D963u,
    OL_ROOM_LABEL_NOT_READY = 0xBBF1F488u,
    // Texts.
    OL_ROOM_TEXT_CREATING = 0xCC6C959Fu,
    OL_ROOM_TEXT_CREATE_REFUSED = 0xAB13CAE4u,
    OL_ROOM_TEXT_GAME_GONE = 0x4B5C9721u,
    OL_ROOM_TEXT_REMOVED = 0x7D162708u,
    OL_ROOM_TEXT_TOO_FEW = 0xD616E55Au,
    OL_ROOM_TEXT_START_FAILED = 0xD99CFE5Eu,
    OL_ROOM_TEXT_COUNTDOWN_REFUSED = 0x313F8CC5u,
    OL_ROOM_TEXT_STARTING = 0x9C6E60A4u,
    OL_ROOM_TEXT_COUNTDOWN = 0x9B8C9D7Au,
    OL_ROOM_TEXT_COUNTDOWN_CANCELLED = 0xEA6EA8DAu,
    OL_ROOM_TEXT_HOST_GAVE_UP = 0x9B90975Bu,
    OL_ROOM_TEXT_CLIENT_GAVE_UP = 0xB62E143Cu,
    OL_ROOM_TEXT_LEAVE_HOST = 0xC304FA53u,
    OL_ROOM_TEXT_LEAVE_CLIENT = 0xA632EEADu,
    OL_ROOM_TEXT_LEAVE_REFUSED = 0xACC1F7DAu,
    OL_ROOM_TEXT_NOT_INVITED = 0xF2AAB6B5u,
    OL_ROOM_TEXT_CREATE_FAILED = 0x3F920248u,
    OL_ROOM_TEXT_KICK_FAILED = 0xE7440760u,
    OL_ROOM_TEXT_KICK_REFUSED = 0x35EC190Eu,
    OL_ROOM_TEXT_KICKING = 0x7D1D448Du,
    OL_ROOM_TEXT_WAIT_CAR = 0xB419C854u,
    OL_ROOM_TEXT_REPORT = 0xD152ED92u,
    OL_ROOM_TEXT_REPORTING = 0xFF12B5C5u,
    OL_ROOM_LABEL_REPORT = 0x77FEEC35u,
    OL_ROOM_TEXT_UNLIMITED = 0x7F2F7AD6u,
    OL_ROOM_TEXT_CHAT_PROMPT = 0x7D485221u,
    OL_ROOM_TEXT_CHAT_PREFILL = 0x53F9FD5Cu,
};

// A player's row: the name, the car the persona record describes, the statistics the room shows.
struct PlayerScrollerDatum : ScrollerDatumNode
{
    RideInfo Car;
    char Name[16] = {};
    int32_t CarType = -1;
    uint8_t CarReceived = 0;
    uint8_t States[8] = {};
    int32_t Rank = 0;
};

// The label of a game type (game mode 0 to 4, 8, 10); 0 for another.
uint32_t OnlineGameTypeLabel(int type);
// The highlight and unhighlight scripts of a rank value: the first tier whose threshold (25, 75,
// 150, 300) is at least the value; above 300 the fifth.
void GameRoomRankScripts(int rank, const char **highlight, const char **unhighlight);
// The scripts of the three ping circles for a ping (milliseconds; negative: unknown).
void GameRoomPingScripts(int ping, bool lan, const char *out[3]);
// A player's ping as the room asks for it (tests give their own).
extern int (*gGameRoomLatency)(const char *player);

class UIOLGameRoom : public MenuScreen
{
  public:
    explicit UIOLGameRoom(const FEScreenCreateData *data);
    ~UIOLGameRoom() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    void RefreshPlayers(const LobbyGameRecord *game, bool refreshInfo);
    void UpdatePlayerInfo(int step);
    void UpdateButtonStates(bool dim);
    void PressButtonRow();
    void StartRace();
    void Leave();
    void StartCountdown();
    void AddInvitee(const char *name);
    void OpenViewCar(PlayerScrollerDatum *item);
    void HandOver();

    static void OnRoomEvent(int event, const LobbyGameRecord *game, void *context);
    static int OnCreateReply(const LobbyEvent *reply, void *context);
    static int OnLeaveReply(const LobbyEvent *reply, void *context);
    static int OnStartReply(const LobbyEvent *reply, void *context);
    static int OnKickReply(const LobbyEvent *reply, void *context);
    static int OnPersonaInfo(const LobbyEvent *reply, void *context);

    bool IsHost() const { return JoinFlag == 0; }
    bool OnButtonRow() const { return Players.CurrentEntry != nullptr && Players.CurrentEntry == Players.EntryHead; }
    PlayerScrollerDatum *Selected() const;
    bool LocalReady() const;

    FEScrollList Players;
    GameRoomChatBox Chat;
    uint8_t CountdownActive = 0;
    int32_t Countdown = OL_ROOM_COUNTDOWN_STEPS;
    uint8_t StartEnabled = 0;
    FEObject *ChatEntry = nullptr;
    FEDialogHandle Dialog = 0;
    RideInfo ShownCar;
    uint8_t ChildOpen = 0;
    uint8_t RefreshOnReturn = 0;
    int32_t GiveUpAt = 0;              // real time (1/4000 s)
    uint8_t GiveUpArmed = 0;
    uint8_t PrivateMessage = 0;
    int32_t PlayerCount = 0;
    uint8_t WaitingForCar = 0;
    int32_t SelectedRow = 0;
    uint8_t HostPopupOpen = 0;
    uint8_t ClientPopupOpen = 0;
    uint8_t OwnRowSelectedOnce = 0;
    uint8_t ClientLocked = 0;
    uint8_t PrivateGame = 0;
    uint8_t OnlineIcons = 1;
    int32_t JoinFlag = 0;              // 1: a client that joined; 0: the host that creates the game
    FEDialogHandle KickDialog = 0;
    uint32_t InputEnded = 0;           // real time the last text input ended
    uint8_t InputEverEnded = 0;
    uint8_t HandedOver = 0;
    uint8_t ReadySeen = 0;             // the own ready bit as the last game record had it

  private:
    bool InputGuardPassed() const;
    void ShowPing(const PlayerScrollerDatum *item);
    void ReadPersona(PlayerScrollerDatum *item, const LobbyGameRecord &game);
    void TickCountdown();
    void TickGiveUp();
    void ShowLeaveQuestion();
    void LeaveNow();
    void CommonReturn();
    void EndTextInputHandling(bool done);
    void ShowGameGone(uint32_t text);
    static UIOLGameRoom *Live(void *context);
    // The screen a lobby reply is for (null when it is gone), its wait dialog (the kick's, or the
    // screen's) dismissed and the menu state back to online.
    static UIOLGameRoom *Answered(void *context, bool kick);
};

// The private game's invite list: the local player first, then up to five invited names.
struct GameRoomInviteList
{
    char Names[OL_ROOM_PLAYERS][32];
    uint8_t Accepted[OL_ROOM_PLAYERS];
    uint8_t Invited[OL_ROOM_PLAYERS];
    int32_t Count;
    uint8_t PrivateGame;
};
extern GameRoomInviteList gGameRoomInvites;
// The name of the player the room's popups act on.
extern char gGameRoomSelectedName[32];

MenuScreen *CreateUIOLGameRoom(const FEScreenCreateData *data);
// The room, its popups and the screen rows' creators.
void RegisterGameRoomScreens();

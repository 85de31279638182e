#pragma once
// The status object every online screen that needs a live lobby connection owns: it drives the
// connect-and-login sequence (the menu state of the front-end database, so that a screen entered
// after another continues where that one stopped) towards a target state, shows the wait dialog
// with its CANCEL, the quit question and the failure messages, and stops when the connection is
// lost. Everything runs on the main thread.
#include <cstdint>

#include "feng/screens/FEDialogs.h"

class MenuScreen;
struct FEObject;
struct LobbyEvent;

// The states of the sequence (the front-end database's menu state).
enum OnlineMenuStates
{
    OL_STATE_NETWORK_CLOSED = 0,
    OL_STATE_READY = 2,
    OL_STATE_READY_AGAIN = 3,
    OL_STATE_CONNECT = 4,
    OL_STATE_CONNECTING = 5,
    OL_STATE_CONNECTED = 6,
    OL_STATE_LOGGING_IN = 7,
    OL_STATE_LOGGED_IN = 8,
    OL_STATE_SELECTING_PERSONA = 9,
    OL_STATE_PERSONA_SELECTED = 10,
    OL_STATE_USER_INFO = 12,
    OL_STATE_RANK_REPORT = 13,
    OL_STATE_AUX_INFO = 14,
    OL_STATE_AUX_INFO_SENT = 15,
    OL_STATE_UPLOADS_DONE = 16,
    OL_STATE_ONLINE = 17,
    OL_STATE_IN_ROOM = 18,
};

// The game mode word of LAN play (lobby on the local machine).
constexpr int32_t OL_GAME_MODE_LAN = 512;

// The menu state and its revert flag, kept in the front-end database.
int OnlineMenuState();
void SetOnlineMenuState(int state);
// A reply handler that reports a failure sets the flag; the next step puts the previous state back.
void SetOnlineRevertFlag();
bool OnlineRevertFlag();

struct OnlineStatusDialog
{
    FEDialogHandle Dialog = 0;
    uint8_t Failed = 0;
    MenuScreen *Screen = nullptr;
    uint8_t Terms = 0;
    uint8_t Active = 0;
    uint8_t Confirming = 0;
    uint8_t Reserved = 0;
    uint8_t WaitMode = 0;
    // The last failing reply: its kind and four-character code.
    uint32_t LastReply[2] = {0, 0};

    OnlineStatusDialog();
    ~OnlineStatusDialog();
    OnlineStatusDialog(const OnlineStatusDialog &) = delete;
    OnlineStatusDialog &operator=(const OnlineStatusDialog &) = delete;

    void Begin(MenuScreen *screen, int mode);
    // As Begin in wait mode; the wait dialog shows the format expanded with the arguments (at most
    // 255 characters), or the default text without a format.
    void BeginWithText(MenuScreen *screen, const char *format, ...);
    void Restart();
    void Dismiss();
    void ShowWait(const char *text);
    void ConfirmCancel();
    void ShowMessage(uint32_t text, uint32_t message);
    void ShowAuxInfoRetry();
    // The connection question the screens put up when the sequence did not start.
    void ShowConnectionQuestion();

    // One step of the sequence: 1 at or past the target (or at 17), 0 a step taken or waiting,
    // -1 the step cannot be taken or a request was refused, -2 after a reported failure, another
    // negative value the lobby's own refusal.
    int Step(int target);
    // The per-tick driver: 1 when the target is reached, 0 while pending, negative on failure.
    int Poll(int target);
    // Every message of the owning screen: the result of Poll for the tick, else 0.
    int HandleMessage(uint32_t message, FEObject *object, uint8_t *answered, uint32_t parameter, int target);

    // Reply handlers (the status object is the context).
    static int OnConnectReply(const LobbyEvent *event, void *context);
    static int OnLoginReply(const LobbyEvent *event, void *context);
    static int OnPersonaReply(const LobbyEvent *event, void *context);
    static int OnRankReportReply(const LobbyEvent *event, void *context);
    static int OnAuxInfoReply(const LobbyEvent *event, void *context);

  private:
    void Bind(MenuScreen *screen, int mode);
    const char *Package() const;
    void KeepReply(const LobbyEvent *event);
};

// The lobby's loss of the connection goes to this handler when set (the disconnection handling
// installs it); the status object registers it when it starts the lobby.
typedef void (*OnlineLobbyLostHandler)(struct LobbyClient *client, const LobbyEvent *event, void *context);
extern OnlineLobbyLostHandler gOnlineLobbyLostHandler;

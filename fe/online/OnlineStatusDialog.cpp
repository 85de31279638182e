/*
 * Moves the lobby connection from a ready network to being online, one step per tick, for the
 * screen that owns a status object. HandleMessage passes ticks to Poll, Poll calls Step, and Step
 * sends a request and enters a waiting state; the static reply handlers then move the state on or
 * set the revert flag. State and flag sit in TheFEDatabase and are shared between status objects,
 * while the dialog and the Failed mark belong to one object. Begin or BeginWithText must come
 * first, since Step refuses without a screen and Poll does nothing until Active is set.
 */
#include "fe/online/OnlineStatusDialog.h"

#include "base/MemoryPool.h"
#include "base/core/SysTrace.h"
#include "cars/ride/RideInfo.h"
#include "fe/online/LobbyDisconnectHandler.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineMessages.h"
#include "feng/FEDatabase.h"
#include "feng/screens/MenuScreen.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetLibrary.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyMessenger.h"
#include "net/lobby/LobbyPersona.h"
#include "race/online/OnlineRaceManager.h"

#include <cstdarg>
#include <cstdio>

// Null until InstallOnlineScreenLinks sets it. Step reads it when it starts the lobby, so the
// links must be in place before the first connection attempt.
OnlineLobbyLostHandler gOnlineLobbyLostHandler = nullptr;

int OnlineMenuState()
{
    return TheFEDatabase.User.MenuState;
}

void SetOnlineMenuState(int state)
{
    TheFEDatabase.SetMenuState(state);
}

void SetOnlineRevertFlag()
{
    TheFEDatabase.User.MenuFlag = 1;
}

bool OnlineRevertFlag()
{
    return TheFEDatabase.User.MenuFlag != 0;
}

// A failed reply's state goes back to the step that sends its request again. The flag can also be
// left by a handled loss of the connection, which has set the state down to 3 (ready to connect
// again) from the state it happened in: that state waits for a reply or counts a connection that
// no longer exists, so a revert never moves the sequence forward; the flag is used up and the
// state stays, so that a retry connects again.
static void RevertMenuState()
{
    const int previous = TheFEDatabase.User.PreviousMenuState;
    // Example: a connection lost in state 14 has set the state down to 3, and as 14 > 3 the state
    // stays 3. After a refused login the state is 7 and the previous one 6, so the login is sent
    // again.
    if (previous > OnlineMenuState())
    {
        TheFEDatabase.User.MenuFlag = 0;
        return;
    }
    SetOnlineMenuState(previous);
}

// The status objects alive now. A reply can arrive after its screen (and the status object in
// it) went: the sequence's state still moves on, but no dialog is shown for a gone screen.
namespace
{
// A status object constructed while 32 others are registered gets no slot: it still drives the
// sequence, but IsLive denies it and its failed replies show no dialog.
constexpr int kMaxLive = 32;
OnlineStatusDialog *sLive[kMaxLive];

// Compares addresses only, as the context may point to a destroyed object. Null is refused first
// because free slots hold null and would match it.
bool IsLive(const void *context)
{
    if (context == nullptr)
        return false;
    for (OnlineStatusDialog *live : sLive)
        if (live == context)
            return true;
    return false;
}
} // namespace

OnlineStatusDialog::OnlineStatusDialog()
{
    for (OnlineStatusDialog *&slot : sLive)
        if (slot == nullptr)
        {
            slot = this;
            break;
        }
}

OnlineStatusDialog::~OnlineStatusDialog()
{
    Dismiss();
    for (OnlineStatusDialog *&slot : sLive)
        if (slot == this)
            slot = nullptr;
}

const char *OnlineStatusDialog::Package() const
{
    return Screen != nullptr ? Screen->PackageName : nullptr;
}

void OnlineStatusDialog::Bind(MenuScreen *screen, int mode)
{
    Screen = screen;
    Failed = 0;
    Confirming = 0;
    WaitMode = (uint8_t)mode;
    if (OnlineRevertFlag())
        RevertMenuState();
}

void OnlineStatusDialog::Begin(MenuScreen *screen, int mode)
{
    Bind(screen, mode);
    if (mode == 1)
        ShowWait(nullptr);
    Active = 1;
}

void OnlineStatusDialog::BeginWithText(MenuScreen *screen, const char *format, ...)
{
    Bind(screen, 1);
    if (format != nullptr)
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        ShowWait(text);
    }
    else
        ShowWait(nullptr);
    Active = 1;
}

// Keeps Screen and WaitMode, so the same screen can try again from where the sequence stopped.
// Text given to BeginWithText is not kept; the default wait text shows instead.
void OnlineStatusDialog::Restart()
{
    Failed = 0;
    Confirming = 0;
    if (OnlineRevertFlag())
        RevertMenuState();
    if (WaitMode == 1)
        ShowWait(nullptr);
    Active = 1;
}

// Zero means no dialog, so a second call does nothing. The methods that show a dialog call this
// first, as there is room for one handle only.
void OnlineStatusDialog::Dismiss()
{
    if (Dialog != 0)
        DismissDialog(Dialog);
    Dialog = 0;
}

void OnlineStatusDialog::ShowWait(const char *text)
{
    Dismiss();
    if (Package() == nullptr)
        return;
    // The text goes through "%s", so percent signs in it are printed and not read as a format.
    if (text != nullptr)
        Dialog = ShowDialogOneButtonNoBackF(Package(), "", FE_LABEL_CANCEL, OL_WAIT_CANCEL, "%s", text);
    else
        Dialog = ShowDialogOneButtonNoBackLang(Package(), "", FE_LABEL_CANCEL, OL_WAIT_CANCEL, OL_TEXT_WAIT);
}

// Replaces the wait dialog with the quit question. YES sends OL_ABANDON, which HandleMessage
// leaves to the owning screen; NO sends OL_WAIT_RESUME, which brings the wait dialog back.
void OnlineStatusDialog::ConfirmCancel()
{
    Dismiss();
    if (Package() == nullptr)
        return;
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, OL_TEXT_QUIT_QUESTION);
    Dialog = ShowDialogTwoButtonF(Package(), "", FE_LABEL_YES, FE_LABEL_NO, OL_ABANDON, OL_WAIT_RESUME,
                                  OL_WAIT_RESUME, 1, "%s", text);
}

void OnlineStatusDialog::ShowMessage(uint32_t text, uint32_t message)
{
    Dismiss();
    if (Package() == nullptr)
        return;
    // These three texts offer a retry: its button sends OL_RETRY and CANCEL sends the given
    // message. Other texts get a single OK that sends the message.
    if (text == OL_TEXT_CONNECT_FAILED || text == OL_TEXT_AUX_INFO_FAILED || text == OL_TEXT_RETRY_QUESTION)
        Dialog = ShowDialogTwoButtonNoBackLang(Package(), "", OL_LABEL_RETRY, FE_LABEL_CANCEL, OL_RETRY, message, 1,
                                               text);
    else
        Dialog = ShowDialogOneButtonNoBackLang(Package(), "", FE_LABEL_OK, message, text);
}

void OnlineStatusDialog::ShowAuxInfoRetry()
{
    ShowMessage(OL_TEXT_AUX_INFO_FAILED, OL_ABANDON);
}

void OnlineStatusDialog::ShowConnectionQuestion()
{
    ShowMessage(OL_TEXT_CONNECT_FAILED, OL_ABANDON);
}

// Takes at most one step per call. States 5, 7, 9, 13 and 15 have no case of their own and return
// 0 until a reply handler moves them on; 14 and 16 are served by Poll.
int OnlineStatusDialog::Step(int target)
{
    if (OnlineRevertFlag())
    {
        RevertMenuState();
        return -2;
    }
    const int state = OnlineMenuState();
    if (state < OL_STATE_READY || Screen == nullptr || target < OL_STATE_READY_AGAIN || target > OL_STATE_ONLINE)
        return -1;
    NetIdle();
    // OL_STATE_IN_ROOM is 18, past the highest target allowed, so being in a room also counts as
    // reached.
    if (state >= target || state == OL_STATE_ONLINE)
        return 1;
    LobbyCore &core = LobbyCore::Get();
    switch (state)
    {
    case OL_STATE_READY:
    case OL_STATE_READY_AGAIN:
        SetOnlineMenuState(OL_STATE_CONNECT);
        return 0;
    case OL_STATE_CONNECT:
    {
        const int started = LobbyStart();
        if (started < 0)
            return started;
        core.SetLostHandler(gOnlineLobbyLostHandler, nullptr);
        gOnlineDisconnectPending = 0;
        TheOnlineRaceManager.Activate();
        if (core.Connect(TheFEDatabase.GameMode == OL_GAME_MODE_LAN, OnConnectReply, this) < 0)
            return -1;
        // Set only once the request was accepted; OnConnectReply then takes 5 to 6. The reply has
        // to come after this line, or its state would be overwritten.
        SetOnlineMenuState(OL_STATE_CONNECTING);
        return 0;
    }
    case OL_STATE_CONNECTED:
    {
        const char *account = TheFEDatabase.GetAccountName();
        const char *password = TheFEDatabase.GetPassword();
        // The LAN lobby logs in by name alone: no password is typed or kept for it.
        if (account[0] == 0 || (password[0] == 0 && TheFEDatabase.GameMode != OL_GAME_MODE_LAN))
            return -1;
        const int sent = core.Login(account, password, OnLoginReply, this, Terms != 0);
        if (sent < 0)
            return sent;
        SetOnlineMenuState(OL_STATE_LOGGING_IN);
        return 0;
    }
    case OL_STATE_LOGGED_IN:
    {
        const char *persona = TheFEDatabase.GetPlayerName();
        if (persona[0] == 0)
            return -1;
        const int sent = core.SelectPersona(persona, OnPersonaReply, this);
        if (sent < 0)
            return sent;
        SetOnlineMenuState(OL_STATE_SELECTING_PERSONA);
        return 0;
    }
    case OL_STATE_PERSONA_SELECTED:
        SetOnlineMenuState(OL_STATE_USER_INFO);
        return 0;
    case OL_STATE_USER_INFO:
    {
        // The own statistics are asked for without a handler; then the statistics report of the
        // last online race goes out when one is kept (its reply moves on), else the uploads come
        // next.
        LobbyUserInfo *info = new ("LobbyUserInfo") LobbyUserInfo();
        LobbyPersona::Get().FetchUserInfo(info, nullptr, nullptr);
        const int sent = core.SendPendingRankReport(OnRankReportReply, this);
        delete info;
        if (sent < 0)
            return sent;
        if (sent > 0)
            SysTracePrint(SYS_TRACE_FE, "ONLINE STATUS: rank report sent at state %d\n", OL_STATE_USER_INFO);
        // Zero means no report was kept, so the state goes from 12 straight to 14; a positive
        // result waits in 13 for OnRankReportReply.
        SetOnlineMenuState(sent == 0 ? OL_STATE_AUX_INFO : OL_STATE_RANK_REPORT);
        return 0;
    }
    default:
        return 0;
    }
}

// Works on the state read at the start, so a step taken here shows in the result on a later tick:
// the call that sets 17 still returns 0 for target 17.
int OnlineStatusDialog::Poll(int target)
{
    if (!Active)
        return 0;
    const int state = OnlineMenuState();
    if (!Failed && state < target)
    {
        const int result = Step(target);
        if (result == -1)
        {
            // A refused step takes the wait dialog down and stops the stepping until Restart or a
            // new Begin clears Failed.
            Dismiss();
            Failed = 1;
            return -1;
        }
        // The dialog stays up here, because it is the failure message the reply handler has put
        // there.
        if (result == -2)
        {
            Failed = 1;
            return -2;
        }
        // Other refusals leave Failed clear, so the next tick tries the step again.
        if (result < 0)
            return result;
    }
    if (state == OL_STATE_AUX_INFO)
    {
        RideInfo ride;
        TheFEDatabase.GetPlayerRideInfo(0, &ride, 0);
        LobbyPersona &persona = LobbyPersona::Get();
        persona.SetCarDescription(&ride);
        // Unless the send returns a positive value the state stays at 14, and the next tick tries
        // again.
        if (persona.SendAuxInfo(OnAuxInfoReply, this) > 0)
            SetOnlineMenuState(OL_STATE_AUX_INFO_SENT);
    }
    if (state == OL_STATE_UPLOADS_DONE)
    {
        SetOnlineMenuState(OL_STATE_ONLINE);
        SysTracePrint(SYS_TRACE_FE, "ONLINE STATUS: online at state %d\n", OL_STATE_ONLINE);
        // Online: the messenger connects and logs in with the lobby's ticket.
        LobbyMessengerOpen();
    }
    if (state < target)
        return 0;
    Dismiss();
    return 1;
}

int OnlineStatusDialog::HandleMessage(uint32_t message, FEObject *, uint8_t *answered, uint32_t, int target)
{
    switch (message)
    {
    case OL_RESTART:
        Dismiss();
        Restart();
        if (answered != nullptr)
            *answered = 1;
        return 0;
    case OL_RETRY:
        Dismiss();
        Restart();
        return 0;
    case FE_MESSAGE_TICK:
        // The sequence takes no steps while the quit question is up.
        if (Confirming)
            return 0;
        return Poll(target);
    case OL_WAIT_CANCEL:
        if (!Confirming)
        {
            Confirming = 1;
            ConfirmCancel();
        }
        return 0;
    case OL_WAIT_RESUME:
        Confirming = 0;
        ShowWait(nullptr);
        return 0;
    case OL_STATUS_STOP:
        Active = 0;
        return 0;
    default:
        return 0;
    }
}

void OnlineStatusDialog::KeepReply(const LobbyEvent *event)
{
    LastReply[0] = event != nullptr ? (uint32_t)event->Kind : 0;
    LastReply[1] = event != nullptr ? event->Status : 0;
}

static uint32_t ReplyCode(const LobbyEvent *event)
{
    // A missing event gets a nonzero code, so the handlers treat it as a failure.
    return event != nullptr ? event->Status : LobbyTag("none");
}

// The state or the flag is set before the IsLive test, since the sequence outlives the screen;
// only the dialog and LastReply need a living object. The login, persona and auxiliary handlers
// keep the same order.
int OnlineStatusDialog::OnConnectReply(const LobbyEvent *event, void *context)
{
    if (ReplyCode(event) == 0)
    {
        SetOnlineMenuState(OL_STATE_CONNECTED);
        return 0;
    }
    SetOnlineRevertFlag();
    if (!IsLive(context))
        return 0;
    OnlineStatusDialog *status = (OnlineStatusDialog *)context;
    status->KeepReply(event);
    status->ShowMessage(OL_TEXT_CONNECT_FAILED, OL_ABANDON);
    return 0;
}

// The login failures: the reply code, its text and the message its button sends.
struct LoginFailure
{
    uint32_t Code;
    uint32_t Text;
    uint32_t Message;
};
// Codes not listed here fall back to OL_TEXT_LOGIN_OTHER with OL_ABANDON. "tosa" shows that same
// text but sends OL_LOGIN_FAILED.
static const LoginFailure kLoginFailures[] = {
    {LobbyTag("blak"), 0x07190CABu, OL_LOGIN_FAILED}, {LobbyTag("dber"), 0x25CB7F0Cu, OL_LOGIN_FAILED},
    {LobbyTag("imst"), 0x4A69F7AAu, OL_LOGIN_FAILED}, {LobbyTag("lock"), 0x3B33C4FCu, OL_LOGIN_FAILED},
    {LobbyTag("logn"), 0x6CACF1ECu, OL_LOGIN_FAILED}, {LobbyTag("pass"), 0xC042C11Cu, OL_LOGIN_FAILED},
    {LobbyTag("tosa"), OL_TEXT_LOGIN_OTHER, OL_LOGIN_FAILED},
};

int OnlineStatusDialog::OnLoginReply(const LobbyEvent *event, void *context)
{
    const uint32_t code = ReplyCode(event);
    if (code == 0)
    {
        SetOnlineMenuState(OL_STATE_LOGGED_IN);
        return 0;
    }
    SetOnlineRevertFlag();
    // Recorded before the live test, so the login flow learns that the terms are needed even when
    // the screen that logged in has gone.
    if (code == LobbyTag("tosa") && gOnlineLoginScreenManager != nullptr)
        gOnlineLoginScreenManager->TermsRequired = 1;
    if (!IsLive(context))
        return 0;
    OnlineStatusDialog *status = (OnlineStatusDialog *)context;
    status->KeepReply(event);
    uint32_t text = OL_TEXT_LOGIN_OTHER, message = OL_ABANDON;
    for (const LoginFailure &failure : kLoginFailures)
        if (failure.Code == code)
        {
            text = failure.Text;
            message = failure.Message;
        }
    status->ShowMessage(text, message);
    return 0;
}

int OnlineStatusDialog::OnPersonaReply(const LobbyEvent *event, void *context)
{
    if (ReplyCode(event) == 0)
    {
        SetOnlineMenuState(OL_STATE_PERSONA_SELECTED);
        return 0;
    }
    SetOnlineRevertFlag();
    if (!IsLive(context))
        return 0;
    OnlineStatusDialog *status = (OnlineStatusDialog *)context;
    status->Dismiss();
    if (status->Package() != nullptr)
        status->Dialog = ShowDialogOneButtonNoBackLang(status->Package(), "", FE_LABEL_OK, OL_PERSONA_FAILED,
                                                       OL_TEXT_PERSONA_FAILED);
    status->KeepReply(event);
    return 0;
}

// Moves on to 14 whatever the answer and sets no revert flag, so a refused report does not keep
// the player from going online.
int OnlineStatusDialog::OnRankReportReply(const LobbyEvent *event, void *context)
{
    SysTracePrint(SYS_TRACE_FE, "ONLINE STATUS: rank report answered %08x\n", ReplyCode(event));
    if (ReplyCode(event) != 0 && IsLive(context))
        ((OnlineStatusDialog *)context)->KeepReply(event);
    SetOnlineMenuState(OL_STATE_AUX_INFO);
    return 0;
}

int OnlineStatusDialog::OnAuxInfoReply(const LobbyEvent *event, void *context)
{
    if (ReplyCode(event) == 0)
    {
        SetOnlineMenuState(OL_STATE_UPLOADS_DONE);
        return 0;
    }
    SetOnlineRevertFlag();
    if (!IsLive(context))
        return 0;
    OnlineStatusDialog *status = (OnlineStatusDialog *)context;
    status->ShowAuxInfoRetry();
    status->KeepReply(event);
    return 0;
}

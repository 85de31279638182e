// Fuzz target: the lobby's replies, with any status and any body, into the status object of an
// online screen. Each input is a list of entries (fuzz/FuzzCommandList.h): the choice byte picks
// the reply handler (connect, login, persona, statistics report, car upload) and the reply's kind,
// or a tick of the screen, or one of the status object's own messages (retry, cancel of the wait,
// resume, restart); the body's first four bytes are the status (big-endian), the rest the reply's
// text. The sequence starts connected with stored credentials, so no step opens a connection;
// the lobby's commands are only queued. Whatever arrives, the menu state stays one of the
// sequence's states, a failing reply is kept as it came, and the dialog's text stays terminated.
#include "fe/online/OnlineMessages.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/MenuScreen.h"
#include "fuzz/FuzzCommandList.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lobby/LobbyCore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

class FuzzScreen : public MenuScreen
{
  public:
    explicit FuzzScreen(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}
};

FuzzScreen *sScreen = nullptr;

bool Start()
{
    InitFrontEndEngine();
    static FEScreenCreateData data = {"UI_OLMAIN.fng", nullptr, 0, 0, nullptr};
    sScreen = new FuzzScreen(&data);
    LobbyCore &core = LobbyCore::Get();
    if (core.Init() != 0)
        return false;
    // The client takes replies without a connection: nothing is sent or received here.
    core.Client()->State = LobbyTag("idle");
    TheFEDatabase.GameMode = 8;
    TheFEDatabase.SetAccountName("fuzzer");
    TheFEDatabase.SetPassword("secret1");
    TheFEDatabase.SetPlayerName("Racer");
    return true;
}

typedef int (*ReplyHandler)(const LobbyEvent *, void *);
const ReplyHandler kHandlers[5] = {OnlineStatusDialog::OnConnectReply, OnlineStatusDialog::OnLoginReply,
                                   OnlineStatusDialog::OnPersonaReply, OnlineStatusDialog::OnRankReportReply,
                                   OnlineStatusDialog::OnAuxInfoReply};
const uint32_t kOwnMessages[4] = {OL_RETRY, OL_WAIT_CANCEL, OL_WAIT_RESUME, OL_RESTART};

void Check()
{
    const int state = OnlineMenuState();
    if (state < OL_STATE_NETWORK_CLOSED || state > OL_STATE_IN_ROOM)
        std::abort();
    if (std::memchr(gFECurrentDialog.Text, 0, sizeof(gFECurrentDialog.Text)) == nullptr)
        std::abort();
}

// A step never connects here: a state before "connected" is moved on to it first.
void KeepConnected()
{
    if (OnlineMenuState() < OL_STATE_CONNECTED)
        SetOnlineMenuState(OL_STATE_CONNECTED);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    if (size > 65536)
        return 0;
    TheFEDatabase.User.MenuFlag = 0;
    SetOnlineMenuState(OL_STATE_CONNECTED);
    {
        OnlineStatusDialog status;
        status.Begin(sScreen, 0);
        ForEachFuzzCommand(data, size, [&](uint8_t choice, const std::string &body) {
            const int action = choice & 7;
            if (action < 5)
            {
                uint32_t code = 0;
                for (size_t i = 0; i < 4 && i < body.size(); i++)
                    code = code << 8 | (uint8_t)body[i];
                const std::string text = body.size() > 4 ? body.substr(4) : std::string();
                const LobbyEvent event = {(int32_t)(choice >> 6), (int32_t)((choice >> 3) & 7), LobbyTag("auth"), code,
                                          text.c_str()};
                // Half the replies come for a status object that has gone.
                kHandlers[action](&event, (choice & 0x80) != 0 ? nullptr : &status);
                if (code != 0 && (choice & 0x80) == 0 && action != 3 &&
                    (status.LastReply[0] != (uint32_t)event.Kind || status.LastReply[1] != code))
                    std::abort();
            }
            else if (action == 5)
            {
                KeepConnected();
                status.HandleMessage(FE_MESSAGE_TICK, nullptr, nullptr, 0, OL_STATE_ONLINE);
            }
            else
            {
                KeepConnected();
                uint8_t answered = 0;
                status.HandleMessage(kOwnMessages[(choice >> 3) & 3], nullptr, &answered, 0, OL_STATE_ONLINE);
            }
            Check();
        });
    }
    LobbyCore::Get().CancelAllCommands();
    Check();
    return 0;
}

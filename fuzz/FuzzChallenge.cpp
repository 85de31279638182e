// Fuzz target: invitation texts into the challenge screen, headless. Each input is a list of
// entries (fuzz/FuzzCommandList.h); the body's first byte picks one of four senders by its low two
// bits and the choice byte the step: an invitation arriving (the rest of the body its text), the
// inviter withdrawing (the rest the game id), the challenge screen opened for a sender (a screen
// over no package), a button pressed on it, one of its messages (accept confirmed, invitation
// changed, exit over, a tick, back, block confirmed), the settings read again, or the accept of a
// challenge from the messenger (the game's name read from the invitation). The lobby
// is not connected: answers and joins are refused. Whatever arrives, the screen's copies of the
// sender, the text and the password stay terminated, the password is never made up, indexes
// outside the breakaway tables are not read, and the kept game name stays terminated.
#include "fe/online/MessengerUserInfo.h"
#include "fe/online/OnlineChallenge.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/OnlineMessenger.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/ChallengeAccept.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/MenuScreen.h"
#include "fuzz/FuzzCommandList.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyChat.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameRoom.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const char *const kSenders[4] = {"Ann", "Bob", "Cid", "A-very-long-nam"};
const uint32_t kButtons[4] = {OL_CHALLENGE_ACCEPT, OL_CHALLENGE_BLOCK, OL_CHALLENGE_DECLINE, 0};
const uint32_t kMessages[6] = {OL_MSG_CHALLENGE_ACCEPTED, OL_MSG_INVITE_CHANGED, FE_MESSAGE_EXIT_COMPLETE,
                               FE_MESSAGE_TICK, FE_MESSAGE_PAD_BACK, OL_CHALLENGE_BLOCK_CONFIRMED};

bool Start()
{
    InitFrontEndEngine();
    LobbyCore &core = LobbyCore::Get();
    if (core.Init() != 0)
        return false;
    core.Client()->State = LobbyTag("idle");
    if (LobbyGameRoom::Get().Start() != 0 || LobbyChat::Get().Start() != 0)
        return false;
    InstallOnlineChallengeLinks();
    TheFEDatabase.GameMode = 8;
    return true;
}

bool Terminated(const char *text, size_t size)
{
    return std::memchr(text, 0, size) != nullptr;
}

void Check(const uiOnlineChallengeInvite *screen)
{
    if (screen != nullptr)
    {
        if (!Terminated(screen->Sender, sizeof(screen->Sender)) || !Terminated(screen->Text, sizeof(screen->Text)) ||
            !Terminated(screen->Password, sizeof(screen->Password)))
            std::abort();
        // A password shows only when the invitation names one.
        if (screen->Password[0] != 0 && TagFieldFind(screen->Text, "PASSWORD") == nullptr)
            std::abort();
    }
    if (!Terminated(TheFEDatabase.User.JoinGameName, sizeof(TheFEDatabase.User.JoinGameName)))
        std::abort();
    if (!Terminated(gFECurrentDialog.Text, sizeof(gFECurrentDialog.Text)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    if (size > 65536)
        return 0;
    static FEScreenCreateData screenData = {OL_CHALLENGE_PACKAGE, nullptr, 0, 0, nullptr};
    uiOnlineChallengeInvite *screen = nullptr;
    ForEachFuzzCommand(data, size, [&](uint8_t choice, const std::string &body) {
        const char *sender = kSenders[(body.empty() ? 0 : (uint8_t)body[0]) & 3];
        const std::string rest = body.size() > 1 ? body.substr(1) : std::string();
        switch (choice & 7)
        {
        case 0:
        case 1:
            LobbyChat::Get().ProcessInvite(sender, rest.c_str());
            break;
        case 2:
        {
            // The withdrawal of the sender's invitation of the game named by the text.
            char message[1400] = "";
            TagFieldSetString(message, sizeof(message), "N", sender);
            TagFieldSetString(message, sizeof(message), "T", rest.c_str());
            TagFieldSetFlags(message, sizeof(message), "F", 0x8010020u | 0x10000u);
            LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag("+msg"), 0, message, (int)std::strlen(message));
            break;
        }
        case 3:
            delete screen;
            SetSelectedUserName(sender);
            gSelectedUser.InviteGame = (int32_t)(choice >> 3);
            if (const LobbyInvite *invite = LobbyChat::Get().GetPendingInvite((choice >> 3) & 7))
                gSelectedUser.InviteGame = invite->GameId;
            screen = new uiOnlineChallengeInvite(&screenData);
            break;
        case 4:
            if (screen != nullptr)
                screen->PressButton(kButtons[(choice >> 3) & 3]);
            break;
        case 5:
            if (screen != nullptr)
                screen->NotificationMessage(kMessages[(choice >> 3) % 6], nullptr, 1, nullptr);
            break;
        case 6:
            SetSelectedUserName(sender);
            FEAcceptChallenge("PC_OL_Lobby.fng");
            break;
        default:
            if (screen != nullptr)
                screen->ShowSettings();
            break;
        }
        Check(screen);
    });
    delete screen;
    LobbyChat::Get().Shutdown();
    LobbyChat::Get().Start();
    LobbyCore::Get().CancelAllCommands();
    FEResetDialogs();
    return 0;
}

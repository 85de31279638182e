#include "net/Lobby.h"

#include "feng/text/LocalisedText.h"
#include "net/lib/MessengerClient.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyChat.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/lobby/LobbyMessenger.h"
#include "net/lobby/LobbyProduct.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lobby/LobbyRankings.h"
#include "net/lobby/NewsFetcher.h"

#include <cstdio>
#include <cstring>

// The configuration record as last seen while connected.
static char sLastConfig[2052];

static void KeepConfig()
{
    const char *live = LobbyCore::Get().GetConfigRecord();
    if (live != nullptr && live[0] != 0) std::snprintf(sLastConfig, sizeof(sLastConfig), "%s", live);
}

const char *LobbyConfigSetting(const char *field, const char *fallback)
{
    static char sValues[4][256];
    static int sNext;
    KeepConfig();
    const char *value = field != nullptr ? TagFieldFind(sLastConfig, field) : nullptr;
    if (value == nullptr) return fallback;
    char *out = sValues[sNext];
    sNext = (sNext + 1) % 4;
    TagFieldGetString(value, out, (int)sizeof(sValues[0]), "");
    return out;
}

// The messenger's last presence: the leaving text (its first "%s" the product
// title) with presence 5.
static void AnnounceLeaving()
{
    const char *format = GetLanguageString(kLobbyLeavingLabel);
    char text[256];
    const char *mark = format != nullptr ? std::strstr(format, "%s") : nullptr;
    if (mark != nullptr)
        std::snprintf(text, sizeof(text), "%.*s%s%s", (int)(mark - format), format, GetProductTitle(), mark + 2);
    else
        std::snprintf(text, sizeof(text), "%s", format != nullptr ? format : "");
    MessengerSetPresence(LobbyMessengerClient(), 5, -1, text, 0);
}

// Leaves online play: the messenger's leaving presence (for a game marked
// so, or when forced) and its connection, the game room, the persona's
// records and the account's pending request are dropped, then the connection.
void LobbyShutdown(bool force)
{
    KeepConfig();
    const LobbyGameRecord *game = LobbyGameRoom::Get().GetCurrentGame();
    if (force || (game != nullptr && (game->SysFlags & kGameShutdownFlag) != 0)) AnnounceLeaving();
    LobbyMessengerClose();
    LobbyChat::Get().Shutdown();
    LobbyRankings::Get().Reset();
    LobbyGameRoom::Get().Reset();
    LobbyPersona::Get().Clear();
    LobbyAccount::Get().ClearPending();
    NewsFetcher::Get(nullptr).Reset();
    LobbyCore &core = LobbyCore::Get();
    core.SetLostHandler(nullptr, nullptr);
    core.Disconnect();
}

#include "net/Lobby.h"

#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lobby/NewsFetcher.h"

// Leaves online play: the persona's records and the account's pending
// request are dropped, then the connection. There is no messenger presence
// to announce and no game room, chat or rankings object to reset yet.
void LobbyShutdown(bool)
{
    LobbyPersona::Get().Clear();
    LobbyAccount::Get().ClearPending();
    NewsFetcher::Get(nullptr).Reset();
    LobbyCore &core = LobbyCore::Get();
    core.SetLostHandler(nullptr, nullptr);
    core.Disconnect();
}

#include "net/Lobby.h"

#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyPersona.h"

// Leaves online play: the persona's records and the account's pending
// request are dropped, then the connection. There is no messenger presence
// to announce and no game room, chat, news or rankings object to reset yet.
void LobbyShutdown(bool)
{
    LobbyPersona::Get().Clear();
    LobbyAccount::Get().ClearPending();
    LobbyCore &core = LobbyCore::Get();
    core.SetLostHandler(nullptr, nullptr);
    core.Disconnect();
}

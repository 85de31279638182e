#include "net/Lobby.h"

// Online play is not connected in this build until the lobby client exists;
// shutting down only makes sure the state reads as offline.
static bool sOnline = false;

void LobbyShutdown(bool)
{
    sOnline = false;
}

bool LobbyIsOnline()
{
    return sOnline;
}

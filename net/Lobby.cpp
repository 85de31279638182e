#include "net/Lobby.h"

// The game never goes online until the lobby client exists, so there is no
// session to leave.
void LobbyShutdown(bool) {}

// The lobby client's calls that the rest of the game makes.
#pragma once

// Leaves online play (the garage calls it before tuning when online); with
// force the connection is dropped without the goodbye exchange.
void LobbyShutdown(bool force);

// The front-end text of the messenger presence sent on leaving.
constexpr unsigned kLobbyLeavingLabel = 0x679FD4E9u;

// A field of the lobby server's configuration record, or the fallback. The
// last record seen stays readable after LobbyShutdown: the online race reads
// its settings after the game room has left the lobby. The text lives in one
// of four buffers that later calls reuse.
const char *LobbyConfigSetting(const char *field, const char *fallback);

#pragma once
// The LAN server: the lobby server run inside the game's process on a thread
// of its own, for the players of the local network. It keeps its database in
// memory, listens with plain TCP on port 9900 (127.0.0.1 only while the
// machine is held to loopback), asks no password and keeps none, and
// announces itself on the LAN directory every 10 s: game id "QRVH2NA" in
// territory 0, else "QRVH2", the host's name, the text "9900|n" (the lobby
// port, then the players in the lobby) and the transport "TCP:~1:9900".
//
// Built into the module the game loads by name ("server", libserver.so in the
// program's folder), with its own copies of the libraries it uses: it shares
// no global with the game. The game finds the three calls by name.
#include <cstdint>

enum
{
    LAN_SERVER_PORT = 9900,
    LAN_SERVER_ANNOUNCE_SECONDS = 10,
};

#define LAN_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

// Starts the server under the host's name; true when it runs (a second start
// leaves the one server). The window and the two numbers are not read.
LAN_SERVER_EXPORT bool StartServer(const char *name, void *window, int, int);
// Withdraws the announcement, closes every session and stops the thread.
LAN_SERVER_EXPORT void StopServer();
LAN_SERVER_EXPORT bool IsServerRunning();

// The game id the server announces under in a territory.
const char *LanServerGameId(int territory);
// The directory text of a player count: "9900|n".
void LanServerText(char *out, int size, int players);
// The territory as the game reads it from the machine's settings (0 America, 5 elsewhere).
int LanServerTerritory();

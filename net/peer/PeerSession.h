#pragma once
// The peer session: the life of one online race between the host and its
// clients. The host opens a connection slot per remote player, welcomes each
// client that connects, waits for all, then leads everyone through loading,
// readiness and a common start time; clients follow the host's states and
// keep their world clock in step; both sides notice silence and departures.
// The game connections and links are reached through PeerConnectionLinks.
#include <cstdint>

enum
{
    PEER_GAME_PORT = 3658,
    PEER_CONNECT_TICKS = 40000,      // 10 s
    PEER_SILENT_LINK_MS = 10000,
    PEER_SILENT_TICKS = 80000,       // 20 s without any message
    PEER_KEEPALIVE_TICKS = 4000,     // 1000 ms
    PEER_MEASURE_TICKS = 8000,       // 2.0 s of latency measuring
    PEER_LINGER_MS = 1000,
    PEER_LINGER_ROUNDS = 1000000,
    // A link's status block is read at most once a second (the keep-alive
    // period): it is recorded at each read, and the state and the silence
    // it gives are only needed to the second.
    PEER_LINK_STATUS_TICKS = 4000,
};

// The game connections and links the session drives. Null entries do nothing.
struct PeerConnectionLinks
{
    // The network library's idle service, run before every step.
    void (*Idle)();
    // A connection in connect mode to the address text ("$" and eight hex
    // digits, as the lobby lists players) and port, or in listen mode for it.
    void *(*Connect)(const char *addressText, unsigned port);
    void *(*Listen)(const char *addressText, unsigned port);
    // The connection's link once it is up, else null.
    void *(*Poll)(void *connection);
    bool (*LinkUp)(void *link);
    // The next packet into data: its length (0 none) and whether it came reliably.
    int (*Take)(void *link, uint8_t *data, int capacity, bool *reliable);
    // Milliseconds since anything arrived on the link.
    int32_t (*SilentMs)(void *link);
    bool (*Send)(void *link, const uint8_t *data, int bytes, bool reliable);
    // Lets the last messages leave before the links go.
    void (*Linger)();
    // The window's messages, pumped while lingering (the program fills it).
    void (*PumpWindow)();
    void (*Destroy)(void *connection, void *link);
};

extern PeerConnectionLinks gPeerConnectionLinks;

// Points the links at the game connections and game links, every connection
// carrying the game's connection name ("#" and 16 hex digits).
void PeerInstallGameConnections(const char *connectionName);
// The connection name the game connections opened from now on carry: the one
// made from the game's AUTH (UdpConnectionName), so two games never pair.
void PeerSetGameAuth(const char *auth, int length);
const char *PeerGameConnectionName();

// The game port of the race (3658 unless set): the host listens on it, a client connects to it.
void PeerSetGamePort(unsigned port);
// Starts the host role when the lobby's host flag (gLobbyGameHost) is set,
// otherwise the client role connecting to the first address of the lobby's
// player address list (gPeerAddressTable).
void PeerStart();
void PeerUpdate();
void PeerSendTick();
bool PeerIsActive();
void PeerNotifyLoaded();
void PeerNotifyReady();
void PeerNotifyRestart();
void PeerLeaveRace();
void PeerHostQuit();
void PeerShutdown();
void PeerDropUnready();

// The lobby's set-up of the host: the players still expected and a pending slot per player address.
void PeerSetExpectedClients(int count);
bool PeerOpenHostSlot(const char *playerAddress);

// The client's clock correction from an accepted host car state (seconds).
void PeerClockSync(float echoedStamp, float hostWorldTime);
// A racer number no one in the session has.
int PeerRandomRacerNumber();

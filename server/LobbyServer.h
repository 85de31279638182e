#pragma once
// The lobby server process's network side: two TLS listeners, the
// redirector and the lobby server, and every connection they accept, served
// from one thread with non-blocking sockets and poll. Each connection is
// read one message at a time and answered in order; a broken frame, a
// failed handshake or a silent peer closes that connection alone. Password
// hashes run on a hashing thread (PasswordWorker.h) meanwhile: a connection
// whose login waits for its hash is not read until the answer is out, while
// the other connections are served.
#include <atomic>
#include <cstdint>

struct LobbyServer;

struct LobbyServerOptions
{
    const char *DataFolder;   // the certificates and the database (LobbyCertificates.h)
    uint32_t ListenAddress;   // host order; 127.0.0.1 unless asked otherwise
    uint16_t RedirectorPort;  // 0: any free port
    uint16_t LobbyPort;       // 0: any free port
    int PasswordCostLog2;     // scrypt cost of new accounts
    int HashJobs;             // password hashes held by the hashing thread at once; 0: the default
    void (*Log)(const char *line); // or null
    // Time limits in milliseconds; 0 takes the defaults below.
    uint32_t HandshakeTimeoutMs;  // a TLS handshake not done by then closes the connection
    uint32_t KeepAliveIntervalMs; // a "~png" to each client this often
    uint32_t IdleTimeoutMs;       // a client silent this long is closed
    // The web pages (WebPages.h): their folder, or null for none, and their port (0: any free port).
    const char *PagesFolder;
    uint16_t WebPort;
    uint16_t MessengerPort;   // 0: any free port
    // The LAN lobby: plain TCP on the lobby port alone (no redirector, pages
    // or messenger, no certificates), the database in memory (DataFolder is
    // not read), and a login by name with no password (LobbyHandlers.h).
    bool Lan;
};

enum
{
    LOBBY_DEFAULT_REDIRECTOR_PORT = 20991, // the game's LobbyPort 20990, plus one for TLS
    LOBBY_DEFAULT_LOBBY_PORT = 20992,
    LOBBY_DEFAULT_WEB_PORT = 20993,
    LOBBY_DEFAULT_MESSENGER_PORT = 20994,
    LOBBY_MAX_CONNECTIONS = 256,
};

constexpr int kLobbyHashJobs = 16;

// The default time limits, in milliseconds.
constexpr uint32_t kLobbyHandshakeTimeout = 10000;
constexpr uint32_t kLobbyKeepAliveInterval = 20000;
constexpr uint32_t kLobbyIdleTimeout = 90000;

// Opens the database, loads the certificate and key (and the pages when a
// folder is given), and binds the listeners; null with the reason on stderr.
LobbyServer *LobbyServerCreate(const LobbyServerOptions &options);
void LobbyServerDestroy(LobbyServer *server);
uint16_t LobbyServerRedirectorPort(const LobbyServer *server);
uint16_t LobbyServerLobbyPort(const LobbyServer *server);
// 0 when the server has no pages.
uint16_t LobbyServerWebPort(const LobbyServer *server);
uint16_t LobbyServerMessengerPort(const LobbyServer *server);
uint32_t LobbyServerListenAddress(const LobbyServer *server);
// A descriptor that polls readable while a finished password hash waits for
// the next round to take it.
int LobbyServerHashWakeHandle(const LobbyServer *server);
// One round: waits at most timeoutMs for sockets to be ready, then serves
// them. Returns the number of open connections.
int LobbyServerStep(LobbyServer *server, int timeoutMs);
// Serves until stop becomes true (looked at least every 200 ms).
void LobbyServerRun(LobbyServer *server, const std::atomic<bool> *stop);

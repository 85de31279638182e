#pragma once
// The lobby server process's network side: two TLS listeners, the
// redirector and the lobby server, and every connection they accept, served
// from one thread with non-blocking sockets and poll. Each connection is
// read one message at a time and answered in order; a broken frame, a
// failed handshake or a silent peer closes that connection alone. Password
// hashes run on a pool of hashing threads (PasswordWorker.h) meanwhile: a
// connection whose login waits for its hash is not read until the answer is
// out, while the other connections are served.
//
// No client can crowd out the others: each peer address holds a bounded
// share of the connections and of the hashing threads, repeated failed
// logins from one address wait longer and longer (other addresses never
// wait for them), a message must arrive whole within a time limit and only
// whole messages count as a client's activity, a client that leaves more
// output unread than the limit is dropped, and chat, messages and
// invitations are limited per player.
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
    int HashJobs;             // password hashes held by the hashing threads at once; 0: the default
    int HashThreads;          // hashing threads; 0: one per core
    void (*Log)(const char *line); // or null
    // Time limits in milliseconds; 0 takes the defaults below.
    uint32_t HandshakeTimeoutMs;  // a TLS handshake not done by then closes the connection
    uint32_t KeepAliveIntervalMs; // a "~png" to each client this often
    uint32_t IdleTimeoutMs;       // a client that sends no whole message this long is closed
    uint32_t MessageTimeoutMs;    // a message begun and not complete by then closes the connection
    // Limits per client; 0 takes the defaults below.
    int MaxConnections;           // every listener together; 0: what the descriptor limit allows
    int ConnectionsPerAddress;    // from one peer address (players behind one router share it)
    int HashingPerAddress;        // logins and new accounts of one address hashed at once
    int FreeLoginFailures;        // failed logins of one address before its next ones wait
    uint32_t LoginFailureDelayMs; // the first wait, doubled per further failure
    uint32_t OutputLimit;         // bytes of unsent output that drop the connection
    int ChatBurst;                // chat lines, messages and invitations a player may send at once,
    uint32_t ChatIntervalMs;      // and then one per this interval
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
};

constexpr int kLobbyHashJobs = 64;
constexpr int kLobbyConnectionsPerAddress = 64;
constexpr int kLobbyHashingPerAddress = 2;
constexpr int kLobbyFreeLoginFailures = 5;
constexpr uint32_t kLobbyLoginFailureDelay = 1000;
constexpr uint32_t kLobbyLoginFailureDelayLimit = 60000;
// Failed logins of an address are forgotten after this long without another.
constexpr uint32_t kLobbyLoginFailureMemory = 15 * 60 * 1000;
constexpr uint32_t kLobbyOutputLimit = 1024 * 1024;
constexpr int kLobbyChatBurst = 10;
constexpr uint32_t kLobbyChatInterval = 500;

// The default time limits, in milliseconds.
constexpr uint32_t kLobbyHandshakeTimeout = 10000;
constexpr uint32_t kLobbyKeepAliveInterval = 20000;
constexpr uint32_t kLobbyIdleTimeout = 90000;
constexpr uint32_t kLobbyMessageTimeout = 10000;

// Opens the database (which must exist: only LobbyDatabaseOpen on a new
// path makes one), loads the certificate and key and checks them against the
// CA certificate (and the pages when a folder is given), and binds the
// listeners; null with the reason on stderr.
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
// Raises the process's soft limit of open descriptors to its hard limit, so
// that the server holds as many connections as the system lets it; returns
// the limit now in force.
int LobbyRaiseDescriptorLimit();
// The most connections the server takes at once, and the connections it
// refused (over a limit, or with no descriptor left) so far.
int LobbyServerMaxConnections(const LobbyServer *server);
uint64_t LobbyServerRefusals(const LobbyServer *server);
// Serves until stop becomes true (looked at least every 200 ms).
void LobbyServerRun(LobbyServer *server, const std::atomic<bool> *stop);

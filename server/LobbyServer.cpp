#include "server/LobbyServer.h"
#include "server/WebPages.h"

#include "net/lib/LobbyFrame.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/TagFieldValues.h"
#include "platform/Socket.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyChatRelay.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyGames.h"
#include "server/LobbyHandlers.h"
#include "server/LobbyRaceBounds.h"
#include "server/LobbyRankReports.h"
#include "server/LobbySession.h"
#include "server/MessengerService.h"
#include "server/PasswordWorker.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

// A client that stops reading may hold at most this much unsent output
// before the server stops reading its commands.
static const size_t kOutputBacklog = 256 * 1024;
// Reads per connection per round, so that one busy client cannot starve the rest.
static const int kReadsPerRound = 64;
// Connections taken from one listener per round, so that a crowd arriving
// at once does not hold up the clients already in.
static const int kAcceptsPerRound = 256;
// Descriptors kept free beside the connections: the listeners, the
// database and its journal, the hashing threads' wake pipe and the spare.
static const int kDescriptorReserve = 64;
// Output left in a connection's buffer after sending: more is given back.
static const size_t kOutputKept = 64 * 1024;
// How often the tables of addresses and players are swept of entries that
// hold nothing.
static const uint32_t kSweepIntervalMs = 1000;

// A connection's login or new account and its hash. A command that finds the
// hashing thread full is held on its connection until a job is taken.
enum HashWait
{
    HASH_NONE = 0,   // no command waits: the connection's messages are read
    HASH_HELD = 1,   // waits for room in the hashing thread's queue
    HASH_POSTED = 2, // with the hashing thread
};

struct LobbyConnection
{
    PlatformSocket Socket = PLATFORM_SOCKET_NONE;
    SSL *Tls = nullptr;
    bool HandshakeDone = false;
    bool Closed = false;
    // Input may wait that the socket does not show: decrypted bytes held by
    // TLS, or messages left unread while a hash ran. Served next round.
    bool Buffered = false;
    uint32_t StartTick = 0;
    uint32_t LastReceiveTick = 0; // the last whole message
    uint32_t LastPingTick = 0;
    uint32_t MessageStartTick = 0; // the first byte of the message being read
    LobbySession Session = {};
    // Not cleared: LobbyFrameReset readies it, and its buffer's memory is
    // touched only as far as messages fill it.
    LobbyFrameReader Input;
    std::vector<uint8_t> Output;
    size_t Sent = 0;
    // While a command waits for its hash, no later message of this connection
    // is read, so that its replies keep the order of its commands.
    uint64_t Serial = 0; // names the connection to the hashing threads
    int Waiting = HASH_NONE;
    LobbyPasswordRequest Request = {};
    std::string WebRequest; // a web page's request, up to its blank line
    MessengerSession Messenger = {}; // the messenger listener's connections
};

// What the server holds for one peer address.
struct LobbyPeer
{
    int Connections;
    int Hashing;  // its logins and new accounts with the hashing threads
    int Failures; // failed logins, forgotten kLobbyLoginFailureMemory after the last
    uint32_t LastFailureTick;
};

// A hash with the hashing threads: its connection (null once closed) and the address it counts against.
struct LobbyPostedHash
{
    LobbyConnection *Connection;
    uint32_t Address;
};

struct LobbyServer
{
    LobbyServerSettings Settings;
    LobbyDatabase *Database;
    SSL_CTX *Tls;   // null on the LAN: plain TCP
    bool Lan;
    PlatformSocket Listeners[LOBBY_ROLES]; // by role; the web pages' only with pages
    uint16_t Ports[LOBBY_ROLES];
    WebPages Pages;
    uint32_t ListenAddress;
    void (*Log)(const char *line);
    uint32_t HandshakeTimeoutMs;
    uint32_t KeepAliveIntervalMs;
    uint32_t IdleTimeoutMs;
    uint32_t MessageTimeoutMs;
    int MaxConnections;
    int ConnectionsPerAddress;
    int HashingPerAddress;
    int FreeLoginFailures;
    uint32_t LoginFailureDelayMs;
    size_t OutputLimit;
    int ChatBurst;
    uint32_t ChatIntervalMs;
    std::vector<LobbyConnection *> Connections;
    PasswordWorker *Hasher;
    LobbyGames Games;
    uint64_t NextSerial;
    std::unordered_map<uint32_t, LobbyPeer> Peers;
    std::unordered_map<uint64_t, LobbyPostedHash> Posted; // by serial
    // When each player may next chat at will (the player's kind and name in lower case).
    std::unordered_map<std::string, uint32_t> ChatDue;
    uint32_t LastSweepTick;
    // A descriptor held free: when the process has none left, it is given up
    // for a moment to take the waiting connection and refuse it, so that the
    // listener neither stays readable forever nor stops.
    int SpareDescriptor;
    bool AcceptPaused; // no descriptor at all: the listeners rest for a round
    uint32_t AcceptPausedTick;
    uint64_t Refusals;
    LobbyPostOffice Post;
    LobbyInvitations Invitations;
    MessengerService Messenger;
    LobbyPostOffice MessengerPost; // to the messenger connections by user
    LobbyRaceBounds Bounds;
};

// A lobby connection that plays as a persona and still takes output.
static bool Reachable(const LobbyConnection *c)
{
    return !c->Closed && !c->Session.Close && c->HandshakeDone && c->Session.Role == LOBBY_ROLE_SERVER &&
           c->Session.Persona != 0;
}

static bool PostToPersona(void *context, const char *persona, uint32_t tag, uint32_t code, const char *body)
{
    LobbyServer *server = (LobbyServer *)context;
    for (LobbyConnection *c : server->Connections)
        if (Reachable(c) && strcasecmp(c->Session.PersonaName, persona) == 0)
        {
            LobbyFrameAppend(&c->Output, tag, code, body);
            return true;
        }
    return false;
}

static bool PostToMessengerUser(void *context, const char *user, uint32_t tag, uint32_t code, const char *body)
{
    LobbyServer *server = (LobbyServer *)context;
    bool reached = false;
    for (LobbyConnection *c : server->Connections)
        if (!c->Closed && c->HandshakeDone && c->Session.Role == LOBBY_ROLE_MESSENGER && c->Messenger.LoggedIn &&
            strcasecmp(c->Messenger.User, user) == 0)
        {
            LobbyFrameAppend(&c->Output, tag, code, body);
            reached = true;
        }
    return reached;
}

static int PostToEveryone(void *context, uint32_t tag, uint32_t code, const char *body)
{
    LobbyServer *server = (LobbyServer *)context;
    int reached = 0;
    for (LobbyConnection *c : server->Connections)
        if (Reachable(c))
        {
            LobbyFrameAppend(&c->Output, tag, code, body);
            ++reached;
        }
    return reached;
}

// A line about a connection, led by its peer's address.
static void ServerLog(const LobbyServer *server, uint32_t address, const char *text)
{
    if (server->Log == nullptr) return;
    char dotted[20];
    char line[160];
    std::snprintf(line, sizeof(line), "%s: %s", FormatHostAddress(address, dotted, sizeof(dotted)), text);
    server->Log(line);
}

// The newer login of a persona replaces its older lobby connections: what the persona is sent
// goes to the connection that plays it now. Its messenger connection is its own.
static void PersonaTaken(void *context, const LobbySession *newer)
{
    LobbyServer *server = (LobbyServer *)context;
    for (LobbyConnection *c : server->Connections)
        if (&c->Session != newer && c->Session.Role == LOBBY_ROLE_SERVER && c->Session.Persona == newer->Persona)
        {
            ServerLog(server, c->Session.PeerAddress, "persona taken by a newer login, connection closed");
            LobbyGamesDisconnect(&server->Games, c->Session);
            c->Session.Persona = 0;
            c->Session.PersonaName[0] = 0;
            c->Closed = true;
        }
}

static PlatformSocket OpenListener(uint32_t address, uint16_t port, uint16_t *boundPort)
{
    PlatformSocket s = PlatformSocketOpen(PLATFORM_SOCKET_STREAM);
    if (s == PLATFORM_SOCKET_NONE) return s;
    // A restarted server takes its port back while old connections linger.
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    const PlatformSocketAddress a = SocketAddressMake(address, port);
    PlatformSocketAddress bound;
    int length = sizeof(bound);
    if (PlatformSocketBind(s, &a, sizeof(a)) != 0 || PlatformSocketListen(s, 64) != 0 ||
        PlatformSocketName(s, &bound, &length) != 0)
    {
        PlatformSocketClose(s);
        return PLATFORM_SOCKET_NONE;
    }
    *boundPort = SocketAddressPort(bound);
    return s;
}

// Whether the server's certificate verifies against the CA certificate the
// players trust: a damaged or foreign CA file would let the server run while
// every player's login failed.
static bool CheckAgainstAuthority(SSL_CTX *ctx, const char *authority)
{
    X509_STORE *store = X509_STORE_new();
    X509_STORE_CTX *check = X509_STORE_CTX_new();
    X509 *certificate = SSL_CTX_get0_certificate(ctx);
    bool ok = store != nullptr && check != nullptr && certificate != nullptr &&
              X509_STORE_load_file(store, authority) == 1;
    if (!ok)
    {
        char text[256];
        ERR_error_string_n(ERR_get_error(), text, sizeof(text));
        std::fprintf(stderr, "vexorun-lobby: cannot read the CA certificate %s: %s\n", authority, text);
    }
    else
    {
        ok = X509_STORE_CTX_init(check, store, certificate, nullptr) == 1 &&
             X509_STORE_CTX_set_purpose(check, X509_PURPOSE_SSL_SERVER) == 1 && X509_verify_cert(check) == 1;
        if (!ok)
            std::fprintf(stderr, "vexorun-lobby: the server certificate does not verify against %s: %s\n", authority,
                         X509_verify_cert_error_string(X509_STORE_CTX_get_error(check)));
    }
    X509_STORE_CTX_free(check);
    X509_STORE_free(store);
    ERR_clear_error();
    return ok;
}

static SSL_CTX *MakeTlsContext(const char *folder)
{
    char certificate[1024], key[1024], authority[1024];
    std::snprintf(certificate, sizeof(certificate), "%s/%s", folder, kLobbyServerCertificateFile);
    std::snprintf(key, sizeof(key), "%s/%s", folder, kLobbyServerKeyFile);
    std::snprintf(authority, sizeof(authority), "%s/%s", folder, kLobbyCaCertificateFile);
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (ctx == nullptr) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // An idle connection gives its TLS buffers back: thousands of players are mostly idle.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
    if (SSL_CTX_use_certificate_chain_file(ctx, certificate) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key, SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1)
    {
        char text[256];
        ERR_error_string_n(ERR_get_error(), text, sizeof(text));
        std::fprintf(stderr, "vexorun-lobby: cannot load %s and %s (run --init first?): %s\n", certificate, key, text);
        SSL_CTX_free(ctx);
        return nullptr;
    }
    if (!CheckAgainstAuthority(ctx, authority))
    {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

int LobbyRaiseDescriptorLimit()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max)
    {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur > 1000000 ? 1000000 : (int)limit.rlim_cur;
}

// The connections the descriptor limit leaves room for.
static int ConnectionsAllowed()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256;
    const rlim_t room = limit.rlim_cur > 1000000 ? 1000000 : limit.rlim_cur;
    return room > (rlim_t)kDescriptorReserve * 2 ? int(room - kDescriptorReserve) : int(room / 2 > 0 ? room / 2 : 1);
}

// Picks the option, or the default when it is 0.
template <typename T> static T OrDefault(T option, T fallback)
{
    return option != 0 ? option : fallback;
}

LobbyServer *LobbyServerCreate(const LobbyServerOptions &options)
{
    // A peer that hangs up mid-write must not end the process.
    signal(SIGPIPE, SIG_IGN);
    LobbyServer *server = new (std::nothrow) LobbyServer();
    if (server == nullptr) return nullptr;
    for (PlatformSocket &s : server->Listeners) s = PLATFORM_SOCKET_NONE;
    server->ListenAddress = options.ListenAddress;
    server->Log = options.Log;
    server->HandshakeTimeoutMs = options.HandshakeTimeoutMs != 0 ? options.HandshakeTimeoutMs : kLobbyHandshakeTimeout;
    server->KeepAliveIntervalMs = options.KeepAliveIntervalMs != 0 ? options.KeepAliveIntervalMs : kLobbyKeepAliveInterval;
    server->IdleTimeoutMs = options.IdleTimeoutMs != 0 ? options.IdleTimeoutMs : kLobbyIdleTimeout;
    server->MessageTimeoutMs = OrDefault(options.MessageTimeoutMs, kLobbyMessageTimeout);
    server->MaxConnections = OrDefault(options.MaxConnections, ConnectionsAllowed());
    server->ConnectionsPerAddress = OrDefault(options.ConnectionsPerAddress, kLobbyConnectionsPerAddress);
    server->HashingPerAddress = OrDefault(options.HashingPerAddress, kLobbyHashingPerAddress);
    server->FreeLoginFailures = OrDefault(options.FreeLoginFailures, kLobbyFreeLoginFailures);
    server->LoginFailureDelayMs = OrDefault(options.LoginFailureDelayMs, kLobbyLoginFailureDelay);
    server->OutputLimit = OrDefault(options.OutputLimit, kLobbyOutputLimit);
    server->ChatBurst = OrDefault(options.ChatBurst, kLobbyChatBurst);
    server->ChatIntervalMs = OrDefault(options.ChatIntervalMs, kLobbyChatInterval);
    server->SpareDescriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    char path[1024];
    std::snprintf(path, sizeof(path), "%s/%s", options.DataFolder != nullptr ? options.DataFolder : ".",
                  kLobbyDatabaseFile);
    server->Lan = options.Lan;
    // A running server serves its own database alone: a missing or emptied
    // file is refused (a new one would lose every account without a word).
    server->Database = options.Lan ? LobbyDatabaseOpen(":memory:") : LobbyDatabaseOpenExisting(path);
    server->Tls = server->Database != nullptr && !options.Lan ? MakeTlsContext(options.DataFolder) : nullptr;
    const int hashJobs = options.HashJobs > 0 ? options.HashJobs : kLobbyHashJobs;
    server->Hasher = server->Tls != nullptr || (options.Lan && server->Database != nullptr)
                         ? PasswordWorkerCreate(hashJobs, options.HashThreads)
                         : nullptr;
    if (server->Hasher == nullptr)
    {
        LobbyServerDestroy(server);
        return nullptr;
    }
    const uint16_t ports[LOBBY_ROLES] = {options.RedirectorPort, options.LobbyPort, options.WebPort,
                                         options.MessengerPort};
    for (int role = 0; role < LOBBY_ROLES; ++role)
    {
        if (role == LOBBY_ROLE_WEB && options.PagesFolder == nullptr) continue;
        if (options.Lan && role != LOBBY_ROLE_SERVER) continue;
        server->Listeners[role] = OpenListener(options.ListenAddress, ports[role], &server->Ports[role]);
        if (server->Listeners[role] == PLATFORM_SOCKET_NONE)
        {
            std::fprintf(stderr, "vexorun-lobby: cannot listen on port %u\n", (unsigned)ports[role]);
            LobbyServerDestroy(server);
            return nullptr;
        }
    }
    if (options.PagesFolder != nullptr && !options.Lan)
    {
        char dotted[20];
        std::snprintf(server->Settings.WebAddress, sizeof(server->Settings.WebAddress), "https://%s:%u",
                      FormatHostAddress(options.ListenAddress, dotted, sizeof(dotted)),
                      (unsigned)server->Ports[LOBBY_ROLE_WEB]);
        if (!WebPagesLoad(options.PagesFolder, server->Settings.WebAddress, &server->Pages))
        {
            LobbyServerDestroy(server);
            return nullptr;
        }
    }
    server->Settings.Database = server->Database;
    server->Settings.LobbyPort = server->Ports[LOBBY_ROLE_SERVER];
    server->Settings.PasswordCostLog2 = options.PasswordCostLog2;
    server->Settings.Log = options.Log;
    server->Post = LobbyPostOffice{PostToPersona, PostToEveryone, server, PersonaTaken};
    server->Settings.Post = &server->Post;
    server->Games.Post = &server->Post;
    server->Settings.Invitations = &server->Invitations;
    server->Games.Log = options.Log;
    server->Settings.Games = &server->Games;
    server->MessengerPost = LobbyPostOffice{PostToMessengerUser, nullptr, server, nullptr};
    server->Messenger.Database = server->Database;
    server->Messenger.Post = &server->MessengerPost;
    server->Messenger.Log = options.Log;
    server->Settings.Messenger = &server->Messenger;
    server->Settings.MessengerPort = server->Ports[LOBBY_ROLE_MESSENGER];
    if (options.Lan) server->Settings.Messenger = nullptr;
    server->Settings.OpenLogin = options.Lan;
    // What a race report may claim (the LAN lobby keeps no folder); results that agreeing
    // reports completed before a stop are recorded now.
    if (options.Lan)
    {
        // A LAN game is never started ranked: every game there counts.
        LobbyRaceBoundsDefaults(&server->Bounds);
        server->Bounds.RankedOnly = false;
    }
    else if (!LobbyRaceBoundsLoad(options.DataFolder, &server->Bounds))
    {
        LobbyServerDestroy(server);
        return nullptr;
    }
    server->Settings.Bounds = &server->Bounds;
    LobbyFinishOpenResults(server->Settings);
    return server;
}

static void CloseConnection(LobbyConnection *c)
{
    if (c->Tls != nullptr)
    {
        if (c->HandshakeDone) SSL_shutdown(c->Tls);
        SSL_free(c->Tls);
        // The thread's error queue is read by every later SSL_get_error.
        ERR_clear_error();
    }
    PlatformSocketClose(c->Socket);
    OPENSSL_cleanse(&c->Request, sizeof(c->Request));
    delete c;
}

void LobbyServerDestroy(LobbyServer *server)
{
    if (server == nullptr) return;
    PasswordWorkerDestroy(server->Hasher);
    for (LobbyConnection *c : server->Connections) CloseConnection(c);
    for (PlatformSocket s : server->Listeners)
        if (s != PLATFORM_SOCKET_NONE) PlatformSocketClose(s);
    SSL_CTX_free(server->Tls);
    LobbyDatabaseClose(server->Database);
    if (server->SpareDescriptor >= 0) close(server->SpareDescriptor);
    delete server;
}

uint16_t LobbyServerRedirectorPort(const LobbyServer *server)
{
    return server->Ports[LOBBY_ROLE_REDIRECTOR];
}

uint16_t LobbyServerLobbyPort(const LobbyServer *server)
{
    return server->Ports[LOBBY_ROLE_SERVER];
}

uint16_t LobbyServerMessengerPort(const LobbyServer *server)
{
    return server->Ports[LOBBY_ROLE_MESSENGER];
}

uint16_t LobbyServerWebPort(const LobbyServer *server)
{
    return server->Listeners[LOBBY_ROLE_WEB] != PLATFORM_SOCKET_NONE ? server->Ports[LOBBY_ROLE_WEB] : 0;
}

int LobbyServerHashWakeHandle(const LobbyServer *server)
{
    return PasswordWorkerWakeHandle(server->Hasher);
}

uint32_t LobbyServerListenAddress(const LobbyServer *server)
{
    return server->ListenAddress;
}

int LobbyServerMaxConnections(const LobbyServer *server)
{
    return server->MaxConnections;
}

uint64_t LobbyServerRefusals(const LobbyServer *server)
{
    return server->Refusals;
}

// Milliseconds from since to now; a tick taken after now (a read during this
// round) counts as no time rather than as a wrapped-around eternity.
static uint32_t Elapsed(uint32_t now, uint32_t since)
{
    const int32_t difference = int32_t(now - since);
    return difference > 0 ? uint32_t(difference) : 0;
}

// Ends a connection at once with a reset: no TLS, no goodbye.
static void Refuse(LobbyServer *server, PlatformSocket s)
{
    const linger reset = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    PlatformSocketClose(s);
    server->Refusals++;
}

// With no descriptor left, the spare one is given up to take the waiting
// connection and refuse it; false when there is no spare either.
static bool RefuseWithSpare(LobbyServer *server, PlatformSocket listener)
{
    if (server->SpareDescriptor < 0) server->SpareDescriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (server->SpareDescriptor < 0) return false;
    close(server->SpareDescriptor);
    server->SpareDescriptor = -1;
    const PlatformSocket s = PlatformSocketAccept(listener, nullptr, nullptr);
    if (s != PLATFORM_SOCKET_NONE) Refuse(server, s);
    server->SpareDescriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    return s != PLATFORM_SOCKET_NONE;
}

static void AcceptConnections(LobbyServer *server, int role, uint32_t now)
{
    for (int taken = 0; taken < kAcceptsPerRound; ++taken)
    {
        PlatformSocketAddress peer;
        int length = sizeof(peer);
        const PlatformSocket s = PlatformSocketAccept(server->Listeners[role], &peer, &length);
        if (s == PLATFORM_SOCKET_NONE)
        {
            const int error = errno;
            if (error != EMFILE && error != ENFILE && error != ENOBUFS && error != ENOMEM) return;
            if (RefuseWithSpare(server, server->Listeners[role])) continue;
            // Nothing to take it with: the listeners rest a moment instead of polling ready forever.
            server->AcceptPaused = true;
            server->AcceptPausedTick = now;
            return;
        }
        const uint32_t address = SocketAddressHost(peer);
        LobbyPeer &from = server->Peers[address];
        if ((int)server->Connections.size() >= server->MaxConnections || from.Connections >= server->ConnectionsPerAddress)
        {
            Refuse(server, s);
            continue;
        }
        PlatformSocketAddress local;
        int localLength = sizeof(local);
        SSL *tls = nullptr;
        LobbyConnection *c = nullptr;
        if (PlatformSocketName(s, &local, &localLength) == 0)
        {
            tls = server->Tls != nullptr ? SSL_new(server->Tls) : nullptr;
            c = tls != nullptr || server->Tls == nullptr ? new (std::nothrow) LobbyConnection : nullptr;
        }
        if (c == nullptr || (tls != nullptr && SSL_set_fd(tls, s) != 1))
        {
            SSL_free(tls);
            delete c;
            Refuse(server, s);
            continue;
        }
        if (tls != nullptr) SSL_set_accept_state(tls);
        else c->HandshakeDone = true;
        c->Socket = s;
        c->Tls = tls;
        c->StartTick = c->LastReceiveTick = c->LastPingTick = NetTickCount();
        c->Serial = ++server->NextSerial;
        LobbySessionStart(&c->Session, role, address, SocketAddressHost(local));
        LobbyFrameReset(&c->Input);
        server->Connections.push_back(c);
        from.Connections++;
        static const char *const kConnected[LOBBY_ROLES] = {"connected to the redirector", "connected to the lobby",
                                                            "connected to the web pages", "connected to the messenger"};
        ServerLog(server, c->Session.PeerAddress, kConnected[role]);
    }
}

// Whether an OpenSSL result only asks to wait for the socket.
static bool OnlyWaits(SSL *tls, int result)
{
    const int error = SSL_get_error(tls, result);
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
}

// Reads what the connection has: bytes read, 0 when nothing waits, -1 when it
// is closed or failed. Plain TCP on the LAN, TLS otherwise.
static int ConnectionRead(LobbyConnection *c, void *space, int wanted)
{
    if (c->Tls == nullptr)
    {
        const int got = PlatformSocketReceive(c->Socket, space, wanted, nullptr, nullptr);
        if (got > 0) return got;
        if (got < 0 && PlatformSocketLastError() == PLATFORM_SOCKET_WOULD_BLOCK) return 0;
        return -1;
    }
    ERR_clear_error();
    const int got = SSL_read(c->Tls, space, wanted);
    if (got > 0) return got;
    const int result = OnlyWaits(c->Tls, got) ? 0 : -1;
    ERR_clear_error();
    return result;
}

// Bytes written, 0 when the socket takes nothing now, -1 when it failed.
static int ConnectionWrite(LobbyConnection *c, const void *bytes, int length)
{
    if (c->Tls == nullptr)
    {
        const int wrote = PlatformSocketSend(c->Socket, bytes, length, nullptr, 0);
        if (wrote > 0) return wrote;
        if (wrote < 0 && PlatformSocketLastError() == PLATFORM_SOCKET_WOULD_BLOCK) return 0;
        return -1;
    }
    ERR_clear_error();
    const int wrote = SSL_write(c->Tls, bytes, length);
    if (wrote > 0) return wrote;
    const int result = OnlyWaits(c->Tls, wrote) ? 0 : -1;
    ERR_clear_error();
    return result;
}

// How long the address's next login waits after its last failure: nothing
// for the first few failures, then a delay doubled per failure. Only the
// address's own failures count, so no one else's guessing slows a player.
static uint32_t FailureDelay(const LobbyServer *server, const LobbyPeer &peer)
{
    if (peer.Failures < server->FreeLoginFailures) return 0;
    const int doublings = peer.Failures - server->FreeLoginFailures;
    uint64_t delay = uint64_t(server->LoginFailureDelayMs) << (doublings < 20 ? doublings : 20);
    return delay < kLobbyLoginFailureDelayLimit ? uint32_t(delay) : kLobbyLoginFailureDelayLimit;
}

// Hands a held command to the hashing threads when they have room and its
// address may hash now.
static void PostHash(LobbyServer *server, LobbyConnection *c, uint32_t now)
{
    LobbyPeer &peer = server->Peers[c->Session.PeerAddress];
    if (peer.Hashing >= server->HashingPerAddress) return;
    if (Elapsed(now, peer.LastFailureTick) < FailureDelay(server, peer)) return;
    c->Request.Job.Owner = c->Serial;
    if (!PasswordWorkerPost(server->Hasher, c->Request.Job)) return;
    OPENSSL_cleanse(c->Request.Job.Password, sizeof(c->Request.Job.Password));
    c->Waiting = HASH_POSTED;
    peer.Hashing++;
    server->Posted[c->Serial] = LobbyPostedHash{c, c->Session.PeerAddress};
}

// Answers the commands whose hashes are done, and posts the held ones that
// now find room. A result goes to the connection it was posted for, found by
// its serial (never by a socket or a place in the list, which a later
// connection may take over), and only while that connection is open: the
// result of a connection closed meanwhile is dropped, its command unanswered
// and without effect.
static void FinishHashes(LobbyServer *server, uint32_t now)
{
    PasswordJob done;
    while (PasswordWorkerTake(server->Hasher, &done))
    {
        const auto posted = server->Posted.find(done.Owner);
        if (posted != server->Posted.end())
        {
            LobbyConnection *c = posted->second.Connection;
            LobbyPeer &peer = server->Peers[posted->second.Address];
            peer.Hashing--;
            server->Posted.erase(posted);
            if (c != nullptr && c->Waiting == HASH_POSTED && !c->Closed)
            {
                const int failed = c->Session.FailedLogins;
                c->Request.Job = done;
                LobbyFinishPasswordRequest(server->Settings, &c->Session, &c->Request, &c->Output);
                if (c->Session.FailedLogins > failed)
                {
                    peer.Failures++;
                    peer.LastFailureTick = now;
                }
                c->Waiting = HASH_NONE;
                // The wait was the server's: the client is not idle for it.
                c->LastReceiveTick = now;
                // Its next messages may have arrived meanwhile.
                c->Buffered = true;
            }
        }
        OPENSSL_cleanse(&done, sizeof(done));
    }
    for (LobbyConnection *c : server->Connections)
        if (c->Waiting == HASH_HELD && !c->Closed) PostHash(server, c, now);
}

// The reply tag that refuses a command sent too often, or 0 for a command
// that is not limited.
static const char *LimitedReply(int role, uint32_t tag)
{
    if (role == LOBBY_ROLE_SERVER) return tag == LobbyTag("mesg") ? "mesg" : nullptr;
    if (role != LOBBY_ROLE_MESSENGER) return nullptr;
    if (tag == LobbyTag("SEND")) return "send";
    if (tag == LobbyTag("BRDC")) return "brdc";
    if (tag == LobbyTag("RADD") || tag == LobbyTag("RADM")) return "addu";
    if (tag == LobbyTag("GRSP") || tag == LobbyTag("GRVK")) return "ginv";
    return nullptr;
}

// Chat lines, private messages and invitations of one player: a burst, then
// one per interval. A command beyond that is refused with "rate" (its
// sender may try again) and reaches no one. Counted per player and service,
// across the player's connections.
static bool RefusedAsTooFrequent(LobbyServer *server, LobbyConnection *c, uint32_t tag, const char *body, uint32_t now)
{
    const char *reply = LimitedReply(c->Session.Role, tag);
    if (reply == nullptr) return false;
    const char *player = c->Session.Role == LOBBY_ROLE_SERVER ? c->Session.PersonaName : c->Messenger.User;
    if (player[0] == 0) return false; // refused by the service itself
    std::string key(1, c->Session.Role == LOBBY_ROLE_SERVER ? 'L' : 'M');
    for (const char *p = player; *p != 0; ++p) key.push_back((char)std::tolower((unsigned char)*p));
    const auto found = server->ChatDue.find(key);
    uint32_t due = found != server->ChatDue.end() && int32_t(found->second - now) > 0 ? found->second : now;
    if (Elapsed(due, now) > uint32_t(server->ChatBurst - 1) * server->ChatIntervalMs)
    {
        char answer[32] = "";
        const int32_t id = TagFieldReadInt(body, "ID", 0);
        if (id != 0) TagFieldSetInt(answer, sizeof(answer), "ID", id);
        LobbyFrameAppend(&c->Output, LobbyTag(*(const char(*)[5])reply), LobbyTag("rate"), id != 0 ? answer : nullptr);
        return true;
    }
    server->ChatDue[key] = due + server->ChatIntervalMs;
    return false;
}

// Handles the whole message in the connection's reader; true when its
// command now waits for a hash.
static bool HandleMessage(LobbyServer *server, LobbyConnection *c, uint32_t now)
{
    const uint32_t tag = LobbyFrameTag(&c->Input);
    const char *body = LobbyFrameBody(&c->Input);
    bool waits = false;
    if (RefusedAsTooFrequent(server, c, tag, body, now)) {}
    else if (c->Session.Role == LOBBY_ROLE_MESSENGER)
    {
        MessengerHandleMessage(&server->Messenger, &c->Messenger, tag, LobbyFrameCode(&c->Input), body, &c->Output);
        if (c->Messenger.Close) c->Session.Close = true;
    }
    else
        waits = LobbyHandleMessage(server->Settings, &c->Session, tag, LobbyFrameCode(&c->Input), body, &c->Output,
                                   &c->Request);
    // The body may have held a password in clear.
    OPENSSL_cleanse(c->Input.Data, c->Input.Used);
    LobbyFrameReset(&c->Input);
    return waits;
}

// Whether the connection's unsent output is large enough that its commands
// wait until the client reads.
static bool Backlogged(const LobbyConnection *c)
{
    return c->Output.size() - c->Sent > kOutputBacklog;
}

static void ReadMessages(LobbyServer *server, LobbyConnection *c, uint32_t now)
{
    c->Buffered = false;
    for (int i = 0; i < kReadsPerRound && !c->Closed && !c->Session.Close && c->Waiting == HASH_NONE; ++i)
    {
        if (Backlogged(c)) return;
        uint32_t wanted = 0;
        uint8_t *space = LobbyFrameSpace(&c->Input, &wanted);
        const bool begins = c->Input.Used == 0;
        const int got = ConnectionRead(c, space, (int)wanted);
        if (got <= 0)
        {
            if (got < 0) c->Closed = true;
            return;
        }
        if (begins) c->MessageStartTick = now;
        const LobbyFrameState state = LobbyFrameCommit(&c->Input, (uint32_t)got);
        if (state == LOBBY_FRAME_BROKEN)
        {
            ServerLog(server, c->Session.PeerAddress, "broken message, connection closed");
            c->Closed = true;
            return;
        }
        if (state != LOBBY_FRAME_COMPLETE) continue;
        // Only a whole message shows that the client is there.
        c->LastReceiveTick = now;
        if (HandleMessage(server, c, now))
        {
            c->Waiting = HASH_HELD;
            PostHash(server, c, now);
            return;
        }
    }
    if (c->Tls != nullptr && SSL_pending(c->Tls) > 0) c->Buffered = true;
}

// A page's request: read up to its blank line, answered once, and the
// connection ends when the answer is out.
static void ReadWebRequest(LobbyConnection *c)
{
    char bytes[2048];
    while (!c->Closed && !c->Session.Close)
    {
        ERR_clear_error();
        const int got = SSL_read(c->Tls, bytes, (int)sizeof(bytes));
        if (got <= 0)
        {
            if (!OnlyWaits(c->Tls, got)) c->Closed = true;
            ERR_clear_error();
            return;
        }
        c->WebRequest.append(bytes, (size_t)got);
        const size_t end = c->WebRequest.find("\r\n\r\n");
        if (end == std::string::npos && c->WebRequest.size() > kWebRequestLimit)
        {
            c->Closed = true;
            return;
        }
        if (end == std::string::npos) continue;
        c->WebRequest.resize(end + 4);
        return;
    }
}

static void AnswerWebRequest(LobbyServer *server, LobbyConnection *c)
{
    if (c->Session.Close || c->WebRequest.find("\r\n\r\n") == std::string::npos) return;
    const std::string answer = WebPagesAnswer(server->Pages, c->WebRequest);
    c->Output.insert(c->Output.end(), answer.begin(), answer.end());
    c->Session.Close = true;
}

static void WriteOutput(LobbyConnection *c)
{
    while (!c->Closed && c->Sent < c->Output.size())
    {
        const size_t remaining = c->Output.size() - c->Sent;
        const int wrote = ConnectionWrite(c, c->Output.data() + c->Sent, (int)(remaining < 16384 ? remaining : 16384));
        if (wrote <= 0)
        {
            if (wrote < 0) c->Closed = true;
            return;
        }
        c->Sent += (size_t)wrote;
    }
    if (c->Sent == c->Output.size())
    {
        c->Output.clear();
        c->Sent = 0;
        // A burst's buffer is given back: most players hold little output most of the time.
        if (c->Output.capacity() > kOutputKept) std::vector<uint8_t>().swap(c->Output);
        if (c->Session.Close) c->Closed = true;
    }
}

// Reads what a ready connection sent: the handshake, then its messages or its page request.
static void ServeInput(LobbyServer *server, LobbyConnection *c, uint32_t now)
{
    if (!c->HandshakeDone)
    {
        ERR_clear_error();
        const int result = SSL_do_handshake(c->Tls);
        if (result != 1)
        {
            if (!OnlyWaits(c->Tls, result)) c->Closed = true;
            ERR_clear_error();
            return;
        }
        c->HandshakeDone = true;
        c->LastPingTick = now;
    }
    if (c->Session.Role == LOBBY_ROLE_WEB)
    {
        ReadWebRequest(c);
        AnswerWebRequest(server, c);
        return;
    }
    ReadMessages(server, c, now);
}

// The connection's clocks, looked at every round: the keep-alive it is due,
// and the limits that close it.
static void CheckTimes(LobbyServer *server, LobbyConnection *c, uint32_t now)
{
    if (c->Closed) return;
    if (!c->HandshakeDone)
    {
        if (Elapsed(now, c->StartTick) > server->HandshakeTimeoutMs) c->Closed = true;
        return;
    }
    if (c->Session.Role == LOBBY_ROLE_WEB)
    {
        // A page's request arrives whole within the message limit of the handshake.
        if (!c->Session.Close && Elapsed(now, c->LastPingTick) > server->MessageTimeoutMs) c->Closed = true;
        if (Elapsed(now, c->LastReceiveTick) > server->IdleTimeoutMs) c->Closed = true;
        return;
    }
    if (c->Input.Used > 0 && Elapsed(now, c->MessageStartTick) > server->MessageTimeoutMs)
    {
        ServerLog(server, c->Session.PeerAddress, "message not completed in time, connection closed");
        c->Closed = true;
        return;
    }
    if (Elapsed(now, c->LastPingTick) >= server->KeepAliveIntervalMs)
    {
        LobbyAppendKeepAlive(&c->Output, NetClockSeconds());
        c->LastPingTick = now;
    }
    if (c->Waiting == HASH_NONE && Elapsed(now, c->LastReceiveTick) > server->IdleTimeoutMs) c->Closed = true;
}

// Sends what waits, and drops a client that leaves more unread than the
// limit (a page's answer is bounded by the pages themselves).
static void SendOutput(LobbyServer *server, LobbyConnection *c)
{
    if (c->Closed || c->Sent == c->Output.size()) return;
    WriteOutput(c);
    if (!c->Closed && c->Session.Role != LOBBY_ROLE_WEB && c->Output.size() - c->Sent > server->OutputLimit)
    {
        ServerLog(server, c->Session.PeerAddress, "output not read, connection closed");
        c->Closed = true;
    }
}

// Empties the tables of what no longer holds anything.
static void Sweep(LobbyServer *server, uint32_t now)
{
    if (Elapsed(now, server->LastSweepTick) < kSweepIntervalMs) return;
    server->LastSweepTick = now;
    for (auto i = server->Peers.begin(); i != server->Peers.end();)
    {
        LobbyPeer &peer = i->second;
        if (peer.Failures > 0 && Elapsed(now, peer.LastFailureTick) > kLobbyLoginFailureMemory) peer.Failures = 0;
        if (peer.Connections == 0 && peer.Hashing == 0 && peer.Failures == 0) i = server->Peers.erase(i);
        else ++i;
    }
    for (auto i = server->ChatDue.begin(); i != server->ChatDue.end();)
        if (int32_t(i->second - now) <= 0) i = server->ChatDue.erase(i);
        else ++i;
}

int LobbyServerStep(LobbyServer *server, int timeoutMs)
{
    std::vector<pollfd> fds;
    fds.reserve(4 + server->Connections.size());
    if (server->AcceptPaused && Elapsed(NetTickCount(), server->AcceptPausedTick) >= 100) server->AcceptPaused = false;
    for (PlatformSocket s : server->Listeners)
        fds.push_back(pollfd{s, s != PLATFORM_SOCKET_NONE && !server->AcceptPaused ? (short)POLLIN : (short)0, 0});
    fds.push_back(pollfd{PasswordWorkerWakeHandle(server->Hasher), POLLIN, 0});
    // The connections' entries follow, in the order of the list as it stands
    // now: the list is not changed until every entry has been looked at.
    const size_t firstConnection = fds.size();
    const size_t polledConnections = server->Connections.size();
    bool buffered = false;
    for (LobbyConnection *c : server->Connections)
    {
        // A connection whose command waits for its hash, or whose client
        // leaves too much unread, is not read meanwhile.
        const bool reads = c->Waiting == HASH_NONE && !Backlogged(c);
        short events = reads ? POLLIN : 0;
        if (c->Sent < c->Output.size() || (!c->HandshakeDone && c->Tls != nullptr && SSL_want_write(c->Tls))) events |= POLLOUT;
        fds.push_back(pollfd{c->Socket, events, 0});
        buffered = buffered || (reads && c->Buffered);
    }
    poll(fds.data(), (nfds_t)fds.size(), buffered ? 0 : timeoutMs);

    // The connections of this round first, then the new ones.
    const uint32_t now = NetTickCount();
    // A client gone while its command waits is not polled for input, so its
    // hang-up is seen here.
    for (size_t i = 0; i < polledConnections; ++i)
        if (server->Connections[i]->Waiting != HASH_NONE && (fds[firstConnection + i].revents & (POLLHUP | POLLERR)))
            server->Connections[i]->Closed = true;
    FinishHashes(server, now);
    // Only the connections with something to read are read: thousands of
    // idle players cost a look at their clocks and no system call.
    for (size_t i = 0; i < polledConnections; ++i)
    {
        LobbyConnection *c = server->Connections[i];
        const short ready = fds[firstConnection + i].revents;
        if (!c->Closed && (ready != 0 || c->Buffered) && c->Waiting == HASH_NONE) ServeInput(server, c, now);
    }
    for (LobbyConnection *c : server->Connections)
    {
        CheckTimes(server, c, now);
        SendOutput(server, c);
    }
    for (int role = 0; role < LOBBY_ROLES; ++role)
        if (fds[(size_t)role].revents & POLLIN) AcceptConnections(server, role, now);

    // A closed connection leaves its game; the others hear it before the next writes.
    for (LobbyConnection *c : server->Connections)
        if (c->Closed && c->Session.Role == LOBBY_ROLE_SERVER)
        {
            LobbyGamesDisconnect(&server->Games, c->Session);
            c->Session.Persona = 0;
        }
        else if (c->Closed && c->Session.Role == LOBBY_ROLE_MESSENGER)
            MessengerSessionEnd(&server->Messenger, &c->Messenger);
    size_t kept = 0;
    for (LobbyConnection *c : server->Connections)
    {
        if (!c->Closed)
        {
            server->Connections[kept++] = c;
            continue;
        }
        server->Peers[c->Session.PeerAddress].Connections--;
        if (c->Waiting == HASH_POSTED) server->Posted[c->Serial].Connection = nullptr;
        CloseConnection(c);
    }
    server->Connections.resize(kept);
    Sweep(server, now);
    return (int)kept;
}

void LobbyServerRun(LobbyServer *server, const std::atomic<bool> *stop)
{
    while (!stop->load()) LobbyServerStep(server, 200);
}

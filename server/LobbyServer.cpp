#include "server/LobbyServer.h"
#include "server/WebPages.h"

#include "net/lib/LobbyFrame.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "platform/Socket.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyChatRelay.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyGames.h"
#include "server/LobbyHandlers.h"
#include "server/LobbySession.h"
#include "server/MessengerService.h"
#include "server/PasswordWorker.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// A client that stops reading may hold at most this much unsent output
// before the server stops reading its commands.
static const size_t kOutputBacklog = 256 * 1024;
// Reads per connection per round, so that one busy client cannot starve the rest.
static const int kReadsPerRound = 64;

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
    PlatformSocket Socket;
    SSL *Tls;
    bool HandshakeDone;
    bool Closed;
    uint32_t StartTick;
    uint32_t LastReceiveTick;
    uint32_t LastPingTick;
    LobbySession Session;
    LobbyFrameReader Input;
    std::vector<uint8_t> Output;
    size_t Sent;
    // While a command waits for its hash, no later message of this connection
    // is read, so that its replies keep the order of its commands.
    uint64_t Serial; // names the connection to the hashing thread
    int Waiting;     // HashWait
    LobbyPasswordRequest Request;
    std::string WebRequest; // a web page's request, up to its blank line
    MessengerSession Messenger; // the messenger listener's connections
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
    std::vector<LobbyConnection *> Connections;
    PasswordWorker *Hasher;
    LobbyGames Games;
    uint64_t NextSerial;
    bool MoreBuffered; // a connection holds decrypted input: poll without waiting
    LobbyPostOffice Post;
    LobbyInvitations Invitations;
    MessengerService Messenger;
    LobbyPostOffice MessengerPost; // to the messenger connections by user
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

// The server's own certificate checked against the authority the games trust: one that no longer
// verifies (a changed character, another authority's) would be served while every client refuses
// it, so the start is refused, naming both files and why.
static bool OwnCertificateVerifies(SSL_CTX *ctx, const char *folder, const char *certificate)
{
    char authority[1024];
    std::snprintf(authority, sizeof(authority), "%s/%s", folder, kLobbyCaCertificateFile);
    X509_STORE *store = X509_STORE_new();
    X509_STORE_CTX *check = X509_STORE_CTX_new();
    const char *why = nullptr;
    if (store == nullptr || check == nullptr)
        why = "out of memory";
    else if (X509_STORE_load_file(store, authority) != 1)
        why = "the authority's certificate cannot be read";
    else if (X509_STORE_CTX_init(check, store, SSL_CTX_get0_certificate(ctx), nullptr) != 1 ||
             X509_verify_cert(check) != 1)
        why = X509_verify_cert_error_string(X509_STORE_CTX_get_error(check));
    if (why != nullptr)
        std::fprintf(stderr, "vexorun-lobby: the server's certificate %s does not verify against %s (%s); the server "
                             "does not start\n",
                     certificate, authority, why);
    X509_STORE_CTX_free(check);
    X509_STORE_free(store);
    ERR_clear_error();
    return why == nullptr;
}

static SSL_CTX *MakeTlsContext(const char *folder)
{
    char certificate[1024], key[1024];
    std::snprintf(certificate, sizeof(certificate), "%s/%s", folder, kLobbyServerCertificateFile);
    std::snprintf(key, sizeof(key), "%s/%s", folder, kLobbyServerKeyFile);
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (ctx == nullptr) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(ctx, certificate) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key, SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1)
    {
        char text[256];
        ERR_error_string_n(ERR_get_error(), text, sizeof(text));
        std::fprintf(stderr, "vexorun-lobby: cannot load %s and %s (run --init first?): %s\n", certificate, key, text);
        SSL_CTX_free(ctx);
        return nullptr;
    }
    if (!OwnCertificateVerifies(ctx, folder, certificate))
    {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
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
    char path[1024];
    std::snprintf(path, sizeof(path), "%s/%s", options.DataFolder != nullptr ? options.DataFolder : ".",
                  kLobbyDatabaseFile);
    server->Lan = options.Lan;
    server->Database = LobbyDatabaseOpen(options.Lan ? ":memory:" : path);
    server->Tls = server->Database != nullptr && !options.Lan ? MakeTlsContext(options.DataFolder) : nullptr;
    const int hashJobs = options.HashJobs > 0 ? options.HashJobs : kLobbyHashJobs;
    server->Hasher = server->Tls != nullptr || (options.Lan && server->Database != nullptr)
                         ? PasswordWorkerCreate(hashJobs)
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
    server->Post = LobbyPostOffice{PostToPersona, PostToEveryone, server};
    server->Settings.Post = &server->Post;
    server->Games.Post = &server->Post;
    server->Settings.Invitations = &server->Invitations;
    server->Games.Log = options.Log;
    server->Settings.Games = &server->Games;
    server->MessengerPost = LobbyPostOffice{PostToMessengerUser, nullptr, server};
    server->Messenger.Database = server->Database;
    server->Messenger.Post = &server->MessengerPost;
    server->Messenger.Log = options.Log;
    server->Settings.Messenger = &server->Messenger;
    server->Settings.MessengerPort = server->Ports[LOBBY_ROLE_MESSENGER];
    if (options.Lan) server->Settings.Messenger = nullptr;
    server->Settings.OpenLogin = options.Lan;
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

static void AcceptConnections(LobbyServer *server, int role)
{
    for (;;)
    {
        PlatformSocketAddress peer;
        int length = sizeof(peer);
        const PlatformSocket s = PlatformSocketAccept(server->Listeners[role], &peer, &length);
        if (s == PLATFORM_SOCKET_NONE) return;
        PlatformSocketAddress local;
        int localLength = sizeof(local);
        SSL *tls = nullptr;
        LobbyConnection *c = nullptr;
        if (server->Connections.size() < LOBBY_MAX_CONNECTIONS && PlatformSocketName(s, &local, &localLength) == 0)
        {
            tls = server->Tls != nullptr ? SSL_new(server->Tls) : nullptr;
            c = tls != nullptr || server->Tls == nullptr ? new (std::nothrow) LobbyConnection() : nullptr;
        }
        if (c == nullptr || (tls != nullptr && SSL_set_fd(tls, s) != 1))
        {
            SSL_free(tls);
            delete c;
            PlatformSocketClose(s);
            continue;
        }
        if (tls != nullptr) SSL_set_accept_state(tls);
        else c->HandshakeDone = true;
        c->Socket = s;
        c->Tls = tls;
        c->StartTick = c->LastReceiveTick = c->LastPingTick = NetTickCount();
        c->Serial = ++server->NextSerial;
        LobbySessionStart(&c->Session, role, SocketAddressHost(peer), SocketAddressHost(local));
        LobbyFrameReset(&c->Input);
        server->Connections.push_back(c);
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

// Hands a held command to the hashing thread when it has room.
static void PostHash(LobbyServer *server, LobbyConnection *c)
{
    c->Request.Job.Owner = c->Serial;
    if (!PasswordWorkerPost(server->Hasher, c->Request.Job)) return;
    OPENSSL_cleanse(c->Request.Job.Password, sizeof(c->Request.Job.Password));
    c->Waiting = HASH_POSTED;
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
        for (LobbyConnection *c : server->Connections)
        {
            if (c->Serial != done.Owner || c->Waiting != HASH_POSTED || c->Closed) continue;
            c->Request.Job = done;
            LobbyFinishPasswordRequest(server->Settings, &c->Session, &c->Request, &c->Output);
            c->Waiting = HASH_NONE;
            // The wait was the server's: the client is not idle for it.
            c->LastReceiveTick = now;
            break;
        }
        OPENSSL_cleanse(&done, sizeof(done));
    }
    for (LobbyConnection *c : server->Connections)
        if (c->Waiting == HASH_HELD && !c->Closed) PostHash(server, c);
}

static void ReadMessages(LobbyServer *server, LobbyConnection *c)
{
    for (int i = 0; i < kReadsPerRound && !c->Closed && !c->Session.Close && c->Waiting == HASH_NONE; ++i)
    {
        if (c->Output.size() - c->Sent > kOutputBacklog) return;
        uint32_t wanted = 0;
        uint8_t *space = LobbyFrameSpace(&c->Input, &wanted);
        const int got = ConnectionRead(c, space, (int)wanted);
        if (got <= 0)
        {
            if (got < 0) c->Closed = true;
            return;
        }
        c->LastReceiveTick = NetTickCount();
        const LobbyFrameState state = LobbyFrameCommit(&c->Input, (uint32_t)got);
        if (state == LOBBY_FRAME_BROKEN)
        {
            ServerLog(server, c->Session.PeerAddress, "broken message, connection closed");
            c->Closed = true;
            return;
        }
        if (state == LOBBY_FRAME_COMPLETE && c->Session.Role == LOBBY_ROLE_MESSENGER)
        {
            MessengerHandleMessage(&server->Messenger, &c->Messenger, LobbyFrameTag(&c->Input),
                                   LobbyFrameCode(&c->Input), LobbyFrameBody(&c->Input), &c->Output);
            OPENSSL_cleanse(c->Input.Data, c->Input.Used);
            LobbyFrameReset(&c->Input);
            if (c->Messenger.Close) c->Session.Close = true;
        }
        else if (state == LOBBY_FRAME_COMPLETE)
        {
            const bool waits = LobbyHandleMessage(server->Settings, &c->Session, LobbyFrameTag(&c->Input),
                                                  LobbyFrameCode(&c->Input), LobbyFrameBody(&c->Input), &c->Output,
                                                  &c->Request);
            // The body held the password in clear.
            OPENSSL_cleanse(c->Input.Data, c->Input.Used);
            LobbyFrameReset(&c->Input);
            if (waits)
            {
                c->Waiting = HASH_HELD;
                PostHash(server, c);
                return;
            }
        }
    }
    if (c->Tls != nullptr && SSL_pending(c->Tls) > 0) server->MoreBuffered = true;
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
        c->LastReceiveTick = NetTickCount();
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
        if (c->Session.Close) c->Closed = true;
    }
}

// Milliseconds from since to now; a tick taken after now (a read during this
// round) counts as no time rather than as a wrapped-around eternity.
static uint32_t Elapsed(uint32_t now, uint32_t since)
{
    const int32_t difference = int32_t(now - since);
    return difference > 0 ? uint32_t(difference) : 0;
}

static void ServeConnection(LobbyServer *server, LobbyConnection *c, uint32_t now)
{
    if (!c->HandshakeDone)
    {
        ERR_clear_error();
        const int result = SSL_do_handshake(c->Tls);
        if (result == 1)
        {
            c->HandshakeDone = true;
            c->LastPingTick = now;
        }
        else
        {
            if (!OnlyWaits(c->Tls, result)) c->Closed = true;
            ERR_clear_error();
            if (!c->Closed && Elapsed(now, c->StartTick) > server->HandshakeTimeoutMs) c->Closed = true;
            return;
        }
    }
    if (c->Session.Role == LOBBY_ROLE_WEB)
    {
        ReadWebRequest(c);
        AnswerWebRequest(server, c);
        WriteOutput(c);
        if (Elapsed(now, c->LastReceiveTick) > server->IdleTimeoutMs) c->Closed = true;
        return;
    }
    ReadMessages(server, c);
    if (!c->Closed && Elapsed(now, c->LastPingTick) >= server->KeepAliveIntervalMs)
    {
        LobbyAppendKeepAlive(&c->Output, NetClockSeconds());
        c->LastPingTick = now;
    }
    WriteOutput(c);
    if (c->Waiting == HASH_NONE && Elapsed(now, c->LastReceiveTick) > server->IdleTimeoutMs) c->Closed = true;
}

int LobbyServerStep(LobbyServer *server, int timeoutMs)
{
    std::vector<pollfd> fds;
    fds.reserve(4 + server->Connections.size());
    for (PlatformSocket s : server->Listeners) fds.push_back(pollfd{s, s != PLATFORM_SOCKET_NONE ? (short)POLLIN : (short)0, 0});
    fds.push_back(pollfd{PasswordWorkerWakeHandle(server->Hasher), POLLIN, 0});
    // The connections' entries follow, in the order of the list as it stands
    // now: the list is not changed until every entry has been looked at.
    const size_t firstConnection = fds.size();
    const size_t polledConnections = server->Connections.size();
    for (LobbyConnection *c : server->Connections)
    {
        // A connection whose command waits for its hash is not read meanwhile.
        short events = c->Waiting == HASH_NONE ? POLLIN : 0;
        if (c->Sent < c->Output.size() || (!c->HandshakeDone && c->Tls != nullptr && SSL_want_write(c->Tls))) events |= POLLOUT;
        fds.push_back(pollfd{c->Socket, events, 0});
    }
    const int wait = server->MoreBuffered ? 0 : timeoutMs;
    server->MoreBuffered = false;
    poll(fds.data(), (nfds_t)fds.size(), wait);

    // The connections of this round first, then the new ones.
    const uint32_t now = NetTickCount();
    // A client gone while its command waits is not polled for input, so its
    // hang-up is seen here.
    for (size_t i = 0; i < polledConnections; ++i)
        if (server->Connections[i]->Waiting != HASH_NONE && (fds[firstConnection + i].revents & (POLLHUP | POLLERR)))
            server->Connections[i]->Closed = true;
    FinishHashes(server, now);
    for (LobbyConnection *c : server->Connections) ServeConnection(server, c, now);
    for (int role = 0; role < LOBBY_ROLES; ++role)
        if (fds[(size_t)role].revents & POLLIN) AcceptConnections(server, role);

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
        if (c->Closed) CloseConnection(c);
        else server->Connections[kept++] = c;
    }
    server->Connections.resize(kept);
    return (int)kept;
}

void LobbyServerRun(LobbyServer *server, const std::atomic<bool> *stop)
{
    while (!stop->load()) LobbyServerStep(server, 200);
}

/*
 * Wraps OpenSSL calls on one TCP socket so that a caller sees simple steps with a time limit.
 * Connecting builds the socket, the TLS context and the session, then drives the handshake;
 * sending and receiving repeat an OpenSSL call, with WaitFor polling the socket between attempts
 * until a deadline. Incoming bytes go through the client's single frame reader, Input, which both
 * the waiting reads and LobbyProbeTake fill. LobbyProbeTake is the exception to the waiting: it
 * returns as soon as OpenSSL has nothing more to give.
 */
#include "server/LobbyProbeClient.h"

#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "platform/Socket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

struct LobbyProbeClient
{
    PlatformSocket Socket;
    SSL_CTX *Context;
    SSL *Tls;
    int TimeoutMs;
    LobbyFrameReader Input;
};

// Waits for the socket as OpenSSL asked; false when the deadline passed.
static bool WaitFor(LobbyProbeClient *client, int result, uint32_t deadline)
{
    // Must directly follow the OpenSSL call that gave result, since SSL_get_error also looks at
    // the thread's error queue; the queue is emptied only afterwards.
    const int error = SSL_get_error(client->Tls, result);
    ERR_clear_error();
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
    // The signed difference stays right when the tick counter wraps: a deadline of 5 seen at tick
    // 0xFFFFFFFB leaves 10 ms.
    const int32_t left = int32_t(deadline - NetTickCount());
    if (left <= 0) return false;
    pollfd fd = {client->Socket, short(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    // The result of poll is not needed: after a time-out the caller tries once more, and the next
    // WaitFor finds no time left.
    poll(&fd, 1, left);
    return true;
}

LobbyProbeClient *LobbyProbeConnect(const char *caFile, uint32_t address, uint16_t port, int timeoutMs)
{
    return LobbyProbeConnectFrom(caFile, 0, address, port, timeoutMs);
}

LobbyProbeClient *LobbyProbeConnectFrom(const char *caFile, uint32_t from, uint32_t address, uint16_t port,
                                        int timeoutMs)
{
    // A server that hangs up mid-write must not end the calling process.
    signal(SIGPIPE, SIG_IGN);
    // The parentheses zero the fields, so LobbyProbeClose can tell what was never created when a
    // later step fails.
    LobbyProbeClient *client = new (std::nothrow) LobbyProbeClient();
    if (client == nullptr) return nullptr;
    client->TimeoutMs = timeoutMs;
    client->Socket = PlatformSocketOpen(PLATFORM_SOCKET_STREAM);
    client->Context = SSL_CTX_new(TLS_client_method());
    bool ok = client->Socket != PLATFORM_SOCKET_NONE && client->Context != nullptr &&
              SSL_CTX_set_min_proto_version(client->Context, TLS1_2_VERSION) == 1 &&
              SSL_CTX_load_verify_locations(client->Context, caFile, nullptr) == 1;
    if (ok)
    {
        SSL_CTX_set_verify(client->Context, SSL_VERIFY_PEER, nullptr);
        // With partial writes SSL_write may return after sending only part of the data, which is
        // why LobbyProbeSendRaw keeps its own count.
        SSL_CTX_set_mode(client->Context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        client->Tls = SSL_new(client->Context);
        ok = client->Tls != nullptr && SSL_set_fd(client->Tls, client->Socket) == 1;
    }
    const PlatformSocketAddress a = SocketAddressMake(address, port);
    char dotted[20];
    FormatDottedAddress(&a, dotted, sizeof(dotted));
    // Ties the certificate to the dialled address: one from the right CA but issued for another
    // address fails the handshake. Testing ok first keeps a null Tls out of the call.
    ok = ok && X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(client->Tls), dotted) == 1;
    // One deadline covers both the TCP connect and the handshake.
    const uint32_t deadline = NetTickCount() + (uint32_t)timeoutMs;
    const PlatformSocketAddress local = SocketAddressMake(from, 0);
    // Port 0 lets the system pick the local port; the bind has to come before the connect to set
    // the source address.
    if (ok && from != 0) ok = PlatformSocketBind(client->Socket, &local, sizeof(local)) == 0;
    // A connect still under way is no failure here. The handshake waits for it, and a connection
    // refused later shows up as a handshake error.
    if (ok && PlatformSocketConnect(client->Socket, &a, sizeof(a)) != 0)
        ok = PlatformSocketLastError() == PLATFORM_SOCKET_WOULD_BLOCK;
    if (ok)
    {
        SSL_set_connect_state(client->Tls);
        for (;;)
        {
            ERR_clear_error();
            const int result = SSL_do_handshake(client->Tls);
            if (result == 1) break;
            if (!WaitFor(client, result, deadline))
            {
                ok = false;
                break;
            }
        }
    }
    LobbyFrameReset(&client->Input);
    if (!ok)
    {
        LobbyProbeClose(client);
        return nullptr;
    }
    return client;
}

void LobbyProbeClose(LobbyProbeClient *client)
{
    // Also takes a half-built client from a failed connect. SSL_free leaves the socket open,
    // because SSL_set_fd does not hand over its ownership, so the socket is closed separately.
    if (client == nullptr) return;
    if (client->Tls != nullptr) SSL_free(client->Tls);
    SSL_CTX_free(client->Context);
    if (client->Socket != PLATFORM_SOCKET_NONE) PlatformSocketClose(client->Socket);
    delete client;
}

void LobbyProbeAbort(LobbyProbeClient *client)
{
    if (client == nullptr) return;
    // Lingering switched on with zero seconds makes the close drop unsent data and send a reset.
    const linger reset = {1, 0};
    if (client->Socket != PLATFORM_SOCKET_NONE) setsockopt(client->Socket, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    LobbyProbeClose(client);
}

bool LobbyProbeSendRaw(LobbyProbeClient *client, const void *bytes, int count)
{
    // The limit holds for the whole buffer, not for each write. After a false return some of the
    // bytes may already have gone out, so the server can be left in the middle of a frame.
    const uint32_t deadline = NetTickCount() + (uint32_t)client->TimeoutMs;
    int sent = 0;
    while (sent < count)
    {
        ERR_clear_error();
        const int wrote = SSL_write(client->Tls, (const uint8_t *)bytes + sent, count - sent);
        if (wrote > 0) sent += wrote;
        else if (!WaitFor(client, wrote, deadline)) return false;
    }
    return true;
}

bool LobbyProbeSend(LobbyProbeClient *client, uint32_t tag, uint32_t code, const char *text)
{
    std::vector<uint8_t> framed;
    // The frame is built in full before anything is written, so a message that cannot be framed
    // sends nothing.
    if (!LobbyFrameAppend(&framed, tag, code, text)) return false;
    return LobbyProbeSendRaw(client, framed.data(), (int)framed.size());
}

// Reads one whole message; 1 done, 0 time-out or broken, -1 closed.
static int ReadMessage(LobbyProbeClient *client, uint32_t deadline)
{
    LobbyFrameReset(&client->Input);
    for (;;)
    {
        uint32_t wanted = 0;
        uint8_t *space = LobbyFrameSpace(&client->Input, &wanted);
        ERR_clear_error();
        // Reads no more than the reader asked for; further bytes stay with OpenSSL for the next
        // call.
        const int got = SSL_read(client->Tls, space, (int)wanted);
        if (got <= 0)
        {
            // The error queue is left alone on the way to WaitFor, which asks SSL_get_error about
            // the same result again.
            const int error = SSL_get_error(client->Tls, got);
            // An orderly TLS close, a hang-up without one and a protocol failure all count as
            // closed.
            if (error == SSL_ERROR_ZERO_RETURN || error == SSL_ERROR_SYSCALL || error == SSL_ERROR_SSL)
            {
                ERR_clear_error();
                return -1;
            }
            if (!WaitFor(client, got, deadline)) return 0;
            continue;
        }
        const LobbyFrameState state = LobbyFrameCommit(&client->Input, (uint32_t)got);
        if (state == LOBBY_FRAME_BROKEN) return 0;
        if (state == LOBBY_FRAME_COMPLETE) return 1;
    }
}

bool LobbyProbeReceive(LobbyProbeClient *client, uint32_t *tag, uint32_t *code, char *body, int capacity)
{
    // Set once, so keep-alives do not prolong the wait: with a 5000 ms limit and one keep-alive a
    // second, the wait still ends at about 5 seconds.
    const uint32_t deadline = NetTickCount() + (uint32_t)client->TimeoutMs;
    for (;;)
    {
        if (ReadMessage(client, deadline) != 1) return false;
        if (LobbyFrameTag(&client->Input) == LobbyTag("~png")) continue;
        *tag = LobbyFrameTag(&client->Input);
        *code = LobbyFrameCode(&client->Input);
        // A body longer than the buffer is cut and still ends in a zero.
        if (body != nullptr && capacity > 0) std::snprintf(body, (size_t)capacity, "%s", LobbyFrameBody(&client->Input));
        return true;
    }
}

bool LobbyProbeSeesClose(LobbyProbeClient *client, int *keepAlives)
{
    const uint32_t deadline = NetTickCount() + (uint32_t)client->TimeoutMs;
    if (keepAlives != nullptr) *keepAlives = 0;
    for (;;)
    {
        const int result = ReadMessage(client, deadline);
        if (result == -1) return true;
        // A broken frame gives false just as a time-out does; it is not taken for a close.
        if (result == 0) return false;
        if (keepAlives != nullptr && LobbyFrameTag(&client->Input) == LobbyTag("~png")) ++*keepAlives;
    }
}

int LobbyProbeSocket(const LobbyProbeClient *client)
{
    return client->Socket;
}

// One readable socket may hold several messages, and OpenSSL may already have decrypted the later
// ones, which poll cannot see. Call this until it stops returning 1 before polling the socket
// again.
int LobbyProbeTake(LobbyProbeClient *client, uint32_t *tag, uint32_t *code, char *body, int capacity)
{
    // The message handed out last makes room for the next.
    if (LobbyFrameDone(&client->Input)) LobbyFrameReset(&client->Input);
    for (;;)
    {
        uint32_t wanted = 0;
        uint8_t *space = LobbyFrameSpace(&client->Input, &wanted);
        ERR_clear_error();
        const int got = SSL_read(client->Tls, space, (int)wanted);
        if (got <= 0)
        {
            const int error = SSL_get_error(client->Tls, got);
            ERR_clear_error();
            // Nothing to read yet is the normal end of a call. An unfinished message stays in
            // Input and the next call goes on with it, since only a finished one is reset above.
            return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? 0 : -1;
        }
        const LobbyFrameState state = LobbyFrameCommit(&client->Input, (uint32_t)got);
        if (state == LOBBY_FRAME_BROKEN) return -1;
        if (state != LOBBY_FRAME_COMPLETE) continue;
        *tag = LobbyFrameTag(&client->Input);
        *code = LobbyFrameCode(&client->Input);
        if (body != nullptr && capacity > 0) std::snprintf(body, (size_t)capacity, "%s", LobbyFrameBody(&client->Input));
        return 1;
    }
}

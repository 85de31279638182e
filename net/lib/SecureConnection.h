#pragma once
// One stream connection to a lobby or web server: plain TCP, or TLS 1.2 and
// later through OpenSSL over the same non-blocking NetSocket. A secure link
// trusts one certificate-authority file only, names the host by SNI and
// checks it against the server's certificate. Everything advances in a pump
// the owner calls every frame; nothing blocks.
#include "platform/Socket.h"

#include <cstdint>

struct NetSocket;
struct NameLookup;
struct ssl_st;
struct ssl_ctx_st;

// States of a connection.
enum
{
    SECURE_CLOSED = 0,
    SECURE_RESOLVING = 1,
    SECURE_ADDRESS_KNOWN = 2,
    SECURE_CONNECTING = 3,
    SECURE_HANDSHAKE = 10,
    SECURE_OPEN = 16,
    SECURE_PLAIN_OPEN = 20,
    SECURE_HOST_NOT_FOUND = 4097,
    SECURE_CONNECT_FAILED = 4098,
    SECURE_CERTIFICATE_REJECTED = 4099,
    SECURE_HANDSHAKE_FAILED = 4100,   // no common protocol version or cipher, or a broken exchange
};

enum
{
    kSecureHostLength = 255,
    kSecureSendBuffer = 16384,
    kSecureSendMax = 16000,
};

struct SecureConnection
{
    NetSocket *Socket;
    NameLookup *Lookup;
    char HostName[kSecureHostLength + 1];
    PlatformSocketAddress Peer;
    int32_t State;
    int32_t Closed;          // 1 after a reset or a failed read, 0 once connected
    int32_t Secure;          // the open asked for TLS
    ssl_ctx_st *Context;     // null for a plain connection
    ssl_st *Session;
    int32_t SendStart;       // the bytes still to be written lie between start and end
    int32_t SendEnd;
    uint8_t SendBuffer[kSecureSendBuffer];
};

// The certificate-authority file (PEM) that secure connections opened from
// now on trust; null or empty trusts nothing, so every secure open fails
// verification. Returns 0, or -1 when the path does not fit.
int SecureSetAuthorityFile(const char *path);
const char *SecureAuthorityFile();

SecureConnection *SecureConnectionCreate();
void SecureConnectionDestroy(SecureConnection *connection);
// Starts connecting to "host[:port]". A host that is no dotted address goes
// to the given address (host order) or, when that is 0, is looked up. The
// port after ':' wins, then a positive port argument, then 443 secure or 80
// plain. 0 started, -8 the TLS side could not be set up, -9 no socket.
int SecureConnectionOpen(SecureConnection *connection, int secure, const char *text, uint32_t address, int port);
int SecureConnectionClose(SecureConnection *connection);
void SecureConnectionPump(SecureConnection *connection);
// Bytes accepted (at most 16000; a negative length sends a NUL-terminated
// text), 0 while the previous bytes are still leaving, negative on error.
int SecureConnectionSend(SecureConnection *connection, const void *data, int length);
// Bytes copied, 0 when nothing waits, -1 once the connection is closed.
int SecureConnectionReceive(SecureConnection *connection, void *buffer, int size);
// "stat": positive once usable (plain open, or secure open after the
// handshake), 0 while resolving, connecting or shaking hands, -1 in a failed
// state or without a socket. "peer", "conn", "bind": SocketInfo's addresses.
int SecureConnectionInfo(SecureConnection *connection, uint32_t selector, void *address, int size);

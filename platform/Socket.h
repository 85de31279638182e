// The platform's IPv4 sockets: a thin layer over the system's socket calls
// (BSD sockets here). Calls answer as the system does, -1 on failure, and the
// failure's kind is read with PlatformSocketLastError on the same thread.
// Addresses are the system's 16-byte IPv4 record.
#pragma once
#include <cstdint>

typedef int PlatformSocket;
enum
{
    PLATFORM_SOCKET_NONE = -1,
};

// The IPv4 socket address: family 2, port and address in network order, 8 zero bytes.
struct PlatformSocketAddress
{
    uint16_t Family;
    uint16_t Port;
    uint8_t Address[4];
    uint8_t Zero[8];
};
static_assert(sizeof(PlatformSocketAddress) == 16, "the system's IPv4 address record");

enum PlatformSocketError
{
    PLATFORM_SOCKET_OK = 0,
    PLATFORM_SOCKET_WOULD_BLOCK,   // also a connect still in progress
    PLATFORM_SOCKET_RESET,
    PLATFORM_SOCKET_NOT_CONNECTED,
    PLATFORM_SOCKET_UNREACHABLE,   // network or host
    PLATFORM_SOCKET_REFUSED,
    PLATFORM_SOCKET_OTHER,
};

// Kinds of socket: 1 stream, 2 datagram, 3 ICMP echo. An ICMP socket sends
// ICMP messages without the IPv4 header; it is the system's unprivileged ping
// socket where the process is admitted (it receives messages without the
// IPv4 header and keeps the identifier field for itself), else a raw socket
// (messages are received with their IPv4 header).
enum
{
    PLATFORM_SOCKET_STREAM = 1,
    PLATFORM_SOCKET_DATAGRAM = 2,
    PLATFORM_SOCKET_ICMP = 3,
};

// A non-blocking IPv4 socket of the kind, or PLATFORM_SOCKET_NONE.
PlatformSocket PlatformSocketOpen(int kind);
void PlatformSocketClose(PlatformSocket s);
// how: 0 receive, 1 send, 2 both.
int PlatformSocketShutdown(PlatformSocket s, int how);
int PlatformSocketSetBroadcast(PlatformSocket s, bool on);
int PlatformSocketSetTtl(PlatformSocket s, int ttl);
// Lets other sockets of this machine bind the same address and port (each
// receives the datagrams sent to a broadcast address).
int PlatformSocketSetReuseAddress(PlatformSocket s, bool on);
int PlatformSocketBind(PlatformSocket s, const void *address, int length);
int PlatformSocketConnect(PlatformSocket s, const void *address, int length);
int PlatformSocketListen(PlatformSocket s, int backlog);
// A non-blocking accepted socket, or PLATFORM_SOCKET_NONE.
PlatformSocket PlatformSocketAccept(PlatformSocket s, void *address, int *length);
// Bytes sent or received, or -1; a receive of 0 is an orderly close.
int PlatformSocketSend(PlatformSocket s, const void *data, int length, const void *to, int toLength);
int PlatformSocketReceive(PlatformSocket s, void *buffer, int size, void *from, int *fromLength);
int PlatformSocketName(PlatformSocket s, void *address, int *length);
int PlatformSocketPeerName(PlatformSocket s, void *address, int *length);
// A zero-time test: writable and failed (an error pending on the socket).
int PlatformSocketPoll(PlatformSocket s, bool *writable, bool *failed);
PlatformSocketError PlatformSocketLastError();

// Resolves a host name, blocking; the first IPv4 address in host order.
bool PlatformResolveHost(const char *name, uint32_t *address);

// How often this process has reached the network through the system: sockets
// opened or accepted, and host names resolved (the resolver opens sockets of
// its own). A run that must stay off the network (a recording played back)
// shows it by a count of 0.
int PlatformSocketUses();

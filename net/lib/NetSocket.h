#pragma once
// The socket layer: the network library's only contact with the system's
// sockets. One NetSocket per system socket, all live records on one list
// under the global lock, every socket non-blocking, system errors folded into
// a few small codes, per-socket callbacks run from the idle thread, closed
// records freed lazily by the idle sweep. IPv4 only.
#include "platform/Socket.h"

#include <cstdint>

// Four-character selectors and codes: the first character is the most significant byte.
#define NET_TAG(a, b, c, d) ((uint32_t)(a) << 24 | (uint32_t)(b) << 16 | (uint32_t)(c) << 8 | (uint32_t)(d))

struct NetSocket;
typedef int (*NetSocketCallback)(NetSocket *socket, int reason, void *data);

enum
{
    NET_FAMILY_IPV4 = 2,
    NET_SOCKET_STREAM = 1,
    NET_SOCKET_DATAGRAM = 2,
    NET_SOCKET_RAW = 3,
    NET_PROTOCOL_ICMP = 1,
};

// A receive flag: the read is not passed through the recording links (the
// caller records what it makes of it).
enum
{
    NET_RECEIVE_UNRECORDED = 0x10000,
};

// Result codes of bind, connect, listen, send and receive.
enum
{
    NET_SOCKET_NOT_NOW = 0,          // would block, or the connection was reset
    NET_SOCKET_NOT_CONNECTED = -2,
    NET_SOCKET_UNREACHABLE = -5,
    NET_SOCKET_REFUSED = -6,
    NET_SOCKET_FAILED = -7,
};

struct NetSocket
{
    NetSocket *LiveLink;     // next live record, newest first
    NetSocket *ClosedLink;   // next record waiting for the sweep
    int32_t Family;
    int32_t Type;            // 1 stream, 2 datagram, 3 raw
    int32_t Protocol;
    int8_t State;            // 0 undecided, 1 connected, -1 failed
    uint16_t ShutdownFlags;
    PlatformSocket Handle;   // PLATFORM_SOCKET_NONE once closed
    int32_t CallbackKind;
    uint32_t LastCallback;   // tick at the end of the last callback; -1 while it runs
    uint32_t CallbackPeriod; // ms; 0 no callback
    void *CallbackData;
    NetSocketCallback CallbackFunction;
    uint8_t PlayedBack;      // made while a recording plays back: no system socket
};

// Starts the idle thread at the priority and registers the sweep.
void SocketStartup(int priority);
// Closes every live socket, frees the records and stops the idle thread.
void SocketCleanup();

NetSocket *SocketOpen(int family, int type, int protocol);
int SocketClose(NetSocket *socket);
int SocketShutdown(NetSocket *socket, int direction);
int SocketBind(NetSocket *socket, const void *address, int length);
// Binds a datagram socket to the port on any address, shared with the other
// programs of this machine that bind it too (each hears the broadcasts sent
// there); on 127.255.255.255 while the machine is held to loopback.
int SocketBindShared(NetSocket *socket, uint16_t port);
int SocketConnect(NetSocket *socket, const void *address, int length);
int SocketListen(NetSocket *socket, int backlog);
NetSocket *SocketAccept(NetSocket *socket, void *address, int *length);
// Bytes sent, 0 when nothing could be sent now, or a result code. A raw
// socket's data starts with an IPv4 header whose TTL is applied and which is
// not sent.
int SocketSend(NetSocket *socket, const void *data, int length, int flags, const void *to, int toLength);
// Bytes received, 0 when nothing waits, -1 when the peer closed, or a result
// code. With a source address the receive tick is stored big-endian in its bytes 8..11.
int SocketReceive(NetSocket *socket, void *buffer, int size, int flags, void *from, int *fromLength);
// "bind", "conn", "peer": addresses (0); "stat": 1 connected, else 0; -1 an
// unknown selector; -7 a closed record.
int SocketInfo(NetSocket *socket, uint32_t selector, void *buffer, int *length);
int SocketSetCallback(NetSocket *socket, int kind, uint32_t period, void *data, NetSocketCallback function);
// One idle pass over the live sockets (what the idle thread runs).
void SocketIdleSweep(void *liveHead);

// 0; -1 when the lengths differ; -3 when the destination is not IPv4. The
// output gets the address this machine uses towards the destination.
int LocalAddressFor(void *out, int outLength, const void *destination, int destinationLength);
// The local IPv4 address in host order (0 when none is found).
uint32_t LocalAddress();

// True when VX_NET_LOOPBACK_ONLY=1: binds and the local address use
// 127.0.0.1 and broadcasts go to 127.255.255.255.
bool NetLoopbackOnly();
// Live records (for tests and the sweep).
NetSocket *SocketLiveHead();

/*
 * Wraps system sockets in pool-allocated records that sit on a live list from open or accept until
 * close, then on a closed list until a sweep frees them. Both lists change under the global lock,
 * which the sweep holds for its whole pass while it runs due callbacks. Reads of outside data on
 * the starting thread go through the recording links, so a record made during playback has no
 * handle and its calls answer without the system. SocketStartup comes first, and SocketCleanup
 * closes whatever is still live before the idle thread stops.
 */
#include "net/lib/NetSocket.h"

#include "net/lib/NetAddress.h"
#include "net/lib/NetIdleThread.h"
#include "net/lib/NetLock.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetRecordLinks.h"
#include "platform/Thread.h"

#include <cstdlib>
#include <cstring>

static NetSocket *gLiveHead;
static NetSocket *gClosedHead;
static PlatformThreadId gMainThread;
static bool gMainThreadKnown;

// Reads the environment at each call, and only the exact text "1" counts; "10" or "true" leaves
// the normal addresses in use.
bool NetLoopbackOnly()
{
    const char *v = std::getenv("VX_NET_LOOPBACK_ONLY");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

NetSocket *SocketLiveHead()
{
    return gLiveHead;
}

// Reads of outside data are recorded only on the thread that started the
// layer (the game's thread); the idle thread's reads stay live.
static bool Recorded()
{
    return !gMainThreadKnown || PlatformCurrentThreadId() == gMainThread;
}

// Reads the platform's last error, so it must run straight after the failed call, before another
// socket call can replace that error. Would-block and reset both become 0, which callers see as
// nothing done now.
static int MapError()
{
    switch (PlatformSocketLastError())
    {
    case PLATFORM_SOCKET_OK:
    case PLATFORM_SOCKET_WOULD_BLOCK:
    case PLATFORM_SOCKET_RESET: return NET_SOCKET_NOT_NOW;
    case PLATFORM_SOCKET_NOT_CONNECTED: return NET_SOCKET_NOT_CONNECTED;
    case PLATFORM_SOCKET_UNREACHABLE: return NET_SOCKET_UNREACHABLE;
    case PLATFORM_SOCKET_REFUSED: return NET_SOCKET_REFUSED;
    default: return NET_SOCKET_FAILED;
    }
}

static int SocketResult(int result)
{
    return result < 0 ? MapError() : result;
}

static void LinkLive(NetSocket *socket)
{
    NetLockAcquire(nullptr);
    socket->LiveLink = gLiveHead;
    gLiveHead = socket;
    NetLockRelease(nullptr);
}

// Zeroing the block gives the starting state: connection undecided, no callback period, not played
// back, on neither list. The caller still owns the handle when this returns null and has to close
// it.
static NetSocket *NewRecord(int family, int type, int protocol, PlatformSocket handle)
{
    NetSocket *socket = (NetSocket *)NetAlloc(sizeof(NetSocket));
    if (socket == nullptr) return nullptr;
    std::memset(socket, 0, sizeof(*socket));
    socket->Family = family;
    socket->Type = type;
    socket->Protocol = protocol;
    socket->Handle = handle;
    return socket;
}

// Call it on the thread whose reads belong in the recording. The id is stored before the idle
// thread starts, so that thread already finds itself unrecorded on its first read. The sweep is
// given the address of the list head, not its value, and so sees sockets opened later.
void SocketStartup(int priority)
{
    gMainThread = PlatformCurrentThreadId();
    gMainThreadKnown = true;
    IdleThreadStart(priority);
    IdleRoutineAdd(SocketIdleSweep, &gLiveHead);
}

void SocketCleanup()
{
    // The sweep is taken off the idle thread first, so it cannot walk the list while the sockets
    // are being closed.
    IdleRoutineRemove(SocketIdleSweep, &gLiveHead);
    IdleBarrier();
    while (gLiveHead != nullptr) SocketClose(gLiveHead);
    // With the live list empty, this pass runs no callbacks and only frees the closed records,
    // which the idle thread no longer does.
    SocketIdleSweep(&gLiveHead);
    // The thread stops last because each SocketClose above still calls IdleBarrier.
    IdleThreadStop();
    gMainThreadKnown = false;
}

NetSocket *SocketOpen(int family, int type, int protocol)
{
    // Refused before any link is called, so a wrong family leaves no trace in the recording.
    if (family != NET_FAMILY_IPV4) return nullptr;
    const bool playback = Recorded() && NetRecordPlayback();
    PlatformSocket handle = PLATFORM_SOCKET_NONE;
    if (!playback)
    {
        // A raw socket is accepted only for ICMP. Other combinations give kind 0, which opens
        // nothing and ends as a null return below.
        const int kind = type == NET_SOCKET_STREAM     ? PLATFORM_SOCKET_STREAM
                         : type == NET_SOCKET_DATAGRAM ? PLATFORM_SOCKET_DATAGRAM
                         : type == NET_SOCKET_RAW && protocol == NET_PROTOCOL_ICMP ? PLATFORM_SOCKET_ICMP
                                                                                  : 0;
        handle = kind != 0 ? PlatformSocketOpen(kind) : PLATFORM_SOCKET_NONE;
    }
    // Whether the system gave a socket is outside data too.
    const uint32_t opened = Recorded() ? NetRecordValue(handle != PLATFORM_SOCKET_NONE ? 1u : 0u)
                                       : (handle != PLATFORM_SOCKET_NONE ? 1u : 0u);
    if (opened == 0)
    {
        PlatformSocketClose(handle);
        return nullptr;
    }
    NetSocket *socket = NewRecord(family, type, protocol, handle);
    if (socket == nullptr)
    {
        PlatformSocketClose(handle);
        return nullptr;
    }
    // Marks the record so that later calls answer without a handle, even after playback has ended.
    socket->PlayedBack = playback ? 1 : 0;
    if (type == NET_SOCKET_DATAGRAM && !playback) PlatformSocketSetBroadcast(handle, true);
    LinkLive(socket);
    return socket;
}

// Unlinks the record, waits for the idle thread, closes the handle and queues the record for the
// sweep. The caller must not use the pointer afterwards, since the next sweep frees it. The lock
// is dropped before the barrier because a running sweep holds it for its whole pass.
int SocketClose(NetSocket *socket)
{
    if (socket == nullptr) return 0;
    NetLockAcquire(nullptr);
    for (NetSocket **p = &gLiveHead; *p != nullptr; p = &(*p)->LiveLink)
        if (*p == socket)
        {
            *p = socket->LiveLink;
            break;
        }
    NetLockRelease(nullptr);
    // No callback of this socket may be running when its handle goes.
    IdleBarrier();
    if (socket->Handle != PLATFORM_SOCKET_NONE)
    {
        PlatformSocketShutdown(socket->Handle, 2);
        PlatformSocketClose(socket->Handle);
    }
    socket->Handle = PLATFORM_SOCKET_NONE;
    socket->PlayedBack = 0;
    socket->State = 0;
    // LiveLink is left as it was; the closed list has a link field of its own.
    NetLockAcquire(nullptr);
    socket->ClosedLink = gClosedHead;
    gClosedHead = socket;
    NetLockRelease(nullptr);
    return 0;
}

// Also false for a played-back record, which has no handle. Callers that should succeed in
// playback therefore test PlayedBack before this.
static bool Usable(const NetSocket *socket)
{
    return socket != nullptr && socket->Handle != PLATFORM_SOCKET_NONE;
}

int SocketShutdown(NetSocket *socket, int direction)
{
    if (socket == nullptr) return 0;
    // Directions add up over several calls, and they are noted even when there is no handle to
    // shut down.
    socket->ShutdownFlags |= (uint16_t)direction;
    if (Usable(socket)) PlatformSocketShutdown(socket->Handle, direction);
    return 0;
}

// Binds to 127.0.0.1 in place of any address while the machine is held to loopback.
int SocketBind(NetSocket *socket, const void *address, int length)
{
    if (socket != nullptr && socket->PlayedBack) return 0;
    if (!Usable(socket) || address == nullptr) return NET_SOCKET_FAILED;
    PlatformSocketAddress a;
    if (NetLoopbackOnly() && length == (int)sizeof(a))
    {
        // Works on a copy, so the caller's address stays unchanged and the port in it is kept.
        std::memcpy(&a, address, sizeof(a));
        const uint8_t loopback[4] = {127, 0, 0, 1};
        std::memcpy(a.Address, loopback, 4);
        return SocketResult(PlatformSocketBind(socket->Handle, &a, sizeof(a)));
    }
    return SocketResult(PlatformSocketBind(socket->Handle, address, length));
}

int SocketBindShared(NetSocket *socket, uint16_t port)
{
    if (socket != nullptr && socket->PlayedBack) return 0;
    if (!Usable(socket) || socket->Type != NET_SOCKET_DATAGRAM) return NET_SOCKET_FAILED;
    // Sharing has to be switched on before the bind, which is when the system checks whether the
    // port is taken.
    PlatformSocketSetReuseAddress(socket->Handle, true);
    const PlatformSocketAddress a = SocketAddressMake(NetLoopbackOnly() ? 0x7FFFFFFFu : 0u, port);
    return SocketResult(PlatformSocketBind(socket->Handle, &a, sizeof(a)));
}

int SocketConnect(NetSocket *socket, const void *address, int length)
{
    if (socket == nullptr) return NET_SOCKET_FAILED;
    // A new attempt makes the state undecided again, so the next "stat" query polls the socket. A
    // connect that would block returns 0, and that query is how its outcome is learned.
    socket->State = 0;
    if (socket->PlayedBack) return 0;
    if (!Usable(socket) || address == nullptr) return NET_SOCKET_FAILED;
    return SocketResult(PlatformSocketConnect(socket->Handle, address, length));
}

int SocketListen(NetSocket *socket, int backlog)
{
    if (socket != nullptr && socket->PlayedBack) return 0;
    if (!Usable(socket)) return NET_SOCKET_FAILED;
    return SocketResult(PlatformSocketListen(socket->Handle, backlog));
}

NetSocket *SocketAccept(NetSocket *socket, void *address, int *length)
{
    if (!Usable(socket) || socket->PlayedBack) return nullptr;
    // An address buffer needs a length of at least 16; a null address is allowed when the caller
    // does not want the peer.
    if (address != nullptr && (length == nullptr || *length < 16)) return nullptr;
    if (socket->Family != NET_FAMILY_IPV4) return nullptr;
    const PlatformSocket handle = PlatformSocketAccept(socket->Handle, address, length);
    if (handle == PLATFORM_SOCKET_NONE) return nullptr;
    NetSocket *accepted = NewRecord(socket->Family, socket->Type, socket->Protocol, handle);
    if (accepted == nullptr)
    {
        PlatformSocketClose(handle);
        return nullptr;
    }
    // An accepted socket is already connected, so "stat" need not poll for writability first.
    // Callback settings are not inherited from the listening socket.
    accepted->State = 1;
    LinkLive(accepted);
    return accepted;
}

int SocketSend(NetSocket *socket, const void *data, int length, int, const void *to, int toLength)
{
    if (socket != nullptr && socket->PlayedBack) return length;
    if (!Usable(socket) || (data == nullptr && length > 0) || length < 0) return NET_SOCKET_FAILED;
    const uint8_t *bytes = (const uint8_t *)data;
    if (socket->Type == NET_SOCKET_RAW)
    {
        // The IPv4 header in front gives the TTL; the system adds its own header.
        if (length < 20) return NET_SOCKET_FAILED;
        // The low four bits of the first byte count 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
        // Smaller or overlong headers are refused, so the length left after the header cannot be
        // negative.
        const int headerLength = (bytes[0] & 15) * 4;
        if (headerLength < 20 || headerLength > length) return NET_SOCKET_FAILED;
        PlatformSocketSetTtl(socket->Handle, bytes[8]);
        bytes += headerLength;
        length -= headerLength;
    }
    PlatformSocketAddress redirected;
    if (to != nullptr && NetLoopbackOnly() && toLength == (int)sizeof(redirected))
    {
        // Only the limited broadcast address is rewritten, in a local copy that keeps the port;
        // other destinations go out as given.
        std::memcpy(&redirected, to, sizeof(redirected));
        const uint8_t broadcast[4] = {255, 255, 255, 255};
        if (std::memcmp(redirected.Address, broadcast, 4) == 0)
        {
            const uint8_t loopbackBroadcast[4] = {127, 255, 255, 255};
            std::memcpy(redirected.Address, loopbackBroadcast, 4);
            to = &redirected;
        }
    }
    return SocketResult(PlatformSocketSend(socket->Handle, bytes, length, to, toLength));
}

// Swaps the platform's meaning of zero for the layer's: 0 from the platform is a closed peer and
// becomes -1, while a would-block error becomes 0 through SocketResult.
static int LiveReceive(NetSocket *socket, void *buffer, int size, void *from, int *fromLength)
{
    if (!Usable(socket) || socket->PlayedBack || buffer == nullptr || size < 0) return NET_SOCKET_FAILED;
    if (from != nullptr && fromLength != nullptr)
    {
        const int result = PlatformSocketReceive(socket->Handle, buffer, size, from, fromLength);
        // The tick fills bytes 8 to 11, so the address must be at least 12 bytes long. Tick
        // 0x01020304 is stored as 1, 2, 3, 4.
        if (result > 0 && *fromLength >= 12)
        {
            const uint32_t tick = PlatformMilliseconds();
            uint8_t *tail = (uint8_t *)from + 8;
            tail[0] = (uint8_t)(tick >> 24);
            tail[1] = (uint8_t)(tick >> 16);
            tail[2] = (uint8_t)(tick >> 8);
            tail[3] = (uint8_t)tick;
        }
        if (result == 0) return -1;
        return SocketResult(result);
    }
    const int result = PlatformSocketReceive(socket->Handle, buffer, size, nullptr, nullptr);
    if (result == 0 && size > 0) return -1;
    return SocketResult(result);
}

int SocketReceive(NetSocket *socket, void *buffer, int size, int flags, void *from, int *fromLength)
{
    // Nothing goes through the links on this path, so a played-back socket just reports that
    // nothing waits.
    if (!Recorded() || (flags & NET_RECEIVE_UNRECORDED) != 0)
    {
        if (socket != nullptr && socket->PlayedBack) return 0;
        return LiveReceive(socket, buffer, size, from, fromLength);
    }
    const bool playback = NetRecordPlayback();
    int result = playback ? 0 : LiveReceive(socket, buffer, size, from, fromLength);
    // On playback the 0 passed in is replaced by the recorded result, and the recorded bytes land
    // in buffer.
    result = NetRecordBytes(result, buffer, size);
    // The address follows only after a positive result, so recording and playback make the same
    // sequence of link calls. The receive tick lies inside the address and is replayed with it.
    if (from != nullptr && fromLength != nullptr && result > 0)
        *fromLength = NetRecordBytes(playback ? 0 : *fromLength, from, *fromLength);
    return result;
}

static int LiveInfo(NetSocket *socket, uint32_t selector, void *buffer, int *length)
{
    // Cleared first, so a failed query leaves zeros in the buffer rather than old bytes.
    if (buffer != nullptr && length != nullptr && *length > 0) std::memset(buffer, 0, (size_t)*length);
    if (socket == nullptr || socket->Handle == PLATFORM_SOCKET_NONE) return NET_SOCKET_FAILED;
    if (selector == NET_TAG('b', 'i', 'n', 'd'))
    {
        if (buffer != nullptr && length != nullptr) PlatformSocketName(socket->Handle, buffer, length);
        return 0;
    }
    if (selector == NET_TAG('c', 'o', 'n', 'n') || selector == NET_TAG('p', 'e', 'e', 'r'))
    {
        if (buffer != nullptr && length != nullptr) PlatformSocketPeerName(socket->Handle, buffer, length);
        return 0;
    }
    if (selector != NET_TAG('s', 't', 'a', 't')) return -1;
    // Polling goes on only while the outcome is undecided. If both flags are set, writable wins
    // here because it is assigned last, and the peer check below can still turn the state to -1.
    if (socket->State == 0)
    {
        bool writable = false;
        bool failed = false;
        if (PlatformSocketPoll(socket->Handle, &writable, &failed) > 0)
        {
            if (failed) socket->State = -1;
            if (writable) socket->State = 1;
        }
    }
    // Writable alone does not prove a connection; a socket without a peer name is marked failed.
    // This runs on every "stat" query, so a lost connection is noticed later too.
    if (socket->State == 1)
    {
        PlatformSocketAddress peer;
        int n = sizeof(peer);
        if (PlatformSocketPeerName(socket->Handle, &peer, &n) < 0 &&
            PlatformSocketLastError() == PLATFORM_SOCKET_NOT_CONNECTED)
            socket->State = -1;
    }
    // Undecided and failed both answer 0; State tells them apart.
    return socket->State == 1 ? 1 : 0;
}

int SocketInfo(NetSocket *socket, uint32_t selector, void *buffer, int *length)
{
    if (!Recorded()) return LiveInfo(socket, selector, buffer, length);
    const bool playback = NetRecordPlayback();
    // LiveInfo, which clears the buffer in a live run, is skipped on playback, so the clearing is
    // done here.
    if (playback && buffer != nullptr && length != nullptr && *length > 0) std::memset(buffer, 0, (size_t)*length);
    const int result = (int)NetRecordValue(playback ? 0u : (uint32_t)LiveInfo(socket, selector, buffer, length));
    if (buffer != nullptr && length != nullptr && *length > 0) NetRecordBytes(*length, buffer, *length);
    // State is recorded as well, since a played-back socket cannot poll for it. A state of -1
    // travels as 0xFFFFFFFF and narrows back to -1.
    if (selector == NET_TAG('s', 't', 'a', 't') && socket != nullptr)
        socket->State = (int8_t)NetRecordValue((uint32_t)(int32_t)socket->State);
    return result;
}

int SocketSetCallback(NetSocket *socket, int kind, uint32_t period, void *data, NetSocketCallback function)
{
    if (socket == nullptr) return 0;
    // Set under the lock so that the sweep cannot pair a new function with the old data.
    // LastCallback is not reset, so the period counts from the previous callback, or from tick 0
    // on a fresh record.
    NetLockAcquire(nullptr);
    socket->CallbackKind = kind;
    socket->CallbackPeriod = period;
    socket->CallbackData = data;
    socket->CallbackFunction = function;
    NetLockRelease(nullptr);
    return 0;
}

void SocketIdleSweep(void *liveHead)
{
    uint32_t now = PlatformMilliseconds();
    NetLockAcquire(nullptr);
    for (NetSocket *s = *(NetSocket **)liveHead; s != nullptr; s = s->LiveLink)
    {
        if (s->CallbackPeriod == 0 || s->CallbackFunction == nullptr || s->LastCallback == 0xFFFFFFFFu) continue;
        // Unsigned subtraction survives the tick wrapping: from 0xFFFFFFF0 to 0x10 is 32 ms. The
        // period must be exceeded, so a period of 5 runs at 6 ms or later.
        if (now - s->LastCallback <= s->CallbackPeriod) continue;
        // Marks the callback as running. The lock is re-entrant, so a sweep started from inside
        // the callback gets past it and must skip this socket.
        s->LastCallback = 0xFFFFFFFFu;
        s->CallbackFunction(s, 0, s->CallbackData);
        now = PlatformMilliseconds();
        // A real tick equal to the running mark would silence the socket for good, so it is stored
        // as 0.
        if (now == 0xFFFFFFFFu) now = 0;
        s->LastCallback = now;
    }
    // Freed after the walk, because a record closed during it may still be needed for its
    // LiveLink.
    while (gClosedHead != nullptr)
    {
        NetSocket *next = gClosedHead->ClosedLink;
        FreeMemoryThunk(gClosedHead);
        gClosedHead = next;
    }
    NetLockRelease(nullptr);
}

// Connecting a datagram socket sends nothing but makes the system choose a route, and the socket's
// own name then holds the local address. Without a socket the answer is 0; without a route it is
// loopback.
static uint32_t LiveLocalAddress(const PlatformSocketAddress &destination)
{
    if (NetLoopbackOnly()) return 0x7F000001u;
    const PlatformSocket s = PlatformSocketOpen(PLATFORM_SOCKET_DATAGRAM);
    if (s == PLATFORM_SOCKET_NONE) return 0;
    uint32_t address = 0;
    if (PlatformSocketConnect(s, &destination, sizeof(destination)) == 0)
    {
        PlatformSocketAddress own;
        int n = sizeof(own);
        if (PlatformSocketName(s, &own, &n) == 0)
            address = SocketAddressHost(own);
    }
    PlatformSocketClose(s);
    // No route: the machine still reaches itself.
    return address != 0 ? address : 0x7F000001u;
}

int LocalAddressFor(void *out, int outLength, const void *destination, int destinationLength)
{
    // Unequal lengths are reported before the pointers are looked at, so that case gives -1 even
    // with a null output.
    if (outLength != destinationLength) return -1;
    if (out == nullptr || destination == nullptr || destinationLength < (int)sizeof(PlatformSocketAddress)) return -3;
    PlatformSocketAddress d;
    std::memcpy(&d, destination, sizeof(d));
    if (d.Family != NET_FAMILY_IPV4)
    {
        std::memset(out, 0, (size_t)outLength);
        return -3;
    }
    // Copying the whole destination first fills any bytes beyond the address structure; the
    // structure itself is then rewritten with the local address and the destination's port.
    std::memcpy(out, destination, (size_t)outLength);
    const bool playback = Recorded() && NetRecordPlayback();
    uint32_t address = playback ? 0u : LiveLocalAddress(d);
    // The address depends on the machine, so a recorded thread takes it from the recording on
    // playback.
    if (Recorded()) address = NetRecordValue(address);
    *(PlatformSocketAddress *)out = SocketAddressMake(address, SocketAddressPort(d));
    return 0;
}

uint32_t LocalAddress()
{
    // The address used towards a router's usual address, port 79: no packet is sent.
    const PlatformSocketAddress destination = SocketAddressMake(0xC0A80101u, 79);
    PlatformSocketAddress own;
    if (LocalAddressFor(&own, sizeof(own), &destination, sizeof(destination)) != 0) return 0;
    return SocketAddressHost(own);
}

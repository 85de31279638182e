/*
 * Wraps the system's IPv4 socket calls and turns each failure into one of a few error kinds. Most
 * calls pass their raw result through Answer, which stores the kind per thread and hands back -1
 * or the result; open and accept store it themselves because they return a descriptor. Sockets
 * leave here non-blocking, so a caller starts a connect, then polls for writability. A
 * process-wide counter, apart from the error state, records opens, accepts and host lookups.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// One per thread, so a failure on one thread can't overwrite the kind another is about to read.
static thread_local PlatformSocketError gLastError = PLATFORM_SOCKET_OK;
static std::atomic<int> gSocketUses;

static PlatformSocketError MapErrno(int e)
{
    switch (e)
    {
    // The guard below keeps EAGAIN from becoming a duplicate case label on systems where both
    // names have the same value.
    case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
    // A non-blocking connect gives EINPROGRESS at first and EALREADY when repeated; both mean "not
    // finished", as does an interrupted call, so the caller simply tries again later.
    case EINPROGRESS:
    case EALREADY:
    case EINTR: return PLATFORM_SOCKET_WOULD_BLOCK;
    case ECONNRESET:
    case EPIPE: return PLATFORM_SOCKET_RESET;
    case ENOTCONN: return PLATFORM_SOCKET_NOT_CONNECTED;
    case ENETUNREACH:
    case EHOSTUNREACH: return PLATFORM_SOCKET_UNREACHABLE;
    case ECONNREFUSED: return PLATFORM_SOCKET_REFUSED;
    default: return PLATFORM_SOCKET_OTHER;
    }
}

// Records the failure kind of a negative system answer and passes it on.
static int Answer(int result)
{
    // A success resets the kind to OK, so it must be read before the thread's next socket call.
    gLastError = result < 0 ? MapErrno(errno) : PLATFORM_SOCKET_OK;
    return result < 0 ? -1 : result;
}

static bool MakeNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    // The flags are read first and O_NONBLOCK added, since F_SETFL replaces the whole set.
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

PlatformSocket PlatformSocketOpen(int kind)
{
    int fd = -1;
    if (kind == PLATFORM_SOCKET_STREAM)
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    else if (kind == PLATFORM_SOCKET_DATAGRAM)
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    else if (kind == PLATFORM_SOCKET_ICMP)
    {
        // The unprivileged ping socket where the system admits the process,
        // else a raw one where it may have those (its messages then carry the
        // IPv4 header on receipt).
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0) fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    }
    else
    {
        gLastError = PLATFORM_SOCKET_OTHER;
        return PLATFORM_SOCKET_NONE;
    }
    // Counted before the switch to non-blocking mode, so a socket closed again below still counts
    // as a use.
    if (fd >= 0) gSocketUses.fetch_add(1, std::memory_order_relaxed);
    if (fd < 0)
    {
        gLastError = MapErrno(errno);
        return PLATFORM_SOCKET_NONE;
    }
    if (!MakeNonBlocking(fd))
    {
        // The error is mapped before close, which may change errno.
        gLastError = MapErrno(errno);
        close(fd);
        return PLATFORM_SOCKET_NONE;
    }
    gLastError = PLATFORM_SOCKET_OK;
    return fd;
}

void PlatformSocketClose(PlatformSocket s)
{
    // PLATFORM_SOCKET_NONE is -1, so closing a socket that never opened does nothing.
    if (s >= 0) close(s);
}

int PlatformSocketShutdown(PlatformSocket s, int how)
{
    const int mode = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    return Answer(shutdown(s, mode));
}

int PlatformSocketSetBroadcast(PlatformSocket s, bool on)
{
    const int value = on ? 1 : 0;
    return Answer(setsockopt(s, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)));
}

int PlatformSocketSetReuseAddress(PlatformSocket s, bool on)
{
    const int value = on ? 1 : 0;
    return Answer(setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &value, sizeof(value)));
}

int PlatformSocketSetTtl(PlatformSocket s, int ttl)
{
    return Answer(setsockopt(s, IPPROTO_IP, IP_TTL, &ttl, sizeof(ttl)));
}

int PlatformSocketBind(PlatformSocket s, const void *address, int length)
{
    return Answer(bind(s, (const sockaddr *)address, (socklen_t)length));
}

int PlatformSocketConnect(PlatformSocket s, const void *address, int length)
{
    return Answer(connect(s, (const sockaddr *)address, (socklen_t)length));
}

int PlatformSocketListen(PlatformSocket s, int backlog)
{
    return Answer(listen(s, backlog));
}

PlatformSocket PlatformSocketAccept(PlatformSocket s, void *address, int *length)
{
    socklen_t size = length != nullptr ? (socklen_t)*length : 0;
    // On Linux an accepted socket doesn't inherit the listener's non-blocking mode, so it is
    // requested here.
    const int fd = accept4(s, (sockaddr *)address, address != nullptr ? &size : nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
    {
        gLastError = MapErrno(errno);
        return PLATFORM_SOCKET_NONE;
    }
    gSocketUses.fetch_add(1, std::memory_order_relaxed);
    if (length != nullptr) *length = (int)size;
    gLastError = PLATFORM_SOCKET_OK;
    return fd;
}

int PlatformSocketSend(PlatformSocket s, const void *data, int length, const void *to, int toLength)
{
    // A negative length would turn into a huge size_t.
    if (length < 0) length = 0;
    if (to != nullptr)
        return Answer((int)sendto(s, data, (size_t)length, MSG_NOSIGNAL, (const sockaddr *)to, (socklen_t)toLength));
    // With MSG_NOSIGNAL, sending to a closed peer fails with EPIPE, reported as
    // PLATFORM_SOCKET_RESET, instead of raising SIGPIPE, which ends the process by default.
    return Answer((int)send(s, data, (size_t)length, MSG_NOSIGNAL));
}

int PlatformSocketReceive(PlatformSocket s, void *buffer, int size, void *from, int *fromLength)
{
    if (size < 0) size = 0;
    if (from != nullptr && fromLength != nullptr)
    {
        socklen_t n = (socklen_t)*fromLength;
        const int result = Answer((int)recvfrom(s, buffer, (size_t)size, 0, (sockaddr *)from, &n));
        // fromLength goes in as the buffer's capacity and comes out as the address size; on
        // failure it keeps its value.
        if (result >= 0) *fromLength = (int)n;
        return result;
    }
    return Answer((int)recv(s, buffer, (size_t)size, 0));
}

int PlatformSocketName(PlatformSocket s, void *address, int *length)
{
    socklen_t n = (socklen_t)*length;
    const int result = Answer(getsockname(s, (sockaddr *)address, &n));
    if (result == 0) *length = (int)n;
    return result;
}

int PlatformSocketPeerName(PlatformSocket s, void *address, int *length)
{
    socklen_t n = (socklen_t)*length;
    const int result = Answer(getpeername(s, (sockaddr *)address, &n));
    if (result == 0) *length = (int)n;
    return result;
}

int PlatformSocketPoll(PlatformSocket s, bool *writable, bool *failed)
{
    pollfd p = {s, POLLOUT, 0};
    // With a timeout of 0 this returns at once: 1 when an event is there, 0 when none is, leaving
    // both flags false.
    const int result = Answer(poll(&p, 1, 0));
    *writable = result > 0 && (p.revents & POLLOUT) != 0;
    *failed = result > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    if (*failed)
    {
        // A refused connect reports the error and the hang-up together with
        // writability; the pending error decides.
        int error = 0;
        socklen_t n = sizeof(error);
        // Reading SO_ERROR also clears it. After a refused connect, POLLOUT and POLLERR arrive
        // together and the nonzero error turns writable off while failed stays true; a hang-up
        // without an error leaves writable as polled.
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &n) == 0 && error != 0) *writable = false;
    }
    return result;
}

PlatformSocketError PlatformSocketLastError()
{
    return gLastError;
}

bool PlatformResolveHost(const char *name, uint32_t *address)
{
    // Counted before the lookup, so failed lookups count too.
    gSocketUses.fetch_add(1, std::memory_order_relaxed);
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    addrinfo *list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || list == nullptr) return false;
    // The AF_INET hint limits the results to IPv4, which makes this cast valid; the address is
    // copied out before the list is freed.
    const sockaddr_in *in = (const sockaddr_in *)list->ai_addr;
    *address = ntohl(in->sin_addr.s_addr);
    freeaddrinfo(list);
    return true;
}

int PlatformSocketUses()
{
    return gSocketUses.load(std::memory_order_relaxed);
}

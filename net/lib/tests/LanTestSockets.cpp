#include "LanTestSockets.h"

#include "net/lib/NetAddress.h"
#include "platform/Socket.h"
#include "platform/Thread.h"

#include <cstdio>
#include <cstring>

LanRecord LanTestRecord(const char *gameId, const char *name, const char *text, const char *transport, int lifetime,
                        uint32_t id)
{
    LanRecord r;
    std::memset(&r, 0, sizeof(r));
    std::memcpy(r.Magic, "gZJ", 3);
    r.Lifetime = (uint8_t)lifetime;
    // High byte first: id 7 becomes 0, 0, 0, 7.
    for (int i = 0; i < 4; i++) r.AnnouncementId[i] = (uint8_t)(id >> (24 - 8 * i));
    std::snprintf(r.GameId, sizeof(r.GameId), "%s", gameId);
    std::snprintf(r.Name, sizeof(r.Name), "%s", name);
    std::snprintf(r.Text, sizeof(r.Text), "%s", text);
    std::snprintf(r.Transport, sizeof(r.Transport), "%s", transport);
    return r;
}

LanTestListener::~LanTestListener()
{
    PlatformSocketClose(Handle);
}

bool LanTestListener::Open()
{
    Handle = PlatformSocketOpen(PLATFORM_SOCKET_DATAGRAM);
    if (Handle == PLATFORM_SOCKET_NONE) return false;
    // Set before the bind, because directories hold the same address and port.
    PlatformSocketSetReuseAddress(Handle, true);
    const PlatformSocketAddress a = SocketAddressMake(0x7FFFFFFFu, LAN_PORT);
    return PlatformSocketBind(Handle, &a, sizeof(a)) == 0;
}

bool LanTestListener::WaitFor(LanTestDatagram *out, int milliseconds,
                              const std::function<bool(const LanTestDatagram &)> &accept)
{
    const uint32_t start = PlatformMilliseconds();
    uint8_t buffer[1024];
    // The unsigned difference stays right when the millisecond counter wraps round to 0.
    while ((int)(PlatformMilliseconds() - start) < milliseconds)
    {
        PlatformSocketAddress from;
        int fromLength = sizeof(from);
        const int n = PlatformSocketReceive(Handle, buffer, sizeof(buffer), &from, &fromLength);
        if (n < 0)
        {
            PlatformSleep(5);
            continue;
        }
        LanTestDatagram g;
        std::memset(&g, 0, sizeof(g));
        // A short datagram leaves the rest of the record zero and a long one is cut, while Length
        // keeps the size received.
        std::memcpy(&g.Record, buffer, (size_t)(n < (int)sizeof(g.Record) ? n : (int)sizeof(g.Record)));
        // Ends the game id whatever was sent, so accept can compare it as a C string.
        g.Record.GameId[sizeof(g.Record.GameId) - 1] = 0;
        g.Length = n;
        g.From = SocketAddressHost(from);
        g.FromPort = SocketAddressPort(from);
        if (accept(g))
        {
            *out = g;
            return true;
        }
    }
    return false;
}

LanTestSender::~LanTestSender()
{
    PlatformSocketClose(Handle);
}

bool LanTestSender::Open(uint32_t address)
{
    Handle = PlatformSocketOpen(PLATFORM_SOCKET_DATAGRAM);
    if (Handle == PLATFORM_SOCKET_NONE) return false;
    PlatformSocketSetBroadcast(Handle, true);
    // Port 0 lets the system choose a free one, so the sender does not share LAN_PORT.
    const PlatformSocketAddress a = SocketAddressMake(address, 0);
    return PlatformSocketBind(Handle, &a, sizeof(a)) == 0;
}

bool LanTestSender::Send(const LanRecord &record)
{
    return SendBytes(&record, (int)sizeof(record));
}

bool LanTestSender::SendBytes(const void *bytes, int length)
{
    const PlatformSocketAddress to = SocketAddressMake(0x7FFFFFFFu, LAN_PORT);
    return PlatformSocketSend(Handle, bytes, length, &to, sizeof(to)) == length;
}

/*
 * Gives the transport tests their hand-driven datagram socket, their wait loops and their byte
 * helpers. DatagramPeerReceive and WaitForStatus try first, then compare the elapsed time with the
 * limit, then run a service pass and sleep a millisecond before the next try, so the transports
 * make progress on the test's own thread. ReceiveFor does no pumping of its own and leans on the
 * transport's Receive. DatagramPeerDrain repeats short DatagramPeerReceive waits until its time is
 * up.
 */
#include "DatagramPeer.h"

#include "net/lib/NetAddress.h"
#include "net/lib/SrpTransport.h"
#include "net/lib/TcpTransport.h"
#include "net/lib/UdpTransport.h"
#include "platform/Thread.h"

#include <cstring>

bool DatagramPeerOpen(DatagramPeer *peer, uint32_t host, uint16_t port)
{
    peer->Socket = PlatformSocketOpen(PLATFORM_SOCKET_DATAGRAM);
    if (peer->Socket == PLATFORM_SOCKET_NONE) return false;
    const PlatformSocketAddress a = SocketAddressMake(host, port);
    if (PlatformSocketBind(peer->Socket, &a, sizeof(a)) != 0) return false;
    // The name is read back because port 0 lets the system choose; peer->Port then holds the real
    // number.
    int n = sizeof(peer->Address);
    PlatformSocketName(peer->Socket, &peer->Address, &n);
    peer->Port = SocketAddressPort(peer->Address);
    return true;
}

void DatagramPeerClose(DatagramPeer *peer)
{
    PlatformSocketClose(peer->Socket);
    peer->Socket = PLATFORM_SOCKET_NONE;
}

bool DatagramPeerSend(DatagramPeer *peer, uint16_t toPort, const std::vector<uint8_t> &bytes)
{
    const PlatformSocketAddress to = SocketAddressMake(0x7F000001u, toPort);
    return PlatformSocketSend(peer->Socket, bytes.data(), (int)bytes.size(), &to, sizeof(to)) == (int)bytes.size();
}

bool DatagramPeerReceive(DatagramPeer *peer, std::vector<uint8_t> *bytes, int timeoutMs,
                         const std::vector<CommTransport *> &pump)
{
    const uint32_t start = PlatformMilliseconds();
    for (;;)
    {
        uint8_t buffer[2048];
        int n = sizeof(peer->LastFrom);
        // The read comes before the time check, so a timeout of 0 still tries once. A result of 0
        // is an empty datagram and counts as received.
        const int got = PlatformSocketReceive(peer->Socket, buffer, sizeof(buffer), &peer->LastFrom, &n);
        if (got >= 0)
        {
            bytes->assign(buffer, buffer + got);
            return true;
        }
        // Unsigned subtraction keeps the elapsed time right when the counter wraps: from
        // 0xFFFFFFFE to 3 is 5 ms.
        if ((int)(PlatformMilliseconds() - start) > timeoutMs) return false;
        PumpTransports(pump);
        PlatformSleep(1);
    }
}

std::vector<std::vector<uint8_t>> DatagramPeerDrain(DatagramPeer *peer, int ms, const std::vector<CommTransport *> &pump)
{
    std::vector<std::vector<uint8_t>> all;
    std::vector<uint8_t> d;
    const uint32_t start = PlatformMilliseconds();
    // Short waits of 2 ms let the loop recheck its own limit often; it can overrun ms by about one
    // such wait.
    while ((int)(PlatformMilliseconds() - start) < ms)
        if (DatagramPeerReceive(peer, &d, 2, pump)) all.push_back(d);
    return all;
}

std::vector<std::string> ReceiveFor(CommTransport *transport, int ms)
{
    std::vector<std::string> all;
    const uint32_t start = PlatformMilliseconds();
    while ((int)(PlatformMilliseconds() - start) < ms)
    {
        char buffer[2048];
        // Zero-length packets count as received. The sleep is taken after an empty read, so a
        // burst is drained without pauses.
        const int got = transport->Ops.Receive(transport, buffer, sizeof(buffer), nullptr);
        if (got >= 0)
            all.push_back(std::string(buffer, (size_t)got));
        else
            PlatformSleep(1);
    }
    return all;
}

uint16_t FreeLoopbackPort(int type, int n)
{
    for (int attempt = 0; attempt < 50; attempt++)
    {
        PlatformSocket first = PlatformSocketOpen(type);
        PlatformSocketAddress a = SocketAddressMake(0x7F000001u, 0);
        PlatformSocketBind(first, &a, sizeof(a));
        int len = sizeof(a);
        PlatformSocketName(first, &a, &len);
        const uint16_t port = SocketAddressPort(a);
        // The bound keeps port + i inside 16 bits. The first socket stays open while the following
        // ports are tried, and the whole run is released before returning, so the caller should
        // bind it soon.
        bool free = port != 0 && port < 65535 - n;
        std::vector<PlatformSocket> more;
        for (int i = 1; i < n && free; i++)
        {
            PlatformSocket s = PlatformSocketOpen(type);
            const PlatformSocketAddress b = SocketAddressMake(0, (uint16_t)(port + i));
            free = PlatformSocketBind(s, &b, sizeof(b)) == 0;
            more.push_back(s);
        }
        PlatformSocketClose(first);
        for (PlatformSocket s : more) PlatformSocketClose(s);
        if (free) return port;
    }
    return 0;
}

void PumpTransports(const std::vector<CommTransport *> &pump)
{
    for (CommTransport *t : pump)
    {
        // The name decides the cast, so it must match exactly, the trailing space of "UDP "
        // included; an unknown kind is passed over.
        if (std::strcmp(t->KindName, "TCP") == 0)
            TcpService(static_cast<TcpTransport *>(t));
        else if (std::strcmp(t->KindName, "SRP") == 0)
            SrpService(static_cast<SrpTransport *>(t));
        else if (std::strcmp(t->KindName, "UDP ") == 0)
            UdpServiceAll();
    }
}

bool WaitForStatus(const std::vector<CommTransport *> &transports, int status, int timeoutMs)
{
    const uint32_t start = PlatformMilliseconds();
    for (;;)
    {
        bool all = true;
        for (CommTransport *t : transports)
            if (t->Ops.Status(t) != status) all = false;
        if (all) return true;
        if ((int)(PlatformMilliseconds() - start) > timeoutMs) return false;
        PumpTransports(transports);
        PlatformSleep(1);
    }
}

void AppendU32(std::vector<uint8_t> *bytes, uint32_t value)
{
    for (int i = 0; i < 4; i++) bytes->push_back((uint8_t)(value >> (8 * i)));
}

uint32_t ReadU32(const std::vector<uint8_t> &bytes, int offset)
{
    // Past the end the result is all ones, which a genuine 0xFFFFFFFF word also gives, so check
    // the size when that matters.
    if (offset + 4 > (int)bytes.size()) return 0xFFFFFFFFu;
    return (uint32_t)bytes[offset] | (uint32_t)bytes[offset + 1] << 8 | (uint32_t)bytes[offset + 2] << 16 |
           (uint32_t)bytes[offset + 3] << 24;
}

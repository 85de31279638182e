#pragma once
// The far end of the datagram transport tests: a plain datagram socket on a
// loopback address that the test drives by hand, sending exactly the bytes
// it wants and reading what the transport put on the wire. Waits pump the
// transports under test (their empty Peek runs a service pass), so nothing
// needs the idle thread.
#include "net/lib/CommTransport.h"
#include "platform/Socket.h"

#include <cstdint>
#include <string>
#include <vector>

struct DatagramPeer
{
    PlatformSocket Socket = PLATFORM_SOCKET_NONE;
    PlatformSocketAddress Address{};  // where it is bound
    uint16_t Port = 0;
    PlatformSocketAddress LastFrom{}; // sender of the last datagram read
};

// Binds to the host (host order, e.g. 0x7F000001) at the port, 0 for any free one.
bool DatagramPeerOpen(DatagramPeer *peer, uint32_t host, uint16_t port);
void DatagramPeerClose(DatagramPeer *peer);
bool DatagramPeerSend(DatagramPeer *peer, uint16_t toPort, const std::vector<uint8_t> &bytes);
// Waits up to timeoutMs for one datagram, pumping the transports meanwhile;
// false when none came.
bool DatagramPeerReceive(DatagramPeer *peer, std::vector<uint8_t> *bytes, int timeoutMs,
                         const std::vector<CommTransport *> &pump);
// Every datagram the peer is sent within the time, pumping the transports.
std::vector<std::vector<uint8_t>> DatagramPeerDrain(DatagramPeer *peer, int ms, const std::vector<CommTransport *> &pump);
// Every packet the transport delivers within the time, in order.
std::vector<std::string> ReceiveFor(CommTransport *transport, int ms);
// A free loopback port (n consecutive free ports when n > 1: the first).
uint16_t FreeLoopbackPort(int type, int n);
// One service pass of each transport (the shared one for the windowed kind).
void PumpTransports(const std::vector<CommTransport *> &pump);
// Pumps until every transport reports the status or timeoutMs passes; true when they do.
bool WaitForStatus(const std::vector<CommTransport *> &transports, int status, int timeoutMs);
// Little-endian 32-bit words for hand-made datagrams.
void AppendU32(std::vector<uint8_t> *bytes, uint32_t value);
uint32_t ReadU32(const std::vector<uint8_t> &bytes, int offset);

/*
 * Converts between a host-order address and port and the platform's IPv4 socket address, whose
 * bytes stand in network order. Shifting out single bytes gives the same result on little-endian
 * and big-endian machines.
 */
#include "server/LobbySocketAddress.h"

#include <cstring>

PlatformSocketAddress LobbySocketAddressMake(uint32_t address, uint16_t port)
{
    PlatformSocketAddress a;
    std::memset(&a, 0, sizeof(a));
    a.Family = 2;
    // High byte first: port 20992 is 0x5200 and is stored as 0x52, 0x00.
    const uint8_t portBytes[2] = {uint8_t(port >> 8), uint8_t(port)};
    std::memcpy(&a.Port, portBytes, 2); // network order
    a.Address[0] = uint8_t(address >> 24);
    a.Address[1] = uint8_t(address >> 16);
    a.Address[2] = uint8_t(address >> 8);
    a.Address[3] = uint8_t(address);
    return a;
}

uint32_t LobbySocketAddressHost(const PlatformSocketAddress &a)
{
    return (uint32_t(a.Address[0]) << 24) | (uint32_t(a.Address[1]) << 16) | (uint32_t(a.Address[2]) << 8) |
           uint32_t(a.Address[3]);
}

uint16_t LobbySocketAddressPort(const PlatformSocketAddress &a)
{
    uint8_t portBytes[2];
    std::memcpy(portBytes, &a.Port, 2);
    return uint16_t((portBytes[0] << 8) | portBytes[1]);
}

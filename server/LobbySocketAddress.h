#pragma once
// The platform's IPv4 socket address from and to a host-order address and port.
#include "platform/Socket.h"

#include <cstdint>

PlatformSocketAddress LobbySocketAddressMake(uint32_t address, uint16_t port);
uint32_t LobbySocketAddressHost(const PlatformSocketAddress &a);
uint16_t LobbySocketAddressPort(const PlatformSocketAddress &a);

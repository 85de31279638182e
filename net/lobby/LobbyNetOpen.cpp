#include "net/lobby/LobbyNetOpen.h"

#include "net/lib/NetLibrary.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetSocket.h"

static uint32_t gOwnLocalAddress;

static bool IsOpen()
{
    return NetControl(NET_TAG('o', 'p', 'e', 'n'), nullptr, 0) > 0;
}

bool NetOpenAndGetLocalAddress()
{
    if (IsOpen()) return true;
    NetSetAllocHook(NetAllocOpening);
    NetOpen("");
    // The address used towards a documentation address (192.0.2.1): no packet is sent.
    PlatformSocketAddress destination = {};
    destination.Family = NET_FAMILY_IPV4;
    destination.Address[0] = 192;
    destination.Address[1] = 0;
    destination.Address[2] = 2;
    destination.Address[3] = 1;
    PlatformSocketAddress local = {};
    if (LocalAddressFor(&local, sizeof(local), &destination, sizeof(destination)) != 0)
    {
        if (IsOpen()) NetClose();
        NetSetAllocHook(NetAllocDefault);
        return false;
    }
    gOwnLocalAddress = (uint32_t)local.Address[0] << 24 | (uint32_t)local.Address[1] << 16 |
                       (uint32_t)local.Address[2] << 8 | local.Address[3];
    NetSetAllocHook(NetAllocDefault);
    return true;
}

void NetCloseIfOpen()
{
    if (IsOpen()) NetClose();
}

uint32_t LobbyOwnLocalAddress()
{
    return gOwnLocalAddress;
}

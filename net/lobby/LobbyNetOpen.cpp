#include "net/lobby/LobbyNetOpen.h"

#include "net/lib/NetAddress.h"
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
    // A machine held to the loopback is its own LAN: 127.0.0.1, where its LAN lobby listens.
    if (NetLoopbackOnly() && IsOpen())
    {
        gOwnLocalAddress = 0x7F000001u;
        NetSetAllocHook(NetAllocDefault);
        return true;
    }
    // The address used towards a documentation address (192.0.2.1): no packet is sent.
    const PlatformSocketAddress destination = SocketAddressMake(0xC0000201u, 0);
    PlatformSocketAddress local = {};
    if (LocalAddressFor(&local, sizeof(local), &destination, sizeof(destination)) != 0)
    {
        if (IsOpen()) NetClose();
        NetSetAllocHook(NetAllocDefault);
        return false;
    }
    gOwnLocalAddress = SocketAddressHost(local);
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

/*
 * Checks three texts and builds an online race set-up from them. ApplyBootOnline passes the
 * environment's values, null where unset, to ReadBootOnline, which tests role, address and port in
 * turn and fills a local copy that reaches the caller in one assignment at the end.
 */
#include "shell/BootOnline.h"

#include "net/OnlinePeerLinks.h"
#include "net/lib/NetAddress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char kBootGameName[] = "AUTH boot race";

bool ReadBootOnline(const char *role, const char *hostAddress, const char *port, OnlinePeerSetup *setup)
{
    if (role == nullptr || setup == nullptr) return false;
    const bool host = std::strcmp(role, "host") == 0;
    if (!host && std::strcmp(role, "client") != 0) return false;
    PlatformSocketAddress address;
    if (ParseDottedAddress(&address, hostAddress != nullptr ? hostAddress : "127.0.0.1") != 0) return false;
    long gamePort = 0;
    if (port != nullptr)
    {
        char *end = nullptr;
        gamePort = std::strtol(port, &end, 10);
        // An empty text leaves end at port, and "80x" stops at the x, so both are refused. A null
        // port skips this block and GamePort stays 0.
        if (end == port || *end != 0 || gamePort < 1 || gamePort > 65535) return false;
    }
    OnlinePeerSetup s = {};
    s.Host = host;
    std::snprintf(s.HostAddress, sizeof(s.HostAddress), "$%08X", (unsigned)SocketAddressHost(address));
    s.ExpectedClients = host ? 1 : 0;
    s.GamePort = (unsigned)gamePort;
    std::snprintf(s.Auth, sizeof(s.Auth), "%s", kBootGameName);
    s.LobbyRace = false;
    *setup = s;
    return true;
}

bool ApplyBootOnline()
{
    return ReadBootOnline(std::getenv("VX_BOOT_ONLINE"), std::getenv("VX_BOOT_ONLINE_HOST"),
                          std::getenv("VX_BOOT_ONLINE_PORT"), &TheOnlinePeerSetup);
}

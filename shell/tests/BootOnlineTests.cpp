// The boot-to-race online race: the environment's role, host address and port
// become the network's set-up, and a booted host listens on slot 0.
#include "shell/BootOnline.h"

#include "net/OnlinePeerLinks.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetLibrary.h"
#include "net/peer/PeerMessages.h"
#include "net/peer/PeerSession.h"
#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace
{

TEST(BootOnline, TheRoleAddressAndPortBecomeTheSetUpAndBadOnesAreRefused)
{
    const struct
    {
        const char *Role, *Host, *Port;
        bool Read;
        bool IsHost;
        const char *Address;
        unsigned GamePort;
        int Expected;
    } cases[] = {
        {"host", nullptr, nullptr, true, true, "$7F000001", 0, 1},
        {"client", "10.0.0.5", "4000", true, false, "$0A000005", 4000, 0},
        {nullptr, nullptr, nullptr, false},
        {"guest", nullptr, nullptr, false},
        {"client", "10.0.0", nullptr, false},
        {"client", nullptr, "0", false},
        {"client", nullptr, "70000", false},
        {"client", nullptr, "40x", false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.Role != nullptr ? c.Role : "(none)") + " " + (c.Host ? c.Host : "") + " " +
                     (c.Port ? c.Port : ""));
        OnlinePeerSetup s = {};
        s.ExpectedClients = -7;  // untouched on a refusal
        EXPECT_EQ(ReadBootOnline(c.Role, c.Host, c.Port, &s), c.Read);
        if (!c.Read)
        {
            EXPECT_EQ(s.ExpectedClients, -7);
            continue;
        }
        EXPECT_EQ(s.Host, c.IsHost);
        EXPECT_STREQ(s.HostAddress, c.Address);
        EXPECT_EQ(s.GamePort, c.GamePort);
        EXPECT_EQ(s.ExpectedClients, c.Expected);
        EXPECT_NE(s.Auth[0], 0) << "the connections carry a game name";
        EXPECT_FALSE(s.LobbyRace);
    }
}

// A booted host opens slot 0 for any address: after its first update the
// slot holds a listening connection and the game port is taken.
TEST(BootOnline, ABootedHostListensOnSlotZero)
{
    // The process id spreads the port over 20000 to 39999, so test processes running at once
    // seldom meet on one port. Process 1000 gives 13000 % 20000 = 13000, hence port 33000.
    const unsigned port = 20000 + (unsigned)((getpid() * 13) % 20000);
    const std::string portText = std::to_string(port);
    ASSERT_TRUE(ReadBootOnline("host", nullptr, portText.c_str(), &TheOnlinePeerSetup));
    ASSERT_TRUE(OnlinePeerOpen());
    EXPECT_EQ(ThePeerHost.Slots[0].State, 1) << "listen wanted";
    // Opening only marks the slot as wanting to listen; the update creates the connection and
    // moves the state from 1 to 2.
    PeerUpdate();
    EXPECT_EQ(ThePeerHost.Slots[0].State, 2);
    EXPECT_NE(ThePeerHost.Slots[0].Connection, nullptr);
    for (int slot = 1; slot < PEER_HOST_CLIENTS; slot++) EXPECT_EQ(ThePeerHost.Slots[slot].State, 0) << slot;
    // A second datagram socket must fail to bind the same port, which proves that the port is
    // really taken and not just recorded in the slot.
    PlatformSocket probe = PlatformSocketOpen(PLATFORM_SOCKET_DATAGRAM);
    ASSERT_NE(probe, PLATFORM_SOCKET_NONE);
    const PlatformSocketAddress local = SocketAddressMake(0, (uint16_t)port);
    EXPECT_NE(PlatformSocketBind(probe, &local, sizeof(local)), 0) << "the host holds the game port";
    PlatformSocketClose(probe);
    EXPECT_FALSE(OnlinePeerOpen()) << "the session is open already";
    // The session and its set-up are globals, so both are put back for the tests that follow in
    // this process.
    PeerShutdown();
    NetClose();
    TheOnlinePeerSetup = OnlinePeerSetup{};
}

} // namespace

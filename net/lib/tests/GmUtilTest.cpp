/*
 * Checks how a connection is set up: the connect text is built from address, port and name, GmUtil
 * starts one transport per kind asked for, and polling picks one that is online, destroys the rest
 * and lets a GameLink be made on it. Tests with ScriptedKinds put ScriptedCreate into the global
 * kind table and look at the calls the transports received; those that need a live pair open real
 * datagram sockets on the loopback address and pump them by hand. The utility owns the chosen
 * transport, so links are destroyed first and utilities after.
 */
#include "DatagramPeer.h"
#include "MemoryTape.h"
#include "ScriptedTransport.h"

#include "net/lib/GmUtil.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetRecordLinks.h"
#include "net/lib/NetSocket.h"
#include "net/lib/UdpConnectionName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// A '#' and 16 hex digits, 17 characters, which is why the name buffers below have 18.
static const char kName[] = "#0123456789abcdef";

// Every kind made by the scripted constructor, in entry order.
struct ScriptedKinds
{
    ScriptedKinds()
    {
        // The kind table is global, so the destructor has to put the real constructors back: the
        // loopback tests depend on them.
        for (GmUtilCreateKind &k : gGmUtilKinds) k = ScriptedCreate;
    }
    ~ScriptedKinds()
    {
        GmUtilResetKinds();
        ScriptedReset();
    }
};

TEST(GmUtil, TheConnectTextIsTheDottedAddressThePortTwiceAndTheConnectionName)
{
    struct Case
    {
        const char *Address;
        unsigned Port;
        const char *Name;
        const char *Text;  // null: refused
    };
    const Case cases[] = {
        {"$0a000001", 3658, kName, "10.0.0.1:3658:3658#0123456789abcdef"},
        {"$7F000001", 4000, "#FEDCBA9876543210", "127.0.0.1:4000:4000#FEDCBA9876543210"},
        {"$00000000", 3658, kName, "0.0.0.0:3658:3658#0123456789abcdef"},
        {"10.0.0.1", 3658, kName, nullptr},
        {"$0a00001", 3658, kName, nullptr},
        {"$0a0000011", 3658, kName, nullptr},
        {"$0a00000g", 3658, kName, nullptr},
        {nullptr, 3658, kName, nullptr},
        {"$0a000001", 3658, nullptr, nullptr},
        {"$0a000001", 3658, "", nullptr},
        {"$0a000001", 3658, "#0123", nullptr},
        {"$0a000001", 3658, "0123456789abcdef0", nullptr},
        {"$0a000001", 0, kName, nullptr},
        {"$0a000001", 70000, kName, nullptr},
    };
    // The refused rows cover an address without '$', with seven or nine digits, with a non-hex
    // digit or null, a name that is null, empty, short or lacks its '#', and a port of 0 or above
    // 65535. The name without '#' has the right 17 characters, so the length alone cannot refuse
    // it.
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.Address != nullptr ? c.Address : "(null)") + " " + std::to_string(c.Port) + " " +
                     (c.Name != nullptr ? c.Name : "(null)"));
        // The buffer starts out as "stale" so that a refusal is seen to empty it and not merely to
        // leave it alone.
        char text[GMUTIL_TEXT] = "stale";
        EXPECT_EQ(NetConnectText(text, sizeof(text), c.Address, c.Port, c.Name), c.Text != nullptr);
        EXPECT_STREQ(text, c.Text != nullptr ? c.Text : "");
    }
}

TEST(GmUtil, TheGamesConnectionsCarryTheNameAndRefuseToGoWithoutOne)
{
    ScriptedKinds kinds;
    GmUtil *client = nullptr;
    ASSERT_TRUE(NetConnectToHost("$0a000001", 3658, kName, &client));
    GmUtil *slot = NetOpenConnection("$0a000002", 3658, true, kName);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(ScriptedMade().size(), 2u);
    // Client: UDP only, connect, packet width 114, out depth 16; host slot: listen, out depth 32.
    EXPECT_EQ(ScriptedMade()[0]->Calls, std::vector<std::string>{"connect 10.0.0.1:3658:3658#0123456789abcdef"});
    EXPECT_EQ(ScriptedMade()[0]->CreatePacketSize, 114);
    EXPECT_EQ(ScriptedMade()[0]->CreateIn, 32);
    EXPECT_EQ(ScriptedMade()[0]->CreateOut, 16);
    EXPECT_EQ(ScriptedMade()[1]->Calls, std::vector<std::string>{"listen 10.0.0.2:3658:3658#0123456789abcdef"});
    EXPECT_EQ(ScriptedMade()[1]->CreateOut, 32);
    EXPECT_EQ(client->Flags, (uint32_t)GMUTIL_UDP);
    EXPECT_EQ(slot->Flags, (uint32_t)GMUTIL_UDP);
    // A nameless connection would take any sender: none is made.
    GmUtil *none = reinterpret_cast<GmUtil *>(1);
    // The pointer started as 1, so null shows that a refused call clears the caller's variable.
    // The name tried next has the right length and its '#', but letters outside hex.
    EXPECT_FALSE(NetConnectToHost("$0a000001", 3658, nullptr, &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(NetOpenConnection("$0a000001", 3658, false, "#notahexname00000"), nullptr);
    EXPECT_EQ(ScriptedMade().size(), 2u);
    GmUtilDestroy(client);
    GmUtilDestroy(slot);
    EXPECT_TRUE(ScriptedDestroyed(ScriptedMade()[0]));
    EXPECT_TRUE(ScriptedDestroyed(ScriptedMade()[1]));
}

// A caller whose peer is this machine calls from any free port (local port 0
// in its connect text): the game port there is the listener's. Towards
// another machine, and for a listener, the port stays written twice.
TEST(GmUtil, ACallerTowardsThisMachineLeavesTheGamePortToTheListener)
{
    ScriptedKinds kinds;
    char own[10];
    // '$' and eight digits fill 9 of the 10 bytes, and the terminator takes the last; %08x keeps
    // leading zeros, which the address form needs.
    std::snprintf(own, sizeof(own), "$%08x", (unsigned)LocalAddress());
    const std::string ownDotted = DottedAddressText(LocalAddress());
    struct Case
    {
        const char *Address;
        bool Listen;
        std::string Call;
    };
    const Case cases[] = {
        {"$7f000001", false, "connect 127.0.0.1:0:3658#0123456789abcdef"},
        {"$7f000009", false, "connect 127.0.0.9:0:3658#0123456789abcdef"},
        {own, false, "connect " + ownDotted + ":0:3658#0123456789abcdef"},
        {"$0a000001", false, "connect 10.0.0.1:3658:3658#0123456789abcdef"},
        {"$7f000001", true, "listen 127.0.0.1:3658:3658#0123456789abcdef"},
    };
    ASSERT_NE(LocalAddress(), 0x0a000001u) << "the remote case would name this machine";
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.Address) + (c.Listen ? " listen" : " connect"));
        ScriptedReset();
        GmUtil *g = nullptr;
        if (c.Listen)
            g = NetOpenConnection(c.Address, 3658, true, kName);
        else
            ASSERT_TRUE(NetConnectToHost(c.Address, 3658, kName, &g));
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(ScriptedMade().size(), 1u);
        EXPECT_EQ(ScriptedMade()[0]->Calls, std::vector<std::string>{c.Call});
        GmUtilDestroy(g);
    }
}

TEST(GmUtil, StartNeedsAModeAndAKindAndControlsSetTheTransportsShape)
{
    ScriptedKinds kinds;
    GmUtil *g = GmUtilCreate();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->PacketWidth, 254);
    // These flags lack a part: 0x100 and 0x200 name a kind but no mode, 0x001 and 0x003 have mode
    // bits but no kind, 0x0F0 has neither. The start fails before a transport is made.
    for (uint32_t flags : {0x100u, 0x200u, 0x001u, 0x003u, 0x0F0u})
        EXPECT_EQ(GmUtilStart(g, flags, "1.2.3.4:5:5"), -1) << flags;
    EXPECT_TRUE(ScriptedMade().empty());
    GmUtilControl(g, NET_TAG('m', 'w', 'i', 'd'), 512);
    EXPECT_EQ(g->PacketWidth, 526);
    // The width of 512 was stored as 526, and asking for 600 afterwards leaves it at 526. The
    // unknown tag further down changes none of the fields checked.
    GmUtilControl(g, NET_TAG('m', 'w', 'i', 'd'), 600);
    EXPECT_EQ(g->PacketWidth, 526);
    GmUtilControl(g, NET_TAG('m', 'i', 'n', 'p'), 8);
    GmUtilControl(g, NET_TAG('m', 'o', 'u', 't'), 4);
    GmUtilControl(g, NET_TAG('a', 'd', 'v', 'f'), 77);
    GmUtilControl(g, NET_TAG('x', 'x', 'x', 'x'), 99);
    EXPECT_EQ(g->InDepth, 8);
    EXPECT_EQ(g->OutDepth, 4);
    EXPECT_EQ(g->AnnounceValue, 77u);
    EXPECT_EQ(g->PacketWidth, 526);
    ASSERT_EQ(GmUtilStart(g, 0xF01, "1.2.3.4:5:5"), 0);
    // The mode in the low bits is split off from the kinds: 0xF01 leaves 0xF00 in Flags, and
    // ConnectMode is 0 for listening.
    EXPECT_EQ(g->Flags, 0xF00u);
    EXPECT_EQ(g->ConnectMode, 0);
    ASSERT_EQ(ScriptedMade().size(), 4u);
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(ScriptedMade()[i]->CreatePacketSize, 526);
        EXPECT_EQ(ScriptedMade()[i]->CreateIn, 8);
        EXPECT_EQ(ScriptedMade()[i]->CreateOut, 4);
        EXPECT_EQ(ScriptedMade()[i]->Calls, std::vector<std::string>{"listen 1.2.3.4:5:5"});
        // The grace delay is for entry 2 when it starts beside other kinds; started alone with
        // 0x202 below, it has nothing to wait for and gets 0.
        EXPECT_EQ(g->Entries[i].GraceDelay, i == 2 ? 5000u : 0u);
    }
    // A new start destroys what the last one made.
    ASSERT_EQ(GmUtilStart(g, 0x202, "1.2.3.4:5:5"), 0);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(ScriptedDestroyed(ScriptedMade()[i]));
    EXPECT_EQ(g->Entries[2].GraceDelay, 0u);
    EXPECT_EQ(ScriptedMade()[4]->Calls, std::vector<std::string>{"connect 1.2.3.4:5:5"});
    GmUtilDestroy(g);
}

TEST(GmUtil, AStreamIsTakenAfterFiveSecondsOnlineUnlessTheDatagramKindComesUpFirst)
{
    struct Case
    {
        int UdpUpAt;       // -1: never; times after the start
        uint32_t TakenAt;
        int Entry;
    };
    const uint32_t start = 100000;
    // The stream is online from the start and can be taken at 5000. The datagram kind at 2000
    // beats it; at 6000 it is too late, as the loop has already stopped at 5000.
    const Case cases[] = {{-1, 5000, 2}, {2000, 2000, 0}, {6000, 5000, 2}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.UdpUpAt);
        ScriptedKinds kinds;
        GmUtil *g = GmUtilCreate();
        ASSERT_EQ(GmUtilStart(g, 0x302, "10.0.0.1:3658:3658"), 0);
        ASSERT_EQ(ScriptedMade().size(), 2u);
        // Kinds are made in entry order, so with 0x302 the first transport belongs to entry 0 and
        // the second to entry 2.
        ScriptedTransport *udp = ScriptedMade()[0];
        ScriptedTransport *tcp = ScriptedMade()[1];
        udp->StatusValue = COMM_STATUS_PENDING;
        tcp->StatusValue = COMM_STATUS_ONLINE;
        CommTransport *chosen = nullptr;
        uint32_t at = 0;
        for (uint32_t t = 0; t <= 7000 && chosen == nullptr; t += 500)
        {
            udp->Clock = tcp->Clock = start + t;
            if (c.UdpUpAt >= 0 && t >= (uint32_t)c.UdpUpAt) udp->StatusValue = COMM_STATUS_ONLINE;
            chosen = GmUtilPoll(g);
            at = t;
        }
        EXPECT_EQ(at, c.TakenAt);
        EXPECT_EQ(chosen, g->Entries[c.Entry].Transport);
        ScriptedTransport *other = c.Entry == 0 ? tcp : udp;
        EXPECT_TRUE(ScriptedDestroyed(other));
        EXPECT_FALSE(ScriptedDestroyed(static_cast<ScriptedTransport *>(chosen)));
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(g->Entries[i].Transport != nullptr, i == c.Entry) << i;
        GmUtilDestroy(g);
        EXPECT_TRUE(ScriptedDestroyed(static_cast<ScriptedTransport *>(chosen)));
    }
}

TEST(GmUtil, APollThatChoosesTheFirstEntryKeepsItAndDropsTheRest)
{
    ScriptedKinds kinds;
    GmUtil *g = GmUtilCreate();
    ASSERT_EQ(GmUtilStart(g, 0xF02, "10.0.0.1:3658:3658"), 0);
    // With four kinds online at once the lowest entry wins, having no grace delay, and its two
    // addresses are copied into the utility.
    for (ScriptedTransport *t : ScriptedMade()) t->StatusValue = COMM_STATUS_ONLINE;
    ScriptedMade()[0]->LocalAddress = 0x0A000002u;
    ScriptedMade()[0]->PeerAddress = 0x0A000001u;
    CommTransport *chosen = GmUtilPoll(g);
    ASSERT_EQ(chosen, ScriptedMade()[0]);
    EXPECT_EQ(g->LocalAddress, 0x0A000002u);
    EXPECT_EQ(g->PeerAddress, 0x0A000001u);
    EXPECT_FALSE(ScriptedDestroyed(ScriptedMade()[0]));
    for (int i = 1; i < 4; i++) EXPECT_TRUE(ScriptedDestroyed(ScriptedMade()[i]));
    // The chosen one stays in its entry until the utility goes.
    EXPECT_EQ(GmUtilPoll(g), chosen);
    GmUtilDestroy(g);
    EXPECT_TRUE(ScriptedDestroyed(ScriptedMade()[0]));
}

// Polls both connections, pumping the shared datagram service, until both have links.
static bool WaitForLinks(GmUtil *a, GmUtil *b, GameLink **la, GameLink **lb, int ms)
{
    const uint32_t end = NetTickCount() + (uint32_t)ms;
    while ((int32_t)(NetTickCount() - end) < 0)
    {
        std::vector<CommTransport *> pump;
        // The list is rebuilt on each pass because a poll may destroy transports that were not
        // chosen, and a list kept from before would then hold dead pointers.
        for (GmUtil *g : {a, b})
            for (const GmUtilEntry &e : g->Entries)
                if (e.Transport != nullptr) pump.push_back(e.Transport);
        PumpTransports(pump);
        // A side is polled until it has its link and then left alone, so a later poll cannot
        // overwrite the pointer.
        if (*la == nullptr) *la = NetPollConnection(a);
        if (*lb == nullptr) *lb = NetPollConnection(b);
        if (*la != nullptr && *lb != nullptr) return true;
    }
    return false;
}

static bool ReceiveWithin(GameLink *link, GmUtil *pumped, LinkMessageRecord *r, bool *reliable, int ms)
{
    const uint32_t end = NetTickCount() + (uint32_t)ms;
    while ((int32_t)(NetTickCount() - end) < 0)
    {
        // Entry 0 is the datagram kind, whose service pass is shared by the transports of that
        // kind, so pumping one side moves the other as well.
        PumpTransports({pumped->Entries[0].Transport});
        if (NetLinkReceive(link, r, reliable)) return true;
    }
    return false;
}

// A host slot and a client on this machine, paired over a free loopback port (the client's own
// port is the host's: taken, so the client binds any free one); callers check HasFatalFailure.
struct LoopbackPair
{
    GmUtil *Slot = nullptr;
    GmUtil *Client = nullptr;
    GameLink *HostLink = nullptr;
    GameLink *ClientLink = nullptr;

    void Open()
    {
        const uint16_t port = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 1);
        ASSERT_NE(port, 0);
        char name[18];
        // Both ends get the same name, made from the same 17 bytes; the string's terminator is not
        // counted in.
        UdpConnectionName(name, "AUTH of this game", 17);
        Slot = NetOpenConnection("$7f000001", port, true, name);
        ASSERT_NE(Slot, nullptr);
        ASSERT_TRUE(NetConnectToHost("$7f000001", port, name, &Client));
        ASSERT_TRUE(WaitForLinks(Slot, Client, &HostLink, &ClientLink, 5000));
    }
};

TEST(GmUtil, AHostSlotAndAClientOnOneMachinePairAndCarryMessagesBothWays)
{
    LoopbackPair pair;
    pair.Open();
    if (HasFatalFailure()) return;
    GmUtil *slot = pair.Slot, *client = pair.Client;
    GameLink *hostLink = pair.HostLink, *clientLink = pair.ClientLink;
    EXPECT_EQ(GameLinkStatus(clientLink)->Usable, 1);
    EXPECT_EQ(GameLinkStatus(hostLink)->Usable, 1);
    // (10 + 27) & ~3 = 36, the record's room; the two-byte answer gives (2 + 27) & ~3 = 28.
    EXPECT_EQ(NetLinkSend(clientLink, "hello host", 10, true), 36);
    LinkMessageRecord r;
    bool reliable = false;
    ASSERT_TRUE(ReceiveWithin(hostLink, slot, &r, &reliable, 5000));
    EXPECT_TRUE(reliable);
    EXPECT_EQ(std::string((const char *)r.Data, r.Head.Length), "hello host");
    EXPECT_EQ(NetLinkSend(hostLink, "hi", 2, false), 28);
    ASSERT_TRUE(ReceiveWithin(clientLink, client, &r, &reliable, 5000));
    EXPECT_FALSE(reliable);
    EXPECT_EQ(std::string((const char *)r.Data, r.Head.Length), "hi");
    // A disconnect message ends the host's side of the pair.
    LinkMessageRecord quit = {};
    quit.Head.Type = LINK_TYPE_DISCONNECT;
    GameLinkSend(clientLink, &quit, 1);
    // The sender's own side is what is checked: sending this type disconnects its transport, so
    // its status turns unusable without waiting for the host.
    EXPECT_EQ(GameLinkStatus(clientLink)->Usable, 0);
    // The links go first because they still use transports that the utilities own and destroy.
    GameLinkDestroy(clientLink);
    GameLinkDestroy(hostLink);
    GmUtilDestroy(client);
    GmUtilDestroy(slot);
}

// Tearing a live connection down is the transports' own business (a connected
// one says goodbye on its clock): none of it reaches the recording, which a
// played-back run, with no transports to tear down, could not follow.
TEST(GmUtil, TearingDownALiveConnectionLeavesTheRecordingAsItWas)
{
    MemoryTapeRecord();
    LoopbackPair pair;
    pair.Open();
    if (HasFatalFailure())
    {
        // The early way out resets the record links too, or the tape would stay in place for the
        // tests that follow.
        NetResetRecordLinks();
        return;
    }
    GameLinkDestroy(pair.ClientLink);
    GameLinkDestroy(pair.HostLink);
    // The count is taken with the links gone but the transports not yet torn down, so the
    // comparison covers the utilities' teardown alone.
    const size_t values = gMemoryTape.Values.size();
    GmUtilDestroy(pair.Client);
    GmUtilDestroy(pair.Slot);
    EXPECT_EQ(gMemoryTape.Values.size(), values);
    NetResetRecordLinks();
}

// The race's hand-over gives neither side of one machine the lead: the client
// may call before the host's slot listens. It must not sit on the game port,
// or the slot cannot bind it and the two never pair.
TEST(GmUtil, AClientOnTheHostsMachineThatCallsFirstPairsWithTheSlotThatListensAfter)
{
    const uint16_t port = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 1);
    ASSERT_NE(port, 0);
    char name[18];
    UdpConnectionName(name, "AUTH of this game", 17);
    GmUtil *client = nullptr;
    ASSERT_TRUE(NetConnectToHost("$7f000001", port, name, &client));
    // The client's first requests leave before the slot opens.
    PumpTransports({client->Entries[0].Transport});
    GmUtil *slot = NetOpenConnection("$7f000001", port, true, name);
    ASSERT_NE(slot, nullptr);
    GameLink *hostLink = nullptr;
    GameLink *clientLink = nullptr;
    EXPECT_TRUE(WaitForLinks(slot, client, &hostLink, &clientLink, 5000));
    // The client called from a port of its own; the game port is the slot's.
    ASSERT_NE(client->Entries[0].Transport, nullptr);
    const CommIpTransport *called = static_cast<const CommIpTransport *>(client->Entries[0].Transport);
    // Local port 0 in the connect text means any free port, so the transport must show the number
    // it was given: not 0 and not the game port.
    EXPECT_NE(called->LocalPort, 0);
    EXPECT_NE(called->LocalPort, port);
    EXPECT_EQ(called->PeerPort, port);
    // The wait above may fail without ending the test, so either link can be null here.
    if (hostLink != nullptr) GameLinkDestroy(hostLink);
    if (clientLink != nullptr) GameLinkDestroy(clientLink);
    GmUtilDestroy(client);
    GmUtilDestroy(slot);
}

TEST(GmUtil, APlayedBackConnectionStartsNoTransportAndPollsAsRecorded)
{
    ScriptedKinds kinds;
    MemoryTapeRecord();
    std::vector<bool> recorded;
    {
        GmUtil *c = nullptr;
        ASSERT_TRUE(NetConnectToHost("$0a000001", 3658, kName, &c));
        ASSERT_EQ(ScriptedMade().size(), 1u);
        ScriptedTransport *t = ScriptedMade()[0];
        t->StatusValue = COMM_STATUS_PENDING;
        GameLink *link = nullptr;
        for (int i = 0; i < 3 && link == nullptr; i++)
        {
            // Two polls find the transport pending and the third finds it online, so the recorded
            // answers are false, false, true.
            if (i == 2) t->StatusValue = COMM_STATUS_ONLINE;
            link = NetPollConnection(c);
            recorded.push_back(link != nullptr);
        }
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->Transport, t);
        GameLinkDestroy(link);
        GmUtilDestroy(c);
    }
    MemoryTapePlay();
    GmUtil *c = nullptr;
    ASSERT_TRUE(NetConnectToHost("$0a000001", 3658, kName, &c));
    // The scripted kinds are still in place, so a constructor called during playback would show up
    // as a second transport.
    EXPECT_EQ(ScriptedMade().size(), 1u);  // nothing new was made
    std::vector<bool> played;
    GameLink *link = nullptr;
    for (int i = 0; i < 3 && link == nullptr; i++)
    {
        link = NetPollConnection(c);
        played.push_back(link != nullptr);
    }
    EXPECT_EQ(played, recorded);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Transport, nullptr);
    // Equal counts show that playback asked for as many values as were recorded. The live run's
    // count includes its teardown, the played one does not yet, so tearing down must record
    // nothing.
    EXPECT_EQ(gMemoryTape.Read, gMemoryTape.Values.size());
    GameLinkDestroy(link);
    GmUtilDestroy(c);
    NetResetRecordLinks();
}

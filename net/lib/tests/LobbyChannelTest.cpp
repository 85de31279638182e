/*
 * Drives a LobbyChannel against a loopback peer and checks the bytes on the wire, the messages
 * delivered and the notices of link changes. The helpers step the peer and call the channel in
 * turn from one thread, with bounded loops so that a missing message fails the test instead of
 * hanging it. The playback tests swap gNetRecordLinks for functions that supply values and read
 * results, so the channel runs without a connection; the links must be reset before the network is
 * used again.
 */
#include "LoopbackPeer.h"

#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetRecordLinks.h"
#include "net/lib/NetSocket.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static const uint32_t kLoopback = 0x7F000001u;

// A channel connected plainly to a peer on loopback, its "connected" notice read.
struct ChannelLink
{
    LoopbackPeer Peer;
    LobbyChannel *Channel = nullptr;

    bool Open()
    {
        // No TLS context, so the peer reads and writes the channel's frames as they are.
        if (!PeerListen(&Peer, nullptr)) return false;
        Channel = LobbyChannelCreate();
        if (Channel == nullptr || LobbyChannelConnect(Channel, nullptr, kLoopback, Peer.Port) != 0) return false;
        if (!WaitFor(kLobbyConnected)) return false;
        // The channel can report its end connected before the peer has accepted, and a test that
        // writes from the peer at once needs Ready.
        for (int i = 0; i < 500 && !Peer.Ready; i++)
        {
            PeerStep(&Peer);
            PlatformSleep(1);
        }
        return Peer.Ready;
    }
    // Steps both ends until the channel delivers a pseudo-message with the code.
    bool WaitFor(uint32_t pseudo)
    {
        for (int i = 0; i < 1000; i++)
        {
            PeerStep(&Peer);
            uint32_t tag = 0, code = 0;
            if (LobbyChannelPeek(Channel, &tag, &code, nullptr) >= 0)
            {
                if (tag == kLobbyPseudoTag && code == pseudo)
                {
                    LobbyChannelRead(Channel, nullptr, nullptr, nullptr, 0);
                    return true;
                }
                // Another message is read off and lost, or the peek would show the same one each
                // round. Wait this way only when earlier messages do not matter.
                LobbyChannelRead(Channel, nullptr, nullptr, nullptr, 0);
            }
            PlatformSleep(2);
        }
        return false;
    }
    // The next message the channel delivers, or -2 when none comes.
    int Next(uint32_t *tag, uint32_t *code, std::string *body)
    {
        for (int i = 0; i < 1000; i++)
        {
            PeerStep(&Peer);
            char buffer[kLobbyMessageMaxLength];
            const int length = LobbyChannelRead(Channel, tag, code, buffer, sizeof(buffer));
            // A length of 0 is a message without a body, so only a negative result means that
            // nothing has come.
            if (length >= 0)
            {
                body->assign(buffer, (size_t)length);
                return length;
            }
            PlatformSleep(2);
        }
        return -2;
    }
    // Bytes the peer reads within a short wait.
    std::vector<uint8_t> PeerTake(size_t want)
    {
        std::vector<uint8_t> got;
        for (int i = 0; i < 1000 && got.size() < want; i++)
        {
            // The update sends the channel's queued output; without it the peer could wait for
            // bytes that never leave.
            LobbyChannelUpdate(Channel);
            uint8_t buffer[4096];
            // Reads no more than is still wanted, so bytes of a later frame stay for the next
            // call.
            const int n = PeerRead(&Peer, buffer, (int)std::min(sizeof(buffer), want - got.size()));
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
            else PlatformSleep(2);
        }
        return got;
    }
    ~ChannelLink()
    {
        LobbyChannelDestroy(Channel);
        PeerClose(&Peer);
    }
};

static std::vector<uint8_t> Frame(uint32_t tag, uint32_t code, uint32_t declared, const std::string &body)
{
    std::vector<uint8_t> bytes(12);
    // The declared length is given apart from the body, so a test can state a false one or send
    // the rest of the body later. A true length counts the header too: 12 plus the body.
    LobbyMessageHeaderWrite((LobbyMessageHeader *)bytes.data(), tag, code, declared);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST(LobbyChannel, ATextBodyIsFramedWithItsTerminatingZero)
{
    ChannelLink link;
    ASSERT_TRUE(link.Open());
    // In these tests 'stat' gives 3 while connected and 4 once the link is lost or closed.
    EXPECT_EQ(LobbyChannelControl(link.Channel, NET_TAG('s', 't', 'a', 't')), 3u);
    EXPECT_EQ(LobbyChannelControl(link.Channel, NET_TAG('a', 'd', 'd', 'r')), kLoopback);
    EXPECT_EQ(LobbyChannelControl(link.Channel, NET_TAG('p', 'o', 'r', 't')), link.Peer.Port);
    EXPECT_NE(LobbyChannelControl(link.Channel, NET_TAG('l', 'p', 'r', 't')), 0u);
    // A length of -1 takes the text up to and including its zero: 12 + 5 + 1 = 18 bytes, the 0x12
    // that ends the header.
    ASSERT_EQ(LobbyChannelSend(link.Channel, LobbyTag("auth"), 0, "abcde", -1), 0);
    const std::vector<uint8_t> wire = link.PeerTake(18);
    // Tag, code and length take four bytes each, high byte first.
    const uint8_t expected[] = {0x61, 0x75, 0x74, 0x68, 0, 0, 0, 0, 0, 0, 0, 0x12, 'a', 'b', 'c', 'd', 'e', 0};
    ASSERT_EQ(wire.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(wire.data(), expected, sizeof(expected)), 0);
    // The peer holds the whole frame, so nothing may be left to send.
    EXPECT_EQ(LobbyChannelControl(link.Channel, NET_TAG('o', 'b', 'u', 'f')), 0u);
}

TEST(LobbyChannel, DeclaredLengthsFrom12To32768AreTakenAndOthersEndTheLink)
{
    struct Case
    {
        uint32_t Declared;
        bool Accepted;
    };
    // The length counts the header, so 12 is a message without a body and 11 could not hold even
    // the header; 32768 is the longest taken.
    const Case cases[] = {{12, true}, {32768, true}, {32769, false}, {11, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Declared);
        ChannelLink link;
        ASSERT_TRUE(link.Open());
        // For a refused length only the header is sent, so the channel has to decide without
        // waiting for a body.
        const std::string body(c.Accepted ? c.Declared - 12 : 0, 'q');
        ASSERT_TRUE(PeerWrite(&link.Peer, Frame(LobbyTag("news"), 7, c.Declared, body).data(), (int)(12 + body.size())));
        uint32_t tag = 0, code = 0;
        std::string got;
        const int length = link.Next(&tag, &code, &got);
        if (c.Accepted)
        {
            EXPECT_EQ(length, (int)c.Declared - 12);
            EXPECT_EQ(tag, LobbyTag("news"));
            EXPECT_EQ(code, 7u);
            EXPECT_EQ(got, body);
        }
        else
        {
            // In place of a message comes the channel's own lost notice, which has no body.
            EXPECT_EQ(length, 0);
            EXPECT_EQ(tag, kLobbyPseudoTag);
            EXPECT_EQ(code, kLobbyLost);
            EXPECT_EQ(LobbyChannelControl(link.Channel, NET_TAG('s', 't', 'a', 't')), 4u);
        }
    }
}

TEST(LobbyChannel, PeekWithoutOutputsAnswersAtOnceAndAMessageStaysUntilRead)
{
    ChannelLink link;
    ASSERT_TRUE(link.Open());
    // The header declares 15 bytes, 12 + 3, but only 14 are sent. The last one follows in a write
    // of its own, so the channel must hold the part until the body is whole.
    ASSERT_TRUE(PeerWrite(&link.Peer, Frame(LobbyTag("onln"), 0, 15, "ab").data(), 14));
    ASSERT_TRUE(PeerWrite(&link.Peer, "c", 1));
    PlatformSleep(20);
    EXPECT_EQ(LobbyChannelPeek(link.Channel, nullptr, nullptr, nullptr), -1);   // no update runs
    uint32_t tag = 0;
    const char *body = nullptr;
    int length = -1;
    for (int i = 0; i < 500 && length < 0; i++)
    {
        // Asking for an output is what makes the peek run an update, so this loop can bring the
        // message in.
        length = LobbyChannelPeek(link.Channel, &tag, nullptr, &body);
        if (length < 0) PlatformSleep(2);
    }
    ASSERT_EQ(length, 3);
    // The peer sent no zero after "abc"; the channel ends the held body itself.
    EXPECT_STREQ(body, "abc");
    EXPECT_EQ(LobbyChannelPeek(link.Channel, nullptr, nullptr, nullptr), -1);   // even with one waiting
    EXPECT_EQ(LobbyChannelPeek(link.Channel, &tag, nullptr, nullptr), 3);   // still there
    char small[2];
    // The read gives the full length 3 though only 2 bytes fit, and it uses up the message: the
    // rest cannot be fetched later.
    EXPECT_EQ(LobbyChannelRead(link.Channel, nullptr, nullptr, small, 2), 3);
    EXPECT_EQ(std::memcmp(small, "ab", 2), 0);
    EXPECT_EQ(LobbyChannelPeek(link.Channel, &tag, nullptr, nullptr), -1);
}

TEST(LobbyChannel, ALostLinkIsReportedAndQueuedOutputBringsItBack)
{
    ChannelLink link;
    ASSERT_TRUE(link.Open());
    // A channel that is already connected refuses another connect.
    EXPECT_EQ(LobbyChannelConnect(link.Channel, nullptr, kLoopback, link.Peer.Port), -1);
    PeerDrop(&link.Peer);
    ASSERT_TRUE(link.WaitFor(kLobbyLost));
    EXPECT_EQ(LobbyChannelControl(link.Channel, NET_TAG('s', 't', 'a', 't')), 4u);

    // Sending on a lost link keeps the message and starts connecting again, so the state leaves 4
    // at once.
    ASSERT_EQ(LobbyChannelSend(link.Channel, LobbyTag("pers"), 0, "NAME=x", -1), 0);
    EXPECT_NE(LobbyChannelControl(link.Channel, NET_TAG('s', 't', 'a', 't')), 4u);
    ASSERT_TRUE(link.WaitFor(kLobbyConnected));
    // One link from Open and one from the queued message.
    EXPECT_EQ(link.Peer.Accepted, 2);
    // 12 of header, 6 of text and the zero make 19.
    const std::vector<uint8_t> wire = link.PeerTake(19);
    ASSERT_EQ(wire.size(), 19u);
    EXPECT_EQ(LobbyMessageHeaderTag(*(const LobbyMessageHeader *)wire.data()), LobbyTag("pers"));
    EXPECT_STREQ((const char *)wire.data() + 12, "NAME=x");

    LobbyChannelDisconnect(link.Channel);
    EXPECT_EQ(LobbyChannelControl(link.Channel, NET_TAG('s', 't', 'a', 't')), 4u);
    EXPECT_EQ(LobbyChannelControl(link.Channel, NET_TAG('o', 'b', 'u', 'f')), 0u);
}

TEST(LobbyChannel, MessagesQueuedWhileConnectingLeaveInOrderAndOversizedOnesAreRefused)
{
    LoopbackPeer peer;
    ASSERT_TRUE(PeerListen(&peer, nullptr));
    LobbyChannel *channel = LobbyChannelCreate();
    ASSERT_EQ(LobbyChannelConnect(channel, nullptr, kLoopback, peer.Port), 0);
    // 32756 + 12 = 32768, the longest frame; one byte more is refused below with -1.
    const std::string big(32756, 'b');
    ASSERT_EQ(LobbyChannelSend(channel, LobbyTag("user"), 0, big.data(), (int)big.size()), 0);
    ASSERT_EQ(LobbyChannelSend(channel, LobbyTag("onln"), 5, nullptr, 0), 0);
    EXPECT_EQ(LobbyChannelSend(channel, LobbyTag("user"), 0, big.data(), (int)big.size() + 1), -1);
    std::vector<uint8_t> got;
    // Collects the long frame and the bare header after it, 32780 bytes in all.
    for (int i = 0; i < 2000 && got.size() < 32768 + 12; i++)
    {
        LobbyChannelUpdate(channel);
        uint8_t buffer[8192];
        const int n = PeerRead(&peer, buffer, sizeof(buffer));
        if (n > 0) got.insert(got.end(), buffer, buffer + n);
        else PlatformSleep(1);
    }
    ASSERT_EQ(got.size(), 32768u + 12u);
    EXPECT_EQ(LobbyMessageHeaderLength(*(const LobbyMessageHeader *)got.data()), 32768u);
    // The second frame must start right after the first one's 32768 bytes, which shows both the
    // order and that the refused message left nothing behind.
    const LobbyMessageHeader &second = *(const LobbyMessageHeader *)(got.data() + 32768);
    EXPECT_EQ(LobbyMessageHeaderTag(second), LobbyTag("onln"));
    EXPECT_EQ(LobbyMessageHeaderCode(second), 5u);
    EXPECT_EQ(LobbyMessageHeaderLength(second), 12u);
    LobbyChannelDestroy(channel);
    PeerClose(&peer);
}

// A recording: every value and read result the links see, in order.
struct Tape
{
    // Plain values and read results share this one order, while Bytes gets an entry for reads
    // alone. Playing a read therefore takes one item from each.
    std::vector<int64_t> Values;
    std::vector<std::vector<uint8_t>> Bytes;
    size_t NextValue = 0, NextBytes = 0;
};
static Tape gTape;

static bool TapeRecording()
{
    // The first link tells whether a recording is being played: false here, true in TapePlaying.
    return false;
}
static uint32_t TapeRecordValue(uint32_t live)
{
    gTape.Values.push_back(live);
    return live;
}
static int TapeRecordBytes(int result, void *data, int)
{
    gTape.Values.push_back(result);
    // A failed or empty read still adds an empty entry, which keeps Bytes in step with the read
    // results.
    gTape.Bytes.emplace_back((const uint8_t *)data, (const uint8_t *)data + (result > 0 ? result : 0));
    return result;
}
static bool TapePlaying()
{
    return true;
}
static uint32_t TapePlayValue(uint32_t)
{
    return gTape.NextValue < gTape.Values.size() ? (uint32_t)gTape.Values[gTape.NextValue++] : 0;
}
static int TapePlayBytes(int, void *data, int capacity)
{
    // A tape that has run out gives 0 instead of reading past its end.
    if (gTape.NextValue >= gTape.Values.size() || gTape.NextBytes >= gTape.Bytes.size()) return 0;
    const int result = (int)gTape.Values[gTape.NextValue++];
    const std::vector<uint8_t> &bytes = gTape.Bytes[gTape.NextBytes++];
    if (result > 0) std::memcpy(data, bytes.data(), std::min(bytes.size(), (size_t)capacity));
    return result;
}

// Messages as "tag/code/body" texts.
static std::string Describe(uint32_t tag, uint32_t code, const std::string &body)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%08x/%08x/", tag, code);
    return text + body;
}

TEST(LobbyChannel, ARecordedSessionPlaysBackWithoutANetwork)
{
    gTape = Tape();
    std::vector<std::string> live;
    {
        // Set before the channel is made, so the tape starts with the first value that connecting
        // needs.
        gNetRecordLinks = {TapeRecording, TapeRecordValue, TapeRecordBytes};
        ChannelLink link;
        ASSERT_TRUE(link.Open());
        // Open has already read this notice off the channel, so it is entered by hand to match
        // what playback will deliver.
        live.push_back(Describe(kLobbyPseudoTag, kLobbyConnected, ""));
        ASSERT_TRUE(PeerWrite(&link.Peer, Frame(LobbyTag("news"), 7, 16, "abcd").data(), 16));
        uint32_t tag = 0, code = 0;
        std::string body;
        ASSERT_EQ(link.Next(&tag, &code, &body), 4);
        live.push_back(Describe(tag, code, body));
        PeerDrop(&link.Peer);
        ASSERT_EQ(link.Next(&tag, &code, &body), 0);
        live.push_back(Describe(tag, code, body));
        NetResetRecordLinks();
    }
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[2], Describe(kLobbyPseudoTag, kLobbyLost, ""));

    gNetRecordLinks = {TapePlaying, TapePlayValue, TapePlayBytes};
    LobbyChannel *channel = LobbyChannelCreate();
    // Nobody has to listen on port 1, as the tape supplies the results of connecting.
    ASSERT_EQ(LobbyChannelConnect(channel, nullptr, kLoopback, 1), 0);
    std::vector<std::string> played;
    for (int i = 0; i < 1000 && played.size() < live.size(); i++)
    {
        uint32_t tag = 0, code = 0;
        char buffer[64];
        const int length = LobbyChannelRead(channel, &tag, &code, buffer, sizeof(buffer));
        if (length >= 0) played.push_back(Describe(tag, code, std::string(buffer, (size_t)length)));
    }
    NetResetRecordLinks();
    EXPECT_EQ(played, live);
    EXPECT_EQ(channel->Connection, nullptr);   // nothing was opened
    LobbyChannelDestroy(channel);
}

TEST(LobbyChannel, AnAnswerCarryingTheHeldBodyBackSurvivesALostLink)
{
    ChannelLink link;
    ASSERT_TRUE(link.Open());
    // The declared 19 counts 12 of header, 6 of text and the closing zero, which the next write
    // sends.
    ASSERT_TRUE(PeerWrite(&link.Peer, Frame(LobbyTag("~png"), 0, 19, "REF=12").data(), 18));
    ASSERT_TRUE(PeerWrite(&link.Peer, "\0", 1));
    const char *body = nullptr;
    int length = -1;
    for (int i = 0; i < 500 && length < 0; i++)
    {
        PeerStep(&link.Peer);
        length = LobbyChannelPeek(link.Channel, nullptr, nullptr, &body);
        if (length < 0) PlatformSleep(2);
    }
    ASSERT_EQ(length, 7);
    link.Channel->Lost = 1;   // the link failed while the message was held
    // The body still points at the message the channel holds, so the answer must be copied before
    // the new link lets go of it.
    ASSERT_EQ(LobbyChannelSend(link.Channel, LobbyTag("~png"), 0, body, length), 0);
    uint32_t tag = 0, code = 0;
    std::string got;
    ASSERT_EQ(link.Next(&tag, &code, &got), 0);
    EXPECT_EQ(tag, kLobbyPseudoTag);   // lost, or already connected again
    // Lets go of the old link, so that the peer can take up the new one.
    PeerDrop(&link.Peer);
    const std::vector<uint8_t> wire = link.PeerTake(19);   // on the next link
    ASSERT_EQ(wire.size(), 19u);
    EXPECT_STREQ((const char *)wire.data() + 12, "REF=12");
}

TEST(LobbyChannel, APeerCannotSendTheChannelsOwnNotices)
{
    ChannelLink link;
    ASSERT_TRUE(link.Open());
    // On the wire this looks just like the lost notice. It must be dropped, so the first message
    // delivered is the news after it, and the state stays 3.
    ASSERT_TRUE(PeerWrite(&link.Peer, Frame(kLobbyPseudoTag, kLobbyLost, 12, "").data(), 12));
    ASSERT_TRUE(PeerWrite(&link.Peer, Frame(LobbyTag("news"), 0, 12, "").data(), 12));
    uint32_t tag = 0, code = 0;
    std::string got;
    ASSERT_EQ(link.Next(&tag, &code, &got), 0);
    EXPECT_EQ(tag, LobbyTag("news"));
    EXPECT_EQ(LobbyChannelControl(link.Channel, NET_TAG('s', 't', 'a', 't')), 3u);
}

// A played-back recording whose reads each take one piece; a piece may claim
// a result larger than its bytes (a damaged or hostile recording).
struct ClaimedRead
{
    int Result;
    std::vector<uint8_t> Bytes;
};
static std::vector<ClaimedRead> gClaims;
static size_t gNextClaim;

static uint32_t ClaimsValue(uint32_t)
{
    // Each plain value plays back as 1, which is enough for the channel to report itself
    // connected.
    return 1;
}
static int ClaimsBytes(int, void *data, int capacity)
{
    if (gNextClaim >= gClaims.size()) return 0;
    const ClaimedRead &read = gClaims[gNextClaim++];
    // The copy keeps to the room given; only the returned result claims more.
    if (data != nullptr) std::memcpy(data, read.Bytes.data(), std::min(read.Bytes.size(), (size_t)capacity));
    return read.Result;
}

TEST(LobbyChannel, APlayedBackReadClaimingMoreThanItsRoomEndsTheLinkInsteadOfAMessage)
{
    const std::vector<uint8_t> news = Frame(LobbyTag("news"), 7, 16, "abcd");
    const std::vector<uint8_t> address(sizeof(PlatformSocketAddress), 0);
    struct Case
    {
        const char *Name;
        std::vector<ClaimedRead> Reads; // after the peer's and the local address
    };
    // The header has room for 12 bytes and this body for 4, so results of 16, 40000 and 5 each
    // claim more than the read could hold.
    const Case cases[] = {
        {"a header read claiming a whole message", {{16, news}}},
        {"a header read claiming far past the buffer", {{40000, news}}},
        {"a body read claiming one byte more", {{12, news}, {5, {'a', 'b', 'c', 'd', 'e'}}}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Connecting uses up these two reads. Without them the case's own reads would be taken for
        // the addresses.
        gClaims = {{(int)address.size(), address}, {(int)address.size(), address}};
        gClaims.insert(gClaims.end(), c.Reads.begin(), c.Reads.end());
        gNextClaim = 0;
        gNetRecordLinks = {TapePlaying, ClaimsValue, ClaimsBytes};
        LobbyChannel *channel = LobbyChannelCreate();
        ASSERT_EQ(LobbyChannelConnect(channel, nullptr, kLoopback, 1), 0);
        std::vector<uint32_t> codes;
        std::vector<uint32_t> tags;
        // The bound ends the loop when the lost notice never comes, and the checks below then
        // fail.
        for (int i = 0; i < 20 && (codes.empty() || codes.back() != kLobbyLost); i++)
        {
            uint32_t tag = 0, code = 0;
            if (LobbyChannelRead(channel, &tag, &code, nullptr, 0) < 0) continue;
            tags.push_back(tag);
            codes.push_back(code);
        }
        NetResetRecordLinks();
        // Both deliveries must be the channel's own notices, connected and then lost, with no news
        // message between them.
        EXPECT_EQ(tags, std::vector<uint32_t>(2, kLobbyPseudoTag));
        EXPECT_EQ(codes, (std::vector<uint32_t>{kLobbyConnected, kLobbyLost}));
        LobbyChannelDestroy(channel);
    }
}

/*
 * Drives a LobbyClient through its calls and checks what its listeners hear. The first test
 * connects for real over loopback TLS: a redirector peer hands out the lobby's address, and a
 * lobby peer answers up to the login. The others put a client straight into a chosen state and
 * hand it messages or a reset directly, with no link. Events are gathered through the listener's
 * argument, so that object must outlive the calls that raise them. The last two tests destroy the
 * client from inside its own listener and read the pool's free memory to tell when it goes.
 */
#include "LoopbackPeer.h"

#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/SecureConnection.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include "base/MemoryPool.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Both vectors grow together, so one index names the same event in each.
struct Seen
{
    std::vector<LobbyEvent> Events;
    std::vector<std::string> Bodies;
};

// The body is copied into a string while the call lasts, so tests read Bodies and not the Body
// pointer kept in the copied event. A null body, or that of a list event, which is not treated as
// text, is stored as an empty string to keep the two vectors in step.
static void Record(LobbyClient *, const LobbyEvent *event, void *argument)
{
    Seen *seen = (Seen *)argument;
    seen->Events.push_back(*event);
    seen->Bodies.push_back(event->Body != nullptr && event->Kind != LOBBY_EVENT_LIST ? (const char *)event->Body : "");
}

// Unpacks a tag from its top byte down, so 0x61757468 gives "auth"; this makes a failed comparison
// readable.
static std::string Tag(uint32_t code)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += (char)(code >> shift);
    return s;
}

TEST(LobbyClient, AStarredHostReachesTheRedirectorByTlsOnPortPlusOneAndTheLoginCarriesThePasswordAsTyped)
{
    ASSERT_EQ(SecureSetAuthorityFile(TestTlsKit().AuthorityFile.c_str()), 0);
    FramePeer redirector, lobby;
    ASSERT_TRUE(PeerListen(&redirector.Peer, TestServerContext(TestTlsKit().ServerKey, TestTlsKit().Good, TLS1_2_VERSION, 0)));
    // SSL_CTX_free gives up this reference only; an SSL object made from the context holds its
    // own.
    SSL_CTX_free(redirector.Peer.Context);
    ASSERT_TRUE(PeerListen(&lobby.Peer, TestServerContext(TestTlsKit().ServerKey, TestTlsKit().Good, TLS1_2_VERSION, 0)));
    SSL_CTX_free(lobby.Peer.Context);

    LobbyClient *client = LobbyClientCreate("PROD=vexorun\nVERS=test", nullptr, nullptr);
    ASSERT_NE(client, nullptr);
    Seen connection;
    // The star asks for TLS, which the client dials on the given port plus one. With the
    // redirector listening on 5001, 5000 is passed and 5001 is reached.
    ASSERT_GE(LobbyClientConnect(client, "*localhost", redirector.Peer.Port - 1, Record, &connection, 10000), 0x1000);
    std::vector<std::string> lobbyTags;
    std::string loginBody;
    Seen reply;
    int authId = -1;
    // One thread plays all three parts, so each turn must pump the client and then both peers. The
    // 2 ms sleep makes 2500 turns last at least about 5 seconds before the test gives up.
    for (int i = 0; i < 2500 && loginBody.empty(); i++)
    {
        LobbyClientUpdate(client);
        uint32_t tag, code;
        std::string body;
        while (redirector.Take(&tag, &code, &body))
            if (tag == LobbyTag("@dir"))
                redirector.Send(LobbyTag("@dir"), 0, "ADDR=127.0.0.1\nPORT=" + std::to_string(lobby.Peer.Port) + "\nSESS=7");
        while (lobby.Take(&tag, &code, &body))
        {
            lobbyTags.push_back(Tag(tag));
            if (tag == LobbyTag("addr") || tag == LobbyTag("skey")) lobby.Send(tag, 0, "");
            // The body of this reply is what the client must keep as its "conf" record, checked
            // below.
            if (tag == LobbyTag("news")) lobby.Send(LobbyTag("news"), LobbyTag("new7"), "TOSURL=http://localhost/tos");
            if (tag == LobbyTag("auth"))
            {
                loginBody = body;
                lobby.Send(LobbyTag("auth"), 0, "NAME=racer\nADDR=127.0.0.1\nPERSONAS=Ann,Bob");
            }
        }
        // The login waits for the "conn" event and goes out once: a valid id ends the condition,
        // while a refused send leaves authId at -1.
        if (authId < 0 && !connection.Events.empty() && connection.Events[0].Code == LobbyTag("conn"))
        {
            // The buffer starts as an empty string because the setters edit the record text
            // already in it. The space in the password covers a value that is more than one plain
            // word.
            char record[256] = "";
            TagFieldSetString(record, sizeof(record), "NAME", "racer");
            TagFieldSetString(record, sizeof(record), "PASS", "hunter 22");
            authId = LobbyClientSend(client, LobbyTag("auth"), record, Record, &reply);
            EXPECT_GT(authId, 0);
        }
        PlatformSleep(2);
    }
    EXPECT_TRUE(redirector.Peer.Ready);   // TLS handshake done on port + 1
    EXPECT_EQ(redirector.Peer.Accepted, 1);
    ASSERT_FALSE(connection.Events.empty());
    EXPECT_EQ(connection.Events[0].Code, LobbyTag("conn"));
    EXPECT_EQ(connection.Events.size(), 1u);   // one-shot
    // Stops the test here if a tag is missing, since the next lines index the first three.
    ASSERT_GE(lobbyTags.size(), 3u);
    EXPECT_EQ(lobbyTags[0], "addr");
    EXPECT_EQ(lobbyTags[1], "skey");
    EXPECT_EQ(lobbyTags[2], "news");
    EXPECT_STREQ((const char *)LobbyClientGetRecord(client, LobbyTag("conf")), "TOSURL=http://localhost/tos");

    ASSERT_FALSE(loginBody.empty());
    char pass[64];
    // The password is read back through the field reader and not searched for in the raw body, so
    // the check is on the value and not on how the record spells it.
    ASSERT_GT(TagFieldGetString(TagFieldFind(loginBody.c_str(), "PASS"), pass, sizeof(pass), ""), 0);
    EXPECT_STREQ(pass, "hunter 22");
    EXPECT_EQ(TagFieldFind(loginBody.c_str(), "MASK"), nullptr);
    EXPECT_NE(TagFieldFind(loginBody.c_str(), "VERS"), nullptr);   // behind the version record

    // The first loop ends in the same turn the lobby sends its answer, so the client still needs
    // updates to read it.
    for (int i = 0; i < 1000 && reply.Events.empty(); i++)
    {
        LobbyClientUpdate(client);
        PlatformSleep(2);
    }
    ASSERT_EQ(reply.Events.size(), 1u);
    // The reply carries the id that LobbyClientSend returned, which lets a caller tie an answer to
    // its request.
    EXPECT_EQ(reply.Events[0].RequestId, authId);
    EXPECT_EQ(client->State, LobbyTag("auth"));
    EXPECT_STREQ((const char *)LobbyClientGetRecord(client, LobbyTag("acct")), "racer");
    LobbyClientDestroy(client);
}

// A client in a state that takes commands, with no link behind it.
static LobbyClient *IdleClient()
{
    LobbyClient *client = LobbyClientCreate("VERS=test", nullptr, nullptr);
    client->State = LobbyTag("idle");
    // Far enough ahead that an update run by a test does not find the deadline passed.
    client->Deadline = NetTickCount() + 600000;
    return client;
}

// Requests wait in the order sent, and a reply is compared with the head alone. The "onln" reply
// finds "user" at the head, so neither listener hears it and nothing is removed. DQUE then takes
// off the head whatever its tag, which brings the second request forward, and the same "onln" tag
// now matches.
TEST(LobbyClient, OnlyTheOldestRequestIsMatchedAndDqueRemovesItWhateverItWas)
{
    LobbyClient *client = IdleClient();
    Seen first, second;
    const int a = LobbyClientSend(client, LobbyTag("user"), "PERS=Ann", Record, &first);
    const int b = LobbyClientSend(client, LobbyTag("onln"), "PERS=Bob", Record, &second);
    EXPECT_EQ(b, a + 1);
    LobbyClientHandleMessage(client, LobbyTag("onln"), 0, "", 0);   // answers the second, not the oldest
    EXPECT_TRUE(first.Events.empty());
    EXPECT_TRUE(second.Events.empty());
    ASSERT_NE(client->Requests, nullptr);
    EXPECT_EQ(client->Requests->Id, a);
    LobbyClientHandleMessage(client, LobbyTag("DQUE"), 0, "", 0);
    ASSERT_EQ(first.Events.size(), 1u);
    EXPECT_EQ(first.Events[0].RequestId, a);
    EXPECT_EQ(client->Requests->Id, b);
    LobbyClientHandleMessage(client, LobbyTag("onln"), 0, "N=Bob", 5);
    ASSERT_EQ(second.Events.size(), 1u);
    EXPECT_EQ(second.Bodies[0], "N=Bob");
    EXPECT_EQ(client->Requests, nullptr);
    LobbyClientDestroy(client);
}

// The three tags cover a reply to the waiting request, one that matches no request, and a room
// list message. All must end in the same reset, so the code has to count whatever the tag is.
TEST(LobbyClient, AnyReplyCodedAuthResetsWithReasonAuth)
{
    for (const char *tag : {"user", "gjoi", "+rom"})
    {
        SCOPED_TRACE(tag);
        LobbyClient *client = IdleClient();
        NetSortedList *rooms = LobbyClientOpenList(client, LOBBY_SLOT_ROOMS, nullptr, nullptr);
        LobbyClientHandleMessage(client, LobbyTag("+rom"), 0, "I=3\nN=Docks", 0);
        Seen seen;
        LobbyClientAddListener(client, LOBBY_EVENT_CONNECTION, Record, &seen);
        // Queued without a listener, so that the empty request list below shows the reset cleared
        // it.
        LobbyClientSend(client, LobbyTag("user"), "PERS=Ann", nullptr, nullptr);
        // LobbyTag is given an array of five characters, not a pointer, so the four letters and
        // their terminator are copied into one. A tag added to the loop must be exactly four
        // letters long.
        char text[5];
        std::memcpy(text, tag, 5);
        LobbyClientHandleMessage(client, LobbyTag(*(const char(*)[5])text), LobbyTag("auth"), "", 0);
        EXPECT_EQ(client->State, LobbyTag("offl"));
        ASSERT_EQ(seen.Events.size(), 1u);
        EXPECT_EQ(seen.Events[0].Code, LobbyTag("disc"));
        EXPECT_EQ(seen.Events[0].Status, LobbyTag("auth"));
        EXPECT_EQ(client->Requests, nullptr);
        EXPECT_EQ(NetListCount(rooms), 0);   // emptied but still open
        EXPECT_EQ(client->Slots[LOBBY_SLOT_ROOMS].List, rooms);
        LobbyClientDestroy(client);
    }
}

// A listener's handle is 0x1000 plus its place among 32. A freed place is handed out again with
// the same handle, here 0x1005, so a caller must forget a handle once it is removed. List slots
// run from 0 to 35.
TEST(LobbyClient, ListenersAndSlotsHaveTheirLimits)
{
    LobbyClient *client = IdleClient();
    Seen seen;
    for (int i = 0; i < 32; i++) EXPECT_EQ(LobbyClientAddListener(client, LOBBY_EVENT_IDLE, Record, &seen), 0x1000 + i);
    EXPECT_EQ(LobbyClientAddListener(client, LOBBY_EVENT_IDLE, Record, &seen), -1);
    EXPECT_EQ(LobbyClientRemoveListener(client, 0x1005), 1);
    EXPECT_EQ(LobbyClientRemoveListener(client, 0x1005), 0);
    EXPECT_EQ(LobbyClientAddOneShot(client, LOBBY_EVENT_IDLE, Record, &seen), 0x1005);
    // Each listener hears one idle event per update: 31 lasting ones and the one-shot make 32,
    // then 31.
    LobbyClientUpdate(client);
    EXPECT_EQ(seen.Events.size(), 32u);
    seen.Events.clear();
    LobbyClientUpdate(client);
    EXPECT_EQ(seen.Events.size(), 31u);   // the one-shot is gone
    EXPECT_EQ(LobbyClientOpenList(client, 36, nullptr, nullptr), nullptr);
    EXPECT_EQ(LobbyClientOpenList(client, -1, nullptr, nullptr), nullptr);
    EXPECT_NE(LobbyClientOpenList(client, 35, nullptr, nullptr), nullptr);
    EXPECT_EQ(LobbyClientSend(client, LobbyTag("user"), "", nullptr, nullptr), 1);
    // In this state a request is refused with -1 and not queued for later.
    client->State = LobbyTag("rdir");
    EXPECT_EQ(LobbyClientSend(client, LobbyTag("user"), "", nullptr, nullptr), -1);
    LobbyClientDestroy(client);
}

// A listener that destroys the client it hears from (the game's lost-connection handler shuts the
// lobby down from inside the client's handling), noting whether the client was still there when
// the destruction returned.
struct Destroyer
{
    int Calls = 0;
    // Stays -1 if the listener never got as far as destroying the client.
    int FreeAfterDestroy = -1;
    uint32_t Status = 0;
};

static void DestroyOnDisconnect(LobbyClient *client, const LobbyEvent *event, void *argument)
{
    Destroyer *d = (Destroyer *)argument;
    // Other events return before the count is touched. Later disconnections are counted but do not
    // destroy the client a second time.
    if (event->Code != LobbyTag("disc") || d->Calls++ > 0) return;
    d->Status = event->Status;
    LobbyClientDestroy(client);
    // Read before the listener returns: the same figure as before the call means the client's
    // memory is still held.
    d->FreeAfterDestroy = bCountFreeMemory(0);
}

TEST(LobbyClient, AClientDestroyedByItsOwnListenerGoesOnlyOnceItsHandlingIsOver)
{
    LobbyClient *client = LobbyClientCreate("VERS=test", nullptr, nullptr);
    client->State = LobbyTag("rdir");
    client->Deadline = NetTickCount() + 600000;
    Destroyer d;
    LobbyClientAddListener(client, LOBBY_EVENT_CONNECTION, DestroyOnDisconnect, &d);
    // Taken after the listener is added, so that only the client's release can raise the figure.
    const int withClient = bCountFreeMemory(0);
    // The redirector names no lobby: the connection is down, and the listener destroys the client.
    EXPECT_FALSE(LobbyClientHandleMessage(client, LobbyTag("@dir"), LobbyTag("unkn"), "DOWN=closed", 11));
    EXPECT_GE(d.Calls, 1);
    // From here the client is gone, so the checks use only the Destroyer and the pool, and there
    // is no destroy at the end.
    EXPECT_EQ(d.Status, LobbyTag("down"));
    EXPECT_EQ(d.FreeAfterDestroy, withClient) << "the client stayed while its message was handled";
    EXPECT_GT(bCountFreeMemory(0), withClient) << "and went once it was done";
}

// A reset from outside the client's update (a connect time-out seen by the game, a fresh connect)
// whose listener destroys the client: the reset finishes on the client it was given, and the
// client goes once the reset is over.
TEST(LobbyClient, AClientDestroyedByAListenerOfItsResetGoesOnceTheResetIsOver)
{
    LobbyClient *client = LobbyClientCreate("VERS=test", nullptr, nullptr);
    client->State = LobbyTag("rdir");
    Destroyer d;
    LobbyClientAddListener(client, LOBBY_EVENT_CONNECTION, DestroyOnDisconnect, &d);
    const int withClient = bCountFreeMemory(0);
    // The client must not be used after this call, even though it was valid when passed in.
    LobbyClientReset(client, LobbyTag("time"));
    EXPECT_EQ(d.Calls, 1) << "the listener heard of the disconnection once";
    EXPECT_EQ(d.Status, LobbyTag("time"));
    EXPECT_EQ(d.FreeAfterDestroy, withClient) << "the client stayed while the reset went on";
    EXPECT_GT(bCountFreeMemory(0), withClient) << "and went once it was done";
}

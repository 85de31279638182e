// The messenger service of the server program's process, reached by two
// game-side messenger clients over TLS on 127.0.0.1: friend requests,
// presence, held messages, blocks and search, and the lists surviving a
// restart of the server. Every wait is bounded.
#include "server/LobbyServer.h"

#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/MessengerClient.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetText.h"
#include "net/lib/SecureConnection.h"
#include "net/lib/TagFieldValues.h"
#include "platform/Thread.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyDataFolder.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyProbeClient.h"
#include "server/PasswordHash.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace
{

const uint32_t kLoopback = 0x7F000001;
// AddPlayer gives this password to each account it makes, and Ticket logs in with it.
const char kPassword[] = "Quiet-Engine-42";

// One player's messenger: its own channel to the messenger port and the client on it.
struct MessengerLink
{
    LobbyChannel *Channel = nullptr;
    MessengerClient *Client = nullptr;

    ~MessengerLink() { Close(); }
    // The client works on the channel, so it goes first. The pointers are cleared because Close
    // runs again from the destructor and from Online, which may reuse a link.
    void Close()
    {
        MessengerClientDestroy(Client);
        Client = nullptr;
        LobbyChannelDestroy(Channel);
        Channel = nullptr;
    }
};

// Gives each test its own data folder and a real server running on a second thread of the test
// process. SetUp fills the database before the server opens it; after that the test's thread pumps
// the messenger clients while the server's thread answers. Links are locals of the test body, so
// they are closed before TearDown stops the server.
struct MessengerServerFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(LobbyDataFolderMake(Folder.Path.c_str(), 0, nullptr));
        CaFile = Folder.Path + "/" + kLobbyCaCertificateFile;
        // The folder just made holds the certificate of a new authority; the clients must trust it
        // before their first TLS connection.
        SecureSetAuthorityFile(CaFile.c_str());
        LobbyDatabase *db = LobbyDatabaseOpen((Folder.Path + "/" + kLobbyDatabaseFile).c_str());
        ASSERT_NE(db, nullptr);
        // Alice and Bob, and more names holding "bo" than a search gives.
        AddPlayer(db, "accAlice", "Alice");
        AddPlayer(db, "accBob", "Bob");
        // Six accounts with four personas each give Bobby00 to Bobby53, 24 names. With Bob that
        // makes 25 matches for "bo", five more than the search test expects back.
        for (int i = 0; i < 6; ++i)
        {
            char account[20];
            std::snprintf(account, sizeof(account), "accBo%d", i);
            AddPlayer(db, account, nullptr);
            LobbyAccountRecord found;
            ASSERT_EQ(LobbyDatabaseFindAccount(db, account, &found), LOBBY_DB_OK);
            for (int p = 0; p < 4; ++p)
            {
                char persona[16];
                std::snprintf(persona, sizeof(persona), "Bobby%d%d", i, p);
                ASSERT_EQ(LobbyDatabaseAddPersona(db, found.Id, persona), LOBBY_DB_OK);
            }
        }
        // Closed before the server starts, so the players are in the file when it opens the same
        // database.
        LobbyDatabaseClose(db);
        StartServer();
    }
    void TearDown() override { StopServer(); }

    // A failed ASSERT in this helper returns from the helper alone: the test is marked as failed,
    // but SetUp goes on with its next step. A null persona leaves the account without one.
    void AddPlayer(LobbyDatabase *db, const char *account, const char *persona)
    {
        LobbyAccountRecord record = {};
        std::snprintf(record.Name, sizeof(record.Name), "%s", account);
        std::snprintf(record.Mail, sizeof(record.Mail), "racer@example.org");
        ASSERT_TRUE(PasswordHashMake(kPassword, 4, &record.Password));
        ASSERT_EQ(LobbyDatabaseAddAccount(db, record), LOBBY_DB_OK);
        LobbyAccountRecord found;
        // The persona is added under the account's Id, which is read back by name after the
        // account is stored.
        ASSERT_EQ(LobbyDatabaseFindAccount(db, account, &found), LOBBY_DB_OK);
        if (persona != nullptr) ASSERT_EQ(LobbyDatabaseAddPersona(db, found.Id, persona), LOBBY_DB_OK);
    }
    // Also used to start again after StopServer, on the same folder. No port is set here: Ticket
    // asks the server for its lobby port and learns the messenger's port from the login answer.
    void StartServer()
    {
        LobbyServerOptions options = {};
        options.DataFolder = Folder.Path.c_str();
        options.ListenAddress = kLoopback;
        options.PasswordCostLog2 = 4;
        Server = LobbyServerCreate(options);
        ASSERT_NE(Server, nullptr);
        // StopServer leaves the flag true, so it is cleared before the new thread can look at it.
        Stop.store(false);
        Thread = std::thread([this] { LobbyServerRun(Server, &Stop); });
    }
    // The order matters: the running thread uses Server until LobbyServerRun returns, so it is
    // joined before the server is destroyed. The joinable test covers a SetUp that failed before
    // the thread began, and a thread left unjoined would end the whole process when destroyed.
    void StopServer()
    {
        Stop.store(true);
        if (Thread.joinable()) Thread.join();
        LobbyServerDestroy(Server);
        Server = nullptr;
    }

    // A lobby login's answer: the messenger ticket and port.
    bool Ticket(const char *account, std::string *ticket, uint16_t *port)
    {
        LobbyProbeClient *probe = LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), 5000);
        if (probe == nullptr) return false;
        const std::string login = std::string("NAME=") + account + "\nPASS=" + kPassword + "\n";
        bool ok = LobbyProbeSend(probe, LobbyTag("auth"), 0, login.c_str());
        uint32_t tag = 0, code = 0;
        char body[1024] = "";
        // Passes over messages with other tags until the answer to "auth" comes. A failed receive
        // clears ok and ends the loop.
        while (ok && (ok = LobbyProbeReceive(probe, &tag, &code, body, sizeof(body))) && tag != LobbyTag("auth")) {}
        LobbyProbeClose(probe);
        if (!ok || code != 0) return false;
        char text[64];
        TagFieldReadText(body, "MTIC", text, sizeof(text));
        *ticket = text;
        *port = (uint16_t)TagFieldReadInt(body, "MPRT", 0);
        // A login that succeeds but names no ticket or port counts as a failure, so no test goes
        // on with an empty ticket.
        return !ticket->empty() && *port != 0;
    }
    // Pumps the links until the condition holds or the bound passes.
    bool RunUntil(std::initializer_list<MessengerLink *> links, const std::function<bool()> &done, uint32_t boundMs = 5000)
    {
        // The links listed are updated before the condition is looked at, so even one that already
        // holds gets a round of pumping. A link left out of the list is not updated meanwhile. The
        // signed comparison below allows for the tick count wrapping.
        const uint32_t deadline = NetTickCount() + boundMs;
        while ((int32_t)(deadline - NetTickCount()) > 0)
        {
            for (MessengerLink *l : links) MessengerUpdate(l->Client);
            if (done()) return true;
            PlatformSleep(2);
        }
        return false;
    }
    // Half a second of pumping, for what must not arrive (or arrives unasked).
    void Settle(std::initializer_list<MessengerLink *> links)
    {
        // The condition never holds, so the full 500 ms pass; the false that comes back means
        // nothing here.
        RunUntil(links, [] { return false; }, 500);
    }
    // The player's messenger connected and logged in with a fresh ticket.
    bool Online(MessengerLink *link, const char *account, const char *persona)
    {
        std::string ticket;
        uint16_t port = 0;
        // A ticket works once, so each login fetches its own, over a separate lobby connection.
        if (!Ticket(account, &ticket, &port)) return false;
        // Drops the client and channel of an earlier login. Messages and lists seen afterwards
        // therefore come from the new session.
        link->Close();
        link->Channel = LobbyChannelCreate();
        MessengerClientSetup setup;
        setup.Channel = link->Channel;
        setup.OwnResource = "/vexorun/game";
        link->Client = MessengerClientCreate(setup);
        if (link->Client == nullptr || LobbyChannelConnect(link->Channel, "localhost", kLoopback, port) != 0)
            return false;
        // Turned on after the connect call and before MessengerLogin is handed the ticket.
        LobbyChannelSetSecure(link->Channel, 1);
        MessengerLogin(link->Client, persona, ticket.c_str());
        return RunUntil({link}, [&] { return link->Client->OnlineWord == MESSENGER_ONLINE; });
    }

    // Declared first and so destroyed last: the folder outlasts the other members, and TearDown
    // has stopped the server by then.
    ScratchFolder Folder;
    std::string CaFile;
    LobbyServer *Server = nullptr;
    // Written by the test's thread and watched by the server's, hence atomic.
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

TEST_F(MessengerServerFixture, AFriendRequestAcceptedListsBothAsFriendsAlsoAfterARestart)
{
    MessengerLink alice, bob;
    ASSERT_TRUE(Online(&alice, "accAlice", "Alice"));
    ASSERT_TRUE(Online(&bob, "accBob", "Bob"));
    ASSERT_EQ(MessengerRequestFriend(alice.Client, "Bob", nullptr, nullptr), 0);
    // Both links are pumped, as the request has to leave Alice's and arrive on Bob's. The buddy is
    // looked up anew on each pass because the entry may not exist until then.
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] { return BuddyHasRequestIn(MessengerFindBuddy(bob.Client, "Alice")); }));
    EXPECT_EQ(alice.Client->PendingResult, 0);
    // The 0 is the answer that accepts: the checks below expect both to be friends after it.
    ASSERT_EQ(MessengerAnswerFriend(bob.Client, "Alice", 0, nullptr, nullptr), 0);
    // Waits for three things: Bob is a friend in Alice's list, her outgoing request is gone, and
    // Bob's own command has finished. Bob's list can then be checked without another wait.
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] {
        return BuddyIsFriend(MessengerFindBuddy(alice.Client, "Bob")) &&
               !BuddyHasRequestOut(MessengerFindBuddy(alice.Client, "Bob")) && bob.Client->PendingResult == 0;
    }));
    EXPECT_TRUE(BuddyIsFriend(MessengerFindBuddy(bob.Client, "Alice")));
    EXPECT_FALSE(BuddyHasRequestIn(MessengerFindBuddy(bob.Client, "Alice")));

    alice.Close();
    bob.Close();
    // The new server shares nothing with the old one but the data folder, so the friendship found
    // below must have been stored there.
    StopServer();
    StartServer();
    ASSERT_TRUE(Online(&alice, "accAlice", "Alice"));
    ASSERT_TRUE(Online(&bob, "accBob", "Bob"));
    // Online waits for the login alone; the lists may still be on their way when it returns.
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] {
        return BuddyIsFriend(MessengerFindBuddy(alice.Client, "Bob")) &&
               BuddyIsFriend(MessengerFindBuddy(bob.Client, "Alice"));
    }));
    EXPECT_FALSE(BuddyHasRequestOut(MessengerFindBuddy(alice.Client, "Bob")));
}

TEST_F(MessengerServerFixture, PresenceReachesTheFriendAndAMessageHeldOfflineArrivesOnceAtLogin)
{
    MessengerLink alice, bob;
    ASSERT_TRUE(Online(&alice, "accAlice", "Alice"));
    ASSERT_TRUE(Online(&bob, "accBob", "Bob"));
    ASSERT_EQ(MessengerRequestFriend(alice.Client, "Bob", nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] { return MessengerFindBuddy(bob.Client, "Alice") != nullptr; }));
    ASSERT_EQ(MessengerAnswerFriend(bob.Client, "Alice", 0, nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] { return BuddyIsFriend(MessengerFindBuddy(alice.Client, "Bob")) != 0; }));

    ASSERT_EQ(MessengerSetPresence(alice.Client, 2, 5, "in the garage", 0), 0);
    // The wait looks at the presence value 2 alone; the text and the state 5 are read right after
    // it, so they must arrive together with it.
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] { return BuddyPresence(MessengerFindBuddy(bob.Client, "Alice")) == 2; }));
    char status[100];
    BuddyStatusText(MessengerFindBuddy(bob.Client, "Alice"), status);
    EXPECT_STREQ(status, "in the garage");
    EXPECT_EQ(BuddyPresenceState(MessengerFindBuddy(bob.Client, "Alice")), 5);

    // Bob leaves: Alice sees him disconnected, and her message waits for him.
    ASSERT_EQ(MessengerSetPresence(bob.Client, 1, -1, nullptr, 0), 0);
    // Seeing presence 1 first gives the later wait for 0 its meaning: the value has to drop
    // because Bob left, not because nothing was known of him yet.
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] { return BuddyPresence(MessengerFindBuddy(alice.Client, "Bob")) == 1; }));
    bob.Close();
    ASSERT_TRUE(RunUntil({&alice}, [&] { return BuddyPresence(MessengerFindBuddy(alice.Client, "Bob")) == 0; }));
    ASSERT_EQ(MessengerSendMessage(alice.Client, "Bob", "see you at the docks", nullptr, nullptr), 0);
    Settle({&alice}); // stored meanwhile
    ASSERT_TRUE(Online(&bob, "accBob", "Bob"));
    // Waits for at least one message, then requires exactly one, so a copy delivered in the same
    // round fails the test.
    ASSERT_TRUE(RunUntil({&bob}, [&] { return BuddyMessageCount(MessengerFindBuddy(bob.Client, "Alice")) > 0; }));
    MessengerBuddy *fromAlice = MessengerFindBuddy(bob.Client, "Alice");
    EXPECT_EQ(BuddyMessageCount(fromAlice), 1);
    EXPECT_STREQ(BuddyMessageAt(fromAlice, 0)->Text, "see you at the docks");

    // Once: the next login brings nothing more.
    bob.Close();
    ASSERT_TRUE(Online(&bob, "accBob", "Bob"));
    Settle({&bob});
    // Online made a new client, so this count covers what the second login delivered, not the
    // message read before it.
    EXPECT_EQ(BuddyMessageCount(MessengerFindBuddy(bob.Client, "Alice")), 0);
}

TEST_F(MessengerServerFixture, AfterABlockTheBlockedUsersMessagesAndInvitationAnswersAreNotDelivered)
{
    MessengerLink alice, bob;
    ASSERT_TRUE(Online(&alice, "accAlice", "Alice"));
    ASSERT_TRUE(Online(&bob, "accBob", "Bob"));
    // Before the block a message and an invitation answer both reach Bob.
    ASSERT_EQ(MessengerSendMessage(alice.Client, "Bob", "first", nullptr, nullptr), 0);
    // Neither player has asked the other to be a friend here, so Alice gets a temporary entry for
    // Bob before she answers his invitation.
    ASSERT_EQ(MessengerAddTemporary(alice.Client, "Bob", 0), 0);
    ASSERT_EQ(MessengerAnswerInvite(alice.Client, "Bob", 1, nullptr, nullptr), 0);
    // The message was sent before the invitation answer. Once the answer's flag 0x800 shows on
    // Bob's entry, the check below expects the message to be there as well.
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] {
        const MessengerBuddy *b = MessengerFindBuddy(bob.Client, "Alice");
        return b != nullptr && (b->Record->Flags & 0x800) != 0;
    }));
    // Taking the events also prepares the check after the block, which expects 0 and would
    // otherwise see these two flags again.
    EXPECT_EQ(BuddyTakeEvents(MessengerFindBuddy(bob.Client, "Alice")), (uint32_t)(0x800 | ROSTER_INVITE_PENDING));
    EXPECT_EQ(BuddyMessageCount(MessengerFindBuddy(bob.Client, "Alice")), 1);
    // Alice's commands must be finished before Bob blocks her, or one from before the block could
    // be judged by it.
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] { return alice.Client->PendingResult == 0; }));

    ASSERT_EQ(MessengerIgnore(bob.Client, "Alice", nullptr, nullptr), 0);
    // The block has to be confirmed before Alice writes again; otherwise "second" might reach the
    // server first and be delivered rightly.
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] { return bob.Client->PendingResult == 0; }));
    EXPECT_TRUE(BuddyIsIgnored(MessengerFindBuddy(bob.Client, "Alice")));
    // Removes "first", so that the count of 0 below speaks of messages sent after the block.
    BuddyDeleteMessages(MessengerFindBuddy(bob.Client, "Alice"), 0);

    ASSERT_EQ(MessengerSendMessage(alice.Client, "Bob", "second", nullptr, nullptr), 0);
    // Alice's three attempts each end with result 0: she gets the same answer as for a delivery
    // and is not told of the block.
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] { return alice.Client->PendingResult == 0; }));
    ASSERT_EQ(MessengerAnswerInvite(alice.Client, "Bob", 1, nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] { return alice.Client->PendingResult == 0; }));
    ASSERT_EQ(MessengerRequestFriend(alice.Client, "Bob", nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntil({&alice, &bob}, [&] { return alice.Client->PendingResult == 0; }));
    Settle({&alice, &bob});
    MessengerBuddy *blocked = MessengerFindBuddy(bob.Client, "Alice");
    // The block keeps Alice's entry in Bob's list, and the checks below read from it.
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(BuddyMessageCount(blocked), 0);
    EXPECT_EQ(BuddyTakeEvents(blocked), 0u);
    EXPECT_FALSE(BuddyHasRequestIn(blocked));
    // Nor are they held for later.
    bob.Close();
    ASSERT_EQ(MessengerSendMessage(alice.Client, "Bob", "third", nullptr, nullptr), 0);
    Settle({&alice});
    ASSERT_TRUE(Online(&bob, "accBob", "Bob"));
    Settle({&bob});
    // The new client starts without messages, so 0 means that neither "second" nor "third" was
    // kept for this login.
    EXPECT_EQ(BuddyMessageCount(MessengerFindBuddy(bob.Client, "Alice")), 0);
}

TEST_F(MessengerServerFixture, ASearchForBoListsBobAndAtMostTwentyNames)
{
    MessengerLink alice;
    ASSERT_TRUE(Online(&alice, "accAlice", "Alice"));
    ASSERT_EQ(MessengerSearch(alice.Client, "bo", nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntil({&alice}, [&] { return alice.Client->PendingResult == 0; }));
    int found = 0;
    bool bob = false;
    // Looks at 25 places, more than the 20 allowed, so that a longer result would be counted and
    // fail.
    for (int i = 0; i < 25; ++i)
    {
        const char *name = MessengerSearchResult(alice.Client, i);
        if (name == nullptr) continue;
        ++found;
        bob = bob || std::strcmp(name, "Bob") == 0;
        EXPECT_NE(FindTextNoCase(name, "bo"), nullptr) << name;
    }
    // Five of the 25 matches are left out, so the server's order must place Bob among the 20 it
    // returns.
    EXPECT_TRUE(bob);
    EXPECT_EQ(found, 20); // 25 names hold "bo"
}

TEST_F(MessengerServerFixture, ATicketIsRefusedOnceUsedOrForAnotherAccount)
{
    std::string ticket;
    uint16_t port = 0;
    ASSERT_TRUE(Ticket("accAlice", &ticket, &port));
    struct Case
    {
        const char *Persona;
        bool Accepted;
    };
    // Bob's persona with Alice's ticket, then the same ticket again for Alice.
    const Case cases[] = {{"Bob", false}, {"Alice", false}};
    std::string fresh;
    // Fetched before the first ticket is misused, so the last login shows that those refusals
    // leave another ticket of the same account usable.
    ASSERT_TRUE(Ticket("accAlice", &fresh, &port));
    // Both tries present the first ticket. The try as Bob uses it up, which is why the second is
    // refused although the ticket was made for Alice's account.
    const std::string tickets[] = {ticket, ticket};
    for (int i = 0; i < 2; ++i)
    {
        // A plain probe sends the login by hand, so a persona can be paired with a ticket that is
        // not its own and the answer's code read directly.
        LobbyProbeClient *probe = LobbyProbeConnect(CaFile.c_str(), kLoopback, port, 5000);
        ASSERT_NE(probe, nullptr);
        const std::string login = std::string("USER=") + cases[i].Persona + "\nTICK=" + tickets[i] + "\n";
        ASSERT_TRUE(LobbyProbeSend(probe, LobbyTag("auth"), 0, login.c_str()));
        uint32_t tag = 0, code = 0;
        char body[256];
        bool got = false;
        while ((got = LobbyProbeReceive(probe, &tag, &code, body, sizeof(body))) && tag != LobbyTag("auth")) {}
        ASSERT_TRUE(got);
        EXPECT_EQ(code == 0, cases[i].Accepted) << i;
        LobbyProbeClose(probe);
    }
    // The fresh one still works.
    LobbyProbeClient *probe = LobbyProbeConnect(CaFile.c_str(), kLoopback, port, 5000);
    ASSERT_NE(probe, nullptr);
    // The persona was stored as "Alice"; the login in small letters must work too.
    ASSERT_TRUE(LobbyProbeSend(probe, LobbyTag("auth"), 0, ("USER=alice\nTICK=" + fresh + "\n").c_str()));
    // Starts at 1 so that a connection that ends without an answer fails the check instead of
    // passing as 0.
    uint32_t tag = 0, code = 1;
    char body[256];
    while (LobbyProbeReceive(probe, &tag, &code, body, sizeof(body)) && tag != LobbyTag("auth")) {}
    EXPECT_EQ(code, 0u);
    LobbyProbeClose(probe);
}

} // namespace

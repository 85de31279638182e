#include "MessengerWire.h"

#include "net/lib/MessengerClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

struct ResultSeen
{
    int Calls = 0;
    int Code = 0;
    int Result = 99;
};

static void OnResult(MessengerClient *, int code, int result, void *argument)
{
    ResultSeen *seen = (ResultSeen *)argument;
    ++seen->Calls;
    seen->Code = code;
    seen->Result = result;
}

static void CountChanges(MessengerClient *, int what, int, void *argument)
{
    if (what == 5) ++*(int *)argument;
}

class MessengerClientTest : public ::testing::Test
{
protected:
    LobbyChannel *Channel = nullptr;
    MessengerClient *Client = nullptr;
    int Changes = 0;

    void SetUp() override
    {
        Channel = LobbyChannelCreate();
        ASSERT_NE(Channel, nullptr);
        MessengerClientSetup setup;
        setup.Channel = Channel;
        setup.OwnResource = "/abc/x";
        setup.TemporaryLimit = 2;
        setup.Notifier = CountChanges;
        setup.NotifierArgument = &Changes;
        Client = MessengerClientCreate(setup);
        ASSERT_NE(Client, nullptr);
    }
    void TearDown() override
    {
        MessengerClientDestroy(Client);
        LobbyChannelDestroy(Channel);
    }
    void Receive(const char *tag, uint32_t code, const char *body)
    {
        RosterReceive(Client->Roster, LobbyTag(*(const char(*)[5])tag), code, body);
    }
    // The link up and the login accepted, as the server answers them.
    void Online()
    {
        RosterReceive(Client->Roster, kLobbyPseudoTag, kLobbyConnected, nullptr);
        Receive("auth", 0, "");
        ASSERT_EQ(Client->OnlineWord, MESSENGER_ONLINE);
        TakeSent(Channel);
    }
};

TEST_F(MessengerClientTest, CallsBeforeTheLoginAnswerOfflineAndWithoutAConnectionDisconnected)
{
    struct Case
    {
        const char *Call;
        int (*Run)(MessengerClient *);
    };
    const Case cases[] = {
        {"add", [](MessengerClient *c) { return MessengerAdd(c, "bob", MESSENGER_ADD_FRIEND, 0, nullptr, nullptr); }},
        {"remove", [](MessengerClient *c) { return MessengerRemove(c, "bob", MESSENGER_ADD_FRIEND, nullptr, nullptr); }},
        {"friend", [](MessengerClient *c) { return MessengerRequestFriend(c, "bob", nullptr, nullptr); }},
        {"answer", [](MessengerClient *c) { return MessengerAnswerFriend(c, "bob", 0, nullptr, nullptr); }},
        {"search", [](MessengerClient *c) { return MessengerSearch(c, "bo", nullptr, nullptr); }},
        {"message", [](MessengerClient *c) { return MessengerSendMessage(c, "bob", "hi", nullptr, nullptr); }},
    };
    for (const Case &c : cases) EXPECT_EQ(c.Run(Client), -110) << c.Call;
    RosterReceive(Client->Roster, kLobbyPseudoTag, kLobbyConnected, nullptr);
    for (const Case &c : cases) EXPECT_EQ(c.Run(Client), -4) << c.Call;
    for (const Case &c : cases) EXPECT_EQ(c.Run(nullptr), -4) << c.Call;
    EXPECT_EQ(MessengerSetPresence(Client, 1, -1, nullptr, 0), -4);
    EXPECT_TRUE(TakeSent(Channel).empty());
    // A refused login leaves the client offline.
    Receive("auth", LobbyTag("tick"), "");
    EXPECT_NE(Client->OnlineWord, MESSENGER_ONLINE);
}

TEST_F(MessengerClientTest, ASecondFriendRequestWhileTheFirstAwaitsItsReplyIsRefusedAndSendsNothing)
{
    Online();
    ResultSeen first;
    ASSERT_EQ(MessengerRequestFriend(Client, "bob", OnResult, &first), 0);
    EXPECT_EQ(Client->PendingResult, MESSENGER_WAITING);
    const std::vector<WireMessage> sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(MessengerRequestFriend(Client, "carl", nullptr, nullptr), -1);
    EXPECT_TRUE(TakeSent(Channel).empty());
    EXPECT_EQ(MessengerFindBuddy(Client, "carl"), nullptr);

    // The reply ends the wait through the callback, once.
    const std::string reply = "ID=" + sent[0].Field("ID");
    Receive("addu", 0, reply.c_str());
    EXPECT_EQ(first.Calls, 1);
    EXPECT_EQ(first.Code, 2);
    EXPECT_EQ(first.Result, 0);
    EXPECT_EQ(Client->PendingResult, 0);
    EXPECT_EQ(MessengerRequestFriend(Client, "carl", nullptr, nullptr), 0);
}

TEST_F(MessengerClientTest, RepliesMapFullAndServerFailuresAndCancelEndsTheWait)
{
    Online();
    struct Case
    {
        uint32_t Code;
        int Result;
    };
    const Case cases[] = {{LobbyTag("full"), MESSENGER_FULL}, {LobbyTag("fail"), MESSENGER_SERVER_FAILED}, {0, 0}};
    int n = 0;
    for (const Case &c : cases)
    {
        ResultSeen seen;
        char name[8];
        std::snprintf(name, sizeof(name), "u%d", n++);
        ASSERT_EQ(MessengerAdd(Client, name, MESSENGER_ADD_IGNORE, 0, OnResult, &seen), 0);
        const std::vector<WireMessage> sent = TakeSent(Channel);
        ASSERT_EQ(sent.size(), 1u);
        Receive("addu", c.Code, ("ID=" + sent[0].Field("ID")).c_str());
        EXPECT_EQ(seen.Result, c.Result) << name;
        EXPECT_EQ(Client->PendingResult, c.Result) << name;
    }
    ResultSeen cancelled;
    ASSERT_EQ(MessengerSearch(Client, "bo", OnResult, &cancelled), 0);
    MessengerCancelWait(Client);
    EXPECT_EQ(cancelled.Code, 10);
    EXPECT_EQ(cancelled.Result, MESSENGER_CANCELLED);
    EXPECT_EQ(Client->PendingResult, MESSENGER_CANCELLED);
}

TEST_F(MessengerClientTest, WithTheTemporaryLimitReachedAndEveryTemporaryMemberAFriendATemporaryAddIsRefused)
{
    Online();
    ASSERT_EQ(MessengerAddTemporary(Client, "t1", 0), 0);
    ASSERT_EQ(MessengerAddTemporary(Client, "t2", 0), 0);
    // Both become friends on the server's word.
    Receive("+rst", 0, "USER=t1\nFLAG=4");
    Receive("+rst", 0, "USER=t2\nFLAG=4");
    TakeSent(Channel);
    EXPECT_EQ(MessengerAddTemporary(Client, "t3", 0), -5);
    EXPECT_EQ(MessengerFindBuddy(Client, "t3"), nullptr);
    EXPECT_TRUE(TakeSent(Channel).empty());

    // With a plain temporary member, that one is evicted instead.
    Receive("+rst", 0, "USER=t2\nFLAG=0");
    ASSERT_NE(RosterFind(Client->Roster, "t2"), nullptr); // still held by its temporary flag
    EXPECT_EQ(MessengerAddTemporary(Client, "t3", 0), 0);
    EXPECT_EQ(RosterFind(Client->Roster, "t2"), nullptr);
    EXPECT_NE(MessengerFindBuddy(Client, "t3"), nullptr);
    EXPECT_NE(MessengerFindBuddy(Client, "t1"), nullptr);
}

TEST_F(MessengerClientTest, ATemporaryAddForAFriendOnlyOrsTheEventBitsAndNotifies)
{
    Online();
    Receive("+rst", 0, "USER=bob\nFLAG=4");
    MessengerBuddy *bob = MessengerFindBuddy(Client, "bob");
    ASSERT_NE(bob, nullptr);
    const uint32_t flagsBefore = bob->Record->Flags;
    const int changesBefore = Changes;
    ASSERT_EQ(MessengerAddTemporary(Client, "bob", 0x10), 0);
    EXPECT_TRUE(TakeSent(Channel).empty());
    EXPECT_EQ(bob->Events, 0x10);
    EXPECT_EQ(bob->Record->Flags, flagsBefore);
    EXPECT_EQ(Changes, changesBefore + 1);
    // The same bits again: nothing changed, no notice.
    ASSERT_EQ(MessengerAddTemporary(Client, "bob", 0x10), 0);
    EXPECT_EQ(Changes, changesBefore + 1);
}

TEST_F(MessengerClientTest, ATemporaryAddWhileARequestWaitsLeavesThatRequestWaiting)
{
    Online();
    ResultSeen friendRequest;
    ASSERT_EQ(MessengerRequestFriend(Client, "bob", OnResult, &friendRequest), 0);
    const std::string id = TakeSent(Channel)[0].Field("ID");
    ASSERT_EQ(MessengerAddTemporary(Client, "stranger", 0), 0);
    EXPECT_EQ(Client->PendingResult, MESSENGER_WAITING);
    Receive("addu", 0, ("ID=" + id).c_str());
    EXPECT_EQ(friendRequest.Calls, 1);
    EXPECT_EQ(friendRequest.Result, 0);
}

TEST_F(MessengerClientTest, AMessageTakesTheOwnResourceAndSelectedSendsJoinTheNames)
{
    Online();
    ASSERT_EQ(MessengerSendMessage(Client, "bob", "hello", nullptr, nullptr), 0);
    std::vector<WireMessage> sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Command, "SEND");
    EXPECT_EQ(sent[0].Field("USER"), "bob/abc");
    EXPECT_EQ(sent[0].Field("TYPE"), "C");
    EXPECT_EQ(sent[0].Field("BODY"), "hello");
    EXPECT_EQ(sent[0].Field("SECS"), "259200");
    Receive("send", 0, "");

    EXPECT_EQ(MessengerSendToSelected(Client, "hi", 1, nullptr, nullptr), -8);
    EXPECT_TRUE(TakeSent(Channel).empty());
    Receive("+rst", 0, "USER=ann\nFLAG=4");
    Receive("+rst", 0, "USER=cy\nFLAG=4");
    ASSERT_EQ(MessengerSelect(Client, "ann"), 0);
    ASSERT_EQ(MessengerSelect(Client, "cy"), 0);
    EXPECT_EQ(MessengerSelect(Client, "nobody"), -8);
    ASSERT_EQ(MessengerSendToSelected(Client, "hi", 1, nullptr, nullptr), 0);
    sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Command, "BRDC");
    EXPECT_EQ(sent[0].Field("USER"), "ann/abc,cy/abc");
    EXPECT_EQ(BuddyIsSelected(MessengerFindBuddy(Client, "ann")), 0);
}

TEST_F(MessengerClientTest, AStrangersMessageMakesATemporaryContactHoldingIt)
{
    Online();
    Receive("+msg", 0, "USER=zoe\nBODY=race me");
    MessengerBuddy *zoe = MessengerFindBuddy(Client, "zoe");
    ASSERT_NE(zoe, nullptr);
    EXPECT_TRUE(zoe->Record->Flags & ROSTER_TEMPORARY);
    EXPECT_EQ(BuddyUnreadCount(zoe), 1);
    EXPECT_EQ(Client->MessageCount, 1);
    const int first = BuddyNextUnread(zoe, 0, 1);
    ASSERT_EQ(first, 0);
    EXPECT_STREQ(BuddyMessageAt(zoe, first)->Text, "race me");
    EXPECT_EQ(BuddyNextUnread(zoe, 0, 0), -1);
    Receive("+msg", 0, "USER=zoe\nBODY=now");
    BuddyDeleteMessages(zoe, 1);
    EXPECT_EQ(BuddyMessageCount(zoe), 1);
    EXPECT_EQ(Client->MessageCount, 1);
}

TEST_F(MessengerClientTest, BuddyQueriesReadTheRecordsFlags)
{
    Online();
    Receive("+rst", 0, "USER=f\nFLAG=4");
    Receive("+rst", 0, "USER=i\nFLAG=512");
    Receive("+rst", 0, "USER=r\nFLAG=262144");
    Receive("+rst", 0, "USER=n\nFLAG=33554436");
    struct Case
    {
        const char *Name;
        int Friend, Ignored, RequestIn, Plain, NoContact;
    };
    const Case cases[] = {{"f", 1, 0, 0, 0, 0}, {"i", 0, 1, 0, 0, 0}, {"r", 0, 0, 1, 0, 0}, {"n", 1, 0, 0, 0, 1}};
    for (const Case &c : cases)
    {
        const MessengerBuddy *b = MessengerFindBuddy(Client, c.Name);
        ASSERT_NE(b, nullptr) << c.Name;
        EXPECT_EQ(BuddyIsFriend(b), c.Friend) << c.Name;
        EXPECT_EQ(BuddyIsIgnored(b), c.Ignored) << c.Name;
        EXPECT_EQ(BuddyHasRequestIn(b), c.RequestIn) << c.Name;
        EXPECT_EQ(BuddyIsPlain(b), c.Plain) << c.Name;
        EXPECT_EQ(BuddyFlag(b, 25), c.NoContact) << c.Name;
    }
    EXPECT_EQ(MessengerCountFlag(Client, ROSTER_FRIEND), 2);
    EXPECT_EQ(MessengerSendMessage(Client, "n", "hi", nullptr, nullptr), -2);
    EXPECT_EQ(MessengerRequestFriend(Client, "n", nullptr, nullptr), -2);
    EXPECT_EQ(BuddyIsFriend(nullptr), 0);

    // An invitation answer is taken once with its pending bit.
    Receive("+inv", 0, "USER=f\nANSW=Y");
    MessengerBuddy *f = MessengerFindBuddy(Client, "f");
    EXPECT_EQ(BuddyTakeEvents(f), (uint32_t)(0x8000 | ROSTER_INVITE_PENDING));
    EXPECT_EQ(BuddyTakeEvents(f), 0u);
}

TEST_F(MessengerClientTest, TheStatusTextGoesThroughTheNameTable)
{
    // Printable ASCII as itself, nothing else: one range of 95 codes, their bytes packed two a word.
    uint16_t ranges[2 + 48 + 2] = {0x20, 0x7E};
    unsigned char *bytes = (unsigned char *)(ranges + 2);
    for (int i = 0; i < 95; ++i) bytes[i] = (unsigned char)(0x20 + i);
    Online();
    Receive("+rst", 0, "USER=f\nFLAG=4");
    Receive("+prs", 0, "USER=f\nSHOW=CHAT\nPROD=caf\xC3\xA9 run");
    char text[100];
    BuddyStatusText(MessengerFindBuddy(Client, "f"), text);
    EXPECT_STREQ(text, "caf\xC3\xA9 run");
    Client->NameTable = ranges;
    BuddyStatusText(MessengerFindBuddy(Client, "f"), text);
    EXPECT_STREQ(text, "caf* run");
    EXPECT_EQ(BuddyPresence(MessengerFindBuddy(Client, "f")), 1);
}

// The messenger service without sockets: tickets and their time, commands
// before a login, the limits answered "full", and hostile bodies.
#include "server/MessengerService.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldValues.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// The service reads this clock through TestNowMs, so a test lets time pass by adding to it instead
// of sleeping.
uint64_t sNowMs = 5000;
uint64_t TestNowMs()
{
    return sNowMs;
}

struct Pushed
{
    std::string User;
    uint32_t Tag;
    std::string Body;
};

// Takes the place of delivery to a connected persona. The context must be the address of a vector
// of Pushed, since the cast is unchecked. Returning true reports the push as taken, and the
// unnamed fourth argument is not recorded.
bool CollectPush(void *context, const char *user, uint32_t tag, uint32_t, const char *body)
{
    ((std::vector<Pushed> *)context)->push_back(Pushed{user, tag, body});
    return true;
}

struct MessengerServiceTest : ::testing::Test
{
    void SetUp() override
    {
        // The clock is shared by the whole process and the ticket test moves it forward, so it is
        // set back before each test.
        sNowMs = 5000;
        Database = LobbyDatabaseOpen(":memory:");
        ASSERT_NE(Database, nullptr);
        Post = LobbyPostOffice{CollectPush, nullptr, &Pushes, nullptr};
        Service.Database = Database;
        // The service holds a pointer to Post, so a test that replaces Post.ToPersona midway
        // changes what the service calls from then on.
        Service.Post = &Post;
        Service.NowMs = TestNowMs;
    }
    void TearDown() override { LobbyDatabaseClose(Database); }

    // Adds an account, then finds it again by name to learn the id the database gave it. With a
    // null persona the account starts without one, and the caller can add personas under the
    // returned or looked-up id.
    int64_t Account(const char *account, const char *persona)
    {
        LobbyAccountRecord record = {};
        std::snprintf(record.Name, sizeof(record.Name), "%s", account);
        LobbyDatabaseAddAccount(Database, record);
        LobbyAccountRecord found;
        LobbyDatabaseFindAccount(Database, account, &found);
        if (persona != nullptr) LobbyDatabaseAddPersona(Database, found.Id, persona);
        return found.Id;
    }
    // Runs one message through the service and splits the bytes it wrote into replies. LobbyTag
    // takes an array of five characters, so the pointer is cast to one: the tag must be a text of
    // exactly four letters plus its terminator.
    std::vector<LobbyReply> Handle(MessengerSession *session, const char *tag, const std::string &body)
    {
        std::vector<uint8_t> out;
        MessengerHandleMessage(&Service, session, LobbyTag(*(const char(*)[5])tag), 0, body.c_str(), &out);
        return SplitReplies(out);
    }
    // Logged in as persona of the account, through a fresh ticket.
    void LogIn(MessengerSession *session, int64_t account, const char *persona)
    {
        // A failed ASSERT returns from this helper only, not from the test that called it.
        char ticket[MESSENGER_TICKET_TEXT];
        ASSERT_TRUE(MessengerIssueTicket(&Service, account, ticket));
        const std::vector<LobbyReply> replies = Handle(session, "auth", std::string("USER=") + persona + "\nTICK=" + ticket);
        ASSERT_FALSE(replies.empty());
        ASSERT_EQ(replies[0].Code, 0u);
    }

    LobbyDatabase *Database = nullptr;
    std::vector<Pushed> Pushes;
    LobbyPostOffice Post;
    MessengerService Service;
};

TEST_F(MessengerServiceTest, ATicketServesOnceWithinSixtySeconds)
{
    const int64_t id = Account("accRay", "Ray");
    struct Case
    {
        uint64_t AgeMs;
        bool UseTwice;
        bool Accepted;
    };
    // A ticket is good while its age is below 60000 ms: 59999 still logs in, 60000 does not. The
    // last case has a ticket of age 0, so only its earlier use can cause the refusal.
    const Case cases[] = {{0, false, true}, {59999, false, true}, {60000, false, false}, {0, true, false}};
    for (const Case &c : cases)
    {
        char ticket[MESSENGER_TICKET_TEXT];
        ASSERT_TRUE(MessengerIssueTicket(&Service, id, ticket));
        // The clock is not turned back between cases. The second ticket is issued at 5000 and
        // tried at 64999; the third is issued at 64999 and tried at 124999. Age therefore has to
        // be counted from the issue of each ticket.
        sNowMs += c.AgeMs;
        const std::string login = std::string("USER=Ray\nTICK=") + ticket;
        if (c.UseTwice)
        {
            // The first use goes through a session of its own. The second login then starts from a
            // session that is not logged in, and fails because of the ticket alone.
            MessengerSession first = {};
            Handle(&first, "auth", login);
        }
        MessengerSession session = {};
        const std::vector<LobbyReply> replies = Handle(&session, "auth", login);
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies[0].Code == 0, c.Accepted) << c.AgeMs << " twice " << c.UseTwice;
        EXPECT_EQ(session.LoggedIn, c.Accepted);
    }
}

TEST_F(MessengerServiceTest, CommandsBeforeALoginAreRefusedAndChangeNothing)
{
    Account("accRay", "Ray");
    Account("accSue", "Sue");
    MessengerSession session = {};
    const char *commands[] = {"RADD", "RADM", "RDEM", "RRSP", "SEND", "PSET", "USCH", "GRSP"};
    for (const char *command : commands)
    {
        // The same body serves all the commands and names a persona that exists, so the missing
        // login must be noticed before the service looks at what the command asks for.
        const std::vector<LobbyReply> replies = Handle(&session, command, "USER=Sue\nID=4\nLIST=B\nBODY=x\nANSW=Y");
        ASSERT_EQ(replies.size(), 1u) << command;
        EXPECT_EQ(replies[0].Code, LobbyTag("auth")) << command;
    }
    // A SEND that slipped through would show up either as a push or as a message held for Sue, so
    // both places are checked.
    EXPECT_TRUE(Pushes.empty());
    EXPECT_EQ(LobbyDatabaseCountHeldMessages(Database, "Sue"), 0);
}

TEST_F(MessengerServiceTest, ListsAndHeldMessagesAnswerFullAtTheirLimits)
{
    const int64_t ray = Account("accRay", "Ray");
    for (int i = 0; i < MESSENGER_FRIEND_LIMIT + 1; ++i)
    {
        char account[20], persona[16];
        std::snprintf(account, sizeof(account), "acc%d", i / 4);
        std::snprintf(persona, sizeof(persona), "Racer%03d", i);
        // Four personas share an account, which is created at the first of them. For i = 4, acc1
        // is created and gets Racer004; for i = 5 to 7 it is only looked up.
        if (i % 4 == 0) Account(account, nullptr);
        LobbyAccountRecord found;
        LobbyDatabaseFindAccount(Database, account, &found);
        LobbyDatabaseAddPersona(Database, found.Id, persona);
    }
    MessengerSession session = {};
    LogIn(&session, ray, "Ray");
    for (int i = 0; i < MESSENGER_FRIEND_LIMIT + 1; ++i)
    {
        char body[64];
        // IDs start at 1, so none equals the 0 passed to TagFieldReadInt below, and a reply that
        // lost its ID cannot pass by chance.
        std::snprintf(body, sizeof(body), "USER=Racer%03d\nID=%d\nLIST=B\nPRES=Y", i, i + 1);
        const std::vector<LobbyReply> replies = Handle(&session, "RADD", body);
        ASSERT_EQ(replies.size(), 1u);
        // The index counts the friends already added, so the first refusal falls on i ==
        // MESSENGER_FRIEND_LIMIT. The refusal must echo the request's ID just as a success does.
        EXPECT_EQ(replies[0].Code, i < MESSENGER_FRIEND_LIMIT ? 0u : LobbyTag("full")) << i;
        EXPECT_EQ(TagFieldReadInt(replies[0].Body.c_str(), "ID", 0), i + 1);
    }
    // Racer000 is offline to the service when nobody takes the push.
    Post.ToPersona = [](void *, const char *, uint32_t, uint32_t, const char *) { return false; };
    for (int i = 0; i < MESSENGER_HELD_LIMIT + 1; ++i)
    {
        const std::vector<LobbyReply> replies = Handle(&session, "SEND", "TYPE=C\nUSER=Racer000/x\nBODY=hi");
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].Code, i < MESSENGER_HELD_LIMIT ? 0u : LobbyTag("full")) << i;
    }
    // The message answered "full" must not be stored, so the count stays at the limit. The
    // messages were addressed to "Racer000/x" but are counted under "Racer000", so the part from
    // the slash on does not belong to the persona's name.
    EXPECT_EQ(LobbyDatabaseCountHeldMessages(Database, "Racer000"), MESSENGER_HELD_LIMIT);
}

TEST_F(MessengerServiceTest, HostileBodiesGetRefusalsAndNoPushes)
{
    const int64_t ray = Account("accRay", "Ray");
    Account("accSue", "Sue");
    MessengerSession session = {};
    LogIn(&session, ray, "Ray");
    // Whatever the login pushed is dropped here, so the check at the end speaks only for the
    // bodies below.
    Pushes.clear();
    const std::string longName = "USER=" + std::string(300, 'S') + "\nID=1\nLIST=B";
    struct Case
    {
        const char *Command;
        std::string Body;
        uint32_t Code;
    };
    // One logged-in session takes all the cases in turn, so a refusal must also leave it fit for
    // the next command. Unknown and overlong names give the same "user" code, while Sue, who
    // exists but asked nothing, gives "none". A message with no body and one with 300 characters
    // both give "fail".
    const Case cases[] = {
        {"RADD", longName, LobbyTag("user")},
        {"RADD", "USER=Nobody\nID=1\nLIST=B", LobbyTag("user")},
        {"RADD", "USER=ray\nID=1\nLIST=B", LobbyTag("user")}, // oneself
        {"RRSP", "USER=Sue\nID=2\nANSW=Y", LobbyTag("none")},  // nobody asked
        {"SEND", "USER=Sue", LobbyTag("fail")},
        {"SEND", "USER=Sue\nBODY=" + std::string(300, 'b'), LobbyTag("fail")},
        {"USCH", "ID=3\nMAXR=5000", LobbyTag("fail")},
        {"GRSP", "USER=Nobody\nID=5\nANSW=Y", LobbyTag("user")},
        {"GRVK", "USER=Nobody\nID=6", LobbyTag("user")},
        {"ZZZZ", "", LobbyTag("unkn")},
    };
    for (const Case &c : cases)
    {
        const std::vector<LobbyReply> replies = Handle(&session, c.Command, c.Body);
        ASSERT_EQ(replies.size(), 1u) << c.Command;
        // The body is cut to 40 characters to keep the 300-character cases from flooding a failure
        // message.
        EXPECT_EQ(replies[0].Code, c.Code) << c.Command << " " << c.Body.substr(0, 40);
    }
    EXPECT_TRUE(Pushes.empty());
}

} // namespace

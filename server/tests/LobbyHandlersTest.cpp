/*
 * Drives the lobby's message handlers directly, with no socket. Each test sends tagged text bodies
 * through LobbyHandleMessage, splits the bytes it appends into replies, and checks the reply code,
 * body fields, session and stored rows. Code 0 means success, and a refusal carries a
 * four-character tag as its code. State builds up within a test, because the session remembers the
 * account and persona and the database keeps earlier writes, so the order of messages matters.
 * GoogleTest builds a new fixture for each test, so nothing carries over between them.
 */
#include "server/LobbyHandlers.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "server/LobbyDatabase.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// A four-character tag given at run time.
uint32_t TagOf(const char *text)
{
    // Packs the first character into the highest byte, so "auth" gives 0x61757468. The cast to
    // uint8_t comes first so that a negative char cannot spread its sign bits over the other
    // bytes. The text must hold at least four characters.
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

// A lobby server's handlers over a database in memory, with a cheap scrypt
// cost so that each case makes and checks hashes quickly.
struct HandlerFixture : ::testing::Test
{
    void SetUp() override
    {
        Database = LobbyDatabaseOpen(":memory:");
        ASSERT_NE(Database, nullptr);
        Settings.Database = Database;
        Settings.LobbyPort = 4321;
        Settings.PasswordCostLog2 = 4;
        Settings.Log = nullptr;
        // The first number is the client's address as the server sees it, which the addr reply
        // returns. The second is the address the client reached, which the @dir reply returns.
        // They differ so that a swap would show.
        LobbySessionStart(&Session, LOBBY_ROLE_SERVER, 0x0A000002, 0x7F000001);
    }
    void TearDown() override { LobbyDatabaseClose(Database); }

    // Returns whatever one message produces, possibly nothing, since the buffer starts empty on
    // each call. Without a session argument the message goes to the fixture's own Session, so
    // successive calls share its login state.
    std::vector<LobbyReply> Send(const char *tag, const std::string &body, LobbySession *session = nullptr)
    {
        std::vector<uint8_t> out;
        LobbyHandleMessage(Settings, session != nullptr ? session : &Session, TagOf(tag), 0, body.c_str(), &out);
        return SplitReplies(out);
    }
    LobbyReply One(const char *tag, const std::string &body, LobbySession *session = nullptr)
    {
        std::vector<LobbyReply> replies = Send(tag, body, session);
        // An EXPECT is needed here because the ASSERT macros work only in functions returning
        // void. After a wrong count the caller still gets a reply to inspect: the first one, or a
        // blank one whose code 0 looks like success although the test has already failed.
        EXPECT_EQ(replies.size(), 1u) << tag;
        return replies.empty() ? LobbyReply{0, 0, ""} : replies[0];
    }
    // Leaves the session logged out; Login is a separate step. A failed ASSERT in here leaves only
    // this helper, and the calling test carries on.
    void MakeAccount(const char *name, const char *password)
    {
        const LobbyReply r = One("acct", std::string("NAME=") + name + "\nPASS=" + password +
                                             "\nMAIL=racer@example.org\nBORN=19900214\nGEND=M\nSPAM=NN\nTOS=1\n");
        ASSERT_EQ(r.Code, 0u) << name;
    }
    void Login(const char *name, const char *password, LobbySession *session = nullptr)
    {
        const LobbyReply r = One("auth", std::string("NAME=") + name + "\nPASS=" + password + "\n", session);
        ASSERT_EQ(r.Code, 0u) << name;
    }
    // A missing field and an empty one both come back as "". Tests that must prove a field absent
    // compare TagFieldFind with nullptr instead.
    static std::string Field(const LobbyReply &r, const char *name)
    {
        char text[600] = "";
        TagFieldGetString(TagFieldFind(r.Body.c_str(), name), text, sizeof(text), "");
        return text;
    }

    LobbyDatabase *Database = nullptr;
    LobbyServerSettings Settings{};
    LobbySession Session{};
};

TEST_F(HandlerFixture, RedirectorNamesTheLobbyServerAtTheAddressTheClientReached)
{
    LobbySession redirector;
    LobbySessionStart(&redirector, LOBBY_ROLE_REDIRECTOR, 0x0A000002, 0x7F000001);
    const LobbyReply r = One("@dir", "VERS=test\n", &redirector);
    EXPECT_EQ(r.Tag, LobbyTag("@dir"));
    EXPECT_EQ(r.Code, 0u);
    EXPECT_EQ(TagFieldGetAddress(TagFieldFind(r.Body.c_str(), "ADDR"), 0), 0x7F000001u);
    EXPECT_EQ(TagFieldGetInt(TagFieldFind(r.Body.c_str(), "PORT"), 0), 4321);
    EXPECT_EQ(TagFieldFind(r.Body.c_str(), "DIRECT"), nullptr);
    // The redirector keeps no ticket and answers nothing of the lobby's.
    EXPECT_EQ(One("@tic", "RC4+MD5-V2", &redirector).Body, "");
    // A login attempt on a redirector session is refused as an unknown command, not as a bad
    // password, so the session's role decides which tags are accepted.
    EXPECT_EQ(One("auth", "NAME=a\nPASS=b\n", &redirector).Code, LobbyTag("unkn"));
}

TEST_F(HandlerFixture, ConnectionStepsAnswerInOrderAndTheKeyExchangeCarriesNoKey)
{
    // All five messages append to one buffer, so the replies can be checked for order as well as
    // content.
    std::vector<uint8_t> out;
    LobbyHandleMessage(Settings, &Session, LobbyTag("addr"), 0, "ADDR=192.168.1.4\nPORT=5000\n", &out);
    LobbyHandleMessage(Settings, &Session, LobbyTag("skey"), 0, "SKEY=$5075626c6963204b6579\n", &out);
    LobbyHandleMessage(Settings, &Session, LobbyTag("news"), 0, "NAME=7\n", &out);
    LobbyHandleMessage(Settings, &Session, LobbyTag("sele"), 0, "MYGAME=1\nSTATS=5000\nASYNC=1\nMESGS=1", &out);
    // The client's keep-alive gets no answer, which is why five messages give four replies.
    LobbyHandleMessage(Settings, &Session, LobbyTag("~png"), 0, "REF=2026.1.1 0:00:00\n", &out);
    const std::vector<LobbyReply> replies = SplitReplies(out);
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0].Tag, LobbyTag("addr"));
    EXPECT_EQ(TagFieldGetAddress(TagFieldFind(replies[0].Body.c_str(), "ADDR"), 0), 0x0A000002u);
    EXPECT_EQ(replies[1].Tag, LobbyTag("skey"));
    EXPECT_EQ(replies[1].Code, 0u);
    EXPECT_EQ(TagFieldFind(replies[1].Body.c_str(), "SKEY"), nullptr);
    EXPECT_EQ(replies[2].Tag, LobbyTag("news"));
    // The code echoes the requested name: NAME=7 comes back as "new7".
    EXPECT_EQ(replies[2].Code, LobbyTag("new7"));
    EXPECT_EQ(TagFieldGetInt(TagFieldFind(replies[2].Body.c_str(), "GAMES_PER_UPDATE"), 0), 20);
    const char *tierKeys[] = {"CIRCUIT_TIER_POINTS", "SPRINT_TIER_POINTS", "DRAG_TIER_POINTS",
                              "DRIFT_TIER_POINTS", "STREET_CROSS_TIER_POINTS", "ZEZ_TIER_POINTS"};
    for (const char *key : tierKeys)
    {
        char tenth[16];
        const char *value = TagFieldFind(replies[2].Body.c_str(), key);
        ASSERT_NE(value, nullptr) << key;
        // Items count from 0, so a non-empty item 9 together with a negative result for item 10
        // means the list holds exactly ten values.
        EXPECT_GT(TagFieldGetItem(value, tenth, sizeof(tenth), nullptr, 9, ','), 0) << key;
        EXPECT_LT(TagFieldGetItem(value, tenth, sizeof(tenth), nullptr, 10, ','), 0) << key;
    }
    EXPECT_NE(TagFieldFind(replies[2].Body.c_str(), "TOSURL"), nullptr);
    EXPECT_EQ(replies[3].Tag, LobbyTag("sele"));
    EXPECT_EQ(replies[3].Code, 0u);
}

TEST_F(HandlerFixture, CommandsOfALoggedInPlayerBeforeALoginEndTheSession)
{
    const char *tags[] = {"pers", "cper", "dper", "user", "onln", "auxi"};
    for (const char *tag : tags)
    {
        // One body serves all six tags. The session has no account, so each is answered under its
        // own tag with code "auth".
        const LobbyReply r = One(tag, "PERS=Someone\nTEXT=C=x\n");
        EXPECT_EQ(r.Tag, TagOf(tag)) << tag;
        EXPECT_EQ(r.Code, LobbyTag("auth")) << tag;
    }
    // An unknown tag gives "unkn" even without a login, so it is told apart from a known command
    // that needs one.
    EXPECT_EQ(One("what", "").Code, LobbyTag("unkn"));
}

// Each refused form breaks one rule, so its code names the field at fault. The rows share one
// database: the first creates the account that the last collides with, despite different letter
// case. Limits are tried on both sides: a 16-character name passes and 17 fails, a 4-character
// password passes and 3 or 17 fail. The date 20000229 passes because 2000 is a leap year, while
// 20010229 fails.
TEST_F(HandlerFixture, AccountFormsAreCheckedFieldByField)
{
    struct Case
    {
        const char *Body;
        const char *Code; // "" for success
    };
    const Case cases[] = {
        {"NAME=Racer16charsAbcd\nPASS=abcd\nMAIL=a@bc.de\nBORN=20000229\nGEND=F\nSPAM=YN\n", ""},
        {"NAME=Abc\nPASS=abcd\nMAIL=a@bc.de\nBORN=20000101\nGEND=F\nSPAM=YN\n", "inam"},
        {"NAME=Racer17charsAbcde\nPASS=abcd\nMAIL=a@bc.de\nBORN=20000101\nGEND=F\nSPAM=YN\n", "inam"},
        {"NAME=9lives\nPASS=abcd\nMAIL=a@bc.de\nBORN=20000101\nGEND=F\nSPAM=YN\n", "imst"},
        {"NAME=\"Two words\"\nPASS=abcd\nMAIL=a@bc.de\nBORN=20000101\nGEND=F\nSPAM=YN\n", "imst"},
        {"NAME=Racer2\nPASS=abc\nMAIL=a@bc.de\nBORN=20000101\nGEND=F\nSPAM=YN\n", "ipas"},
        {"NAME=Racer2\nPASS=abcdefghijklmnopq\nMAIL=a@bc.de\nBORN=20000101\nGEND=F\nSPAM=YN\n", "ipas"},
        {"NAME=Racer2\nPASS=ab%00cd\nMAIL=a@bc.de\nBORN=20000101\nGEND=F\nSPAM=YN\n", "ipas"},
        {"NAME=Racer2\nPASS=abcd\nMAIL=abc.def\nBORN=20000101\nGEND=F\nSPAM=YN\n", "mail"},
        {"NAME=Racer2\nPASS=abcd\nMAIL=a@b.c\nBORN=20000101\nGEND=F\nSPAM=YN\n", "mail"},
        {"NAME=Racer2\nPASS=abcd\nMAIL=a@bc.de\nPMAIL=nobody\nBORN=20000101\nGEND=F\nSPAM=YN\n", "mail"},
        {"NAME=Racer2\nPASS=abcd\nMAIL=a@bc.de\nBORN=20010229\nGEND=F\nSPAM=YN\n", "born"},
        {"NAME=Racer2\nPASS=abcd\nMAIL=a@bc.de\nBORN=20001301\nGEND=F\nSPAM=YN\n", "born"},
        {"NAME=Racer2\nPASS=abcd\nMAIL=a@bc.de\nBORN=20000101\nGEND=X\nSPAM=YN\n", "gend"},
        {"NAME=Racer2\nPASS=abcd\nMAIL=a@bc.de\nBORN=20000101\nGEND=M\nSPAM=Y\n", "spam"},
        {"NAME=racer16CHARSabcd\nPASS=other\nMAIL=b@bc.de\nBORN=20000101\nGEND=M\nSPAM=NN\n", "dupl"},
    };
    for (const Case &c : cases)
    {
        const LobbyReply r = One("acct", c.Body);
        EXPECT_EQ(r.Tag, LobbyTag("acct")) << c.Body;
        // The empty string must be turned into 0 before TagOf, which reads four characters
        // whatever the length of its text.
        const uint32_t expected = c.Code[0] == 0 ? 0 : TagOf(c.Code);
        EXPECT_EQ(r.Code, expected) << c.Body;
    }
    LobbyAccountRecord stored;
    // Looking the name up in capitals shows that the search ignores case. The values below are
    // those of the first form; the duplicate sent M and NN, so they also show that it overwrote
    // nothing.
    ASSERT_EQ(LobbyDatabaseFindAccount(Database, "RACER16CHARSABCD", &stored), LOBBY_DB_OK);
    EXPECT_STREQ(stored.Birth, "20000229");
    EXPECT_STREQ(stored.Gender, "F");
    EXPECT_STREQ(stored.Spam, "YN");
    // Every form for Racer2 was refused, and none of them left an account behind.
    EXPECT_EQ(LobbyDatabaseFindAccount(Database, "Racer2", &stored), LOBBY_DB_NOT_FOUND);
}

TEST_F(HandlerFixture, LoginPassesOnlyWithTheRightPasswordAndListsThePersonas)
{
    MakeAccount("Driver", "GoodPass1");
    const LobbyReply wrong = One("auth", "NAME=Driver\nPASS=GoodPass2\n");
    EXPECT_EQ(wrong.Code, LobbyTag("pass"));
    EXPECT_EQ(Session.Account, 0);
    // An unknown name and a missing password give the same code as a wrong password, so the reply
    // does not reveal which names exist.
    EXPECT_EQ(One("auth", "NAME=Nobody\nPASS=GoodPass1\n").Code, LobbyTag("pass"));
    EXPECT_EQ(One("auth", "NAME=Driver\n").Code, LobbyTag("pass"));

    Login("driver", "GoodPass1");
    EXPECT_NE(Session.Account, 0);
    ASSERT_EQ(One("cper", "PERS=Blue\n").Code, 0u);
    ASSERT_EQ(One("cper", "PERS=Red_2\n").Code, 0u);
    // A second login on a session already logged in succeeds, and its reply lists the personas
    // made since the first. NAME returns in the spelling used at creation, though the first login
    // typed "driver".
    const LobbyReply again = One("auth", "NAME=Driver\nPASS=GoodPass1\nTOS=1\n");
    EXPECT_EQ(again.Code, 0u);
    EXPECT_EQ(Field(again, "NAME"), "Driver");
    EXPECT_EQ(Field(again, "PERSONAS"), "Blue,Red_2");
    EXPECT_EQ(TagFieldGetAddress(TagFieldFind(again.Body.c_str(), "ADDR"), 0), 0x0A000002u);
}

TEST_F(HandlerFixture, TheLanLobbyLogsInByNameAndKeepsNoPassword)
{
    // Settings are passed with every message, so changing this flag takes effect from the next
    // one.
    Settings.OpenLogin = true;
    struct Case
    {
        const char *Body;
        uint32_t Code;
        const char *Name; // the account logged in, or null
    };
    // The rows share the database. The first creates HostA; the second finds it again by a
    // different letter case, ignores the typed password and gets the stored spelling back.
    const Case cases[] = {
        {"NAME=HostA\nPASS=\n", 0, "HostA"},
        {"NAME=hosta\nPASS=typed\n", 0, "HostA"},
        {"NAME=Joiner\n", 0, "Joiner"},
        {"PASS=\n", LobbyTag("pass"), nullptr},
        {"NAME=\nPASS=\n", LobbyTag("pass"), nullptr},
    };
    for (const Case &c : cases)
    {
        // A new session for each row keeps an earlier login from hiding a refusal, since Account
        // must still be 0 after one.
        LobbySession session;
        LobbySessionStart(&session, LOBBY_ROLE_SERVER, 0x7F000002, 0x7F000001);
        const LobbyReply r = One("auth", c.Body, &session);
        EXPECT_EQ(r.Code, c.Code) << c.Body;
        if (c.Name == nullptr)
        {
            EXPECT_EQ(session.Account, 0) << c.Body;
            continue;
        }
        EXPECT_EQ(Field(r, "NAME"), c.Name) << c.Body;
        LobbyAccountRecord stored;
        ASSERT_EQ(LobbyDatabaseFindAccount(Database, c.Name, &stored), LOBBY_DB_OK) << c.Body;
        EXPECT_EQ(session.Account, stored.Id) << c.Body;
        // Nothing of a password is kept: no hash, no salt, no method.
        const PasswordHash none{};
        EXPECT_EQ(std::memcmp(&stored.Password, &none, sizeof(none)), 0) << c.Body;
        // The name is the player's persona as well.
        EXPECT_EQ(Field(r, "PERSONAS"), c.Name) << c.Body;
        EXPECT_EQ(One("pers", std::string("PERS=") + c.Name + "\n", &session).Code, 0u) << c.Body;
    }
    // A name that cannot be a persona still logs in; it has no persona to play under.
    LobbySession session;
    LobbySessionStart(&session, LOBBY_ROLE_SERVER, 0x7F000002, 0x7F000001);
    // Two characters are too few for a persona name, so the login succeeds with an empty persona
    // list.
    const LobbyReply r = One("auth", "NAME=Jo\nPASS=\n", &session);
    EXPECT_EQ(r.Code, 0u);
    EXPECT_EQ(Field(r, "PERSONAS"), "");
}

TEST_F(HandlerFixture, TheLanLobbyNamesItselfWhenAskedWhereTheLobbyIs)
{
    // A port other than the fixture's 4321 shows that the reply takes it from the settings.
    Settings.LobbyPort = 9900;
    LobbySession session;
    LobbySessionStart(&session, LOBBY_ROLE_SERVER, 0x7F000002, 0x7F000001);
    // The internet lobby server leaves that to its redirector.
    EXPECT_NE(One("@dir", "", &session).Code, 0u);
    Settings.OpenLogin = true;
    const LobbyReply r = One("@dir", "", &session);
    EXPECT_EQ(r.Tag, LobbyTag("@dir"));
    EXPECT_EQ(r.Code, 0u);
    EXPECT_EQ(TagFieldGetAddress(TagFieldFind(r.Body.c_str(), "ADDR"), 0), 0x7F000001u);
    EXPECT_EQ(Field(r, "PORT"), "9900");
    EXPECT_EQ(session.Account, 0) << "asking logs nobody in";
}

TEST_F(HandlerFixture, TheLanLobbyRefusesAccountCreationAndStoresNothing)
{
    Settings.OpenLogin = true;
    const char *form = "NAME=Maker\nPASS=Secret12\nMAIL=maker@example.com\nBORN=19800101\nGEND=M\nSPAM=NN\nTOS=1\n";
    const LobbyReply r = One("acct", form, &Session);
    EXPECT_EQ(r.Tag, LobbyTag("acct"));
    EXPECT_EQ(r.Code, LobbyTag("nacc"));
    EXPECT_EQ(Session.Account, 0);
    LobbyAccountRecord stored;
    EXPECT_EQ(LobbyDatabaseFindAccount(Database, "Maker", &stored), LOBBY_DB_NOT_FOUND);
    // The same form is taken by the internet lobby, so the refusal is the LAN lobby's own.
    Settings.OpenLogin = false;
    // Success here is further proof that the refused attempt stored nothing, as a stored Maker
    // would have made this a duplicate.
    EXPECT_EQ(One("acct", form, &Session).Code, 0u);
    EXPECT_EQ(LobbyDatabaseFindAccount(Database, "Maker", &stored), LOBBY_DB_OK);
}

TEST_F(HandlerFixture, RepeatedFailedLoginsCloseTheConnection)
{
    MakeAccount("Driver", "GoodPass1");
    for (int i = 0; i < kLobbyMaxFailedLogins; ++i)
    {
        // Checked before each attempt, so the session must stay open until the last allowed
        // failure. With a limit of 3, Close would be read as false after 0, 1 and 2 failures and
        // true after the third, which is itself still answered with "pass".
        EXPECT_FALSE(Session.Close) << i;
        EXPECT_EQ(One("auth", "NAME=Driver\nPASS=nope\n").Code, LobbyTag("pass"));
    }
    EXPECT_TRUE(Session.Close);
}

TEST_F(HandlerFixture, PersonasAreMadeChosenAndDeletedWithinTheAccount)
{
    MakeAccount("Driver", "GoodPass1");
    MakeAccount("Other", "GoodPass1");
    // The second player needs a separate session, because a session holds one account at a time
    // and Session is kept for Driver.
    LobbySession other;
    LobbySessionStart(&other, LOBBY_ROLE_SERVER, 0x0A000003, 0x7F000001);
    Login("Other", "GoodPass1", &other);
    ASSERT_EQ(One("cper", "PERS=Taken\n", &other).Code, 0u);

    Login("Driver", "GoodPass1");
    struct Case
    {
        const char *Body;
        const char *Code;
    };
    // Order matters. "taken" collides with the other account's persona, so names are unique across
    // accounts and ignore case. Refused names use up no place: One to Four fill the account's four
    // places, and Five is then "full".
    const Case creates[] = {
        {"PERS=Ab\n", "inam"},   {"PERS=Thirteen_char\n", "inam"}, {"PERS=\"A b c\"\n", "inam"},
        {"PERS=taken\n", "dupl"}, {"PERS=One\n", ""},              {"PERS=Two\n", ""},
        {"PERS=Three\n", ""},     {"PERS=Four\n", ""},             {"PERS=Five\n", "full"},
    };
    for (const Case &c : creates)
    {
        const uint32_t expected = c.Code[0] == 0 ? 0 : TagOf(c.Code);
        EXPECT_EQ(One("cper", c.Body).Code, expected) << c.Body;
    }
    EXPECT_EQ(One("pers", "PERS=Taken\nMID=1\n").Code, LobbyTag("iper"));
    // The player is logged in but has chosen no persona, so the code is "iper" rather than the
    // "auth" given before a login.
    EXPECT_EQ(One("auxi", "TEXT=\"C=06 R=x\"\n").Code, LobbyTag("iper"));
    const LobbyReply chosen = One("pers", "PERS=two\nMID=abc\n");
    EXPECT_EQ(chosen.Code, 0u);
    EXPECT_EQ(Field(chosen, "PERS"), "Two");
    EXPECT_EQ(Session.Persona != 0, true);

    EXPECT_EQ(One("dper", "PERS=Taken\n").Code, LobbyTag("iper"));
    // Two is the persona in use, so deleting it must also clear Session.Persona. The remaining
    // names keep their order of creation; sorted by letter, Four would come first.
    const LobbyReply deleted = One("dper", "PERS=Two\n");
    EXPECT_EQ(deleted.Code, 0u);
    EXPECT_EQ(Field(deleted, "PERSONAS"), "One,Three,Four");
    EXPECT_EQ(Session.Persona, 0);
    // The same request was "full" before, so the deletion has freed a place.
    EXPECT_EQ(One("cper", "PERS=Five\n").Code, 0u);
}

TEST_F(HandlerFixture, AuxiliaryRecordsAndStatisticsReachOtherPlayers)
{
    MakeAccount("Driver", "GoodPass1");
    Login("Driver", "GoodPass1");
    ASSERT_EQ(One("cper", "PERS=Blue\n").Code, 0u);
    ASSERT_EQ(One("pers", "PERS=Blue\n").Code, 0u);
    const std::string aux = "C=0600Cabcdefghijkl\nR=fg==\n";
    char body[256] = "";
    // The record itself contains equals signs and line breaks, so it is set through the field
    // writer and not pasted into the body, where it would read as separate fields.
    TagFieldSetString(body, sizeof(body), "TEXT", aux.c_str());
    EXPECT_EQ(One("auxi", body).Code, 0u);
    EXPECT_EQ(One("auxi", "").Code, LobbyTag("elen"));
    // 512 characters is one over the limit; the 511-character record further down is accepted.
    const std::string tooLong = "TEXT=" + std::string(512, 'x') + "\n";
    EXPECT_EQ(One("auxi", tooLong).Code, LobbyTag("elen"));

    const LobbyReply online = One("onln", "PERS=blue\n");
    ASSERT_EQ(online.Code, 0u);
    EXPECT_EQ(Field(online, "N"), "Blue");
    // Still the first record, so the empty and the overlong ones were refused without touching it.
    EXPECT_EQ(Field(online, "X"), aux);
    int32_t stats[38];
    // Filled with a non-zero pattern so that a 0 in the last element must have come from
    // unpacking. The expected size is 38 times 4, or 152 bytes.
    std::memset(stats, 0x55, sizeof(stats));
    EXPECT_EQ(TagFieldUnpack(TagFieldFind(online.Body.c_str(), "S"), stats, sizeof(stats), "l*"), (int)sizeof(stats));
    EXPECT_EQ(stats[37], 0);

    const LobbyReply user = One("user", "PERS=Blue\n");
    ASSERT_EQ(user.Code, 0u);
    EXPECT_EQ(Field(user, "PERS"), "Blue");
    EXPECT_NE(TagFieldFind(user.Body.c_str(), "STAT"), nullptr);
    EXPECT_NE(TagFieldFind(user.Body.c_str(), "LMSTAT"), nullptr);
    // The default of -1 makes a missing field fail the check instead of passing as 0.
    EXPECT_EQ(TagFieldGetInt(TagFieldFind(user.Body.c_str(), "LGAME"), -1), 0);
    EXPECT_EQ(One("onln", "PERS=Nobody\n").Code, LobbyTag("iper"));

    // The longest record, every character one that is sent escaped.
    const std::string escaped(511, '=');
    // Escaping as a percent sign and two digits turns 511 characters into 1533, which fits here
    // but not in the 256 bytes used above.
    char longBody[2048] = "";
    ASSERT_GT(TagFieldSetString(longBody, sizeof(longBody), "TEXT", escaped.c_str()), 0);
    EXPECT_EQ(One("auxi", longBody).Code, 0u);
    const LobbyReply full = One("onln", "PERS=Blue\n");
    char x[1024] = "";
    // The returned length is checked as well as the text, so a record cut short on the way in or
    // out would show.
    EXPECT_EQ(TagFieldGetString(TagFieldFind(full.Body.c_str(), "X"), x, sizeof(x), ""), 511);
    EXPECT_EQ(std::string(x), escaped);
}

TEST_F(HandlerFixture, LostAccountRequestsAnswerAlikeWhetherOrNotTheAccountExists)
{
    MakeAccount("Driver", "GoodPass1");
    EXPECT_EQ(One("lost", "NAME=Driver\n").Code, 0u);
    // Nobody has this mail address, yet the code matches that for a real account. Only a request
    // with neither a name nor a mail address is refused.
    EXPECT_EQ(One("lost", "MAIL=nobody@example.org\n").Code, 0u);
    EXPECT_EQ(One("lost", "FROM=GB\n").Code, LobbyTag("mail"));
}

TEST_F(HandlerFixture, KeepAlivesCarryTheServersTime)
{
    std::vector<uint8_t> out;
    LobbyAppendKeepAlive(&out, 1000000000u);
    const std::vector<LobbyReply> replies = SplitReplies(out);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Tag, LobbyTag("~png"));
    // The time is handed in as an argument, so the result is exact. The default of 1 differs from
    // it, and a missing or unreadable REF therefore fails.
    EXPECT_EQ(TagFieldGetDate(TagFieldFind(replies[0].Body.c_str(), "REF"), 1), 1000000000u);
}

} // namespace

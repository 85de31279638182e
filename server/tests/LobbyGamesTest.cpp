// The lobby server's games over its handlers, without sockets: each session
// stands for one connection with its persona chosen; what a command sends to
// others is read from the games' outbox.
#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "server/LobbyChatRelay.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyGames.h"
#include "server/LobbyHandlers.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// Packs four characters with the first in the top byte, so "gcre" gives 0x67637265. The casts to
// uint8_t keep a character above 0x7F from being sign-extended over the other bytes.
uint32_t TagOf(const char *text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

// The odd fallback tells a missing field from one that holds 0, which matters for fields such as
// G, where 0 means the player is in no game.
int32_t Int(const std::string &body, const char *name, int32_t fallback = -12345)
{
    return TagFieldReadInt(body.c_str(), name, fallback);
}

// out starts empty, so a field that is not there reads as "". Tests rely on this to recognise a
// game notice without a NAME. Values are limited to the 512-byte buffer.
std::string Text(const std::string &body, const char *name)
{
    char out[512] = "";
    TagFieldReadText(body.c_str(), name, out, sizeof(out));
    return out;
}

std::string AddressText(const std::string &body, const char *name)
{
    return Text(body, name);
}

// Gives each test four sessions, an empty set of games and a database of its own. A command's
// replies to its sender come back from Send, while messages for other players go through
// PostOffice into Mail and wait there until Taken collects them. Tests therefore empty the
// mailboxes before a step whose notices they want to count.
struct LobbyGamesTest : ::testing::Test
{
    void SetUp() override
    {
        Database = LobbyDatabaseOpen(":memory:");
        ASSERT_NE(Database, nullptr);
        Settings.Database = Database;
        Settings.Games = &Games;
        Games.Post = &PostOffice;
        const char *names[4] = {"Ann", "Bob", "Cid", "Dee"};
        for (int i = 0; i < 4; ++i)
        {
            // Each session gets its own peer address and local address, so a test can tell whose
            // address a start message carries.
            LobbySessionStart(&Sessions[i], LOBBY_ROLE_SERVER, 0x51000001u + (uint32_t)i, 0x7F000001);
            // These account and persona ids exist only in the sessions. A test whose command looks
            // up stored accounts or personas has to add the rows and put their real ids here
            // first.
            Sessions[i].Account = 100 + i;
            Sessions[i].Persona = 10 + i;
            Sessions[i].ClientLocalAddress = 0xC0A80001u + (uint32_t)i;
            std::snprintf(Sessions[i].PersonaName, sizeof(Sessions[i].PersonaName), "%s", names[i]);
        }
    }
    void TearDown() override { LobbyDatabaseClose(Database); }

    // Runs one command as the given session and returns only what was written back to that
    // session, with the command's own reply usually checked as the first or last entry.
    std::vector<LobbyReply> Send(int who, const char *tag, const std::string &body)
    {
        std::vector<uint8_t> out;
        LobbyHandleMessage(Settings, &Sessions[who], TagOf(tag), 0, body.c_str(), &out);
        return SplitReplies(out);
    }
    // What other players' commands sent the session's persona since the last call.
    std::vector<LobbyReply> Taken(int who)
    {
        // The mailbox is found by the persona name the session has now. After a change of persona,
        // anything sent to the old name stays under that name.
        std::vector<uint8_t> &bytes = Mail[Sessions[who].PersonaName];
        // The bytes are split before they are cleared, so every message is handed out once and the
        // next call returns only newer ones.
        const std::vector<LobbyReply> all = SplitReplies(bytes);
        bytes.clear();
        return all;
    }
    // Static because it is called through a plain function pointer, with Mail arriving as context.
    // The map creates a mailbox on first use, so a persona without a session is accepted too; the
    // result is false only when the message cannot be framed.
    static bool Post(void *context, const char *persona, uint32_t tag, uint32_t code, const char *body)
    {
        return LobbyFrameAppend(&((GamesMail *)context)->operator[](persona), tag, code, body);
    }
    // The pointer refers into replies and is valid only as long as that vector. Calling it on the
    // temporary from Taken works because the temporary lives to the end of the full expression. A
    // missing tag gives a null pointer, so check before reading Body where that can happen.
    static const LobbyReply *Find(const std::vector<LobbyReply> &replies, const char *tag)
    {
        for (const LobbyReply &r : replies)
            if (r.Tag == TagOf(tag)) return &r;
        return nullptr;
    }
    static int Count(const std::vector<LobbyReply> &replies, const char *tag)
    {
        int n = 0;
        for (const LobbyReply &r : replies) n += r.Tag == TagOf(tag) ? 1 : 0;
        return n;
    }
    // A game of race type 0 and car class 0 for four unless the extra fields say otherwise.
    void Make(int who, const char *name, const std::string &extra = "")
    {
        // Each default is added only if extra does not already contain the field's name up to and
        // including the equals sign. With extra "MINSIZE=3", only MAXSIZE=4 and CUSTFLAGS=67108880
        // (0x4000010) are appended, so a field never appears twice.
        std::string body = std::string("NAME=") + name + "\n" + extra;
        for (const char *field : {"MAXSIZE=4", "MINSIZE=2", "CUSTFLAGS=67108880"})
            if (extra.find(std::string(field, std::strchr(field, '=') + 1)) == std::string::npos)
                body += std::string("\n") + field;
        const std::vector<LobbyReply> r = Send(who, "gcre", body);
        // A failed ASSERT leaves only this helper. The calling test runs on without the game, so
        // later failures in it may just be consequences of this one.
        ASSERT_FALSE(r.empty());
        ASSERT_EQ(r[0].Code, 0u) << name;
    }
    void Join(int who, const char *name, const std::string &extra = "")
    {
        const std::vector<LobbyReply> r = Send(who, "gjoi", std::string("NAME=") + name + "\n" + extra);
        ASSERT_FALSE(r.empty());
        ASSERT_EQ(r[0].Code, 0u) << name;
    }
    // Joins and says it is ready.
    void JoinReady(int who, const char *name)
    {
        Join(who, name);
        // 134217728 is 0x8000000, the ready flag that a start looks for in each player other than
        // the host.
        const std::vector<LobbyReply> r = Send(who, "gset", std::string("NAME=") + name + "\nUSERFLAGS=134217728");
        ASSERT_FALSE(r.empty());
        ASSERT_EQ(r[0].Code, 0u) << name;
    }

    typedef std::map<std::string, std::vector<uint8_t>> GamesMail;
    // Uncollected messages by persona name, each mailbox holding encoded frames back to back just
    // as a connection would receive them.
    GamesMail Mail;
    // Holds the address of Mail, and Games in turn points to this object, so the fixture's members
    // have to stay where they are for the whole test.
    LobbyPostOffice PostOffice{Post, nullptr, &Mail, nullptr};
    LobbyDatabase *Database = nullptr;
    LobbyGames Games;
    LobbyServerSettings Settings{};
    LobbySession Sessions[4];
};

TEST_F(LobbyGamesTest, TwoPlayersMakeJoinReadyAndStartAndEachGetsOneSessionWithTheSameAuthAndSeed)
{
    Make(0, "001.Night");
    Join(1, "001.Night");
    const std::vector<LobbyReply> hostHeard = Taken(0);
    ASSERT_EQ(Count(hostHeard, "+mgm"), 1);
    EXPECT_EQ(Int(Find(hostHeard, "+mgm")->Body, "COUNT"), 2);
    EXPECT_EQ(Send(1, "gset", "NAME=001.Night\nUSERFLAGS=134217728")[0].Code, 0u);
    // Player fields are numbered from the host at 0, so OPFLAG1 is Bob's. His ready flag reaches
    // Ann as a new game notice.
    EXPECT_EQ(Int(Find(Taken(0), "+mgm")->Body, "OPFLAG1"), 0x8000000);
    // Ann has not sent a ready flag herself: asking for the start is enough for the host. Her
    // session message comes back with the reply, while Bob's arrives in his mailbox.
    const std::vector<LobbyReply> start = Send(0, "gsta", "NAME=001.Night");
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(start[0].Tag, TagOf("gsta"));
    EXPECT_EQ(start[0].Code, 0u);
    ASSERT_EQ(Count(start, "+ses"), 1);
    const std::vector<LobbyReply> joined = Taken(1);
    ASSERT_EQ(Count(joined, "+ses"), 1);
    const std::string a = Find(start, "+ses")->Body, b = Find(joined, "+ses")->Body;
    const std::string auth = Text(a, "AUTH");
    ASSERT_EQ(auth.size(), 32u);
    EXPECT_EQ(auth.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Text(b, "AUTH"), auth);
    EXPECT_EQ(Int(a, "SEED"), Int(b, "SEED"));
    // Equality alone would also pass if both messages lacked SEED, since both reads would give the
    // fallback.
    EXPECT_NE(Int(a, "SEED"), -12345);
    EXPECT_EQ(Text(b, "WHEN"), Text(a, "WHEN"));
    // Each sees the other's public and local address.
    EXPECT_EQ(Text(a, "OPPO1"), "Bob");
    // Addresses are compared as numbers with the sessions' own values, so a swapped index or a
    // mix-up of public and local address shows.
    EXPECT_EQ(TagFieldGetAddress(TagFieldFind(a.c_str(), "ADDR1"), 0), Sessions[1].PeerAddress);
    EXPECT_EQ(TagFieldGetAddress(TagFieldFind(a.c_str(), "LADDR1"), 0), Sessions[1].ClientLocalAddress);
    EXPECT_EQ(TagFieldGetAddress(TagFieldFind(b.c_str(), "ADDR0"), 0), Sessions[0].PeerAddress);
    EXPECT_EQ(Text(b, "HOST"), "Ann");
    // The game left memory for the database.
    EXPECT_TRUE(Games.Games.empty());
    LobbyStartedGame kept;
    ASSERT_EQ(LobbyDatabaseFindStartedGame(Database, auth.c_str(), &kept), LOBBY_DB_OK);
    EXPECT_EQ(kept.RaceType, 0);   // CUSTFLAGS 0x4000010
    ASSERT_EQ(kept.PlayerCount, 2);
    EXPECT_STREQ(kept.Players[1], "Bob");
}

TEST_F(LobbyGamesTest, EveryGameGetsAnAuthOfItsOwnAndAnAuthIsNeverUsedTwice)
{
    std::vector<std::string> auths;
    for (int round = 0; round < 3; ++round)
    {
        // The names 000.G, 001.G and 002.G differ, but the same two players race every round, so a
        // started game must also release its players.
        const std::string name = "00" + std::to_string(round) + ".G";
        Make(0, name.c_str());
        JoinReady(1, name.c_str());
        const std::vector<LobbyReply> start = Send(0, "gsta", "NAME=" + name);
        ASSERT_NE(Find(start, "+ses"), nullptr);
        auths.push_back(Text(Find(start, "+ses")->Body, "AUTH"));
        Taken(1);
    }
    EXPECT_NE(auths[0], auths[1]);
    EXPECT_NE(auths[1], auths[2]);
    EXPECT_NE(auths[0], auths[2]);

    // A source that repeats itself (the second game's first AUTH is the first game's): the
    // repeat is drawn again, not reused.
    static int sDraws;
    // A static keeps its value if the test is repeated in one process, so the count is set back
    // here. It is static in the first place because the lambda below captures nothing.
    sDraws = 0;
    Games.Random = [](void *bytes, size_t count) {
        std::memset(bytes, sDraws++ < 3 ? 0x11 : 0x22, count);
        return true;
    };
    std::vector<std::string> drawn;
    // The first three draws fill their bytes with 0x11 and all later ones with 0x22. An AUTH is 16
    // bytes written as hex, so the first game gets 32 times '1', and the second must keep drawing
    // until it gets 32 times '2'.
    for (const char *name : {"010.R", "011.R"})
    {
        Make(0, name);
        JoinReady(1, name);
        const std::vector<LobbyReply> start = Send(0, "gsta", std::string("NAME=") + name);
        ASSERT_NE(Find(start, "+ses"), nullptr) << name;
        drawn.push_back(Text(Find(start, "+ses")->Body, "AUTH"));
        Taken(1);
    }
    EXPECT_EQ(drawn[0], std::string(32, '1'));
    EXPECT_EQ(drawn[1], std::string(32, '2'));
    // A source that fails starts nothing.
    Games.Random = [](void *, size_t) { return false; };
    Make(0, "012.R");
    JoinReady(1, "012.R");
    const std::vector<LobbyReply> refused = Send(0, "gsta", "NAME=012.R");
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused.back().Code, TagOf("dber"));
    EXPECT_EQ(Count(refused, "+ses"), 0);
    // The failed start keeps its game in memory. It is the only one there because the earlier
    // games left when they started.
    EXPECT_EQ(Games.Games.size(), 1u);
}

TEST_F(LobbyGamesTest, ASearchAnswersItsCountThenTheMatchingGames)
{
    // Race type bits: 0x4000000 (index 0), 0x2000000 (index 6); classes 0x10..0x80.
    Make(0, "001.A", "CUSTFLAGS=67108880\nSYSFLAGS=262144");    // type 0, class 0, ranked
    Make(1, "002.B", "CUSTFLAGS=67108896");                     // type 0, class 1
    Make(2, "003.C", "CUSTFLAGS=33554672");                     // type 6, any class
    Make(3, "004.D", "CUSTFLAGS=67109105");                     // type 0, any class, collisions
    struct Case
    {
        const char *Body;
        std::vector<std::string> Names;
    };
    // The first search is 0x40000F0 under mask 0x40001F3. 002.B has only class bit 0x20 of the
    // wanted 0xF0 and still matches, so one shared class bit is enough. 004.D fails on its
    // collision bit 0x1, which the mask covers and the search leaves clear; 001.A fails on ranked
    // and 003.C on race type. The third search shows the reverse: one wanted class finds a game
    // open to any class.
    const Case cases[] = {
        {"CUSTFLAGS=67109104\nCUSTMASK=67109363\nSYSFLAGS=0\nSYSMASK=786432\nCOUNT=10", {"002.B"}},
        {"CUSTFLAGS=67109104\nCUSTMASK=67109363\nSYSFLAGS=262144\nSYSMASK=786432\nCOUNT=10", {"001.A"}},
        {"CUSTFLAGS=33554464\nCUSTMASK=33554931\nSYSFLAGS=0\nSYSMASK=786432\nCOUNT=10", {"003.C"}},
        {"CUSTFLAGS=0\nCUSTMASK=0\nSYSMASK=0\nCOUNT=10", {"001.A", "002.B", "003.C", "004.D"}},
        {"CUSTFLAGS=0\nCUSTMASK=0\nSYSMASK=0\nSTART=1\nCOUNT=2", {"002.B", "003.C"}},
        {"CUSTFLAGS=0\nCUSTMASK=0\nSYSMASK=0\nCOUNT=0", {}},
    };
    for (const Case &c : cases)
    {
        const std::vector<LobbyReply> r = Send(0, "gsea", c.Body);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[0].Tag, TagOf("gsea"));
        // COUNT is the number of games that follow, not the number that match: with START=1 and
        // COUNT=2 it is 2, although four games match.
        EXPECT_EQ(Int(r[0].Body, "COUNT"), (int32_t)c.Names.size()) << c.Body;
        std::vector<std::string> names;
        for (size_t i = 1; i < r.size(); ++i)
        {
            EXPECT_EQ(r[i].Tag, TagOf("+gam"));
            names.push_back(Text(r[i].Body, "NAME"));
        }
        EXPECT_EQ(names, c.Names) << c.Body;
    }
}

TEST_F(LobbyGamesTest, ASearcherHearsOfChangesToTheGamesItsSearchMatches)
{
    // Nothing matches yet. The search stays in force after its answer, and the notices below come
    // from it until CANCEL=1 ends it.
    Send(2, "gsea", "CUSTFLAGS=67109104\nCUSTMASK=67109363\nSYSFLAGS=0\nSYSMASK=786432\nCOUNT=10");
    Make(0, "001.A");
    std::vector<LobbyReply> heard = Taken(2);
    ASSERT_EQ(Count(heard, "+gam"), 1);
    EXPECT_EQ(Text(Find(heard, "+gam")->Body, "NAME"), "001.A");
    Join(1, "001.A");
    heard = Taken(2);
    ASSERT_EQ(Count(heard, "+gam"), 1);
    EXPECT_EQ(Int(Find(heard, "+gam")->Body, "COUNT"), 2);
    Make(3, "002.Ranked", "SYSFLAGS=262144");   // not what the search wants: removed on its side
    heard = Taken(2);
    ASSERT_EQ(Count(heard, "+gam"), 1);
    // A game that does not match is still announced, but without a NAME, which tells the searcher
    // to drop it from its list.
    EXPECT_EQ(Text(Find(heard, "+gam")->Body, "NAME"), "");
    EXPECT_EQ(Send(2, "gsea", "CANCEL=1")[0].Code, 0u);
    Send(0, "gdel", "NAME=001.A");
    EXPECT_EQ(Count(Taken(2), "+gam"), 0);
}

TEST_F(LobbyGamesTest, JoiningIsRefusedForTheReasonsOfTheGame)
{
    // MAXSIZE=2 replaces the default of four, so a single successful join fills the game.
    Make(0, "001.Locked", "PASS=sesame\nMAXSIZE=2");
    const std::vector<LobbyReply> made = Send(2, "gsea", "CUSTMASK=0\nSYSMASK=0\nCOUNT=5");
    ASSERT_EQ(made.size(), 2u);
    // Bit 0x10000 is how a search result shows that a game has a password without giving the
    // password itself.
    EXPECT_EQ((uint32_t)Int(made[1].Body, "SYSFLAGS") & 0x10000u, 0x10000u);
    EXPECT_EQ(made[1].Body.find("sesame"), std::string::npos) << "the password never leaves the server";
    struct Case
    {
        int Who;
        const char *Body;
        const char *Code;
    };
    // The rows run in order against one game. The first four leave it with a free place, the fifth
    // takes that place, and only then can the last be refused as full despite its correct
    // password. The shorter and the longer password check that the comparison covers the whole
    // text.
    const Case cases[] = {
        {1, "NAME=001.Locked", "pass"},
        {1, "NAME=001.Locked\nPASS=sesam", "pass"},
        {1, "NAME=001.Locked\nPASS=sesame!", "pass"},
        {1, "NAME=002.None", "ugam"},
        {0, "NAME=001.Locked\nPASS=sesame", "ingm"},
        {1, "NAME=001.Locked\nPASS=sesame", nullptr},
        {2, "NAME=001.Locked\nPASS=sesame", "full"},
    };
    for (const Case &c : cases)
    {
        const std::vector<LobbyReply> r = Send(c.Who, "gjoi", c.Body);
        ASSERT_FALSE(r.empty()) << c.Body;
        EXPECT_EQ(r[0].Code, c.Code != nullptr ? TagOf(c.Code) : 0u) << c.Body;
        if (c.Code != nullptr) EXPECT_EQ(r.size(), 1u) << c.Body;
    }
}

// Kept outside the test so that the clock lambda, which captures nothing, can read it while the
// test moves the time.
uint64_t sNowMs;

TEST_F(LobbyGamesTest, AnInvitedPersonaJoinsAPasswordedGameWithoutThePasswordWhileTheInvitationStands)
{
    LobbyInvitations invitations;
    Settings.Invitations = &invitations;
    sNowMs = 1000000;
    Settings.NowMs = [] { return sNowMs; };
    Make(0, "001.Locked", "PASS=sesame");
    // The invitation text has to carry the id the server gave the game, which is its key in the
    // map.
    const int32_t id = Games.Games.begin()->first;
    const std::string invitation = "GAMEID=" + std::to_string(id) + " GAMENAME=001.Locked";
    LobbyInvitationsNote(&invitations, "Ann", "Bob", LOBBY_CHAT_PRIVATE | LOBBY_CHAT_INVITE, invitation.c_str(), sNowMs);
    // Another persona, or the invited one after 120 s, still needs the password.
    EXPECT_EQ(Send(2, "gjoi", "NAME=001.Locked")[0].Code, TagOf("pass"));
    sNowMs += 120000;
    EXPECT_EQ(Send(1, "gjoi", "NAME=001.Locked")[0].Code, TagOf("pass"));
    // Noted at 1000000 ms, the invitation has lapsed at 1120000 and still stands at 1119999.
    // Moving the clock back works only because the refused attempt just before did not remove the
    // invitation.
    sNowMs -= 1;
    const std::vector<LobbyReply> joined = Send(1, "gjoi", "NAME=001.Locked");
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(joined[0].Code, 0u);
    EXPECT_EQ(Games.Games.begin()->second.Players.size(), 2u);
    // An invitation from someone outside the game admits nobody.
    LobbyInvitationsNote(&invitations, "Dee", "Cid", LOBBY_CHAT_PRIVATE | LOBBY_CHAT_INVITE, invitation.c_str(), sNowMs);
    // This invitation is fresh and names the right game and persona. Only Dee's absence from the
    // game is left as a reason to refuse.
    EXPECT_EQ(Send(2, "gjoi", "NAME=001.Locked")[0].Code, TagOf("pass"));
}

TEST_F(LobbyGamesTest, HostileGameRecordsAreRefusedWithAReason)
{
    const std::string longName(40, 'x');
    const std::string longParams = "PARAMS=\"" + std::string(140, 'p') + "\"";
    struct Case
    {
        const char *Tag;
        std::string Body;
        const char *Code;
    };
    // Each row spoils one thing and expects the code for it: a name that is too long, missing or
    // contains an encoded newline (%0A), sizes out of range or in conflict, and overlong PARAMS.
    // The last three name a game that does not exist. They go through Send because Make would add
    // defaults and insist on success.
    const Case cases[] = {
        {"gcre", "NAME=" + longName + "\nMAXSIZE=4", "inam"},
        {"gcre", "MAXSIZE=4", "inam"},
        {"gcre", "NAME=\"a%0Ab\"\nMAXSIZE=4", "inam"},
        {"gcre", "NAME=ok\nMAXSIZE=7", "size"},
        {"gcre", "NAME=ok\nMAXSIZE=4\nMINSIZE=5", "size"},
        {"gcre", "NAME=ok\nMAXSIZE=4\n" + longParams, "elen"},
        {"gset", "NAME=none\nUSERFLAGS=1", "ugam"},
        {"gsta", "NAME=none", "ugam"},
        {"glea", "NAME=none", "ugam"},
    };
    for (const Case &c : cases)
    {
        const std::vector<LobbyReply> r = Send(0, c.Tag, c.Body);
        ASSERT_EQ(r.size(), 1u) << c.Body;
        EXPECT_EQ(r[0].Code, TagOf(c.Code)) << c.Body;
    }
    // A refused creation must not leave a half-made game behind.
    EXPECT_TRUE(Games.Games.empty());
    // Has an account but no persona, which none of the fixture's sessions can show. The handler is
    // called directly because Send accepts only an index into Sessions.
    LobbySession stranger;
    LobbySessionStart(&stranger, LOBBY_ROLE_SERVER, 1, 1);
    stranger.Account = 7;
    std::vector<uint8_t> out;
    LobbyHandleMessage(Settings, &stranger, TagOf("gcre"), 0, "NAME=x\nMAXSIZE=2", &out);
    ASSERT_EQ(SplitReplies(out).size(), 1u);
    EXPECT_EQ(SplitReplies(out)[0].Code, TagOf("iper")) << "no persona chosen";
}

TEST_F(LobbyGamesTest, OnlyTheHostKicksAndStartsAndAKickedPlayerHearsItIsInNoGame)
{
    // With MINSIZE=3 all three players are needed, so kicking one is enough to make the start
    // fail.
    Make(0, "001.K", "MINSIZE=3");
    JoinReady(1, "001.K");
    Join(2, "001.K");
    Taken(0);
    Taken(1);
    Taken(2);
    EXPECT_EQ(Send(1, "gset", "NAME=001.K\nKICK=Cid")[0].Code, TagOf("host"));
    EXPECT_EQ(Send(1, "gset", "NAME=001.K\nSYSFLAGS=4096")[0].Code, TagOf("host"));
    EXPECT_EQ(Send(1, "gsta", "NAME=001.K")[0].Code, TagOf("host"));
    EXPECT_EQ(Games.Games.begin()->second.Players.size(), 3u);
    EXPECT_EQ(Send(0, "gset", "NAME=001.K\nSYSFLAGS=266240")[0].Code, 0u);   // 0x1000 and 0x40000
    // 266240 is 0x41000. The start request 0x1000 is stored and the ranked bit 0x40000 is dropped,
    // so a game cannot become ranked after its creation.
    EXPECT_EQ(Games.Games.begin()->second.SysFlags, 0x1000u) << "only the start request is the host's to set";
    Taken(1);
    Taken(2);
    // Starting with Cid kicked leaves two of the three wanted: refused, the kick stands.
    const std::vector<LobbyReply> start = Send(0, "gsta", "NAME=001.K\nKICK=Cid");
    // The kick is carried out before the size is checked, so other replies may come before the
    // refusal, which is the last one.
    EXPECT_EQ(start.back().Code, TagOf("size"));
    const std::vector<LobbyReply> kicked = Taken(2);
    // Cid hears first that he is in no game and then, as one last notice, that the game goes on
    // with two players.
    ASSERT_EQ(kicked.size(), 2u);
    EXPECT_EQ(kicked[0].Tag, TagOf("+who"));
    EXPECT_EQ(Int(kicked[0].Body, "G"), 0);
    EXPECT_EQ(kicked[1].Tag, TagOf("+mgm"));
    EXPECT_EQ(Int(kicked[1].Body, "COUNT"), 2);
    EXPECT_EQ(Int(Find(Taken(1), "+mgm")->Body, "COUNT"), 2);
}

TEST_F(LobbyGamesTest, AStartDropsThePlayersWhoAreNotReadyAndKeepsTheGamesRankTrackAndLaps)
{
    struct Case
    {
        const char *What;
        // The host has no entry, so session i is found at index i - 1.
        bool Ready[3];   // Bob, Cid, Dee
        const char *Code;
        int Racers;      // in the started game, the host with them
    };
    // Make's default MINSIZE=2 counts the host. Ann and Dee are therefore enough in the third row,
    // while with nobody ready only Ann would remain, and the start is refused before anyone is
    // dropped.
    const Case cases[] = {
        {"every player ready", {true, true, true}, "", 4},
        {"Cid not ready: dropped, the rest race", {true, false, true}, "", 3},
        {"only Dee ready", {false, false, true}, "", 2},
        {"nobody ready: refused, nobody dropped", {false, false, false}, "size", 0},
    };
    char ranked[256] = "";
    TagFieldSetInt(ranked, sizeof(ranked), "SYSFLAGS", 0x40000);
    // Track and laps travel as text inside the single field PARAMS. The start has to take them out
    // of it for the stored record checked below.
    TagFieldSetString(ranked, sizeof(ranked), "PARAMS", "TRACK=1201 DIR=0 LAPS=3");
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        // The rows share one game name and the same players, so nothing may be left over from the
        // row before. Clearing the map directly goes around the handlers and sends no notices.
        Games.Games.clear();
        Make(0, "001.R", ranked);
        for (int i = 1; i <= 3; ++i)
            if (c.Ready[i - 1]) JoinReady(i, "001.R");
            else Join(i, "001.R");
        // Removes the notices caused by joining and getting ready, so what is counted below comes
        // from the start alone.
        for (int i = 0; i <= 3; ++i) Taken(i);
        const std::vector<LobbyReply> start = Send(0, "gsta", "NAME=001.R");
        ASSERT_FALSE(start.empty());
        if (c.Code[0] != 0)
        {
            EXPECT_EQ(start.back().Code, TagOf(c.Code));
            EXPECT_EQ(Games.Games.begin()->second.Players.size(), 4u);
            for (int i = 1; i <= 3; ++i) EXPECT_EQ(Count(Taken(i), "+ses"), 0) << i;
            continue;
        }
        ASSERT_NE(Find(start, "+ses"), nullptr);
        const std::string session = Find(start, "+ses")->Body;
        EXPECT_EQ(Int(session, "COUNT"), c.Racers);
        for (int i = 1; i <= 3; ++i)
        {
            const std::vector<LobbyReply> heard = Taken(i);
            EXPECT_EQ(Count(heard, "+ses"), c.Ready[i - 1] ? 1 : 0) << i;
            if (!c.Ready[i - 1])
            {
                // Dropped as a kick drops a player: in no game, and the game goes on without it.
                ASSERT_NE(Find(heard, "+who"), nullptr) << i;
                EXPECT_EQ(Int(Find(heard, "+who")->Body, "G"), 0) << i;
            }
        }
        LobbyStartedGame kept;
        ASSERT_EQ(LobbyDatabaseFindStartedGame(Database, Text(session, "AUTH").c_str(), &kept), LOBBY_DB_OK);
        EXPECT_EQ(kept.PlayerCount, c.Racers);
        EXPECT_EQ(kept.Ranked, 1);
        EXPECT_EQ(kept.Track, 1201);
        EXPECT_EQ(kept.Laps, 3);
    }
    // A game not made ranked is kept as such.
    Games.Games.clear();
    Make(0, "002.U");
    JoinReady(1, "002.U");
    const std::vector<LobbyReply> start = Send(0, "gsta", "NAME=002.U");
    ASSERT_NE(Find(start, "+ses"), nullptr);
    LobbyStartedGame kept;
    ASSERT_EQ(LobbyDatabaseFindStartedGame(Database, Text(Find(start, "+ses")->Body, "AUTH").c_str(), &kept), LOBBY_DB_OK);
    EXPECT_EQ(kept.Ranked, 0);
}

TEST_F(LobbyGamesTest, AHostLeavingOrDisconnectingEndsTheGameAndAPlayerLeavingIsToldToTheRest)
{
    Make(0, "001.L");
    Join(1, "001.L");
    Join(2, "001.L");
    Taken(0);
    Taken(1);
    std::vector<LobbyReply> r = Send(2, "glea", "NAME=001.L");
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].Code, 0u);
    // The player who leaves learns it in the replies to its own command, while the host is told
    // through its mailbox.
    EXPECT_EQ(Int(Find(r, "+who")->Body, "G"), 0);
    EXPECT_EQ(Int(Find(Taken(0), "+mgm")->Body, "COUNT"), 2);
    EXPECT_EQ(Send(1, "gdel", "NAME=001.L")[0].Code, TagOf("host"));
    // Takes away the notice of Cid's departure, which would otherwise be the first +mgm found
    // after the disconnect and still carry a NAME.
    Taken(1);
    LobbyGamesDisconnect(&Games, Sessions[0]);
    EXPECT_TRUE(Games.Games.empty());
    const std::vector<LobbyReply> heard = Taken(1);
    ASSERT_NE(Find(heard, "+mgm"), nullptr);
    EXPECT_EQ(Text(Find(heard, "+mgm")->Body, "NAME"), "") << "closed: no NAME";
    EXPECT_EQ(Int(Find(heard, "+who")->Body, "G"), 0);
    // The name is free again.
    Make(1, "001.L");
}

TEST_F(LobbyGamesTest, APlayerWhoTakesAnotherPersonaLeavesTheGameFirst)
{
    LobbyAccountRecord account = {};
    std::snprintf(account.Name, sizeof(account.Name), "BobAccount");
    // Choosing a persona is checked against the database. The account is added, read back for the
    // id it was given, and then given the persona, before Bob's session is switched to that
    // account.
    ASSERT_EQ(LobbyDatabaseAddAccount(Database, account), LOBBY_DB_OK);
    ASSERT_EQ(LobbyDatabaseFindAccount(Database, "BobAccount", &account), LOBBY_DB_OK);
    ASSERT_EQ(LobbyDatabaseAddPersona(Database, account.Id, "Bobby"), LOBBY_DB_OK);
    Sessions[1].Account = account.Id;
    Make(0, "001.P");
    Join(1, "001.P");
    Taken(0);
    const std::vector<LobbyReply> chosen = Send(1, "pers", "PERS=Bobby");
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.back().Tag, TagOf("pers"));
    EXPECT_EQ(chosen.back().Code, 0u);
    const std::vector<LobbyReply> host = Taken(0);
    ASSERT_NE(Find(host, "+mgm"), nullptr);
    // The change of persona acts as leaving: Ann is told of one remaining player, herself, and her
    // game stays open.
    EXPECT_EQ(Int(Find(host, "+mgm")->Body, "COUNT"), 1);
    ASSERT_EQ(Games.Games.size(), 1u);
    EXPECT_EQ(Games.Games.begin()->second.Players.size(), 1u);
    // The new persona joins as itself.
    Join(1, "001.P");
    // Slot 0 is the host, so the player who has just joined is at 1, under the name the session
    // took with the pers command.
    EXPECT_STREQ(Games.Games.begin()->second.Players[1].Name, "Bobby");
}

TEST_F(LobbyGamesTest, AnotherPlayersUserRecordNamesTheOpenGameThePlayerIsIn)
{
    // Ann, Bob and Cid as personas of the store, their sessions acting as them.
    for (int i = 0; i < 3; ++i)
    {
        LobbyAccountRecord account = {};
        std::snprintf(account.Name, sizeof(account.Name), "%sAccount", Sessions[i].PersonaName);
        ASSERT_EQ(LobbyDatabaseAddAccount(Database, account), LOBBY_DB_OK);
        ASSERT_EQ(LobbyDatabaseFindAccount(Database, account.Name, &account), LOBBY_DB_OK);
        ASSERT_EQ(LobbyDatabaseAddPersona(Database, account.Id, Sessions[i].PersonaName), LOBBY_DB_OK);
        // The persona is read back because its stored id replaces the made-up one in the session.
        // Without that, the record found by name and the session playing under it would not share
        // an id.
        LobbyPersonaRecord persona = {};
        ASSERT_EQ(LobbyDatabaseFindPersona(Database, Sessions[i].PersonaName, &persona), LOBBY_DB_OK);
        Sessions[i].Account = account.Id;
        Sessions[i].Persona = persona.Id;
    }
    // G of a player's record as another player's "onln" reads it.
    auto gameOf = [this](int asker, const char *name) {
        const std::vector<LobbyReply> r = Send(asker, "onln", std::string("PERS=") + name + "\n");
        EXPECT_EQ(r.size(), 1u) << name;
        // -1 stands for a failed lookup, so it cannot be mistaken for 0, no game. The checks above
        // are EXPECT because ASSERT cannot be used in a function that returns a value.
        if (r.empty() || r[0].Code != 0) return -1;
        EXPECT_EQ(Text(r[0].Body, "N"), name);
        return Int(r[0].Body, "G");
    };
    EXPECT_EQ(gameOf(1, "Ann"), 0) << "in no game yet";
    Make(0, "001.First");
    Make(2, "002.Second");
    // The map is ordered by id and ids grow with each game made, so the first entry is 001.First
    // and the last 002.Second.
    const int32_t first = Games.Games.begin()->second.Id, second = Games.Games.rbegin()->second.Id;
    ASSERT_NE(first, second);
    Join(1, "001.First");
    // The askers include a player of the same game, a player of the other game and both hosts, so
    // the answer must depend on the player named and not on who asks.
    const struct
    {
        int Asker;
        const char *Name;
        int32_t Game;
    } cases[] = {{1, "Ann", first}, {2, "Ann", first}, {0, "Bob", first}, {0, "Cid", second}, {1, "Cid", second}};
    for (const auto &c : cases) EXPECT_EQ(gameOf(c.Asker, c.Name), c.Game) << c.Name << " asked by " << c.Asker;
    // Leaving, and a host's game ending, take the game from the records.
    ASSERT_EQ(Send(1, "glea", "NAME=001.First")[0].Code, 0u);
    EXPECT_EQ(gameOf(0, "Bob"), 0);
    ASSERT_EQ(Send(0, "gdel", "NAME=001.First")[0].Code, 0u);
    EXPECT_EQ(gameOf(2, "Ann"), 0);
    // The end of the first game must not touch the record of a player in the second.
    EXPECT_EQ(gameOf(0, "Cid"), second);
}

} // namespace

// The lobby server's chat, invitations, player reports, race reports and
// ranking lists, through the handlers with a post office that keeps what
// each player would receive.
#include "server/LobbyChatRelay.h"
#include "server/LobbyHandlers.h"
#include "server/LobbyRankReports.h"

#include "base/Base64.h"
#include "base/BitWriter.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "race/online/OnlineResultsLayout.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyRaceBounds.h"
#include "server/tests/LobbyTestSupport.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyPersona.h"
#include "net/tests/lobby/LobbyTestSession.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace
{

// 2027-03-14, and the same month a week later.
constexpr int64_t kGameWhen = 1804982400;
// The server reads both clocks through plain function pointers, which cannot capture the fixture,
// so the test time lives in these statics. Tests move time by assigning them, and Open sets them
// back.
uint64_t sNowMs = 0;
int64_t sNowSeconds = kGameWhen + 7 * 86400;
uint64_t TestNowMs() { return sNowMs; }
int64_t TestNowSeconds() { return sNowSeconds; }

// One client as the server sees it. Replies to its own commands come back from Send; what the post
// office delivers, including its own room messages, gathers in Received.
struct Player
{
    LobbySession Session;
    // When false, both delivery functions pass the player over, as if the connection were gone.
    // The session itself stays and can still be used to send.
    bool Connected = true;
    std::vector<uint8_t> Received; // what other connections' commands sent it
};

// Packs four characters with the first one highest: "mesg" becomes 0x6D657367. The text must have
// at least four characters.
uint32_t TagOf(const char *text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

std::string Field(const std::string &body, const char *name)
{
    // The empty default means that a missing field reads as an empty string, so a test cannot tell
    // the two apart through this helper.
    char text[1100] = "";
    TagFieldGetString(TagFieldFind(body.c_str(), name), text, sizeof(text), "");
    return text;
}

struct LobbyChatRankTest : ::testing::Test
{
    void SetUp() override { Open(":memory:"); }
    void TearDown() override { LobbyDatabaseClose(Database); }

    // Also stands in for a server restart: a test closes the database and opens the same file
    // again. Settings and clocks start afresh, while Players and Invitations stay as they were.
    // The previous handle must be closed first, since it is overwritten here.
    void Open(const char *path)
    {
        Database = LobbyDatabaseOpen(path);
        ASSERT_NE(Database, nullptr);
        Settings = LobbyServerSettings{};
        Settings.Database = Database;
        Settings.Post = &Post;
        Settings.Invitations = &Invitations;
        Settings.NowMs = TestNowMs;
        Settings.NowSeconds = TestNowSeconds;
        sNowMs = 1000;
        sNowSeconds = kGameWhen + 7 * 86400;
    }

    // An account with one persona of that name, logged in and playing as it.
    Player &Add(const char *name)
    {
        LobbyAccountRecord account = {};
        // The prefix keeps account and persona names apart, so a lookup that mixed them up would
        // fail.
        std::snprintf(account.Name, sizeof(account.Name), "acc%s", name);
        std::strcpy(account.Mail, "racer@example.org");
        LobbyAccountRecord found;
        // The rows are added only when absent. That lets a test call Add again after reopening a
        // file database, to log the same player in anew with the ids already stored.
        if (LobbyDatabaseFindAccount(Database, account.Name, &found) != LOBBY_DB_OK)
        {
            EXPECT_EQ(LobbyDatabaseAddAccount(Database, account), LOBBY_DB_OK);
            EXPECT_EQ(LobbyDatabaseFindAccount(Database, account.Name, &found), LOBBY_DB_OK);
            EXPECT_EQ(LobbyDatabaseAddPersona(Database, found.Id, name), LOBBY_DB_OK);
        }
        LobbyPersonaRecord persona;
        EXPECT_EQ(LobbyDatabaseFindPersona(Database, name, &persona), LOBBY_DB_OK);
        // A map keeps its elements in place, so the returned reference stays valid as more players
        // are added. For a name already present, Connected and Received keep their values and the
        // session is started again.
        Player &p = Players[name];
        LobbySessionStart(&p.Session, LOBBY_ROLE_SERVER, 0x0A000002, 0x7F000001);
        p.Session.Account = found.Id;
        std::snprintf(p.Session.AccountName, sizeof(p.Session.AccountName), "%s", found.Name);
        p.Session.Persona = persona.Id;
        std::snprintf(p.Session.PersonaName, sizeof(p.Session.PersonaName), "%s", persona.Name);
        return p;
    }

    // Runs one command through the real handler on the sender's session and splits the bytes
    // written for that connection. The sender must have been added, because at() throws for an
    // unknown name.
    std::vector<LobbyReply> Send(const char *from, const char *tag, const std::string &body)
    {
        std::vector<uint8_t> out;
        LobbyHandleMessage(Settings, &Players.at(from).Session, TagOf(tag), 0, body.c_str(), &out);
        return SplitReplies(out);
    }
    uint32_t Code(const char *from, const char *tag, const std::string &body)
    {
        const std::vector<LobbyReply> replies = Send(from, tag, body);
        EXPECT_FALSE(replies.empty());
        // Only the first reply's code is returned, which suits commands that answer once. A
        // private message puts its echo first, so its test reads the replies itself. With no reply
        // the result is 0xFFFFFFFF, matching no expected code.
        return replies.empty() ? 0xFFFFFFFFu : replies[0].Code;
    }
    // Clears what it returns, so the next call shows only what arrived since.
    std::vector<LobbyReply> Taken(const char *name)
    {
        Player &p = Players.at(name);
        std::vector<LobbyReply> got = SplitReplies(p.Received);
        p.Received.clear();
        return got;
    }

    // Stops at the first connected player whose name matches, ignoring case. Returning false is
    // how the handlers learn that nobody of that name is online, which a sender sees as "ofln".
    static bool ToPersona(void *context, const char *persona, uint32_t tag, uint32_t code, const char *body)
    {
        LobbyChatRankTest *f = (LobbyChatRankTest *)context;
        for (auto &entry : f->Players)
            if (entry.second.Connected && strcasecmp(entry.first.c_str(), persona) == 0)
            {
                LobbyFrameAppend(&entry.second.Received, tag, code, body);
                return true;
            }
        return false;
    }
    // The sender is among the receivers, so Ann gets her own room message this way. The result is
    // the number of connected players reached.
    static int ToEveryone(void *context, uint32_t tag, uint32_t code, const char *body)
    {
        LobbyChatRankTest *f = (LobbyChatRankTest *)context;
        int reached = 0;
        for (auto &entry : f->Players)
            if (entry.second.Connected)
            {
                LobbyFrameAppend(&entry.second.Received, tag, code, body);
                ++reached;
            }
        return reached;
    }

    LobbyDatabase *Database = nullptr;
    LobbyServerSettings Settings{};
    LobbyInvitations Invitations;
    // The fixture passes itself as the context, which both static functions cast back to reach
    // Players.
    LobbyPostOffice Post{ToPersona, ToEveryone, this, nullptr};
    std::map<std::string, Player> Players;
};

TEST_F(LobbyChatRankTest, ARoomMessageReachesEveryPlayerWithTheRoomFlagAndNoOtherMeaning)
{
    Add("Ann");
    Add("Bob");
    // A client that claims the private and invitation bits for a room message.
    const std::vector<LobbyReply> replies = Send("Ann", "mesg", "TEXT=hello%20all\nATTR=" + std::string("$30084") + "\n");
    // The message carried the flags 0x30084. Only 0x80 may reach the receivers, so the checks
    // below compare the whole flag value and not a single bit.
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies[0].Tag, LobbyTag("mesg"));
    EXPECT_EQ(replies[0].Code, 0u);
    for (const char *name : {"Ann", "Bob"})
    {
        const std::vector<LobbyReply> got = Taken(name);
        ASSERT_EQ(got.size(), 1u) << name;
        EXPECT_EQ(got[0].Tag, LobbyTag("+msg")) << name;
        EXPECT_EQ(Field(got[0].Body, "N"), "Ann") << name;
        EXPECT_EQ(Field(got[0].Body, "T"), "hello all") << name;
        EXPECT_EQ(TagFieldGetFlags(TagFieldFind(got[0].Body.c_str(), "F"), 0), 0x80u) << name;
    }
}

TEST_F(LobbyChatRankTest, APrivateMessageReachesItsPlayerAloneAndEchoesToTheSender)
{
    Add("Ann");
    Add("Bob");
    // Cid takes no part and is there to show that the message went to nobody else.
    Add("Cid");
    char body[256] = "";
    TagFieldSetString(body, sizeof(body), "TEXT", "psst");
    // The name is in lower case on purpose: delivery ignores case, and the echo's "To bob" shows
    // the name as it was typed.
    TagFieldSetString(body, sizeof(body), "PRIV", "bob");
    const std::vector<LobbyReply> replies = Send("Ann", "mesg", body);
    // Two replies in a fixed order: first the echo as a chat line, then the answer to the command.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].Tag, LobbyTag("+msg"));
    EXPECT_EQ(Field(replies[0].Body, "N"), "To bob");
    EXPECT_EQ(replies[1].Tag, LobbyTag("mesg"));
    EXPECT_EQ(replies[1].Code, 0u);
    const std::vector<LobbyReply> got = Taken("Bob");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Field(got[0].Body, "N"), "Ann");
    EXPECT_EQ(Field(got[0].Body, "T"), "psst");
    EXPECT_EQ(TagFieldGetFlags(TagFieldFind(got[0].Body.c_str(), "F"), 0) & LOBBY_CHAT_PRIVATE, LOBBY_CHAT_PRIVATE);
    EXPECT_TRUE(Taken("Cid").empty());

    // Nobody of that name online, or nothing to say.
    body[0] = 0;
    TagFieldSetString(body, sizeof(body), "TEXT", "anyone?");
    TagFieldSetString(body, sizeof(body), "PRIV", "Nobody");
    EXPECT_EQ(Code("Ann", "mesg", body), LobbyTag("ofln"));
    // With a receiver online but no text the refusal is "text", and the check after it shows that
    // Bob received nothing.
    EXPECT_EQ(Code("Ann", "mesg", "PRIV=Bob\n"), LobbyTag("text"));
    EXPECT_TRUE(Taken("Bob").empty());
}

// An invitation as the game sends it: the game's record as the text.
std::string Invitation(const char *to, int gameId, uint32_t flags)
{
    // A record inside a record: the game's fields are built first, and the whole text then becomes
    // the value of TEXT, which TagFieldSetString must escape so that its inner fields are not read
    // as the message's own.
    char text[256] = "";
    TagFieldSetInt(text, sizeof(text), "GAMEID", gameId);
    TagFieldSetString(text, sizeof(text), "GAMENAME", "Night run");
    char body[512] = "";
    TagFieldSetString(body, sizeof(body), "TEXT", text);
    TagFieldSetString(body, sizeof(body), "PRIV", to);
    TagFieldSetFlags(body, sizeof(body), "ATTR", flags);
    return body;
}

// An answer or a withdrawal carries only the game's id in decimal as its text. Which of them it is
// lies in the flags, so both use this one function.
std::string Answer(const char *to, int gameId, uint32_t flags)
{
    char body[256] = "";
    char id[16];
    std::snprintf(id, sizeof(id), "%d", gameId);
    TagFieldSetString(body, sizeof(body), "TEXT", id);
    TagFieldSetString(body, sizeof(body), "PRIV", to);
    TagFieldSetFlags(body, sizeof(body), "ATTR", flags);
    return body;
}

TEST_F(LobbyChatRankTest, AnInvitationAdmitsItsPlayerToTheInvitersGameFor120Seconds)
{
    Add("Ann");
    Add("Bob");
    // The two lists are the game as it stands when admission is asked: one with the inviter Ann
    // still in it, one where she has left.
    const char *players[] = {"Ann", "Dee"};
    const char *strangers[] = {"Dee"};
    // Set before the invitation is sent, because its life is counted from this moment.
    sNowMs = 5000;
    const std::vector<LobbyReply> replies = Send("Ann", "mesg", Invitation("Bob", 77, 0x30020));
    ASSERT_EQ(replies.size(), 1u); // no echo of an invitation
    EXPECT_EQ(replies[0].Code, 0u);
    ASSERT_EQ(Taken("Bob").size(), 1u);
    struct Case
    {
        const char *Persona;
        int GameId;
        const char *const *Players;
        int Count;
        uint64_t At;
        bool Admits;
    } cases[] = {
        {"Bob", 77, players, 2, 5000, true},
        {"BOB", 77, players, 2, 5000 + kLobbyInvitationLifeMs - 1, true},
        {"Bob", 77, players, 2, 5000 + kLobbyInvitationLifeMs, false},
        {"Bob", 78, players, 2, 6000, false},
        {"Cid", 77, players, 2, 6000, false},
        // The inviter is no longer in the game.
        {"Bob", 77, strangers, 1, 6000, false},
    };
    // The end is exclusive. With a life of 120 seconds, an invitation given at 5000 still admits
    // at 124999 and no longer at 125000. The persona's case does not matter, but the game's id and
    // the inviter's presence do.
    for (const Case &c : cases)
        EXPECT_EQ(LobbyInvitationAdmits(&Invitations, c.Persona, c.GameId, c.Players, c.Count, c.At), c.Admits)
            << c.Persona << " " << c.GameId << " at " << c.At;
}

TEST_F(LobbyChatRankTest, AWithdrawalOrADeclineEndsAnInvitationAndAnAcceptanceKeepsIt)
{
    Add("Ann");
    Add("Bob");
    const char *players[] = {"Ann"};
    // Ann withdraws her own invitation and Bob answers it, so the sender and the addressee swap
    // between the first row and the others.
    struct Case
    {
        const char *From;
        std::string Body;
        bool Stands;
    } cases[] = {
        {"Ann", Answer("Bob", 5, 0x8010020), false},  // withdrawn
        {"Bob", Answer("Ann", 5, 0x20010020), false}, // answer type 1
        {"Bob", Answer("Ann", 5, 0x10060), false},    // answer type 3
        {"Bob", Answer("Ann", 5, 0x10010020), true},  // answer type 0: on the way in
        {"Bob", Answer("Ann", 6, 0x20010020), true},  // another game's answer
    };
    for (const Case &c : cases)
    {
        // Emptied for each case, so an invitation that a former case left standing cannot make
        // this one pass.
        Invitations.Standing.clear();
        ASSERT_EQ(Code("Ann", "mesg", Invitation("Bob", 5, 0x30020)), 0u);
        // The command succeeds in all five cases, even for a game that has no invitation. The
        // effect shows only in the admission check that follows.
        EXPECT_EQ(Code(c.From, "mesg", c.Body), 0u);
        EXPECT_EQ(LobbyInvitationAdmits(&Invitations, "Bob", 5, players, 1, sNowMs), c.Stands) << c.Body;
    }
}

TEST_F(LobbyChatRankTest, AnInviterHoldsFiveInvitationsAndAnInvitationToNobodyIsNotKept)
{
    Add("Ann");
    const char *players[] = {"Ann"};
    const char *names[] = {"Pa1", "Pa2", "Pa3", "Pa4", "Pa5", "Pa6"};
    for (const char *name : names) Add(name);
    // Six invitations against a limit of five: the sixth is accepted and the oldest makes way. So
    // Pa1 is no longer admitted while Pa6 is.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(Code("Ann", "mesg", Invitation(names[i], 9, 0x30020)), 0u);
    EXPECT_EQ(Invitations.Standing.size(), 5u);
    EXPECT_FALSE(LobbyInvitationAdmits(&Invitations, "Pa1", 9, players, 1, sNowMs));
    EXPECT_TRUE(LobbyInvitationAdmits(&Invitations, "Pa6", 9, players, 1, sNowMs));
    // Ghost was never added, so the post office cannot deliver. The refusal must leave no standing
    // invitation behind, or a player who took that name later could enter the game.
    EXPECT_EQ(Code("Ann", "mesg", Invitation("Ghost", 9, 0x30020)), LobbyTag("ofln"));
    EXPECT_FALSE(LobbyInvitationAdmits(&Invitations, "Ghost", 9, players, 1, sNowMs));
}

TEST_F(LobbyChatRankTest, APlayerReportIsStoredAndOneOfAnUnknownNameRefused)
{
    Add("Ann");
    Add("Bob");
    EXPECT_EQ(Code("Ann", "rept", "PERS=bob\nLANG=GB\nTYPE=language\n"), 0u);
    // The report named "bob" and is counted under "Bob", so the persona is found without regard to
    // case.
    EXPECT_EQ(LobbyDatabaseCountPlayerReports(Database, "Bob"), 1);
    EXPECT_EQ(Code("Ann", "rept", "PERS=Nobody\nLANG=GB\n"), LobbyTag("iper"));
    // A report without a name is refused with the same code as one with an unknown name.
    EXPECT_EQ(Code("Ann", "rept", "LANG=GB\n"), LobbyTag("iper"));
}

// The type stored by the report the server received last.
std::string LastReportType(const std::string &path)
{
    // Reads through a second, read-only connection, so the test's database must be a file; a
    // ":memory:" database cannot be reached from another connection. The text "(none)" stands for
    // a failed open or query and for an empty table.
    sqlite3 *db = nullptr;
    std::string type = "(none)";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type FROM player_reports ORDER BY rowid DESC LIMIT 1", -1, &s, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            type = (const char *)sqlite3_column_text(s, 0);
        // The text was copied into the string before this, since SQLite's pointer ends with the
        // statement. The statement must be finalized before the close, or the connection stays
        // busy.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return type;
}

// The game's report, as the game builds it, through the server's handler: the longest name with
// a long type (in a language whose letters are all escaped) arrives with every field; a type
// longer than the server keeps arrives cut, not dropped; a name that cannot fit is refused before
// anything is sent.
TEST_F(LobbyChatRankTest, TheGamesReportCarriesEveryFieldTheServerNeeds)
{
    ScratchFolder folder;
    const std::string path = folder.Path + "/lobby.db";
    // SetUp opened a database in memory, which is closed before Open replaces the handle.
    // LastReportType needs the file.
    LobbyDatabaseClose(Database);
    Open(path.c_str());
    ASSERT_TRUE(StartTestSession());
    gLobbyGameLinks.RegionCode = [] { return "DE"; };
    // One character short of the buffer size, which leaves room for the terminating zero.
    const std::string longest(LOBBY_PERSONA_TEXT - 1, 'N');
    const std::string spaced = "Beleidigende oder anstoessige Sprache im Spiel und im Chat!";
    const std::string escaped(LOBBY_REPORT_TYPE_MAX, '%'); // each one sent as three
    const std::string over(LOBBY_REPORT_TYPE_MAX + 40, 't');
    struct Case
    {
        std::string Name, Type, Stored;
    };
    const Case cases[] = {
        {"Bob", "cheat", "cheat"},
        {longest, spaced + std::string(LOBBY_REPORT_TYPE_MAX - spaced.size(), 'x'),
         spaced + std::string(LOBBY_REPORT_TYPE_MAX - spaced.size(), 'x')},
        {longest, escaped, escaped},
        {longest, over, over.substr(0, LOBBY_REPORT_TYPE_MAX)},
    };
    Add("Ann");
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name + " / " + std::to_string(c.Type.size()));
        Add(c.Name.c_str());
        // Three cases use the same longest name, so the count grows from case to case and is
        // compared with the count just before.
        const int before = LobbyDatabaseCountPlayerReports(Database, c.Name.c_str());
        // A positive return means that the command was queued. It is not sent anywhere; its body
        // is taken from the queue below and given straight to the server's handler.
        ASSERT_GT(LobbyPersona::Get().ReportPlayer(c.Name.c_str(), c.Type.c_str(), nullptr, nullptr), 0);
        ASSERT_EQ(QueuedCount(), 1);
        const LobbyCommand *sent = QueuedCommand(0);
        ASSERT_EQ(sent->Code, LobbyTag("rept"));
        EXPECT_EQ(Code("Ann", "rept", sent->Body), 0u);
        EXPECT_EQ(LobbyDatabaseCountPlayerReports(Database, c.Name.c_str()), before + 1);
        EXPECT_EQ(LastReportType(path), c.Stored);
        EXPECT_EQ(Field(sent->Body, "LANG"), "DE");
        // Empties the queue, because the next case expects its own command alone at index 0.
        LobbyCore::Get().CancelAllCommands();
    }
    // A percent sign takes three characters when escaped, so half a body's worth of them needs one
    // and a half times the whole body.
    const std::string unfit(LOBBY_REPORT_BODY / 2, '%');
    EXPECT_EQ(LobbyPersona::Get().ReportPlayer(unfit.c_str(), "cheat", nullptr, nullptr), -1);
    EXPECT_EQ(QueuedCount(), 0);
    EndTestSession();
}

TEST_F(LobbyChatRankTest, ChatAndReportsNeedAPersona)
{
    Player &p = Add("Ann");
    // Zero means that no persona is selected. The account stays logged in, so the refusals below
    // come from the missing persona alone.
    p.Session.Persona = 0;
    for (const char *tag : {"mesg", "rept", "snap", "rank"})
        EXPECT_EQ(Code("Ann", tag, "TEXT=x\n"), LobbyTag("iper")) << tag;
}

// Writes the message with the game's own writer and turns exactly the bytes written into base64,
// the form in which a report carries it. Tests can so shape a report freely without a hand-made
// byte string.
std::string Encoded(const OnlineResultsMessage &m)
{
    uint8_t bytes[ONLINE_RESULTS_MAX_BYTES];
    BitWriter w(bytes, sizeof(bytes));
    EXPECT_TRUE(WriteOnlineResults(&w, m));
    char text[1100];
    bBase64Encode(bytes, w.GetByteCount(), text, sizeof(text), 1);
    return text;
}

// The results message of a race: racer k is the game's player k at places[k].
std::string Results(const std::vector<int> &places, const std::vector<int> &skins = {}, float winnerSeconds = 91.0f)
{
    OnlineResultsMessage m = {};
    m.Count = (uint8_t)places.size();
    for (size_t i = 0; i < places.size(); ++i)
    {
        // Skin is the index into the started game's player list, which need not be the racer's
        // position in the message. Without a skins argument the two are the same.
        m.Racers[i].Skin = (uint8_t)(skins.empty() ? i : skins[i]);
        m.Racers[i].Place = (uint8_t)places[i];
        // Each place adds a second: with the winner at 91, place 1 gets 91.0 and place 2 gets
        // 92.0. Best laps stay zero here.
        m.Racers[i].FinishSeconds = winnerSeconds - 1.0f + (float)places[i];
        m.Racers[i].TopSpeed = 50.0f;
    }
    return Encoded(m);
}

// Builds a "rank" body. WHEN is fixed to kGameWhen even when a test starts its game at another
// time; the tests still expect such reports to be taken, so a game is found by its AUTH.
std::string Report(const char *auth, const std::string &results)
{
    char body[2408] = "";
    TagFieldSetString(body, sizeof(body), "AUTH", auth);
    TagFieldSetDate(body, sizeof(body), "WHEN", (uint32_t)kGameWhen);
    TagFieldSetString(body, sizeof(body), "RESU", results.c_str());
    TagFieldSetString(body, sizeof(body), "VENUE", "QRVHV2");
    return body;
}

// A game started ranked unless asked otherwise, of one lap of a track without a lap of its own.
void StartGame(LobbyDatabase *db, const char *auth, std::vector<const char *> players, int raceType = 2,
               int ranked = 1, int64_t when = kGameWhen, int track = 0, int laps = 1)
{
    LobbyStartedGame game = {};
    std::snprintf(game.Auth, sizeof(game.Auth), "%s", auth);
    game.RaceType = raceType;
    game.When = when;
    game.Ranked = ranked;
    game.Track = track;
    game.Laps = laps;
    game.PlayerCount = (int)players.size();
    for (size_t i = 0; i < players.size(); ++i) std::snprintf(game.Players[i], sizeof(game.Players[i]), "%s", players[i]);
    // ASSERT in a helper only leaves the helper, so the calling test goes on after a failure here.
    ASSERT_EQ(LobbyDatabaseAddStartedGame(db, game), LOBBY_DB_OK);
}

struct SnapEntry
{
    std::string Name;
    int Points;
    int Place;
};

// A "snap" as the player asks it: the reply's RANGE, then the entries.
std::vector<SnapEntry> Snap(LobbyChatRankTest &f, const char *as, const char *body, int *range = nullptr)
{
    const std::vector<LobbyReply> replies = f.Send(as, "snap", body);
    std::vector<SnapEntry> entries;
    EXPECT_FALSE(replies.empty());
    if (replies.empty()) return entries;
    EXPECT_EQ(replies[0].Tag, LobbyTag("snap"));
    EXPECT_EQ(replies[0].Code, 0u);
    if (range != nullptr) *range = TagFieldReadInt(replies[0].Body.c_str(), "RANGE", -1);
    // The header announces how many entries follow, so it must equal the replies less the header
    // itself.
    EXPECT_EQ(TagFieldReadInt(replies[0].Body.c_str(), "RANGE", -1), (int)replies.size() - 1);
    for (size_t i = 1; i < replies.size(); ++i)
    {
        EXPECT_EQ(replies[i].Tag, LobbyTag("+snp"));
        entries.push_back({Field(replies[i].Body, "N"), TagFieldReadInt(replies[i].Body.c_str(), "P", -1),
                           TagFieldReadInt(replies[i].Body.c_str(), "R", -1)});
    }
    return entries;
}

// Reads one value from a stored comma-separated list by stepping past index commas: for "10,20,30"
// and index 2 it stops at "30". A list that is too short gives -1, which differs from a stored
// zero. With month set it reads the month's list.
int StatOf(LobbyDatabase *db, const char *name, int index, bool month = false)
{
    LobbyPersonaRecord persona;
    LobbyStatsRecord stats;
    EXPECT_EQ(LobbyDatabaseFindPersona(db, name, &persona), LOBBY_DB_OK);
    EXPECT_EQ(LobbyDatabaseGetStats(db, persona.Id, &stats), LOBBY_DB_OK);
    const char *p = month ? stats.LastMonthStat : stats.Stat;
    for (int i = 0; i < index && p != nullptr; ++i)
    {
        p = std::strchr(p, ',');
        if (p != nullptr) ++p;
    }
    return p != nullptr ? std::atoi(p) : -1;
}

TEST_F(LobbyChatRankTest, ReportsOfBothPlayersWithTheSamePlacesRecordOneResultThatOutlivesARestart)
{
    char path[] = "/tmp/vx-rank-reports-XXXXXX";
    // mkstemp reserves a unique name and creates the file. That file is removed again, and the
    // database takes the same name with ".db" added.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string file = std::string(path) + ".db";
    unlink(path);
    LobbyDatabaseClose(Database);
    Open(file.c_str());

    Add("Ann");
    Add("Bob");
    Add("Cid");
    const char *auth = "00112233445566778899aabbccddeeff";
    StartGame(Database, auth, {"Ann", "Bob"});
    const std::string annFirst = Results({1, 2});
    // One report alone records nothing.
    EXPECT_EQ(Code("Ann", "rank", Report(auth, annFirst)), 0u);
    EXPECT_FALSE(LobbyDatabaseResultRecorded(Database, auth));
    // Nothing changes for a second report of the same persona, another game's
    // AUTH or a report of somebody who did not race.
    EXPECT_EQ(Code("Ann", "rank", Report(auth, annFirst)), LobbyTag("dupl"));
    // Three refusals with three codes: "dupl" for a second report by one persona, "ugam" for an
    // AUTH that no started game has, and "nply" for somebody who was not in the game. The count
    // after them stays at one.
    EXPECT_EQ(Code("Bob", "rank", Report("ffeeddccbbaa99887766554433221100", annFirst)), LobbyTag("ugam"));
    EXPECT_EQ(Code("Cid", "rank", Report(auth, annFirst)), LobbyTag("nply"));
    EXPECT_EQ(LobbyDatabaseCountRankReports(Database, auth), 1);
    EXPECT_FALSE(LobbyDatabaseResultRecorded(Database, auth));
    EXPECT_TRUE(Snap(*this, "Ann", "INDEX=31\nCHAN=9\nSTART=0\nRANGE=100\n").empty());

    Players.at("Ann").Connected = false; // gone after the race
    // Bob's report is the second of two and agrees with Ann's, which completes the result. Ann
    // need not be connected for it, since her report is already stored.
    EXPECT_EQ(Code("Bob", "rank", Report(auth, annFirst)), 0u);
    EXPECT_TRUE(LobbyDatabaseResultRecorded(Database, auth));
    // Bob, still connected, hears the new points and the places.
    const std::vector<LobbyReply> heard = Taken("Bob");
    // The points come first and the places second, both from the one result. Entry 0 is Ann, who
    // beat one opponent, and entry 1 is Bob, who beat nobody.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].Tag, LobbyTag("$rup"));
    EXPECT_EQ(Field(heard[0].Body, "OPPO0"), "Ann");
    EXPECT_EQ(TagFieldReadInt(heard[0].Body.c_str(), "STAT0"), kLobbyPointsPerBeatenOpponent);
    EXPECT_EQ(TagFieldReadInt(heard[0].Body.c_str(), "STAT1"), 0);
    EXPECT_EQ(heard[1].Tag, LobbyTag("$rfn"));
    int32_t data[5] = {};
    // DATA1 is a packed list of integers for the second player, of which only the first is
    // checked. The array starts as zeros, so a failed unpack would not pass for place 2.
    TagFieldUnpack(TagFieldFind(heard[1].Body.c_str(), "DATA1"), data, sizeof(data), "l*");
    EXPECT_EQ(data[0], 2); // Bob's place
    EXPECT_TRUE(Taken("Ann").empty());
    // A late third report changes nothing.
    Add("Ann");
    EXPECT_EQ(Code("Cid", "rank", Report(auth, annFirst)), LobbyTag("nply"));

    // From here on only the file carries the result. Both players are added again so that their
    // sessions belong to the reopened database.
    LobbyDatabaseClose(Database);
    Open(file.c_str()); // the server restarted
    Add("Ann");
    Add("Bob");
    const std::vector<SnapEntry> tier = Snap(*this, "Ann", "INDEX=31\nCHAN=9\nSTART=0\nRANGE=100\n");
    ASSERT_EQ(tier.size(), 2u);
    EXPECT_EQ(tier[0].Name, "Ann");
    EXPECT_EQ(tier[0].Points, kLobbyPointsPerBeatenOpponent);
    EXPECT_EQ(tier[0].Place, 1);
    EXPECT_EQ(tier[1].Name, "Bob");
    EXPECT_EQ(tier[1].Points, 0);
    const std::vector<SnapEntry> own = Snap(*this, "Bob", "INDEX=31 CHAN=15 RANGE=1 FIND=$"); // as the game writes it
    // The answer holds the asking player's row alone, yet it still gives Bob's place in the whole
    // table, 2, and not his place in the reply.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].Name, "Bob");
    EXPECT_EQ(own[0].Place, 2);
    // Race type 2's leaders, all-time and this month.
    for (const char *leaders : {"INDEX=64\nCHAN=21\nSTART=0\nRANGE=2\n", "INDEX=70\nCHAN=27\nSTART=0\nRANGE=2\n"})
    {
        const std::vector<SnapEntry> top = Snap(*this, "Bob", leaders);
        ASSERT_EQ(top.size(), 2u) << leaders;
        EXPECT_EQ(top[0].Name, "Ann") << leaders;
    }
    // Another month's table is empty.
    sNowSeconds = kGameWhen + 40 * 86400;
    EXPECT_TRUE(Snap(*this, "Bob", "INDEX=70\nCHAN=27\nSTART=0\nRANGE=2\n").empty());
    // Race type 2's group: points, wins, other places; the month's block alike.
    const int group = 8 + 5 * 2;
    EXPECT_EQ(StatOf(Database, "Ann", group), kLobbyPointsPerBeatenOpponent);
    EXPECT_EQ(StatOf(Database, "Ann", group + 1), 1);
    EXPECT_EQ(StatOf(Database, "Ann", group + 2), 0);
    EXPECT_EQ(StatOf(Database, "Bob", group + 2), 1);
    EXPECT_EQ(StatOf(Database, "Bob", group + 1, true), 0);
    EXPECT_EQ(StatOf(Database, "Bob", group + 2, true), 1);
    EXPECT_EQ(StatOf(Database, "Ann", 6), 91000); // the best race time in milliseconds
    LobbyDatabaseClose(Database);
    // TearDown closes whatever handle Database holds, so it is given a fresh one before the file
    // is removed.
    Database = LobbyDatabaseOpen(":memory:");
    unlink(file.c_str());
}

TEST_F(LobbyChatRankTest, DisagreeingReportsRecordNothingAndStayUntilAMajorityAgrees)
{
    Add("Ann");
    Add("Bob");
    Add("Cid");
    const char *auth = "0123456789abcdef0123456789abcdef";
    StartGame(Database, auth, {"Ann", "Bob", "Cid"}, 0);
    // With three players two equal reports are needed. Ann and Bob each claim the win, so after
    // two reports no order has two votes and both are kept for later.
    EXPECT_EQ(Code("Ann", "rank", Report(auth, Results({1, 2, 3}))), 0u);
    EXPECT_EQ(Code("Bob", "rank", Report(auth, Results({2, 1, 3}))), 0u);
    EXPECT_FALSE(LobbyDatabaseResultRecorded(Database, auth));
    EXPECT_EQ(LobbyDatabaseCountRankReports(Database, auth), 2);
    EXPECT_TRUE(Snap(*this, "Ann", "INDEX=1\nCHAN=6\nSTART=0\nRANGE=100\n").empty());
    // The same places given in another racer order agree.
    EXPECT_EQ(Code("Cid", "rank", Report(auth, Results({3, 2, 1}, {2, 1, 0}))), 0u);
    // Cid lists player 2 in place 3, player 1 in place 2 and player 0 in place 1, which is Ann's
    // order again. That makes two votes of three, so Bob's version is outvoted.
    ASSERT_TRUE(LobbyDatabaseResultRecorded(Database, auth));
    const std::vector<SnapEntry> tier = Snap(*this, "Ann", "INDEX=1\nCHAN=6\nSTART=0\nRANGE=100\n");
    ASSERT_EQ(tier.size(), 3u);
    EXPECT_EQ(tier[0].Name, "Ann");
    // Points grow with the opponents beaten: first of three beats two, second beats one.
    EXPECT_EQ(tier[0].Points, 2 * kLobbyPointsPerBeatenOpponent);
    EXPECT_EQ(tier[1].Points, kLobbyPointsPerBeatenOpponent);
}

TEST_F(LobbyChatRankTest, TheOnlyReportOfAGameOfOneRecordsNothing)
{
    Add("Ann");
    const char *auth = "1111222233334444555566667777aaaa";
    StartGame(Database, auth, {"Ann"});
    // The report is accepted and stored, but a game of one has nobody to confirm it. Without this
    // rule a player could gain wins alone; slot 19, the wins of race type 2, stays 0.
    EXPECT_EQ(Code("Ann", "rank", Report(auth, Results({1}))), 0u);
    EXPECT_EQ(LobbyDatabaseCountRankReports(Database, auth), 1);
    EXPECT_FALSE(LobbyDatabaseResultRecorded(Database, auth));
    EXPECT_EQ(StatOf(Database, "Ann", 8 + 5 * 2 + 1), 0);
}

TEST_F(LobbyChatRankTest, AReportWhoseResultsDoNotFitTheGameIsRefusedAndNotKept)
{
    Add("Ann");
    Add("Bob");
    const char *auth = "aaaabbbbccccddddeeeeffff00001111";
    StartGame(Database, auth, {"Ann", "Bob"});
    std::string wrongKind = Results({1, 2});
    wrongKind[0] = 'B'; // the first byte's high bits: another kind
    // With two players the racer indexes may be 0 and 1 and the places 1 and 2. So skins {0, 2}
    // name a third player, {1, 1} leave one player out, and places {1, 3} skip the second place.
    struct Case
    {
        const char *What;
        std::string Results;
    } cases[] = {
        {"no results", ""},
        {"not base64", "%%%%"},
        {"another kind", wrongKind},
        {"a racer beyond the players", Results({1, 2}, {0, 2})},
        {"one racer twice", Results({1, 2}, {1, 1})},
        {"one place twice", Results({1, 1})},
        {"a place beyond the racers", Results({1, 3})},
        {"more racers than players", Results({1, 2, 3})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Code("Ann", "rank", Report(auth, c.Results)), LobbyTag("resu")) << c.What;
    // Refused reports must leave no row, or the sound report below would be turned away as Ann's
    // second.
    EXPECT_EQ(LobbyDatabaseCountRankReports(Database, auth), 0);
    // The refusals used up nothing: a sound report is still taken.
    EXPECT_EQ(Code("Ann", "rank", Report(auth, Results({1, 2}))), 0u);
}

TEST_F(LobbyChatRankTest, AWinFasterThanTheTrackAllowsIsRefusedAndOnlyRankedGamesOfNewPairingsCount)
{
    Add("Ann");
    Add("Bob");
    // Two laps of the demo circuit, whose shortest lap is 6667 ms: a win in 13.3 s is refused and
    // not kept; one in 13.4 s is taken.
    const char *quick = "0000000000000000000000000000aaaa";
    // Two laps take at least 2 x 6667 = 13334 ms, so 13.3 s is just under and 13.4 s just over.
    // The game starts a day before the others, and only Ann's report is taken, so no result comes
    // of it.
    StartGame(Database, quick, {"Ann", "Bob"}, 2, 1, kGameWhen - 86400, 1201, 2);
    EXPECT_EQ(Code("Ann", "rank", Report(quick, Results({1, 2}, {}, 13.3f))), LobbyTag("time"));
    EXPECT_EQ(Code("Ann", "rank", Report(quick, Results({2, 1}, {}, 0.0f))), LobbyTag("time")) << "no time at all";
    EXPECT_EQ(LobbyDatabaseCountRankReports(Database, quick), 0);
    EXPECT_EQ(Code("Ann", "rank", Report(quick, Results({1, 2}, {}, 13.4f))), 0u);
    // A report that comes sooner after the start than the race can last is refused too.
    const char *early = "0000000000000000000000000000bbbb";
    // Started 13 seconds ago, less than the 13.334 the race must last, so the report is refused
    // however slow its times are. One second later 14 have passed and the same report is taken.
    StartGame(Database, early, {"Ann", "Bob"}, 2, 1, sNowSeconds - 13, 1201, 2);
    EXPECT_EQ(Code("Ann", "rank", Report(early, Results({1, 2}))), LobbyTag("time"));
    sNowSeconds += 1;
    EXPECT_EQ(Code("Ann", "rank", Report(early, Results({1, 2}))), 0u);
    // Put back, so that the cases below run at the usual test time.
    sNowSeconds -= 1;

    struct Case
    {
        const char *What;
        int RaceType;
        int Ranked;
        int64_t When;
        bool Counted;
    };
    const int64_t hour = 3600;
    // The order matters. The first game counts and blocks the same pairing ten minutes to either
    // side. The unranked game two hours later does not count and so does not block the last case,
    // which starts at that same time.
    const Case cases[] = {
        {"ranked, of race type 2", 2, 1, kGameWhen, true},
        {"the same players ten minutes later", 2, 1, kGameWhen + 600, false},
        {"the same players ten minutes before", 2, 1, kGameWhen - 600, false},
        {"not started ranked", 2, 0, kGameWhen + 2 * hour, false},
        {"of race type 6, which has no rankings", 6, 1, kGameWhen + 3 * hour, false},
        {"of no race type", -1, 1, kGameWhen + 4 * hour, false},
        {"the same players two hours later", 2, 1, kGameWhen + 2 * hour, true},
    };
    int counted = 0;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case &c = cases[i];
        SCOPED_TRACE(c.What);
        char auth[33];
        // Writes the case number as 32 hexadecimal digits, so each game has its own AUTH; case 0
        // gets 31 zeros and a 1. The array has one more place for the terminating zero.
        std::snprintf(auth, sizeof(auth), "%032zx", i + 1);
        StartGame(Database, auth, {"Ann", "Bob"}, c.RaceType, c.Ranked, c.When);
        EXPECT_EQ(Code("Ann", "rank", Report(auth, Results({1, 2}))), 0u);
        EXPECT_EQ(Code("Bob", "rank", Report(auth, Results({1, 2}))), 0u);
        EXPECT_TRUE(LobbyDatabaseResultRecorded(Database, auth)) << "kept, counted or not";
        // A running total, because the statistics add up over the cases. Comparing after every
        // case shows which one changed a figure that it should not have.
        counted += c.Counted ? 1 : 0;
        // Points, wins and other places count together, and only in race type 2's group.
        const int group = 8 + 5 * 2;
        EXPECT_EQ(StatOf(Database, "Ann", 0), counted * kLobbyPointsPerBeatenOpponent);
        EXPECT_EQ(StatOf(Database, "Ann", group), counted * kLobbyPointsPerBeatenOpponent);
        EXPECT_EQ(StatOf(Database, "Ann", group + 1), counted);
        EXPECT_EQ(StatOf(Database, "Bob", group + 2), counted);
        // Results reports 50 m/s, stored in thousandths as 50000. It is a best value and not a
        // sum, so it does not grow with the second counted race.
        EXPECT_EQ(StatOf(Database, "Ann", 3), counted > 0 ? 50000 : 0) << "the top speed's slot holds a speed";
        EXPECT_EQ(StatOf(Database, "Ann", 4), 0);
        // Only counted results are told.
        EXPECT_EQ(Taken("Bob").size(), c.Counted ? 2u : 0u);
        // Empties Ann's messages too, so they do not pile up over the cases.
        Taken("Ann");
    }
    const std::vector<SnapEntry> leaders = Snap(*this, "Ann", "INDEX=64\nCHAN=21\nSTART=0\nRANGE=2\n");
    ASSERT_EQ(leaders.size(), 2u);
    EXPECT_EQ(leaders[0].Points, 2 * kLobbyPointsPerBeatenOpponent);

    // With every game counting, an unranked one counts too.
    LobbyRaceBounds everyGame;
    // The defaults are filled in first and one rule is then changed. Settings keeps only a
    // pointer, so everyGame must live as long as messages are handled, which here is until the
    // test ends.
    LobbyRaceBoundsDefaults(&everyGame);
    everyGame.RankedOnly = false;
    Settings.Bounds = &everyGame;
    const char *unranked = "ffffffffffffffffffffffffffffffff";
    // Eight hours after the first game, far enough from the counted ones that the pairing rule
    // does not interfere and only the ranked rule is tested.
    StartGame(Database, unranked, {"Ann", "Bob"}, 2, 0, kGameWhen + 8 * hour);
    EXPECT_EQ(Code("Ann", "rank", Report(unranked, Results({1, 2}))), 0u);
    EXPECT_EQ(Code("Bob", "rank", Report(unranked, Results({1, 2}))), 0u);
    EXPECT_EQ(StatOf(Database, "Ann", 8 + 5 * 2 + 1), counted + 1);
}

TEST_F(LobbyChatRankTest, EachRacersFiguresComeFromTheirOwnReportAndOnlyWithinTheBounds)
{
    Add("Ann");
    Add("Bob");
    Add("Cid");
    const char *auth = "abcdefabcdefabcdefabcdefabcdef01";
    StartGame(Database, auth, {"Ann", "Bob", "Cid"}, 2, 1, kGameWhen, 1201, 2);
    // Race time, best lap, top speed of Ann, Bob and Cid as each report gives them.
    struct Figures
    {
        float Finish, Lap, Top;
    };
    // Takes a reference to an array of exactly three, so a list of another length does not
    // compile. Racer i finishes in place i + 1 in both reports, so they agree on the places
    // although their figures differ.
    auto report = [](const Figures (&racers)[3]) {
        OnlineResultsMessage m = {};
        m.Count = 3;
        for (int i = 0; i < 3; ++i)
        {
            m.Racers[i].Skin = (uint8_t)i;
            m.Racers[i].Place = (uint8_t)(i + 1);
            m.Racers[i].FinishSeconds = racers[i].Finish;
            m.Racers[i].BestLapSeconds = racers[i].Lap;
            m.Racers[i].TopSpeed = racers[i].Top;
        }
        return Encoded(m);
    };
    // Ann's own lap is below the track's shortest; Bob claims Ann a 0.1 s lap at 999 m/s and
    // himself a speed beyond any car's; the two reports differ on Cid, who sends none.
    const Figures byAnn[3] = {{90.0f, 6.0f, 60.0f}, {95.0f, 45.0f, 55.0f}, {100.0f, 48.0f, 52.0f}};
    const Figures byBob[3] = {{90.0f, 0.1f, 999.0f}, {95.0f, 44.0f, 151.0f}, {100.0f, 48.0f, 140.0f}};
    EXPECT_EQ(Code("Ann", "rank", Report(auth, report(byAnn))), 0u);
    EXPECT_EQ(Code("Bob", "rank", Report(auth, report(byBob))), 0u);
    // Two agreeing reports of three players are a majority, so the result is recorded without
    // Cid's.
    ASSERT_TRUE(LobbyDatabaseResultRecorded(Database, auth));
    struct Expected
    {
        const char *Name;
        int TopSpeed, RaceTime, BestLap; // statistics slots 3, 6 and 7
    };
    // Ann's lap of 6.0 s is under the 6.667 s minimum, so it is left at 0. Bob's lap is his own
    // 44.0 s and not the 45.0 s Ann gave, and his 151 m/s is dropped while his race time stays.
    // Cid sent nothing, so no figure of his is taken.
    const Expected expected[] = {
        {"Ann", 60000, 90000, 0},
        {"Bob", 0, 95000, 44000},
        {"Cid", 0, 0, 0},
    };
    for (const Expected &e : expected)
    {
        EXPECT_EQ(StatOf(Database, e.Name, 3), e.TopSpeed) << e.Name;
        EXPECT_EQ(StatOf(Database, e.Name, 6), e.RaceTime) << e.Name;
        EXPECT_EQ(StatOf(Database, e.Name, 7), e.BestLap) << e.Name;
    }
    // The places still count for everyone.
    EXPECT_EQ(StatOf(Database, "Cid", 8 + 5 * 2 + 2), 1);
}

TEST_F(LobbyChatRankTest, AResultIsKeptWithTheReportThatCompletesItOrNotAtAllAndAStartFinishesOneLeftOpen)
{
    char path[] = "/tmp/vx-rank-open-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string file = std::string(path) + ".db";
    unlink(path);
    LobbyDatabaseClose(Database);
    Open(file.c_str());
    Add("Ann");
    Add("Bob");
    // Works on the file through a connection of its own, so the server's handle sees the change as
    // if another program had made it. The lambda returns nothing, as ASSERT requires.
    auto run = [&file](const char *sql) {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(raw);
    };

    // The result cannot be written when the second report comes (as if the server stopped
    // there): the report is not kept either, and sent again it records the result.
    const char *auth = "12121212121212121212121212121212";
    StartGame(Database, auth, {"Ann", "Bob"});
    EXPECT_EQ(Code("Ann", "rank", Report(auth, Results({1, 2}))), 0u);
    // The trigger makes the insert of the result fail after the report itself was accepted, which
    // is the point where the two could come apart.
    run("CREATE TRIGGER stopped BEFORE INSERT ON recorded_results BEGIN SELECT RAISE(ABORT, 'stopped'); END");
    EXPECT_EQ(Code("Bob", "rank", Report(auth, Results({1, 2}))), LobbyTag("dber"));
    // Still one: Bob's report was rolled back along with the failed result. Had it stayed, sending
    // it again would be refused as a duplicate and the race could not be completed.
    EXPECT_EQ(LobbyDatabaseCountRankReports(Database, auth), 1);
    EXPECT_FALSE(LobbyDatabaseResultRecorded(Database, auth));
    run("DROP TRIGGER stopped");
    EXPECT_EQ(Code("Bob", "rank", Report(auth, Results({1, 2}))), 0u);
    EXPECT_TRUE(LobbyDatabaseResultRecorded(Database, auth));
    EXPECT_EQ(StatOf(Database, "Ann", 8 + 5 * 2 + 1), 1);

    // Agreeing reports without their result, as an older server could leave them: the next
    // start records it, once.
    const char *open = "34343434343434343434343434343434";
    // A day later than the first game, so the pairing rule lets it count as well.
    StartGame(Database, open, {"Ann", "Bob"}, 2, 1, kGameWhen + 86400);
    // The reports are written past the handler, which would record the result at once. "0:1,1:2"
    // is the agreed order: player 0 in place 1, player 1 in place 2.
    for (const char *name : {"Ann", "Bob"})
        ASSERT_EQ(LobbyDatabaseAddRankReport(Database, open, Players.at(name).Session.Persona, "0:1,1:2",
                                             Results({1, 2}).c_str(), kGameWhen + 86400),
                  LOBBY_DB_OK);
    LobbyDatabaseClose(Database);
    // The first start finds the open result and brings Ann to two wins. The second must find
    // nothing left to do; a third win would mean that the result was applied again.
    for (int start = 0; start < 2; ++start)
    {
        Open(file.c_str());
        LobbyFinishOpenResults(Settings);
        EXPECT_TRUE(LobbyDatabaseResultRecorded(Database, open));
        EXPECT_EQ(StatOf(Database, "Ann", 8 + 5 * 2 + 1), 2) << start;
        EXPECT_EQ(StatOf(Database, "Ann", 8 + 5 * 2), 2 * kLobbyPointsPerBeatenOpponent) << start;
        LobbyDatabaseClose(Database);
    }
    // The loop closed the file's last handle, and TearDown needs an open one to close.
    Database = LobbyDatabaseOpen(":memory:");
    unlink(file.c_str());
}

TEST_F(LobbyChatRankTest, ASnapshotOfAChannelThatIsNotTheIndexsIsRefused)
{
    Add("Ann");
    // Index and channel must belong together. Index 31 is asked with channel 9 or 15 elsewhere in
    // these tests and index 1 with channel 6, so 31 with 6 and 0 with 6 are both refused.
    const char *bodies[] = {"INDEX=31\nCHAN=6\nRANGE=100\n", "INDEX=0\nCHAN=6\nRANGE=100\n",
                            "INDEX=61\nCHAN=30\nRANGE=2\n", "INDEX=67\nCHAN=18\nRANGE=2\n"};
    for (const char *body : bodies) EXPECT_EQ(Code("Ann", "snap", body), LobbyTag("chan")) << body;
}

TEST_F(LobbyChatRankTest, ALookUpMayTakeItsKeyFromTheRecordItFills)
{
    Add("Ann");
    LobbyAccountRecord account = {};
    std::strcpy(account.Name, "accAnn");
    // The key lies inside the record that the call fills. A lookup that cleared or wrote its
    // output before it had finished with the key would search for an empty or changed name.
    EXPECT_EQ(LobbyDatabaseFindAccount(Database, account.Name, &account), LOBBY_DB_OK);
    EXPECT_STREQ(account.Name, "accAnn");
    LobbyPersonaRecord persona = {};
    std::strcpy(persona.Name, "ann");
    EXPECT_EQ(LobbyDatabaseFindPersona(Database, persona.Name, &persona), LOBBY_DB_OK);
    // The key was "ann" and the record now holds "Ann", so the stored spelling replaces the one
    // that was asked for.
    EXPECT_STREQ(persona.Name, "Ann");
    EXPECT_EQ(persona.Account, account.Id);
}

} // namespace

// The statistics are stored as decimal numbers and read by the game as hexadecimal ones ("l*"):
// every value, small, of eight hexadecimal digits, or the largest, comes back as it was stored.
TEST(LobbyStatsWireTest, TheGameReadsBackEveryStoredValue)
{
    // Only the first twelve are given, and the other 26 are zero. 0x10000000 is the smallest value
    // of eight hexadecimal digits and 0x7FFFFFFF the largest a signed 32-bit number holds.
    const int32_t values[38] = {4500, 0, 25, 71500, 0x10000000, 412000000, 183400, 61250, 0x7FFFFFFF, 14, 9, 1};
    std::string stored;
    for (int i = 0; i < 38; i++)
        stored += (i > 0 ? "," : "") + std::to_string(values[i]);
    char wire[512];
    // Turns the decimal list into the form that the game unpacks. Sent as it is stored, 4500 would
    // be read as 0x4500, which is 17664.
    LobbyStatsWireText(stored.c_str(), wire, sizeof(wire));
    int32_t read[38];
    // Most expected values are zero, so the array is filled with another pattern first; a slot
    // that the unpacking left out then shows as 0x55555555.
    std::memset(read, 0x55, sizeof(read));
    // The return value counts bytes: 38 values of four bytes make 152, so a list that ends early
    // is noticed here as well.
    EXPECT_EQ(TagFieldUnpack(wire, read, sizeof(read), "l*"), (int)sizeof(read));
    for (int i = 0; i < 38; i++)
        EXPECT_EQ(read[i], values[i]) << i << " in " << wire;
}

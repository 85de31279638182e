// The server program as the game meets it: started with ports 0, read from
// its first output line, and spoken to over TLS on loopback.
#include "base/Base64.h"
#include "base/BitWriter.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetClock.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyDatabase.h"
#include "race/online/OnlineResultsLayout.h"
#include "server/LobbyProbeClient.h"
#include "server/LobbyRaceBounds.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Runs the server program as a child process and checks it from outside, by its exit codes, its
// printed text, the files it leaves and its replies to a probe client. The fixture sets up a fresh
// folder for a test, and StartServer, Connect and Ask then carry one exchange from the program's
// port to a parsed reply. What a test puts in the database by hand goes in before the server
// starts, and the handle is closed first. The later tests without the fixture make their own
// folders, because the setting up itself, or a damaged folder, is what they examine.
const uint32_t kLoopback = 0x7F000001;
const int kStepTimeoutMs = 5000;
const char kPassword[] = "Cobalt-Rain-77";

struct ProgramFixture : ::testing::Test
{
    // A fatal failure here makes googletest skip the test's body, so the tests may take it that
    // the folder holds keys, certificates and a database.
    void SetUp() override
    {
        ASSERT_FALSE(Folder.Path.empty());
        ASSERT_EQ(RunLobbyProgram({"--init", Folder.Path}), 0);
        CaFile = Folder.Path + "/" + kLobbyCaCertificateFile;
    }
    // May be called again after Stop or Kill on the same folder. The ports are picked anew at each
    // start, so read Program.LobbyPort after the call and keep no copy from before a restart. A
    // failed ASSERT leaves just this function, not the test that called it.
    void StartServer()
    {
        ASSERT_TRUE(Program.Start({"--data", Folder.Path, "--redirector-port", "0", "--lobby-port", "0", "--web-port", "0"}))
            << Program.FirstLine;
    }
    LobbyProbeClient *Connect(uint16_t port)
    {
        return LobbyProbeConnect(CaFile.c_str(), kLoopback, port, kStepTimeoutMs);
    }
    // Sends a command and reads its reply; the reply must carry the command's tag.
    static LobbyReply Ask(LobbyProbeClient *client, const char (&tag)[5], const std::string &body)
    {
        // The tag parameter is a reference to five chars, four letters and the terminator, so a
        // tag of another length does not compile. The checks are EXPECT and not ASSERT because a
        // fatal assertion cannot be used in a function that returns a value; after a failure the
        // caller still gets a reply to compare.
        LobbyReply reply{0, 0, ""};
        EXPECT_TRUE(LobbyProbeSend(client, LobbyTag(tag), 0, body.c_str())) << tag;
        char text[4096];
        EXPECT_TRUE(LobbyProbeReceive(client, &reply.Tag, &reply.Code, text, sizeof(text))) << tag;
        reply.Body = text;
        EXPECT_EQ(reply.Tag, LobbyTag(tag));
        return reply;
    }
    // The name is the one part that varies, so two forms made from "Driver" and "driver" differ in
    // nothing but case. The mail address is also what the restart test looks for in the database
    // file.
    static std::string AccountForm(const char *name)
    {
        return std::string("NAME=") + name + "\nPASS=" + kPassword +
               "\nMAIL=driver@example.org\nBORN=19951224\nGEND=F\nSPAM=NY\nTOS=1\n";
    }

    // Members are destroyed in reverse order, so Program goes before the folder its process works
    // in. Keep Folder declared first.
    ScratchFolder Folder;
    std::string CaFile;
    LobbyProgram Program;
};

TEST_F(ProgramFixture, AGameConnectsThroughTheRedirectorAndHasAPersonaWithinTenSeconds)
{
    StartServer();
    // The count is unsigned, so the subtraction at the end of the test holds even if the counter
    // wraps: from 0xFFFFFF00 to 0x00000100 is 0x200, or 512 ms.
    const uint32_t start = NetTickCount();

    LobbyProbeClient *redirector = Connect(Program.RedirectorPort);
    ASSERT_NE(redirector, nullptr);
    const LobbyReply directory = Ask(redirector, "@dir", "VERS=\"vexorun test\"\n");
    LobbyProbeClose(redirector);
    ASSERT_EQ(directory.Code, 0u);
    // The lobby is reached below through the address and port read from this reply, not through
    // the known constants, so a wrong directory answer fails the test as it would fail the game.
    const uint32_t address = TagFieldGetAddress(TagFieldFind(directory.Body.c_str(), "ADDR"), 0);
    const int port = TagFieldGetInt(TagFieldFind(directory.Body.c_str(), "PORT"), 0);
    EXPECT_EQ(address, kLoopback);
    EXPECT_EQ(port, Program.LobbyPort);

    LobbyProbeClient *lobby = LobbyProbeConnect(CaFile.c_str(), address, uint16_t(port), kStepTimeoutMs);
    ASSERT_NE(lobby, nullptr);
    // The client's opening: three messages at once, answered in order.
    ASSERT_TRUE(LobbyProbeSend(lobby, LobbyTag("addr"), 0, "ADDR=127.0.0.1\nPORT=40000\n"));
    ASSERT_TRUE(LobbyProbeSend(lobby, LobbyTag("skey"), 0, "SKEY=$5075626c6963204b6579\n"));
    ASSERT_TRUE(LobbyProbeSend(lobby, LobbyTag("news"), 0, "NAME=7\n"));
    // The order matters: each reply read in the loop is held against the next tag sent. The codes
    // are left unchecked, since a good answer to news carries a non-zero code, as the hostile
    // frame test shows with new7.
    const char *order[] = {"addr", "skey", "news"};
    for (const char *tag : order)
    {
        uint32_t replyTag = 0, code = 1;
        char body[4096];
        ASSERT_TRUE(LobbyProbeReceive(lobby, &replyTag, &code, body, sizeof(body))) << tag;
        // The first letter goes in the highest byte, so "addr" becomes 0x61646472. The cast to
        // uint8_t comes first so that a negative char could not spread its sign over the other
        // letters.
        const uint32_t expected = (uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16) |
                                  (uint32_t(uint8_t(tag[2])) << 8) | uint32_t(uint8_t(tag[3]));
        EXPECT_EQ(replyTag, expected) << tag;
    }
    // From here the steps depend on each other: the account has to exist before auth, the login
    // comes before cper makes a persona, and pers can take up just a persona that was made.
    EXPECT_EQ(Ask(lobby, "sele", "MYGAME=1\nSTATS=5000\nASYNC=1\nMESGS=1").Code, 0u);
    EXPECT_EQ(Ask(lobby, "acct", AccountForm("Driver")).Code, 0u);
    const LobbyReply login = Ask(lobby, "auth", std::string("NAME=Driver\nPASS=") + kPassword + "\nTOS=1\n");
    ASSERT_EQ(login.Code, 0u);
    EXPECT_EQ(Ask(lobby, "cper", "PERS=Nightjar\n").Code, 0u);
    const LobbyReply persona = Ask(lobby, "pers", "PERS=Nightjar\nMID=$00112233\n");
    EXPECT_EQ(persona.Code, 0u);
    LobbyProbeClose(lobby);
    EXPECT_LT(NetTickCount() - start, 10000u);
}

TEST_F(ProgramFixture, AnAccountOutlivesARestartAndOnlyItsPasswordLogsIn)
{
    StartServer();
    LobbyProbeClient *lobby = Connect(Program.LobbyPort);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(Ask(lobby, "acct", AccountForm("Driver")).Code, 0u);
    // The same name in other case counts as taken, so names are compared without regard to case.
    EXPECT_EQ(Ask(lobby, "acct", AccountForm("driver")).Code, LobbyTag("dupl"));
    LobbyProbeClose(lobby);
    ASSERT_EQ(Program.Stop(), 0);

    // The second start reads the same folder. The account is refused as a duplicate on a new
    // connection to a new process, so it can have come from nowhere but the disk.
    StartServer();
    lobby = Connect(Program.LobbyPort);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(Ask(lobby, "acct", AccountForm("Driver")).Code, LobbyTag("dupl"));
    // The wrong password differs in its last character alone. The right one is then sent on the
    // same connection, so a failed login must leave the client able to try again.
    EXPECT_EQ(Ask(lobby, "auth", "NAME=Driver\nPASS=Cobalt-Rain-78\n").Code, LobbyTag("pass"));
    EXPECT_EQ(Ask(lobby, "auth", std::string("NAME=Driver\nPASS=") + kPassword + "\n").Code, 0u);
    LobbyProbeClose(lobby);
    Program.Stop();

    const std::string database = Folder.Path + "/" + kLobbyDatabaseFile;
    // Finding the mail address proves that the account reached this file, which gives the two
    // searches after it their meaning. "Cobalt" is the start of the password and would also show
    // up if just a part of it were stored as typed.
    EXPECT_TRUE(FileContains(database, "driver@example.org"));
    EXPECT_FALSE(FileContains(database, kPassword));
    EXPECT_FALSE(FileContains(database, "Cobalt"));
}

TEST_F(ProgramFixture, AnAccountAddedFromTheCommandLineLogsInWithThePasswordReadFromInput)
{
    // The line break stands for the Enter key. It must not become part of the password, or the
    // login below, which sends the password without it, would be refused.
    const std::string typed = std::string(kPassword) + "\n";
    ASSERT_EQ(RunLobbyProgram({"--data", Folder.Path, "--add-account", "RACERA"}, &typed), 0);
    StartServer();
    LobbyProbeClient *lobby = Connect(Program.LobbyPort);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(Ask(lobby, "auth", "NAME=RACERA\nPASS=Cobalt-Rain-78\n").Code, LobbyTag("pass"));
    // The login uses small letters while the reply must hold RACERA, so the server answers with
    // the name as it was stored and not as it was typed.
    const LobbyReply login = Ask(lobby, "auth", std::string("NAME=racera\nPASS=") + kPassword + "\n");
    EXPECT_EQ(login.Code, 0u);
    EXPECT_NE(login.Body.find("RACERA"), std::string::npos) << login.Body;
    EXPECT_EQ(Ask(lobby, "acct", AccountForm("RACERA")).Code, LobbyTag("dupl"));
    LobbyProbeClose(lobby);
    ASSERT_EQ(Program.Stop(), 0);
    const std::string database = Folder.Path + "/" + kLobbyDatabaseFile;
    EXPECT_TRUE(FileContains(database, "RACERA"));
    EXPECT_FALSE(FileContains(database, "Cobalt"));
}

TEST_F(ProgramFixture, AddingAnAccountRefusesWhatTheGamesFormRefuses)
{
    const std::string good = std::string(kPassword) + "\n";
    // This account has to be made first: the first two cases are refused just because RACERB
    // exists.
    ASSERT_EQ(RunLobbyProgram({"--data", Folder.Path, "--add-account", "RACERB"}, &good), 0);
    struct Case
    {
        const char *Name;
        std::string Input;
    };
    // Each input breaks one rule while the rest of it is good, so a refusal points to that rule.
    // The lengths sit right outside the limits: "RAC" and "abc" have 3 characters,
    // "seventeen-letters" has 17.
    const Case cases[] = {
        {"RACERB", good},                  // the name is taken (any case)
        {"racerb", good},
        {"RAC", good},                     // a name under 4 characters
        {"7RACER", good},                  // not starting with a letter
        {"RACER C", good},                 // a blank
        {"RACERD", "abc\n"},              // a password under 4 characters
        {"RACERD", "seventeen-letters\n"}, // over 16
        {"RACERD", ""},                    // nothing typed
        {"RACERD", "\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunLobbyProgram({"--data", Folder.Path, "--add-account", c.Name}, &c.Input), 1)
            << c.Name << " / " << c.Input;
    // Without a database, or with the setting-up command, nothing is made.
    ScratchFolder empty;
    // The exit codes tell two kinds of refusal apart: 1 when the command was understood but could
    // not be carried out, 2 when the arguments do not go together or the folder is not named.
    EXPECT_EQ(RunLobbyProgram({"--data", empty.Path, "--add-account", "RACERD"}, &good), 1);
    EXPECT_FALSE(std::filesystem::exists(empty.Path + "/" + kLobbyDatabaseFile));
    EXPECT_EQ(RunLobbyProgram({"--init", empty.Path, "--add-account", "RACERD"}, &good), 2);
    EXPECT_EQ(RunLobbyProgram({"--add-account", "RACERD"}, &good), 2);
}

// A persona of the account with the points and the race type's counters (points, wins, other
// places) a recorded result would have left.
void GiveRaceResult(LobbyDatabase *db, const char *name, int raceType, int points, int wins, int others)
{
    // The account's name serves as the persona's name too, so the account must have been added
    // beforehand and must not have a persona of that name yet.
    LobbyAccountRecord account;
    ASSERT_EQ(LobbyDatabaseFindAccount(db, name, &account), LOBBY_DB_OK) << name;
    ASSERT_EQ(LobbyDatabaseAddPersona(db, account.Id, name), LOBBY_DB_OK) << name;
    LobbyPersonaRecord persona;
    ASSERT_EQ(LobbyDatabaseFindPersona(db, name, &persona), LOBBY_DB_OK) << name;
    int64_t total = 0;
    // The points are kept in two places, here in the ranking and below in the statistics text, and
    // both have to be filled for a printed line to agree with itself. Adding 0 points matters as
    // well: RACERB is listed with 0.
    ASSERT_EQ(LobbyDatabaseAddRacePoints(db, persona.Id, raceType, 0, points, &total), LOBBY_DB_OK) << name;
    LobbyStatsRecord stats;
    ASSERT_EQ(LobbyDatabaseGetStats(db, persona.Id, &stats), LOBBY_DB_OK) << name;
    std::string text;
    for (int i = 0; i < 38; ++i)
    {
        // A race type has a group of five values from 8 + 5 * raceType. Type 2 fills 18, 19 and 20
        // with points, wins and other places; type 4 fills 28, 29 and 30. Type 5 is the last whose
        // group fits in the 38 values (33 to 37). The other values are written as 0, so whatever
        // the persona had there is replaced.
        const int g = 8 + 5 * raceType;
        const int value = i == g ? points : i == g + 1 ? wins : i == g + 2 ? others : 0;
        text += (i > 0 ? "," : "") + std::to_string(value);
    }
    std::snprintf(stats.Stat, sizeof(stats.Stat), "%s", text.c_str());
    ASSERT_EQ(LobbyDatabaseSetStats(db, persona.Id, stats), LOBBY_DB_OK) << name;
}

TEST_F(ProgramFixture, TheRankingsArePrintedPerRaceTypeMostPointsFirst)
{
    std::string printed;
    EXPECT_EQ(RunLobbyProgram({"--data", Folder.Path, "--rankings"}, nullptr, &printed), 0);
    EXPECT_EQ(printed, "vexorun-lobby: no rankings yet\n");
    const std::string typed = std::string(kPassword) + "\n";
    for (const char *name : {"RACERA", "RACERB", "RACERC"})
        ASSERT_EQ(RunLobbyProgram({"--data", Folder.Path, "--add-account", name}, &typed), 0) << name;
    // The program is not running while the test writes through its own handle, and the handle is
    // closed before the program is run again to print.
    LobbyDatabase *db = LobbyDatabaseOpen((Folder.Path + "/" + kLobbyDatabaseFile).c_str());
    ASSERT_NE(db, nullptr);
    // RACERB is entered before RACERA with fewer points, so the expected order can come just from
    // sorting by points and not from the order of entry.
    GiveRaceResult(db, "RACERB", 2, 0, 0, 1);
    GiveRaceResult(db, "RACERA", 2, 10, 1, 0);
    GiveRaceResult(db, "RACERC", 4, 20, 2, 0);
    LobbyDatabaseClose(db);
    EXPECT_EQ(RunLobbyProgram({"--data", Folder.Path, "--rankings"}, nullptr, &printed), 0);
    EXPECT_EQ(printed, "vexorun-lobby: race type 2 place 1 RACERA 10 points 1 wins 0 other places\n"
                       "vexorun-lobby: race type 2 place 2 RACERB 0 points 0 wins 1 other places\n"
                       "vexorun-lobby: race type 4 place 1 RACERC 20 points 2 wins 0 other places\n");
    // Without a database nothing is printed but the reason; with another command it is refused.
    ScratchFolder empty;
    // The reason is not part of what this call captures, hence the empty text. The tests that look
    // for a reason pass true as the last argument.
    EXPECT_EQ(RunLobbyProgram({"--data", empty.Path, "--rankings"}, nullptr, &printed), 1);
    EXPECT_TRUE(printed.empty()) << printed;
    EXPECT_EQ(RunLobbyProgram({"--init", empty.Path, "--rankings"}), 2);
    EXPECT_EQ(RunLobbyProgram({"--data", Folder.Path, "--add-account", "RACERD", "--rankings"}, &typed), 2);
}

// The value at index of a persona's statistics text (-1 when it cannot be read).
int StatValue(LobbyDatabase *db, const char *name, int index)
{
    LobbyPersonaRecord persona;
    LobbyStatsRecord stats;
    if (LobbyDatabaseFindPersona(db, name, &persona) != LOBBY_DB_OK ||
        LobbyDatabaseGetStats(db, persona.Id, &stats) != LOBBY_DB_OK)
        return -1;
    // Steps over one comma per index and lets atoi stop at the next: for "5,7,9" and index 2 two
    // commas are passed and 9 is returned. Running out of commas gives -1, so a text that is too
    // short cannot be taken for a value of 0.
    const char *p = stats.Stat;
    for (int i = 0; i < index && p != nullptr; ++i)
    {
        p = std::strchr(p, ',');
        if (p != nullptr) ++p;
    }
    return p != nullptr ? std::atoi(p) : -1;
}

// A race's two reports with the server killed at one moment after another around them: before
// the first is answered, between the two, and ever later after the second. Restarted, the server
// takes both again (answering each with its acceptance or as a repeat), and at the end every
// race's result is kept once: none lost, none counted twice, points and wins together.
TEST_F(ProgramFixture, AServerKilledAroundARacesReportsKeepsEveryResultOnce)
{
    const std::string typed = std::string(kPassword) + "\n";
    const char *names[2] = {"RACERA", "RACERB"};
    for (const char *name : names)
        ASSERT_EQ(RunLobbyProgram({"--data", Folder.Path, "--add-account", name}, &typed), 0) << name;
    // One race a moment, each started two hours after the last (the last an hour ago) so that each counts.
    const int kMoments = 10;
    // Race i starts at firstStart + 7200 * i. With ten moments race 0 lies 21 hours before now and
    // race 9 three hours before, so all the starts are in the past and two hours apart.
    const int64_t firstStart = (int64_t)time(nullptr) - 3600 - 7200 * kMoments;
    std::vector<std::string> auths;
    {
        LobbyDatabase *db = LobbyDatabaseOpen((Folder.Path + "/" + kLobbyDatabaseFile).c_str());
        ASSERT_NE(db, nullptr);
        for (int i = 0; i < kMoments; ++i)
        {
            LobbyStartedGame game = {};
            // 32 hex digits counted from 1, so each race has a key of its own. The key ties a
            // report to its race, and it is all that tells the reports apart, since the results
            // sent are the same for all ten.
            std::snprintf(game.Auth, sizeof(game.Auth), "%032x", i + 1);
            game.RaceType = 2;
            game.When = firstStart + i * 7200;
            game.Ranked = 1;
            game.Laps = 1;
            game.PlayerCount = 2;
            std::strcpy(game.Players[0], names[0]);
            std::strcpy(game.Players[1], names[1]);
            ASSERT_EQ(LobbyDatabaseAddStartedGame(db, game), LOBBY_DB_OK);
            auths.push_back(game.Auth);
        }
        LobbyDatabaseClose(db);
    }
    // RACERA first, RACERB second.
    OnlineResultsMessage m = {};
    // RACERA takes place 1 in 80 seconds and RACERB place 2 in 81. The message is packed into bits
    // and then turned into Base64, because the report is a text of tag fields and cannot carry raw
    // bytes.
    m.Count = 2;
    for (int i = 0; i < 2; ++i)
    {
        m.Racers[i].Skin = (uint8_t)i;
        m.Racers[i].Place = (uint8_t)(i + 1);
        m.Racers[i].FinishSeconds = 80.0f + (float)i;
    }
    uint8_t bytes[ONLINE_RESULTS_MAX_BYTES];
    BitWriter w(bytes, sizeof(bytes));
    ASSERT_TRUE(WriteOnlineResults(&w, m));
    char results[1100];
    bBase64Encode(bytes, w.GetByteCount(), results, sizeof(results), 1);
    // Gives a client that is logged in with its persona taken up, or null with the connection
    // closed. makePersona is true for the first login alone: the persona is in the database
    // afterwards and outlives the kills.
    auto login = [this](const char *name, bool makePersona) -> LobbyProbeClient * {
        LobbyProbeClient *c = Connect(Program.LobbyPort);
        const std::string persona = std::string("PERS=") + name + "\n";
        if (c != nullptr && (Ask(c, "auth", std::string("NAME=") + name + "\nPASS=" + kPassword + "\n").Code != 0 ||
                             (makePersona && Ask(c, "cper", persona).Code != 0) || Ask(c, "pers", persona).Code != 0))
        {
            LobbyProbeClose(c);
            c = nullptr;
        }
        return c;
    };

    // The answer to a report, the results told before it (of the race before) passed over.
    auto answer = [](LobbyProbeClient *c) -> uint32_t {
        // The value returned when the connection ends or times out is neither 0 nor the dupl tag,
        // so a missing answer fails both checks made on it.
        uint32_t tag = 0, code = 1;
        char body[1024];
        while (LobbyProbeReceive(c, &tag, &code, body, sizeof(body)))
            if (tag == LobbyTag("rank")) return code;
        return 0xFFFFFFFFu;
    };

    StartServer();
    LobbyProbeClient *players[2] = {login(names[0], true), login(names[1], true)};
    for (int i = 0; i < kMoments; ++i)
    {
        SCOPED_TRACE(i);
        char report[2048] = "";
        TagFieldSetString(report, sizeof(report), "AUTH", auths[(size_t)i].c_str());
        TagFieldSetString(report, sizeof(report), "RESU", results);
        ASSERT_TRUE(players[0] != nullptr && players[1] != nullptr);
        // The moment of the kill moves with i. Race 0 is killed right after the first report is
        // sent, and race 1 once it is answered. From race 2 on the second report is sent too and
        // its answer is not awaited: the wait is 0 for race 2, 250 microseconds for race 3 and
        // 1750 for race 9.
        ASSERT_TRUE(LobbyProbeSend(players[0], LobbyTag("rank"), 0, report));
        if (i >= 1)
        {
            EXPECT_EQ(answer(players[0]), 0u);
        }
        if (i >= 2)
        {
            ASSERT_TRUE(LobbyProbeSend(players[1], LobbyTag("rank"), 0, report));
            std::this_thread::sleep_for(std::chrono::microseconds(250 * (i - 2)));
        }
        // Kill gives the server no chance to finish its work as Stop does, so just what had
        // reached the database survives. The old clients are released before login puts new
        // pointers in their place.
        Program.Kill();
        for (LobbyProbeClient *c : players) LobbyProbeAbort(c);

        StartServer();
        for (int p = 0; p < 2; ++p)
        {
            players[p] = login(names[p], false);
            ASSERT_NE(players[p], nullptr);
            ASSERT_TRUE(LobbyProbeSend(players[p], LobbyTag("rank"), 0, report));
            const uint32_t code = answer(players[p]);
            // 0 means the report had not been kept before the kill, dupl that it had. Which of
            // them comes depends on timing, so both are accepted here, and the database is what
            // shows below that nothing was lost or doubled.
            EXPECT_TRUE(code == 0 || code == LobbyTag("dupl")) << names[p] << " " << std::hex << code;
        }
    }
    for (LobbyProbeClient *c : players) LobbyProbeClose(c);
    ASSERT_EQ(Program.Stop(), 0);

    LobbyDatabase *db = LobbyDatabaseOpen((Folder.Path + "/" + kLobbyDatabaseFile).c_str());
    ASSERT_NE(db, nullptr);
    for (const std::string &auth : auths)
    {
        EXPECT_TRUE(LobbyDatabaseResultRecorded(db, auth.c_str())) << auth;
        // Up to four reports were sent for a race, two before the kill and two after, yet one per
        // player may be on record.
        EXPECT_EQ(LobbyDatabaseCountRankReports(db, auth.c_str()), 2) << auth;
    }
    // Race type 2 gives group 18. Ten wins at 10 points make 100 points for RACERA at 18 and 10
    // wins at 19; RACERB has 10 other places at 20. One race lost or counted twice would move
    // these sums, and the ranking must show the same 100.
    const int group = 8 + 5 * 2;
    EXPECT_EQ(StatValue(db, names[0], group), 10 * kMoments);
    EXPECT_EQ(StatValue(db, names[0], group + 1), kMoments);
    EXPECT_EQ(StatValue(db, names[1], group + 2), kMoments);
    LobbyRankEntry top[2];
    ASSERT_EQ(LobbyDatabaseListRacePoints(db, 2, 0, 0, -1, 0, top, 2), 2);
    EXPECT_EQ(top[0].Points, 10 * kMoments);
    LobbyDatabaseClose(db);
}

// The race bounds `--init` writes are the ones the server keeps without a file; a file the
// operator changed is read, and one it cannot read keeps the server from starting.
TEST_F(ProgramFixture, TheRaceBoundsAreWrittenByInitAndABadOneKeepsTheServerFromStarting)
{
    LobbyRaceBounds written, defaults;
    LobbyRaceBoundsDefaults(&defaults);
    ASSERT_TRUE(LobbyRaceBoundsLoad(Folder.Path.c_str(), &written));
    EXPECT_EQ(std::memcmp(&written, &defaults, sizeof(written)), 0);
    ScratchFolder none;
    ASSERT_TRUE(LobbyRaceBoundsLoad(none.Path.c_str(), &written));
    EXPECT_EQ(std::memcmp(&written, &defaults, sizeof(written)), 0);
    struct Case
    {
        const char *Text;
        bool Read;
        float TopSpeed;
        uint32_t Lap1201, Lap7;
        bool RankedOnly;
    };
    // In the first case LAP holds for 1201, which has no line of its own, while LAP_7 overrides it
    // for 7. The second case falls back to the defaults, as a setting left out does. The figures
    // of the cases that are not read are fillers and are not compared. A bad case must stay last,
    // because the start below uses the file it leaves.
    const Case cases[] = {
        {"TOP_SPEED=90\nLAP=4000\nLAP_7=9000\nRANKED_ONLY=0\n", true, 90.0f, 4000, 9000, false},
        {"# nothing but a comment\n\n", true, 150.0f, 5000, 5000, true},
        {"TOP_SPEED=151\n", false, 0, 0, 0, false},
        {"TOP_SPEED=0\n", false, 0, 0, 0, false},
        {"LAP=-5\n", false, 0, 0, 0, false},
        {"LAP_x=100\n", false, 0, 0, 0, false},
        {"RANKED_ONLY=2\n", false, 0, 0, 0, false},
        {"PAIRING_WINDOW=60 seconds\n", false, 0, 0, 0, false},
        {"SPEED_LIMIT=100\n", false, 0, 0, 0, false},
    };
    const std::string file = Folder.Path + "/" + kLobbyRaceBoundsFile;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Text);
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // written out and the file closed before the load reads it.
        std::ofstream(file, std::ios::trunc) << c.Text;
        LobbyRaceBounds read;
        ASSERT_EQ(LobbyRaceBoundsLoad(Folder.Path.c_str(), &read), c.Read);
        if (!c.Read) continue;
        EXPECT_EQ(read.TopSpeed, c.TopSpeed);
        EXPECT_EQ(LobbyRaceBoundsLapMs(read, 1201), c.Lap1201);
        EXPECT_EQ(LobbyRaceBoundsLapMs(read, 7), c.Lap7);
        EXPECT_EQ(read.RankedOnly, c.RankedOnly);
    }
    // The last file is a bad one: the server names it and stops.
    std::string printed;
    // All ports are 0 so that a port already in use cannot be the cause of the exit code 1.
    EXPECT_EQ(RunLobbyProgram({"--data", Folder.Path, "--lobby-port", "0", "--redirector-port", "0", "--web-port", "0",
                               "--messenger-port", "0"},
                              nullptr, &printed, true),
              1);
    EXPECT_NE(printed.find(kLobbyRaceBoundsFile), std::string::npos) << printed;
}

TEST_F(ProgramFixture, AHostileFrameClosesThatClientAndNoOther)
{
    StartServer();
    // This connection stays open through all the cases and is asked after each, which shows that
    // the server still runs and still serves its other clients.
    LobbyProbeClient *steady = Connect(Program.LobbyPort);
    ASSERT_NE(steady, nullptr);
    struct Case
    {
        uint32_t Length;
        int BytesSent;
    };
    // A length below 12, one above 32768, and a frame cut short before the client leaves.
    const Case cases[] = {{11, 12}, {32769, 12}, {100, 40}};
    for (const Case &c : cases)
    {
        LobbyProbeClient *hostile = Connect(Program.LobbyPort);
        ASSERT_NE(hostile, nullptr);
        // What follows the header is zeros. In the last case the header announces 100 bytes and 40
        // are sent, so the server is left waiting for 60 when the client goes.
        uint8_t frame[40] = {};
        LobbyMessageHeader header;
        LobbyMessageHeaderWrite(&header, LobbyTag("auth"), 0, c.Length);
        std::memcpy(frame, &header, sizeof(header));
        ASSERT_TRUE(LobbyProbeSendRaw(hostile, frame, c.BytesSent));
        // Just the case of 32769 waits to see the server close the connection. In the cases of 11
        // and 100 the client leaves first.
        if (c.Length <= 32768) LobbyProbeClose(hostile);
        else
        {
            EXPECT_TRUE(LobbyProbeSeesClose(hostile, nullptr)) << c.Length;
            LobbyProbeClose(hostile);
        }
        EXPECT_EQ(Ask(steady, "news", "NAME=7\n").Code, LobbyTag("new7")) << c.Length;
    }
    LobbyProbeClose(steady);
}

TEST_F(ProgramFixture, KeysAndTheDatabaseAreForTheirOwnerAlone)
{
    // The key of the certificate authority lies beside the folder, under the folder's name with an
    // ending added, and not inside it.
    const std::string privateFiles[] = {Folder.Path + "-ca-key.pem", Folder.Path + "/" + kLobbyServerKeyFile,
                                        Folder.Path + "/" + kLobbyDatabaseFile};
    for (const std::string &file : privateFiles)
    {
        struct stat info;
        ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
        // The mask 077 keeps the rights of group and others: mode 0600 leaves 0 and passes, 0640
        // leaves 040 and fails.
        EXPECT_EQ(info.st_mode & 077, 0u) << file;
    }
    EXPECT_TRUE(FileContains(CaFile, "BEGIN CERTIFICATE"));
    EXPECT_FALSE(FileContains(CaFile, "PRIVATE KEY"));
}

TEST_F(ProgramFixture, InitialisingTwiceReplacesNothing)
{
    const std::string key = Folder.Path + "/" + kLobbyServerKeyFile;
    const bool before = FileContains(key, "PRIVATE KEY");
    EXPECT_TRUE(before);
    // SetUp has already run --init on this folder, so this is the second time and must be refused.
    EXPECT_NE(RunLobbyProgram({"--init", Folder.Path}), 0);
    EXPECT_NE(RunLobbyProgram({"--data"}), 0);
    // Only a plainly written IPv4 address is one to listen on.
    for (const char *address : {"localhost", "300.1.1.1", "1.2.3", "1.2.3.4.5", "127.0.0.01", ""})
        EXPECT_EQ(RunLobbyProgram({"--data", Folder.Path, "--listen", address}), 2) << address;
}

// --init makes a missing folder for its owner alone, and writes the CA key
// outside it (beside it, or where it is told), so that the running server's
// folder holds no key that could sign for another site; the server serves
// without the CA key.
TEST(LobbyProgramInit, AMissingFolderIsMadeForItsOwnerAndTheCaKeyStaysOutOfIt)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path.empty());
    struct Case
    {
        std::string Folder;
        std::string NamedKey; // --ca-key, or empty
        std::string Key;      // where the key is to be
    };
    // The first case leaves the key's place to the program, which adds to the folder's name. The
    // second names the place and also ends the folder in a slash, which has to be accepted.
    const Case cases[] = {
        {scratch.Path + "/lobby", "", scratch.Path + "/lobby-ca-key.pem"},
        {scratch.Path + "/other/", scratch.Path + "/offline.pem", scratch.Path + "/offline.pem"},
    };
    for (const Case &c : cases)
    {
        std::vector<std::string> arguments = {"--init", c.Folder};
        if (!c.NamedKey.empty()) arguments.insert(arguments.end(), {"--ca-key", c.NamedKey});
        std::string printed;
        ASSERT_EQ(RunLobbyProgram(arguments, nullptr, &printed, true), 0) << printed;
        EXPECT_NE(printed.find(c.Key), std::string::npos) << printed;
        struct stat info;
        ASSERT_EQ(stat(c.Folder.c_str(), &info), 0) << c.Folder;
        // The whole mode is compared here, not just the rights of others: the owner must be able
        // to read, write and enter the folder.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << c.Folder;
        ASSERT_EQ(stat(c.Key.c_str(), &info), 0) << c.Key;
        EXPECT_EQ(info.st_mode & 077, 0u) << c.Key;
        EXPECT_TRUE(FileContains(c.Key, "PRIVATE KEY"));
        // Looks into each file of the folder and not just the expected ones, so a copy of the CA
        // key under another name would be found too. The server's own key is the one exception.
        for (const auto &entry : std::filesystem::directory_iterator(c.Folder))
        {
            const bool serverKey = entry.path().filename() == kLobbyServerKeyFile;
            EXPECT_TRUE(serverKey || !FileContains(entry.path().string(), "PRIVATE KEY")) << entry.path();
        }
        // The key moved offline: the server starts and serves without it.
        std::filesystem::remove(c.Key);
        LobbyProgram program;
        ASSERT_TRUE(program.Start({"--data", c.Folder, "--redirector-port", "0", "--lobby-port", "0", "--web-port", "0"}))
            << program.FirstLine;
        LobbyProbeClient *lobby =
            LobbyProbeConnect((c.Folder + "/" + kLobbyCaCertificateFile).c_str(), kLoopback, program.LobbyPort,
                              kStepTimeoutMs);
        EXPECT_NE(lobby, nullptr);
        LobbyProbeClose(lobby);
    }
}

// A server whose folder was damaged refuses to start, names what is wrong
// and exits non-zero: it never serves with a CA certificate the players'
// logins would fail against, a key that is not its certificate's, or a new
// empty database in place of the accounts.
TEST(LobbyProgramStart, ADamagedFolderIsRefusedWithTheReason)
{
    // A second folder, properly set up, supplies the foreign files. They are well formed in
    // themselves, so they can be refused just for not matching the rest of the damaged folder.
    ScratchFolder other;
    ASSERT_EQ(RunLobbyProgram({"--init", other.Path}), 0);
    struct Case
    {
        const char *File;
        const char *Damage; // "random", "empty", "missing" or "foreign"
        const char *Printed;
    };
    const Case cases[] = {
        {kLobbyCaCertificateFile, "random", kLobbyCaCertificateFile},
        {kLobbyCaCertificateFile, "foreign", kLobbyCaCertificateFile},
        {kLobbyServerKeyFile, "random", kLobbyServerKeyFile},
        {kLobbyServerKeyFile, "foreign", kLobbyServerKeyFile},
        {kLobbyServerCertificateFile, "empty", kLobbyServerCertificateFile},
        {kLobbyDatabaseFile, "missing", kLobbyDatabaseFile},
        {kLobbyDatabaseFile, "empty", kLobbyDatabaseFile},
        {kLobbyDatabaseFile, "random", kLobbyDatabaseFile},
    };
    for (const Case &c : cases)
    {
        ScratchFolder folder;
        ASSERT_EQ(RunLobbyProgram({"--init", folder.Path}), 0);
        const std::string path = folder.Path + "/" + c.File;
        // The file is removed for all kinds of damage: copy_file fails when its target exists, and
        // "missing" needs nothing more.
        std::filesystem::remove(path);
        if (std::strcmp(c.Damage, "foreign") == 0) std::filesystem::copy_file(other.Path + "/" + c.File, path);
        else if (std::strcmp(c.Damage, "missing") != 0)
        {
            FILE *f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            // Writes 1500 bytes that are the same on each run, starting 13, 252, 235, so a failure
            // can be repeated. For "empty" the condition is false at once and the file stays at
            // length 0.
            for (int i = 0; std::strcmp(c.Damage, "random") == 0 && i < 1500; ++i) std::fputc((i * 7919 + 13) & 0xFF, f);
            std::fclose(f);
        }
        std::string printed;
        EXPECT_EQ(RunLobbyProgram({"--data", folder.Path, "--redirector-port", "0", "--lobby-port", "0", "--web-port",
                                   "0", "--messenger-port", "0"},
                                  nullptr, &printed, true),
                  1)
            << c.File << " " << c.Damage;
        EXPECT_NE(printed.find(c.Printed), std::string::npos) << c.Damage << ": " << printed;
        EXPECT_FALSE(std::strcmp(c.File, kLobbyDatabaseFile) == 0 && std::strcmp(c.Damage, "missing") == 0 &&
                     std::filesystem::exists(path))
            << "a database was made";
    }
}

// Started with the system's usual low limit of open descriptors, the server
// raises it and holds more connections than that limit would allow.
TEST(LobbyProgramStart, TheDescriptorLimitIsRaisedToHoldMoreConnections)
{
    ScratchFolder folder;
    ASSERT_EQ(RunLobbyProgram({"--init", folder.Path}), 0);
    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    const int clients = 100;
    // Needs a hard limit of at least 264, two descriptors for a client and 64 to spare. Below that
    // the server could not raise its own limit far enough, so the test is skipped and not failed.
    if (before.rlim_max < rlim_t(clients * 2 + 64)) GTEST_SKIP() << "the hard limit is too low";
    rlimit low = before;
    // Just the soft limit is lowered. The server inherits both limits when it is started and may
    // raise the soft one up to the hard one; a lowered hard limit could not be raised again
    // without privileges.
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    LobbyProgram program;
    // The outcome is kept and checked after the limit is put back, so that a failed start does not
    // leave the test process at 64, too few for the hundred clients below. The limit per address
    // is set to 1000 because all the clients come from loopback.
    const bool started = program.Start({"--data", folder.Path, "--redirector-port", "0", "--lobby-port", "0",
                                        "--web-port", "0", "--connections-per-address", "1000"});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_TRUE(started) << program.FirstLine;
    const std::string authority = folder.Path + "/" + kLobbyCaCertificateFile;
    std::vector<LobbyProbeClient *> held;
    for (int i = 0; i < clients; ++i)
    {
        LobbyProbeClient *client = LobbyProbeConnect(authority.c_str(), kLoopback, program.LobbyPort, kStepTimeoutMs);
        EXPECT_NE(client, nullptr) << i;
        if (client == nullptr) break;
        held.push_back(client);
    }
    ASSERT_FALSE(held.empty());
    // The last connection is asked something, which shows that it is served and not merely
    // accepted. Ask is static, so it can be used here without the fixture.
    EXPECT_EQ(ProgramFixture::Ask(held.back(), "news", "NAME=7\n").Code, LobbyTag("new7"));
    for (LobbyProbeClient *client : held) LobbyProbeClose(client);
}

// A folder that cannot take the files is refused with the system's reason, and nothing is made.
TEST(LobbyProgramInit, AFolderThatCannotTakeTheFilesIsRefusedWithTheSystemsReason)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path.empty());
    const std::string file = scratch.Path + "/plain-file";
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    struct Case
    {
        std::string Folder;
        const char *Reason;
    };
    // The first case lacks the parent folder, and --init does not make parents. The second names a
    // plain file as the folder, the third a folder below that file. The expected words come from
    // strerror, so they match the system the test runs on.
    const Case cases[] = {
        {scratch.Path + "/missing/lobby", std::strerror(ENOENT)},
        {file, std::strerror(ENOTDIR)},
        {file + "/lobby", std::strerror(ENOTDIR)},
    };
    for (const Case &c : cases)
    {
        std::string printed;
        EXPECT_EQ(RunLobbyProgram({"--init", c.Folder}, nullptr, &printed, true), 1) << c.Folder;
        EXPECT_NE(printed.find(c.Folder), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.Reason), std::string::npos) << printed;
        // The advice that something may exist already would mislead here, so it must not be
        // printed beside the system's reason.
        EXPECT_EQ(printed.find("may exist already"), std::string::npos) << printed;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.Path + "/missing"));
}

} // namespace

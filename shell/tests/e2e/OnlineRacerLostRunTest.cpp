// A racer lost in the middle of an online race: the boot race's online pair (two copies of the
// game on 127.0.0.1, each driven by the demo drive tool's closed-loop driver) starts racing, and
// a few seconds in the client's program is killed. The host's game goes on: the client's racer
// leaves as lost (state 4) within 20 s of the kill, the host's HUD ticker says the racer left,
// the race comes to its end (with no other racer left in it the host's racer is taken out too)
// and the host's result table lists the lost racer second and out. The result the host hands to
// the lobby then goes to a lobby server's race reports as the host's own "rank": it is accepted
// and records nothing while it is the only report of the two players.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "base/BitWriter.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldValues.h"
#include "platform/Process.h"
#include "race/online/OnlineResultsLayout.h"
#include "race/rules/Race.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyHandlers.h"
#include "server/LobbySession.h"
#include "server/tests/LobbyTestSupport.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/TwoGames.h"

namespace
{

using namespace two_games;

// The host's run ends a few seconds after its laps; the bound only stops a run that never ends.
const int kBoundMs = 180000;
// The client races this long before it is killed.
const int kRacingBeforeKillMs = 4000;
// The session's silence limits: the link 10 s, any message 20 s.
const int kLostWithinMs = 20000;

// The text after the head on the first line that holds it ("" when none).
std::string After(const std::string &out, const std::string &head)
{
    const size_t at = out.find(head);
    if (at == std::string::npos) return "";
    const size_t start = at + head.size();
    return out.substr(start, out.find('\n', start) - start);
}

// A lobby server's race reports in memory: a started game of two players, each a persona.
struct RankServer
{
    LobbyDatabase *Database = nullptr;
    LobbyServerSettings Settings{};
    LobbySession Sessions[2];

    bool Open(const char *auth, const char *const names[2])
    {
        Database = LobbyDatabaseOpen(":memory:");
        if (Database == nullptr) return false;
        Settings.Database = Database;
        LobbyStartedGame game = {};
        std::snprintf(game.Auth, sizeof(game.Auth), "%s", auth);
        game.RaceType = 0;
        game.When = (int64_t)time(nullptr) - 600;
        game.Ranked = 1;
        game.PlayerCount = 2;
        for (int i = 0; i < 2; i++)
        {
            LobbyAccountRecord account = {}, found = {};
            std::snprintf(account.Name, sizeof(account.Name), "acc%s", names[i]);
            std::snprintf(account.Mail, sizeof(account.Mail), "%s", "racer@example.org");
            LobbyPersonaRecord persona;
            if (LobbyDatabaseAddAccount(Database, account) != LOBBY_DB_OK ||
                LobbyDatabaseFindAccount(Database, account.Name, &found) != LOBBY_DB_OK ||
                LobbyDatabaseAddPersona(Database, found.Id, names[i]) != LOBBY_DB_OK ||
                LobbyDatabaseFindPersona(Database, names[i], &persona) != LOBBY_DB_OK)
                return false;
            LobbySessionStart(&Sessions[i], LOBBY_ROLE_SERVER, 0x7F000001, 0x7F000001);
            Sessions[i].Account = found.Id;
            Sessions[i].Persona = persona.Id;
            std::snprintf(Sessions[i].PersonaName, sizeof(Sessions[i].PersonaName), "%s", names[i]);
            std::snprintf(game.Players[i], sizeof(game.Players[i]), "%s", names[i]);
        }
        return LobbyDatabaseAddStartedGame(Database, game) == LOBBY_DB_OK;
    }
    ~RankServer() { LobbyDatabaseClose(Database); }

    // The player's "rank" with the results text: the reply's code.
    uint32_t Rank(int player, const char *auth, const std::string &results)
    {
        char body[2408] = "";
        TagFieldSetString(body, sizeof(body), "AUTH", auth);
        TagFieldSetString(body, sizeof(body), "RESU", results.c_str());
        std::vector<uint8_t> out;
        LobbyHandleMessage(Settings, &Sessions[player], LobbyTag("rank"), 0, body, &out);
        const std::vector<LobbyReply> replies = SplitReplies(out);
        return replies.empty() ? 0xFFFFFFFFu : replies[0].Code;
    }
};

TEST(OnlineRacerLostRunTest, AClientKilledInTheRaceLeavesAsLostAndTheHostsResultAloneRecordsNothing)
{
    ProgramRunner host, client;
    ASSERT_TRUE(host.Prepare("lost-host"));
    ASSERT_TRUE(client.Prepare("lost-client"));
    const std::vector<std::string> common = {"VX_TRACE=net,hud", "VX_RACE_REPORT=1", "VX_VIRTUAL_CLOCK=0",
                                             "VX_EXIT_AFTER_FRAMES=16000", OnlinePortSetting()};
    const OnlinePair pair = StartOnlinePair(VX_DEMODRIVE_PATH, host, client, common);
    ASSERT_GT(pair.Host, 0);
    ASSERT_GT(pair.Client, 0);

    // Both race; a few seconds in, the client's program dies without a word.
    const char kStarted[] = "vexorun-demodrive: the race started";
    const bool racing = WaitFor(pair.HostOut, kStarted, 90000) && WaitFor(pair.ClientOut, kStarted, 10000);
    if (racing) usleep(kRacingBeforeKillMs * 1000);
    const bool clientAlive = !racing || ReadProgramOutput(pair.ClientOut).find("vexorun-demodrive: two laps") ==
                                            std::string::npos;
    PlatformSignalProcess(pair.Client, true);
    int clientCode = -1;
    PlatformWaitProcess(pair.Client, 5000, &clientCode);
    const Clock::time_point killed = Clock::now();

    // The host loses the client's racer.
    Clock::time_point lost;
    const bool seenLost = racing && WaitFor(pair.HostOut, " was lost, state ", kLostWithinMs + 10000, &lost);
    int hostCode = -1;
    const bool hostEnded = PlatformWaitProcess(pair.Host, kBoundMs, &hostCode);
    if (!hostEnded) PlatformSignalProcess(pair.Host, true);
    const std::string hostText = ReadProgramOutput(pair.HostOut), clientText = ReadProgramOutput(pair.ClientOut);
    PrintRunFigures("racer lost", pair, hostText, clientText);

    ASSERT_TRUE(pair.Listening) << hostText;
    ASSERT_TRUE(racing) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
    EXPECT_TRUE(clientAlive) << "the client was to be killed in the race, not after it";
    ASSERT_TRUE(hostEnded) << hostText;
    EXPECT_EQ(hostCode, 0) << hostText;

    // The client's racer left as lost (state 4), within 20 s of the kill.
    ASSERT_TRUE(seenLost) << hostText;
    const int lostMs = (int)std::chrono::duration_cast<std::chrono::milliseconds>(lost - killed).count();
    std::printf("racer lost: the host saw the client's racer lost %.1f s after the kill\n", lostMs / 1000.0);
    EXPECT_LE(lostMs, kLostWithinMs);
    const std::string lostLine = After(hostText, "NET: racer ");
    EXPECT_NE(lostLine.find(" was lost, state 4"), std::string::npos) << lostLine;

    // The host's HUD ticker says the racer left the race.
    const std::string ticker = After(hostText, "HUD 1: Online_DATA_01 \"");
    EXPECT_NE(ticker.find(" LEFT THE RACE\""), std::string::npos) << hostText;

    // The host's race went on to its end, as an online race does once no other racer is left in it:
    // the race over after the loss, the host's program on to its exit, and its result table with
    // the lost racer second and out.
    const size_t lostAt = hostText.find(" was lost, state ");
    const size_t overAt = hostText.find("vexorun-demodrive: the online race was over ");
    ASSERT_NE(overAt, std::string::npos) << hostText;
    EXPECT_GT(overAt, lostAt) << "the race was over only once the racer was lost";
    EXPECT_EQ(hostText.find("vexorun-demodrive: two laps driven by frame"), std::string::npos)
        << "the host's racer stops with the race";
    const std::vector<Place> places = ReportPlaces(hostText);
    ASSERT_EQ(places.size(), 2u) << hostText;
    EXPECT_EQ(OwnPlace(hostText), 1) << "the host's own car first";
    // The client's car goes by the name its game gave it, the same as the host's on a race booted
    // past the front end.
    EXPECT_FALSE(places[1].Name.empty()) << hostText;
    EXPECT_EQ(places[1].Name, places[0].Name) << hostText;
    EXPECT_LT(places[1].Laps, 2) << hostText;
    const std::vector<std::string> second = LinesStarting(hostText, "RACE REPORT: place 2 ");
    ASSERT_EQ(second.size(), 1u) << hostText;
    EXPECT_EQ(second[0].substr(second[0].size() - 4), " out") << second[0];

    // The result the host hands to the lobby: its own racer first and in; the client's second, out as
    // lost (lobby state 1, racer state 4). Both ended as the race ended for want of a peer.
    const std::string results = After(hostText, "NET: race result ");
    ASSERT_FALSE(results.empty()) << hostText;
    uint8_t bytes[ONLINE_RESULTS_MAX_BYTES];
    const int count = bBase64Decode(results.c_str(), (int)results.size(), bytes, sizeof(bytes));
    OnlineResultsMessage m;
    ASSERT_TRUE(ReadOnlineResults(bytes, count, &m)) << results;
    ASSERT_EQ(m.Count, 2);
    for (int i = 0; i < m.Count; i++)
    {
        const OnlineResultsRacer &r = m.Racers[i];
        EXPECT_EQ(r.Status, RACING_CAR_ONLINE_DISCONNECT) << i;
        EXPECT_EQ(r.LobbyState, r.Place == 1 ? 0 : 1) << "the lost racer is reported as left, " << i;
    }
    EXPECT_NE(m.Racers[0].Place, m.Racers[1].Place);

    // The host's "rank" with that result is accepted and kept, and one report of two players records
    // nothing; a second that agrees makes more than half, and then the result is recorded. A race
    // booted without a lobby has no game's player order, so the skins (255 here) are given as a
    // lobby game would give them: the host player 0, the client player 1.
    for (OnlineResultsRacer &r : m.Racers) r.Skin = r.Place == 1 ? 0 : 1;
    m.LocalSkin = 0;
    BitWriter w(bytes, sizeof(bytes));
    ASSERT_TRUE(WriteOnlineResults(&w, m));
    char text[1100];
    bBase64Encode(bytes, w.GetByteCount(), text, sizeof(text), 1);
    const char *names[2] = {"RACERA", "RACERB"};
    const char kAuth[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    RankServer server;
    ASSERT_TRUE(server.Open(kAuth, names));
    EXPECT_EQ(server.Rank(0, kAuth, text), 0u);
    EXPECT_EQ(LobbyDatabaseCountRankReports(server.Database, kAuth), 1);
    EXPECT_FALSE(LobbyDatabaseResultRecorded(server.Database, kAuth));
    EXPECT_EQ(server.Rank(1, kAuth, text), 0u);
    EXPECT_TRUE(LobbyDatabaseResultRecorded(server.Database, kAuth));
}

} // namespace

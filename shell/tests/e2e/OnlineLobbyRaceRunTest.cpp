// Two copies of the game race each other through the lobby server program on this machine: the
// server is made with --init in a temporary folder and started on free loopback ports with the
// accounts "RACERA" and "RACERB"; each copy runs in its own data folder (holding the server's
// authority) with its own settings and save folders, on the real clock, headless. Game A under
// "DemoOnlineHost.inputscript" logs in as RACERA, makes a persona, goes to the lobby room and makes
// a game of two laps of the demo circuit for two racers; game B under "DemoOnlineJoin.inputscript"
// logs in as RACERB, finds the game in its lobby room, joins it and says it is ready; A starts.
// The server's "+ses" hands both over to the race with one AUTH and SEED, and both lobby
// connections end. The race's sticks come from the demo drive tool's closed-loop driver, B standing
// 3 s on the grid first. After the results both log in again from the lobby room, which sends the
// race's rank report, leave to the main menu and quit; the server keeps the one result. Each game
// records its joylog; with the server stopped, each recording plays back alone with the game's save
// folders as they began.
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/LobbyRankIndex.h"
#include "net/lib/TagFieldValues.h"
#include "platform/Process.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyProbeClient.h"
#include "server/LobbyRaceBounds.h"
#include "server/tests/LobbyTestSupport.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/LobbySettingsFile.h"
#include "shell/tests/e2e/TwoGames.h"
#include "tools/DemoOnlineScripts.h"

#include <unistd.h>

namespace
{

using namespace two_games;

const int kStepMs = 120000;
const int kRaceMs = 240000;
// From the results to the end of the run: the results page, the login again, the way out.
const int kQuitMs = 90000;
// Where each game finds the server's authority, from its data folder.
const char kAuthorityInData[] = "NET/LobbyCA.pem";

// Waits until no established connection has an end on the port.
bool WaitUntilClosed(uint16_t port, int boundMs)
{
    for (int waited = 0; waited < boundMs; waited += 50)
    {
        if (EstablishedOnPort(port) == 0) return true;
        usleep(50 * 1000);
    }
    return false;
}

// The text after the marker up to the end of its line ("" when missing).
std::string After(const std::string &out, const std::string &marker)
{
    const size_t at = out.find(marker);
    if (at == std::string::npos) return "";
    const size_t from = at + marker.size();
    return out.substr(from, out.find('\n', from) - from);
}

// How many times the text stands in the output.
int Count(const std::string &out, const std::string &text)
{
    int count = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) count++;
    return count;
}

// Waits for a game to end on its own; its exit code, or -1 when it did not end within the bound
// (then it is left for the caller to stop).
int ExitCode(PlatformProcessId pid, int boundMs)
{
    int code = -1;
    if (pid <= 0 || !PlatformWaitProcess(pid, boundMs * kSanitizerSlowdown, &code)) return -1;
    return code;
}

// One ranking entry as a lobby client hears it: name, points, place and the race type's counters
// (points, wins, other places).
struct Ranked
{
    std::string Name;
    int Points = -1, Place = -1;
    std::vector<long> Counters;
};

// The all-time leaders of the race type as the server answers a logged-in client's "snap"; the
// persona's name "" when the client could not log in or was not answered.
std::vector<Ranked> SnapLeaders(const std::string &serverFolder, uint16_t lobbyPort, const char *account,
                                const char *password, int raceType, std::string *why)
{
    std::vector<Ranked> entries;
    LobbyProbeClient *c = LobbyProbeConnect((serverFolder + "/" + kLobbyCaCertificateFile).c_str(), 0x7F000001u,
                                            lobbyPort, 5000);
    if (c == nullptr)
    {
        *why = "no connection";
        return entries;
    }
    uint32_t tag = 0, code = 1;
    char body[4096];
    const std::string login = std::string("NAME=") + account + "\nPASS=" + password + "\n";
    const std::string persona = std::string("PERS=") + account + "\n";
    const int index = RANK_LEADERS_FIRST + raceType;
    const std::string snap = "INDEX=" + std::to_string(index) + " CHAN=" + std::to_string(RankChannelOf(index, 2)) +
                             " START=0 RANGE=100";
    const struct
    {
        const char *Name;
        uint32_t Tag;
        const std::string &Body;
    } steps[] = {{"auth", LobbyTag("auth"), login}, {"pers", LobbyTag("pers"), persona}, {"snap", LobbyTag("snap"), snap}};
    for (const auto &step : steps)
    {
        const uint32_t want = step.Tag;
        bool answered = LobbyProbeSend(c, want, 0, step.Body.c_str());
        // Notices may come before the answer.
        while (answered && (answered = LobbyProbeReceive(c, &tag, &code, body, sizeof(body))) && tag != want) {}
        if (!answered || code != 0)
        {
            *why = std::string(step.Name) + (answered ? " refused" : " not answered");
            LobbyProbeClose(c);
            return entries;
        }
    }
    const int range = TagFieldReadInt(body, "RANGE", -1);
    for (int i = 0; i < range && LobbyProbeReceive(c, &tag, &code, body, sizeof(body)); ++i)
    {
        if (tag != LobbyTag("+snp")) continue;
        Ranked r;
        char name[32] = "", counters[64] = "";
        TagFieldReadText(body, "N", name, sizeof(name));
        TagFieldReadText(body, "S", counters, sizeof(counters));
        r.Name = name;
        r.Points = TagFieldReadInt(body, "P", -1);
        r.Place = TagFieldReadInt(body, "R", -1);
        // The counters are written in hexadecimal, as the game reads them.
        for (const char *p = counters; *p != 0;)
        {
            char *end = nullptr;
            const long value = std::strtol(p, &end, 16);
            if (end == p) break;
            r.Counters.push_back(value);
            p = *end == ',' ? end + 1 : end;
        }
        entries.push_back(r);
    }
    LobbyProbeClose(c);
    return entries;
}

const Ranked *RankedNamed(const std::vector<Ranked> &entries, const std::string &name)
{
    for (const Ranked &r : entries)
        if (r.Name == name) return &r;
    return nullptr;
}

// The two games' processes, stopped when the test leaves its scope.
struct Running
{
    PlatformProcessId A = -1, B = -1;
    void StopBoth()
    {
        Stop(B);
        Stop(A);
        A = B = -1;
    }
    ~Running() { StopBoth(); }
};

// Waits for A's result table; false after the bound, or at once when B's race link gave up (its
// peer session back in state 0 after it had opened, before any result).
bool WaitForRace(const std::string &aOut, const std::string &bOut)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kRaceMs * kSanitizerSlowdown);
    while (Clock::now() < end)
    {
        if (ReadProgramOutput(aOut).find("RACE REPORT: place 2") != std::string::npos) return true;
        const std::string b = ReadProgramOutput(bOut);
        const size_t opened = b.find("NET: peer client state 1");
        const size_t reset = opened != std::string::npos ? b.find("NET: peer client state 0", opened) : opened;
        if (reset != std::string::npos && b.find("RACE REPORT: place", opened) == std::string::npos) return false;
        usleep(100 * 1000);
    }
    return false;
}

// The output's lines that hold the text.
std::vector<std::string> LinesWithText(const std::string &out, const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
}

// The pair's environment with each game recording its joylog.
std::vector<std::string> RecordingEnvironment()
{
    std::vector<std::string> env = RaceRunEnvironment();
    for (std::string &entry : env)
        if (entry.rfind("VX_JOYLOG=", 0) == 0) entry = "VX_JOYLOG=1";
    return env;
}

// A game set up for the pair: its data folder with the server's authority, its settings naming
// the server.
bool PrepareGame(ProgramRunner &game, const char *tag, const std::string &serverFolder, uint16_t redirector)
{
    if (!game.Prepare(tag)) return false;
    std::filesystem::create_directories(game.Data + "/NET");
    std::error_code failed;
    std::filesystem::copy_file(serverFolder + "/" + kLobbyCaCertificateFile, game.Data + "/" + kAuthorityInData,
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) return false;
    WriteLobbySettings(game.Base, redirector, kAuthorityInData);
    return true;
}

TEST(OnlineLobbyRaceRunTest, TwoGamesMeetInTheLobbyRoomAndTheServerHandsBothOverToOneRace)
{
    ScratchFolder server;
    ASSERT_EQ(RunLobbyProgram({"--init", server.Path}), 0);
    // The game's lobby room makes unranked games: this server counts every game toward the
    // rankings (a later line of the bounds file replaces an earlier one).
    std::ofstream(server.Path + "/" + kLobbyRaceBoundsFile, std::ios::app) << "RANKED_ONLY=0\n";
    const std::string typed = std::string(kDemoOnlineRacePassword) + "\n";
    for (const char *account : {kDemoOnlineHostName, kDemoOnlineJoinName})
        ASSERT_EQ(RunLobbyProgram({"--data", server.Path, "--add-account", account}, &typed), 0) << account;
    const std::vector<std::string> serverArguments = {"--data", server.Path, "--redirector-port", "0",
                                                      "--lobby-port", "0", "--web-port", "0"};
    LobbyProgram lobby;
    ASSERT_TRUE(lobby.Start(serverArguments)) << lobby.FirstLine;
    ASSERT_GT(lobby.RedirectorPort, 1);

    ProgramRunner a, b;
    ASSERT_TRUE(PrepareGame(a, "online-pair-a", server.Path, lobby.RedirectorPort));
    ASSERT_TRUE(PrepareGame(b, "online-pair-b", server.Path, lobby.RedirectorPort));
    KeepSaveFolders(a);
    KeepSaveFolders(b);
    std::vector<std::string> aEnv = RecordingEnvironment(), bEnv = RecordingEnvironment();
    aEnv.push_back("VX_INPUT_SCRIPT=DemoOnlineHost.inputscript");
    bEnv.push_back("VX_INPUT_SCRIPT=DemoOnlineJoin.inputscript");
    const std::vector<std::string> aArguments = {a.Base + "/race.inputscript", "--menus"};
    const std::vector<std::string> bArguments = {b.Base + "/race.inputscript", "--menus", kJoinerHoldFrames};
    const std::string aOut = a.Base + "/a.txt", bOut = b.Base + "/b.txt";

    // Both games are stopped however the test ends (a failed assertion returns at once).
    Running games;
    const PlatformProcessId pa = games.A = ProgramRunner::StartProgram(VX_DEMODRIVE_PATH, a.Base, a.Data, aEnv, aOut, {},
                                                                       aArguments);
    ASSERT_GT(pa, 0);
    // B starts once A's game stands in the lobby: B's lobby room lists it at once.
    const bool created = WaitFor(aOut, "GAME ROOM: create answered 00000000", kStepMs);
    PlatformProcessId pb = -1;
    bool ready = false, handedA = false, handedB = false, closed = false, raced = false;
    int connectedBefore = -1, aCode = -1, bCode = -1;
    if (created)
    {
        pb = games.B = ProgramRunner::StartProgram(VX_DEMODRIVE_PATH, b.Base, b.Data, bEnv, bOut, {},
                                                   bArguments);
        ready = pb > 0 && WaitFor(bOut, "GAME ROOM: own ready bit seen", kStepMs);
        // Both games and the server's ends of their lobby connections.
        connectedBefore = EstablishedOnPort(lobby.LobbyPort);
        handedA = ready && WaitFor(aOut, "NET: play: host, AUTH ", 30000);
        handedB = handedA && WaitFor(bOut, "NET: play: client, AUTH ", 10000);
        closed = handedB && WaitUntilClosed(lobby.LobbyPort, 10000);
        raced = closed && WaitForRace(aOut, bOut) && WaitFor(bOut, "RACE REPORT: place 2", 30000);
        // Each game ends on its own once its script has gone back online, left to the main menu
        // and quit.
        if (raced)
        {
            aCode = ExitCode(pa, kQuitMs);
            if (aCode != -1) games.A = -1;
            bCode = ExitCode(pb, kQuitMs);
            if (bCode != -1) games.B = -1;
        }
    }
    lobby.ReadOutput();
    const std::string aText = ReadProgramOutput(aOut);
    const std::string bText = pb > 0 ? ReadProgramOutput(bOut) : "";
    const std::string both = "A\n" + aText + "\nB\n" + bText + "\nSERVER\n" + lobby.Printed;

    ASSERT_TRUE(created) << both;
    ASSERT_TRUE(ready) << both;
    // The way there: A logged in with the typed password, its persona, the online main menu and the
    // lobby room; B found A's game in its list (its ping measured or unknown) and joined it.
    for (const std::string *text : {&aText, &bText})
        for (const char *step : {"ONLINE LOGIN: UI_OLUseExisting.fng -> UI_OLSelectPersona.fng",
                                 "ONLINE LOGIN: UI_OLSelectPersona.fng -> UI_OLMAIN.fng", "ONLINE MENU: online",
                                 "LOBBY ROOM: up"})
            EXPECT_NE(text->find(step), std::string::npos) << step << "\n" << *text;
    for (const char *login : {"login of RACERA", "login of RACERB", "RACERA plays as RACERA",
                              "RACERB plays as RACERB", "RACERA made the game"})
        EXPECT_NE(lobby.Printed.find(login), std::string::npos) << login << "\n" << lobby.Printed;
    const std::string listed = After(bText, "LOBBY ROOM: game ");
    ASSERT_FALSE(listed.empty()) << bText;
    EXPECT_NE(listed.find(" 1/2 ping "), std::string::npos) << listed;
    const std::string ping = listed.substr(listed.find(" ping ") + 6);
    EXPECT_TRUE(ping == "???" || (ping.size() > 2 && ping.compare(ping.size() - 2, 2, "ms") == 0 &&
                                  std::atoi(ping.c_str()) >= 0))
        << ping;

    // The hand-over: both heard "+ses" with one AUTH and SEED, A as host and B as client, and
    // both left the lobby: the two games' connections (both ends counted) were up before and
    // none is left.
    EXPECT_EQ(connectedBefore, 4) << both;
    ASSERT_TRUE(handedA) << both;
    ASSERT_TRUE(handedB) << both;
    EXPECT_NE(lobby.Printed.find("RACERA started the game"), std::string::npos) << lobby.Printed;
    const std::string aPlay = After(aText, "NET: play: host, AUTH "), bPlay = After(bText, "NET: play: client, AUTH ");
    EXPECT_NE(aPlay.find(", SEED "), std::string::npos) << aPlay;
    EXPECT_EQ(aPlay, bPlay);
    for (const std::string *text : {&aText, &bText})
        EXPECT_NE(text->find("GAME ROOM: hand-over to the race as"), std::string::npos) << *text;
    EXPECT_TRUE(closed) << "lobby connections left: " << EstablishedOnPort(lobby.LobbyPort);

    // Neither save folder holds the typed password.
    for (const std::string *base : {&a.Base, &b.Base})
    {
        EXPECT_TRUE(FilesHolding(*base + "/home", kDemoOnlineRacePassword).empty()) << *base;
        EXPECT_TRUE(FilesHolding(*base + "/config", kDemoOnlineRacePassword).empty()) << *base;
    }

    ASSERT_TRUE(raced) << "A\n" << aText << "\nB\n" << bText;
    // The race: one finishing order on both machines, A first by a clear margin, each car's time the
    // same on both within one frame.
    const std::vector<Place> aPlaces = ReportPlaces(aText), bPlaces = ReportPlaces(bText);
    ASSERT_EQ(aPlaces.size(), 2u) << aText;
    ASSERT_EQ(bPlaces.size(), 2u) << bText;
    for (const std::vector<Place> *places : {&aPlaces, &bPlaces})
    {
        const Place *first = PlaceNamed(*places, kDemoOnlineHostName), *second = PlaceNamed(*places, kDemoOnlineJoinName);
        ASSERT_TRUE(first != nullptr && second != nullptr) << both;
        EXPECT_EQ(first->Number, 1);
        EXPECT_EQ(second->Number, 2);
        EXPECT_EQ(first->Laps, 2);
        EXPECT_EQ(second->Laps, 2);
    }
    for (const char *name : {kDemoOnlineHostName, kDemoOnlineJoinName})
        EXPECT_NEAR(Seconds(PlaceNamed(aPlaces, name)->Time), Seconds(PlaceNamed(bPlaces, name)->Time), 1.0 / 60.0 + 0.01)
            << name;
    // Each back in the lobby room after its results: the status sequence logged in again, sent the
    // race's rank report as it left state 12, heard it taken and stood online (17); then each left
    // online play to the main menu and quit, its run ending with 0.
    for (const std::string *text : {&aText, &bText})
    {
        const size_t results = text->find("RACE REPORT: place 2");
        const size_t sent = text->find("ONLINE STATUS: rank report sent at state 12", results);
        const size_t taken = text->find("ONLINE STATUS: rank report answered 00000000", sent);
        EXPECT_NE(sent, std::string::npos) << *text;
        EXPECT_NE(taken, std::string::npos) << *text;
        EXPECT_NE(text->find("ONLINE STATUS: online at state 17", taken), std::string::npos) << *text;
        EXPECT_NE(text->find("LOBBY ROOM: up", results), std::string::npos) << *text;
    }
    EXPECT_EQ(aCode, 0) << aText;
    EXPECT_EQ(bCode, 0) << bText;
    games.StopBoth();

    // The server recorded one result, of the game the AUTH names (the second report was the same
    // game's), and every connection it took came from the loopback address.
    const std::string &log = lobby.ReadOutput();
    EXPECT_EQ(Count(log, "result of game "), 1) << log;
    std::string auth = After(log, "result of game ");
    ASSERT_FALSE(auth.empty()) << log;
    auth = auth.substr(0, auth.find(' '));
    EXPECT_EQ(auth.compare(0, 8, aPlay.substr(0, 8)), 0) << auth << " " << aPlay;
    const std::vector<std::string> connections = LinesWithText(log, ": connected to the ");
    EXPECT_GE(connections.size(), 4u) << log;
    for (const std::string &line : connections) EXPECT_EQ(line.rfind("127.0.0.1: ", 0), 0u) << line;

    // A's persona asks the server for the race type's leaders ("snap"): A first with its win and
    // points, B second with its other place; the same after the server's restart.
    int raceType = -1;
    std::vector<Ranked> leaders;
    std::string why;
    for (int type = 0; type < RANK_RACE_TYPES && raceType < 0; ++type)
    {
        leaders = SnapLeaders(server.Path, lobby.LobbyPort, kDemoOnlineHostName, kDemoOnlineRacePassword, type, &why);
        if (RankedNamed(leaders, kDemoOnlineHostName) != nullptr) raceType = type;
    }
    ASSERT_GE(raceType, 0) << why;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "before the restart" : "after the restart");
        if (run == 1)
        {
            ASSERT_EQ(lobby.Stop(), 0);
            ASSERT_TRUE(lobby.Start(serverArguments)) << lobby.FirstLine;
            leaders = SnapLeaders(server.Path, lobby.LobbyPort, kDemoOnlineHostName, kDemoOnlineRacePassword, raceType,
                                  &why);
        }
        const Ranked *winner = RankedNamed(leaders, kDemoOnlineHostName);
        const Ranked *loser = RankedNamed(leaders, kDemoOnlineJoinName);
        ASSERT_TRUE(winner != nullptr && loser != nullptr) << why;
        ASSERT_EQ(winner->Counters.size(), 3u);
        ASSERT_EQ(loser->Counters.size(), 3u);
        EXPECT_EQ(winner->Place, 1);
        EXPECT_GT(winner->Points, 0);
        EXPECT_EQ(winner->Counters, (std::vector<long>{winner->Points, 1, 0}));
        EXPECT_EQ(loser->Place, 2);
        EXPECT_EQ(loser->Counters, (std::vector<long>{loser->Points, 0, 1}));
    }

    // The server's own print of its rankings says the same.
    std::string rankings;
    EXPECT_EQ(RunLobbyProgram({"--data", server.Path, "--rankings"}, nullptr, &rankings), 0);
    EXPECT_NE(rankings.find(" place 1 RACERA 10 points 1 wins 0 other places\n"), std::string::npos) << rankings;
    EXPECT_NE(rankings.find(" place 2 RACERB 0 points 0 wins 1 other places\n"), std::string::npos) << rankings;
    EXPECT_EQ(lobby.Stop(), 0);
    LobbyDatabase *db = LobbyDatabaseOpen((server.Path + "/" + kLobbyDatabaseFile).c_str());
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(LobbyDatabaseResultRecorded(db, auth.c_str()));
    LobbyDatabaseClose(db);

    // With the server stopped, each game's recording plays back alone, with its save folders as
    // they began: in step to the log's end, no socket used, and the same output as the recorded
    // run, its result table and its rank report among it; the driver's view of the car the same.
    const struct
    {
        const char *Name;
        const ProgramRunner &Game;
        const std::string &Recorded;
        const std::vector<std::string> &Env, &Arguments;
    } recordings[] = {{"A", a, aText, aEnv, aArguments}, {"B", b, bText, bEnv, bArguments}};
    for (const auto &r : recordings)
    {
        SCOPED_TRACE(std::string(r.Name) + "'s recording");
        const LogCounts counts = CountLogValues(ReadProgramOutput(r.Game.Data + "/CaptureJoylog.jlg"));
        EXPECT_GT(counts.Network, 100) << r.Recorded;
        EXPECT_GT(SocketUses(r.Recorded), 0) << r.Recorded;
        const std::string drive = ReadProgramOutput(r.Game.Base + "/race.inputscript");
        ASSERT_FALSE(drive.empty());
        std::filesystem::rename(r.Game.Data + "/CaptureJoylog.jlg", r.Game.Data + "/ReplayJoylog.jlg");
        RestoreSaveFolders(r.Game);
        std::filesystem::remove(r.Game.Base + "/race.inputscript");
        const std::string out = r.Game.Base + "/replay.txt";
        const PlatformProcessId replay =
            ProgramRunner::StartProgram(VX_DEMODRIVE_PATH, r.Game.Base, r.Game.Data, r.Env, out, {}, r.Arguments);
        const int code = ExitCode(replay, kRaceMs);
        if (code == -1) Stop(replay);
        const std::string played = ReadProgramOutput(out);
        EXPECT_EQ(code, 0) << played;
        const std::string report =
            "joylog: playback in step: " + std::to_string(counts.Values) + " values, to the end of the log";
        EXPECT_NE(played.find(report), std::string::npos) << "expected \"" << report << "\"\n" << played;
        EXPECT_EQ(SocketUses(played), 0) << played;
        EXPECT_EQ(LinesStarting(played, "RACE REPORT: place "), LinesStarting(r.Recorded, "RACE REPORT: place "));
        EXPECT_EQ(Comparable(played), Comparable(r.Recorded));
        EXPECT_EQ(ReadProgramOutput(r.Game.Base + "/race.inputscript"), drive);
        EXPECT_FALSE(std::filesystem::exists(r.Game.Data + "/CaptureJoylog.jlg")) << "a played-back run records nothing";
    }
}

} // namespace

// Two copies of the game race each other on the loopback's LAN through the menus, with no lobby
// server program: the host under "DemoLanHost.inputscript" hosts as "HOSTA", goes to the lobby
// room, sets up a game of two laps of the demo circuit and starts it once the joiner is ready; the
// joiner under "DemoLanJoin.inputscript" joins "HOSTA" as "JOINB", joins the game in the lobby room
// and says it is ready. Each run's race is driven by the demo drive tool's closed-loop driver (a
// race on the real clock does not replay a script to the frame), the joiner standing 3 s on the
// grid first, so the host wins by a clear margin; both print the same finishing order. The run's
// TCP sockets are watched from the system's tables, and a second run records both copies' joylogs
// and plays each back alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/TwoGames.h"
#include "tools/DemoLanScripts.h"

namespace
{

using namespace two_games;

const int kStepMs = 90000;
const int kRaceMs = 240000;
// How long a copy asked to end may take to close its race and print its last figures.
const int kCloseMs = 60000;
const uint16_t kLanLobbyPort = 9900;
const uint32_t kLoopback = 0x7F000001u;

// The two copies under their scripts, with the common environment and any extra entries; their TCP
// sockets are watched on every look at their output; stopped at the latest when the pair goes.
struct LanPair
{
    ProgramRunner Host, Joiner;
    std::string HostOut, JoinOut;
    PlatformProcessId H = -1, J = -1;
    std::vector<std::string> Extra;
    TcpWatch Sockets;

    bool Prepare(const char *hostTag = "lan-race-host", const char *joinTag = "lan-race-join")
    {
        if (!Host.Prepare(hostTag) || !Joiner.Prepare(joinTag)) return false;
        HostOut = Host.Base + "/host.txt";
        JoinOut = Joiner.Base + "/join.txt";
        return true;
    }
    // Waits for the text in one copy's output, watching both copies' sockets meanwhile.
    bool Await(const std::string &out, const std::string &text, int boundMs)
    {
        return WaitFor(out, text, boundMs, nullptr, [this] { Sockets.Look(H, J); });
    }
    // The host, then the joiner once the host's game stands in its game room: false when either
    // did not start or the host's game never stood.
    bool Start()
    {
        H = StartCopy(true, HostOut);
        if (H <= 0 || !Await(HostOut, "QUICK RACE: UI_QRModeOptions.fng -> PC_OL_GameRoom.fng", kStepMs))
            return false;
        J = StartCopy(false, JoinOut);
        return J > 0;
    }
    // One copy (the host or the joiner) under its script, its output to out.
    PlatformProcessId StartCopy(bool host, const std::string &out) const
    {
        std::vector<std::string> env = RaceRunEnvironment();
        // An extra entry replaces the common entry of its name.
        for (const std::string &e : Extra)
        {
            const std::string name = e.substr(0, e.find('=') + 1);
            bool replaced = false;
            for (std::string &c : env)
                if (c.compare(0, name.size(), name) == 0) c = e, replaced = true;
            if (!replaced) env.push_back(e);
        }
        env.push_back(host ? "VX_INPUT_SCRIPT=DemoLanHost.inputscript" : "VX_INPUT_SCRIPT=DemoLanJoin.inputscript");
        const ProgramRunner &r = host ? Host : Joiner;
        std::vector<std::string> words = {DriveScript(host), "--menus"};
        if (!host) words.push_back(kJoinerHoldFrames);
        return ProgramRunner::StartProgram(VX_DEMODRIVE_PATH, r.Base, r.Data, env, out, {}, words);
    }
    // Where a copy's driver writes its drive.
    std::string DriveScript(bool host) const { return host ? Host.Base + "/host.inputscript" : Joiner.Base + "/join.inputscript"; }
    // Both race to their result tables: false when either table is not printed.
    bool Race()
    {
        return Await(HostOut, "RACE REPORT: place 2", kRaceMs) && Await(JoinOut, "RACE REPORT: place 2", 30000);
    }
    void StopBoth(int boundMs = 5000)
    {
        Stop(J, boundMs);
        Stop(H, boundMs);
        J = H = -1;
    }
    ~LanPair() { StopBoth(); }
};

// An address and port as "a.b.c.d:port".
std::string EndText(uint32_t address, uint16_t port)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) + ":" + std::to_string(port);
}

TEST(LanRaceRunTest, TheHostAndTheJoinerRaceThroughTheMenusAndAgreeTheHostWon)
{
    LanPair pair;
    ASSERT_TRUE(pair.Prepare());
    // The HUD's texts too: the lap read-out.
    pair.Extra = {"VX_TRACE=fe,net,hud"};
    const bool created = pair.Start();
    // Both print their results once the race is over on both machines.
    const bool raced = created && pair.Race();
    // Then each leaves LAN play to the main menu and quits on its own, the joiner first.
    int joinCode = -1, hostCode = -1;
    if (raced) PlatformWaitProcess(pair.J, 90000, &joinCode);
    if (raced) PlatformWaitProcess(pair.H, 90000, &hostCode);
    const std::string hostText = ReadProgramOutput(pair.HostOut);
    const std::string joinText = pair.J > 0 ? ReadProgramOutput(pair.JoinOut) : "";
    pair.StopBoth();
    const std::string both = "HOST\n" + hostText + "\nJOINER\n" + joinText;

    ASSERT_TRUE(created) << hostText;
    ASSERT_TRUE(raced) << both;
    EXPECT_NE(hostText.find("LAN: hosting as HOSTA"), std::string::npos) << hostText;
    EXPECT_NE(joinText.find("LAN: join HOSTA at 127.0.0.1:9900"), std::string::npos) << joinText;

    // One finishing order on both machines, the host first and the joiner second by name, both
    // cars over their two laps, and each car's time the same on both machines within one frame.
    const std::vector<Place> hostPlaces = ReportPlaces(hostText), joinPlaces = ReportPlaces(joinText);
    ASSERT_EQ(hostPlaces.size(), 2u) << hostText;
    ASSERT_EQ(joinPlaces.size(), 2u) << joinText;
    for (const std::vector<Place> *places : {&hostPlaces, &joinPlaces})
    {
        EXPECT_EQ((*places)[0].Number, 1);
        EXPECT_EQ((*places)[0].Name, kDemoLanHostName) << both;
        EXPECT_EQ((*places)[1].Number, 2);
        EXPECT_EQ((*places)[1].Name, kDemoLanJoinName) << both;
        for (const Place &p : *places) EXPECT_EQ(p.Laps, 2) << p.Name;
    }
    for (const char *name : {kDemoLanHostName, kDemoLanJoinName})
    {
        const Place *onHost = PlaceNamed(hostPlaces, name), *onJoiner = PlaceNamed(joinPlaces, name);
        ASSERT_TRUE(onHost != nullptr && onJoiner != nullptr) << name;
        EXPECT_NEAR(Seconds(onHost->Time), Seconds(onJoiner->Time), 1.0 / 60.0 + 0.01) << name;
    }
    // Each machine's own car: the host's first, the joiner's second.
    EXPECT_EQ(OwnPlace(hostText), 1) << hostText;
    EXPECT_EQ(OwnPlace(joinText), 2) << joinText;
    // Each HUD counts the two laps of the race being run, whatever the quick race's settings say.
    for (const std::string *text : {&hostText, &joinText})
    {
        const std::vector<std::string> laps = LinesStarting(*text, "HUD 1: NumberLaps ");
        ASSERT_FALSE(laps.empty()) << *text;
        for (const std::string &line : laps) EXPECT_EQ(line, "HUD 1: NumberLaps \"/ 2\"");
    }

    // The joiner's lobby link went to the host's LAN lobby on 127.0.0.1:9900, and the host's lobby
    // was the only TCP listener of the run.
    bool joinerLinked = false;
    for (const TcpSocket &s : pair.Sockets.SecondLinks)
        joinerLinked = joinerLinked || (s.RemoteAddress == kLoopback && s.RemotePort == kLanLobbyPort);
    EXPECT_TRUE(joinerLinked) << pair.Sockets.SecondLinks.size() << " joiner connections seen";
    ASSERT_EQ(pair.Sockets.Listeners.size(), 1u);
    EXPECT_EQ(EndText(pair.Sockets.Listeners[0].LocalAddress, pair.Sockets.Listeners[0].LocalPort),
              EndText(kLoopback, kLanLobbyPort));
    EXPECT_EQ(hostCode, 0) << hostText;
    EXPECT_EQ(joinCode, 0) << joinText;
}

// The joiner says it is ready and stays in the host's game through the host's start: both rooms
// hand over to the race (the race itself is the test above's).
TEST(LanRaceRunTest, TheJoinerStaysInTheHostsGameThroughTheStartAndBothHandOver)
{
    LanPair pair;
    ASSERT_TRUE(pair.Prepare());
    const bool started = pair.Start();
    const bool joinerReady = started && pair.Await(pair.JoinOut, "GAME ROOM: own ready bit seen", kStepMs);
    const bool hostHanded =
        joinerReady && pair.Await(pair.HostOut, "GAME ROOM: hand-over to the race as host, 2 racers", kStepMs);
    const bool joinerHanded =
        hostHanded && pair.Await(pair.JoinOut, "GAME ROOM: hand-over to the race as client, 2 racers", 30000);
    pair.StopBoth();
    const std::string hostText = ReadProgramOutput(pair.HostOut), joinText = ReadProgramOutput(pair.JoinOut);
    const std::string both = "HOST\n" + hostText + "\nJOINER\n" + joinText;
    ASSERT_TRUE(started) << hostText;
    ASSERT_TRUE(joinerReady) << both;
    EXPECT_TRUE(hostHanded) << both;
    EXPECT_TRUE(joinerHanded) << both;
    // The host's start was taken, and the joiner never went back to its lobby room after its ready.
    EXPECT_EQ(hostText.find("GAME ROOM: start answered 73697a65"), std::string::npos) << hostText;
    const size_t ready = joinText.find("GAME ROOM: own ready bit seen");
    EXPECT_EQ(joinText.find("LOBBY ROOM: up", ready), std::string::npos) << joinText;
}

// The pair's recordings: both copies race with their joylogs on, then each copy's recording plays
// back alone (no other copy, no LAN lobby to call) with its save folders as they began: in step to
// the log's end, without a socket opened, printing the recorded run's result table. A recording
// ends with the frame that took the stop; the played-back run carries on live from there and is
// stopped once its playback report is out.
TEST(LanRaceRunTest, EachCopysRecordingPlaysBackAloneInStepWithNoSocketAndTheSameResultTable)
{
    LanPair pair;
    ASSERT_TRUE(pair.Prepare("lan-replay-host", "lan-replay-join"));
    pair.Extra = {"VX_JOYLOG=1"};
    KeepSaveFolders(pair.Host);
    KeepSaveFolders(pair.Joiner);
    const bool created = pair.Start();
    const bool raced = created && pair.Race();
    // Each ends in its own time, its recording and its count of network uses complete.
    pair.StopBoth(kCloseMs);
    const std::string hostText = ReadProgramOutput(pair.HostOut), joinText = ReadProgramOutput(pair.JoinOut);
    ASSERT_TRUE(created) << hostText;
    ASSERT_TRUE(raced) << "HOST\n" << hostText << "\nJOINER\n" << joinText;

    for (const bool host : {true, false})
    {
        SCOPED_TRACE(host ? "the host's recording" : "the joiner's recording");
        const ProgramRunner &r = host ? pair.Host : pair.Joiner;
        const std::string &recorded = host ? hostText : joinText;
        // The lobby's and the race's traffic went through the log.
        LogCounts counts;
        const std::vector<std::string> table = CheckRecording(r, recorded, &counts);
        ASSERT_EQ(table.size(), 2u) << recorded;

        // Alone, from the recording, with the save folders as they began.
        ReadyPlayback(r);
        std::filesystem::remove(pair.DriveScript(host));
        const std::string out = r.Base + "/replay.txt";
        const PlatformProcessId played = pair.StartCopy(host, out);
        ASSERT_GT(played, 0);
        const bool reported = WaitFor(out, "joylog: playback ", kRaceMs);
        // A few frames live past the log's end, then the stop.
        usleep(500 * 1000);
        Stop(played, kCloseMs);
        const std::string playedText = ReadProgramOutput(out);
        ASSERT_TRUE(reported) << playedText;

        ExpectPlayedInStep(playedText, counts, table);
        EXPECT_EQ(OwnPlace(playedText), OwnPlace(recorded));
        EXPECT_FALSE(std::filesystem::exists(r.Data + "/CaptureJoylog.jlg")) << "a played-back run records nothing";
    }
}

} // namespace

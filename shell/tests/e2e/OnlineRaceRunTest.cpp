// The online race end to end between two copies of the game on this machine
// (127.0.0.1): a host and a client boot into the demo circuit's online race,
// each driven by the closed-loop driver of the demo drive tool (a race on the
// real clock does not replay an input script to the frame), the host a little
// faster; each drives its two laps (the host's finish leaves the client racing
// to its own), the race is over on both machines once both cars are in, both
// rank the two cars in the same order, the client's results of the race
// reach the lobby object, and each game reports its peer traffic at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "platform/Process.h"
#include "race/online/OnlineRaceManager.h"
#include "race/online/OnlineResultsLayout.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/RunEnd.h"
#include "shell/tests/e2e/TwoGames.h"

namespace
{

// Each run ends a few seconds after its laps (the drive tool waits up to 3000 frames for the other
// car); the frame bound and the time bound only stop a run that never ends. The laps alone take
// about 11,000 frames on the real clock, more for a slow drive on a busy machine.
const int kBoundMs = 240000;

using namespace two_games;

// The place of the car a machine drives and of the other machine's car (both go by the same name
// on a race booted past the front end); the laps each completed as the report prints them.
void LocalAndRemote(const std::string &out, int *local, int *remote, int *localLaps, int *remoteLaps)
{
    *local = *remote = *localLaps = *remoteLaps = -1;
    const int own = OwnPlace(out);
    for (const Place &p : ReportPlaces(out))
    {
        (p.Number == own ? *local : *remote) = p.Number;
        (p.Number == own ? *localLaps : *remoteLaps) = p.Laps;
    }
}

// A game's peer traffic of one record as its race report printed it.
struct PeerCounts
{
    unsigned Sent = 0, SentBytes = 0, Received = 0, ReceivedBytes = 0;
};
using PeerTraffic = std::map<std::string, PeerCounts>;

PeerTraffic ReadPeerTraffic(const std::string &out)
{
    PeerTraffic traffic;
    const std::string head = "RACE REPORT: peer traffic ";
    for (const std::string &line : LinesStarting(out, head))
    {
        const size_t name = head.size(), sent = line.find(" sent ", name);
        if (sent == std::string::npos) continue;
        PeerCounts c;
        if (std::sscanf(line.c_str() + sent, " sent %u messages %u bytes received %u messages %u bytes", &c.Sent,
                        &c.SentBytes, &c.Received, &c.ReceivedBytes) == 4)
            traffic[line.substr(name, sent - name)] = c;
    }
    return traffic;
}

// The figures a report prints for the machine's own car (local) or the other machine's.
std::string FiguresOf(const std::string &out, bool local)
{
    const int own = OwnPlace(out);
    for (const Place &p : ReportPlaces(out))
        if ((p.Number == own) == local) return p.Figures;
    return "(none)";
}

// The results messages a game handed to the lobby object, decoded.
std::vector<OnlineResultsMessage> ReadRaceResults(const std::string &out)
{
    std::vector<OnlineResultsMessage> results;
    for (const std::string &line : LinesStarting(out, "NET: race result "))
    {
        const std::string text = line.substr(std::string("NET: race result ").size());
        uint8_t bytes[ONLINE_RESULTS_MAX_BYTES];
        const int n = bBase64Decode(text.c_str(), (int)text.size(), bytes, sizeof(bytes));
        OnlineResultsMessage message;
        EXPECT_TRUE(n > 0 && ReadOnlineResults(bytes, n, &message)) << line;
        if (n > 0 && ReadOnlineResults(bytes, n, &message)) results.push_back(message);
    }
    return results;
}

TEST(OnlineRaceRunTest, AHostAndAClientRaceTheDemoCircuitToOneFinishOrderAndTheClientsResultReachesTheLobby)
{
    ProgramRunner host, client;
    ASSERT_TRUE(host.Prepare("online-host"));
    ASSERT_TRUE(client.Prepare("online-client"));
    const char *const exitFrames = "VX_EXIT_AFTER_FRAMES=20000";
    const std::vector<std::string> common = {"VX_TRACE=net", "VX_RACE_REPORT=1", "VX_VIRTUAL_CLOCK=0", exitFrames,
                                             OnlinePortSetting()};
    const OnlinePair pair = StartOnlinePair(VX_DEMODRIVE_PATH, host, client, common);
    const PlatformProcessId h = pair.Host, c = pair.Client;
    ASSERT_GT(h, 0);
    const bool listening = pair.Listening;
    const std::string &hostOut = pair.HostOut, &clientOut = pair.ClientOut;
    int hostCode = -1, clientCode = -1;
    const bool hostEnded = PlatformWaitProcess(h, kBoundMs, &hostCode);
    if (!hostEnded) PlatformSignalProcess(h, true);
    const bool clientEnded = c > 0 && PlatformWaitProcess(c, hostEnded ? 20000 : 1000, &clientCode);
    if (c > 0 && !clientEnded) PlatformSignalProcess(c, true);
    const std::string hostText = ReadProgramOutput(hostOut), clientText = ReadProgramOutput(clientOut);
    EXPECT_TRUE(listening) << "the host never listened";
    ASSERT_TRUE(hostEnded && clientEnded) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
    EXPECT_EQ(hostCode, 0) << hostText;
    EXPECT_EQ(clientCode, 0) << clientText;
    // Each drive ends its run a few seconds after the race is over, well before the frame limit.
    ExpectEndedByItsScript(hostText, exitFrames);
    ExpectEndedByItsScript(clientText, exitFrames);
    PrintRunFigures("online race", pair, hostText, clientText);
    // Each game reports its peer traffic at the race's end: messages both ways, and what one game
    // sent of the car states is what the other received (the last ones may still be on the way).
    const PeerTraffic hostTraffic = ReadPeerTraffic(hostText), clientTraffic = ReadPeerTraffic(clientText);
    for (const PeerTraffic *t : {&hostTraffic, &clientTraffic})
    {
        ASSERT_EQ(t->count("Combined"), 1u) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
        const PeerCounts &all = t->at("Combined");
        EXPECT_GT(all.Sent, 100u);
        EXPECT_GT(all.Received, 100u);
        EXPECT_GT(all.SentBytes, all.Sent);
        EXPECT_GT(all.ReceivedBytes, all.Received);
    }
    const struct
    {
        const char *Id;
        const PeerTraffic *From, *To;
    } streams[] = {{"U_BI_CARSPAM", &clientTraffic, &hostTraffic},
                   {"U_SC_CARSPAMCLOCKSYNC", &hostTraffic, &clientTraffic}};
    for (const auto &stream : streams)
    {
        ASSERT_TRUE(stream.From->count(stream.Id) && stream.To->count(stream.Id)) << stream.Id;
        const PeerCounts &from = stream.From->at(stream.Id), &to = stream.To->at(stream.Id);
        EXPECT_GT(from.Sent, 100u) << stream.Id;
        // Each game prints its figures when its own race ends, so the two are a few frames apart
        // either way: states sent after the sender printed may reach the receiver before it prints,
        // and states still on the way when the receiver prints are lost to its count.
        EXPECT_LE(to.Received, from.Sent + 5) << stream.Id;
        EXPECT_GE(to.Received + 5, from.Sent) << stream.Id;
    }

    // The race is over on both machines once both cars are in, and each report gives both cars their
    // finish. (The drive tool's own count of the laps runs a little past the finish line, so a close
    // race may be over before the host's tool has counted its laps: either ends its drive.)
    for (const std::string *text : {&hostText, &clientText})
    {
        EXPECT_NE(text->find("vexorun-demodrive: the online race was over "), std::string::npos) << *text;
        const std::vector<std::string> places = LinesStarting(*text, "RACE REPORT: place ");
        EXPECT_EQ(places.size(), 2u) << *text;
        for (const std::string &line : places)
            EXPECT_EQ(line.substr(line.rfind(' ') + 1), "finished") << *text;
    }
    EXPECT_NE(hostText.find("NET: peer host state 6"), std::string::npos) << hostText;
    EXPECT_NE(clientText.find("NET: peer client state 7"), std::string::npos) << clientText;

    // One order on both machines: each machine's own car has the place the other gives it.
    int hostLocal, hostRemote, clientLocal, clientRemote, hostLaps, clientLaps, hostRemoteLaps, clientRemoteLaps;
    LocalAndRemote(hostText, &hostLocal, &hostRemote, &hostLaps, &hostRemoteLaps);
    LocalAndRemote(clientText, &clientLocal, &clientRemote, &clientLaps, &clientRemoteLaps);
    // Each machine's own car ran its two laps: the host's finish did not end the client's race.
    EXPECT_EQ(hostLaps, 2) << hostText;
    EXPECT_EQ(clientLaps, 2) << clientText;
    // Each report prints the other car as its own machine reported it: its two laps, its time and
    // its best lap.
    EXPECT_EQ(hostRemoteLaps, clientLaps) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
    EXPECT_EQ(clientRemoteLaps, hostLaps) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
    EXPECT_EQ(FiguresOf(hostText, false), FiguresOf(clientText, true)) << "the client's car";
    EXPECT_EQ(FiguresOf(clientText, false), FiguresOf(hostText, true)) << "the host's car";
    ASSERT_TRUE(hostLocal > 0 && hostRemote > 0) << hostText;
    ASSERT_TRUE(clientLocal > 0 && clientRemote > 0) << clientText;
    EXPECT_NE(hostLocal, hostRemote) << hostText;
    EXPECT_EQ(hostLocal, clientRemote) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
    EXPECT_EQ(clientLocal, hostRemote) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;

    // The client's encoded results were handed to the lobby object.
    const size_t result = clientText.find("NET: race result ");
    ASSERT_NE(result, std::string::npos) << clientText;
    EXPECT_GT(clientText.find('\n', result) - result, std::string("NET: race result ").size() + 8) << clientText;
    // Neither racer is a cheater by an honest race: none has a count of a kind that flags a racer
    // at once (weight 0 in the default weights), a car state before the start or a collision flag
    // against the room among them.
    TheOnlineRaceManager.Init(0, nullptr);
    const float *weights = TheOnlineRaceManager.Weights;
    const std::vector<OnlineResultsMessage> reports = ReadRaceResults(clientText);
    ASSERT_FALSE(reports.empty()) << clientText;
    for (const OnlineResultsMessage &report : reports)
    {
        ASSERT_EQ(report.Count, 2) << clientText;
        for (int i = 0; i < report.Count; i++)
        {
            const OnlineResultsRacer &racer = report.Racers[i];
            std::printf("racer %d problem counts:", i);
            for (int k = 0; k < ONLINE_RESULTS_PROBLEMS; k++)
                std::printf(" %u", (unsigned)racer.Problems[k]);
            std::printf("\n");
            EXPECT_EQ(racer.Problems[ONLINE_PROBLEM_EARLY_STATE], 0) << "racer " << i;
            EXPECT_EQ(racer.Problems[ONLINE_PROBLEM_COLLISION], 0) << "racer " << i;
            for (int k = 0; k < ONLINE_RESULTS_PROBLEMS; k++)
                if (weights[k] <= 0.0f) EXPECT_EQ(racer.Problems[k], 0) << "racer " << i << ", problem " << k;
        }
    }
}

} // namespace

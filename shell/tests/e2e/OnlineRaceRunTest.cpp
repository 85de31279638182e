// The online race end to end between two copies of the game on this machine
// (127.0.0.1): a host and a client boot into the demo circuit's online race,
// each driven by the closed-loop driver of the demo drive tool (a race on the
// real clock does not replay an input script to the frame), the host a little
// faster; each drives its two laps (the host's finish leaves the client racing
// to its own), the race is over on both machines once both cars are in, both
// rank the two cars in the same order, and the client's results of the race
// reach the lobby object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/BootOnlinePair.h"

#include <unistd.h>

namespace
{

// Each run ends a few seconds after its laps; the bound only stops a run that never ends.
const int kBoundMs = 150000;

using namespace two_games;

// The place of the car a machine drives (the one named) and of the other machine's car (no
// name here); the laps each completed as the report prints them.
void LocalAndRemote(const std::vector<Place> &places, int *local, int *remote, int *localLaps, int *remoteLaps)
{
    *local = *remote = *localLaps = *remoteLaps = -1;
    for (const Place &p : places)
    {
        (p.Name.empty() ? *remote : *local) = p.Number;
        (p.Name.empty() ? *remoteLaps : *localLaps) = p.Laps;
    }
}

// The figures a report prints for the machine's own car (local) or the other machine's.
std::string FiguresOf(const std::vector<Place> &places, bool local)
{
    for (const Place &p : places)
        if (p.Name.empty() != local) return p.Figures;
    return "(none)";
}

TEST(OnlineRaceRunTest, AHostAndAClientRaceTheDemoCircuitToOneFinishOrderAndTheClientsResultReachesTheLobby)
{
    BootOnlinePair pair;
    ASSERT_TRUE(pair.Prepare("online"));
    ASSERT_TRUE(pair.Race({}, kBoundMs));
    const std::string &hostText = pair.HostRun.Text, &clientText = pair.ClientRun.Text;
    EXPECT_TRUE(pair.Listening) << "the host never listened";
    ASSERT_TRUE(pair.HostRun.Ended && pair.ClientRun.Ended) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
    EXPECT_EQ(pair.HostRun.Code, 0) << hostText;
    EXPECT_EQ(pair.ClientRun.Code, 0) << clientText;

    // The host, the faster driver, drives its laps; the race is over on both machines once both cars are in.
    EXPECT_NE(hostText.find("vexorun-demodrive: two laps driven by frame"), std::string::npos) << hostText;
    for (const std::string *text : {&hostText, &clientText})
        EXPECT_NE(text->find("vexorun-demodrive: the online race was over "), std::string::npos) << *text;
    EXPECT_NE(hostText.find("NET: peer host state 6"), std::string::npos) << hostText;
    EXPECT_NE(clientText.find("NET: peer client state 7"), std::string::npos) << clientText;

    // One order on both machines: each machine's own car has the place the other gives it.
    int hostLocal, hostRemote, clientLocal, clientRemote, hostLaps, clientLaps, hostRemoteLaps, clientRemoteLaps;
    LocalAndRemote(ReportPlaces(hostText), &hostLocal, &hostRemote, &hostLaps, &hostRemoteLaps);
    LocalAndRemote(ReportPlaces(clientText), &clientLocal, &clientRemote, &clientLaps, &clientRemoteLaps);
    // Each machine's own car ran its two laps: the host's finish did not end the client's race.
    EXPECT_EQ(hostLaps, 2) << hostText;
    EXPECT_EQ(clientLaps, 2) << clientText;
    // Each report prints the other car as its own machine reported it: its two laps, its time and
    // its best lap.
    EXPECT_EQ(hostRemoteLaps, clientLaps) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
    EXPECT_EQ(clientRemoteLaps, hostLaps) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
    EXPECT_EQ(FiguresOf(ReportPlaces(hostText), false), FiguresOf(ReportPlaces(clientText), true)) << "the client's car";
    EXPECT_EQ(FiguresOf(ReportPlaces(clientText), false), FiguresOf(ReportPlaces(hostText), true)) << "the host's car";
    ASSERT_TRUE(hostLocal > 0 && hostRemote > 0) << hostText;
    ASSERT_TRUE(clientLocal > 0 && clientRemote > 0) << clientText;
    EXPECT_NE(hostLocal, hostRemote) << hostText;
    EXPECT_EQ(hostLocal, clientRemote) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
    EXPECT_EQ(clientLocal, hostRemote) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;

    // The client's encoded results were handed to the lobby object.
    const size_t result = clientText.find("NET: race result ");
    ASSERT_NE(result, std::string::npos) << clientText;
    EXPECT_GT(clientText.find('\n', result) - result, std::string("NET: race result ").size() + 8) << clientText;
}

} // namespace

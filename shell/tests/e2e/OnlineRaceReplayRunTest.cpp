// The online race's recordings end to end: the two copies of the game race
// each other with their joylogs on, then each game's recording plays back
// alone (no other game, nothing to call), with its save folders as they began:
// in step to the log's end (every frame's world hash matching), on the frame
// times the real clock gave the recording, without a socket opened or a name
// looked up, and printing what the recorded run printed, its result table first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/JoylogRecords.h"
#include "shell/tests/e2e/TwoGames.h"

namespace
{

using namespace two_games;
namespace fs = std::filesystem;

// Each run ends a few seconds after its laps; the bound only stops a run that never ends.
const int kBoundMs = 150000;

// What both games run with, recording and playing back: the joylog on, the loopback only, the net
// trace and the race report, the real clock, and a frame bound that only stops a run that never ends.
std::vector<std::string> Common()
{
    return {"VX_JOYLOG=1",      "VX_NET_LOOPBACK_ONLY=1",      "VX_TRACE=net", "VX_RACE_REPORT=1",
            "VX_VIRTUAL_CLOCK=0", "VX_EXIT_AFTER_FRAMES=12000", OnlinePortSetting()};
}

// Waits for a game to end (killed past the bound); whether it ended, with its exit code.
bool WaitForGame(PlatformProcessId pid, int boundMs, int *code)
{
    *code = -1;
    if (pid <= 0) return false;
    if (PlatformWaitProcess(pid, boundMs, code)) return true;
    PlatformSignalProcess(pid, true);
    PlatformWaitProcess(pid, 2000, code);
    return false;
}

TEST(OnlineRaceReplayRunTest, EachGamesRecordingPlaysBackAloneInStepWithNoSocketAndPrintsTheSameResultTable)
{
    ProgramRunner hostGame, clientGame;
    ASSERT_TRUE(hostGame.Prepare("online-replay-host"));
    ASSERT_TRUE(clientGame.Prepare("online-replay-client"));
    KeepSaveFolders(hostGame);
    KeepSaveFolders(clientGame);
    const OnlinePair pair = StartOnlinePair(VX_DEMODRIVE_PATH, hostGame, clientGame, Common());
    ASSERT_GT(pair.Host, 0);
    int hostCode = -1, clientCode = -1;
    const bool hostEnded = WaitForGame(pair.Host, kBoundMs, &hostCode);
    const bool clientEnded = WaitForGame(pair.Client, hostEnded ? 20000 : 1000, &clientCode);
    const std::string hostText = ReadProgramOutput(pair.HostOut), clientText = ReadProgramOutput(pair.ClientOut);
    ASSERT_TRUE(pair.Listening && hostEnded && clientEnded) << "HOST\n" << hostText << "\nCLIENT\n" << clientText;
    const struct
    {
        const std::string *Text;
        int Code;
    } runs[] = {{&hostText, hostCode}, {&clientText, clientCode}};
    for (const auto &run : runs)
    {
        ASSERT_EQ(run.Code, 0) << *run.Text;
        ASSERT_NE(run.Text->find("vexorun-demodrive: the online race was over "), std::string::npos) << *run.Text;
    }
    PrintRunFigures("online race recorded", pair, hostText, clientText);

    for (const bool host : {true, false})
    {
        SCOPED_TRACE(host ? "the host's recording" : "the client's recording");
        const ProgramRunner &r = host ? hostGame : clientGame;
        const std::string &recorded = host ? hostText : clientText;
        const std::string log = ReadProgramOutput(r.Data + "/CaptureJoylog.jlg");
        const LogCounts counts = CountLogValues(log);
        // The race's traffic went through the log, and the recorded run used the network.
        EXPECT_GT(counts.Network, 100) << recorded;
        EXPECT_GT(SocketUses(recorded), 0) << recorded;
        const std::vector<std::string> table = LinesStarting(recorded, "RACE REPORT: place ");
        ASSERT_EQ(table.size(), 2u) << recorded;
        const std::string drive = ReadProgramOutput(r.Base + "/drive.inputscript");
        ASSERT_FALSE(drive.empty());

        // Alone, from the recording, with the save folders as they began.
        fs::rename(r.Data + "/CaptureJoylog.jlg", r.Data + "/ReplayJoylog.jlg");
        RestoreSaveFolders(r);
        fs::remove(r.Base + "/drive.inputscript");
        const std::string out = r.Base + "/replay.txt";
        int code = -1;
        const bool ended = WaitForGame(StartOnlineGame(VX_DEMODRIVE_PATH, r, host, Common(), out), kBoundMs, &code);
        const std::string played = ReadProgramOutput(out);
        ASSERT_TRUE(ended) << played;
        EXPECT_EQ(code, 0) << played;

        const std::string report =
            "joylog: playback in step: " + std::to_string(counts.Values) + " values, to the end of the log";
        EXPECT_NE(played.find(report), std::string::npos) << "expected \"" << report << "\"\n" << played;
        EXPECT_EQ(played.find("departed"), std::string::npos) << played;
        EXPECT_EQ(SocketUses(played), 0) << played;
        EXPECT_EQ(LinesStarting(played, "RACE REPORT: place "), table) << played;
        EXPECT_EQ(Comparable(played), Comparable(recorded));
        // The driver looked on at the same car in the same places: it would have driven as it did.
        EXPECT_EQ(ReadProgramOutput(r.Base + "/drive.inputscript"), drive);
        EXPECT_FALSE(fs::exists(r.Data + "/CaptureJoylog.jlg")) << "a played-back run records nothing";
    }
}

} // namespace

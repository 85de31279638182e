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

// Each run ends a few seconds after its laps (the drive tool waits up to 3000 frames for the other
// car); the frame bound and the time bound only stop a run that never ends. The laps alone take
// about 11,000 frames on the real clock, more for a slow drive on a busy machine.
const int kBoundMs = 240000;

// What both games run with, recording and playing back: the joylog on, the loopback only, the net
// trace and the race report, the real clock, and a frame bound that only stops a run that never ends.
std::vector<std::string> Common()
{
    return {"VX_JOYLOG=1",      "VX_NET_LOOPBACK_ONLY=1",      "VX_TRACE=net", "VX_RACE_REPORT=1",
            "VX_VIRTUAL_CLOCK=0", "VX_EXIT_AFTER_FRAMES=20000", OnlinePortSetting()};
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
        LogCounts counts;
        const std::vector<std::string> table = CheckRecording(r, recorded, &counts);
        ASSERT_EQ(table.size(), 2u) << recorded;
        const std::string drive = ReadProgramOutput(r.Base + "/drive.inputscript");
        ASSERT_FALSE(drive.empty());

        // Alone, from the recording, with the save folders as they began.
        ReadyPlayback(r);
        fs::remove(r.Base + "/drive.inputscript");
        const std::string out = r.Base + "/replay.txt";
        int code = -1;
        const bool ended = WaitForGame(StartOnlineGame(VX_DEMODRIVE_PATH, r, host, Common(), out), kBoundMs, &code);
        const std::string played = ReadProgramOutput(out);
        ASSERT_TRUE(ended) << played;
        EXPECT_EQ(code, 0) << played;

        ExpectPlayedInStep(played, counts, table);
        EXPECT_EQ(Comparable(played), Comparable(recorded));
        // The driver looked on at the same car in the same places: it would have driven as it did.
        EXPECT_EQ(ReadProgramOutput(r.Base + "/drive.inputscript"), drive);
        EXPECT_FALSE(fs::exists(r.Data + "/CaptureJoylog.jlg")) << "a played-back run records nothing";
    }
}

} // namespace

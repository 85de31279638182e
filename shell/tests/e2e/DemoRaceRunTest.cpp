// The demo race end to end, on the built program and the demo data: the demo's
// start-up log boots past the front end into a race on the demo circuit against
// five computer racers, the demo input script drives the player's car to the
// finish under the full physics, every racer finishes and is ranked, the HUD and
// the post-race screens print the race, and the program ends by its frame limit
// with exit code 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/core/tests/TextInOrder.h"
#include "platform/Process.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RaceLines.h"

namespace
{
// The race starts about 300 frames in and takes about 10,000 frames of 1/100 s.
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=16000";
// These runs check the race, not the drawing (the GL end-to-end test draws the same race): they run on the
// recording device, which takes no time to draw.
const char *const kRecordDevice = "VX_RENDER_DEVICE=record";
// The race-over message of the player, starting and finishing last of six, with its race time after it.
const char *const kFinishLine = "HUD 1: RaceOverMessage \"LAST\\nTIME ";

// The replay opened after the race played frames of the recording and came back to the world as it
// stood when it opened: the same frame and world hash, the post-race menu again, no pause menu.
void ExpectReplayReturnedToThePresent(const std::string &out)
{
    const size_t present = out.find("REPLAY: the present at frame ");
    const size_t back = out.find("REPLAY: back to the present at frame ");
    ASSERT_NE(present, std::string::npos) << out;
    ASSERT_NE(back, std::string::npos) << out;
    int frame = -1, backFrame = -2, played = 0;
    unsigned hash = 0, backHash = 1;
    ASSERT_EQ(std::sscanf(out.c_str() + present, "REPLAY: the present at frame %d, world hash %x", &frame, &hash), 2);
    ASSERT_EQ(std::sscanf(out.c_str() + back, "REPLAY: back to the present at frame %d, world hash %x, %d frames played",
                          &backFrame, &backHash, &played),
              3);
    EXPECT_EQ(backFrame, frame);
    EXPECT_EQ(backHash, hash);
    EXPECT_GT(played, 100) << "the replay played the race's last seconds";
    EXPECT_EQ(out.find("REPLAY: the replay departed"), std::string::npos) << "the played frames kept to the recording";
    const std::string after = out.substr(back);
    EXPECT_EQ(after.find("PAUSE: "), std::string::npos) << "the replay goes back to the post-race menu\n" << after;
}

class DemoRaceRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("demorace"); }

    // A boot-to-race run of the demo race's grid (five computer racers, the
    // human last) driven by the demo script, recording its log.
    std::string RecordBootToRace(int *code)
    {
        return Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames,
                    "VX_VIRTUAL_CLOCK=100", kRecordDevice, "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript")},
                   "record", code);
    }
};

TEST_F(DemoRaceRunTest, TheDemoLogAndScriptRaceTheDemoCircuitToTheResult)
{
    namespace fs = std::filesystem;
    fs::copy_file(Data("BootToRace.jlg"), Data("ReplayJoylog.jlg"));
    int code = -1;
    const std::string out = Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", kRecordDevice,
                                 "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript")},
                                "race", &code);
    EXPECT_EQ(code, 0) << out;
    ExpectInOrder(out, {"joylog: playback in step", "to the end of the log", "state GAMEFLOW_STATE_LOADING_REGION",
                        "state GAMEFLOW_STATE_RACING", "HUD 1: Countdown \"3\"", "HUD 1: Countdown \"2\"",
                        "HUD 1: Countdown \"1\"", "HUD 1: NumberRacers \"/6\"", "HUD 1: NumberLaps \"/ 2\"",
                        "HUD 1: LapNumber \" 1\"", "HUD 1: BestLapTime \"--:--:--\"", "HUD 1: Countdown \"GO!\"",
                        "HUD 1: SplitTimeText \"", "PAUSE: menu", "HUD 1: LapNumber \" 2\"",
                        "HUD 1: Lap_Time_Title \"LAP TIME\"", kFinishLine, "POSTRACE: results", "POSTRACE:     1 ",
                        "POSTRACE:     6 PLAYER 1", " 2 finished", "POSTRACE: menu option 3", "REPLAY: ",
                        "REPLAY: the present at frame ", "REPLAY: playing reached the present",
                        "REPLAY: back to the present", "POSTRACE: menu option 4", "state GAMEFLOW_STATE_EXIT_DEMO_DISC"});
    ExpectReplayReturnedToThePresent(out);
    ExpectSixFinishers(out);
    if (HasFatalFailure()) return;
    EXPECT_EQ(out.find("state GAMEFLOW_STATE_IN_FRONTEND"), std::string::npos) << "the front end is skipped";
    // The race time the HUD shows at the finish is the result table's.
    const size_t finish = out.find(kFinishLine);
    ASSERT_NE(finish, std::string::npos);
    const size_t timeAt = finish + std::strlen(kFinishLine);
    std::string time = out.substr(timeAt, out.find('"', timeAt) - timeAt);
    time.erase(0, time.find_first_not_of(' '));
    ASSERT_FALSE(time.empty()) << out.substr(finish, 80);
    const size_t row = out.find("POSTRACE:     6 PLAYER 1");
    ASSERT_NE(row, std::string::npos);
    EXPECT_NE(out.substr(row, out.find('\n', row) - row).find(time), std::string::npos) << time;
}

// A boot-to-race run driven by the demo script is recorded (it boots with the
// demo start-up log's seed, so the script drives it to the finish too), then
// played back from its log alone (no script): the playback stays in step to the
// last frame (every world hash matched) and prints the same race and result; its
// replay after the race plays and comes back to the present as the live run's did.
TEST_F(DemoRaceRunTest, ARecordedBootToRaceRunPlaysBackInStepAndPrintsTheSameRace)
{
    namespace fs = std::filesystem;
    int code = -1;
    const std::string recorded = RecordBootToRace(&code);
    EXPECT_EQ(code, 0) << recorded;
    const std::string race = RaceLines(recorded);
    ExpectInOrder(race, {"HUD 1: Countdown \"3\"", "HUD 1: Countdown \"GO!\"", "HUD 1: LapNumber \" 2\"",
                         kFinishLine, "POSTRACE: results", "POSTRACE:     6 PLAYER 1",
                         " 2 finished"});
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));

    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string replayed = Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", kRecordDevice}, "replay", &code);
    EXPECT_EQ(code, 0) << replayed;
    EXPECT_NE(replayed.find("joylog: playback in step"), std::string::npos) << replayed;
    EXPECT_NE(replayed.find("to the end of the log"), std::string::npos) << replayed;
    EXPECT_EQ(replayed.find("departed"), std::string::npos) << replayed;
    EXPECT_EQ(RaceLines(replayed), race);
    ExpectReplayReturnedToThePresent(replayed);
    EXPECT_FALSE(fs::exists(Data("CaptureJoylog.jlg"))) << "a played-back run records nothing";
}

// The cameras touch nothing of the world: a recorded race played back without
// the cameras' update stays in step, every frame's world hash matching the run
// that had them.
TEST_F(DemoRaceRunTest, TheRaceWithoutCameraUpdatesKeepsTheRecordedWorldHashes)
{
    namespace fs = std::filesystem;
    int code = -1;
    const std::string recorded = RecordBootToRace(&code);
    EXPECT_EQ(code, 0) << recorded;
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string replayed =
        Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", kRecordDevice, "VX_NO_CAMERA_UPDATES=1"}, "nocameras", &code);
    EXPECT_EQ(code, 0) << replayed;
    EXPECT_NE(replayed.find("joylog: playback in step"), std::string::npos) << replayed;
    EXPECT_NE(replayed.find("to the end of the log"), std::string::npos) << replayed;
    EXPECT_EQ(replayed.find("departed"), std::string::npos) << replayed;
    EXPECT_EQ(RaceLines(replayed), RaceLines(recorded));
}
}  // namespace

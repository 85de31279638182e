// The demo race end to end, on the built program and the demo data: the demo's
// start-up log boots past the front end into a race on the demo circuit against
// five computer racers, the demo input script drives the player's car to the
// finish under the full physics, every racer finishes and is ranked, the HUD and
// the post-race screens print the race, the race report keeps its bounds, and
// the script's quit goes back to the front end, whose quit ends the program
// before its frame limit, with exit code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "base/core/tests/TextInOrder.h"
#include "tools/AIDataWriter.h"
#include "tools/DemoAITuning.h"
#include "tools/DemoTrack.h"
#include "platform/Process.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RaceLines.h"
#include "shell/tests/e2e/RunEnd.h"

namespace
{
// The race starts about 300 frames in and takes about 10,000 frames of 1/100 s; the replay after it,
// the quit to the front end, its boot screens and the quit there end the run by about 17,000.
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=24000";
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

// The highest catch-up scale the demo's tuning can give a computer racer:
// 1, its largest gap term and the speed correction's 0.05, and its largest
// position term at the largest catch-up strength; the rating boost leaves a
// player of rating 1 at that, and the race-time curve only weighs it down.
float HighestDemoCatchUp()
{
    const AITuningDesc d = BuildDemoAITuning();
    float g = 0.0f, q = 0.0f, w = 0.0f;
    for (const auto &skill : d.CatchUpGap)
        for (const auto &lap : skill)
            for (const auto &variant : lap)
                for (const AIGraphPoint &p : variant) g = std::max(g, p.Y);
    for (const auto &skill : d.ShortTrackGap)
        for (const AIGraphPoint &p : skill) g = std::max(g, p.Y);
    for (float v : d.PositionTerm0) q = std::max(q, v);
    for (float v : d.PositionTerm9) q = std::max(q, v);
    for (const auto &level : d.PlayerStrength)
        for (float v : level) w = std::max(w, v);
    return 1.0f + g + 0.05f + w * q;
}

// A clean race keeps a computer racer off the walls but for glancing touches.
const float kGlancingWallTime = 3.0f;
// A racer spun round by another racer's touch (the demo's streets post their
// traffic at 13 and 15 m/s, so the racers bunch up behind it and touch in the
// bends) slides into a wall and gets back on its way by Get Unstuck: it
// reverses for at most 5 s a try with its wheels turned away from the wall it
// touches, so one try turns it round. Beyond 6 s it needed a second try or is
// held fast: the reversing steering took it back into the wall.
const float kRecoveryWallTime = 6.0f;

// The demo race as its report tells it: every computer racer under 3 s
// against a wall over the two laps (at most one, spun round and recovering,
// under 6 s, its best lap within 25% of the others'), the best laps of the
// others within 15% of each other, no racer faster than the course's highest
// lane speed by more than its catch-up lets it (and the speed controller's
// 1 m/s of overshoot), the scripted human finishing its two laps last, and
// traffic on the road.
void ExpectTheRaceReportWithinBounds(const std::string &out)
{
    const std::vector<ReportLine> report = ReadRaceReport(out);
    ASSERT_EQ(report.size(), 6u) << out;
    const float lane = (float)GetDemoCourseHighestLaneSpeed();
    const float highestCatchUp = HighestDemoCatchUp();
    EXPECT_LT(highestCatchUp, 1.5f) << "the scale stays near 1";
    float fastest = 1e9f, slowest = 0.0f;
    int recovered = 0;
    float recoveredBest = 0.0f;
    for (size_t i = 0; i < report.size(); i++)
    {
        const ReportLine &r = report[i];
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(r.Place, (int)i + 1);
        EXPECT_EQ(r.Laps, 2);
        EXPECT_GE(r.CatchUp, 1.0f);
        EXPECT_LE(r.CatchUp, highestCatchUp);
        EXPECT_LE(r.Top, lane * r.CatchUp + 1.0f);
        if (r.Name == "PLAYER 1") continue;
        EXPECT_LT(r.Wall, kRecoveryWallTime);
        EXPECT_GT(r.Best, 0.0f);
        // A racer that crashed on its flying lap has its standing-start lap
        // as its best, a few seconds slower than the others' flying laps.
        if (r.Wall >= kGlancingWallTime)
        {
            recovered++;
            recoveredBest = r.Best;
            continue;
        }
        fastest = std::min(fastest, r.Best);
        slowest = std::max(slowest, r.Best);
    }
    EXPECT_LE(recovered, 1) << "at most one computer racer recovers from a crash against the walls";
    EXPECT_EQ(report.back().Name, "PLAYER 1") << "the scripted human finishes last";
    EXPECT_LE(slowest, 1.15f * fastest) << "the computer racers' best laps";
    EXPECT_LE(recoveredBest, 1.25f * fastest) << "the recovering racer's best lap";
    float traffic = -1.0f;
    const size_t at = out.find("RACE REPORT: traffic on the road ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(out.c_str() + at, "RACE REPORT: traffic on the road %f", &traffic), 1);
    EXPECT_GT(traffic, 2.0f);
}

class DemoRaceRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("demorace"); }

    // A boot-to-race run of the demo race's grid (five computer racers, the
    // human last) driven by the demo script to its end, recording its log.
    std::string RecordBootToRace(int *code)
    {
        const std::string out =
            Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames,
                 "VX_VIRTUAL_CLOCK=100", kRecordDevice, "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript")},
                "record", code);
        ExpectEndedByItsScript(out, kExitFrames);
        return out;
    }
};

TEST_F(DemoRaceRunTest, TheDemoLogAndScriptRaceTheDemoCircuitToTheResult)
{
    namespace fs = std::filesystem;
    fs::copy_file(Data("BootToRace.jlg"), Data("ReplayJoylog.jlg"));
    int code = -1;
    const std::string out = Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", kRecordDevice,
                                 "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript"), "VX_RACE_REPORT=1"},
                                "race", &code);
    EXPECT_EQ(code, 0) << out;
    ExpectEndedByItsScript(out, kExitFrames);
    ExpectInOrder(out, {"joylog: playback in step", "to the end of the log", "state GAMEFLOW_STATE_LOADING_REGION",
                        "state GAMEFLOW_STATE_RACING", "HUD 1: Countdown \"3\"", "HUD 1: Countdown \"2\"",
                        "HUD 1: Countdown \"1\"", "HUD 1: NumberRacers \"/6\"", "HUD 1: NumberLaps \"/ 2\"",
                        "HUD 1: LapNumber \" 1\"", "HUD 1: BestLapTime \"--:--:--\"", "HUD 1: Countdown \"GO!\"",
                        "HUD 1: SplitTimeText \"", "PAUSE: menu", "HUD 1: LapNumber \" 2\"",
                        "HUD 1: Lap_Time_Title \"LAP TIME\"", kFinishLine, "POSTRACE: results", "POSTRACE:     1 ",
                        "POSTRACE:     6 PLAYER 1", " 2 finished", "POSTRACE: menu option 3", "REPLAY: ",
                        "REPLAY: the present at frame ", "REPLAY: playing reached the present",
                        "REPLAY: back to the present", "POSTRACE: menu option 4", "state GAMEFLOW_STATE_IN_FRONTEND",
                        "SIGNAL fe:UI_Main.fng", "state GAMEFLOW_STATE_EXIT_DEMO_DISC", "SIGNAL fe:LS_Demo_Marketing.fng"});
    ExpectReplayReturnedToThePresent(out);
    ExpectSixFinishers(out);
    ExpectTheRaceReportWithinBounds(out);
    if (HasFatalFailure()) return;
    EXPECT_GT(out.find("state GAMEFLOW_STATE_IN_FRONTEND"), out.find("POSTRACE: menu option 4"))
        << "the front end is skipped before the race";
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
    ExpectEndedByItsScript(replayed, kExitFrames);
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
    ExpectEndedByItsScript(replayed, kExitFrames);
    EXPECT_NE(replayed.find("joylog: playback in step"), std::string::npos) << replayed;
    EXPECT_NE(replayed.find("to the end of the log"), std::string::npos) << replayed;
    EXPECT_EQ(replayed.find("departed"), std::string::npos) << replayed;
    EXPECT_EQ(RaceLines(replayed), RaceLines(recorded));
}
}  // namespace

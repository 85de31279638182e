// The performance level a run of the built program chooses and keeps: the
// machine's, whichever clock the run goes by; an older program's stored level is
// detected again once, a level this program stored stands; a played-back run
// takes the level its recording took; and the quick race of a first run plays its
// intro scene exactly when that level turns the crowd on. The runs are short
// front-end runs on the recording device, each with its own settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/SysCPUInfo.h"
#include "render/engine/RenderOptions.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/ShotLog.h"

namespace
{
namespace fs = std::filesystem;

// The recording adapter has no vendor or device id.
int ExpectedLevel(uint64_t clockHz) { return (int)ComputePerformanceScoreFor(0, 0, clockHz / 1000000u); }

class PerformanceLevelRunTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(Runner.Prepare("levelrun")); }

    std::string SettingsPath() const { return Runner.Base + "/config/vexorun/settings.ini"; }

    // A front-end run on the recording device (30 frames unless given) with the extra entries; its
    // output.
    std::string Run(std::vector<std::string> env, const char *tag, int frames = 30)
    {
        env.push_back("VX_EXIT_AFTER_FRAMES=" + std::to_string(frames));
        env.push_back("VX_RENDER_DEVICE=record");
        int code = -1;
        std::string out;
        EXPECT_TRUE(Runner.RunToEnd(env, tag, &code, &out)) << tag;
        EXPECT_EQ(code, 0) << tag << "\n" << out;
        return out;
    }

    // A value of the settings the run saved at its exit; empty when it is not there.
    std::string Stored(const char *name) const
    {
        std::ifstream in(SettingsPath());
        std::string line;
        const std::string key = std::string(name) + "=";
        while (std::getline(in, line))
            if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
        return "";
    }

    // Settings as an earlier run left them: not a first run, level 0 (no glows), with or without
    // the mark of this program's detection.
    void WriteStoredLevelZero(bool marked) const
    {
        fs::create_directories(Runner.Base + "/config/vexorun");
        std::ofstream out(SettingsPath(), std::ios::trunc);
        out << "[HKEY_LOCAL_MACHINE\\Software\\ZJ Games\\Quorvane Halvenmoor 2 Demo]\nNotFirstTime=1\n"
               "g_PerformanceLevel=0\ng_LightGlowEnable=0\n";
        if (marked) out << "g_LevelDetection=2\n";
    }

    ProgramRunner Runner;
};

TEST_F(PerformanceLevelRunTest, AFirstRunDetectsTheMachinesLevelOnEitherClock)
{
    const uint64_t clock = SysMeasureCPUClock();
    ASSERT_GT(clock, 0u);
    const std::string expected = std::to_string(ExpectedLevel(clock));
    const struct
    {
        const char *Clock;
        const char *Tag;
    } runs[] = {{"VX_VIRTUAL_CLOCK=100", "virtual"}, {"VX_VIRTUAL_CLOCK=0", "real"}};
    for (const auto &r : runs)
    {
        fs::remove_all(Runner.Base + "/config");
        const std::string out = Run({r.Clock}, r.Tag);
        EXPECT_EQ(Stored("g_PerformanceLevel"), expected) << r.Tag << ": " << clock << " Hz\n" << out;
        EXPECT_EQ(Stored("g_LevelDetection"), "2") << r.Tag;
    }
}

TEST_F(PerformanceLevelRunTest, AnOlderProgramsLevelIsDetectedAgainOnceAndThisProgramsStands)
{
    const std::string expected = std::to_string(ExpectedLevel(SysMeasureCPUClock()));
    WriteStoredLevelZero(false);
    Run({"VX_VIRTUAL_CLOCK=100"}, "older");
    EXPECT_EQ(Stored("g_PerformanceLevel"), expected);
    EXPECT_EQ(Stored("g_LevelDetection"), "2");

    WriteStoredLevelZero(true);
    Run({"VX_VIRTUAL_CLOCK=100"}, "marked");
    EXPECT_EQ(Stored("g_PerformanceLevel"), "0");
    EXPECT_EQ(Stored("g_LightGlowEnable"), "0");
}

TEST_F(PerformanceLevelRunTest, APlaybackTakesTheLevelItsRecordingDetected)
{
    // A first run recorded: its level is detected and its readings kept in the log.
    Run({"VX_VIRTUAL_CLOCK=100", "VX_JOYLOG=1"}, "record");
    const std::string recorded = Stored("g_PerformanceLevel");
    ASSERT_NE(recorded, "");
    ASSERT_NE(recorded, "0") << "a detected level is at least 1 on the recording adapter";
    ASSERT_TRUE(fs::exists(Runner.Data + "/CaptureJoylog.jlg"));
    fs::rename(Runner.Data + "/CaptureJoylog.jlg", Runner.Data + "/ReplayJoylog.jlg");

    // Played back over settings that hold level 0 as this program's own: the recorded level.
    WriteStoredLevelZero(true);
    const std::string out = Run({"VX_VIRTUAL_CLOCK=100", "VX_JOYLOG=1"}, "playback");
    EXPECT_NE(out.find("joylog: playback in step"), std::string::npos) << out;
    EXPECT_EQ(Stored("g_PerformanceLevel"), recorded);
}
TEST_F(PerformanceLevelRunTest, AFirstRunsQuickRacePlaysItsIntroWhenTheLevelTurnsTheCrowdOn)
{
    // Levels 2 and above turn the crowd option on, and intro scenes are chosen only with it. The
    // quick race is started from the front end on the keyboard; the shots' log names the scene the
    // player watches (the recording device draws nothing but logs the shots' state).
    const bool crowd = ExpectedLevel(SysMeasureCPUClock()) >= 2;
    // The shots count from the car select's coming up (its signal "carselect", after the boot
    // screens and the quick race's set-up screens).
    const std::string out = Run({"VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + Runner.Data + "/DemoIntroRace.inputscript",
                                 "VX_SCREENSHOT_AFTER=carselect:227,carselect:327"},
                                "intro", 4300);
    ASSERT_NE(out.find("GameFlow: step ServiceNISLoad"), std::string::npos) << "the race was launched\n" << out;
    EXPECT_EQ(Stored("g_CrowdEnable"), crowd ? "1" : "0");
    for (int after : {227, 327})
    {
        const int frame = ShotFrameAfterSignal(out, "carselect", after);
        ASSERT_GT(frame, 0) << "no shot " << after << " frames after the car select\n" << out;
        EXPECT_EQ(out.find("shot " + std::to_string(frame) + ": scene ") != std::string::npos, crowd) << out;
    }
}
}  // namespace

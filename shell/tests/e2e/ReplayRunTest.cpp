// The replay milestone end to end, on the built program and the demo data: a
// boot from the demo's start-up log, a recorded boot-to-race run, and the
// playback of that recording, which must stay in step with it to the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "shell/InstanceCheck.h"
#include "shell/tests/ProgramRunner.h"

namespace
{
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=400";

// Throttle from the start, a stretch of right steering, then straight on.
const char kInputScript[] = "device keyboard\n"
                            "5 0 key 0xC8 1\n"
                            "120 0 key 0xCD 1\n"
                            "180 0 key 0xCD 0\n";

std::string ReadText(const std::string &path)
{
    std::string text;
    if (FILE *f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The lines a run prints about its game flow and race, without the joylog's own report.
std::vector<std::string> FlowLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.find("joylog:") == std::string::npos && !line.empty()) lines.push_back(line);
    return lines;
}

class ReplayRunTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (CountProcessesNamed("vexorun") > 0) GTEST_SKIP() << "another vexorun is running";
        ASSERT_TRUE(Runner.Prepare("replayrun"));
        ScriptPath = Runner.Base + "/input.txt";
        FILE *f = std::fopen(ScriptPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(kInputScript, 1, sizeof(kInputScript) - 1, f);
        std::fclose(f);
    }

    // Runs the program to its end; its output, or empty after a failure.
    std::string Run(const std::vector<std::string> &env, const char *tag, int *code)
    {
        const std::string out = Runner.Base + "/" + tag + ".txt";
        const PlatformProcessId pid = Runner.Start(env, out);
        EXPECT_GT(pid, 0);
        *code = -1;
        // The bound only keeps a program that never ends from hanging the test.
        if (!PlatformWaitProcess(pid, 240000, code))
        {
            PlatformSignalProcess(pid, true);
            PlatformWaitProcess(pid, 2000, code);
            ADD_FAILURE() << tag << ": the program did not end";
            return std::string();
        }
        return ReadText(out);
    }

    std::string Data(const char *name) const { return Runner.Data + "/" + name; }

    ProgramRunner Runner;
    std::string ScriptPath;
};

TEST_F(ReplayRunTest, BootFromTheDemoLogThenRecordAndReplayARunInStep)
{
    namespace fs = std::filesystem;
    // 1. The demo's start-up log boots to the race; playback ends with the log.
    fs::copy_file(Data("BootToRace.jlg"), Data("ReplayJoylog.jlg"));
    int code = -1;
    const std::string boot =
        Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + ScriptPath}, "boot", &code);
    if (StoppedAtInstanceCheck(code, boot)) GTEST_SKIP() << "another vexorun ran meanwhile";
    EXPECT_EQ(code, 0) << boot;
    EXPECT_NE(boot.find("joylog: playback in step"), std::string::npos) << boot;
    EXPECT_NE(boot.find("to the end of the log"), std::string::npos) << boot;
    EXPECT_NE(boot.find("state GAMEFLOW_STATE_RACING"), std::string::npos) << "booted to the race\n" << boot;
    EXPECT_FALSE(fs::exists(Data("CaptureJoylog.jlg"))) << "a played-back run records nothing";
    fs::remove(Data("ReplayJoylog.jlg"));

    // 2. A recorded boot-to-race run.
    const std::string recorded = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", kExitFrames, "VX_VIRTUAL_CLOCK=100",
                                      "VX_INPUT_SCRIPT=" + ScriptPath},
                                     "record", &code);
    EXPECT_EQ(code, 0) << recorded;
    EXPECT_NE(recorded.find("state GAMEFLOW_STATE_RACING"), std::string::npos) << recorded;
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    EXPECT_GT(fs::file_size(Data("CaptureJoylog.jlg")), 1000u);

    // 3. Its playback, with no input script: in step to the last frame, and the same run.
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string replayed = Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100"}, "replay", &code);
    EXPECT_EQ(code, 0) << replayed;
    EXPECT_NE(replayed.find("joylog: playback in step"), std::string::npos) << replayed;
    EXPECT_EQ(replayed.find("departed"), std::string::npos) << replayed;
    EXPECT_EQ(replayed.find("stopped"), std::string::npos) << replayed;
    EXPECT_EQ(FlowLines(replayed), FlowLines(recorded));
}
}  // namespace

// The front end driven by the demo input script, on the built program and the demo data: the main
// menu's icon strip steps right twice and left once and accepts, the run prints where the focus
// went, and a recording of the run plays back in step with the same focus.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/StringHash.h"
#include "shell/InstanceCheck.h"
#include "shell/tests/e2e/ProgramRunTest.h"

namespace
{
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=700";
const char *const kRecordDevice = "VX_RENDER_DEVICE=record";

// The menu's lines of a run's output.
std::vector<std::string> MenuLines(const std::string &output)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = output.find("MAIN MENU: ", at)) != std::string::npos)
    {
        const size_t end = output.find('\n', at);
        lines.push_back(output.substr(at, end - at));
        at = end;
    }
    return lines;
}

class FrontEndMenuRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("frontendmenu"); }
};

TEST_F(FrontEndMenuRunTest, TheScriptStepsTheMainMenuAcceptsOnceAndPlaysBackInStep)
{
    namespace fs = std::filesystem;
    int code = -1;
    const std::string recorded = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100",
                                      kRecordDevice, "VX_INPUT_SCRIPT=" + Data("DemoFrontEnd.inputscript")},
                                     "record", &code);
    if (StoppedAtInstanceCheck(code, recorded)) GTEST_SKIP() << "another vexorun ran meanwhile";
    ASSERT_EQ(code, 0) << recorded;
    const std::vector<std::string> lines = MenuLines(recorded);
    // The title header follows the focus: each line names the label it shows.
    auto focus = [](int option, const char *title) {
        char line[96];
        std::snprintf(line, sizeof(line), "MAIN MENU: option %d of 4, title 0x%08X", option, FEHashUpper(title));
        return std::string(line);
    };
    const std::vector<std::string> expected = {
        focus(1, "MAIN_FREE_ROAM"), focus(2, "MAIN_QUICK_RACE"), focus(3, "MAIN_ONLINE"),
        focus(2, "MAIN_QUICK_RACE"), "MAIN MENU: accepted option 2",
    };
    ASSERT_GE(lines.size(), expected.size()) << recorded;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + (long)expected.size()), expected);
    int accepts = 0;
    for (const std::string &l : lines)
        accepts += l.find("accepted") != std::string::npos ? 1 : 0;
    EXPECT_EQ(accepts, 1) << "input stays off from the accept until the exit completes";

    // Played back with no script, the run reads every recorded value in step and its menu goes the
    // same way.
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string replayed =
        Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100", kRecordDevice}, "replay", &code);
    if (StoppedAtInstanceCheck(code, replayed)) GTEST_SKIP() << "another vexorun ran meanwhile";
    EXPECT_EQ(code, 0) << replayed;
    EXPECT_NE(replayed.find("joylog: playback in step"), std::string::npos) << replayed;
    EXPECT_EQ(replayed.find("departed"), std::string::npos) << replayed;
    EXPECT_EQ(MenuLines(replayed), lines);
}
} // namespace

// The race's transitions at moments of close traffic, end to end, on the game
// with a watcher between its frames (vexorun-transitionwatch) and the demo
// data: a boot race against five computer racers with the human's car left on
// the grid, spinning on the spot while the racers come round and shoot past
// it. When a racer is within 10 m, a drive-by woosh sounds and a skid plays,
// the watcher pauses the race; the script restarts it from the pause menu, and
// at the next such moment quits it to the front end, where past the splash Q
// and yes at the main menu end the run. The sounds of the race's cars let go of them as the cars go: the run
// ends by its script with exit code 0 (in the address-sanitizer build, with no
// use of freed memory).
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "base/core/tests/TextInOrder.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/RunEnd.h"
#include "tools/DemoFrontEndScript.h"
#include "tools/DemoShopScript.h"

namespace
{

const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=30000";

// The pause menu: resume, restart, the options, quit. A question comes with no focused.
const DemoScriptScreen kTransitions[] = {
    {"pause", {{60, DEMO_HAT_RIGHT, "restart"}, {120, kDemoPressAccept, "restart"}}},
    {"fe:UI_InGameDialog.fng", {{60, DEMO_HAT_LEFT, "yes"}, {120, kDemoPressAccept, "yes, restart the race"}}},
    {"pause",
     {{60, DEMO_HAT_RIGHT, "restart"},
      {90, DEMO_HAT_RIGHT, "the options"},
      {120, DEMO_HAT_RIGHT, "quit"},
      {180, kDemoPressAccept, "quit"}}},
    {"fe:UI_InGameDialog.fng", {{60, DEMO_HAT_LEFT, "yes"}, {120, kDemoPressAccept, "yes, back to the main menu"}}},
    {"splash", {{100, kDemoPressAccept, "past the splash"}}},
    {"menu", {{120, kDemoPressTypedQ, "Q asks to quit"}}},
    {"fe:GenericDialog_SMALL.fng", {{60, DEMO_HAT_LEFT, "yes"}, {120, kDemoPressAccept, "yes, quit: the run ends"}}},
};

TEST(TransitionRunTest, ARaceRestartedAndQuitAsRacersShootPastEndsByItsScript)
{
    ProgramRunner runner;
    ASSERT_TRUE(runner.Prepare("transitions"));
    std::string script = "# The pause menu's restart, then its quit, each at close traffic (the watcher pauses).\n";
    script += kDemoScriptDevices;
    AppendDemoScriptScreens(script, kTransitions, (int)std::size(kTransitions));
    const std::string path = runner.Base + "/transitions.inputscript";
    {
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(script.data(), 1, script.size(), f);
        std::fclose(f);
    }
    int code = -1;
    std::string out;
    ASSERT_TRUE(runner.RunProgramToEnd(VX_TRANSITIONWATCH_PATH,
                                       {"VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=5", kExitFrames,
                                        "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record", "VX_INPUT_SCRIPT=" + path},
                                       "transitions", &code, &out, 600000))
        << "the run did not end\n" << out;
    EXPECT_EQ(code, 0) << out;
    ExpectEndedByItsScript(out, kExitFrames);
    ExpectInOrder(out, {"TRANSITIONWATCH armed", "TRANSITIONWATCH close traffic", "PAUSE: menu",
                        "state GAMEFLOW_STATE_LOADING_TRACK", "TRANSITIONWATCH armed", "TRANSITIONWATCH close traffic",
                        "PAUSE: menu", "SIGNAL fe:UI_Main.fng", "SIGNAL fe:LS_Demo_Marketing.fng"});
    // The moments, for whoever runs the test.
    for (size_t at = out.find("TRANSITIONWATCH close traffic"); at != std::string::npos;
         at = out.find("TRANSITIONWATCH close traffic", at + 1))
        std::printf("%s\n", out.substr(at, out.find('\n', at) - at).c_str());
}

} // namespace

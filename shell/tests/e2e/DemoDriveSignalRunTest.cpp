// The demo drive tool asked to end by a termination signal or an interrupt in the middle of its
// drive: it leaves through the game's own exit (the window's close, the unload chain), writes the
// drive it has so far and ends with its own exit code (1, the laps not driven), not by the signal.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/Process.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/TwoGames.h"

namespace
{

TEST(DemoDriveSignalRunTest, ASignalInTheDriveEndsTheRunThroughTheGamesExitWithTheDriveWritten)
{
    struct Case
    {
        const char *Name;
        int Signal;
    };
    const Case cases[] = {{"terminate", SIGTERM}, {"interrupt", SIGINT}};
    for (const Case &c : cases)
    {
        ProgramRunner runner;
        ASSERT_TRUE(runner.Prepare("demodrivesignal")) << c.Name;
        const std::string out = runner.Base + "/drive.txt";
        const std::string script = runner.Base + "/drive.inputscript";
        const PlatformProcessId pid =
            ProgramRunner::StartProgram(VX_DEMODRIVE_PATH, runner.Base, runner.Data, {}, out, {}, {script});
        ASSERT_GT(pid, 0) << c.Name;
        if (!two_games::WaitFor(out, "vexorun-demodrive: the race started", 120000))
        {
            PlatformSignalProcess(pid, true);
            int ignored = 0;
            PlatformWaitProcess(pid, 5000, &ignored);
            FAIL() << c.Name << ": the race did not start\n" << ReadProgramOutput(out);
        }
        ASSERT_EQ(kill((pid_t)pid, c.Signal), 0) << c.Name;
        int code = -1;
        if (!PlatformWaitProcess(pid, 60000 * kSanitizerSlowdown, &code))
        {
            PlatformSignalProcess(pid, true);
            PlatformWaitProcess(pid, 5000, &code);
            FAIL() << c.Name << ": the run went on after the signal\n" << ReadProgramOutput(out);
        }
        const std::string text = ReadProgramOutput(out);
        EXPECT_EQ(code, 1) << c.Name << ": ended by its own exit, the laps not driven\n" << text;
        EXPECT_NE(text.find("GameFlowExitDemoMarketing"), std::string::npos) << c.Name << "\n" << text;
        EXPECT_NE(text.find("pad changes written to " + script), std::string::npos) << c.Name << "\n" << text;
        std::ifstream written(script);
        EXPECT_TRUE(written.good()) << c.Name;
    }
}

} // namespace

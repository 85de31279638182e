// Starts the built program in a generated demo data folder (its working
// directory): the whole data set runs to the front end and a clean exit; a
// missing global bundle or a corrupt front-end bundle ends the run with a
// message naming the file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Process.h"
#include "shell/InstanceCheck.h"
#include "shell/tests/ProgramRunner.h"
#include "tools/DemoData.h"

namespace
{
struct RunResult
{
    bool ended = false;
    int code = -1;
    std::string output;  // standard output and error
};

std::string ReadText(const std::string &path) { return ReadProgramOutput(path); }

class FrontEndLoadingRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Another copy of the program (someone else's run) would make this one refuse to start.
        if (CountProcessesNamed("vexorun") > 0) GTEST_SKIP() << "another vexorun is running";
        ASSERT_TRUE(Runner.Prepare("felrun"));
    }

    // Runs the program from the data folder, with its settings kept in the
    // temporary folder; its error output joins its standard output.
    RunResult Run()
    {
        const std::string out = Runner.Base + "/output.txt";
        RunResult result;
        PlatformProcessId pid = Runner.Start({"VX_EXIT_AFTER_FRAMES=30", "VX_VIRTUAL_CLOCK=100"}, out);
        if (pid <= 0) return result;
        result.ended = PlatformWaitProcess(pid, 60000, &result.code);
        if (!result.ended)
        {
            PlatformSignalProcess(pid, true);
            int ignored = 0;
            PlatformWaitProcess(pid, 2000, &ignored);
        }
        result.output = ReadText(out);
        return result;
    }

    std::string Path(const char *name) { return GetDemoDataPath(Runner.Data.c_str(), name); }

    ProgramRunner Runner;
};

// Each text must follow the one before it in the output.
void ExpectInOrder(const std::string &text, const std::vector<const char *> &expected)
{
    size_t at = 0;
    for (const char *e : expected)
    {
        size_t found = text.find(e, at);
        EXPECT_NE(found, std::string::npos) << "missing in order: " << e << "\n" << text;
        if (found != std::string::npos) at = found;
    }
}

TEST_F(FrontEndLoadingRunTest, DemoDataRunsToTheFrontEndAndExitsCleanly)
{
    const RunResult run = Run();
    ASSERT_TRUE(run.ended) << run.output;
    if (StoppedAtInstanceCheck(run.code, run.output)) GTEST_SKIP() << "another vexorun ran meanwhile";
    EXPECT_EQ(run.code, 0) << run.output;
    ExpectInOrder(run.output, {
                                  "Loaded: GLOBAL\\GLOBALA.BUN",
                                  "Loaded: GLOBAL\\GLOBALB.LZC",
                                  "GameFlow: step LoadingFrontEnd",
                                  "Loaded: FRONTEND\\FRONTB.LZC",
                                  "Loaded: FRONTEND\\PLATFORMS\\SHOWROOM.BIN",
                                  "state GAMEFLOW_STATE_IN_FRONTEND",
                                  "state GAMEFLOW_STATE_UNLOADING_FRONTEND",
                                  "step GameFlowExitDemoMarketing",
                              });
    EXPECT_EQ(run.output.find("cannot load"), std::string::npos) << run.output;
}

TEST_F(FrontEndLoadingRunTest, MissingGlobalBundleEndsStartUpWithItsName)
{
    ASSERT_TRUE(PlatformFileDelete(Path("GLOBAL\\GLOBALA.BUN").c_str()));
    const RunResult run = Run();
    ASSERT_TRUE(run.ended) << run.output;
    if (StoppedAtInstanceCheck(run.code, run.output)) GTEST_SKIP() << "another vexorun ran meanwhile";
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("cannot load \"GLOBAL\\GLOBALA.BUN\": the file is missing"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("GameFlow: step"), std::string::npos) << run.output;
}

TEST_F(FrontEndLoadingRunTest, CorruptFrontEndBundleEndsTheRunWithItsName)
{
    const std::string path = Path("FRONTEND\\FRONTB.LZC");
    std::string bytes = ReadText(path);
    ASSERT_GT(bytes.size(), 100u);
    for (size_t i = 16; i < bytes.size(); i++) bytes[i] = (char)~bytes[i];
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    const RunResult run = Run();
    ASSERT_TRUE(run.ended) << run.output;
    if (StoppedAtInstanceCheck(run.code, run.output)) GTEST_SKIP() << "another vexorun ran meanwhile";
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("cannot load \"FRONTEND\\FRONTB.LZC\": the file is corrupt"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("GAMEFLOW_STATE_IN_FRONTEND"), std::string::npos) << run.output;
}
}  // namespace

// Starts the built program in a generated demo data folder (its working
// directory): the whole data set runs to the front end and a clean exit, also
// from a folder whose path is over 1,000 characters long; a missing global
// bundle, a corrupt front-end bundle or a global bundle with a chunk no loader
// takes ends the run with a message naming the file; a FIFO in place of a data
// file is refused without holding the run up, which still ends on SIGTERM.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/core/tests/TextInOrder.h"
#include "platform/Files.h"
#include "platform/Process.h"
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

    // Overwrites the first bytes of a data file.
    void Patch(const char *name, const void *bytes, size_t count)
    {
        FILE *f = std::fopen(Path(name).c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes, 1, count, f), count);
        std::fclose(f);
    }

    ProgramRunner Runner;
};

TEST_F(FrontEndLoadingRunTest, DemoDataRunsToTheFrontEndAndExitsCleanly)
{
    const RunResult run = Run();
    ASSERT_TRUE(run.ended) << run.output;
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
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("cannot load \"FRONTEND\\FRONTB.LZC\": the file is corrupt"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("GAMEFLOW_STATE_IN_FRONTEND"), std::string::npos) << run.output;
}
TEST_F(FrontEndLoadingRunTest, ChunkNoLoaderTakesEndsTheRunWithTheFileAndTheChunk)
{
    const uint8_t unknown[4] = {0x00, 0x00, 0x99, 0x00};
    Patch("GLOBAL\\GLOBALA.BUN", unknown, sizeof(unknown));
    const RunResult run = Run();
    ASSERT_TRUE(run.ended) << run.output;
    // Ended as for a missing file: a message and exit code 1, no signal.
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("refused GLOBAL\\GLOBALA.BUN: no loader takes BCHUNK_0x00990000"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("cannot run without \"GLOBAL\\GLOBALA.BUN\""), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("bBreak"), std::string::npos) << run.output;
}

TEST(FrontEndLoadingLongPathTest, DataFolderWithALongPathRunsToTheFrontEnd)
{
    std::string folder = "data";
    while (folder.size() < 1100) folder += "/" + std::string(100, char('a' + folder.size() % 26));
    ProgramRunner runner;
    ASSERT_TRUE(runner.Prepare("longpath", folder));
    ASSERT_GT(runner.Data.size(), 1000u);
    const std::string out = runner.Base + "/output.txt";
    PlatformProcessId pid = runner.Start({"VX_EXIT_AFTER_FRAMES=30", "VX_VIRTUAL_CLOCK=100"}, out);
    ASSERT_GT(pid, 0);
    int code = -1;
    const bool ended = PlatformWaitProcess(pid, 60000, &code);
    if (!ended) PlatformSignalProcess(pid, true);
    const std::string output = ReadText(out);
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("state GAMEFLOW_STATE_IN_FRONTEND"), std::string::npos) << output;
    EXPECT_EQ(output.find("cannot load"), std::string::npos) << output;
}

TEST_F(FrontEndLoadingRunTest, FifoInTheDataFolderIsRefusedAndSigtermEndsTheRun)
{
    const std::string fifo = Path("CARS\\PLATES\\GEOMETRY.BIN");
    ASSERT_TRUE(PlatformFileDelete(fifo.c_str()));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // No scripted close: the run goes on until it is asked to end.
    const std::string out = Runner.Base + "/output.txt";
    PlatformProcessId pid = Runner.Start({"VX_VIRTUAL_CLOCK=100"}, out);
    ASSERT_GT(pid, 0);
    // The bound only keeps a run that never gets there from hanging the test.
    int code = -1;
    bool ended = false;
    const auto start = std::chrono::steady_clock::now();
    while (ReadText(out).find("state GAMEFLOW_STATE_IN_FRONTEND") == std::string::npos)
    {
        if ((ended = PlatformWaitProcess(pid, 5, &code))) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) break;
    }
    if (!ended)
    {
        PlatformSignalProcess(pid, false);
        ended = PlatformWaitProcess(pid, 60000, &code);
        if (!ended) PlatformSignalProcess(pid, true);
    }
    const std::string output = ReadText(out);
    ASSERT_TRUE(ended) << "the run did not end on SIGTERM\n" << output;
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("cannot load \"CARS\\PLATES\\GEOMETRY.BIN\": it is not a regular file"), std::string::npos)
        << output;
    EXPECT_NE(output.find("state GAMEFLOW_STATE_IN_FRONTEND"), std::string::npos) << output;
}
}  // namespace

// Starts the built program from a demo data folder: a scripted headless run,
// and two copies at once.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Process.h"
#include "shell/tests/ProgramRunner.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Waits up to timeout for the process; true with its exit code when it ended.
bool WaitForExit(PlatformProcessId pid, std::chrono::milliseconds timeout, int *exitCode)
{
    return PlatformWaitProcess(pid, (int32_t)timeout.count(), exitCode);
}

void Kill(PlatformProcessId pid)
{
    int code = 0;
    PlatformSignalProcess(pid, true);
    WaitForExit(pid, std::chrono::milliseconds(2000), &code);
}

std::string ReadFile(const std::string &path) { return ReadProgramOutput(path); }

// Waits until the program's output holds the text (polling its file) or the
// program has ended (*ended set, with its exit code); the bound only keeps a
// program that never gets there from hanging the test.
bool WaitForOutput(PlatformProcessId pid, const std::string &path, const char *text, bool *ended, int *exitCode)
{
    const auto start = Clock::now();
    *ended = false;
    while (ReadFile(path).find(text) == std::string::npos)
    {
        if (PlatformWaitProcess(pid, 0, exitCode))
        {
            *ended = true;
            return ReadFile(path).find(text) != std::string::npos;
        }
        if (Clock::now() - start > std::chrono::seconds(30)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class ProgramRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Another copy of the program (someone else's run) would change what these runs see.
        ASSERT_TRUE(Runner.Prepare("programrun"));
    }

    // The program's output file under the temporary folder.
    std::string TempPath(const char *tag) const { return Runner.Base + "/" + tag + ".txt"; }
    PlatformProcessId StartProgram(const std::vector<std::string> &extraEnv, const std::string &outputPath) const
    {
        return Runner.Start(extraEnv, outputPath);
    }

    // Runs the program to its end (killed and failed past a minute); false when
    // it did not end. The output file is read into *text and removed.
    bool RunToEnd(const std::vector<std::string> &extraEnv, const char *tag, int *code, std::string *text) const
    {
        const std::string out = TempPath(tag);
        PlatformProcessId pid = StartProgram(extraEnv, out);
        if (pid <= 0)
        {
            ADD_FAILURE() << "the program did not start";
            return false;
        }
        *code = -1;
        if (!WaitForExit(pid, std::chrono::milliseconds(60000), code))
        {
            Kill(pid);
            ADD_FAILURE() << "the program did not end";
            return false;
        }
        *text = ReadFile(out);
        std::remove(out.c_str());
        return true;
    }

    ProgramRunner Runner;
};

TEST_F(ProgramRunTest, HeadlessRunWalksTheFrontEndAndExitsCleanly)
{
    int code = -1;
    std::string text;
    if (!RunToEnd({"VX_EXIT_AFTER_FRAMES=30", "VX_VIRTUAL_CLOCK=100"}, "run", &code, &text)) return;
    EXPECT_EQ(code, 0);
    const char *expected[] = {
        "step LoadingFrontEnd",       "state GAMEFLOW_STATE_LOADING_FRONTEND", "state GAMEFLOW_STATE_IN_FRONTEND",
        "step UnloadingFrontEnd",     "state GAMEFLOW_STATE_UNLOADING_FRONTEND", "step BeginGameFlowExitDemoDisc",
        "state GAMEFLOW_STATE_EXIT_DEMO_DISC", "step GameFlowExitDemoMarketing",
    };
    size_t at = 0;
    for (const char *e : expected)
    {
        size_t found = text.find(e, at);
        EXPECT_NE(found, std::string::npos) << "missing in order: " << e << "\n" << text;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(text.find("cannot load"), std::string::npos) << text;
}

// When no render device can be made, the run says why on the alert channel,
// closes the platform in order and ends with exit code 2.
TEST_F(ProgramRunTest, WithoutARenderDeviceTheRunSaysWhyAndStops)
{
    int code = -1;
    std::string text;
    if (!RunToEnd({"VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record", "VX_RENDER_RECORD=createfail=1,createfailcount=4"},
                  "nodevice", &code, &text))
        return;
    EXPECT_EQ(code, 2) << text;
    EXPECT_NE(text.find("vexorun: stopping: the render device could not be created"), std::string::npos) << text;
    EXPECT_EQ(text.find("Loading: GLOBAL"), std::string::npos) << "nothing is loaded without a device";
}

// A second copy is refused while the first holds its data folder or its save
// folder: it waits 1 s three times, says why on standard error and ends with
// exit code 3 without starting up; the first copy runs on. A copy with a data
// folder and a save folder of its own runs beside it.
TEST_F(ProgramRunTest, ASecondCopyIsRefusedOnlyOnTheFirstCopysDataOrSaveFolder)
{
    const std::string out1 = TempPath("first");
    PlatformProcessId first = StartProgram({"VX_VIRTUAL_CLOCK=100"}, out1);
    ASSERT_GT(first, 0);
    // The first copy holds its locks once it loads data.
    bool firstGone = false;
    int firstExit = -1;
    if (!WaitForOutput(first, out1, "Loading: GLOBAL", &firstGone, &firstExit))
    {
        if (!firstGone) Kill(first);
        FAIL() << "the first copy did not start loading\n" << ReadFile(out1);
    }

    // A second data folder beside the first, for the copies that do not share it.
    const std::string otherData = Runner.Base + "/otherdata";
    ASSERT_GT(WriteDemoData(otherData.c_str()), 0);
    ProgramRunner other;
    ASSERT_TRUE(other.Prepare("programrunother"));

    // The program copied under another file name: a copy is known by the folders it uses, not by its name.
    const std::string renamed = other.Base + "/racer-two";
    std::filesystem::copy_file(VX_PROGRAM_PATH, renamed);

    struct Case
    {
        const char *name;
        std::string program;
        std::string base;  // XDG_DATA_HOME is base/home: the save folder
        std::string data;  // the working directory: the data folder
        const char *reason; // empty when the copy runs
    };
    const Case cases[] = {
        {"same data and save folder", VX_PROGRAM_PATH, Runner.Base, Runner.Data,
         "another copy is running in the data folder "},
        {"own data folder, same save folder", VX_PROGRAM_PATH, Runner.Base, otherData,
         "another copy is using the save folder "},
        {"another file name, same data folder, own save folder", renamed, other.Base, Runner.Data,
         "another copy is running in the data folder "},
        {"own data and save folders", VX_PROGRAM_PATH, other.Base, other.Data, ""},
    };
    for (const Case &c : cases)
    {
        const std::string out = TempPath("second");
        const auto start = Clock::now();
        PlatformProcessId second = ProgramRunner::StartProgram(c.program, c.base, c.data,
                                                               {"VX_VIRTUAL_CLOCK=100", "VX_EXIT_AFTER_FRAMES=20"}, out);
        ASSERT_GT(second, 0);
        int code = -1;
        const bool ended = WaitForExit(second, std::chrono::milliseconds(120000), &code);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!ended) Kill(second);
        const std::string text = ReadFile(out);
        EXPECT_TRUE(ended) << c.name << "\n" << text;
        if (c.reason[0] != '\0')
        {
            EXPECT_EQ(code, 3) << c.name << "\n" << text;
            EXPECT_GE(seconds, 3.0) << c.name;  // three waits of 1 s, however busy the machine
            EXPECT_EQ(text.rfind(std::string("vexorun: ") + c.reason, 0), 0u) << c.name << "\n" << text;
            EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line only: " << c.name << "\n" << text;
            EXPECT_EQ(text.find(".exe"), std::string::npos) << "the program is vexorun: " << c.name << "\n" << text;
            EXPECT_EQ(text.find("GameFlow"), std::string::npos) << "the refused copy started up: " << c.name;
        }
        else
        {
            EXPECT_EQ(code, 0) << c.name << "\n" << text;
            EXPECT_NE(text.find("GameFlowExitDemoMarketing"), std::string::npos) << c.name << "\n" << text;
        }
        std::remove(out.c_str());
    }

    int firstCode = -1;
    ASSERT_FALSE(WaitForExit(first, std::chrono::milliseconds(0), &firstCode)) << "the first copy ended\n"
                                                                                  << ReadFile(out1);
    // A termination signal closes the window: the first copy leaves through the unload chain.
    PlatformSignalProcess(first, false);
    if (!WaitForExit(first, std::chrono::milliseconds(60000), &firstCode))
    {
        Kill(first);
        ADD_FAILURE() << "the first copy did not end on SIGTERM";
    }
    EXPECT_EQ(firstCode, 0);
    EXPECT_NE(ReadFile(out1).find("GameFlowExitDemoMarketing"), std::string::npos);
    std::remove(out1.c_str());
}
// A copy of another user runs beside the first copy in the same data folder: each user's lock on
// the data folder lives in that user's own runtime folder, and each keeps its saves in a folder of
// its own. The other user is "nobody", whom only the superuser can start a copy as.
TEST_F(ProgramRunTest, ACopyOfAnotherUserRunsInTheSameDataFolder)
{
    if (geteuid() != 0) GTEST_SKIP() << "starting a copy as another user needs the superuser";
    const char *setpriv = "/usr/bin/setpriv";
    if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to start a copy as another user";
    const std::string out1 = TempPath("first");
    PlatformProcessId first = StartProgram({"VX_VIRTUAL_CLOCK=100"}, out1);
    ASSERT_GT(first, 0);
    bool firstGone = false;
    int firstExit = -1;
    if (!WaitForOutput(first, out1, "Loading: GLOBAL", &firstGone, &firstExit))
    {
        if (!firstGone) Kill(first);
        FAIL() << "the first copy did not start loading\n" << ReadFile(out1);
    }

    // The other user reads the data folder and keeps its settings and saves under a folder it owns.
    const uid_t kNobody = 65534;
    ASSERT_EQ(chmod(Runner.Base.c_str(), 0755), 0);
    const std::string other = Runner.Base + "/nobody";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    ASSERT_EQ(chown(other.c_str(), kNobody, kNobody), 0);
    const std::string out = TempPath("nobody");
    const std::string uid = std::to_string(kNobody);
    PlatformProcessId second = ProgramRunner::StartProgram(
        VX_PROGRAM_PATH, other, Runner.Data, {"VX_VIRTUAL_CLOCK=100", "VX_EXIT_AFTER_FRAMES=20"}, out,
        {setpriv, "--reuid=" + uid, "--regid=" + uid, "--clear-groups"});
    ASSERT_GT(second, 0);
    int code = -1;
    const bool ended = WaitForExit(second, std::chrono::milliseconds(120000), &code);
    if (!ended) Kill(second);
    const std::string text = ReadFile(out);
    EXPECT_TRUE(ended) << text;
    EXPECT_EQ(code, 0) << text;
    EXPECT_NE(text.find("GameFlowExitDemoMarketing"), std::string::npos) << text;
    EXPECT_EQ(text.find("another copy"), std::string::npos) << text;

    int firstCode = -1;
    ASSERT_FALSE(WaitForExit(first, std::chrono::milliseconds(0), &firstCode)) << ReadFile(out1);
    PlatformSignalProcess(first, false);
    if (!WaitForExit(first, std::chrono::milliseconds(60000), &firstCode)) Kill(first);
    EXPECT_EQ(firstCode, 0);
}
}  // namespace

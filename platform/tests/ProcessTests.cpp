/*
 * Runs the process functions against real children: StartShell launches /bin/sh with a script, and
 * the tests then wait with a deadline, signal the child or read back the file it wrote. The wait
 * both delivers the exit code and reaps the child, so a started child has to be waited for and its
 * id is of no use afterwards. Name comparison, the process list and the refusal of bad ids need no
 * child at all.
 */
#include <gtest/gtest.h>

#include "platform/Process.h"

#include <cstdio>
#include <string>

namespace
{
TEST(ProcessTest, ProgramNamesCompareWithoutCaseAndExe)
{
    struct Case
    {
        const char *a;
        const char *b;
        bool same;
    };
    // The ending counts as a whole: "vexorun.ex" stays different from "vexorun", while ".exe" and
    // ".EXE" are both ignored. An empty name does not match a real one.
    const Case cases[] = {
        {"vexorun", "vexorun.exe", true},   {"VEXORUN.EXE", "vexorun", true}, {"VexoRun", "vexorun", true},
        {"vexorun.EXE", "vexorun.exe", true}, {"vexorun2", "vexorun.exe", false}, {"vexoru", "vexorun", false},
        {".exe", ".exe", true},              {"vexorun.ex", "vexorun", false}, {"", "vexorun", false},
    };
    for (const Case &c : cases) EXPECT_EQ(PlatformIsSameProgramName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_FALSE(PlatformIsSameProgramName(nullptr, "vexorun"));
}

// Callback for the enumeration; user has to be the address of an int, which is raised by one for a
// matching name.
void Collect(const char *name, void *user)
{
    int *found = (int *)user;
    if (PlatformIsSameProgramName(name, "platform_tests")) (*found)++;
}

TEST(ProcessTest, ProcessListHoldsThisProgram)
{
    int found = 0;
    ASSERT_TRUE(PlatformEnumerateProcesses(Collect, &found));
    // At least one and not exactly one, since a second run of the same program may be in the list.
    EXPECT_GE(found, 1);
}
// Starts "/bin/sh -c script"; the test fails when it cannot start.
PlatformProcessId StartShell(const char *script, const char *outputPath = nullptr, char *const *env = nullptr,
                             const char *workingDirectory = nullptr)
{
    char sh[] = "/bin/sh";
    char dashC[] = "-c";
    // The argument list takes writable characters, so the script is copied into a string that
    // lives until the start has returned.
    std::string text = script;
    char *argv[] = {sh, dashC, text.data(), nullptr};
    PlatformProcessId pid = 0;
    // A fatal assertion cannot be used in a function that returns a value, so the id goes back
    // even after a failed start and the caller has to test it.
    EXPECT_TRUE(PlatformSpawnProcess("/bin/sh", argv, env, outputPath, workingDirectory, &pid)) << script;
    return pid;
}

// A file that cannot be opened gives an empty string, which then fails the caller's comparison.
std::string ReadWhole(const std::string &path)
{
    std::string text;
    if (FILE *f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

TEST(ProcessTest, ChildExitCodesAndSignalsAreReported)
{
    struct Case
    {
        const char *script;
        int code;
    };
    // The third script makes the shell kill itself; death by signal 9 is reported as 128 + 9 =
    // 137.
    const Case cases[] = {{"exit 0", 0}, {"exit 7", 7}, {"kill -9 $$", 128 + 9}};
    for (const Case &c : cases)
    {
        PlatformProcessId pid = StartShell(c.script);
        ASSERT_GT(pid, 0);
        int code = -1;
        ASSERT_TRUE(PlatformWaitProcess(pid, 5000, &code)) << c.script;
        EXPECT_EQ(code, c.code) << c.script;
        // Reaped: a second wait finds no such child.
        EXPECT_FALSE(PlatformWaitProcess(pid, 0, &code));
    }
}

TEST(ProcessTest, OutputFileAndEnvironmentReachTheChild)
{
    const std::string out = "/tmp/platform_process_test_" + std::to_string(PlatformCurrentProcessId()) + ".txt";
    char entry[] = "VX_PROCESS_TEST=seen";
    char *env[] = {entry, nullptr};
    PlatformProcessId pid = StartShell("echo \"$VX_PROCESS_TEST\"; echo err >&2; pwd", out.c_str(), env, "/tmp");
    int code = -1;
    ASSERT_TRUE(PlatformWaitProcess(pid, 5000, &code));
    EXPECT_EQ(code, 0);
    // Standard output and error both reach the file; the child runs in the folder asked for.
    EXPECT_EQ(ReadWhole(out), "seen\nerr\n/tmp\n");
    std::remove(out.c_str());

    int count = 0;
    for (char *const *e = PlatformProcessEnvironment(); *e != nullptr; e++) count++;
    EXPECT_GT(count, 0);
}

TEST(ProcessTest, RunningChildTimesOutThenEndsOnRequestOrKill)
{
    for (bool force : {false, true})
    {
        // exec puts sleep in the shell's place, so the signal hits the sleeper itself under the id
        // that is waited for.
        PlatformProcessId pid = StartShell("exec sleep 30");
        ASSERT_GT(pid, 0);
        int code = -1;
        EXPECT_FALSE(PlatformWaitProcess(pid, 0, &code));
        EXPECT_FALSE(PlatformWaitProcess(pid, 30, &code));
        ASSERT_TRUE(PlatformSignalProcess(pid, force));
        ASSERT_TRUE(PlatformWaitProcess(pid, 5000, &code));
        // The polite request is signal 15 and gives 143, the forced one is signal 9 and gives 137.
        EXPECT_EQ(code, 128 + (force ? 9 : 15));
    }
}

TEST(ProcessTest, BadStartsAndIdsAreRefused)
{
    char missing[] = "/nonexistent/vx-program";
    char *argv[] = {missing, nullptr};
    // A value no refusal would return, so that the -1 below proves the failed start wrote it.
    PlatformProcessId pid = 123;
    EXPECT_FALSE(PlatformSpawnProcess(missing, argv, nullptr, nullptr, nullptr, &pid));
    EXPECT_EQ(pid, -1);
    EXPECT_FALSE(PlatformSpawnProcess(nullptr, argv, nullptr, nullptr, nullptr, &pid));
    // A folder that does not exist is no place to start in.
    char sh[] = "/bin/sh";
    char *shArgv[] = {sh, nullptr};
    EXPECT_FALSE(PlatformSpawnProcess(sh, shArgv, nullptr, nullptr, "/nonexistent/vx-folder", &pid));
    EXPECT_EQ(pid, -1);
    // Ids that would name process groups are never signalled.
    EXPECT_FALSE(PlatformSignalProcess(0, false));
    // For kill(), 0 is the caller's own group and -1 everything it may signal, so passing these on
    // would hit the test run too.
    EXPECT_FALSE(PlatformSignalProcess(-1, true));
    int code = -1;
    EXPECT_FALSE(PlatformWaitProcess(0, 0, &code));
    // Not a child of this process.
    EXPECT_FALSE(PlatformWaitProcess(1, 0, &code));
}
}  // namespace

// The joylog end to end, on the built program and the demo data: a boot from
// the demo's start-up log to the race, and a recorded run played back from
// its start-up block.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "shell/tests/e2e/JoylogRecords.h"
#include "shell/tests/e2e/ProgramRunTest.h"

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

class ReplayRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override
    {
        PrepareRun("replayrun");
        if (IsSkipped() || HasFatalFailure()) return;
        ScriptPath = Runner.Base + "/input.txt";
        FILE *f = std::fopen(ScriptPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(kInputScript, 1, sizeof(kInputScript) - 1, f);
        std::fclose(f);
    }

    std::string ScriptPath;
};

// Waits until the output holds the text or the program ends; the bound only
// keeps a program that never gets there from hanging the test.
bool WaitForText(PlatformProcessId pid, const std::string &path, const char *text, int *code, bool *ended)
{
    *ended = false;
    for (int i = 0; i < 24000; i++)
    {
        if (ReadText(path).find(text) != std::string::npos) return true;
        if (PlatformWaitProcess(pid, 10, code))
        {
            *ended = true;
            return ReadText(path).find(text) != std::string::npos;
        }
    }
    return false;
}

TEST_F(ReplayRunTest, TheDemoLogBootsPastTheFrontEndAndPlaybackEndsWithTheLog)
{
    namespace fs = std::filesystem;
    fs::copy_file(Data("BootToRace.jlg"), Data("ReplayJoylog.jlg"));
    const std::string out = Runner.Base + "/boot.txt";
    const PlatformProcessId pid =
        Runner.Start({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + ScriptPath}, out);
    ASSERT_GT(pid, 0);
    int code = -1;
    bool ended = false;
    // The run is stopped once it loads the region: the race itself is the demo
    // race test's (DemoRaceRunTest.cpp).
    const bool racing = WaitForText(pid, out, "state GAMEFLOW_STATE_LOADING_REGION", &code, &ended);
    if (!ended)
    {
        PlatformSignalProcess(pid, true);
        PlatformWaitProcess(pid, 2000, &code);
    }
    const std::string boot = ReadText(out);
    EXPECT_TRUE(racing) << boot;
    const size_t report = boot.find("joylog: playback in step");
    EXPECT_NE(report, std::string::npos) << boot;
    EXPECT_NE(boot.find("to the end of the log"), std::string::npos) << boot;
    EXPECT_LT(report, boot.find("state GAMEFLOW_STATE_LOADING_REGION")) << "playback ended with the start-up block";
    EXPECT_EQ(boot.find("state GAMEFLOW_STATE_IN_FRONTEND"), std::string::npos) << "the front end is skipped";
    EXPECT_FALSE(fs::exists(Data("CaptureJoylog.jlg"))) << "a played-back run records nothing";
}

TEST_F(ReplayRunTest, ARecordedFrontEndRunPlaysBackInStepToItsLastFrame)
{
    namespace fs = std::filesystem;
    int code = -1;
    const std::string recorded = Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + ScriptPath}, "record", &code);
    EXPECT_EQ(code, 0) << recorded;
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    const std::string log = ReadText(Data("CaptureJoylog.jlg"));
    // The start-up block: the build identification's length on CONFIG, its characters, ...
    ASSERT_GT(log.size(), 200u);
    ASSERT_EQ((uint8_t)log[0], 0x21);
    const size_t length = (uint8_t)log[1] | (size_t)(uint8_t)log[2] << 8;
    size_t at = 3 + 2 * length;
    // ... the 22 settings, the marker and the clock (the virtual clock's step
    // of 100 us in nanoseconds), 32 bits each, then the seed on RANDOM.
    for (int i = 0; i < 24; i++, at += 5) ASSERT_EQ((uint8_t)log[at], 0x41) << i;
    EXPECT_EQ(log.substr(at - 9, 4), std::string("\x11\x11\x34\x12", 4));
    EXPECT_EQ(log.substr(at - 4, 4), std::string("\xA0\x86\x01\x00", 4));
    EXPECT_EQ((uint8_t)log[at], 0x4A);
    const LogCounts counts = CountLogValues(log);
    EXPECT_GE(counts.TimeSteps, 400) << "a time step for every frame";
    // The front end loads its bundles meanwhile: their completions are in the log.
    EXPECT_NE(log.find('\x16'), std::string::npos) << "queued-read statuses";

    // Played back with no script: every recorded value is read in step, to
    // the log's last record, and the run prints what the recorded one printed.
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string replayed = Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100"}, "replay", &code);
    EXPECT_EQ(code, 0) << replayed;
    const std::string report = "joylog: playback in step: " + std::to_string(counts.Values) + " values, to the end of the log";
    EXPECT_NE(replayed.find(report), std::string::npos) << "expected \"" << report << "\"\n" << replayed;
    EXPECT_EQ(replayed.find("departed"), std::string::npos) << replayed;
    EXPECT_EQ(WithoutJoylogReport(replayed), WithoutJoylogReport(recorded));
    EXPECT_FALSE(fs::exists(Data("CaptureJoylog.jlg")));

    // Started on the real clock, the playback runs on the recording's virtual
    // clock and stays in step all the same.
    const std::string onRealClock = Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=0"}, "replay-real", &code);
    EXPECT_EQ(code, 0) << onRealClock;
    EXPECT_NE(onRealClock.find(report), std::string::npos) << "expected \"" << report << "\"\n" << onRealClock;
    EXPECT_EQ(WithoutJoylogReport(onRealClock), WithoutJoylogReport(recorded));
}

// A log the program cannot play back is reported for what it is: an empty
// log as empty, a damaged one with the offset of its damage.
TEST_F(ReplayRunTest, AnEmptyAndADamagedLogAreReportedAsSuch)
{
    namespace fs = std::filesystem;
    int code = -1;
    std::FILE *f = std::fopen(Data("ReplayJoylog.jlg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string empty = Run({"VX_JOYLOG=1", "VX_EXIT_AFTER_FRAMES=30", "VX_VIRTUAL_CLOCK=100"}, "empty", &code);
    EXPECT_EQ(code, 0) << empty;
    EXPECT_NE(empty.find("joylog: the log is empty: nothing was played back"), std::string::npos) << empty;
    EXPECT_EQ(empty.find("departed"), std::string::npos) << empty;

    // The demo log with its fifth setting's record claiming five bytes.
    std::string log = ReadText(Data("BootToRace.jlg"));
    ASSERT_GT(log.size(), 40u);
    const size_t length = (uint8_t)log[1] | (size_t)(uint8_t)log[2] << 8;
    const size_t damage = 3 + 2 * length + 4 * 5;
    ASSERT_EQ((uint8_t)log[damage], 0x41);
    log[damage] = 0x51;
    f = std::fopen(Data("ReplayJoylog.jlg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(log.data(), 1, log.size(), f);
    std::fclose(f);
    const std::string damaged = Run({"VX_JOYLOG=1", "VX_EXIT_AFTER_FRAMES=30", "VX_VIRTUAL_CLOCK=100"}, "damaged", &code);
    EXPECT_EQ(code, 0) << damaged;
    const std::string report = "joylog: playback stopped after " + std::to_string(1 + length + 4) +
                               " values: the log is damaged at byte " + std::to_string(damage);
    EXPECT_NE(damaged.find(report), std::string::npos) << "expected \"" << report << "\"\n" << damaged;
    EXPECT_EQ(damaged.find("in step"), std::string::npos) << damaged;
    EXPECT_FALSE(fs::exists(Data("CaptureJoylog.jlg"))) << "a log that was there is not recorded over";
}
// A recording cut short at a random moment of the race, by a termination
// signal (the log ends with the frame the signal closed the run in, as a
// window's close does) or by a kill (the log holds every whole frame run
// before it), plays back in step to its cut and says at which frame its log
// ended; the run goes on live and ends by its frame limit, a short time after
// the cut, as any run does.
TEST_F(ReplayRunTest, ARecordingCutByASignalPlaysBackToItsCutAndEndsByItsFrameLimit)
{
    namespace fs = std::filesystem;
    std::random_device random;
    for (const bool kill : {false, true})
    {
        SCOPED_TRACE(kill ? "killed" : "terminated");
        fs::remove(Data("ReplayJoylog.jlg"));
        const std::string recordOut = Runner.Base + "/cut-record.txt";
        const PlatformProcessId pid = Runner.Start(
            {"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record"}, recordOut);
        ASSERT_GT(pid, 0);
        int code = -1;
        bool ended = false;
        const bool racing = WaitForText(pid, recordOut, "state GAMEFLOW_STATE_RACING", &code, &ended);
        ASSERT_TRUE(racing && !ended) << ReadText(recordOut);
        // The cut comes after the first hundred frames of the log, however slow the machine.
        for (int waited = 0; waited < 600 && CountLogValues(ReadText(Data("CaptureJoylog.jlg"))).TimeSteps <= 100;
             waited++)
            PlatformWaitProcess(pid, 100, &code);
        const int delayMs = (int)(random() % 2000u);
        PlatformWaitProcess(pid, delayMs, &code);
        ASSERT_TRUE(PlatformSignalProcess(pid, kill));
        ASSERT_TRUE(PlatformWaitProcess(pid, 60000, &code)) << "the recording did not end";
        const std::string log = ReadText(Data("CaptureJoylog.jlg"));
        const LogCounts counts = CountLogValues(log);
        ASSERT_GT(counts.TimeSteps, 100) << "cut " << delayMs << " ms into the race\n" << ReadText(recordOut);
        fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));

        // Played back to a frame limit a little past the cut.
        const int exitFrames = counts.TimeSteps + 60;
        const std::string playOut = Runner.Base + "/cut-play.txt";
        const PlatformProcessId player =
            Runner.Start({"VX_JOYLOG=1", "VX_EXIT_AFTER_FRAMES=" + std::to_string(exitFrames),
                          "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record"},
                         playOut);
        ASSERT_GT(player, 0);
        const bool reported = WaitForText(player, playOut, "joylog: playback ", &code, &ended);
        const auto cut = std::chrono::steady_clock::now();
        if (!ended) ended = PlatformWaitProcess(player, 10000, &code);
        const double afterCut = std::chrono::duration<double>(std::chrono::steady_clock::now() - cut).count();
        if (!ended)
        {
            PlatformSignalProcess(player, true);
            PlatformWaitProcess(player, 2000, &code);
        }
        const std::string played = ReadText(playOut);
        ASSERT_TRUE(reported) << played;
        EXPECT_TRUE(ended) << "the run did not end within 10 s of leaving its log\n" << played;
        EXPECT_EQ(code, 0) << played;
        EXPECT_LT(afterCut, 10.0) << played;
        EXPECT_NE(played.find("GameFlowExitDemoMarketing"), std::string::npos) << played;

        // Where playback stopped following the log.
        const size_t line = played.find("joylog: playback ");
        const std::string report = played.substr(line, played.find('\n', line) - line);
        EXPECT_EQ(report.rfind("joylog: playback in step: " + std::to_string(counts.Values) +
                                   " values, to the end of the log, at frame ",
                               0),
                  0u)
            << played;
        const size_t at = report.find(", at frame ");
        ASSERT_NE(at, std::string::npos) << report;
        const int frame = std::atoi(report.c_str() + at + 11);
        // Either log ends with its last whole frame.
        EXPECT_EQ(frame, counts.TimeSteps - 1) << report;
        EXPECT_GT(frame, 100) << report;
        EXPECT_EQ(played.find("joylog: playback ", line + 1), std::string::npos) << "one report";
    }
}
}  // namespace

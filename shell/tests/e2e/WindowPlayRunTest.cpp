// A person playing in the game's window (labels e2e and gl): the game runs in
// a window on a virtual X display (Xvfb), booted to a race of its own on the
// real clock, with no input script; an X client (xdotool) holds keys in the
// window, or an SDL virtual game controller moves, and the car answers: its
// speed on the HUD trace passes 50 km/h within 5 s of the throttle, and the
// steering turns it one way and then the other. The keyboard's run is
// recorded on the joylog, and its recording plays back in step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RaceLines.h"
#include "shell/tests/e2e/XServer.h"

namespace
{

using Clock = std::chrono::steady_clock;

// What the watcher said of the human car at a point of the race.
struct CarLine
{
    size_t At;       // where in the output
    float Seconds;   // race seconds
    float Kmh;
    int Heading;     // degrees, 0..359
};

std::vector<CarLine> CarLines(const std::string &out)
{
    std::vector<CarLine> lines;
    const std::string key = "PLAYWATCH car ";
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1))
    {
        CarLine c;
        c.At = at;
        if (std::sscanf(out.c_str() + at + key.size(), "%f %f %d", &c.Seconds, &c.Kmh, &c.Heading) == 3)
            lines.push_back(c);
    }
    return lines;
}

// The race seconds of the last car line before a point of the output; -1 when none.
float SecondsBefore(const std::vector<CarLine> &lines, size_t at)
{
    float seconds = -1.0f;
    for (const CarLine &c : lines)
        if (c.At < at) seconds = c.Seconds;
    return seconds;
}

// The heading of the last car line at or before a race second.
int HeadingAt(const std::vector<CarLine> &lines, float seconds)
{
    int heading = -1;
    for (const CarLine &c : lines)
        if (c.Seconds <= seconds) heading = c.Heading;
    return heading;
}

// A turn from one heading to another, -180..180 degrees.
int Turn(int from, int to)
{
    int d = (to - from) % 360;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Where the HUD trace first shows the speedometer above 50 km/h (in the units it shows: "MPH"
// or "KMH" as traced); npos when never.
size_t FirstFiftyOnTheHud(const std::string &out)
{
    const std::string unitsKey = "HUD 1: 3rdPersonSpeedUnits \"";
    const size_t units = out.find(unitsKey);
    const bool mph = units != std::string::npos && out.compare(units + unitsKey.size(), 3, "MPH") == 0;
    const float limit = mph ? 50.0f / 1.609344f : 50.0f;
    const std::string key = "HUD 1: 3rdPersonSpeed \"";
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1))
        if ((float)std::atoi(out.c_str() + at + key.size()) > limit) return at;
    return std::string::npos;
}

class WindowPlayRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override
    {
        PrepareRun("windowplay");
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(X.Start(Runner.Base, &why)) << why;
    }

    void TearDown() override
    {
        if (Pid > 0)
        {
            int code = -1;
            if (!PlatformWaitProcess(Pid, 0, &code))
            {
                PlatformSignalProcess(Pid, true);
                PlatformWaitProcess(Pid, 5000, &code);
            }
        }
    }

    // Starts the watched game in the window: a race of one, on the clock the program chooses, with
    // no frame limit short of the test's bounds.
    void StartGame(const std::vector<std::string> &extra)
    {
        std::vector<std::string> env = {"VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=0", "VX_AUDIO_DEVICE=headless",
                                        "VX_EXIT_AFTER_FRAMES=100000"};
        for (const std::string &e : extra) env.push_back(e);
        Output = Runner.Base + "/play.txt";
        Pid = ProgramRunner::StartProgram(VX_PLAYWATCH_PATH, Runner.Base, Runner.Data, env, Output);
        ASSERT_GT(Pid, 0);
    }

    std::string Out() const { return ReadProgramOutput(Output); }

    // Waits (bounded) until the output holds the text; false when the game ended or time ran out.
    bool WaitFor(const std::string &text, int boundMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
        while (Clock::now() < end)
        {
            if (Out().find(text) != std::string::npos) return true;
            int code = -1;
            if (PlatformWaitProcess(Pid, 0, &code))
            {
                Pid = -1;
                return Out().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The race seconds of the newest car line; -1 before the first.
    float RaceSeconds() const
    {
        const std::vector<CarLine> lines = CarLines(Out());
        return lines.empty() ? -1.0f : lines.back().Seconds;
    }

    // Waits (bounded by wall time) until the race has run the seconds given; its seconds then.
    float WaitRaceSeconds(float seconds, int boundMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
        float now = RaceSeconds();
        while (now < seconds && Clock::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            now = RaceSeconds();
        }
        return now;
    }

    // Asks the game to end (its window closes) and waits for it; its exit code.
    int EndGame()
    {
        int code = -1;
        PlatformSignalProcess(Pid, false);
        if (!PlatformWaitProcess(Pid, 120000, &code)) ADD_FAILURE() << "the game did not end when asked";
        Pid = -1;
        return code;
    }



    // The speed test and the steering test over a run's output: the speedometer on the HUD trace
    // passes 50 km/h within 5 s of the car starting to move, and steering right and then left turns
    // the car by 10 degrees or more each way, opposite ways.
    void ExpectDrivenAndSteered(const std::string &out, float rightFrom, float leftFrom, float straightFrom)
    {
        const std::vector<CarLine> lines = CarLines(out);
        ASSERT_FALSE(lines.empty()) << out;
        float moving = -1.0f;
        for (const CarLine &c : lines)
            if (moving < 0.0f && c.Kmh > 1.0f) moving = c.Seconds;
        ASSERT_GE(moving, 0.0f) << "the car never moved\n" << out;
        const size_t fifty = FirstFiftyOnTheHud(out);
        ASSERT_NE(fifty, std::string::npos) << "the HUD never showed 50 km/h\n" << out;
        EXPECT_LE(SecondsBefore(lines, fifty) - moving, 5.0f) << "moving from " << moving << " s\n" << out;

        const int right = Turn(HeadingAt(lines, rightFrom), HeadingAt(lines, leftFrom));
        const int left = Turn(HeadingAt(lines, leftFrom), HeadingAt(lines, straightFrom));
        EXPECT_GE(std::abs(right), 10) << "right from " << rightFrom << " s, left from " << leftFrom << " s\n" << out;
        EXPECT_GE(std::abs(left), 10) << out;
        EXPECT_LT((long)right * left, 0) << "the two steers turned the car the same way (" << right << ", " << left
                                         << ")\n"
                                         << out;
    }

    XServer X;
    PlatformProcessId Pid = -1;
    std::string Output;
};

// Keys held in the window by an X client drive the car; the run is recorded on the joylog up to
// the window's close, as a person's run is, and the recording plays back in step headless.
TEST_F(WindowPlayRunTest, KeysHeldInTheWindowDriveTheCarAndTheRecordingPlaysBack)
{
    StartGame({"VX_JOYLOG=1"});
    ASSERT_TRUE(WaitFor("PLAYWATCH go", 240000)) << Out();
    const std::string out0 = Out();
    EXPECT_NE(out0.find("in a window, on the real clock"), std::string::npos) << out0;

    std::string window;
    ASSERT_EQ(X.Xdo({"search", "--name", "Halvenmoor"}, &window), 0) << window;
    window = window.substr(0, window.find('\n'));
    ASSERT_EQ(X.Xdo({"windowfocus", "--sync", window}), 0);

    const float pressed = std::max(0.0f, RaceSeconds());
    ASSERT_EQ(X.Xdo({"keydown", "Up"}), 0);
    const float rightFrom = WaitRaceSeconds(pressed + 6.0f, 90000);
    ASSERT_EQ(X.Xdo({"keydown", "Right"}), 0);
    const float leftFrom = WaitRaceSeconds(rightFrom + 1.5f, 60000);
    ASSERT_EQ(X.Xdo({"keyup", "Right"}), 0);
    ASSERT_EQ(X.Xdo({"keydown", "Left"}), 0);
    const float straightFrom = WaitRaceSeconds(leftFrom + 1.5f, 60000);
    ASSERT_EQ(X.Xdo({"keyup", "Left"}), 0);
    ASSERT_EQ(X.Xdo({"keyup", "Up"}), 0);
    WaitRaceSeconds(straightFrom + 1.0f, 60000);
    const int code = EndGame();
    const std::string recorded = Out();
    EXPECT_EQ(code, 0) << recorded;
    ExpectDrivenAndSteered(recorded, rightFrom, leftFrom, straightFrom);

    // The recording plays back headless, on the clock it noted, every world hash matching, to the
    // end of the log; the replayed run then carries on live until its frames run out.
    const size_t frames = recorded.find("PLAYWATCH frames ");
    ASSERT_NE(frames, std::string::npos) << recorded;
    const int recordedFrames = std::atoi(recorded.c_str() + frames + 17);
    ASSERT_GT(recordedFrames, 0);
    ASSERT_TRUE(std::filesystem::exists(Data("CaptureJoylog.jlg")));
    unsetenv("DISPLAY");
    const std::string bound = "VX_EXIT_AFTER_FRAMES=" + std::to_string(recordedFrames + 100);
    ExpectPlaybackInStep("CaptureJoylog.jlg", bound.c_str(), 600000);
}

// An SDL game controller (a virtual one, attached before the game starts) drives the car: the
// right trigger is the throttle and the left stick steers.
TEST_F(WindowPlayRunTest, AnSdlGameControllerDrivesTheCar)
{
    StartGame({"PLAYWATCH_PAD=1"});
    ASSERT_TRUE(WaitFor("PLAYWATCH pad straight", 300000)) << Out();
    WaitRaceSeconds(9.0f, 60000);
    const int code = EndGame();
    const std::string out = Out();
    EXPECT_EQ(code, 0) << out;
    ASSERT_NE(out.find("PLAYWATCH pad attached"), std::string::npos) << out;
    const std::vector<CarLine> lines = CarLines(out);
    ExpectDrivenAndSteered(out, SecondsBefore(lines, out.find("PLAYWATCH pad right")),
                           SecondsBefore(lines, out.find("PLAYWATCH pad left")),
                           SecondsBefore(lines, out.find("PLAYWATCH pad straight")));
    // A bump asked of the pad's force-feedback channel runs both motors at full strength, and
    // they stop when it ends.
    const size_t bump = out.find("PLAYWATCH bump ");
    ASSERT_NE(bump, std::string::npos) << "no game pad channel\n" << out;
    const size_t full = out.find("PLAYWATCH rumble 65535 65535", bump);
    EXPECT_NE(full, std::string::npos) << out;
    EXPECT_NE(out.find("PLAYWATCH rumble 0 0", full), std::string::npos) << out;
}

} // namespace

// A new career from the main menu, end to end, on the built program and the demo data with an
// empty data home, on the recording device: a pad script written by the test passes the boot
// screens and the splash, steps the main menu's strip to the career and accepts it, and accepts the
// start screen's first item (a fresh profile has no name: new career). The prologue's movie plays
// to its end, which makes the first D-day event current, marks the prologue seen and starts free
// roam: the front end unloads, the demo region and the free-roam track (4000) load and the game
// races until the frame bound closes the window, which ends the run with exit code 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/StringHash.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "tools/DemoCareerScript.h"

namespace
{
// The boot screens take about 2830 frames, the menus, the movie and the loads about 700 more: the
// run drives free roam for over a thousand frames before the bound.
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=5000";

// The first D-day event ("DDAY_EVENT_A").
const unsigned kFirstDDayEvent = 0xDD60E402u;

// The pad's script: a press is down for two frames; frames count from each wait's signal.
const char kScript[] = "device gamepad 046D C216\n"
                       "device keyboard\n"
                       "wait splash\n"
                       "# past the splash: defaults, no save\n"
                       "100 0 button 1 1\n102 0 button 1 0\n"
                       "wait menu\n"
                       "# right twice: the career, the strip's third item\n"
                       "60 0 hat 0 9000\n62 0 hat 0 -1\n"
                       "120 0 hat 0 9000\n122 0 hat 0 -1\n"
                       "180 0 button 1 1\n182 0 button 1 0\n"
                       "wait fe:UI_StartCareer.fng\n"
                       "# the first item: a new career\n"
                       "100 0 button 1 1\n102 0 button 1 0\n";

// The lines of a run's output in order.
std::vector<std::string> Lines(const std::string &output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The index of the first line from `from` on that contains `text`, or -1.
int FindFrom(const std::vector<std::string> &lines, int from, const std::string &text)
{
    for (int i = from < 0 ? 0 : from; i < (int)lines.size(); i++)
        if (lines[(size_t)i].find(text) != std::string::npos) return i;
    return -1;
}

class CareerStartRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("careerstart"); }
};

TEST_F(CareerStartRunTest, ANewCareerFromTheMainMenuPlaysThePrologueAndReachesFreeRoam)
{
    if (HasFatalFailure()) return;
    {
        FILE *f = std::fopen(Data("CareerStart.inputscript").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(kScript, f);
        std::fclose(f);
    }
    int code = -1;
    const std::string out =
        Run({"VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record",
             "VX_INPUT_SCRIPT=" + Data("CareerStart.inputscript")},
            "career", &code);
    ASSERT_EQ(code, 0) << out;

    char dday[48];
    std::snprintf(dday, sizeof(dday), "CAREER: D-day event 0x%08X current", kFirstDDayEvent);
    // Each step after the one before it.
    const char *const steps[] = {
        "MAIN MENU: accepted option 3",
        "SIGNAL fe:UI_StartCareer.fng",
        "SIGNAL fe:IG_PlayMovie.fng",
        dday,
        "CAREER: prologue seen",
        "GameFlow: state GAMEFLOW_STATE_UNLOADING_FRONTEND",
        "GameFlow: state GAMEFLOW_STATE_LOADING_REGION",
        "Loaded: TRACKS\\DEMO.BUN",
        "PathsFreeRoam.bin",
        "Loading: TRACKS\\TRACKMAP4000.bin",
        "GameFlow: state GAMEFLOW_STATE_RACING",
        "HUD 1: 3rdPersonSpeed ",
    };
    const std::vector<std::string> lines = Lines(out);
    int at = 0;
    for (const char *step : steps)
    {
        const int found = FindFrom(lines, at, step);
        ASSERT_GE(found, 0) << "no \"" << step << "\" after line " << at << ":\n" << out;
        at = found + 1;
    }
    // Free roam has no race: no countdown, and no race loads before the frame bound's unload.
    EXPECT_EQ(out.find("HUD 1: Countdown"), std::string::npos) << out;
    const int racing = FindFrom(lines, 0, "GameFlow: state GAMEFLOW_STATE_RACING");
    const int unload = FindFrom(lines, racing, "GameFlow: state GAMEFLOW_STATE_UNLOADING_TRACK");
    EXPECT_EQ(FindFrom(lines, racing + 1, "GameFlow: state GAMEFLOW_STATE_LOADING_TRACK"), -1) << out;
    EXPECT_GT(unload, racing) << "the bound ends free roam" << out;
    // The movie played once and the career was started once.
    EXPECT_EQ(FindFrom(lines, FindFrom(lines, 0, "SIGNAL fe:IG_PlayMovie.fng") + 1, "SIGNAL fe:IG_PlayMovie.fng"), -1)
        << out;
    EXPECT_EQ(FindFrom(lines, FindFrom(lines, 0, "CAREER: prologue seen") + 1, "CAREER: prologue seen"), -1) << out;
}

// The career's first event, engaged in free roam: the phone opens by itself on the intro's
// instruction and accept closes it; the intro then puts the markers up, the circuit event's among
// them; the demo career's drive takes the car from free roam's grid into that event's start zone,
// where the engage key opens the race dialog; the dialog's accept leaves free roam for the event's
// race on the listed circuit (4021), which counts down with the event's opponent on the grid. The
// frame bound ends the run during the race.
TEST_F(CareerStartRunTest, TheFirstEventIsEngagedInFreeRoamAndItsRaceStarts)
{
    if (HasFatalFailure()) return;
    {
        const std::string script = BuildDemoCareerInputScript(DemoCareerRoamDrive(), kDemoCareerEngageFrame, {});
        FILE *f = std::fopen(Data("CareerEvent.inputscript").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    int code = -1;
    const std::string out = Run({"VX_BOOT_TO_RACE=0", "VX_EXIT_AFTER_FRAMES=7000", "VX_VIRTUAL_CLOCK=100",
                                 "VX_RENDER_DEVICE=record", "VX_INPUT_SCRIPT=" + Data("CareerEvent.inputscript")},
                                "event", &code);
    ASSERT_EQ(code, 0) << out;

    char marker[96], engaged[96];
    const uint32_t zone = bStringHash(kDemoCareerEventZone), event = bStringHash("DEMO_CIRCUIT_1");
    std::snprintf(marker, sizeof(marker), "CAREER: marker zone 0x%08X key 0x%08X icon", zone, event);
    std::snprintf(engaged, sizeof(engaged), "CAREER: engage marker zone 0x%08X key 0x%08X", zone, event);
    const char *const steps[] = {
        "GameFlow: state GAMEFLOW_STATE_RACING",
        "CAREER: phone opens, 1 unread",
        "SIGNAL fe:UI_EngageMessageDialog.fng",
        "CAREER: phone closes",
        marker,
        "CAREER: intro step 9",
        engaged,
        "SIGNAL fe:" DEMO_CAREER_RACE_DIALOG,
        "GameFlow: step BeginGameFlowSwitchTrack",
        "GameFlow: state GAMEFLOW_STATE_RACING",
        "HUD 1: Countdown \"3\"",
        "HUD 1: NumberRacers \"/2\"",
        "HUD 1: Countdown \"GO!\"",
    };
    const std::vector<std::string> lines = Lines(out);
    int at = 0;
    for (const char *step : steps)
    {
        const int found = FindFrom(lines, at, step);
        ASSERT_GE(found, 0) << "no \"" << step << "\" after line " << at << ":\n" << out;
        at = found + 1;
    }
    // Before the engage no race was set up: free roam had no countdown.
    const int switched = FindFrom(lines, 0, "GameFlow: step BeginGameFlowSwitchTrack");
    const int countdown = FindFrom(lines, 0, "HUD 1: Countdown");
    EXPECT_GT(countdown, switched) << out;
    // The race is the event's: the listed circuit's map, and its opponent on the leader board.
    EXPECT_GT(FindFrom(lines, switched, "TRACKMAP4021"), switched) << out;
    EXPECT_GT(FindFrom(lines, switched, "\"ROSA\""), switched) << out;
}

} // namespace

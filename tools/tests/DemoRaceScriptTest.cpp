// The demo race's input script: the pause stands where the sticks hold still, so
// the race around it runs as it would without it, the camera's stretch comes back
// to the chase camera before the pause, every timed line of the race comes in the
// order of its frame, and the steps after the finish wait for the screens they act
// on.
#include "tools/DemoRaceScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>

namespace
{
// The frame of the timed line after a comment line, or -1.
int FrameAfter(const std::string &script, const std::string &comment)
{
    const size_t at = script.find("# " + comment + "\n");
    if (at == std::string::npos) return -1;
    int frame = -1;
    std::sscanf(script.c_str() + at + comment.size() + 3, "%d", &frame);
    return frame;
}
}  // namespace

TEST(DemoRaceScript, ThePauseStandsWhereNoStickChanges)
{
    const std::string script = BuildDemoRaceInputScript();
    const int pause = FrameAfter(script, "pause");
    const int back = FrameAfter(script, "back to the race");
    ASSERT_GT(pause, 0) << script.substr(0, 400);
    ASSERT_GT(back, pause);
    const size_t go = script.find("wait go\n");
    ASSERT_NE(go, std::string::npos);
    EXPECT_LT(go, script.find("# pause")) << "the pause counts from the start";
    EXPECT_LT(script.find("# back to the race"), script.find("wait results"));

    // No stick moves from the press of start to the first step after the pause; the changes
    // either side of it are there.
    std::istringstream lines(script.substr(go));
    std::string line;
    int before = 0, after = 0;
    while (std::getline(lines, line))
    {
        int frame = 0, device = 0, stick = 0, value = 0;
        if (std::sscanf(line.c_str(), "%d %d axis %d %d", &frame, &device, &stick, &value) != 4) continue;
        EXPECT_FALSE(frame >= pause && frame <= back + 1) << line;
        (frame < pause ? before : after)++;
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
}

TEST(DemoRaceScript, TheCameraStretchGoesRoundTheFourViewsInTheOrderOfTheFrames)
{
    const std::string script = BuildDemoRaceInputScript();
    const size_t go = script.find("wait go\n");
    ASSERT_NE(go, std::string::npos);
    const std::string race = script.substr(go, script.find("wait results\n") - go);
    // The camera button (index 3) goes down four times before the pause: round the four chase
    // views and back to the first.
    std::istringstream lines(race);
    std::string line;
    int last = -1, presses = 0;
    const int pause = FrameAfter(script, "pause");
    while (std::getline(lines, line))
    {
        int frame = 0, device = 0, a = 0, b = 0;
        char kind[16] = "";
        if (std::sscanf(line.c_str(), "%d %d %15s %d %d", &frame, &device, kind, &a, &b) != 5) continue;
        EXPECT_GE(frame, last) << "out of order: " << line;
        last = frame;
        if (std::string(kind) == "button" && a == 3 && b == 1 && frame < pause) presses++;
    }
    EXPECT_EQ(presses, 4);
}

TEST(DemoRaceScript, TheStepsAfterTheFinishWaitForTheirScreens)
{
    const std::string script = BuildDemoRaceInputScript();
    const size_t results = script.find("wait results\n");
    const size_t menu = script.find("wait postracemenu\n");
    ASSERT_NE(results, std::string::npos);
    ASSERT_NE(menu, std::string::npos);
    EXPECT_LT(results, menu);
    EXPECT_LT(menu, script.find("# open the replay"));
    EXPECT_NE(script.find("wait postracemenu\n", menu + 1), std::string::npos) << "the menu's second opening";
    EXPECT_NE(script.find("device gamepad 046D C216\n"), std::string::npos) << "a pad with a start button";
    // Each question (the post-race quit's, then the main menu's) comes with no focused: its wait
    // steps left to yes before the accept that answers it, and the last answer ends the run.
    for (const char *question : {"wait fe:UI_InGameDialog.fng\n", "wait fe:GenericDialog_SMALL.fng\n"})
    {
        SCOPED_TRACE(question);
        const size_t asked = script.find(question);
        ASSERT_NE(asked, std::string::npos);
        const size_t yes = script.find(" 0 hat 0 27000\n", asked), accept = script.find(" 0 button 1 1\n", asked);
        ASSERT_NE(yes, std::string::npos);
        EXPECT_LT(yes, accept);
    }
    EXPECT_GT(script.find("wait fe:GenericDialog_SMALL.fng\n"), script.find("wait menu\n"));
}

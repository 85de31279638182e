// The demo front end's input script: the input layer reads every line of it (no damaged line, its
// timed lines and waits within what a script holds), its waits come in the order the screens do,
// the race's lines follow "wait go" in the order of their frames, and each question is answered
// on its dialog's yes after left.
#include "tools/DemoFrontEndScript.h"

#include "platform/Input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> Waits(const std::string &script)
{
    std::vector<std::string> waits;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("wait ", 0) == 0) waits.push_back(line.substr(5));
    return waits;
}

int TimedLines(const std::string &script)
{
    int n = 0;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line))
        n += !line.empty() && line[0] >= '0' && line[0] <= '9' ? 1 : 0;
    return n;
}
} // namespace

TEST(DemoFrontEndScript, TheInputLayerReadsEveryLine)
{
    const std::string script = BuildDemoFrontEndInputScript(DemoFrontEndRaceDrive());
    char path[] = "/tmp/vxfrontendscriptXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, script.data(), script.size()), (ssize_t)script.size());
    close(fd);
    InputScriptReset();
    testing::internal::CaptureStderr();
    const int queued = InputScriptLoadFile(path);
    const std::string said = testing::internal::GetCapturedStderr();
    unlink(path);
    EXPECT_EQ(said, "");
    EXPECT_EQ(queued, TimedLines(script));
    InputScriptReset();
}

TEST(DemoFrontEndScript, ItsWaitsFollowTheScreensAndTheRaceFollowsTheStart)
{
    const std::string script = BuildDemoFrontEndInputScript(DemoFrontEndRaceDrive());
    const std::vector<std::string> expected = {
        "fe:Loading_Tips.fng", "splash",  "menu",   "modeselect", "fe:UI_QRTrackSelect.fng",
        "modeoptions",         "carselect", "fe:GenericDialog_SMALL.fng", "fe:Loading_Tips.fng",
        "go",                  "results", "postracemenu", "fe:UI_InGameDialog.fng", "menu",
        "fe:GenericDialog_SMALL.fng",
    };
    EXPECT_EQ(Waits(script), expected);
    // The lead-in vexorun-demodrive drives from is the script up to the start.
    EXPECT_EQ(script.compare(0, BuildDemoFrontEndLeadIn().size(), BuildDemoFrontEndLeadIn()), 0);

    const size_t go = script.find("wait go\n");
    const std::string race = script.substr(go, script.find("wait results\n") - go);
    std::istringstream lines(race);
    std::string line;
    int last = -1, changes = 0;
    while (std::getline(lines, line))
    {
        int frame = 0, device = 0, axis = 0, value = 0;
        if (std::sscanf(line.c_str(), "%d %d axis %d %d", &frame, &device, &axis, &value) != 4) continue;
        EXPECT_GE(frame, last) << line;
        EXPECT_EQ(device, 0) << "the pad drives";
        last = frame;
        changes++;
    }
    EXPECT_EQ(changes, (int)DemoFrontEndRaceDrive().size());
}

TEST(DemoFrontEndScript, EachQuestionIsAnsweredOnItsYes)
{
    const std::string script = BuildDemoFrontEndInputScript(DemoFrontEndRaceDrive());
    for (const char *question : {"wait fe:UI_InGameDialog.fng\n", "wait menu\n# Q"})
    {
        SCOPED_TRACE(question);
        size_t at = script.rfind(question);
        ASSERT_NE(at, std::string::npos);
        if (std::string(question).find("menu") != std::string::npos)
        {
            EXPECT_NE(script.find("1 char 0x51 1", at), std::string::npos) << "the keyboard types Q";
            at = script.find("wait fe:GenericDialog_SMALL.fng\n", at);
            ASSERT_NE(at, std::string::npos);
        }
        // Left to yes, then accept, after the dialog comes.
        const size_t left = script.find("0 hat 0 27000", at), accept = script.find("0 button 1 1", at);
        ASSERT_NE(left, std::string::npos);
        ASSERT_NE(accept, std::string::npos);
        EXPECT_LT(left, accept);
    }
}

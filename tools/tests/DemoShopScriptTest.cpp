// The demo shop's two input scripts: the input layer reads every line of each (no damaged line,
// every timed line queued), their waits come in the order the screens do, and both take the quick
// race's set-up as the front end's script does up to the car select.
#include "tools/DemoShopScript.h"

#include "tools/DemoFrontEndScript.h"

#include "platform/Input.h"

#include <gtest/gtest.h>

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

// The timed lines of a script without its comments: what the input layer takes.
std::string Presses(const std::string &script)
{
    std::string out;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

const std::vector<std::string> kSetUp = {"fe:Loading_Tips.fng", "splash", "menu", "modeselect",
                                         "fe:UI_QRTrackSelect.fng", "modeoptions"};

struct ScriptCase
{
    const char *Name;
    std::string (*Build)();
    std::vector<std::string> After; // the waits after the set-up's
};

const ScriptCase kCases[] = {
    {"shop",
     BuildDemoShopInputScript,
     {"carselect", "fe:UI_ChooseCustomizeCategory.fng", "fe:UI_ChoosePaintCategory.fng", "fe:UI_Paint.fng",
      "fe:GenericDialog_SMALL.fng", "fe:UI_ChoosePaintCategory.fng", "fe:UI_ChooseCustomizeCategory.fng",
      "fe:UI_ChoosePerformanceCategory.fng", "fe:UI_ChoosePerformancePackage.fng", "fe:GenericDialog_SMALL.fng",
      "fe:UI_ChoosePerformanceCategory.fng", "fe:UI_ChooseCustomizeCategory.fng", "carselect", "modeoptions",
      "fe:UI_QRTrackSelect.fng", "modeselect", "menu", "fe:GenericDialog_SMALL.fng"}},
    {"check",
     BuildDemoShopCheckInputScript,
     {"carselect", "fe:GenericDialog_SMALL.fng", "fe:Loading_Tips.fng", "go", "pause", "fe:UI_InGameDialog.fng",
      "menu", "fe:GenericDialog_SMALL.fng"}},
};
} // namespace

TEST(DemoShopScript, TheInputLayerReadsEveryLineOfBoth)
{
    for (const ScriptCase &c : kCases)
    {
        SCOPED_TRACE(c.Name);
        const std::string script = c.Build();
        char path[] = "/tmp/vxshopscriptXXXXXX";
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
}

TEST(DemoShopScript, BothTakeTheQuickRacesSetUpThenTheirScreensInOrder)
{
    const std::string lead = BuildDemoFrontEndLeadIn();
    const std::string setUp = Presses(lead.substr(0, lead.find("wait carselect\n")));
    for (const ScriptCase &c : kCases)
    {
        SCOPED_TRACE(c.Name);
        const std::string script = c.Build();
        std::vector<std::string> expected = kSetUp;
        expected.insert(expected.end(), c.After.begin(), c.After.end());
        EXPECT_EQ(Waits(script), expected);
        // The same devices and presses as the front end's script up to the car select.
        EXPECT_EQ(Presses(script).compare(0, setUp.size(), setUp), 0);
    }
}

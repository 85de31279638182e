#include "tools/DemoOnlineScripts.h"

#include "tools/DemoFrontEndScript.h"
#include "tools/DemoOnlineLoginScript.h"
#include "tools/DemoOnlineRoomSteps.h"

const char kDemoOnlineHostName[] = "RACERA";
const char kDemoOnlineJoinName[] = "RACERB";
const char kDemoOnlineRacePassword[] = "Grid2Lap";

namespace
{
constexpr int kAccept = kDemoPressAccept;
// Frames each stands in the lobby room after the race (the rank report already answered): the
// room's own requests after its list (the host's game going from the list) are answered before it
// is left, so the online main menu comes up standing online with no wait dialog.
constexpr int kLobbyFrames = 300;

// From the splash to the online main menu under the account: the login page's second row (an
// existing account), its name and password typed, down past the two forgotten-data rows to the
// done button; the account has no persona yet, so one of its name is made on the persona page.
std::vector<DemoOnlinePage> LoggedIn(const char *account)
{
    std::vector<DemoOnlinePage> pages = DemoToTheOnlineChoice();
    pages.push_back({"ollogin",
                     {{60, DEMO_HAT_DOWN, nullptr, "use an existing account"},
                      {120, kAccept, nullptr, "the existing-account page"}}});
    pages.push_back({"fe:UI_OLUseExisting.fng",
                     {{60, kAccept, nullptr, "the account name"},
                      {120, 0, account, "typed"},
                      {210, DEMO_HAT_DOWN, nullptr, "the password"},
                      {240, kAccept, nullptr, "the password"},
                      {300, 0, kDemoOnlineRacePassword, "typed"},
                      {390, DEMO_HAT_DOWN, nullptr, "forgot the password"},
                      {420, DEMO_HAT_DOWN, nullptr, "forgot the account name"},
                      {450, DEMO_HAT_DOWN, nullptr, "the done button"},
                      {480, DEMO_HAT_DOWN, nullptr, "still the done button"},
                      {540, kAccept, nullptr, "done: logging in, then the persona page"}}});
    pages.push_back({"fe:UI_OLSelectPersona.fng",
                     {{90, kAccept, nullptr, "the new persona row"}, {150, 0, account, "typed: the persona is made"}}});
    pages.push_back({"olpersonas", {{60, kAccept, nullptr, "the persona chosen: the online main menu"}}});
    return pages;
}
} // namespace

std::string BuildDemoOnlineHostInputScript()
{
    std::vector<DemoOnlinePage> pages = LoggedIn(kDemoOnlineHostName);
    AppendDemoHostGame(pages);
    AppendDemoAfterRace(pages, kLobbyFrames);
    return BuildDemoOnlinePagesScript("# The demo's online host: from the main menu online, logged in as \"RACERA\"\n"
                                      "# (the password typed here, never kept by the game), a persona of that name, the\n"
                                      "# online main menu; a game of two laps of the demo circuit for two racers made in\n"
                                      "# the lobby room and started once the joiner is ready; the race's sticks come\n"
                                      "# from the run's driver; after the results back in the lobby room (the race's\n"
                                      "# rank report sent on the way), out of online play to the main menu, and quit.\n",
                                      pages.data(), pages.size());
}

std::string BuildDemoOnlineJoinInputScript()
{
    std::vector<DemoOnlinePage> pages = LoggedIn(kDemoOnlineJoinName);
    AppendDemoJoinGame(pages);
    AppendDemoAfterRace(pages, kLobbyFrames);
    return BuildDemoOnlinePagesScript("# The demo's online joiner: from the main menu online, logged in as \"RACERB\"\n"
                                      "# (the password typed here, never kept by the game), a persona of that name, the\n"
                                      "# online main menu; the lobby room's first game joined, ready, the race (its\n"
                                      "# sticks from the run's driver); after the results back in the lobby room (the\n"
                                      "# race's rank report sent on the way), out of online play to the main menu, and\n"
                                      "# quit.\n",
                                      pages.data(), pages.size());
}

void AppendDemoOnlineScripts(std::vector<DemoFile> &files)
{
    const std::string host = BuildDemoOnlineHostInputScript();
    files.push_back({"DemoOnlineHost.inputscript", std::vector<uint8_t>(host.begin(), host.end())});
    const std::string join = BuildDemoOnlineJoinInputScript();
    files.push_back({"DemoOnlineJoin.inputscript", std::vector<uint8_t>(join.begin(), join.end())});
}

#include "tools/DemoLanScripts.h"

#include "tools/DemoFrontEndScript.h"
#include "tools/DemoOnlineLoginScript.h"
#include "tools/DemoOnlineRoomSteps.h"

const char kDemoLanHostName[] = "HOSTA";
const char kDemoLanJoinName[] = "JOINB";

namespace
{
constexpr int kAccept = kDemoPressAccept;
// Frames each stands in the lobby room after the race before leaving: the host's LAN lobby goes
// with the host, so the joiner leaves first.
constexpr int kHostLobbyFrames = 1200;
constexpr int kJoinLobbyFrames = 60;
constexpr int kHostKey = kDemoPressKey + 0x2E; // C: the list's host button
// The name page begins with a placeholder name: backspaces clear it before the name is typed.
const char kHostTyped[] = "\b\b\b\b\b\b\b\b\b\b\b\bHOSTA";
const char kJoinTyped[] = "\b\b\b\b\b\b\b\b\b\b\b\bJOINB";

// From the splash to the LAN game list: the login page's third row (LAN GAME) below its two
// account rows.
std::vector<DemoOnlinePage> ToTheList()
{
    std::vector<DemoOnlinePage> pages = DemoToTheOnlineChoice();
    pages.push_back({"ollogin",
                     {{60, DEMO_HAT_DOWN, nullptr, "use an existing account"},
                      {90, DEMO_HAT_DOWN, nullptr, "LAN game"},
                      {150, kAccept, nullptr, "the LAN game list"}}});
    return pages;
}
} // namespace

std::string BuildDemoLanHostInputScript()
{
    std::vector<DemoOnlinePage> pages = ToTheList();
    // The search dialog is cancelled (nothing is heard), then the host button.
    pages.push_back({"fe:UI_PC_LAN_ServerSelect.fng",
                     {{60, kAccept, nullptr, "the search dialog cancelled"},
                      {120, kHostKey, nullptr, "host: the name page"}}});
    pages.push_back({"fe:UI_PC_LAN.fng", {{60, 0, kHostTyped, "the host's name: the LAN server starts"}}});
    pages.push_back({"lanhosting", {}});
    AppendDemoHostGame(pages);
    AppendDemoAfterRace(pages, kHostLobbyFrames);
    return BuildDemoOnlinePagesScript("# The demo's LAN host: from the main menu to the LAN game list, hosting under\n"
                                      "# \"HOSTA\", to the online main menu on this machine's LAN lobby; a game of two\n"
                                      "# laps of the demo circuit made in the lobby room and started once the joiner is\n"
                                      "# ready; the race's sticks come from the run's driver; after the results back in\n"
                                      "# the lobby room, a while later out of LAN play to the main menu, and quit.\n",
                                      pages.data(), pages.size());
}

std::string BuildDemoLanJoinInputScript()
{
    std::vector<DemoOnlinePage> pages = ToTheList();
    pages.push_back({"lanlist", {{60, kAccept, nullptr, "the first game listed: the name page"}}});
    pages.push_back({"fe:UI_PC_LAN.fng", {{60, 0, kJoinTyped, "the joiner's name: the host's lobby"}}});
    AppendDemoJoinGame(pages);
    AppendDemoAfterRace(pages, kJoinLobbyFrames);
    return BuildDemoOnlinePagesScript("# The demo's LAN joiner: from the main menu to the LAN game list, joining the\n"
                                      "# first game listed as \"JOINB\", to the online main menu on the host's lobby;\n"
                                      "# the lobby room's first game joined, ready, the race (its sticks from the run's\n"
                                      "# driver); after the results back in the lobby room, out of LAN play to the main\n"
                                      "# menu, and quit.\n",
                                      pages.data(), pages.size());
}

void AppendDemoLanScripts(std::vector<DemoFile> &files)
{
    const std::string host = BuildDemoLanHostInputScript();
    files.push_back({"DemoLanHost.inputscript", std::vector<uint8_t>(host.begin(), host.end())});
    const std::string join = BuildDemoLanJoinInputScript();
    files.push_back({"DemoLanJoin.inputscript", std::vector<uint8_t>(join.begin(), join.end())});
}

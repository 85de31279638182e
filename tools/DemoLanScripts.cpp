#include "tools/DemoLanScripts.h"

#include "tools/DemoFrontEndScript.h"
#include "tools/DemoOnlineLoginScript.h"

const char kDemoLanHostName[] = "HOSTA";
const char kDemoLanJoinName[] = "JOINB";

namespace
{
constexpr int kAccept = kDemoPressAccept;
constexpr int kHostKey = kDemoPressKey + 0x2E; // C: the list's host button
// The name page begins with a placeholder name: backspaces clear it before the name is typed.
const char kHostTyped[] = "\b\b\b\b\b\b\b\b\b\b\b\bHOSTA";
const char kJoinTyped[] = "\b\b\b\b\b\b\b\b\b\b\b\bJOINB";

// From the splash to the LAN game list: the main menu's online choice, then the login page's
// third row (LAN GAME) below its two account rows.
std::vector<DemoOnlinePage> ToTheList()
{
    return {
        {"splash", {{100, kAccept, nullptr, "past the splash: defaults, no save"}}},
        {"menu",
         {{60, DEMO_HAT_RIGHT, nullptr, "quick race"},
          {90, DEMO_HAT_RIGHT, nullptr, "career"},
          {120, DEMO_HAT_RIGHT, nullptr, "online"},
          {180, kAccept, nullptr, "online: the connection page, then the login page"}}},
        {"ollogin",
         {{60, DEMO_HAT_DOWN, nullptr, "use an existing account"},
          {90, DEMO_HAT_DOWN, nullptr, "LAN game"},
          {150, kAccept, nullptr, "the LAN game list"}}},
    };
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
    pages.push_back({"olmain", {}});
    return BuildDemoOnlinePagesScript("# The demo's LAN host: from the main menu to the LAN game list, hosting under\n"
                                      "# \"HOSTA\", to the online main menu on this machine's LAN lobby.\n",
                                      pages.data(), pages.size());
}

std::string BuildDemoLanJoinInputScript()
{
    std::vector<DemoOnlinePage> pages = ToTheList();
    pages.push_back({"lanlist", {{60, kAccept, nullptr, "the first game listed: the name page"}}});
    pages.push_back({"fe:UI_PC_LAN.fng", {{60, 0, kJoinTyped, "the joiner's name: the host's lobby"}}});
    pages.push_back({"olmain", {}});
    return BuildDemoOnlinePagesScript("# The demo's LAN joiner: from the main menu to the LAN game list, joining the\n"
                                      "# first game listed as \"JOINB\", to the online main menu on the host's lobby.\n",
                                      pages.data(), pages.size());
}

void AppendDemoLanScripts(std::vector<DemoFile> &files)
{
    const std::string host = BuildDemoLanHostInputScript();
    files.push_back({"DemoLanHost.inputscript", std::vector<uint8_t>(host.begin(), host.end())});
    const std::string join = BuildDemoLanJoinInputScript();
    files.push_back({"DemoLanJoin.inputscript", std::vector<uint8_t>(join.begin(), join.end())});
}

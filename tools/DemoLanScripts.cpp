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
// The host's game: from the online main menu to the lobby room, a new game set up (the circuit,
// the demo circuit, two laps, two racers), started once the joiner is ready; the race (driven by
// the run's driver), its results, back to the lobby room.
void AppendHostGame(std::vector<DemoOnlinePage> &pages)
{
    pages.push_back({"olmain", {{60, kAccept, nullptr, "the lobby icon: the lobby room"}}});
    pages.push_back({"ollobby", {{60, kAccept, nullptr, "create a game: the race set-up"}}});
    pages.push_back({"modeselect", {{60, kAccept, nullptr, "the circuit"}}});
    pages.push_back({"fe:UI_QRTrackSelect.fng", {{140, kAccept, nullptr, "the first track: the demo circuit"}}});
    // The rows: password (the two password rows after it stay off), laps, players, collisions,
    // race breaker; accept on a row other than a password's confirms the room.
    pages.push_back({"modeoptions",
                     {{60, DEMO_HAT_DOWN, nullptr, "laps"},
                      {90, DEMO_HAT_LEFT, nullptr, "two laps"},
                      {120, DEMO_HAT_DOWN, nullptr, "players"},
                      {150, DEMO_HAT_LEFT, nullptr, "five players"},
                      {180, DEMO_HAT_LEFT, nullptr, "four players"},
                      {210, DEMO_HAT_LEFT, nullptr, "three players"},
                      {240, DEMO_HAT_LEFT, nullptr, "two players"},
                      {300, kAccept, nullptr, "done: the game room, where the game is made"}}});
    pages.push_back({"gameroom", {}});
    // Up from the player rows reaches the button row above them (and stays there).
    pages.push_back({"olcanstart",
                     {{30, DEMO_HAT_UP, nullptr, "up"},
                      {60, DEMO_HAT_UP, nullptr, "up"},
                      {90, DEMO_HAT_UP, nullptr, "up to the start row"},
                      {150, kAccept, nullptr, "start: the joiner is ready"}}});
}

// The joiner's game: the lobby room lists the host's game; joined and ready.
void AppendJoinGame(std::vector<DemoOnlinePage> &pages)
{
    pages.push_back({"olmain", {{60, kAccept, nullptr, "the lobby icon: the lobby room"}}});
    pages.push_back({"ollobby",
                     {{60, DEMO_HAT_RIGHT, nullptr, "the join tab (the first game listed is chosen)"},
                      {120, kAccept, nullptr, "join it: the game room"}}});
    pages.push_back({"gameroom",
                     {{60, DEMO_HAT_UP, nullptr, "up"},
                      {90, DEMO_HAT_UP, nullptr, "up"},
                      {120, DEMO_HAT_UP, nullptr, "up to the ready row"},
                      {180, kAccept, nullptr, "ready"}}});
    pages.push_back({"olready", {}});
}

// After the race, both: the results, then on.
void AppendAfterRace(std::vector<DemoOnlinePage> &pages)
{
    pages.push_back({"prerace", {}});
    pages.push_back({"go", {}});
    pages.push_back({"results", {{300, kAccept, nullptr, "the results: on"}}});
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
    AppendHostGame(pages);
    AppendAfterRace(pages);
    return BuildDemoOnlinePagesScript("# The demo's LAN host: from the main menu to the LAN game list, hosting under\n"
                                      "# \"HOSTA\", to the online main menu on this machine's LAN lobby; a game of two\n"
                                      "# laps of the demo circuit made in the lobby room and started once the joiner is\n"
                                      "# ready; the race's sticks come from the run's driver.\n",
                                      pages.data(), pages.size());
}

std::string BuildDemoLanJoinInputScript()
{
    std::vector<DemoOnlinePage> pages = ToTheList();
    pages.push_back({"lanlist", {{60, kAccept, nullptr, "the first game listed: the name page"}}});
    pages.push_back({"fe:UI_PC_LAN.fng", {{60, 0, kJoinTyped, "the joiner's name: the host's lobby"}}});
    AppendJoinGame(pages);
    AppendAfterRace(pages);
    return BuildDemoOnlinePagesScript("# The demo's LAN joiner: from the main menu to the LAN game list, joining the\n"
                                      "# first game listed as \"JOINB\", to the online main menu on the host's lobby;\n"
                                      "# the lobby room's first game joined, ready, the race (its sticks from the run's\n"
                                      "# driver).\n",
                                      pages.data(), pages.size());
}

void AppendDemoLanScripts(std::vector<DemoFile> &files)
{
    const std::string host = BuildDemoLanHostInputScript();
    files.push_back({"DemoLanHost.inputscript", std::vector<uint8_t>(host.begin(), host.end())});
    const std::string join = BuildDemoLanJoinInputScript();
    files.push_back({"DemoLanJoin.inputscript", std::vector<uint8_t>(join.begin(), join.end())});
}

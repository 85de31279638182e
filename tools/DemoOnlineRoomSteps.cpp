#include "tools/DemoOnlineRoomSteps.h"

#include "tools/DemoFrontEndScript.h"
#include "tools/DemoShopScript.h"

namespace
{
constexpr int kAccept = kDemoPressAccept;
constexpr int kBack = kDemoPressButton + kDemoPadBack;
} // namespace

std::vector<DemoOnlinePage> DemoToTheOnlineChoice()
{
    return {
        {"splash", {{100, kAccept, nullptr, "past the splash: defaults, no save"}}},
        {"menu",
         {{60, DEMO_HAT_RIGHT, nullptr, "quick race"},
          {90, DEMO_HAT_RIGHT, nullptr, "career"},
          {120, DEMO_HAT_RIGHT, nullptr, "online"},
          {180, kAccept, nullptr, "online: the connection page, then the login page"}}},
    };
}

void AppendDemoHostGame(std::vector<DemoOnlinePage> &pages)
{
    pages.push_back({"olmain", {{60, kAccept, nullptr, "the lobby icon: the lobby room"}}});
    pages.push_back({"ollobby", {{60, kAccept, nullptr, "create a game: the race set-up"}}});
    pages.push_back({"modeselect", {{60, kAccept, nullptr, "the circuit"}}});
    pages.push_back({"fe:UI_QRTrackSelect.fng", {{140, kAccept, nullptr, "the first track: the demo circuit"}}});
    // The rows: password (the two password rows after it stay off), laps (3, down to kind 0's
    // least of 2), players (4, down to 2), collisions, race breaker. The page starts on its done
    // button below the rows: up reaches the last row. Accept on a row other than a password's
    // confirms the room.
    pages.push_back({"modeoptions",
                     {{60, DEMO_HAT_UP, nullptr, "up from the done button: the race breaker"},
                      {90, DEMO_HAT_UP, nullptr, "collisions"},
                      {120, DEMO_HAT_UP, nullptr, "players"},
                      {150, DEMO_HAT_LEFT, nullptr, "three players"},
                      {180, DEMO_HAT_LEFT, nullptr, "two players"},
                      {210, DEMO_HAT_UP, nullptr, "laps"},
                      {240, DEMO_HAT_LEFT, nullptr, "two laps"},
                      {300, kAccept, nullptr, "done: the game room, where the game is made"}}});
    pages.push_back({"gameroom", {}});
    // Up from the player rows reaches the button row above them (and stays there).
    pages.push_back({"olcanstart",
                     {{30, DEMO_HAT_UP, nullptr, "up"},
                      {60, DEMO_HAT_UP, nullptr, "up"},
                      {90, DEMO_HAT_UP, nullptr, "up to the start row"},
                      {150, kAccept, nullptr, "start: the joiner is ready"}}});
}

void AppendDemoJoinGame(std::vector<DemoOnlinePage> &pages)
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

void AppendDemoAfterRace(std::vector<DemoOnlinePage> &pages, int lobbyFrames)
{
    pages.push_back({"prerace", {}});
    pages.push_back({"go", {}});
    pages.push_back({"results", {{300, kAccept, nullptr, "the results: on, back to the lobby room"}}});
    // The lobby room signals once its list is in, after the status sequence stood online again
    // (and sent the race's rank report on the way).
    pages.push_back({"ollobby", {{lobbyFrames, kBack, nullptr, "back: the online main menu"}}});
    // The leave question comes with its second button (no) focused: left focuses yes.
    pages.push_back({"olmain",
                     {{60, kBack, nullptr, "back: leave online play?"},
                      {120, DEMO_HAT_LEFT, nullptr, "yes"},
                      {180, kAccept, nullptr, "yes: the main menu"}}});
    pages.push_back({"menu",
                     {{120, kDemoPressTypedQ, nullptr, "Q asks to quit"},
                      {180, DEMO_HAT_LEFT, nullptr, "yes"},
                      {240, kAccept, nullptr, "yes, quit: the run ends"}}});
}

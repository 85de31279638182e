#pragma once
// What the demo's two-game scripts share, online and on the LAN: the way from the splash to the
// online login page, the host's and the joiner's way from the online main menu through the lobby
// room to the game room, and the race's pages after the start to the game's quit.
#include "tools/DemoOnlineLoginScript.h"

#include <vector>

// The splash and the main menu's online choice (the connection page follows by itself); the
// login page's own steps are the caller's.
std::vector<DemoOnlinePage> DemoToTheOnlineChoice();
// The host: from the online main menu to the lobby room, a new game set up (the circuit, the demo
// circuit, two laps, two racers) and started once the joiner is ready.
void AppendDemoHostGame(std::vector<DemoOnlinePage> &pages);
// The joiner: the lobby room's first game joined, ready.
void AppendDemoJoinGame(std::vector<DemoOnlinePage> &pages);
// Both, after the start: the pre-race screen, the race (driven by the run's driver), the results;
// back in the lobby room (standing there lobbyFrames), out to the online main menu, leaving online
// play to the main menu and quitting the game, so the run ends on its own.
void AppendDemoAfterRace(std::vector<DemoOnlinePage> &pages, int lobbyFrames);

#pragma once
// "DemoLanHost.inputscript" and "DemoLanJoin.inputscript": from the main menu through the online
// choice and the login page's LAN row to the LAN game list; the host hosts under "HOSTA" (the
// LAN server module started in the game), the joiner waits for the list to show a game and joins
// it as "JOINB"; both reach the online main menu standing on the host's lobby (signal "olmain"),
// race the host's game, and after the results leave LAN play from the lobby room to the main menu
// (the joiner first) and quit the game.
#include "tools/DemoData.h"

#include <string>
#include <vector>

extern const char kDemoLanHostName[];
extern const char kDemoLanJoinName[];

std::string BuildDemoLanHostInputScript();
std::string BuildDemoLanJoinInputScript();
void AppendDemoLanScripts(std::vector<DemoFile> &files);

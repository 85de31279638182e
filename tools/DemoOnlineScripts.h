#pragma once
// "DemoOnlineHost.inputscript" and "DemoOnlineJoin.inputscript": from the main menu through the
// online choice and the connection page to the login page, logged in to an existing account
// ("RACERA", "RACERB") with the password typed on the existing-account page (the game keeps it in
// memory only), a new persona of the account's name made and chosen, to the online main menu
// standing online; then the host makes a game of two laps of the demo circuit for two racers in
// the lobby room and starts it once the joiner, who joined it from the lobby room's list, is ready;
// after the race's results both log in again from the lobby room (which sends the race's rank
// report), leave online play to the main menu and quit the game.
// The server the settings name must hold both accounts with the password below.
#include "tools/DemoData.h"

#include <string>
#include <vector>

extern const char kDemoOnlineHostName[];
extern const char kDemoOnlineJoinName[];
// Both accounts' password, typed by the scripts.
extern const char kDemoOnlineRacePassword[];

std::string BuildDemoOnlineHostInputScript();
std::string BuildDemoOnlineJoinInputScript();
void AppendDemoOnlineScripts(std::vector<DemoFile> &files);

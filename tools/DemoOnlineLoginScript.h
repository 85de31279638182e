#pragma once
// "DemoOnlineLogin.inputscript": from an empty save folder, the main menu's online choice through
// the internet-connection page, a new account (the terms accepted, the account form typed in, the
// birthday's default taken) and a new persona, to the online main menu standing online (its
// signal "olmain"), against the lobby server the settings name.
#include "tools/DemoData.h"

#include <string>
#include <vector>

// The account, password, e-mail address and persona the script types.
extern const char kDemoOnlineAccount[];
extern const char kDemoOnlinePassword[];
extern const char kDemoOnlineMail[];
extern const char kDemoOnlinePersona[];

std::string BuildDemoOnlineLoginInputScript();
void AppendDemoOnlineLoginScript(std::vector<DemoFile> &files);

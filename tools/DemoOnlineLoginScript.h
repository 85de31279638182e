#pragma once
// "DemoOnlineLogin.inputscript": from an empty save folder, the main menu's online choice through
// the internet-connection page, a new account (the terms accepted, the account form typed in, the
// birthday's default taken) and a new persona, to the online main menu standing online (its
// signal "olmain"), against the lobby server the settings name.
#include "tools/DemoData.h"

#include <cstddef>
#include <string>
#include <vector>

// The account, password, e-mail address and persona the script types.
extern const char kDemoOnlineAccount[];
extern const char kDemoOnlinePassword[];
extern const char kDemoOnlineMail[];
extern const char kDemoOnlinePersona[];

// A step of an online script's page: a press (a hat position or a press of
// tools/DemoFrontEndScript.h), or (with text) the text typed on the keyboard and ended with Enter.
struct DemoOnlineStep
{
    int Frame;
    int Press;
    const char *Text;
    const char *What;
};
// A wait and the steps after its signal.
struct DemoOnlinePage
{
    const char *Wait;
    std::vector<DemoOnlineStep> Steps;
};
// A script of pages under its header comment (lines starting "# ").
std::string BuildDemoOnlinePagesScript(const char *header, const DemoOnlinePage *pages, size_t count);

std::string BuildDemoOnlineLoginInputScript();
void AppendDemoOnlineLoginScript(std::vector<DemoFile> &files);

#include "tools/DemoOnlineLoginScript.h"

#include "tools/DemoFrontEndScript.h"
#include "tools/DemoOnlineRoomSteps.h"

#include <cstdio>
#include <iterator>

const char kDemoOnlineAccount[] = "Nightrider";
const char kDemoOnlinePassword[] = "Secret77";
const char kDemoOnlineMail[] = "night@example.org";
const char kDemoOnlinePersona[] = "Nightowl";

namespace
{
constexpr int kAccept = kDemoPressAccept;
// Frames between two typed characters, and from the last one to Enter.
constexpr int kTypeStep = 3;
constexpr int kEnterAfter = 6;

typedef DemoOnlineStep OnlineStep;
typedef DemoOnlinePage OnlinePage;

// The account form: each text row opened with accept and typed into, down to the next; the
// birthday row opens the date entry.
// The pages after the main menu's online choice.
const OnlinePage kPages[] = {
    {"ollogin", {{60, kAccept, nullptr, "the first row: a new account, the terms come first"}}},
    // The terms come as a question whose second button (decline) is focused.
    {"fe:GenericDialog_MED.fng",
     {{60, DEMO_HAT_LEFT, nullptr, "accept"}, {120, kAccept, nullptr, "the terms accepted: the account form"}}},
    {"fe:UI_OLCreateUser.fng",
     {{60, kAccept, nullptr, "the account name"},
      {120, 0, kDemoOnlineAccount, "typed"},
      {210, DEMO_HAT_DOWN, nullptr, "the password"},
      {240, kAccept, nullptr, "the password"},
      {300, 0, kDemoOnlinePassword, "typed"},
      {390, DEMO_HAT_DOWN, nullptr, "the password again"},
      {420, kAccept, nullptr, "the password again"},
      {480, 0, kDemoOnlinePassword, "typed"},
      {570, DEMO_HAT_DOWN, nullptr, "the e-mail address"},
      {600, kAccept, nullptr, "the e-mail address"},
      {660, 0, kDemoOnlineMail, "typed"},
      {780, DEMO_HAT_DOWN, nullptr, "the birthday"},
      {810, kAccept, nullptr, "the birthday: the date entry"}}},
    // The date entry's default (1 January 1980) taken; down past the last row reaches the done
    // button (further downs stay there), whose press asks to confirm (OK is the first button).
    {"fe:UI_DateEntry.fng",
     {{60, kAccept, nullptr, "the default birthday"},
      {240, DEMO_HAT_DOWN, nullptr, "gender"},
      {270, DEMO_HAT_DOWN, nullptr, "share"},
      {300, DEMO_HAT_DOWN, nullptr, "inform"},
      {330, DEMO_HAT_DOWN, nullptr, "the done button"},
      {360, DEMO_HAT_DOWN, nullptr, "still the done button"},
      {390, DEMO_HAT_DOWN, nullptr, "still the done button"},
      {450, kAccept, nullptr, "done: the confirmation"}}},
    {"fe:GenericDialog_MED.fng",
     {{60, DEMO_HAT_LEFT, nullptr, "OK"},
      {120, kAccept, nullptr, "the account is made and logged in to: the persona page"}}},
    {"fe:UI_OLSelectPersona.fng",
     {{90, kAccept, nullptr, "the new persona row"}, {150, 0, kDemoOnlinePersona, "typed: the persona is made"}}},
    {"olpersonas", {{60, kAccept, nullptr, "the persona chosen: the online main menu"}}},
    {"olmain", {}},
};

void AppendTyped(std::string &text, const OnlineStep &s)
{
    // Backspaces (0x08) first clear what the entry began with; the comment shows the rest.
    std::string shown;
    for (const char *c = s.Text; *c != 0; c++)
        if (*c != 0x08)
            shown.push_back(*c);
    char line[96];
    std::snprintf(line, sizeof(line), "# %s \"%s\"\n", s.What, shown.c_str());
    text += line;
    int frame = s.Frame;
    for (const char *c = s.Text; *c != 0; c++, frame += kTypeStep)
    {
        std::snprintf(line, sizeof(line), "%d 1 char 0x%02X 1\n", frame, (unsigned char)*c);
        text += line;
    }
    std::snprintf(line, sizeof(line), "%d 1 char 0x0D 1\n", frame - kTypeStep + kEnterAfter);
    text += line;
}
} // namespace

std::string BuildDemoOnlineLoginInputScript()
{
    std::vector<DemoOnlinePage> pages = DemoToTheOnlineChoice();
    pages.insert(pages.end(), std::begin(kPages), std::end(kPages));
    return BuildDemoOnlinePagesScript("# The demo's online login: from an empty save folder, online from the main menu, a new\n"
                                      "# account (terms accepted) and a new persona, to the online main menu standing online.\n",
                                      pages.data(), pages.size());
}

std::string BuildDemoOnlinePagesScript(const char *header, const DemoOnlinePage *pages, size_t count)
{
    std::string text = header;
    text += "# Lines: <frame> <device> button|hat|axis|char <a> <b>; frames count from the wait.\n";
    text += kDemoScriptDevices;
    for (size_t n = 0; n < count; n++)
    {
        const OnlinePage &page = pages[n];
        text += "wait ";
        text += page.Wait;
        text += "\n";
        for (const OnlineStep &s : page.Steps)
            if (s.Text != nullptr)
                AppendTyped(text, s);
            else
                AppendDemoScriptPress(text, {s.Frame, s.Press, s.What});
    }
    return text;
}

void AppendDemoOnlineLoginScript(std::vector<DemoFile> &files)
{
    const std::string text = BuildDemoOnlineLoginInputScript();
    files.push_back({"DemoOnlineLogin.inputscript", std::vector<uint8_t>(text.begin(), text.end())});
}

/*
 * Turns two fixed tables of screens into the text of two input scripts and adds both to a list of
 * demo files. A table entry holds a screen's name, the presses to make there with the frame of
 * each, and a note for the reader. Both builders join the comment header, the quick race's set-up
 * and then their own table, which starts at the car select the set-up leads to. The second script
 * relies on the first having run, since it loads the save made there.
 */
#include "tools/DemoShopScript.h"

#include "tools/DemoFrontEndScript.h"

#include <iterator>

// A pad button's press code is the button base plus the button's number: back, number 3, is
// kDemoPressButton + 3. Customise has number 0, so its code equals the base itself.
constexpr int kAccept = kDemoPressAccept;
constexpr int kCustomise = kDemoPressButton + kDemoPadCustomise;
constexpr int kBack = kDemoPressButton + kDemoPadBack;
constexpr int kStart = kDemoPressButton + kDemoPadStart;

// A name waited for again takes that signal's next showing: the customise categories come three
// times, the paint and performance categories and the small dialog twice each. A question comes
// with its second button (no) focused: left focuses yes.
static const DemoScriptScreen kShop[] = {
    {"carselect", {{100, kCustomise, "customise the first car: a stock car"}}},
    {"fe:UI_ChooseCustomizeCategory.fng",
     {{60, DEMO_HAT_RIGHT, "performance"}, {90, DEMO_HAT_RIGHT, "paint"}, {130, kAccept, "paint"}}},
    {"fe:UI_ChoosePaintCategory.fng", {{60, kAccept, "body paint"}}},
    {"fe:UI_Paint.fng",
     {{60, kAccept, "the opening notice read: the swatches"},
      {120, DEMO_HAT_RIGHT, "the swatch right of the car's paint"},
      {160, kAccept, "take it"}}},
    {"fe:GenericDialog_SMALL.fng", {{60, DEMO_HAT_LEFT, "yes"}, {120, kAccept, "buy the paint: the paint category again"}}},
    {"fe:UI_ChoosePaintCategory.fng", {{60, kBack, "back to the categories"}}},
    {"fe:UI_ChooseCustomizeCategory.fng", {{60, DEMO_HAT_LEFT, "performance"}, {120, kAccept, "performance"}}},
    {"fe:UI_ChoosePerformanceCategory.fng", {{60, kAccept, "the first category: the engine"}}},
    {"fe:UI_ChoosePerformancePackage.fng",
     {{60, kAccept, "the first package: level 1"}, {400, kBack, "back to the performance categories"}}},
    {"fe:GenericDialog_SMALL.fng", {{60, DEMO_HAT_LEFT, "yes"}, {120, kAccept, "install the package"}}},
    {"fe:UI_ChoosePerformanceCategory.fng", {{60, kBack, "back to the categories"}}},
    {"fe:UI_ChooseCustomizeCategory.fng", {{60, kBack, "leave the shops: the save runs, then the car select"}}},
    {"carselect", {{100, kBack, "back: the mode options"}}},
    {"modeoptions", {{60, kBack, "back: the track select"}}},
    {"fe:UI_QRTrackSelect.fng", {{60, kBack, "back: the mode select"}}},
    {"modeselect", {{60, kBack, "back: the main menu"}}},
    {"menu", {{120, kDemoPressTypedQ, "Q asks to quit"}}},
    {"fe:GenericDialog_SMALL.fng",
     {{60, DEMO_HAT_LEFT, "yes"}, {120, kAccept, "yes, quit: the marketing screen ends the run"}}},
};

// The pause menu of a quick race: resume, restart, the options, quit.
static const DemoScriptScreen kCheck[] = {
    {"carselect", {{100, kAccept, "the selected car: the car the shop run made"}}},
    {"fe:GenericDialog_SMALL.fng", {{60, kAccept, "the transmission asked: automatic, the race loads"}}},
    {"fe:Loading_Tips.fng", {}},
    {"go", {{300, kStart, "the race has started with the car: pause"}}},
    {"pause",
     {{60, DEMO_HAT_RIGHT, "restart"},
      {90, DEMO_HAT_RIGHT, "the options"},
      {120, DEMO_HAT_RIGHT, "quit"},
      {180, kAccept, "quit"}}},
    {"fe:UI_InGameDialog.fng", {{60, DEMO_HAT_LEFT, "yes"}, {120, kAccept, "yes, back to the main menu"}}},
    {"menu", {{120, kDemoPressTypedQ, "Q asks to quit"}}},
    {"fe:GenericDialog_SMALL.fng",
     {{60, DEMO_HAT_LEFT, "yes"}, {120, kAccept, "yes, quit: the marketing screen ends the run"}}},
};

// The caller's text must start its lines with # and end with a line break: the format line is
// added straight after it, and without the break the two would run together.
static std::string Header(const char *what)
{
    std::string text = what;
    text += "# Lines: <frame> <device> button|hat|axis|char <a> <b>; frames count from the wait.\n";
    text += kDemoScriptDevices;
    return text;
}

std::string BuildDemoShopInputScript()
{
    std::string text = Header("# The demo shop: the quick race's first car painted and given the engine's level 1\n"
                              "# package in the shops, saved, then back to the main menu and Q to quit.\n");
    AppendDemoQuickRaceSetupScreens(text, "past the splash: defaults, no save");
    // The count comes from the array itself, so a screen added to the table is passed on with no
    // other change.
    AppendDemoScriptScreens(text, kShop, (int)std::size(kShop));
    return text;
}

// Takes the same steps as the shop script with the other table; the set-up's note differs because
// this run finds a save to load.
std::string BuildDemoShopCheckInputScript()
{
    std::string text = Header("# The demo shop's check: the shop run's save loaded, its car raced from the quick race's\n"
                              "# car select, the race paused and quit, then Q to quit.\n");
    AppendDemoQuickRaceSetupScreens(text, "past the splash: the save loads");
    AppendDemoScriptScreens(text, kCheck, (int)std::size(kCheck));
    return text;
}

void AppendDemoShopScripts(std::vector<DemoFile> &files)
{
    // The text is kept in a named string so that begin and end belong to the same object; calling
    // the builder twice would give iterators into two different strings. The file gets the
    // characters alone, with no closing zero.
    const std::string shop = BuildDemoShopInputScript();
    files.push_back({"DemoShop.inputscript", std::vector<uint8_t>(shop.begin(), shop.end())});
    const std::string check = BuildDemoShopCheckInputScript();
    files.push_back({"DemoShopCheck.inputscript", std::vector<uint8_t>(check.begin(), check.end())});
}

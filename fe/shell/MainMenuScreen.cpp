#include "fe/shell/MainMenuScreen.h"

#include "base/core/SysTrace.h"
#include "base/StringHash.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconOption.h"
#include "feng/FEObject.h"
#include "platform/Input.h"

#include <cstdio>

namespace
{

// STAND-IN: a demo choice; the main menu's own options replace it. The quick race goes straight
// to the demo car select (the quick-race set-up screens before it are not built); the others
// open the demo option list.
class DemoMainOption : public IconOption
{
  public:
    DemoMainOption(uint32_t icon, uint32_t label, uint32_t description, bool carSelect)
        : IconOption(icon, label, description), CarSelect(carSelect)
    {
    }
    void Act(const char *, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED) return;
        // The car select takes the menu's place; the option list opens over the menu, just after
        // it on the stack, and takes its pad.
        if (CarSelect)
            FEngSwitchPackage(MAIN_MENU_PACKAGE, MAIN_MENU_CAR_SELECT_PACKAGE, nullptr);
        else
            FEngPushPackageEx(5, MAIN_MENU_OPTIONS_PACKAGE, MAIN_MENU_PACKAGE, 1, nullptr);
    }

    bool CarSelect;
};

struct DemoChoice
{
    const char *Icon;
    const char *Title;
    const char *Description;
    bool CarSelect;
};

const DemoChoice kChoices[4] = {
    {"MAIN_ICON_FREE_ROAM", "MAIN_FREE_ROAM", "MAIN_FREE_ROAM_DESC", false},
    {"MAIN_ICON_QUICK_RACE", "MAIN_QUICK_RACE", "MAIN_QUICK_RACE_DESC", true},
    {"MAIN_ICON_ONLINE", "MAIN_ONLINE", "MAIN_ONLINE_DESC", false},
    {"MAIN_ICON_OPTIONS", "MAIN_OPTIONS", "MAIN_OPTIONS_DESC", false},
};

} // namespace

// The menu says where its focus went and the title label its header shows, for scripted runs
// and those who watch them.
static void PrintFocus(const IconScrollerMenu &menu)
{
    SysTracePrint(SYS_TRACE_FE, "MAIN MENU: option %d of %d, title 0x%08X\n", menu.Scroller.GetCurrentIndex(), menu.Scroller.Count(),
                menu.TitleHeader != nullptr ? menu.TitleHeader->LabelHash : 0u);
}

MenuScreen *CreateUIMain(const FEScreenCreateData *data)
{
    return new UIMain(data);
}

UIMain::UIMain(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    Setup();
    if (FEScreenGetValue(PackageName) == 0)
        FEScreenSetValue(PackageName, 1);
    Scroller.SetCurrent(Scroller.ItemAt(FEScreenGetValue(PackageName)));
    Scroller.Moved = 1;
    UpdateHeaderTexts();
    PrintFocus(*this);
    InputScriptSignal("menu");
}

void UIMain::Setup()
{
    for (const DemoChoice &c : kChoices)
        AddOption(new ("DemoMainOption") DemoMainOption(FEHashUpper(c.Icon), FEHashUpper(c.Title),
                                                        FEHashUpper(c.Description), c.CarSelect));
}

// The menu leaves by the package's exit animation ("FORWARD" on its menu object), which ends
// with EXIT_COMPLETE; a package without one completes the exit at once.
void UIMain::StartExit(FEPackage *package)
{
    FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
    if (!FEngIsScriptRunningHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
        IconScrollerMenu::NotificationMessage(FE_MESSAGE_EXIT_COMPLETE, nullptr, 0, package);
}

void UIMain::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    const IconOption *before = Scroller.GetCurrent();
    // The icons are no buttons of the package: accept reaches the menu as the package's message.
    if (message == FE_MESSAGE_PAD_ACCEPT)
        message = FE_MESSAGE_BUTTON_PRESSED;
    const bool wasStopped = InputStopped;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    if (Scroller.GetCurrent() != before)
        PrintFocus(*this);
    // An accept the menu took, or back, stops its input until its exit is over.
    const bool leaving = !wasStopped && InputStopped;
    if (message == FE_MESSAGE_BUTTON_PRESSED && leaving)
        SysTracePrint(SYS_TRACE_FE, "MAIN MENU: accepted option %d\n", Scroller.GetCurrentIndex());
    if (message == FE_MESSAGE_PAD_BACK && leaving)
        SysTracePrint(SYS_TRACE_FE, "MAIN MENU: back\n");
    if ((message == FE_MESSAGE_BUTTON_PRESSED || message == FE_MESSAGE_PAD_BACK) && leaving)
        StartExit(package);
}

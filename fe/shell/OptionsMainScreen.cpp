/*
 * Runs the icon menu of option groups and holds the exit helpers that the option pages share.
 * Choosing a group or pressing back starts the exit script and notes the reason in ExitCause; the
 * exit-complete message then either opens the package that OptionsPagePackage gives for the stored
 * page or leaves the options. The focused position is kept in the package's screen value, which
 * Setup reads to restore the focus on return. A small debug screen at the end goes straight back
 * to this menu.
 */
#include "fe/shell/OptionsMainScreen.h"

#include "base/core/SysTrace.h"
#include "fe/shell/ExitWithSave.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/OptionRows.h"
#include "feng/widgets/OptionsMenuItems.h"

namespace
{
const uint32_t kPlayerName = 0xEB406FECu;
const uint32_t kCarStats = 0x010CBA23u;
const uint32_t kOnlineString = 0xC90DC4ABu;
const uint32_t kOnlineStringLabel = 0xB0FCF98Eu;
const uint32_t kLobbyScreenWord = 0xC5AC0F31u;
const uint32_t kHelpBarExtra = 0x4000u;
} // namespace

// Five pages share the list package; its screen reads the stored page again to decide which rows
// to build, so the page must be set before the switch.
const char *OptionsPagePackage(int page)
{
    switch (page)
    {
    case OPTIONS_PAGE_AUDIO:
    case OPTIONS_PAGE_DISPLAY:
    case OPTIONS_PAGE_GAMEPLAY:
    case OPTIONS_PAGE_PLAYER:
    case OPTIONS_PAGE_ONLINE: return OPTIONS_LIST_PACKAGE;
    case OPTIONS_PAGE_CONTROLLER: return OPTIONS_CONTROLLER_PACKAGE;
    case OPTIONS_PAGE_MUSIC_PLAYER: return OPTIONS_JUKEBOX_PACKAGE;
    case OPTIONS_PAGE_CREDITS: return OPTIONS_CREDITS_PACKAGE;
    default: return nullptr;
    }
}

// Testing for a running script keeps a repeated press from restarting the animation, and the
// return value tells the caller whether its message is the one that caused the exit.
bool StartOptionsExit(const char *package)
{
    if (FEngIsScriptRunning(package, FE_OBJECT_MENU_FORWARD, "FORWARD"))
        return false;
    FEngSetScriptHash(package, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
    return true;
}

void ShowOptionsLobbyButtons(const MenuScreen &screen)
{
    // The extra button is added as a number, so a mask of 0x3 becomes 0x4003; the screen's own
    // mask must not already hold that bit.
    if (TheFEDatabase.GameMode == GAME_MODE_ONLINE)
        gFEScreenLinks.ShowNavigationButtons(screen.PackageName, screen.Data.HelpBarMask + kHelpBarExtra);
}

UIOptionsMain::UIOptionsMain(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    if (TheFEDatabase.GameMode == GAME_MODE_ONLINE)
    {
        HelpLabel = kLobbyScreenWord;
        FEngHide(PackageName, kPlayerName);
        FEngSetScriptByName(PackageName, "OL_ICON_GROUP", "Show", true);
        FEngSetScriptByName(PackageName, "ZJ_MESSENGER_GROUP", "Show", true);
        FEngSetStringLabel(PackageName, kOnlineString, kOnlineStringLabel);
    }
    else
    {
        FEngHide(PackageName, kCarStats);
        FEngHideByName(PackageName, "JOY_EVENT_BUTTON1");
    }
    gOptionsPlayer = 0;
    Setup();
    ShowOptionsLobbyButtons(*this);
}

void UIOptionsMain::Setup()
{
    // The items are added in this order, which gives the kept positions their meaning. With menu
    // state 11 the sixth item is the music player, with 12 it is the online group.
    OptionsMenuItem *items[6] = {NewOMAudio(), NewOMDisplay(), NewOMGameplay(), NewOMPlayer(), NewOMController(),
                                 TheFEDatabase.User.MenuState < OPTIONS_ONLINE_MENU_STATE
                                     ? NewOMZJTrax()
                                     : NewOMOnline(TheFEDatabase.GameMode)};
    for (OptionsMenuItem *item : items)
        if (item != nullptr)
            AddOption(item);
    // The kept position counts from 1; 0 (none kept) is the first item.
    IconOption *kept = Scroller.ItemAt(FEScreenGetValue(PackageName));
    if (kept != nullptr)
        Scroller.SetCurrent(kept);
    Scroller.Moved = 1;
    UpdateHeaderTexts();
}

void UIOptionsMain::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    // Where the focus went, for scripted runs and those who watch them.
    if (Scroller.GetCurrentIndex() != PrintedGroup)
    {
        PrintedGroup = Scroller.GetCurrentIndex();
        SysTracePrint(SYS_TRACE_FE, "OPTIONS: group %d of %d\n", PrintedGroup, Scroller.Count());
    }
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        if (RememberedMessage != FE_MESSAGE_BUTTON_PRESSED || GetOptionsPage() == OPTIONS_PAGE_TRAILERS)
            break;
        // Choosing the third group stores 3, so the next Setup makes it current again; back stores
        // 0 below, and the menu then opens on its first item.
        FEScreenSetValue(PackageName, Scroller.GetCurrentIndex());
        if (StartOptionsExit(PackageName))
            ExitCause = message;
        break;
    case FE_MESSAGE_PAD_BACK:
        if (StartOptionsExit(PackageName))
            ExitCause = message;
        break;
    case OPTIONS_MESSAGE_DIALOG_CANCELLED:
        SetOptionsPage(OPTIONS_PAGE_MUSIC_PLAYER);
        StopDim();
        break;
    case FE_MESSAGE_EXIT_COMPLETE: {
        // Copied and cleared first, so the exit is acted on once and a stray exit-complete message
        // falls through both branches.
        const uint32_t cause = ExitCause;
        ExitCause = 0;
        if (cause == FE_MESSAGE_BUTTON_PRESSED)
        {
            const char *next = OptionsPagePackage(GetOptionsPage());
            SysTracePrint(SYS_TRACE_FE, "OPTIONS: page %d\n", GetOptionsPage());
            if (next != nullptr)
                FEngSwitchPackage(PackageName, next, nullptr);
        }
        else if (cause == FE_MESSAGE_PAD_BACK)
        {
            FEScreenSetValue(PackageName, 0);
            LeaveOptionsWithSave(PackageName);
        }
        break;
    }
    default:
        break;
    }
}

// No exit script runs here: the switch follows at once on the back message, and the base handler
// is not called.
void UIDebugTest::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message == FE_MESSAGE_PAD_BACK)
        FEngSwitchPackage(PackageName, OPTIONS_MAIN_PACKAGE, nullptr);
}

int UIDebugTest::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoUpDown(suggested, true);
}

MenuScreen *CreateUIDebugTest(const FEScreenCreateData *data)
{
    return new UIDebugTest(data);
}

MenuScreen *CreateUIOptionsMain(const FEScreenCreateData *data)
{
    return new UIOptionsMain(data);
}

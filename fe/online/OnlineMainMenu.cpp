/*
 * Builds the online hub and steers it. Construction begins the connection's status object, makes
 * sure the race manager is active, shows the garage car and fills the scroller with four icons. A
 * message goes first to the icon scroller, unless input is held or a dialog or the messenger is
 * up, then to this screen's own switch, and last to the status object that keeps the connection
 * going. An accepted icon stops the scroller's input, and that change starts the exit animation.
 * Outside LAN play, gFELobbyIconFlag is lowered while the leave question is up and raised again
 * when the player stays.
 */
#include "fe/online/OnlineMainMenu.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "cars/ride/RideInfo.h"
#include "fe/online/LobbyDisconnectHandler.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/RankingsScreens.h"
#include "fe/shell/MainMenuScreen.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconOption.h"
#include "feng/widgets/PCNavigationBar.h"
#include "platform/Input.h"
#include "race/online/OnlineRaceManager.h"

namespace
{

bool IsLan()
{
    return TheFEDatabase.GameMode == OL_GAME_MODE_LAN;
}

// A choice whose screen is not there yet (no package file, or no screen for it) would leave the
// player on an empty package: the menu stays and says the choice is not available.
bool Available(const char *from, const char *to)
{
    // Both are needed: a package file of that name and a screen record with a create function. The
    // notice's OK or back reaches the menu as a dialog message, and its handler starts the input
    // again.
    const FEScreenRecord *record = FEScreenFindRecord(FEHashUpper(to));
    if (FEPackageList::FindByName(to) != nullptr && record != nullptr && record->Create != nullptr)
        return true;
    SysTracePrint(SYS_TRACE_FE, "ONLINE MENU: %s is not available\n", to);
    ShowDialogOKLang(from, "", FENotAvailableLabel());
    return false;
}

// The lobby room, at once (no exit animation).
class MMOnlineLobby : public IconOption
{
  public:
    MMOnlineLobby() : IconOption(OL_MAIN_ICON_LOBBY, OL_MAIN_LABEL_LOBBY, 0) { ActAtOnce = 1; }
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED || !Available(package, OL_LOBBY_PACKAGE))
            return;
        FEngSwitchPackage(package, OL_LOBBY_PACKAGE, nullptr);
    }
};

// The online car selection, in the online game mode unless in LAN play.
class MMOnlineSelectCar : public IconOption
{
  public:
    MMOnlineSelectCar() : IconOption(OL_MAIN_ICON_CAR, OL_MAIN_LABEL_CAR, 0) {}
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED)
            return;
        // IsLan() reads this same field, so LAN play must keep its value: overwriting it would
        // turn the menu's later LAN branches into online ones.
        if (!IsLan())
            TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        if (!Available(package, OL_CAR_SELECT_MENU_PACKAGE))
            return;
        FEngSwitchPackage(package, OL_CAR_SELECT_MENU_PACKAGE, nullptr);
    }
};

// The options: they come back to this menu, and compare the profile and its in-use setting on
// leaving with what they were now.
class MMOnlineOptions : public IconOption
{
  public:
    MMOnlineOptions() : IconOption(OL_MAIN_ICON_OPTIONS, OL_MAIN_LABEL_OPTIONS, 0) {}
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED || !Available(package, OL_OPTIONS_PACKAGE))
            return;
        // The return package and the snapshot are set before the switch is requested, so the
        // options find them whenever they come up.
        gFEOptionsEntry.ReturnPackage = OL_MAIN_PACKAGE;
        TheFEDatabase.TakeSaveSnapshot(false);
        FEngSwitchPackage(OL_MAIN_PACKAGE, OL_OPTIONS_PACKAGE, nullptr);
        gFEOptionsEntry.ProfileInUse = TheFEDatabase.Profiles[0].ProfileInUse();
    }
};

// The rankings menu, after the exit animation.
class MMOnlineRankings : public IconOption
{
  public:
    MMOnlineRankings() : IconOption(OL_MAIN_ICON_RANKINGS, OL_MAIN_LABEL_RANKINGS, 0) {}
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED || !Available(package, OL_RANKINGS_PACKAGE))
            return;
        OpenOnlineRankings(package);
    }
};

} // namespace

MenuScreen *CreateUIOnlineMainMenu(const FEScreenCreateData *data)
{
    return new ("UIOnlineMainMenu") UIOnlineMainMenu(data);
}

UIOnlineMainMenu::UIOnlineMainMenu(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    FEngPrintfByName(PackageName, "ICON_TITLE", " ");
    FEngSetLanguageHash(FEngFindStringByName(PackageName, "Header_text"), OL_MAIN_HEADER);
    // With a disconnect already pending the status object is not begun. Otherwise its second
    // argument is 1 while the login state is still below OL_STATE_USER_INFO, and 0 from there on.
    if (!gOnlineDisconnectPending)
        Status.Begin(this, OnlineMenuState() < OL_STATE_USER_INFO ? 1 : 0);
    // The options lead back to this menu, so the race manager may be active already and is then
    // left alone.
    if (TheOnlineRaceManager.State != ONLINE_STATE_ACTIVATED)
        TheOnlineRaceManager.Activate();
    if (!IsLan())
        gFELobbyIconFlag = 1;
    RideInfo ride;
    TheFEDatabase.GetPlayerRideInfo(0, &ride, 0);
    gShellScreenLinks.ShowGarageCar(ride, MAIN_MENU_GARAGE_MODE);
    // The garage package can outlive one visit to the menu; the active test keeps a second copy
    // from being pushed over it.
    if (!FEngIsPackageActive(MAIN_MENU_GARAGE_PACKAGE) && FECanShowPackage(MAIN_MENU_GARAGE_PACKAGE))
        FEngPushPackageEx(0, MAIN_MENU_GARAGE_PACKAGE, nullptr, 0, nullptr);
    // A virtual call inside a constructor runs this class's own Setup(), not an override in a
    // class derived from it.
    Setup();
    SysTracePrint(SYS_TRACE_FE, "ONLINE MENU: up in state %d%s\n", OnlineMenuState(), IsLan() ? " (LAN)" : "");
}

UIOnlineMainMenu::~UIOnlineMainMenu()
{
    // The status object was given this screen in Begin(), so it is dismissed before the screen
    // goes.
    Status.Dismiss();
}

void UIOnlineMainMenu::Setup()
{
    // The order of the calls is the order of the icons, and Layout() runs once they are in the
    // scroller.
    AddOption(new ("MMOnlineLobby") MMOnlineLobby());
    AddOption(new ("MMOnlineSelectCar") MMOnlineSelectCar());
    AddOption(new ("MMOnlineOptions") MMOnlineOptions());
    AddOption(new ("MMOnlineRankings") MMOnlineRankings());
    Scroller.Layout();
    // Replaces the online header that the constructor has just set.
    if (IsLan())
        FEngSetLanguageHash(FEngFindStringByName(PackageName, "Header_text"), OL_MAIN_HEADER_LAN);
    UpdateHeaderTexts();
    if (Scroller.GetCurrent() == Scroller.First())
        FEngSetScriptByName(PackageName, "ScrollBar_Arrow_2", "Static", true);
}

int UIOnlineMainMenu::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

// The question before leaving online play, over the menu; a dialog that replaces it counts as NO.
void UIOnlineMainMenu::AskToLeave()
{
    uint32_t text = OL_MAIN_LEAVE_ONLINE;
    if (IsLan())
        text = TheFEDatabase.LanHost ? OL_MAIN_LEAVE_LAN_HOST : OL_MAIN_LEAVE_LAN_CLIENT;
    else
        gFELobbyIconFlag = 0;
    ShowDialogTwoButtonLang(PackageName, OL_MEDIUM_DIALOG_PACKAGE, FE_LABEL_YES, FE_LABEL_NO, OL_MAIN_LEAVE,
                            OL_MAIN_STAY, OL_MAIN_STAY, 0, text);
    SetDismissedByOtherDialogMsg(OL_MAIN_STAY);
}

// An accepted choice that waits for the exit animation ("FORWARD" on the menu object, which ends
// with EXIT_COMPLETE); a package without one completes the exit at once.
void UIOnlineMainMenu::PlayExit(uint32_t one, FEPackage *package)
{
    if (!FEngIsScriptRunningHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
    // Tested a second time after the start: if the script is still not running, the package has
    // none and EXIT_COMPLETE would not arrive. It is passed straight to the base class, so the
    // switch and the status object do not see it.
    if (!FEngIsScriptRunningHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
        IconScrollerMenu::NotificationMessage(FE_MESSAGE_EXIT_COMPLETE, nullptr, one, package);
}

void UIOnlineMainMenu::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // The guard covers the scroller alone. The switch below still runs, because the answers of a
    // dialog on top arrive here as messages.
    if (!InputHeld && !FEngIsPackageActive(OL_MEDIUM_DIALOG_PACKAGE) && !FEngIsPackageActive(OL_MESSENGER_PACKAGE))
    {
        // A press that takes InputStopped from 0 to 1 is an accepted choice and plays the exit. A
        // press while input was already stopped changes nothing and must not start the animation
        // again.
        const bool wasStopped = InputStopped;
        IconScrollerMenu::NotificationMessage(message, object, one, package);
        if (message == FE_MESSAGE_BUTTON_PRESSED && !wasStopped && InputStopped)
            PlayExit(one, package);
    }
    switch (message)
    {
    case FE_MESSAGE_PAD_BACK:
        AskToLeave();
        break;
    case OL_MAIN_LEAVE:
        ReturnToMainMenu(PackageName);
        Leaving = 1;
        break;
    case OL_MAIN_STAY:
        FEngSetScriptHash(PackageName, FE_ICON_DIM_OBJECT, FEHashUpper("UNDIM"), true);
        StartInput();
        if (!IsLan())
            gFELobbyIconFlag = 1;
        break;
    case FE_DIALOG_OK_MESSAGE:
    case FE_DIALOG_OK_BACK_MESSAGE:
        // The notice of a choice not available closed: the menu comes back from its exit.
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FEHashUpper("CALL"), true);
        StartInput();
        break;
    case OL_MAIN_INPUT_ON:
        StartInput();
        break;
    case OL_LOGIN_FAILED:
        // In LAN play a failed login takes the same way out as YES to the leave question: the
        // message comes back here as OL_MAIN_LEAVE. Online, this screen does nothing of its own.
        if (IsLan())
            FEngSendMessageToPackage(OL_MAIN_LEAVE, PackageName);
        break;
    case FE_MESSAGE_TICK:
        // Once the player has left, ticks no longer reach the status object, so it is not driven
        // on while the main menu comes up.
        if (Leaving)
            return;
        break;
    case FEMSG_DISCONNECT_ABOUT_TO_DISPLAY_DIALOG:
        SysTracePrint(SYS_TRACE_FE, "OnlineMainMenu : Got FEMSG_DISCONNECT_ABOUT_TO_DISPLAY_DIALOG, stopping input on "
                                    "the IconScrollerMenu.\n");
        InputHeld = 1;
        gFELobbyIconFlag = 0;
        break;
    case FEMSG_DISCONNECT_DIALOG_DIMISSED_RECONNECTING:
        SysTracePrint(SYS_TRACE_FE, "OnlineMainMenu : Got FEMSG_DISCONNECT_DIALOG_DIMISSED_RECONNECTING, restarting "
                                    "input on the IconScrollerMenu.\n");
        InputHeld = 0;
        gFELobbyIconFlag = 1;
        break;
    default:
        break;
    }
    // Comes after the switch, so the status object sees a message once the menu has already
    // reacted to it.
    Status.HandleMessage(message, object, nullptr, MessageParameter, OL_MAIN_STATUS_TARGET);
    // Scripted runs wait for the menu standing online.
    if (message == FE_MESSAGE_TICK && !Signalled && OnlineMenuState() == OL_STATE_ONLINE)
    {
        // Limits the signal to one for the life of this screen, since the online state holds over
        // many ticks.
        Signalled = 1;
        SysTracePrint(SYS_TRACE_FE, "ONLINE MENU: online\n");
        InputScriptSignal("olmain");
    }
}

#include "fe/shell/MainMenuScreen.h"

#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "cars/ride/RideInfo.h"
#include "fe/race/launch/RaceLaunch.h"
#include "fe/race/launch/RaceSetup.h"
#include "fe/shell/QRTrackSelectScreenManager.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/GarageSelection.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMap.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconOption.h"
#include "platform/Input.h"

enum : uint32_t
{
    kScriptCall = 0x0013C37Bu, // FEHashUpper("CALL"): brings the menu back after its exit
};

// A choice whose package has no file would leave the screen empty: the menu stays and tells the
// player in a one-button notice that the choice is not available. True when refused.
static bool Refused(const char *from, const char *to)
{
    if (FEPackageList::FindByName(to) != nullptr)
        return false;
    SysTracePrint(SYS_TRACE_FE, "MAIN MENU: %s is not available\n", to);
    ShowDialogOKLang(from, "", FENotAvailableLabel());
    return true;
}

namespace
{

// Free roam: a fresh career save, the first garage car the free roam allows as player 1's car,
// and the test track; the race starts at once.
class MMFreeRoam : public IconOption
{
  public:
    MMFreeRoam() : IconOption(MAIN_MENU_ICON_FREE_ROAM, MAIN_MENU_LABEL_FREE_ROAM, 0) {}
    void Act(const char *, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED)
            return;
        gShellScreenLinks.ResetCareer(true);
        const GarageCar *car = TheFEDatabase.Profiles[0].Garage.GetNextCar(MAIN_MENU_FREE_ROAM_CAR_MASK, nullptr);
        RaceOptions options = TheFEDatabase.GetRaceOptions();
        options.SetRaceType(RACE_KIND_FREE_ROAM);
        GarageSelection::SetSlot(car != nullptr ? car->Key : 0, 0);
        options.GetTrackSettings().SetTrackNumber(MAIN_MENU_FREE_ROAM_TRACK);
        SysTracePrint(SYS_TRACE_FE, "MAIN MENU: free roam\n");
        LaunchRaceFromFE();
    }
};

// Quick race: the set-up flow starts on its first screen, unless a flow is under way.
class MMQuickRace : public IconOption
{
  public:
    MMQuickRace() : IconOption(MAIN_MENU_ICON_QUICK_RACE, MAIN_MENU_LABEL_QUICK_RACE, 0) {}
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED)
            return;
        TheFEDatabase.GameMode = MAIN_MENU_GAME_MODE;
        if (gQRTrackSelectScreenManager != nullptr)
            return;
        if (Refused(package, QR_MODE_SELECT_PACKAGE) || !CreateQRTrackSelectScreenManager())
            return;
        FEngSwitchPackage(package, QR_MODE_SELECT_PACKAGE, nullptr);
    }
};

// Career: the career's start screen, in the career game mode.
class MMCareer : public IconOption
{
  public:
    MMCareer() : IconOption(MAIN_MENU_ICON_CAREER, MAIN_MENU_LABEL_CAREER, 0) {}
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED)
            return;
        if (Refused(package, MAIN_MENU_CAREER_PACKAGE))
            return;
        TheFEDatabase.GameMode = GAME_MODE_CAREER;
        FEngSwitchPackage(package, MAIN_MENU_CAREER_PACKAGE, nullptr);
    }
};

// Online: the pressing controller becomes player 1's; the menu's package starts the login.
class MMOnline : public IconOption
{
  public:
    MMOnline() : IconOption(MAIN_MENU_ICON_ONLINE, MAIN_MENU_LABEL_ONLINE, 0) {}
    void Act(const char *package, uint32_t message, FEObject *, uint32_t mask, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED)
            return;
        TheFEDatabase.PlayerSettings[0].Port = FEngMaskToPort(mask);
        FEngSendMessageToPackage(MAIN_MENU_START_ONLINE, package);
    }
};

// Options: the options game mode, the package to come back to, a snapshot of the profile to tell
// on leaving whether it changed, and the profile's in-use flag as it was.
class MMOptions : public IconOption
{
  public:
    MMOptions() : IconOption(MAIN_MENU_ICON_OPTIONS, MAIN_MENU_LABEL_OPTIONS, 0) {}
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED)
            return;
        if (Refused(package, MAIN_MENU_OPTIONS_PACKAGE))
            return;
        TheFEDatabase.GameMode = MAIN_MENU_GAME_MODE_OPTIONS;
        gFEOptionsEntry.ReturnPackage = MAIN_MENU_PACKAGE;
        TheFEDatabase.TakeSaveSnapshot(false);
        FEngSwitchPackage(package, MAIN_MENU_OPTIONS_PACKAGE, nullptr);
        gFEOptionsEntry.ProfileInUse = TheFEDatabase.Profiles[0].ProfileInUse();
    }
};

// The car the showroom shows behind the menu: the career's car once the career has given one,
// else the opening preset.
void ShowPlayerCar()
{
    RideInfo ride;
    if (gShellScreenLinks.CareerHasPlayerCar())
        BuildPlayerRide(0, 0, &ride);
    else
        ride.ApplyPresetRide(bStringHash("DDAY_PLAYER_CAR"));
    gShellScreenLinks.ShowGarageCar(ride, MAIN_MENU_GARAGE_MODE);
    if (!FEngIsPackageActive(MAIN_MENU_GARAGE_PACKAGE) && FECanShowPackage(MAIN_MENU_GARAGE_PACKAGE))
        FEngPushPackageEx(0, MAIN_MENU_GARAGE_PACKAGE, nullptr, 0, nullptr);
}

} // namespace

// The menu says where its focus went and the title label its header shows, for scripted runs
// and those who watch them.
static void PrintFocus(const IconScrollerMenu &menu)
{
    SysTracePrint(SYS_TRACE_FE, "MAIN MENU: option %d of %d, title 0x%08X\n", menu.Scroller.GetCurrentIndex(),
                  menu.Scroller.Count(), menu.TitleHeader != nullptr ? menu.TitleHeader->LabelHash : 0u);
}

MenuScreen *CreateUIMain(const FEScreenCreateData *data)
{
    return new UIMain(data);
}

UIMain::UIMain(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    TheFEDatabase.GameMode = MAIN_MENU_GAME_MODE;
    gFEScreenLinks.EndOnlineLogin();
    Setup();
    ShowPlayerCar();
    TheFEDatabase.GetRaceOptions().SetNumPlayers(1);
    PushHelpBar();
    gFEScreenLinks.SetNavigationBarShowing(true);
    gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
    PrintFocus(*this);
    InputScriptSignal("menu");
}

void UIMain::Setup()
{
    AddOption(new ("MMFreeRoam") MMFreeRoam());
    AddOption(new ("MMQuickRace") MMQuickRace());
    AddOption(new ("MMCareer") MMCareer());
    AddOption(new ("MMOnline") MMOnline());
    AddOption(new ("MMOptions") MMOptions());
    if (FEScreenGetValue(PackageName) == 0)
        FEScreenSetValue(PackageName, 1);
    Scroller.SetCurrent(Scroller.ItemAt(FEScreenGetValue(PackageName)));
    Scroller.Moved = 1;
    UpdateHeaderTexts();
}

// The menu leaves by the package's exit animation ("FORWARD" on its menu object), which ends
// with EXIT_COMPLETE; a package without one completes the exit at once.
void UIMain::StartExit(FEPackage *package)
{
    if (!FEngIsScriptRunningHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
    if (!FEngIsScriptRunningHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
        IconScrollerMenu::NotificationMessage(FE_MESSAGE_EXIT_COMPLETE, nullptr, 0, package);
}

void UIMain::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    const IconOption *before = Scroller.GetCurrent();
    const bool wasStopped = InputStopped;
    const bool backOver = message == FE_MESSAGE_EXIT_COMPLETE && RememberedMessage == FE_MESSAGE_PAD_BACK;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    // The main menu has nothing to go back to: after the exit animation of back it shows again.
    if (backOver)
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, kScriptCall, true);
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

    switch (message)
    {
    case MAIN_MENU_COME_BACK:
    case FE_DIALOG_OK_MESSAGE:
    case FE_DIALOG_OK_BACK_MESSAGE:
        // A dialog over the menu closed: the strip takes input again and the menu comes back from
        // its exit.
        FEngSendMessageToPackage(FE_MESSAGE_ICON_STOP_DIM, PackageName);
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, kScriptCall, true);
        break;
    case MAIN_MENU_START_ONLINE:
        // Without online play the menu stays in its own game mode.
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        if (!gFEScreenLinks.StartOnlineLogin(PackageName))
            TheFEDatabase.GameMode = MAIN_MENU_GAME_MODE;
        break;
    default:
        break;
    }
}

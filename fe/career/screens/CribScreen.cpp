/*
 * Builds the crib's icon menu and carries out what its items ask for. Items mostly do not leave by
 * themselves: Press opens a question or a memory-card operation, whose answer comes back as a
 * CRIB_MSG message to uiCareerCrib::NotificationMessage, and that does the work. The exceptions
 * are the items that switch screens and the shop item. The handler also keeps the profile snapshot
 * in TheFEDatabase: taken when the crib is up and after a declined question or a save, compared on
 * the way to the city, and freed before leaving. All ways to the city end in GoToCity.
 */
#include "fe/career/screens/CribScreen.h"

#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "base/files/ResourceFile.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/ShopSession.h"
#include "customization/tuning/TuningContext.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CareerShowroom.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/race/launch/RaceLaunch.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMap.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconOption.h"

// Decides what pad back asks: nonzero offers the main menu, zero the city. Both of those exits
// reset it to 0.
uint8_t gCribFromMenu = 0;

// Used for every two-button question here except the test drive's.
static const char kEnterCityDialog[] = "GenericDialog_SMALL.fng";
static const char kTestDriveDialog[] = "GenericDialog_Small.fng";

uint32_t CribSaveFailedLabel()
{
    return FEHashUpper("DIALOG_SAVE_FAILED");
}

uint32_t CribSaveFailedSeenMessage(bool toCity)
{
    // The two names give two different messages, so the handler can tell a failed save on the way
    // to the city, which must go on, from one that leaves the player in the crib.
    return FEHashUpper(toCity ? "CRIB_CITY_SAVE_FAILED_SEEN" : "CRIB_SAVE_FAILED_SEEN");
}

static void Dim(const char *package)
{
    FEngSendMessageToPackage(FE_MESSAGE_ICON_START_DIM, package);
}

namespace
{

// Each item acts on the press only; every other message leaves it alone.
class CribItem : public IconOption
{
  public:
    // ActAtOnce is set for the items that ask a question first (city, test drive, main menu) and
    // clear for those that open a screen, a shop or a save.
    CribItem(uint32_t icon, uint32_t label, bool atOnce) : IconOption(icon, label, 0) { ActAtOnce = atOnce ? 1 : 0; }
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message == FE_MESSAGE_BUTTON_PRESSED)
            Press(package);
    }
    virtual void Press(const char *package) = 0;
};

class CCEnterGameplay : public CribItem
{
  public:
    CCEnterGameplay() : CribItem(CRIB_ICON_ENTER_CITY, CRIB_LABEL_ENTER_CITY, true) {}
    void Press(const char *package) override
    {
        // Nothing is launched here. Yes returns as CRIB_MSG_ENTER_CITY, which checks whether a
        // save is due; a refusal returns as CRIB_MSG_DECLINED, which undims the menu.
        ShowDialogTwoButtonLang(package, kEnterCityDialog, CRIB_LABEL_YES, CRIB_LABEL_NO, CRIB_MSG_ENTER_CITY,
                                CRIB_MSG_DECLINED, CRIB_MSG_DECLINED, 0, CRIB_LABEL_ASK_ENTER_CITY);
        Dim(package);
    }
};

// The items that open another screen in place of the crib.
class CribSwitchItem : public CribItem
{
  public:
    // `to` is kept as a pointer, so it must outlive the item; the string literals passed in Setup
    // do.
    CribSwitchItem(uint32_t icon, uint32_t label, const char *to) : CribItem(icon, label, false), To(to) {}
    void Press(const char *package) override { FEngSwitchPackage(package, To, nullptr); }
    const char *To;
};

class CCChangeParts : public CribItem
{
  public:
    CCChangeParts() : CribItem(CRIB_ICON_CHANGE_PARTS, CRIB_LABEL_CHANGE_PARTS, false) {}
    void Press(const char *package) override
    {
        // The slot is read at the press, not when the menu is built, so the shop gets the car the
        // career uses at that moment.
        ShopSession::EnterShop(1, package, 0, TheCareerSaveData.CareerCarSlot);
    }
};

class CCTestTrack : public CribItem
{
  public:
    CCTestTrack() : CribItem(CRIB_ICON_TEST_TRACK, CRIB_LABEL_TEST_TRACK, true) {}
    void Press(const char *package) override
    {
        Dim(package);
        // The test drive has its own decline message, but the handler treats it like
        // CRIB_MSG_DECLINED.
        ShowDialogTwoButtonLang(package, kTestDriveDialog, CRIB_LABEL_TEST_DRIVE_YES, CRIB_LABEL_TEST_DRIVE_NO,
                                CRIB_MSG_TEST_DRIVE, CRIB_MSG_TEST_DRIVE_DECLINED, CRIB_MSG_TEST_DRIVE_DECLINED, 0,
                                CRIB_LABEL_ASK_TEST_DRIVE);
    }
};

class CCSaveMemcard : public CribItem
{
  public:
    CCSaveMemcard() : CribItem(CRIB_ICON_SAVE, CRIB_LABEL_SAVE, false) {}
    void Press(const char *package) override
    {
        // The old snapshot goes before the save starts; the done and failed messages each take a
        // new one.
        TheFEDatabase.FreeSaveSnapshot();
        StartMemcardOperation(package, package, CRIB_MEMCARD_SAVE, nullptr, nullptr, CRIB_MSG_SAVE_DONE,
                              CRIB_MSG_SAVE_FAILED);
    }
};

class CCBackToMain : public CribItem
{
  public:
    CCBackToMain() : CribItem(CRIB_ICON_BACK_TO_MAIN, CRIB_LABEL_BACK_TO_MAIN, true) {}
    void Press(const char *package) override
    {
        ShowDialogTwoButtonLang(package, kEnterCityDialog, CRIB_LABEL_YES, CRIB_LABEL_NO, CRIB_MSG_BACK_TO_MAIN,
                                CRIB_MSG_DECLINED, CRIB_MSG_DECLINED, 0, CRIB_LABEL_ASK_BACK_TO_MAIN);
        Dim(package);
    }
};

} // namespace

MenuScreen *CreateCareerCrib(const FEScreenCreateData *data)
{
    return new uiCareerCrib(data);
}

uiCareerCrib::uiCareerCrib(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    Setup();
    ShowCareerCarInShowroom();
    // Coming back from the city the showroom is pushed only now, after the items were set up, and
    // the front end loaded the main menu's platform: the crib's platform (whose light the car is
    // lit by) is loaded here, or the car would stand unlit on the wrong platform.
    SwitchToCribPlatform();
    PushHelpBar();
    gFEScreenLinks.SetNavigationBarShowing(true);
    gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
}

// The order of the calls is the order of the icons, and the remembered position counts in it.
// Below stage 2 the menu has seven items; from stage 2 the world map comes second and makes eight,
// moving each later item by one.
void uiCareerCrib::Setup()
{
    AddOption(new ("CCEnterGameplay") CCEnterGameplay());
    if (TheCareerSaveData.CurrentStage >= CRIB_WORLD_MAP_FIRST_STAGE)
        AddOption(new ("CCViewWorldMap")
                      CribSwitchItem(CRIB_ICON_WORLD_MAP, CRIB_LABEL_WORLD_MAP, CRIB_WORLD_MAP_PACKAGE));
    AddOption(new ("CCarSel") CribSwitchItem(CRIB_ICON_CAR_SELECT, CRIB_LABEL_CAR_SELECT, CRIB_CAR_SELECT_PACKAGE));
    AddOption(new ("CCChangeParts") CCChangeParts());
    AddOption(new ("CCTestTrack") CCTestTrack());
    AddOption(new ("CCViewRewards") CribSwitchItem(CRIB_ICON_REWARDS, CRIB_LABEL_REWARDS, CRIB_REWARDS_PACKAGE));
    AddOption(new ("CCSaveMemcard") CCSaveMemcard());
    AddOption(new ("CCBackToMain") CCBackToMain());
    // A stored position with no item behind it gives null, and the scroller then keeps its own
    // choice.
    IconOption *remembered = Scroller.ItemAt(FEScreenGetValue(PackageName));
    if (remembered != nullptr)
        Scroller.SetCurrent(remembered);
    Scroller.Moved = 1;
    UpdateHeaderTexts();
    SwitchToCribPlatform();
}

void SwitchToCribPlatform()
{
    // Both conditions matter: without an active garage package there is no showroom to change, and
    // once the crib's file is found there is nothing left to load. That is why Setup and the
    // constructor can both call this.
    if (FEngIsPackageActive(GARAGE_PACKAGE) && FindResourceFile(CRIB_PLATFORM_FILE) == nullptr)
        LoadGaragePlatform("SHOWROOM", "CRIB01");
}

// A declined dialog: the menu takes input again and its arrows come back.
void uiCareerCrib::Undim()
{
    TheFEDatabase.TakeSaveSnapshot(false);
    StopDim();
    FEngSetScript(PackageName, CRIB_OBJ_ARROW_LEFT, "UnDim", true);
    FEngSetScript(PackageName, CRIB_OBJ_ARROW_RIGHT, "UnDim", true);
}

void uiCareerCrib::GoToCity()
{
    // Reached in three ways: directly when the profile is unchanged, after a successful save, and
    // from the button of the failed-save notice. The flag and PositionValid are set before the
    // launch call.
    gCribFromMenu = 0;
    TheCareerSaveData.PositionValid = 1;
    SysTracePrint(SYS_TRACE_FE, "CRIB: to the city\n");
    // This call starts the city; the test drive item goes through CustomizeGarageCar instead.
    LaunchTestTrack();
}

void uiCareerCrib::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    // A negative port leaves the player's Port setting untouched in the cases below.
    const int port = FEngMaskToPort(MessageParameter);
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED: {
        const IconOption *current = Scroller.GetCurrent();
        // A press while the animation runs does not restart it, and a locked or missing item
        // starts none. The same test is made again afterwards to see whether the script really
        // started.
        if (current != nullptr && !current->Locked &&
            !FEngIsScriptRunningHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
            FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
        // A package without the exit animation completes the exit at once.
        if (current != nullptr && !current->Locked &&
            !FEngIsScriptRunningHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
            IconScrollerMenu::NotificationMessage(FE_MESSAGE_EXIT_COMPLETE, nullptr, one, package);
        break;
    }
    case FE_MESSAGE_INIT_COMPLETE:
        TheCareerNotifier.HandleEvent(CRIB_NOTIFY_KIND);
        // This is the baseline that CRIB_MSG_ENTER_CITY later compares the profile with.
        TheFEDatabase.TakeSaveSnapshot(false);
        break;
    case CRIB_MSG_TEST_DRIVE_DECLINED:
    case CRIB_MSG_DECLINED:
        Undim();
        break;
    case CRIB_MSG_SAVE_DONE:
        TheFEDatabase.TakeSaveSnapshot(false);
        break;
    case CRIB_MSG_SAVE_FAILED:
        // A failed save is not a saved profile: the player is told, and the crib goes on.
        TheFEDatabase.TakeSaveSnapshot(false);
        // Both messages of the notice are the same, and no branch below acts on this one, so
        // closing it leaves the player in the crib.
        ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, CribSaveFailedSeenMessage(false),
                                CribSaveFailedSeenMessage(false), CribSaveFailedLabel());
        break;
    case CRIB_MSG_BACK_TO_MAIN:
        // Undoes SwitchToCribPlatform with the two names swapped, and only if the crib's platform
        // is actually loaded.
        if (FindResourceFile(CRIB_PLATFORM_FILE) != nullptr)
            LoadGaragePlatform("CRIB01", "SHOWROOM");
        TheFEDatabase.FreeSaveSnapshot();
        gCribFromMenu = 0;
        FEScreenSetValue(PackageName, 0);
        FEngSwitchPackage(PackageName, CRIB_MAIN_MENU_PACKAGE, nullptr);
        break;
    case CRIB_MSG_TEST_DRIVE:
        TheFEDatabase.FreeSaveSnapshot();
        // Clears the remembered position, so the next visit does not return to the test drive
        // icon.
        FEScreenSetValue(PackageName, 0);
        CustomizeGarageCar(0, TheCareerSaveData.CareerCarSlot, 0);
        break;
    case CRIB_MSG_ENTER_CITY:
        if (port >= 0)
            TheFEDatabase.PlayerSettings[0].Port = port;
        // The memory-card operation reports back to the crib as the memory-card screens would,
        // so that the way to the city goes on after the save whatever its outcome.
        if (TheFEDatabase.IsChangedSinceSnapshot())
            StartMemcardOperation(PackageName, PackageName, CRIB_MEMCARD_CITY_SAVE, nullptr, nullptr,
                                  CRIB_MSG_MEMCARD_DONE, CRIB_MSG_MEMCARD_FAILED);
        else
            FEngSendMessageToPackage(CRIB_MSG_GO_TO_CITY, PackageName);
        // Must stay after the IsChangedSinceSnapshot test, which needs the snapshot. A changed
        // profile goes through the memory card first and an unchanged one posts
        // CRIB_MSG_GO_TO_CITY, but neither needs the snapshot any more.
        TheFEDatabase.FreeSaveSnapshot();
        break;
    case CRIB_MSG_MEMCARD_DONE:
        if (port >= 0)
            TheFEDatabase.PlayerSettings[0].Port = port;
        GoToCity();
        break;
    case CRIB_MSG_MEMCARD_FAILED:
        if (port >= 0)
            TheFEDatabase.PlayerSettings[0].Port = port;
        // The trip is not cancelled: the notice's button sends the city variant of the message,
        // and the default branch then calls GoToCity.
        ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, CribSaveFailedSeenMessage(true),
                                CribSaveFailedSeenMessage(true), CribSaveFailedLabel());
        break;
    case CRIB_MSG_GO_TO_CITY:
        GoToCity();
        break;
    case FE_MESSAGE_PAD_BACK:
        if (gCribFromMenu)
            ShowDialogTwoButtonLang(PackageName, kEnterCityDialog, CRIB_LABEL_YES, CRIB_LABEL_NO,
                                    CRIB_MSG_BACK_TO_MAIN, CRIB_MSG_DECLINED, CRIB_MSG_DECLINED, 0,
                                    CRIB_LABEL_ASK_BACK_TO_MAIN);
        else
            ShowDialogTwoButtonLang(PackageName, kEnterCityDialog, CRIB_LABEL_YES, CRIB_LABEL_NO,
                                    CRIB_MSG_ENTER_CITY, CRIB_MSG_DECLINED, CRIB_MSG_DECLINED, 0,
                                    CRIB_LABEL_ASK_ENTER_CITY);
        // Pad back does not pass through an item's Press, so the dimming done there has to be
        // repeated here.
        FEngSetPackageControlMask(PackageName, 0);
        Dim(PackageName);
        break;
    default:
        // This message is hashed at run time and so cannot be a case label; it is compared here
        // instead.
        if (message == CribSaveFailedSeenMessage(true))
            GoToCity();
        break;
    }
}

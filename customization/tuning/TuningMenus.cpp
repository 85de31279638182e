/*
 * Builds the dyno and tuning menus and carries out what their options choose. A pressed option
 * arrives in TuningMenuOption::Act, which either switches to another screen package or takes one
 * of the ways back to the race. What the menus offer, and which screen the race code is told to
 * open, is read from the shared TuningContext. The ways out differ in how much of that context
 * they clear: LeaveDynoToRace touches none of it, LeaveToRace ends the dyno state but keeps the
 * car, and LeaveTuning ends the visit.
 */
#include "customization/tuning/TuningMenus.h"

#include "customization/CustomizationLinks.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "customization/shops/ShopOptions.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningLinks.h"
#include "customization/tuning/TuningSettingTexts.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/ScreenFactory.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceRestart.h"

static const char *const DYNO_MAIN_PACKAGE = "UI_PerformanceDyno_MAIN.fng";
static const char *const DYNO_CHART_PACKAGE = "UI_PerformanceDyno_Chart.fng";

enum
{
    SCREEN_EXIT_RACE = 1,
    SCREEN_EXIT_TUNING = 6,
    PROFILE_PLAYER_WORD = 2, // the profile word of player 0; player 1's follows
};

// Messages the tuning screens give a sound of their own.
enum : uint32_t
{
    TUNING_MESSAGE_SOUND_10 = 0xC519BFC0u,
    TUNING_MESSAGE_SOUND_2 = 0xC519BFC3u,
};

void PopTuningHelpBar()
{
    MenuScreen::PopHelpBar();
}

uint32_t GetTuningPortMask()
{
    const int port = TheRaceCoordinator != nullptr ? TheRaceCoordinator->ControllingPort : -1;
    // One bit for each port: port 2 gives 4. Without a coordinator, or with a port outside 0..3,
    // the mask is 0.
    return port >= 0 && port <= 3 ? 1u << port : 0u;
}

uint32_t GetTuningScreenMask()
{
    // Tuning from the garage accepts bits 0..7, which include all four ports; otherwise only the
    // controlling port counts.
    return TheTuningContext.GarageTuning != 0 ? 255u : GetTuningPortMask();
}

const char *GetDynoTuningScreen()
{
    const TuningContext &context = TheTuningContext;
    // Null means that there is no tuning screen to open: no car was found, no dyno run is active,
    // or Flags[0] has been set.
    if (context.Car == nullptr || !context.IsDynoRunActive() || context.Flags[0] != 0)
        return nullptr;
    return context.IsNoSetChosen() ? "UI_PerformanceTuning_Setting.fng" : DYNO_MAIN_PACKAGE;
}

void InstallTuningRaceLinks()
{
    // The race code gets the function and not its result, so the answer follows the context at the
    // moment it is asked.
    gRaceFrontEndLinks.GetDynoTuningScreen = GetDynoTuningScreen;
}

void TuningMenuOption::Act(const char *package, uint32_t message, FEObject *object, uint32_t p1, uint32_t)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    switch (Value)
    {
    case TUNING_OPTION_LEAVE_DYNO:
        LeaveDynoToRace(package);
        break;
    case TUNING_OPTION_MASTER:
        OpenTuningMaster(package);
        break;
    case TUNING_OPTION_PAUSE:
        OpenPauseOptions(package);
        break;
    case TUNING_OPTION_LEAVE_TO_RACE:
        // p1 is handed on as flags; LeaveToRace keeps its lowest port bit in the profile.
        LeaveToRace(package, message, object, p1);
        break;
    case TUNING_OPTION_DYNO_CHART:
        OpenDynoChart(package);
        break;
    default:
        break;
    }
}

static IconOption *AddTuningOption(IconScrollerMenu *menu, TuningOptionKind kind, uint32_t icon, uint32_t label)
{
    TuningMenuOption *option = new ("TuningMenuOption") TuningMenuOption(kind, icon, label);
    // The allocation is checked, so when it yields nothing the menu simply lacks this option.
    if (option == nullptr)
        return nullptr;
    return AddToMenu(menu, option);
}

static IconOption *AddShopReaction(IconScrollerMenu *menu, int reaction, uint32_t icon, uint32_t label, bool selectable)
{
    ShopOption *option = new ("ShopOption") ShopOption(reaction, 0, icon, label);
    if (option == nullptr)
        return nullptr;
    option->Selectable = selectable ? 1 : 0;
    return AddToMenu(menu, option);
}

void BuildDynoMainMenu(IconScrollerMenu *menu)
{
    if (menu == nullptr)
        return;
    AddTuningOption(menu, TUNING_OPTION_LEAVE_DYNO, 314269346u, 273762763u);
    AddShopReaction(menu, SHOP_REACTION_DYNO_SHOP, 0xB295A6B6u, 0x80833FC2u, false);
    AddTuningOption(menu, TUNING_OPTION_MASTER, 0xD4060FC4u, 0xA34E13BDu);
    AddShopReaction(menu, SHOP_REACTION_DYNO_CHART, 0xFE1E723Eu, 416653622u, false);
    AddTuningOption(menu, TUNING_OPTION_PAUSE, 1376642275u, 0xB34993C9u);
    AddShopReaction(menu, SHOP_REACTION_DYNO_SELECTABLE, 1285436646u, 0xDE5CDFB2u, true);
    // The input mask follows the controlling port even when tuning from the garage, unlike
    // GetTuningScreenMask.
    FEngSetPackageInputMasks(menu->PackageName, GetTuningPortMask());
}

void BuildTuningMasterMenu(IconScrollerMenu *menu)
{
    if (menu == nullptr)
        return;
    TuningContext &context = TheTuningContext;
    AddTuningOption(menu, TUNING_OPTION_MASTER, 0xD4060FC4u, 0xA34E13BDu);
    AddTuningOption(menu, TUNING_OPTION_LEAVE_TO_RACE, 0xF188098Cu, 0xF62234EFu);
    AddTuningOption(menu, TUNING_OPTION_DYNO_CHART, 0xFE1E723Eu, 1131188692u);
    // This entry can be selected only while a set is chosen and the live sliders differ from the
    // one stored in the car. The test runs when the menu is built, so later edits show only after
    // building it again.
    AddShopReaction(menu, SHOP_REACTION_GO_TO_SETTING, 0xC2B2829Cu, 0xFFE08459u,
                    !context.IsNoSetChosen() && context.IsSetChanged(context.GetChosenSet()));
    // Unlike the entry above, this one is missing altogether when nothing has changed, so the
    // position of the last option varies.
    if (context.AnySetChanged())
        AddShopReaction(menu, SHOP_REACTION_SAVE_CHANGES, 1946065335u, 1090672835u, false);
    AddShopReaction(menu, SHOP_REACTION_DYNO_SELECTABLE, 1285436646u, 0xDE5CDFB2u, true);
}

IconOption *AddTuningCategoryOption(IconScrollerMenu *menu, int category, uint32_t icon, uint32_t label)
{
    if (menu == nullptr)
        return nullptr;
    ShopOption *option = new ("TuningCategoryOption") ShopOption(SHOP_REACTION_TUNING_CATEGORY, category, icon, label);
    if (option == nullptr)
        return nullptr;
    // An unavailable category is still added, locked and not selectable, so the menu keeps the
    // same entries for every car.
    const bool available = IsTuningCategoryAvailable(category);
    option->Selectable = available ? 1 : 0;
    option->Locked = available ? 0 : 1;
    return AddToMenu(menu, option);
}

void LeaveDynoToRace(const char *package)
{
    PopTuningHelpBar();
    // Only the screen exit is queued. The car, the live settings and the active dyno run stay in
    // the context.
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueScreenExit(SCREEN_EXIT_RACE);
    FEScreenSetValue(package, 0);
}

int FilterTuningScreenSound(uint32_t message, int defaultEvent)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_BACK:
    case FE_MESSAGE_PAD_DOWN:
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
    case FE_MESSAGE_PAD_UP:
        // Moving and going back keep the sound the caller proposes. The two tuning messages
        // replace it with their own event number, and any other message gives -1.
        return defaultEvent;
    case TUNING_MESSAGE_SOUND_10:
        return 10;
    case TUNING_MESSAGE_SOUND_2:
        return 2;
    default:
        return -1;
    }
}

// The lowest of bits 0..3 set in the flags; -1 when none is.
static int LowestFlag(uint32_t flags)
{
    // Flags of 6 have bits 1 and 2 set and give 1. Bits above 3 are ignored, so 16 gives -1.
    for (int bit = 0; bit < 4; bit++)
    {
        if (flags & (1u << bit))
            return bit;
    }
    return -1;
}

void LeaveToRace(const char *package, uint32_t message, FEObject *, uint32_t flags)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    TuningContext &context = TheTuningContext;
    PopTuningHelpBar();
    // Without live settings the scratch set keeps its earlier values, unlike in SaveLiveToScratch,
    // which resets it first.
    if (context.LiveSettings != nullptr)
        context.Scratch = context.LiveSettings->GetSliders();
    // This and the next line do together what SetDynoRunActive(false) does. End is not called, so
    // the car and the live settings remain bound.
    gTuningLinks.SetFocusPauseBlocked(false);
    context.DynoRunActive = 0;
    context.GarageTuning = 0;
    FEScreenSetValue(package, 0);
    // The exit is queued only when the race is paused; the placement below is restarted in either
    // case.
    if (TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_PAUSE)
        TheRaceCoordinator->QueueScreenExit(SCREEN_EXIT_RACE);
    RestartRacePlacement();
    const int player = context.Player == 1 ? 1 : 0;
    // Both players' words lie in profile 0: word 2 for player 0 and word 3 for player 1. With none
    // of the four port bits set, -1 is stored.
    TheFEDatabase.Profiles[0].Words1To8[PROFILE_PLAYER_WORD + player] = LowestFlag(flags);
}

void LeaveTuning(const char *screenPackage)
{
    TuningContext &context = TheTuningContext;
    PopTuningHelpBar();
    // The front end's package is chosen before the context is ended. An unknown target leaves the
    // current package as it is.
    switch (context.ReturnTarget)
    {
    case TUNING_RETURN_CAREER:
        SetFrontEndCurrentPackage("UI_CareerCrib.fng");
        context.CareerReturn = 1;
        // The front end comes back at the crib: it loads with the crib's platform, not the showroom.
        SetCribPlatformRequested(true);
        break;
    case TUNING_RETURN_PERFORMANCE:
        SetFrontEndCurrentPackage("UI_ChoosePerformanceCategory.fng");
        break;
    case TUNING_RETURN_CUSTOMIZE:
        SetFrontEndCurrentPackage("UI_ChooseCustomizeCategory.fng");
        break;
    default:
        break;
    }
    FEScreenSetValue(screenPackage, 0);
    // End does not clear the dyno run or the flags, so they follow here. With no car and no active
    // run, GetDynoTuningScreen returns null from now on.
    context.End();
    context.DynoRunActive = 0;
    context.Flags[0] = context.Flags[1] = 0;
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueScreenExit(SCREEN_EXIT_TUNING);
}

void OpenDynoChart(const char *package)
{
    TheFEng.SwitchPackage(package, DYNO_CHART_PACKAGE, 0);
}

void OpenPauseOptions(const char *package)
{
    TheFEng.SwitchPackage(package, "UI_PauseOptionsMain.fng", 0);
}

void OpenTuningMaster(const char *package)
{
    TheFEng.SwitchPackage(package, "UI_PerformanceTuning_Master.fng", 0);
}

// Leaving the chart takes several messages. Accept or back is remembered in Message and starts the
// forward script. When the exit completes, accept only sets ExitArmed, and the dialog message that
// follows switches to the dyno's main screen. Back switches the package as soon as the exit
// completes and arms nothing.
void DynoChartMenu::Notify(uint32_t message)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_PAD_BACK:
        // Presses are ignored while the forward script runs; otherwise a second one could change
        // Message halfway through the exit.
        if (FEngIsScriptRunningHash(Package, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
            return;
        Message = message;
        ForwardMenu(Package);
        PopTuningHelpBar();
        return;
    case FE_MESSAGE_DIALOG:
        if (!ExitArmed)
            return;
        // Disarmed before the package is changed, so a further dialog message does nothing.
        ExitArmed = 0;
        if (Message == FE_MESSAGE_PAD_ACCEPT)
            TheFEng.SwitchPackage(Package, DYNO_MAIN_PACKAGE, 0);
        else if (Message == FE_MESSAGE_PAD_BACK)
            TheFEng.PopPackage(DYNO_CHART_PACKAGE);
        return;
    case FE_MESSAGE_EXIT_COMPLETE:
        if (Message == FE_MESSAGE_PAD_ACCEPT)
            ExitArmed = 1;
        else if (Message == FE_MESSAGE_PAD_BACK)
            TheFEng.SwitchPackage(Package, DYNO_CHART_PACKAGE, 1);
        return;
    default:
        return;
    }
}

void DynoChartMenuNotify(DynoChartMenu *menu, uint32_t message)
{
    if (menu != nullptr)
        menu->Notify(message);
}

uint32_t GetLeaveTuningText()
{
    // The online car lot is tested first and wins over the return target. In free roam both shop
    // targets, performance and customize, share one text and only the career target gets the
    // crib's.
    if (TheFEDatabase.GameMode == TUNING_ONLINE_CAR_LOT_MODE)
        return TUNING_LEAVE_ONLINE_TEXT;
    if (TheFEDatabase.IsFreeRoamMode())
        return TheTuningContext.ReturnTarget != TUNING_RETURN_CAREER ? TUNING_LEAVE_SHOP_TEXT : TUNING_LEAVE_CRIB_TEXT;
    return TUNING_LEAVE_TEXT;
}

const char *GetTuningCategoryPackage(int category, bool firstGearAvailable)
{
    switch (category)
    {
    case 1:
        return firstGearAvailable ? "UI_PerformanceTuning_Drivetrain.fng" : "UI_PerformanceTuning_Sliders.fng";
    case 4:
    case 5:
        return "UI_PerformanceTuning_Graph.fng";
    case 6:
        return "UI_PerformanceTuning_NOS.fng";
    default:
        // Categories 0, 2 and 3 share the slider screen. A number outside 0..6, such as -1 or 7,
        // has no screen and gives null, which the caller has to check.
        return category >= 0 && category < TUNING_CATEGORIES ? "UI_PerformanceTuning_Sliders.fng" : nullptr;
    }
}

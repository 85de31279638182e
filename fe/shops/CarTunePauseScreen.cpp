/*
 * Builds an icon menu from one of two item tables, depending on whether the shared
 * TheTuningContext says the car is on the dyno, and carries out what the player picks. A press
 * reaches NotificationMessage, which hands the current item's value to Act; Act opens another
 * screen or raises a question, and the answer comes back to NotificationMessage as a message of
 * its own. The tuning sets and the dyno run flag live in TheTuningContext, not in the screen.
 * Dimming started for a question has to be stopped by the answers that stay on this screen.
 */
#include "fe/shops/CarTunePauseScreen.h"

#include "base/MemoryPool.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningLinks.h"
#include "customization/tuning/TuningMenus.h"
#include "fe/shops/ChooseTuningSetting.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconOption.h"
#include "race/coordinator/RaceCoordinator.h"

namespace
{

const uint32_t kSetNameText = 0x242217C1u;
const uint32_t kSetNames[TUNING_SETS] = {0x5AE1D9E5u, 0x5B4967F0u, 0xC476882Bu, 0xCA169C60u, 0xCC76DEE5u};
const uint32_t kLoadSet = 0x159C894Du, kLeaveA = 0x461A18EEu, kLeaveB = 0x8867412Du, kToDyno = 0x526ADEFCu,
               kKeepAndStay = 0x8FB8A616u, kCancel = 0xB4623F67u, kQuitYes = 0xE1A57D51u;
const uint32_t kQuitQuestion = 0x0972A44Bu, kToDynoQuestion = 0x455C3F80u, kSaveQuestion = 0x0D7DE8ABu,
               kChangeSetQuestion = 0xA2323032u, kSaveBeforeLeaving = 0x71851654u;
const int kScreenExitQuit = 3, kScreenExitToDyno = 10;

struct ItemRow
{
    int Item;
    uint32_t Icon, Label;
};
// Setup adds the rows in table order, so reordering the table reorders the menu.
const ItemRow kTestDriveItems[] = {
    {DYNO_ITEM_RESUME, 0x12BB5EA2u, 0x105149CBu},      {DYNO_ITEM_QUIT, 0xB295A6B6u, 0x80833FC2u},
    {DYNO_ITEM_TUNE, 0xD4060FC4u, 0xA34E13BDu},        {DYNO_ITEM_BACK_TO_DYNO, 0xFE1E723Eu, 0x18D5A136u},
    {DYNO_ITEM_OPTIONS, 0x520DE4E3u, 0xB34993C9u},     {DYNO_ITEM_LEAVE, 0x4C9E34E6u, 0xDE5CDFB2u},
};
const ItemRow kDynoItems[] = {
    {DYNO_ITEM_TUNE, 0xD4060FC4u, 0xA34E13BDu},       {DYNO_ITEM_TEST_DRIVE, 0xF188098Cu, 0xF62234EFu},
    {DYNO_ITEM_RUN, 0xFE1E723Eu, 0x436C91D4u},        {DYNO_ITEM_CHANGE_SET, 0xC2B2829Cu, 0xFFE08459u},
    {DYNO_ITEM_SAVE, 0x73FE99B7u, 0x410258C3u},       {DYNO_ITEM_LEAVE, 0x4C9E34E6u, 0xDE5CDFB2u},
};

class DynoMenuItem : public IconOption
{
  public:
    // The row's item number becomes the option's Value, which HasItem and the button press read
    // back.
    DynoMenuItem(const ItemRow &row) : IconOption(row.Icon, row.Label, 0, row.Item) { ActAtOnce = 1; }
    // The screen acts for its items.
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
};

bool OnDyno()
{
    return TheTuningContext.GarageTuning != 0;
}

// The working set is reset and takes the live sliders.
void ResetWorkingSet()
{
    // Without live settings the working set simply stays reset.
    TuningContext &context = TheTuningContext;
    context.Scratch.Reset();
    if (context.LiveSettings != nullptr)
        context.Scratch = context.LiveSettings->GetSliders();
}

} // namespace

MenuScreen *CreateCarTunePauseScreen(const FEScreenCreateData *data)
{
    return new ("CarTunePauseScreen") CarTunePauseScreen(data);
}

CarTunePauseScreen::CarTunePauseScreen(const FEScreenCreateData *data) : TuningMenuScreen(data)
{
    EnterTuningMenus();
    // Setup is virtual, but a call from a constructor runs this class's version, even when a
    // derived class overrides it.
    Setup();
}

void CarTunePauseScreen::Setup()
{
    TuningContext &context = TheTuningContext;
    if (OnDyno())
    {
        // The save row is judged once, as the rows are built: the dyno menu has six rows with a
        // changed set and five without.
        for (const ItemRow &row : kDynoItems)
            if (row.Item != DYNO_ITEM_SAVE || context.AnySetChanged())
                AddOption(new ("DynoMenuItem") DynoMenuItem(row));
    }
    else
    {
        for (const ItemRow &row : kTestDriveItems)
            AddOption(new ("DynoMenuItem") DynoMenuItem(row));
        // The test-drive menu takes its input mask from the tuning ports; the dyno menu leaves the
        // package's masks as they are.
        FEngSetPackageInputMasks(PackageName, GetTuningPortMask());
    }
    SelectRemembered();
    // During a dyno run bit 0x400 is dropped from the button mask; NotificationMessage ignores
    // back and start for as long as the run is active.
    gFEScreenLinks.ShowNavigationButtons(PackageName, context.IsDynoRunActive() ? 0x4u : 0x404u);
}

bool CarTunePauseScreen::HasItem(int item) const
{
    // Scroller positions run from 1 to Count() inclusive, not from 0. Locked items are found too.
    for (int i = 1; i <= Scroller.Count(); i++)
        if (Scroller.ItemAt(i)->Value == item)
            return true;
    return false;
}

void CarTunePauseScreen::UpdateHeaderTexts()
{
    IconScrollerMenu::UpdateHeaderTexts();
    const int set = TheTuningContext.GetChosenSet();
    // The range check guards the index into kSetNames. With no valid set the label is printed
    // empty, so the name of an earlier set doesn't stay on screen.
    if (set >= 0 && set < TUNING_SETS)
        FEngSetStringLabel(PackageName, kSetNameText, kSetNames[set]);
    else
        FEngPrintf(PackageName, kSetNameText, "%s", "");
}

void CarTunePauseScreen::Leave()
{
    TuningContext &context = TheTuningContext;
    // The question is raised only when there is a changed set and a profile in use to save to;
    // otherwise the screen leaves at once. Both answers store the sets in the car, but only
    // TUNING_MSG_SAVE also starts a memory card operation.
    if (context.AnySetChanged() && TheFEDatabase.Profiles[0].ProfileInUse())
    {
        Ask(kSaveBeforeLeaving, TUNING_MSG_SAVE, TUNING_MSG_DONT_SAVE);
        return;
    }
    LeaveTuning(PackageName);
}

void CarTunePauseScreen::Act(int item, uint32_t one)
{
    TuningContext &context = TheTuningContext;
    switch (item)
    {
    case DYNO_ITEM_RESUME:
        LeaveDynoToRace(PackageName);
        break;
    case DYNO_ITEM_QUIT:
        // Declining and cancelling both send TUNING_MSG_STAY, whose case ends the dimming started
        // here.
        ShowDialogTwoButtonLang(PackageName, "UI_InGameDialog.fng", 0x00000639u, 0x541389E5u, kQuitYes,
                                TUNING_MSG_STAY, TUNING_MSG_STAY, 0, kQuitQuestion);
        StartDim();
        break;
    case DYNO_ITEM_TUNE:
        OpenTuningMaster(PackageName);
        break;
    case DYNO_ITEM_BACK_TO_DYNO:
        Ask(kToDynoQuestion, kToDyno, TUNING_MSG_STAY);
        break;
    case DYNO_ITEM_OPTIONS:
        OpenPauseOptions(PackageName);
        break;
    case DYNO_ITEM_LEAVE:
        AskToLeave();
        break;
    case DYNO_ITEM_TEST_DRIVE:
        LeaveToRace(PackageName, FE_MESSAGE_BUTTON_PRESSED, nullptr, one);
        break;
    case DYNO_ITEM_RUN:
        OpenDynoChart(PackageName);
        break;
    case DYNO_ITEM_CHANGE_SET:
        // The question appears only for a chosen set with unsaved changes. Keeping them writes the
        // live sliders into the set before the settings screen opens; TUNING_MSG_TO_SETTINGS opens
        // it without writing.
        if (context.Car != nullptr && !context.IsNoSetChosen() && context.IsSetChanged(context.GetChosenSet()))
        {
            ShowDialogTwoButtonLang(PackageName, "", 0xF770u, 0x061Cu, TUNING_MSG_KEEP_CHANGES, TUNING_MSG_TO_SETTINGS,
                                    TUNING_MSG_STAY, 0, kChangeSetQuestion);
            StartDim();
        }
        else
            TheFEng.SwitchPackage(PackageName, TUNING_SETTING_PACKAGE, 0);
        break;
    case DYNO_ITEM_SAVE:
        Ask(kSaveQuestion, TUNING_MSG_SAVE_SETS, TUNING_MSG_STAY);
        break;
    default:
        break;
    }
}

void CarTunePauseScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    TuningContext &context = TheTuningContext;
    if (DropsBuildTickInput(message))
        return;
    // Dropped before the base handler sees it, so a running dyno run can't be backed out of.
    if ((message == FE_MESSAGE_PAD_BACK || message == FE_MESSAGE_PAD_START) && context.IsDynoRunActive())
        return;
    // Start is rewritten as back, so the base handler and the switch below treat both alike.
    // ExitMessage remembers that an exit was asked for until the exit animation reports
    // completion.
    if (message == FE_MESSAGE_PAD_START)
    {
        ExitMessage = FE_MESSAGE_PAD_START;
        message = FE_MESSAGE_PAD_BACK;
    }
    else if (message == FE_MESSAGE_PAD_BACK)
        ExitMessage = FE_MESSAGE_PAD_BACK;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    // Read after the base handler has run, so it is the item current once the message has taken
    // effect.
    const IconOption *current = Scroller.GetCurrent();
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        if (current != nullptr && !current->Locked)
            Act(current->Value, one);
        break;
    case FE_MESSAGE_PAD_BACK:
        // This only starts the exit; the return to the race waits for FE_MESSAGE_EXIT_COMPLETE.
        StartShopForward(PackageName);
        PopTuningHelpBar();
        break;
    case kLoadSet:
        context.LoadSetToLive(context.GetChosenSet());
        StopDim();
        break;
    case TUNING_MSG_STAY:
    case kCancel:
        StopDim();
        break;
    case TUNING_MSG_DONT_SAVE:
        context.StoreSetsInCar(context.GetChosenSet());
        LeaveTuning(PackageName);
        break;
    case kLeaveA:
    case kLeaveB:
        LeaveTuning(PackageName);
        break;
    case TUNING_MSG_SAVE:
        // The sets go into the car before the operation starts, so the saved data can include
        // them. Unlike TUNING_MSG_DONT_SAVE, this case doesn't leave by itself; LeaveTuning needs
        // a later message.
        context.StoreSetsInCar(context.GetChosenSet());
        SaveStarted = 1;
        StartMemcardOperation(PackageName, PackageName, TUNING_SAVE_OPERATION, nullptr, nullptr, 0, 0);
        break;
    case TUNING_MSG_KEEP_CHANGES:
        context.SaveLiveToSet(context.GetChosenSet());
        TheFEng.SwitchPackage(PackageName, TUNING_SETTING_PACKAGE, 0);
        break;
    case TUNING_MSG_TO_SETTINGS:
        TheFEng.SwitchPackage(PackageName, TUNING_SETTING_PACKAGE, 0);
        break;
    case TUNING_MSG_LEAVE:
        // The answered question's dimming ends first, because Leave may raise a second question.
        StopDim();
        Leave();
        break;
    case TUNING_MSG_SAVE_SETS:
        StopDim();
        StartMemcardOperation(PackageName, PackageName, TUNING_SAVE_ONLY_OPERATION, nullptr, nullptr, 0, 0);
        break;
    case kToDyno:
        PopTuningHelpBar();
        // The working set is refreshed and the dyno flags are set before the exit is queued.
        // GarageTuning is what OnDyno tests, so a menu built after this gets the dyno rows.
        ResetWorkingSet();
        context.Flags[0] = 0;
        context.SetDynoRunActive(true);
        context.GarageTuning = 1;
        if (TheRaceCoordinator != nullptr)
            TheRaceCoordinator->QueueScreenExit(kScreenExitToDyno);
        break;
    case kKeepAndStay:
        context.SaveLiveToSet(context.GetChosenSet());
        StopDim();
        break;
    case kQuitYes:
        PopTuningHelpBar();
        ResetWorkingSet();
        if (TheRaceCoordinator != nullptr)
            TheRaceCoordinator->QueueScreenExit(kScreenExitQuit);
        FEScreenSetValue(PackageName, 0);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // An exit that neither back nor start began is ignored. Clearing ExitMessage keeps a
        // repeated completion from leaving twice.
        if (ExitMessage == FE_MESSAGE_PAD_BACK || ExitMessage == FE_MESSAGE_PAD_START)
        {
            ExitMessage = 0;
            FEScreenSetValue(PackageName, 0);
            ExitToRace(TUNING_SCREEN_EXIT_RESUME);
        }
        break;
    default:
        break;
    }
}

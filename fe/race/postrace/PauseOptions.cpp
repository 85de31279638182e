/*
 * Runs the two pause option screens and applies option changes recorded for the replay. Leaving a
 * screen normally notes the cause and starts the forward animation; when FE_MESSAGE_EXIT_COMPLETE
 * arrives, the noted cause decides which package comes next. Resuming takes one step more: a
 * Resume flag is set, and the next tick sends the race its screen exit and pops the package. The
 * list screen builds the rows of the page that GetOptionsPage returns. On its gameplay page a
 * profile question can hold up the exit, and DialogPending stays set until an answer arrives.
 */
#include "fe/race/postrace/PauseOptions.h"

#include "base/core/SysTrace.h"
#include "fe/race/postrace/PauseMenu.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "feng/PausePort.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/OptionPages.h"
#include "feng/widgets/OptionRows.h"
#include "feng/widgets/OptionsMenuItems.h"
#include "input/InputDevices.h"
#include "input/JoystickPort.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/replay/ReplayLinks.h"
#include "race/world/Car.h"
#include "control/CarDriver.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "render/engine/RenderOptions.h"

#include <initializer_list>

namespace
{
const int kExitResume = 1;
const uint32_t kPageHeaders[4] = {0x737D1B97u, 0xEF1BB23Bu, 0xE8647E75u, 0xD9DC2F12u};
const uint32_t kHelpBarMask = 255;

// True while an exit is already under way. The handlers test it so that a second press cannot
// start the animation again or replace the cause of the first.
bool ForwardRunning(const char *package)
{
    return FEngIsScriptRunning(package, FE_OBJECT_MENU_FORWARD, "FORWARD");
}

void StartForward(const char *package)
{
    FEngSetScriptHash(package, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
}

void SetPauseHeaders(const char *package)
{
    FEngSetStringLabelByName(package, "Header_text", PAUSE_OPTIONS_HEADER);
    FEngSetStringLabelByName(package, "Back_button", PAUSE_OPTIONS_BACK_LABEL);
    FEngSetStringLabelByName(package, "Select_button", PAUSE_OPTIONS_SELECT_LABEL);
}
} // namespace

// The kind is sorted out before the player is looked up, because a forced result needs no player
// entry and counts as applied even when no race exists. For the other kinds the value goes to the
// player's settings first and then to the car, if there is one: handling with value 1 for player 0
// sets CarOption to 1 in both places.
bool ApplyRecordedOptionChange(int kind, int player, int value)
{
    if (kind == OPTION_EVENT_FORCED_RESULT)
    {
        if (TheRace != nullptr)
        {
            TheRace->ForcedPlace = value;
            TheRace->ForcedPlayer = player;
        }
        return true;
    }
    // This range leaves just three kinds, so the final else below can only be the jump cameras. A
    // new kind needs both a wider range and a branch of its own.
    if (kind < OPTION_EVENT_TRANSMISSION || kind > OPTION_EVENT_JUMP_CAMS)
        return false;
    // The index is tested before the table is read: -1 or PLAYER_MAX gives a null player and the
    // answer false.
    Player *p = player >= 0 && player < PLAYER_MAX ? gPlayersByIndex[player] : nullptr;
    if (p == nullptr)
        return false;
    Car *car = p->car;
    if (kind == OPTION_EVENT_TRANSMISSION)
    {
        // The setting must be stored before the driver is updated, since the mode is read back
        // through IsManualTransmission. Without a car or a driver the setting alone changes, and
        // the result is still true.
        p->settings.ManualTransmission = (uint8_t)value;
        if (car != nullptr && car->Driver != nullptr)
            car->Driver->SetTransmissionMode(p->IsManualTransmission() ? 1 : 0);
    }
    else if (kind == OPTION_EVENT_HANDLING)
    {
        p->settings.CarOption = (uint8_t)value;
        if (car != nullptr)
            car->CarOption = p->settings.CarOption;
    }
    else
    {
        p->eventBudget = (float)value;
    }
    return true;
}

// Fits the replay link, which takes no result, so a refused change is dropped silently.
static void ApplyRecordedOptionEvent(int kind, int player, int value)
{
    ApplyRecordedOptionChange(kind, player, value);
}

void InstallPauseOptionLinks()
{
    gReplayLinks.ApplyOptionEvent = ApplyRecordedOptionEvent;
}

int PauseOptionsPort()
{
    // -1 means that the pausing player has no port, and only then is the coordinator asked.
    const int port = GetPortOfPlayer(GetPausingPlayer());
    if (port != -1)
        return port;
    return TheRaceCoordinator != nullptr ? TheRaceCoordinator->ControllingPort : 0;
}

bool PauseOptionsDynoRun()
{
    return TheRaceParameters.PerformanceTuning != 0;
}

// The pause options main menu.

UIPauseOptionsMain::UIPauseOptionsMain(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    PostRacePushHelpBar();
    Setup();
}

void UIPauseOptionsMain::Setup()
{
    SetPauseHeaders(PackageName);
    // A creator may return null, and its group is then left out of the menu.
    for (OptionsMenuItem *item : {NewOMAudio(), NewOMDisplay(), NewOMGameplay(), NewOMPlayer()})
        if (item != nullptr)
            AddOption(item);
    // The index saved when a group was opened puts the cursor back on that icon after the player
    // returns from its page. If no item matches the index, the scroller keeps its own current
    // item.
    if (IconOption *kept = Scroller.ItemAt(FEScreenGetValue(PackageName)))
        Scroller.SetCurrent(kept);
    Scroller.Moved = 1;
    UpdateHeaderTexts();
}

// The base class sees each message first, and a press counts only if it is then the remembered
// message. Button, start and back each store ExitCause and start the animation, and the switch to
// another package waits for FE_MESSAGE_EXIT_COMPLETE.
void UIPauseOptionsMain::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        if (RememberedMessage == FE_MESSAGE_BUTTON_PRESSED && !ForwardRunning(PackageName))
        {
            FEScreenSetValue(PackageName, Scroller.GetCurrentIndex());
            ExitCause = message;
            StartForward(PackageName);
        }
        break;
    case FE_MESSAGE_PAD_START:
        if (!IsJoystickConnected(PauseOptionsPort()) || ForwardRunning(PackageName))
            break;
        // Input stops here because the race is about to resume. The saved cursors of this menu and
        // of the pause menu go back to 0, so the next pause does not open on an old choice.
        PostRacePopHelpBar();
        StopInput();
        ExitCause = message;
        StartForward(PackageName);
        FEScreenSetValue(PackageName, 0);
        FEScreenSetValue(PAUSE_MENU_PACKAGE, 0);
        break;
    case FE_MESSAGE_PAD_BACK:
        if (ForwardRunning(PackageName))
            break;
        FEScreenSetValue(PackageName, 0);
        ExitCause = message;
        StartForward(PackageName);
        PostRacePopHelpBar();
        break;
    case FE_MESSAGE_EXIT_COMPLETE: {
        // The cause is copied and cleared before it is used, so a repeated completion message
        // finds 0 and does nothing.
        const uint32_t cause = ExitCause;
        ExitCause = 0;
        if (cause == FE_MESSAGE_BUTTON_PRESSED)
            FEngSwitchPackage(PackageName, PAUSE_OPTIONS_PAGE_PACKAGE, nullptr);
        else if (cause == FE_MESSAGE_PAD_BACK)
            FEngSwitchPackage(PackageName, PauseOptionsDynoRun() ? PAUSE_DYNO_PACKAGE : PAUSE_MENU_PACKAGE, nullptr);
        else if (cause == FE_MESSAGE_PAD_START)
            Resume = 1;
        break;
    }
    case FE_MESSAGE_TICK:
        // Start ends here, on the first tick after the animation completed. The flag is cleared
        // first so that the race gets a single exit, and popping the package comes last.
        if (!Resume)
            break;
        Resume = 0;
        FEScreenSetValue(PackageName, 0);
        SysTracePrint(SYS_TRACE_POSTRACE, "PAUSE OPTIONS: resume\n");
        PostRaceScreenExit(kExitResume);
        FEngPopPackage(PackageName);
        break;
    default:
        break;
    }
}

// The pause options list.

UIPauseOptions::UIPauseOptions(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    VisibleRows = OPTIONS_VISIBLE_ROWS;
    Setup();
    PushHelpBar(kHelpBarMask);
    DialogPending = 0;
}

// Rebuilds the list for the current page. The scroll arrows are hidden first and shown again just
// for the player page. A page outside the four known ones gets neither headers nor rows.
void UIPauseOptions::Setup()
{
    Resume = 0;
    VibrationRowIndex = 0;
    FEngHideByName(PackageName, "ScrollBar_Arrow_1");
    FEngHideByName(PackageName, "ScrollBar_Arrow_2");
    const int page = GetOptionsPage();
    // Also guards the index into kPageHeaders, which has one entry for each page in the order of
    // the page constants.
    if (page >= OPTIONS_PAGE_AUDIO && page <= OPTIONS_PAGE_PLAYER)
    {
        SetPauseHeaders(PackageName);
        FEngSetStringLabelByName(PackageName, "Header_text2", kPageHeaders[page]);
    }
    switch (page)
    {
    case OPTIONS_PAGE_AUDIO: BuildAudioPage(); break;
    case OPTIONS_PAGE_DISPLAY: BuildDisplayPage(); break;
    case OPTIONS_PAGE_GAMEPLAY: BuildGameplayPage(); break;
    case OPTIONS_PAGE_PLAYER:
        BuildPlayerPage();
        FEngShowByName(PackageName, "ScrollBar_Arrow_1");
        FEngShowByName(PackageName, "ScrollBar_Arrow_2");
        break;
    default: break;
    }
    SelectInitialOption(FEScreenGetValue(PackageName));
}

void UIPauseOptions::BuildAudioPage()
{
    AddSliderWidget(new AOMasterVol(), true);
    AddSliderWidget(new AOFEMusicVol(), true);
    AddSliderWidget(new AOIGMusicVol(), true);
    AddSliderWidget(new AOSFXMasterVol(), true);
    AddSliderWidget(new PAOTireVol(), true);
    AddSliderWidget(new AOEngineVol(), true);
}

void UIPauseOptions::BuildDisplayPage()
{
    // The resolution row is created first because the level of detail row takes a pointer to it.
    // Both are rows of the same list.
    PCOResolution *resolution = new PCOResolution();
    AddOptionWidget(resolution, true);
    AddSliderWidget(new PCOLevelOfDetail(resolution), true);
    AddLabelWidget(new PCOCustomizeSettings());
    AddLabelWidget(new PCODefaultSettings());
}

void UIPauseOptions::BuildGameplayPage()
{
    AddOptionWidget(new GOJumpCams(), true);
    AddOptionWidget(new GORearview(), true);
    AddOptionWidget(new GOSpeedoUnits(), true);
    AddOptionWidget(new GOExploringMiniMap(), true);
    AddOptionWidget(new GORacingMiniMap(), true);
    // The profile's state is noted when the page is built. AskProfileDialog later passes these two
    // values on to decide whether a question is needed on leaving.
    ProfileInUseAtBuild = TheFEDatabase.Profiles[0].ProfileInUse();
    AutoSaveAtBuild = TheFEDatabase.Profiles[0].AutoSave();
}

// The rows depend on the race: a drag race has no transmission row, and a dyno run leaves out
// position, lap info, split time and leaderboard.
void UIPauseOptions::BuildPlayerPage()
{
    if (!TheRaceParameters.IsDragRace())
        AddOptionWidget(new PPOTransmission(), true);
    AddOptionWidget(new PPOHandling(), true);
    AddOptionWidget(new PPODriveCam(), true);
    // The row number is kept because it shifts with the race: the vibration row is the fourth, or
    // the third in a drag race. It is added even without a force feedback device, but as a
    // disabled row.
    VibrationRowIndex = AddOptionWidget(new COVibration(), IsForceFeedbackDevice());
    AddOptionWidget(new PPOGauges(), true);
    if (!PauseOptionsDynoRun())
    {
        AddOptionWidget(new PPOPosition(), true);
        AddOptionWidget(new PPOLapInfo(), true);
        AddOptionWidget(new PPOSplitTime(), true);
        AddOptionWidget(new POLeaderboard(), true);
    }
    AddOptionWidget(new PPOScore(), true);
}

// yesMessage is handed to the question, so the caller chooses how leaving goes on: back passes
// OPTIONS_MESSAGE_PROFILE_YES, start passes PAUSE_OPTIONS_MESSAGE_RESUME. After false the caller
// must return and let the answer's message finish the job.
bool UIPauseOptions::AskProfileDialog(uint32_t yesMessage)
{
    if (!AskGameplayProfileQuestion(PackageName, ProfileInUseAtBuild, AutoSaveAtBuild, yesMessage))
        return true;
    DialogPending = 1;
    return false;
}

// Does nothing while the animation runs, so several paths can call it without restarting the exit.
void UIPauseOptions::StartExit()
{
    if (!ForwardRunning(PackageName))
        StartForward(PackageName);
}

void UIPauseOptions::CloseAndResume()
{
    PostRacePopHelpBar();
    SysTracePrint(SYS_TRACE_POSTRACE, "PAUSE OPTIONS: resume\n");
    PostRaceScreenExit(kExitResume);
    FEngPopPackage(PackageName);
}

// Works in a fixed order: input behind an open question is dropped, a pending resume is carried
// out, and the base class then gets every message but back. Back is held until the gameplay page
// has settled its question, or the base class would act on an exit that may still be called off.
void UIPauseOptions::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    if (DialogPending && (message == FE_MESSAGE_PAD_BACK || message == FE_MESSAGE_BUTTON_PRESSED))
        return;
    if (message == FE_MESSAGE_TICK && Resume)
    {
        // Returns right after closing, so that neither the base class nor the switch below works
        // on a package that has been popped.
        Resume = 0;
        CloseAndResume();
        return;
    }
    if (message != FE_MESSAGE_PAD_BACK)
        UIWidgetMenu::NotificationMessage(message, object, one, package);
    const int page = GetOptionsPage();
    switch (message)
    {
    case FE_MESSAGE_PAD_BACK:
        if (page == OPTIONS_PAGE_GAMEPLAY && !AskProfileDialog(OPTIONS_MESSAGE_PROFILE_YES))
            return;
        StartExit();
        UIWidgetMenu::NotificationMessage(message, object, one, package);
        // Set after the base class call, so that ExitCompleted finds back as the cause whatever
        // that call left in LastMessage.
        LastMessage = FE_MESSAGE_PAD_BACK;
        break;
    case FE_MESSAGE_PAD_START:
        LastMessage = FE_MESSAGE_PAD_START;
        // Unlike back, start begins the animation before it asks. The animation may therefore end
        // while the question is open, and ExitCompleted checks DialogPending for that reason.
        StartExit();
        if (page == OPTIONS_PAGE_GAMEPLAY && !AskProfileDialog(PAUSE_OPTIONS_MESSAGE_RESUME))
            return;
        PostRacePopHelpBar();
        FEngSendMessageToPackage(PAUSE_OPTIONS_MESSAGE_RESUME, PackageName);
        break;
    case OPTIONS_MESSAGE_PROFILE_YES:
        DialogPending = 0;
        LastMessage = FE_MESSAGE_PAD_BACK;
        StartExit();
        FEScreenSetValue(PackageName, 0);
        FEngSwitchPackage(PackageName, PAUSE_OPTIONS_PACKAGE, nullptr);
        break;
    case OPTIONS_MESSAGE_PROFILE_NO:
        // With the cause cleared, an exit animation that still completes has no effect, and the
        // player stays on the page.
        LastMessage = 0;
        DialogPending = 0;
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "CALL", true);
        break;
    case PAUSE_OPTIONS_MESSAGE_RESUME:
        // Reached directly from start or through the question's answer. It only sets the flag; the
        // next tick closes the screen. The cursors of all three pause screens are reset.
        DialogPending = 0;
        Resume = 1;
        FEScreenSetValue(PackageName, 0);
        FEScreenSetValue(PAUSE_OPTIONS_PACKAGE, 0);
        FEScreenSetValue(PAUSE_MENU_PACKAGE, 0);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        // The index is 0 on pages without a vibration row, and the lookup is then skipped.
        if (FEWidget *row = VibrationRowIndex > 0 ? GetRow(VibrationRowIndex) : nullptr; row != nullptr && !row->Enabled)
            row->Disable();
        break;
    case FE_MESSAGE_RESTORE_RENDER_DEFAULTS:
        if (page != OPTIONS_PAGE_DISPLAY)
            break;
        // The options are restored before the rebuild message goes out, so that the rows are built
        // from the restored values.
        RestoreDetectedRenderOptions();
        FEngSendMessageToPackage(FE_MESSAGE_REBUILD_OPTIONS, PackageName);
        break;
    case FE_MESSAGE_EXIT_COMPLETE: ExitCompleted(); break;
    default: break;
    }
}

// Turns the noted cause into the next step: a press opens the customize screen, back returns to
// the option groups, and start sets Resume for the next tick. With a question open, back and start
// do nothing here.
void UIPauseOptions::ExitCompleted()
{
    if (LastMessage == FE_MESSAGE_BUTTON_PRESSED)
    {
        FEScreenSetValue(PackageName, 0);
        FEngSwitchPackage(PackageName, OPTIONS_PC_CUSTOMIZE_PACKAGE, nullptr);
    }
    else if (LastMessage == FE_MESSAGE_PAD_BACK && !DialogPending)
    {
        // Only back writes the display settings; start leaves them for the next back.
        if (GetOptionsPage() == OPTIONS_PAGE_DISPLAY)
            SaveRenderOptions();
        FEScreenSetValue(PackageName, 0);
        FEngSwitchPackage(PackageName, PAUSE_OPTIONS_PACKAGE, nullptr);
    }
    else if (LastMessage == FE_MESSAGE_PAD_START && !DialogPending)
        Resume = 1;
}

MenuScreen *CreateUIPauseOptions(const FEScreenCreateData *data)
{
    return new UIPauseOptions(data);
}

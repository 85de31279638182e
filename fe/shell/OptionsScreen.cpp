/*
 * Fills one list screen with the rows of the stored options page and steers it until it is left.
 * The constructor sets labels, then Setup hides the shared objects, calls the builder of the page
 * and selects the first row. Messages reach the base menu until ExitPending is set, and the switch
 * in NotificationMessage in any case; on ticks it keeps the wheel row in step with the device. An
 * exit has two steps: LastMessage holds the cause while the script plays, and ExitCompleted reads
 * it to save, ask a question or switch package.
 */
#include "fe/shell/OptionsScreen.h"

#include "base/core/SysTrace.h"
#include "fe/shell/OptionsMainScreen.h"
#include "fe/shell/ShellScreenLinks.h"
#include "fe/shell/TrailersScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/OptionRows.h"
#include "feng/widgets/OptionsMenuItems.h"
#include "render/engine/RenderOptions.h"

#include <initializer_list>

namespace
{
const uint32_t kCarStats = 0x010CBA23u;
const uint32_t kOnlineString = 0xC90DC4ABu;
const uint32_t kOnlineStringLabel = 0xB0FCF98Eu;
const uint32_t kSoundPlayerPage = 11;

// The page's header label and the screen word it sets (0: the word stays).
struct PageHeader
{
    uint32_t Header;
    uint32_t LobbyWord;
    uint32_t Word;
};
// Indexed directly by page number, so the entries must stay in page order and reach as far as
// OPTIONS_PAGE_CREDITS. A zero Header leaves the header label untouched.
const PageHeader kHeaders[9] = {
    {0xE76CD783u, 0, 0},
    {0x4204D527u, 0, 0},
    {0xD0CF6EE1u, 0, 0},
    {0xF760EABEu, 0xF35B6D7Fu, 0xF35B6D7Fu},
    {0, 0, 0},
    {0xDCFB6B36u, 0xCE497C51u, 0xD8F5EDF7u},
    {0xD10D7477u, 0xB5B3AB78u, 0xB5B3AB78u},
    {0, 0, 0},
    {0x0905101Fu, 0x844FEB00u, 0x844FEB00u},
};

// Wider than the lobby flag of the constructor, which is true for GAME_MODE_ONLINE alone; the
// label blanking on the player and controller pages applies in both modes.
bool InOnlineModes()
{
    return TheFEDatabase.GameMode == GAME_MODE_ONLINE || TheFEDatabase.GameMode == GAME_MODE_ONLINE_LOBBY;
}

void HideEverywhere(const char *package)
{
    FEngHide(package, kCarStats);
    FEngHideByName(package, "JOY_EVENT_BUTTON1");
    FEngHideByName(package, "PLAYER");
    FEngHide(package, kOnlineString);
    for (const char *name : {"ColorCal_Logo", "ColorCal_Blurb", "Colour_Calibration_Backing", "ScrollBar_Arrow_1",
                             "ScrollBar_Arrow_2"})
        FEngHideByName(package, name);
}
} // namespace

bool AudioPageHasAudioMode(int gameMode)
{
    return gameMode != GAME_MODE_ONLINE;
}

UIOptionsScreen::UIOptionsScreen(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    VisibleRows = OPTIONS_VISIBLE_ROWS;
    const bool lobby = TheFEDatabase.GameMode == GAME_MODE_ONLINE;
    if (lobby)
    {
        HelpLabel = 0xDA850671u;
        FEngHideByName(PackageName, "Player_Name");
        FEngSetScriptByName(PackageName, "OL_ICON_GROUP", "Show", true);
        FEngSetStringLabel(PackageName, kOnlineString, kOnlineStringLabel);
    }
    else
        HelpLabel = 0xED586157u;
    const int page = GetOptionsPage();
    if (page >= 0 && page <= OPTIONS_PAGE_CREDITS)
    {
        const PageHeader &h = kHeaders[page];
        if (h.Header != 0)
            FEngSetStringLabel(PackageName, OPTIONS_HEADER_TEXT, h.Header);
        // A zero word keeps the default chosen above. The audio, gameplay, player and online
        // builders assign HelpLabel again during Setup, so a table word can last only on other
        // pages.
        if ((lobby ? h.LobbyWord : h.Word) != 0)
            HelpLabel = lobby ? h.LobbyWord : h.Word;
    }
    if (page == OPTIONS_PAGE_GAMEPLAY)
        FEngHideByName(PackageName, "PLAYER");
    if (page == OPTIONS_PAGE_PLAYER)
    {
        FEngSetStringLabelByName(PackageName, "PLAYER", OptionsPlayerLabel(gOptionsPlayer));
        if (InOnlineModes())
            FEngPrintfByName(PackageName, "PLAYER", " ");
        if (lobby)
            FEngSetStringLabel(PackageName, kOnlineString, kOnlineStringLabel);
    }
    if (page == OPTIONS_PAGE_CONTROLLER && InOnlineModes())
    {
        HelpLabel = 0xD5F3F0E0u;
        FEngPrintfByName(PackageName, "PLAYER", " ");
    }
    // Must come before the lobby block: BuildPlayerPage shows the online string, and the block
    // hides it again. Being called from a constructor, it runs this class's own Setup.
    Setup();
    if (lobby)
    {
        FEngHide(PackageName, kOnlineString);
        FEngHideByName(PackageName, "JOY_EVENT_BUTTON1");
        ShowOptionsLobbyButtons(*this);
    }
}

void UIOptionsScreen::Setup()
{
    HideEverywhere(PackageName);
    // Both are reset before the builders run, as only the player page sets them; on other pages
    // WheelRow then gives null and the tick case skips the wheel row.
    WheelRowIndex = 0;
    PlayerPage = 0;
    switch (GetOptionsPage())
    {
    case OPTIONS_PAGE_AUDIO: BuildAudioPage(); break;
    case OPTIONS_PAGE_DISPLAY: BuildDisplayPage(); break;
    case OPTIONS_PAGE_GAMEPLAY: BuildGameplayPage(); break;
    case OPTIONS_PAGE_PLAYER:
        BuildPlayerPage();
        FEngShowByName(PackageName, "ScrollBar_Arrow_1");
        FEngShowByName(PackageName, "ScrollBar_Arrow_2");
        break;
    case OPTIONS_PAGE_TRAILERS:
        AddTrailerRows(this);
        break;
    case OPTIONS_PAGE_ONLINE: BuildOnlinePage(); break;
    default: break;
    }
    SelectInitialOption(0);
}

// Rows whose allocation fails are skipped.
template <typename Row> static void AddSlider(UIWidgetMenu *menu)
{
    if (Row *row = new Row())
        menu->AddSliderWidget(row, true);
}
template <typename Row> static int AddOption(UIWidgetMenu *menu)
{
    Row *row = new Row();
    return row != nullptr ? menu->AddOptionWidget(row, true) : 0;
}

void UIOptionsScreen::BuildAudioPage()
{
    AddSlider<AOMasterVol>(this);
    AddSlider<AOFEMusicVol>(this);
    AddSlider<AOIGMusicVol>(this);
    AddSlider<AOSpeechVol>(this);
    AddSlider<AOSFXMasterVol>(this);
    AddSlider<AOTireVol>(this);
    AddSlider<AOEngineVol>(this);
    if (AudioPageHasAudioMode(TheFEDatabase.GameMode))
        AddOption<AOAudioMode>(this);
    HelpLabel = 0xF6D18624u;
}

void UIOptionsScreen::BuildDisplayPage()
{
    // Made first because the level-of-detail row takes a pointer to it.
    PCOResolution *resolution = new PCOResolution();
    AddOptionWidget(resolution, true);
    AddSliderWidget(new PCOLevelOfDetail(resolution), true);
    AddLabelWidget(new PCOCustomizeSettings());
    AddLabelWidget(new PCODefaultSettings());
}

void UIOptionsScreen::BuildGameplayPage()
{
    AddOption<GOJumpCams>(this);
    AddOption<GORearview>(this);
    AddOption<GOSpeedoUnits>(this);
    AddOption<GOCareerDifficulty>(this);
    AddOption<GOExploringMiniMap>(this);
    AddOption<GORacingMiniMap>(this);
    // The flags are taken before a row can change them; ExitCompleted passes them on so that the
    // state at entry can be compared with the state at leaving.
    ProfileInUseAtBuild = TheFEDatabase.Profiles[0].ProfileInUse();
    AutoSaveAtBuild = TheFEDatabase.Profiles[0].AutoSave();
    HelpLabel = 0xB575A5E2u;
}

void UIOptionsScreen::BuildPlayerPage()
{
    AddOption<POTransmission>(this);
    AddOption<POHandling>(this);
    AddOption<PODriveCam>(this);
    AddOption<POGauges>(this);
    AddOption<POPosition>(this);
    AddOption<POLapInfo>(this);
    AddOption<POSplitTime>(this);
    AddOption<POScore>(this);
    AddOption<POLeaderBoard>(this);
    WheelRowIndex = AddLabelWidget(new COWheelOptions(false));
    AddOption<POTrannyPrompt>(this);
    FEngShow(PackageName, kOnlineString);
    if (TheFEDatabase.GameMode == GAME_MODE_ONLINE)
        FEngSetStringLabel(PackageName, kOnlineString, kOnlineStringLabel);
    // Turns on the per-tick device check and the page's own sound in GetSoundEvent.
    PlayerPage = 1;
    HelpLabel = 0xF35B6D7Fu;
}

void UIOptionsScreen::BuildOnlinePage()
{
    AddOption<OOShowPlayers>(this);
    AddOption<OOBadConnectionWarning>(this);
    // Replaces the header the constructor took from the table, because the label depends on the
    // game mode: one for GAME_MODE_ONLINE_LOBBY, the other for the rest.
    FEngSetStringLabel(PackageName, OPTIONS_HEADER_TEXT,
                       TheFEDatabase.GameMode == GAME_MODE_ONLINE_LOBBY ? 0x19889765u : 0x22B1C2E6u);
    HelpLabel = 0xE683C971u;
}

FEWidget *UIOptionsScreen::WheelRow() const
{
    return WheelRowIndex > 0 ? GetRow(WheelRowIndex) : nullptr;
}

void UIOptionsScreen::BeginBackExit()
{
    // Set even when a script is running already, so the base menu gets no further messages. In
    // that case LastMessage keeps the cause of the earlier exit, and ExitCompleted follows that
    // one.
    ExitPending = 1;
    if (StartOptionsExit(PackageName))
        LastMessage = FE_MESSAGE_PAD_BACK;
}

// The wheel row follows the options player's force-feedback device; a row being disabled under
// the highlight first hands the highlight on.
void UIOptionsScreen::FollowForceFeedback()
{
    FEWidget *row = WheelRow();
    if (row == nullptr)
        return;
    // The index is held to 0 or 1: an options player of 2, for example, reads entry 0.
    const int port = TheFEDatabase.PlayerSettings[gOptionsPlayer == 1 ? 1 : 0].Port;
    const bool available = gShellScreenLinks.IsForceFeedbackAvailable(port);
    // The device is asked about on every tick of the player page, but the row is switched only
    // when the answer and its Enabled flag differ, so once per change.
    if (available && !row->Enabled)
    {
        row->Enable();
        if (row == Current)
            row->Highlight(PackageName);
    }
    else if (!available && row->Enabled)
    {
        if (row == Current)
            FEngSendMessageToPackage(FE_MESSAGE_PAD_DOWN, PackageName);
        row->Disable();
    }
    row->PlaceObjects();
}

void UIOptionsScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // During an exit the rows must not be edited or moved through; the switch below still runs,
    // since the exit-complete message and the answers to the profile question arrive then.
    if (!ExitPending)
        UIWidgetMenu::NotificationMessage(message, object, one, package);
    const int page = GetOptionsPage();
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        if (page == OPTIONS_PAGE_TRAILERS)
            BeginBackExit();
        break;
    case FE_MESSAGE_PAD_BACK: BeginBackExit(); break;
    case FE_MESSAGE_INIT_COMPLETE:
        if (FEWidget *row = WheelRow(); row != nullptr && !row->Enabled)
            row->Disable();
        break;
    case OPTIONS_MESSAGE_REFRESH_AND_HIGHLIGHT:
        FEngSendMessageToPackage(FE_MESSAGE_REFRESH_OPTIONS, PackageName);
        if (Current != nullptr)
            Current->Highlight(PackageName);
        break;
    case FE_MESSAGE_TICK:
        if (PlayerPage)
            FollowForceFeedback();
        break;
    case FE_MESSAGE_RESTORE_RENDER_DEFAULTS:
        if (page != OPTIONS_PAGE_DISPLAY)
            break;
        RestoreDetectedRenderOptions();
        FEngSendMessageToPackage(FE_MESSAGE_REBUILD_OPTIONS, PackageName);
        break;
    case OPTIONS_MESSAGE_PROFILE_YES: FEngSwitchPackage(PackageName, OPTIONS_MAIN_PACKAGE, nullptr); break;
    case OPTIONS_MESSAGE_PROFILE_NO:
        // The answer is no, so the page stays: input reaches the base menu again and the root
        // object gets its CALL script.
        ExitPending = 0;
        FEngSetScript(PackageName, OPTIONS_ROOT_OBJECT, "CALL", true);
        break;
    case FE_MESSAGE_EXIT_COMPLETE: ExitCompleted(); break;
    default: break;
    }
}

void UIOptionsScreen::ExitCompleted()
{
    const int page = GetOptionsPage();
    if (LastMessage == FE_MESSAGE_PAD_BACK)
    {
        // Display changes are saved on the way back only; going forward to the customise page
        // skips this.
        if (page == OPTIONS_PAGE_DISPLAY)
            SaveRenderOptions();
        // A true result means the question has been put: the switch waits for its answer, and the
        // yes message in NotificationMessage performs it.
        if (page == OPTIONS_PAGE_GAMEPLAY &&
            AskGameplayProfileQuestion(PackageName, ProfileInUseAtBuild, AutoSaveAtBuild, OPTIONS_MESSAGE_PROFILE_YES))
            return;
        FEngSwitchPackage(PackageName, OPTIONS_MAIN_PACKAGE, nullptr);
        return;
    }
    if (LastMessage != FE_MESSAGE_BUTTON_PRESSED)
        return;
    if (page == OPTIONS_PAGE_DISPLAY)
        FEngSwitchPackage(PackageName, OPTIONS_PC_CUSTOMIZE_PACKAGE, nullptr);
    else if (page == OPTIONS_PAGE_PLAYER)
        FEngSwitchPackage(PackageName, OPTIONS_WHEEL_PACKAGE, nullptr);
    else if (page == OPTIONS_PAGE_TRAILERS)
        FEngSwitchPackage(PackageName, OPTIONS_TRAILERS_PACKAGE, nullptr);
}

int UIOptionsScreen::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int)
{
    // The suggested sound is ignored: the player page outside GAME_MODE_ONLINE plays its own sound
    // here, and the result is 0 in all cases.
    if (PlayerPage && TheFEDatabase.GameMode != GAME_MODE_ONLINE)
        FEPlaySoundId((int)kSoundPlayerPage);
    return 0;
}

MenuScreen *CreateUIOptionsScreen(const FEScreenCreateData *data)
{
    return new UIOptionsScreen(data);
}

/*
 * Runs the in-game pause menu: it picks the options that fit the race and game mode, reacts to the
 * pad and leaves the pause by resuming, restarting, ending the race or quitting. The constructor
 * takes the conditions once and builds the options from them. A chosen option either acts directly
 * or asks a question first, and the accepted answer comes back as a message to
 * PauseMenu::NotificationMessage. Pad back and start go through Exit instead, which remembers the
 * message in Pending until the closing animation is done and Complete carries it out.
 */
#include "fe/race/postrace/PauseMenu.h"

#include <cstdio>

#include "base/core/SysTrace.h"
#include "base/StringHash.h"
#include "fe/race/postrace/PostRaceMenu.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "feng/FEStartPackage.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/PausePort.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconOption.h"
#include "input/JoystickPort.h"
#include "platform/Input.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"

namespace
{

// Ways of leaving the pause, passed to PostRaceScreenExit. The numbering skips 5, so the values
// must not be treated as consecutive.
const int kExitResume = 1;
const int kExitResumeFreeRoam = 2;
const int kExitRestart = 3;
const int kExitEndRace = 4;
const int kExitQuit = 6;

class PauseOption : public IconOption
{
  public:
    explicit PauseOption(const PauseOptionLook &look) : IconOption(look.Icon, look.Label, 0, look.Kind)
    {
        ActAtOnce = 1;
    }

    // Resuming leaves the screen here and the options entry switches package. Restart, return to
    // free roam and quit only open a question, passing the message that stands for acceptance; the
    // work itself is done when NotificationMessage receives it.
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED) return;
        SysTracePrint(SYS_TRACE_POSTRACE, "PAUSE: option %d\n", (int)Value);
        switch (Value)
        {
        case PM_RESUME_RACE:
        case PM_RESUME_FREE_ROAM:
            PostRaceScreenExit(Value == PM_RESUME_RACE ? kExitResume : kExitResumeFreeRoam);
            FEScreenSetValue(package, 0);
            PostRacePopHelpBar();
            break;
        case PM_RESTART_RACE: PostRaceAskInGame(package, PR_MSG_RESTART_ACCEPTED, 0x0972A44Bu); break;
        case PM_QUIT_RACE_TO_FREE_ROAM: PostRaceAskInGame(package, PR_MSG_EXPLORE_ACCEPTED, 0x60B42AFBu); break;
        case PM_SWITCH_TO_OPTIONS: FEngSwitchPackage(package, PAUSE_OPTIONS_PACKAGE, nullptr); break;
        case PM_QUIT_TO_FRONT_END: {
            PostRaceAskInGame(package, PR_MSG_QUIT_REQUEST, PauseQuitText(TheOnlineRaceManager.IsHost()));
            break;
        }
        }
    }
};

} // namespace

// Writes the options in display order and returns how many were written; entries of `out` past
// that count stay untouched. A career race started from free roam, with the options open to the
// player, gives five: resume, restart, quit to free roam, options, quit. Free roam itself gives
// three, or two when the player may not open the options.
int PauseMenuOptions(const PauseMenuConditions &c, PauseOptionLook out[PM_OPTION_KINDS])
{
    int n = 0;
    const bool race = c.RaceGameMode != RACE_MODE_FREE_ROAM;
    // LAN counts as online here, so neither mode offers a restart.
    const bool online = c.GameMode == FE_MODE_ONLINE || c.GameMode == FE_MODE_LAN;
    if (race) out[n++] = {PM_RESUME_RACE, 0x12BB5EA2u, 0xF6601088u};
    if (race && c.RaceGameMode != RACE_MODE_GET_AWAY && !online) out[n++] = {PM_RESTART_RACE, 0xB295A6B6u, 0x80833FC2u};
    if (race && c.CareerFreeRoam && c.RaceGameMode != RACE_MODE_GET_AWAY)
        out[n++] = {PM_QUIT_RACE_TO_FREE_ROAM, 0x62AA0DF6u, 0xC3E5BCDCu};
    if (!race) out[n++] = {PM_RESUME_FREE_ROAM, 0x62AA0DF6u, c.CareerFreeRoam ? 0xC3E5BCDCu : 0xC44A6515u};
    if (c.PlayerCanOpenOptions) out[n++] = {PM_SWITCH_TO_OPTIONS, 0x520DE4E3u, 0xB34993C9u};
    // LAN has no label of its own and shares the last one with the remaining modes.
    const uint32_t quit = c.GameMode == FE_MODE_ONLINE         ? 0xFF956AF2u
                          : c.GameMode == FE_MODE_CAREER_WORLD ? (uint32_t)PM_LABEL_QUIT_TO_CRIB
                                                               : 0xC7E1420Cu;
    out[n++] = {PM_QUIT_TO_FRONT_END, 0x4C9E34E6u, quit};
    return n;
}

// `ranked` matters only in online mode; a LAN host gets the text of an unranked online host. In
// the remaining modes the returned number is the quit message's own value, which serves as the
// text hash as well.
uint32_t PauseQuitDialogText(int gameMode, bool host, bool ranked)
{
    if (gameMode == FE_MODE_ONLINE)
    {
        if (host) return ranked ? 0x79A85513u : 0x555BD5B6u;
        return ranked ? 0xBC25C6B1u : 0xCE50DA14u;
    }
    if (gameMode == FE_MODE_LAN) return host ? 0x555BD5B6u : 0xD63B6982u;
    if (gameMode == FE_MODE_CAREER_WORLD) return PM_TEXT_QUIT_TO_CRIB;
    return PR_MSG_QUIT_REQUEST;
}

uint32_t PauseQuitText(bool host)
{
    // The room's ranked setting is written into the profile when the game is joined or made.
    return PauseQuitDialogText(TheFEDatabase.GameMode, host, TheFEDatabase.User.Ranked != 0);
}

// A snapshot: the menu keeps the result for its lifetime, so a mode that changes while it is open
// does not alter its options.
PauseMenuConditions PauseMenuReadConditions()
{
    PauseMenuConditions c;
    c.RaceGameMode = TheRaceParameters.GameMode;
    c.GameMode = TheFEDatabase.GameMode;
    c.CareerFreeRoam = TheFEDatabase.IsFreeRoamMode();
    // The player on the pausing port opens the options unless it is held before the race.
    c.PlayerCanOpenOptions = CanPausingPlayerUsePause();
    return c;
}

void QuitToFrontEnd(const char *package)
{
    gRaceCareerLinks.ResetAfterIdle();
    FEScreenSetValue(package, 0);
    // The package to return to is chosen before the exit is posted, as it is on the way to the
    // crib.
    FEngSetStartPackage(TheFEDatabase.GetReturnPackageName(false));
    PostRaceScreenExit(kExitQuit);
}

void QuitPausedGame(const char *package)
{
    // A career's progress lives in its save data: quitting goes back to the crib, where it is
    // saved, instead of resetting it.
    if (TheFEDatabase.GameMode == FE_MODE_CAREER_WORLD)
        QuitToCareerCrib(false);
    else
        QuitToFrontEnd(package);
}

// `popHelpBar` is true only for the popping variant of the crib message; the other callers leave
// the help bar alone.
void QuitToCareerCrib(bool popHelpBar)
{
    gRaceCareerLinks.RaceQuit();
    FEngSetStartPackage("UI_CareerCrib.fng");
    PostRaceScreenExit(kExitQuit);
    if (popHelpBar) PostRacePopHelpBar();
}

MenuScreen *CreatePauseMenu(const FEScreenCreateData *data)
{
    return new PauseMenu(data);
}

MenuScreen *CreateUIPauseOptionsMain(const FEScreenCreateData *data)
{
    return new UIPauseOptionsMain(data);
}

// Conditions is filled in the initializer list because Setup reads it in the body. Only the port
// that paused controls the package: port 1 gives the mask 2. Without a coordinator port 0 is used,
// and IsInputOpen falls back the same way, so both must stay in step.
PauseMenu::PauseMenu(const FEScreenCreateData *data)
    : IconScrollerMenu(data), OpeningFrame(TheFrameClock.RealFrameCounter), Conditions(PauseMenuReadConditions())
{
    const int port = TheRaceCoordinator != nullptr ? TheRaceCoordinator->ControllingPort : 0;
    FEngSetPackageControlMask(PackageName, 1u << port);
    FEngSetStringLabelByName(PackageName, "Header_text", 0x6C839FBEu);
    FEngSetStringLabelByName(PackageName, "Back_button", 0x933DD695u);
    FEngSetStringLabelByName(PackageName, "Select_button", 0x8202C364u);
    Setup();
    UpdateHeaderTexts();
    PostRacePushHelpBar();
    SysTracePrint(SYS_TRACE_POSTRACE, "PAUSE: menu\n");
    InputScriptSignal("pause");
}

PauseMenu::~PauseMenu()
{
    PostRacePopHelpBar();
}

void PauseMenu::Setup()
{
    PauseOptionLook looks[PM_OPTION_KINDS];
    const int count = PauseMenuOptions(Conditions, looks);
    for (int i = 0; i < count; i++) AddOption(new ("PauseOption") PauseOption(looks[i]));
}

// Closed during the frame the menu was built in, so input arriving in that same frame cannot act
// on it, and closed while the controlling pad is unplugged.
bool PauseMenu::IsInputOpen() const
{
    const int port = TheRaceCoordinator != nullptr ? TheRaceCoordinator->ControllingPort : 0;
    return TheFrameClock.RealFrameCounter != OpeningFrame && IsJoystickConnected(port);
}

// The exit runs the menu's selection animation; a package without one completes at once.
void PauseMenu::Exit(uint32_t pending)
{
    PostRacePopHelpBar();
    StopInput();
    // Leaving keeps later presses from starting a second exit while the animation runs. Pending
    // must be set before the running check below, since the completion message finds its action
    // there.
    Leaving = 1;
    Pending = pending;
    FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
    FEScreenSetValue(PackageName, 0);
    if (!FEngIsScriptRunning(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD")) Complete(pending);
}

void PauseMenu::Complete(uint32_t pending)
{
    // Cleared before acting, so a further completion message finds 0 and the action is not carried
    // out twice.
    Pending = 0;
    switch (pending)
    {
    case PR_MSG_QUIT_REQUEST: QuitPausedGame(PackageName); break;
    case PM_MSG_END_RACE: PostRaceScreenExit(kExitEndRace); break;
    case PM_MSG_TO_CAREER_CRIB_POPPING: QuitToCareerCrib(true); break;
    case FE_MESSAGE_PAD_BACK:
    case FE_MESSAGE_PAD_START: PostRaceScreenExit(kExitResume); break;
    case PR_MSG_RESTART_ACCEPTED: PostRaceScreenExit(kExitRestart); break;
    default: break;
    }
}

// Messages fall into three groups: pad presses, which need open input; dialog answers and
// completion, which are handled even if the pad was unplugged meanwhile; and the rest, which goes
// on to the scroller base class.
void PauseMenu::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // Read before the switch, because the button case starts this very script and would otherwise
    // see its own animation as running.
    const bool forwardRunning = FEngIsScriptRunning(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD");
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        if (!IsInputOpen() || forwardRunning || Leaving) return;
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
        IconScrollerMenu::NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, object, one, package);
        return;
    case FE_MESSAGE_PAD_BACK:
    case FE_MESSAGE_PAD_START:
        if (IsInputOpen() && !forwardRunning && !Leaving) Exit(message);
        return;
    case PM_MSG_UNDIM_A:
    case PM_MSG_UNDIM_B: FEngSendMessageToPackage(FE_MESSAGE_ICON_STOP_DIM, PackageName); return;
    // The player stays in the menu, so its icons are lit again and the help bar is put back.
    case PR_MSG_DIALOG_CANCELLED:
        FEngSendMessageToPackage(FE_MESSAGE_ICON_STOP_DIM, PackageName);
        PostRacePushHelpBar();
        return;
    case PR_MSG_QUIT_REQUEST: QuitPausedGame(PackageName); return;
    case PR_MSG_TO_CAREER_CRIB: QuitToCareerCrib(false); return;
    case PM_MSG_TO_CAREER_CRIB_POPPING: QuitToCareerCrib(true); return;
    // Going back to free roam is handed to the race coordinator as a continue message; no exit
    // code is posted here.
    case PR_MSG_EXPLORE_ACCEPTED:
        PostRacePopHelpBar();
        PostRaceSendCoordinator(POSTRACE_MSG_CONTINUE);
        return;
    case PR_MSG_RESTART_ACCEPTED: PostRaceScreenExit(kExitRestart); return;
    case PM_MSG_END_RACE: PostRaceScreenExit(kExitEndRace); return;
    case FE_MESSAGE_EXIT_COMPLETE:
        // A button press runs the same script without setting Pending, so a completion that
        // follows it finds 0 and does nothing.
        if (Pending != 0) Complete(Pending);
        return;
    // Ticks skip the input check, so the scroller keeps updating on the opening frame and while
    // the pad is unplugged; other unlisted messages are dropped then.
    case FE_MESSAGE_TICK: break;
    default:
        if (!IsInputOpen()) return;
        break;
    }
    IconScrollerMenu::NotificationMessage(message, object, one, package);
}

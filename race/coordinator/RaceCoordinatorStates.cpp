// The nine state handlers of the race coordinator: which packages each state
// opens and closes, which scenes it starts, how it ends a race and which
// messages it answers. A handler returns true when it handled the message.
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "race/replay/ReplayManager.h"
#include "race/world/World.h"
#include "base/WorldTime.h"

// Turns each queued message into the action the current state gives it. DispatchMessages picks the
// handler from StateHandlers by State and ignores its result, so a message that a state does not
// answer is dropped. While a handler runs, EnterState, PostMessage and ExitWith only append to the
// queue, so code written after such a call still runs in the old state, before its leave message.
// Exits sent with ExitWith enter state 0 first, and HandleNone then carries them out. The handlers
// share the coordinator's fields: NextState tells the loading state what it loads for, while
// PauseKind, PauseValue and ReturnState tell the pause what to open and where to go back.
typedef RaceCoordinator RC;

static RaceFrontEndLinks &FE() { return gRaceFrontEndLinks; }
static RaceSceneLinks &Scenes() { return gRaceSceneLinks; }

static bool IsFreeRoam() { return RaceGameMode() == 0; }

// Makes a repeated request harmless: a package that is already up is not pushed a second time.
static void PushUnlessActive(const char *package)
{
    if (!FE().IsPackageActive(package)) FE().PushPackage(package);
}

static void PopIfActive(const char *package)
{
    if (FE().IsPackageActive(package)) FE().PopPackage(package);
}

// EnterPause and LeavePause both use this test to swap the pause menu with the online pre-race
// package instead of pushing and popping it.
static bool IsOnlineState4() { return RaceIsOnline() && FE().GetOnlineKind() == 4; }

// Countdown, then racing: the pre-race scene is over or was skipped.
static void StartCountdown(RC *rc)
{
    RaceSetStage(RACE_STAGE_COUNTDOWN);
    rc->EnterState(RCSTATE_RACE_IN_PROGRESS);
}

// The end of the exit paths. ExitWith puts its message behind the change to state 0, so the exit
// is handled here after the old state's leave handler has closed its packages and scenes.
static bool HandleNone(RC *rc, int kind, int)
{
    switch (kind)
    {
    // QueueEnterState has already stored the target in NextState. The loading state reads it on
    // entry, so it must not be cleared on the way.
    case RCMSG_RELOAD:
        rc->EnterState(RCSTATE_LOADING);
        return true;
    case RCMSG_ENTER:
    case RCMSG_LEAVE:
    case RCMSG_UPDATE:
        return true;
    case RCMSG_EXIT_9:
    case RCMSG_EXIT_10:
    case RCMSG_EXIT_16:
        // The message number itself is the argument: 9, 10 or 16 tells SwitchTrack which exit was
        // taken.
        gRaceGameFlowLinks.SwitchTrack(kind);
        return true;
    case RCMSG_QUIT:
        // Free roam and online races unload the track at once. Any other race sets RaceQuit and
        // comes back here as RCMSG_EXIT_16, so it ends in SwitchTrack(16).
        if (IsFreeRoam() || RaceIsOnline())
        {
            gRaceGameFlowLinks.UnloadTrack();
            return true;
        }
        rc->RaceQuit = 1;
        rc->ExitWith(RCMSG_EXIT_16, 0);
        return true;
    // Takes the same way out as a quit race, but leaves RaceQuit as it is.
    case RCMSG_QUIT_RACE:
        rc->ExitWith(RCMSG_EXIT_16, 0);
        return true;
    case RCMSG_IDLE_TIMEOUT:
        gRaceCareerLinks.ResetAfterIdle();
        gRaceGameFlowLinks.UnloadTrack();
        return true;
    }
    return false;
}

// Shows the loading screen that suits NextState and waits for RCMSG_START to name the state to
// enter. With NextState at 5 it instead loads and plays the post-race scene itself, then moves on
// to the post-race screens.
static bool HandleLoading(RC *rc, int kind, int value)
{
    switch (kind)
    {
    case RCMSG_ENTER:
        if (rc->NextState == RCSTATE_CAMERA_FLYBY)
        {
            if (!FE().IsPackageActive("HUD_World_Loading.fng") && !FE().IsPackageActive("PC_Loading.fng"))
                FE().PushPackage(FE().IsOnlineFlow() && FE().GetOnlineKind() == 8 ? "PC_Loading.fng"
                                                                                   : "HUD_World_Loading.fng");
        }
        else if (rc->NextState >= RCSTATE_PRERACE && rc->NextState <= RCSTATE_INSTANT_REPLAY)
        {
            PushUnlessActive("PC_Loading.fng");
            // Here 5 stands for the post-race scene, not for the replay state: when the scene is
            // over, the update below enters RCSTATE_POSTRACE (7).
            if (rc->NextState == RCSTATE_INSTANT_REPLAY)
            {
                Scenes().StartPostRaceSceneLoad();
                rc->IntroLoading = 1;
                rc->IntroRunning = 0;
            }
        }
        return true;
    case RCMSG_LEAVE:
        PopIfActive("loading_boot.fng");
        PopIfActive("HUD_World_Loading.fng");
        FE().PopLoadingScreen();
        // NextState is used up on leaving. A value of 5 left behind would make HandlePostRace keep
        // its scene running on leave and skip its update check.
        rc->NextState = 0;
        return true;
    case RCMSG_UPDATE:
        if (rc->NextState != RCSTATE_CAMERA_FLYBY) gRaceGameFlowLinks.ServiceTrackStreamer();
        if (rc->NextState == RCSTATE_INSTANT_REPLAY)
        {
            // Both the track sections and the scene must be ready. Stepping begins with the next
            // update, because the running branch is the else of this one; a scene that is over at
            // once thus still reaches the post-race state one update later.
            if (rc->IntroLoading && gRaceGameFlowLinks.AreSectionsReady() && Scenes().IsPostRaceSceneReady())
            {
                rc->IntroLoading = 0;
                Scenes().StartPostRaceScene();
                rc->IntroRunning = 1;
                // The ending is watched: the loading screen gives way to it.
                if (!Scenes().IsSlot1SceneOver()) FE().PopLoadingScreen();
            }
            else if (rc->IntroRunning)
            {
                Scenes().Step();
                if (Scenes().IsSlot1SceneOver())
                {
                    rc->IntroRunning = 0;
                    rc->EnterState(RCSTATE_POSTRACE);
                }
            }
        }
        return true;
    case RCMSG_START:
        // The value is the state to enter, such as StartState from BeginRacing. While the
        // post-race scene is loading or playing the start is swallowed, since the scene's end
        // decides what follows.
        if (rc->NextState != RCSTATE_INSTANT_REPLAY) rc->EnterState(value);
        return true;
    // These are answered with nothing, so a pause, skip or quit that arrives during loading is
    // lost rather than kept for later.
    case RCMSG_RELOAD:
    case RCMSG_SKIP:
    case RCMSG_PAUSE:
    case RCMSG_QUIT:
    case RCMSG_OPEN_STATUS:
    case RCMSG_IDLE_TIMEOUT:
        return true;
    }
    return false;
}

// A pass-through state. EnterState posts an update right behind the enter message, and that first
// update already moves on to the pre-race state.
static bool HandleFlyby(RC *rc, int kind, int value)
{
    switch (kind)
    {
    case RCMSG_UPDATE:
    case RCMSG_SKIP:
        // The stage must be set before the pre-race state is entered, because HandlePreRace looks
        // for a finished scene only in this stage.
        RaceSetStage(RACE_STAGE_PRERACE);
        rc->EnterState(RCSTATE_PRERACE);
        return true;
    case RCMSG_ENTER:
    case RCMSG_LEAVE:
        return true;
    case RCMSG_PAUSE:
    case RCMSG_OPEN_STATUS:
        rc->PauseKind = kind;
        rc->PauseValue = value;
        // Leaving the pause with result 1 or 2 enters the fly-by again, whose first update then
        // goes on to the pre-race state.
        rc->ReturnState = rc->State;
        rc->EnterState(RCSTATE_PAUSE);
        return true;
    }
    return false;
}

static bool HandlePreRace(RC *rc, int kind, int)
{
    switch (kind)
    {
    case RCMSG_ENTER:
        Scenes().StartPreRaceScene();
        // With no scene to play, the countdown starts at once. The update posted with this enter
        // message is still waiting and will be handled in this state before the change to racing.
        if (!Scenes().IsScenePlaying()) StartCountdown(rc);
        return true;
    case RCMSG_LEAVE:
        gRaceGameFlowLinks.UnloadPreRaceAnimation();
        return true;
    case RCMSG_UPDATE:
        // The stage test keeps StartCountdown from running twice: once it has set the countdown
        // stage, an update still in the queue ahead of the state change does nothing.
        if (RaceGetStage() == RACE_STAGE_PRERACE && Scenes().HasSceneEnded()) StartCountdown(rc);
        return true;
    case RCMSG_SKIP:
        if (!IsFreeRoam() && gRaceGameFlowLinks.IsSkipAllowed())
        {
            // The state change is only queued here, so StopScene below still runs before the leave
            // message unloads the pre-race animation.
            StartCountdown(rc);
            Scenes().StopScene();
        }
        return true;
    case RCMSG_PAUSE:
    case RCMSG_OPEN_STATUS:
        return true;
    case RCMSG_QUIT:
        // Posts the same message again for state 0, where HandleNone chooses between unloading the
        // track and switching it.
        rc->ExitWith(RCMSG_QUIT, 0);
        return true;
    case RCMSG_IDLE_TIMEOUT:
        rc->ExitWith(RCMSG_IDLE_TIMEOUT, 0);
        return true;
    }
    return false;
}

// Records what EnterPause and LeavePause need, then queues the pause. It neither tests nor sets
// PauseLatch, unlike the pause messages that HandleRacing handles itself.
static void OpenPause(RC *rc, int kind, int value, bool audio)
{
    rc->PauseKind = kind;
    rc->PauseValue = value;
    rc->ReturnState = rc->State;
    if (audio) gRaceAudioLinks.Pause(kind);
    rc->EnterState(RCSTATE_PAUSE);
}

// The race in progress goes to the post-race screens once the last player to
// finish has waited out its post-finish delay.
static void CheckAllFinished(RC *rc)
{
    if (!AllPlayersFinished()) return;
    // Free roam has no post-race screens, so finished players end nothing there unless it is a
    // quick-race getaway.
    if (RaceGameMode() == 0 && !RaceIsQuickRaceGetAway()) return;
    const Player *last = GetLastFinisher();
    if (last == nullptr) return;
    // The comparison is strict: with a finish at tick 6000 and a delay of 120, tick 6120 still
    // waits and tick 6121 ends the race.
    if (gWorldTime.Ticks60 > last->finishFrame + last->postFinishDelay) rc->GoToPostRace();
}

static bool HandleRacing(RC *rc, int kind, int value)
{
    switch (kind)
    {
    case RCMSG_ENTER:
        if (FE().IsFreeRoamFlow()) gRaceCareerLinks.EnterRaceInProgress();
        return true;
    case RCMSG_LEAVE:
        Scenes().StopEventScene();
        return true;
    case RCMSG_UPDATE:
    {
        bool served = false;
        // Serves at most one scene request per update, the lowest kind first. Further requests
        // wait for later updates.
        for (int request = 0; request < RACE_SCENE_REQUEST_KINDS && !served; request++)
        {
            if (!Scenes().HasEventSceneRequest(request)) continue;
            Scenes().PrepareEventScene(request);
            Scenes().IsEventSceneLoaded(request);
            Scenes().ClearEventSceneRequest(request);
            served = true;
        }
        // StepEventScene is not called in an update that has just served a request. When it
        // returns true the race is left through SwitchTrack(10), and the rest of this update, with
        // its finish check, is skipped.
        if (!served && Scenes().StepEventScene())
        {
            rc->ExitWith(RCMSG_EXIT_10, 0);
            return true;
        }
        if (RaceGetStage() != RACE_STAGE_RACING) Scenes().PreRaceCameraStep();
        Scenes().Step();
        // Runs once per race, at the first update in the racing stage. Begin clears the flag;
        // coming back from a pause does not, so the recording is not started again.
        if (!rc->RacingStarted && RaceGetStage() == RACE_STAGE_RACING)
        {
            rc->RacingStarted = 1;
            if (!FE().IsOnlineFlow() && TheReplayManager != nullptr) TheReplayManager->StartRecording();
            if (RaceIsTutorial())
            {
                // Tuning is asked for first, so if the tutorial wants both, only the tuning screen
                // opens.
                if (gRaceCareerLinks.TutorialAsksTuning())
                    PushUnlessActive("UI_PerformanceTuning_Setting.fng");
                else if (gRaceCareerLinks.TutorialAsksDyno())
                    PushUnlessActive("UI_PerformanceDyno_MAIN.fng");
            }
            else if (TheRaceParameters.GameMode == RACE_MODE_DYNO)
            {
                // The car stands ready on the dyno: the tuning visit's first (or next) menu.
                if (const char *screen = gRaceFrontEndLinks.GetDynoTuningScreen()) PushUnlessActive(screen);
            }
        }
        CheckAllFinished(rc);
        return true;
    }
    case RCMSG_RELOAD:
        rc->EnterState(RCSTATE_LOADING);
        return true;
    case RCMSG_SKIP:
        // Once all players have finished, a skip cuts short the delay that CheckAllFinished would
        // wait out. Before that it does nothing.
        if (AllPlayersFinished()) rc->GoToPostRace();
        return true;
    case RCMSG_PAUSE:
    case RCMSG_OPEN_STATUS:
    case RCMSG_OPEN_WORLD_MAP:
    case RCMSG_OPEN_STATUS_MASTER:
        // Stored before the latch is tested. If two pause messages wait in the queue, the second
        // is handled before the state changes: the latch stops it from queuing another entry, but
        // its kind and value are the ones EnterPause will read.
        rc->PauseKind = kind;
        rc->PauseValue = value;
        if (rc->PauseLatch) return false;
        rc->PauseLatch = 1;
        rc->ReturnState = rc->State;
        gRaceAudioLinks.Pause(kind);
        rc->EnterState(RCSTATE_PAUSE);
        return true;
    case RCMSG_OPEN_INBOX:
        OpenPause(rc, RCMSG_OPEN_INBOX, value, true);
        return true;
    case RCMSG_OPEN_PAUSE_SCREEN:
        // EnterPause and LeavePause have no case for this kind, so the pause opens and closes no
        // package for it, and the audio is not paused on entry.
        OpenPause(rc, RCMSG_OPEN_PAUSE_SCREEN, value, false);
        return true;
    case RCMSG_EXIT_9:
        rc->ExitToFrontEnd();
        return true;
    case RCMSG_EXIT_10:
        rc->ExitWith(RCMSG_EXIT_10, value);
        return true;
    case RCMSG_ENGAGE_EXIT:
        // The engage dialog's race: its screen exit, queued before, has resumed free roam already;
        // the engage exit then leaves it for the race, as it would from the pause.
        if (IsFreeRoam()) rc->ExitWith(RCMSG_EXIT_16, 0);
        return true;
    case RCMSG_QUIT:
        // Outside free roam a quit is swallowed while racing; a race is quit from the pause state,
        // which answers the same message.
        if (IsFreeRoam()) rc->ExitWith(RCMSG_QUIT, 0);
        return true;
    case RCMSG_IDLE_TIMEOUT:
        // Works like ExitWith: during dispatch both calls only append, so the timeout is handled
        // in state 0.
        rc->EnterState(RCSTATE_NONE);
        rc->QueueMessage(RCMSG_IDLE_TIMEOUT, 0);
        return true;
    }
    return false;
}

static bool HandleReplay(RC *rc, int kind, int)
{
    switch (kind)
    {
    case RCMSG_LEAVE:
        gRaceGameFlowLinks.ResetJoystickTypeHandlers();
        return true;
    case RCMSG_ENTER:
    case RCMSG_UPDATE:
        return true;
    case RCMSG_RELOAD:
        rc->EnterState(RCSTATE_LOADING);
        return true;
    case RCMSG_REPLAY_DONE:
        rc->ReplayFlag = 0;
        // A PostRaceManager exists once GoToPostRace has made one, which means the replay was
        // opened after the race. Otherwise the pause is entered again, and EnterPause goes by the
        // PauseKind still stored.
        rc->EnterState(rc->PostRaceManager != nullptr ? RCSTATE_POSTRACE : RCSTATE_PAUSE);
        return true;
    }
    return false;
}

// Opens the screen that belongs to PauseKind. A kind without a case opens nothing, and the
// coordinator still sits in the pause state.
static void EnterPause(RC *rc)
{
    RaceCareerLinks &career = gRaceCareerLinks;
    switch (rc->PauseKind)
    {
    case RCMSG_PAUSE:
        if (!FE().IsPackageActive("UI_ShowCase_Preview.fng")) career.SetMenuFlag(false);
        if (RaceIsTutorial())
            PushUnlessActive(career.GetTutorialPackage());
        else if (!FE().IsDialogUp())
        {
            if (IsOnlineState4())
                FE().SwitchPackage("UI_OLPreRaceStart.fng", "UI_Pause.fng");
            else
            {
                // A pause menu already up is popped and pushed anew, so it starts fresh and is not
                // stacked twice.
                PopIfActive("UI_Pause.fng");
                FE().PushPackage("UI_Pause.fng");
            }
        }
        break;
    case RCMSG_OPEN_INBOX:
        career.SetMenuFlag(false);
        // Opens only when ReturnState is 4 or more. With a fly-by behind the pause (2) the state
        // is entered without the message box; the world map and the master status screen follow
        // the same rule.
        if (rc->ReturnState > RCSTATE_PRERACE) career.OpenMessageBox(rc->PauseValue);
        break;
    case RCMSG_OPEN_STATUS:
        career.SetMenuFlag(false);
        career.OpenStatus(rc->PauseValue);
        break;
    case RCMSG_OPEN_WORLD_MAP:
        career.SetMenuFlag(false);
        if (rc->ReturnState > RCSTATE_PRERACE) FE().PushPackage("UI_InGame_WorldMap.fng");
        break;
    case RCMSG_OPEN_STATUS_MASTER:
        career.SetMenuFlag(false);
        if (rc->ReturnState > RCSTATE_PRERACE) FE().PushPackage("UI_Status_Master.fng");
        break;
    }
}

// Relies on PauseKind being unchanged since the pause was entered. The tutorial, dialog and online
// tests are made afresh here, not remembered, so a change to those tests in EnterPause needs a
// matching one here.
static void LeavePause(RC *rc)
{
    gRaceGameFlowLinks.ResetJoystickTypeHandlers();
    switch (rc->PauseKind)
    {
    case RCMSG_PAUSE:
        if (FE().IsPackageActive("UI_ShowCase_Preview.fng")) break;
        if (!RaceIsTutorial())
        {
            if (!FE().IsDialogUp())
            {
                if (IsOnlineState4())
                    FE().SwitchPackage("UI_Pause.fng", "UI_OLPreRaceStart.fng");
                else
                    FE().PopPackage("UI_Pause.fng");
            }
        }
        else
            PopIfActive(gRaceCareerLinks.GetTutorialPackage());
        break;
    case RCMSG_OPEN_INBOX:
        gRaceCareerLinks.CloseMessageBox();
        break;
    case RCMSG_OPEN_STATUS:
        gRaceCareerLinks.CloseStatus();
        break;
    case RCMSG_OPEN_STATUS_MASTER:
        FE().PopPackage("UI_PostraceWorldMap.fng");
        break;
    }
    // Reached for every kind, also when no package was closed above.
    gRaceHudLinks.PauseEnded();
}

// Back to the race with a new start time.
static void RestartRacing(RC *rc)
{
    rc->EnterState(RCSTATE_RACE_IN_PROGRESS);
    RaceSetStage(RACE_STAGE_RACING);
    if (gPlayersByIndex[0] != nullptr) gPlayersByIndex[0]->ClearFinish();
}

// Acts on the code an in-race screen closed with. The audio resumes first, whatever the code is; a
// code without a case changes no state.
static void HandleMenuResult(RC *rc, int code)
{
    gRaceAudioLinks.Resume(code);
    switch (code)
    {
    case 1:
        if (FE().IsLoadingScreenActive()) FE().PopLoadingScreen();
        // Goes back to where the pause was opened, for example 4 when it came from racing. Code 12
        // below goes to racing whatever ReturnState holds.
        rc->EnterState(rc->ReturnState);
        break;
    case 2:
        rc->EnterState(rc->ReturnState);
        break;
    case 3:
    case 10:
        rc->ExitToFrontEnd();
        break;
    case 4:
    case 6:
        FE().UpdateAfterPause(code);
        // Code 4 in a race restarts it. Code 4 in free roam, and code 6 anywhere, leave through
        // the quit below.
        if (code == 4 && !IsFreeRoam())
            RestartRacing(rc);
        else
        {
            // Set before the quit is posted, as HandleNone decides by game mode between unloading
            // the track and switching it, and 0 is free roam.
            TheRaceParameters.GameMode = 0;
            rc->ExitWith(RCMSG_QUIT, 0);
        }
        break;
    case 12:
        if (FE().IsLoadingScreenActive()) FE().PopLoadingScreen();
        rc->EnterState(RCSTATE_RACE_IN_PROGRESS);
        break;
    case 13:
        // Goes through the loading state with NextState at 4, rather than straight back to racing
        // like code 12.
        rc->QueueEnterState(RCSTATE_RACE_IN_PROGRESS);
        break;
    }
    // Cleared for every code, because HandleRacing refuses a new pause while the latch is set.
    rc->PauseLatch = 0;
}

static bool HandlePause(RC *rc, int kind, int value)
{
    switch (kind)
    {
    case RCMSG_ENTER:
        EnterPause(rc);
        return true;
    case RCMSG_LEAVE:
        LeavePause(rc);
        return true;
    case RCMSG_UPDATE:
        // An online race keeps its scene running under the pause; offline it stands still.
        if (RaceIsOnline()) Scenes().Step();
        return true;
    case RCMSG_RELOAD:
        rc->EnterState(RCSTATE_LOADING);
        return true;
    case RCMSG_MENU_RESULT:
        HandleMenuResult(rc, value);
        return true;
    case RCMSG_QUIT:
        // A quit without a value resumes the audio with code 9, so 0 is never passed on.
        gRaceAudioLinks.Resume(value != 0 ? value : 9);
        if (!IsFreeRoam())
        {
            gRaceCareerLinks.RaceQuit();
            // State 0 turns this into RCMSG_EXIT_16, so the race ends in SwitchTrack(16).
            rc->ExitWith(RCMSG_QUIT_RACE, value);
        }
        else
        {
            rc->EnterState(RCSTATE_RACE_IN_PROGRESS);
            RaceSetStage(RACE_STAGE_RACING);
        }
        return true;
    case RCMSG_ENGAGE_EXIT:
        rc->ExitWith(RCMSG_EXIT_16, 0);
        return true;
    case RCMSG_IDLE_TIMEOUT:
        rc->ExitWith(RCMSG_IDLE_TIMEOUT, 0);
        return true;
    }
    return false;
}

// The first post-race entry plays the post-race scene through the loading
// state; the next one shows the screens with the finisher placed. The screens
// open once the scene is over, never for the moment before it.
static void EnterPostRace(RC *rc)
{
    gRaceAudioLinks.RaceEndSettings();
    // A drag tutorial has no post-race scene. Clearing the flag sends it past the tutorial exit
    // below and straight to the screens.
    if (RaceIsTutorial() && RaceIsDrag()) rc->PostRaceScenePending = 0;
    const bool replaying = TheReplayManager != nullptr && TheReplayManager->Playing;
    // Worked out before the pending flag is cleared further down; it holds the screens back on the
    // entry that only leads to the scene.
    const bool toScene = rc->PostRaceScenePending && !replaying && !RaceIsTutorial();
    if (!FE().IsDialogUp() && !toScene)
    {
        gRaceHudLinks.ShowPostRace(rc->PostRaceManager);
        // Without a manager, as GoToPostRace leaves it in mode 8, the screens do not count as
        // shown.
        rc->PostRaceShown = rc->PostRaceManager != nullptr;
    }
    // Returns before the pending flag is touched, so a running replay does not use up the
    // post-race scene.
    if (replaying) return;
    if (rc->PostRaceScenePending)
    {
        rc->PostRaceScenePending = 0;
        if (RaceIsTutorial())
        {
            if (RaceGameMode() != 8)
                for (int i = 0; i < gPlayerCount; i++) gPlayers[i]->SetCameraMode(0, false);
            // The exit is only queued, so AdvanceTutorial runs before the track is switched.
            rc->ExitWith(RCMSG_EXIT_10, 0);
            gRaceCareerLinks.AdvanceTutorial();
        }
        else
            rc->QueueEnterState(RCSTATE_INSTANT_REPLAY);
        // On the way to the scene the queue now holds this state's update and then the reload.
        // NextState is already 5, which the update and leave handlers test.
        return;
    }
    if (Scenes().IsSlot1SceneOver())
    {
        Player *player = gPlayersByIndex[0];
        if (player != nullptr) player->RestoreCamera(false);
    }
}

static bool HandlePostRace(RC *rc, int kind, int value)
{
    switch (kind)
    {
    case RCMSG_ENTER:
        EnterPostRace(rc);
        return true;
    case RCMSG_LEAVE:
        // On the way to the loading state for the post-race scene, slot 1 is left alone. On any
        // other way out its scene is stopped.
        if (rc->NextState != RCSTATE_INSTANT_REPLAY) Scenes().StopSlot1Scene();
        if (!FE().IsDialogUp())
        {
            gRaceHudLinks.HidePostRace(rc->PostRaceManager);
            rc->PostRaceShown = 0;
        }
        if (rc->NextState != RCSTATE_INSTANT_REPLAY) gRaceGameFlowLinks.ResetJoystickTypeHandlers();
        return true;
    case RCMSG_UPDATE:
        // Mode 8 has no screens to wait for and leaves once its scene is over. The NextState test
        // stops the update posted with the first entry from leaving before the scene has been
        // loaded.
        if (rc->NextState != RCSTATE_INSTANT_REPLAY && RaceGameMode() == 8 && Scenes().IsSlot1SceneOver())
            rc->ExitWith(RCMSG_EXIT_10, 0);
        return true;
    case RCMSG_RELOAD:
        rc->EnterState(RCSTATE_LOADING);
        return true;
    case RCMSG_EXIT_9:
        Scenes().StopSlot1Scene();
        rc->ExitToFrontEnd();
        return true;
    case RCMSG_EXIT_10:
        Scenes().StopSlot1Scene();
        rc->ExitWith(RCMSG_EXIT_10, value);
        return true;
    case RCMSG_EXIT_16:
        Scenes().StopSlot1Scene();
        rc->ExitWith(RCMSG_EXIT_16, 0);
        return true;
    case RCMSG_QUIT:
        Scenes().StopSlot1Scene();
        // Sent on as RCMSG_QUIT_RACE, so HandleNone goes straight to RCMSG_EXIT_16 without its
        // free-roam and online test and without setting RaceQuit.
        rc->ExitWith(RCMSG_QUIT_RACE, value);
        return true;
    case RCMSG_IDLE_TIMEOUT:
        Scenes().StopSlot1Scene();
        rc->ExitWith(RCMSG_IDLE_TIMEOUT, 0);
        return true;
    case RCMSG_UNLOAD:
        Scenes().StopSlot1Scene();
        FE().UpdateAfterPause(RCMSG_UNLOAD);
        // Unloads directly, without passing through state 0 as the exits above do.
        gRaceGameFlowLinks.UnloadTrack();
        return true;
    case RCMSG_REPLAY_DONE:
        return true;
    case RCMSG_MENU_RESULT:
        // The replay menu opened from these screens: the replay is watched from here and comes back here.
        if (value != POSTRACE_REPLAY_EXIT) return false;
        rc->ReplayFlag = 1;
        rc->ReturnState = RCSTATE_POSTRACE;
        return true;
    }
    return false;
}

// Shows one dialog box over the race. DialogText and DialogReturnState must be set before this
// state is entered, as they are read here and not carried by the message.
static bool HandleTutorial(RC *rc, int kind, int value)
{
    switch (kind)
    {
    case RCMSG_ENTER:
        FE().PushPackage("MU_HV_InGameDialogBox.fng");
        FE().SetPackageText("MU_HV_InGameDialogBox.fng", "SAM_Blurb", rc->DialogText);
        return true;
    case RCMSG_LEAVE:
        FE().PopPackage("MU_HV_InGameDialogBox.fng");
        gRaceHudLinks.DialogEnded();
        return true;
    case RCMSG_UPDATE:
        return true;
    case RCMSG_DIALOG_DONE:
        rc->EnterState(rc->DialogReturnState);
        // The change of state is only queued, so the audio resumes before the leave message takes
        // the dialog box down.
        gRaceAudioLinks.Resume(value);
        return true;
    }
    return false;
}

// Indexed by State, so the order must follow RaceCoordinatorState: entry 6 is HandlePause because
// RCSTATE_PAUSE is 6. DispatchMessages checks only the range, so a new state needs its handler
// here; a missing entry would be a null pointer that gets called.
RaceCoordinator::Handler RaceCoordinator::StateHandlers[RCSTATE_COUNT] = {
    HandleNone, HandleLoading, HandleFlyby, HandlePreRace, HandleRacing,
    HandleReplay, HandlePause, HandlePostRace, HandleTutorial,
};

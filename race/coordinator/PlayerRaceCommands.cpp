// How a player acts on the race: the joystick handlers of each player mode,
// what each event does, and the camera events (freeze, preview, slow motion,
// warp and the jump views) with the world's time effect that carries them.
#include "race/coordinator/Player.h"

#include <initializer_list>

#include "control/CarController.h"
#include "control/CarDriver.h"
#include "base/WorldTime.h"
#include "race/world/Car.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceSession.h"
#include "race/world/World.h"
#include "input/JoystickPort.h"
#include "runstate/FrameClock.h"

// An event that ends the running one when another starts; an event that
// blocks any new one while it runs.
static const uint8_t kEndsOnNewEvent[CAMERA_EVENT_COUNT] = {0, 1, 1, 0, 0, 0, 0, 0};
// The two tables split the events by number: 1 and 2 give way to a new event, 3 to 7 hold until
// they end, and 0 does neither.
static const uint8_t kBlocksNewEvent[CAMERA_EVENT_COUNT] = {0, 0, 0, 1, 1, 1, 1, 1};

// SetMode registers this whole list for the modes from PLAYER_MODE_CAR_RACING to
// PLAYER_MODE_TURRET_SELECTOR whatever the coordinator's state, and removes it by the same list.
static const int kRaceEvents[] = {162, 161, 163, 164, 127, 128, 129, 130};
// A list for removal: SetMode registers a shorter list of its own, and that just while a race is
// in progress, so each entry is tested before it is removed.
static const int kRaceOptionalEvents[] = {189, 125, 188, 126, 181, 178, 179, 180, 194, 191, 192, 193};

// A missing coordinator reads as RCSTATE_NONE, so callers compare states without a null test.
static int CoordinatorState() { return TheRaceCoordinator != nullptr ? TheRaceCoordinator->State : RCSTATE_NONE; }

// The time scale belongs to the one world, so a blocking event of one player holds back a new
// event of any other. StartCameraEvent and UpdateCrashCamera ask here before they start a time
// effect.
bool AnyPlayerEventBlocks()
{
    for (int i = 0; i < gPlayerCount; i++)
    {
        const int e = gPlayers[i]->cameraEvent;
        if (e > 0 && e < CAMERA_EVENT_COUNT && kBlocksNewEvent[e]) return true;
    }
    return false;
}

// The player travels as the handler's user pointer, which OnJoystickEvent casts back, so a handler
// must not outlive its player.
static void AddHandler(Player *p, int event)
{
    AddJoystickEventHandler(p->port, event, Player::OnJoystickEvent, p);
}

static void RemoveIfRegistered(const Player *p, int event)
{
    if (HasJoystickEventHandler(p->port, event)) RemoveJoystickEventHandler(p->port, event);
}

// The world hands back a player index, not a pointer, so a slot that is empty by the time the
// effect runs out is skipped.
static void EndTimeEffectCallback(int playerIndex)
{
    if (playerIndex >= 0 && playerIndex < PLAYER_MAX && gPlayersByIndex[playerIndex] != nullptr)
        gPlayersByIndex[playerIndex]->EndCameraEvent(true);
}

// The world's time effect: a scale for a duration, then the event's end.
void Player::StartTimeEffect(float scale, float duration)
{
    if (TheWorld == nullptr) return;
    RegisterWorldTimeCallback(EndTimeEffectCallback);
    TheWorld->SetTimeScale(scale, 0.0f, EndTimeEffectCallback, index);
    TheWorld->TimeCallbackDelay = duration;
}

// Reads the same delay that StartTimeEffect writes. A halted world counts as an active effect too,
// which keeps UpdateRaceCamera from checking the finish wait meanwhile.
static bool IsTimeEffectActive()
{
    return TheWorld != nullptr && (TheWorld->TimeCallbackDelay > 0.0f || TheWorld->HaltFlag);
}

// Undoes what the old mode set up, then sets up the new one. Both halves test the racing modes as
// a range, so the enum values from PLAYER_MODE_CAR_RACING to PLAYER_MODE_TURRET_SELECTOR must stay
// together.
void Player::SetMode(int newMode)
{
    const int old = mode;
    if (old >= PLAYER_MODE_CAR_RACING && old <= PLAYER_MODE_TURRET_SELECTOR)
    {
        for (int e : kRaceOptionalEvents) RemoveIfRegistered(this, e);
        for (int e : kRaceEvents) RemoveIfRegistered(this, e);
        // The car goes back to the real controller even when the new mode is driven by the
        // autopilot as well: from auto pilot to turret selector it is switched here and switched
        // again below.
        if (old == PLAYER_MODE_AUTO_PILOT || old == PLAYER_MODE_TURRET_SELECTOR) SwitchFromAutopilot();
    }
    else if (old == PLAYER_MODE_PRERACE || old == PLAYER_MODE_FINISH_RACE)
    {
        RemoveIfRegistered(this, JOY_EVENT_REQUEST_ENGAGE_INFO);
        RemoveIfRegistered(this, JOY_EVENT_SKIP);
        RemoveIfRegistered(this, JOY_EVENT_PAUSE);
    }
    else if (old == PLAYER_MODE_FROZEN_ZONE)
        RemoveIfRegistered(this, JOY_EVENT_PAUSE);
    else if (old == PLAYER_MODE_SPECTATOR_MENU)
    {
        RemoveIfRegistered(this, JOY_EVENT_SKIP);
        RemoveIfRegistered(this, JOY_EVENT_PAUSE);
        RemoveIfRegistered(this, JOY_EVENT_REQUEST_MESSAGE_SYSTEM);
    }
    mode = newMode;

    if (newMode >= PLAYER_MODE_CAR_RACING && newMode <= PLAYER_MODE_TURRET_SELECTOR)
    {
        // The state is read at the moment of the switch. A mode set before the race is in progress
        // lacks these requests until SetMode runs again.
        if (CoordinatorState() == RCSTATE_RACE_IN_PROGRESS)
        {
            for (int e : {189, 125, 188, 194, 191}) AddHandler(this, e);
            // The career status's request comes with the world map's: the request is handled (in
            // free roam) but would otherwise never be registered, so the status could not open.
            if (gRaceFrontEndLinks.GetMenuDepth() < 2)
            {
                AddHandler(this, JOY_EVENT_REQUEST_WORLD_MAP);
                AddHandler(this, JOY_EVENT_REQUEST_LEGEND);
            }
        }
        AddHandler(this, JOY_EVENT_AUTO_PILOT);
        AddHandler(this, JOY_EVENT_CAMERA_LOOKBACK);
        for (int e : kRaceEvents) AddHandler(this, e);
        if (newMode == PLAYER_MODE_AUTO_PILOT) SwitchToAutopilot();
        if (newMode == PLAYER_MODE_TURRET_SELECTOR)
        {
            AddHandler(this, JOY_EVENT_AIM_ROCKET_LR);
            AddHandler(this, JOY_EVENT_AIM_ROCKET_UD);
            SwitchToAutopilot();
            BeginTurretAim();
            // Player::Update moves the turret's aim just while GetCameraType() gives 17, so this
            // camera and the mode belong together.
            SetCameraMode(17, false);
        }
        if (newMode == PLAYER_MODE_CAR_RACING) RestoreCamera(false);
        // SwitchFromAutopilot hands over the port but does not attach the input, so a player
        // coming back from the autopilot gets the wheel here.
        if ((newMode == PLAYER_MODE_CAR_RACING || newMode == PLAYER_MODE_DRAG_RACING) && car != nullptr &&
            car->Driver != nullptr)
        {
            car->Driver->SetJoystickPort(port);
            car->Driver->AttachInput();
        }
    }
    else if (newMode == PLAYER_MODE_FROZEN_ZONE)
        AddHandler(this, JOY_EVENT_PAUSE);
    else if (newMode == PLAYER_MODE_PRERACE || newMode == PLAYER_MODE_FINISH_RACE)
    {
        AddHandler(this, JOY_EVENT_REQUEST_ENGAGE_INFO);
        AddHandler(this, JOY_EVENT_SKIP);
        AddHandler(this, JOY_EVENT_PAUSE);
    }
    else if (newMode == PLAYER_MODE_SPECTATOR_MENU)
    {
        AddHandler(this, JOY_EVENT_SKIP);
        AddHandler(this, JOY_EVENT_PAUSE);
        AddHandler(this, JOY_EVENT_REQUEST_MESSAGE_SYSTEM);
    }
}

void Player::OnJoystickEvent(int, int event, int value, void *player)
{
    if (player != nullptr) ((Player *)player)->HandleJoystickEvent(event, value);
}

static bool MayStartZoneEvent(const Player *p)
{
    if (RaceIsDrift() || gPlayerCount == 2) return false;
    // World ticks run at 4000 a second, so 0.00025 turns them into seconds: 300 ticks are 0.075 s
    // and refuse the event, 500 are 0.125 s and pass. Looking back stamps lastEventEndTime too, so
    // it also holds a zone event off.
    if ((gWorldTime.Ticks4000 - p->lastEventEndTime) * 0.00025f < 0.1f) return false;
    return RaceGetStage() == RACE_STAGE_RACING && gRaceFrontEndLinks.IsCameraEventOptionOn();
}

// A value other than 0 is a press. Look-back and nitrous act on press and release alike, so their
// handlers must see both.
void Player::HandleJoystickEvent(int event, int value)
{
    RaceFrontEndLinks &fe = gRaceFrontEndLinks;
    const bool pressed = value != 0;
    const bool dialog = fe.IsDialogUp();
    switch (event)
    {
    case JOY_EVENT_CAMERA_POV_CHANGE:
        // lastInputTime is stamped by StartCameraEvent and by the roadblock and helicopter
        // requests, so the view cannot change for a second after these. The second is counted on
        // the frame clock, not in world ticks, which a time effect scales.
        if (dialog || (TheFrameClock.RealTime4000 - lastInputTime) * 0.00025f <= 1.0f) break;
        if ((mode == PLAYER_MODE_CAR_RACING || mode == PLAYER_MODE_DRAG_RACING) && GetCameraType() == 1)
            StepChaseView(1);
        break;
    case JOY_EVENT_CAMERA_LOOKBACK:
        if (dialog) break;
        // Kept even when the current camera is not of type 1, because SwitchBackCamera applies it
        // to the camera it returns to.
        lookBack = pressed ? 1 : 0;
        lastEventEndTime = gWorldTime.Ticks4000;
        if (cameraMover != nullptr && GetCameraType() == 1)
            gRaceSceneLinks.SetMoverLookBack(cameraMover, pressed);
        break;
    case JOY_EVENT_ZONE_FREEZE:
    case JOY_EVENT_ZONE_PREVIEW:
    case JOY_EVENT_ZONE_SLOMO:
        // The subtraction turns JOY_EVENT_ZONE_FREEZE into camera event 1 and the next two into 2
        // and 3, so both enums must keep the same order without gaps.
        if (pressed && MayStartZoneEvent(this)) StartCameraEvent(event - JOY_EVENT_ZONE_FREEZE + 1, true, 0);
        break;
    case JOY_EVENT_RESET_CAR:
        if (!dialog && pressed && car != nullptr) car->RequestReset();
        break;
    case JOY_EVENT_CHANGE_DEBUG_CAMERA:
        if (pressed) CycleDebugCamera();
        break;
    case JOY_EVENT_NITRO_BOOST:
    case JOY_EVENT_NITRO_BOOST_ALTERNATE:
        if (car == nullptr) break;
        if (!pressed)
            car->Body.StopNitrous();
        else if (car->Body.StartNitrous())
            eventActive = 1;
        break;
    case JOY_EVENT_REQUEST_ROADBLOCK:
    case JOY_EVENT_REQUEST_HELICOPTER:
        lastInputTime = TheFrameClock.RealTime4000;
        break;
    case JOY_EVENT_AUTO_PILOT:
        // The style goes round 2, 4, 5 and back to 2; a style outside this ring stays as it is.
        if (hudStyle == 2)
            hudStyle = 4;
        else if (hudStyle == 4)
            hudStyle = 5;
        else if (hudStyle == 5)
            hudStyle = 2;
        break;
    case JOY_EVENT_CYCLE_HUD:
        if (pressed) CycleHudState(1);
        break;
    case JOY_EVENT_PAUSE:
        // No pause once the finish frame is set, during an event scene or while the front end
        // refuses menus.
        if (!pressed || finishFrame != 0 || gRaceSceneLinks.IsEventScenePlaying() || fe.RefusesPlayerMenus()) break;
        gRaceCareerLinks.SetMenuFlag(true);
        if (car != nullptr) car->Body.StopNitrous();
        if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueuePause(port);
        break;
    case JOY_EVENT_REQUEST_ENGAGE_INFO:
        // In free roam at a career marker the engage dialog of the marker opens.
        if (pressed && TheRaceCoordinator != nullptr && RaceGameMode() == 0 && careerZone != nullptr &&
            gRaceCareerLinks.TakeEngageInfo(careerZone))
        {
            gRaceCareerLinks.SetMenuFlag(true);
            TheRaceCoordinator->QueueMessage(RCMSG_OPEN_STATUS, port);
            break;
        }
        // Reached when there is no marker to engage or TakeEngageInfo declines; the press then
        // counts as a skip, as JOY_EVENT_SKIP does.
        if (pressed && TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueMessage(RCMSG_SKIP, 0);
        break;
    case JOY_EVENT_SKIP:
        if (pressed && TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueMessage(RCMSG_SKIP, 0);
        break;
    case JOY_EVENT_REQUEST_WORLD_MAP:
        if (pressed && RaceGameMode() == 0 && !fe.RefusesPlayerMenus() && TheRaceCoordinator != nullptr)
        {
            gRaceCareerLinks.SetMenuFlag(true);
            TheRaceCoordinator->QueueMessage(RCMSG_OPEN_WORLD_MAP, port);
        }
        break;
    case JOY_EVENT_REQUEST_LEGEND:
        if (pressed && RaceGameMode() == 0 && !fe.RefusesPlayerMenus() && TheRaceCoordinator != nullptr)
        {
            gRaceCareerLinks.SetMenuFlag(true);
            TheRaceCoordinator->QueueMessage(RCMSG_OPEN_STATUS_MASTER, port);
        }
        break;
    }
}

// Cheap refusals come first and change nothing. A false from the later checks can come after the
// running event was ended and the new one's start time stamped, so false does not mean that
// nothing changed.
bool Player::StartCameraEvent(int event, bool instant, int value)
{
    const int32_t now = gWorldTime.Ticks4000;
    if (RaceIsDrift()) return false;
    if (event < 0 || event >= CAMERA_EVENT_COUNT) return false;
    if (instant && (now - lastEventEndTime) * 0.00025f < 0.1f) return false;
    const int32_t last = eventStartTime[event];
    // An event that is not instant waits 5 s after its own last start: 12000 ticks are 3 s and
    // refuse it. The start times 0 and 0x7FFFFFFF stand for no earlier start and must be excluded,
    // since the subtraction would otherwise give a small or negative age and refuse the event.
    if (!instant && last != 0 && last != 0x7FFFFFFF && (now - last) * 0.00025f < 5.0f) return false;
    if (RaceGetStage() != RACE_STAGE_RACING || gPlayerCount == 2) return false;
    if ((event == CAMERA_EVENT_JUMPVIEW || event == CAMERA_EVENT_JUMPVIEW2) && eventBudget == 0.0f) return false;
    if (event >= CAMERA_EVENT_FREEZE && event <= CAMERA_EVENT_WARP && !gRaceFrontEndLinks.IsCameraEventOptionOn())
        return false;
    // Ending the old event first puts its camera back and clears the time scale before the new
    // event sets its own; the other way round, the new effect would be wiped.
    if (cameraEvent > 0 && kEndsOnNewEvent[cameraEvent]) EndCameraEvent(false);
    if (AnyPlayerEventBlocks()) return false;
    lastInputTime = TheFrameClock.RealTime4000;
    if (!instant) eventStartTime[event] = now;
    // In an instant replay freeze and preview are refused, while the jump views keep their slow
    // motion but leave the camera alone.
    const bool replay = CoordinatorState() == RCSTATE_INSTANT_REPLAY;
    const float dt = gWorldTime.TimeStep;
    switch (event)
    {
    case CAMERA_EVENT_FREEZE:
        if (replay) return false;
        SetCameraMode(13, false);
        // Scale 0 stops the world. The current step comes off the three seconds: with a step of
        // 0.02 the delay is 2.98.
        StartTimeEffect(0.0f, 3.0f - dt);
        break;
    case CAMERA_EVENT_PREVIEW:
        if (replay || previewsLocked) return false;
        if (previewTarget == nullptr) return false;
        SetCameraMode(14, false);
        // A mover that is done at once has nothing to show, so the camera is put back before the
        // world is stopped.
        if (cameraMover != nullptr && gRaceSceneLinks.IsMoverDone(cameraMover))
        {
            SwitchBackCamera();
            return false;
        }
        StartTimeEffect(0.0f, 3.0f - dt);
        break;
    case CAMERA_EVENT_SLOMO:
        StartTimeEffect(0.333f, 8.0f);
        break;
    case CAMERA_EVENT_SLOMO2:
        StartTimeEffect(0.333f, 2.0f);
        break;
    case CAMERA_EVENT_WARP:
        StartTimeEffect(2.0f, 4.0f);
        break;
    case CAMERA_EVENT_JUMPVIEW:
        StartTimeEffect(0.4f, 8.0f);
        if (!replay) SetCameraMode(15, true);
        ClearRoadStretch();
        break;
    case CAMERA_EVENT_JUMPVIEW2:
        StartTimeEffect(0.4f, 8.0f);
        if (!replay) SetCameraMode(16, true);
        break;
    }
    eventActive = 1;
    cameraEvent = event;
    eventValue = value;
    // An event with a value starts at fade 0, one without at 1.
    eventFade = value != 0 ? 0.0f : 1.0f;
    return true;
}

// Runs from the world's time callback, from a new event or from a car reset. With no event running
// it returns at once, so a second call does no harm.
void Player::EndCameraEvent(bool)
{
    if (cameraEvent == CAMERA_EVENT_NONE) return;
    eventActive = 0;
    const int e = cameraEvent;
    if ((e == CAMERA_EVENT_FREEZE || e == CAMERA_EVENT_PREVIEW) && !(TheWorld != nullptr && TheWorld->HaltFlag))
        lastEventEndTime = gWorldTime.Ticks4000;
    // These are the events that set a camera of their own. In an instant replay they set none, so
    // stepping back there would drop a camera the event did not add.
    if ((e == CAMERA_EVENT_FREEZE || e == CAMERA_EVENT_PREVIEW || e == CAMERA_EVENT_JUMPVIEW ||
         e == CAMERA_EVENT_JUMPVIEW2) &&
        CoordinatorState() != RCSTATE_INSTANT_REPLAY)
    {
        SwitchBackCamera();
        gRaceAudioLinks.CameraEventEnded(car);
    }
    if (TheWorld != nullptr) TheWorld->ClearTimeScale();
    previousCameraEvent = e;
    cameraEvent = CAMERA_EVENT_NONE;
    eventValue = 0;
    eventFade = 0.0f;
    gRaceHudLinks.Refresh();
}

// Steps back through a history of three movers. With C current, B previous and A older, C is
// destroyed, B becomes current, A becomes previous and the older slot is emptied.
int Player::SwitchBackCamera()
{
    if (previousMover != nullptr)
    {
        if (cameraMover != nullptr) gRaceSceneLinks.DestroyMover(cameraMover);
        cameraMover = previousMover;
        previousMover = olderMover;
        olderMover = nullptr;
        gRaceSceneLinks.ResumeMover(cameraMover);
    }
    else
        RestoreCamera(false);
    // The look-back button may have changed while the other camera was up, so its state is applied
    // again.
    if (cameraMover != nullptr && GetCameraType() == 1) gRaceSceneLinks.SetMoverLookBack(cameraMover, lookBack != 0);
    return GetCameraType();
}

// The car is detached last because SetMode, when it leaves an autopilot mode, still needs it to
// change the controller.
void Player::LeaveRace()
{
    eventActive = 0;
    RaceSceneLinks &scenes = gRaceSceneLinks;
    SetCameraMode(0, false);
    // The loop goes through the fields' addresses so that each is nulled along with its mover and
    // cannot be destroyed twice.
    for (CameraMover **m : {&cameraMover, &previousMover, &olderMover, &mirrorMover})
    {
        if (*m != nullptr) scenes.DestroyMover(*m);
        *m = nullptr;
    }
    SetMode(PLAYER_MODE_NONE);
    DetachCar();
}

void Player::UpdateRaceCamera()
{
    const int state = CoordinatorState();
    if (state == RCSTATE_INSTANT_REPLAY && cameraMover == nullptr) RestoreCamera(false);
    if (state != RCSTATE_RACE_IN_PROGRESS && state != RCSTATE_LOADING) finishWaiting = 0;
    // With no scene camera up, the race camera waits for the countdown, or comes earlier when the
    // race has a rolling start.
    if (state == RCSTATE_RACE_IN_PROGRESS && cameraMover == nullptr && sceneCamera == 0 &&
        (RaceGetStage() >= RACE_STAGE_COUNTDOWN || RaceRollingStart() > 0.0f))
        RestoreCamera(false);
    if (state == RCSTATE_RACE_IN_PROGRESS || state == RCSTATE_INSTANT_REPLAY)
    {
        UpdateReplayDirector();
        UpdateLookBackCamera();
    }
    if (gRaceGameFlowLinks.IsRacing() && !gRaceGameFlowLinks.IsPaused() && !IsTimeEffectActive()) CheckFinishWait();
    // Comes last so that the tutorial's camera wins over what the steps above chose.
    if (RaceIsTutorial() && state == RCSTATE_RACE_IN_PROGRESS && gRaceCareerLinks.TutorialAsksCamera())
        SetCameraMode(21, false);
}

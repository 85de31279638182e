/*
 * Runs the replay menu: it turns recorded snapshots into jump points on a progress bar, moves
 * between them and brings the world back to the moment the replay was opened. JumpTo only records
 * a request and pauses the replay; later Update calls wait for the world sections, restore the
 * snapshot and resume play. Leaving takes the same path, with Exit jumping to the snapshot named
 * THE_PRESENT and Update then calling LeaveReplay. The open menu is kept in sCurrentMenu, through
 * which the free functions and the replay links reach it.
 */
#include "fe/race/postrace/ReplayMenu.h"

#include <cstdio>
#include <cstring>

#include "base/core/SysTrace.h"
#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "base/Timer.h"
#include "feng/FEMessages.h"
#include "feng/input/FEPadMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "platform/Input.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/replay/ReplayManager.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "runstate/FrameClock.h"

static ReplayMenu *sCurrentMenu = nullptr;
static uint8_t sActive = 0;
static const char *sReturnPackage = nullptr;

// World, replay and real clocks count 4000 ticks a second; the menu keeps its own times in
// seconds.
static const float kTickSeconds = 0.00025f;
// Lap snapshots this close to the end of the recording get no jump point of their own.
static const float kLastLapWindow = 20.0f;
static const float kJumpSettle = 0.5f;

// Output keeps the input's order. The skip searches below expect rising times, so the snapshots
// should arrive oldest first.
int ReplayBuildJumpPoints(const ReplaySnapshotEntry *snapshots, int count, float end, ReplayJumpPoint *out, int max)
{
    int n = 0;
    bool instant = false;
    for (int i = 0; i < count && n < max; i++)
    {
        const ReplaySnapshotEntry &s = snapshots[i];
        // strcmp must not be given a null name.
        if (s.Name == nullptr) continue;
        if (std::strcmp(s.Name, "INSTANT_REPLAY") == 0)
        {
            // Only the first INSTANT_REPLAY snapshot becomes a point.
            if (instant) continue;
            instant = true;
        }
        else if (std::strcmp(s.Name, "LAP_SNAPSHOT") == 0)
        {
            // With the end at 100 s, a lap at 40 s is kept and one at 85 s is dropped. If no point
            // has been taken yet the late lap is kept after all, so that a short recording still
            // has somewhere to start.
            if (n > 0 && s.Time > end - kLastLapWindow) continue;
        }
        else
            continue;
        out[n].Time = s.Time;
        out[n].Snapshot = s.Snapshot;
        n++;
    }
    return n;
}

// The one-second margin lets repeated presses move on: with points at 0, 30 and 60 s, a press at
// 62 s goes to 60 and a press at 60.5 s goes to 30. With nothing old enough it answers the first
// point, and -1 when there are no points.
int ReplaySkipBack(const ReplayJumpPoint *points, int count, float now)
{
    if (count <= 0) return -1;
    int found = 0;
    for (int i = 0; i < count; i++)
        if (points[i].Time < now - 1.0f) found = i;
    return found;
}

int ReplaySkipForward(const ReplayJumpPoint *points, int count, float now)
{
    // The comparison is strict, so standing exactly on a point moves to the next one; past the
    // last point the answer is -1 and the caller does nothing.
    for (int i = 0; i < count; i++)
        if (points[i].Time > now) return i;
    return -1;
}

// A recording of no duration has its markers and its fill at the bar's start: nothing divides by 0.
float ReplayProgress(float time, float start, float duration)
{
    // Written as a negated test so that a NaN duration is caught along with zero and negative
    // ones.
    if (!(duration > 0.0f)) return 0.0f;
    const float p = (time - start) / duration;
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

float ReplayMarkerX(float time, float start, float duration, float barWidth, float barLeft, float markerWidth)
{
    // Half the marker's width is taken off to centre it. Time 30 with start 10 and duration 80 is
    // a quarter of the way: on a bar 400 wide at 100, a marker 20 wide goes to 190.
    return ReplayProgress(time, start, duration) * barWidth + barLeft - markerWidth * 0.5f;
}

// The position in this table is the button number used by ReplayMouseTarget and
// ReplayMouseMessage, so the order must match the REPLAY_MOUSE constants.
const char *const gReplayMouseObjects[REPLAY_MOUSE_BUTTONS] = {
    "SKIP_BACK", "REPLAY_SLOW", "SKIP_FORWARD", "REPLAY_MOVE_CAMERA", "REPLAY_EXIT", "REPLAY_HIDE",
};

int ReplayMouseTarget(const bool under[REPLAY_MOUSE_BUTTONS], bool mouseHeld)
{
    for (int i = 0; i < REPLAY_MOUSE_BUTTONS; i++)
    {
        if (!under[i]) continue;
        // The press that brings hidden controls back may land on the hide button; passing over it
        // while the mouse is held keeps that press from hiding them again. Later buttons are still
        // tested.
        if (i == REPLAY_MOUSE_HIDE && mouseHeld) continue;
        return i;
    }
    return -1;
}

uint32_t ReplayMouseMessage(int button)
{
    switch (button)
    {
    case REPLAY_MOUSE_SKIP_BACK: return FE_PAD_LTRIGGER;
    case REPLAY_MOUSE_SLOW: return FE_MESSAGE_PAD_START;
    case REPLAY_MOUSE_SKIP_FORWARD: return FE_PAD_RTRIGGER;
    case REPLAY_MOUSE_CAMERA: return FE_MESSAGE_PAD_BUTTON1;
    case REPLAY_MOUSE_EXIT: return FE_MESSAGE_PAD_BACK;
    case REPLAY_MOUSE_HIDE: return FE_MESSAGE_PAD_BUTTON0;
    default: return 0;
    }
}

bool IsReplayMenuActive() { return sActive != 0; }
void SetReplayReturnPackage(const char *package) { sReturnPackage = package; }
const char *GetReplayReturnPackage() { return sReturnPackage; }

// The replay flag: set by the coordinator once the menu opened from the post-race screens, so the replay
// goes back there when it ends.
static bool CoordinatorReplaying()
{
    return TheRaceCoordinator != nullptr && TheRaceCoordinator->ReplayFlag != 0;
}

static float Seconds(int32_t ticks) { return (float)ticks * kTickSeconds; }

// Jumps settle on the real clock: the world stands still while a jump loads.
static float RealSeconds() { return Seconds(TheFrameClock.RealTime4000); }

static unsigned WorldHash() { return TheWorld != nullptr ? TheWorld->ComputeHash() : 0u; }

static SnapshotStream *FindPresent()
{
    return TheReplayManager != nullptr ? TheReplayManager->FindSnapshot("THE_PRESENT", 0) : nullptr;
}

static void SetReplayPaused(bool paused)
{
    if (TheReplayManager != nullptr) TheReplayManager->Paused = paused ? 1 : 0;
}

MenuScreen *CreateReplayMenu(const FEScreenCreateData *data)
{
    return new ReplayMenu(data);
}

ReplayMenu::ReplayMenu(const FEScreenCreateData *data) : MenuScreen(data)
{
    // Published before anything else, so the free functions can find the menu from here on.
    sCurrentMenu = this;
    sActive = 1;
    if (TheRaceParameters.IsDragRace())
    {
        FEngHideByName(PackageName, "LapNumber");
        FEngHideByName(PackageName, "NumberLaps");
    }
    ReplayManager *rm = TheReplayManager;
    // Twice the number of jump points, because the stream list also holds snapshots that
    // ReplayBuildJumpPoints leaves out.
    ReplaySnapshotEntry entries[REPLAY_MAX_JUMP_POINTS * 2];
    int count = 0;
    if (rm != nullptr)
    {
        Start = Seconds(rm->StartTime);
        Duration = Seconds(rm->EndTime) - Start;
        for (SnapshotStream *s = rm->UsedStreams.GetHead(); s != rm->UsedStreams.EndOfList() && count < REPLAY_MAX_JUMP_POINTS * 2;
             s = s->GetNext())
            entries[count++] = {s->Name, Seconds(s->CreatedTime), s};
    }
    // The end is passed as an absolute time, like the snapshot times, not as a duration.
    PointCount = ReplayBuildJumpPoints(entries, count, Start + Duration, Points, REPLAY_MAX_JUMP_POINTS);

    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    if (FEngGetObjectRect(FEngFindObjectByName(PackageName, "ScrollBar_Backing"), &left, &top, &right, &bottom))
    {
        BarWidth = right - left;
        BarLeft = left;
    }
    for (int i = 0; i < PointCount; i++)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "REPLAY_TIME_%d", i + 1);
        FEObject *marker = FEngFindObjectByName(PackageName, name);
        float ml = 0.0f, mt = 0.0f, mr = 0.0f, mb = 0.0f;
        // A marker without a rectangle counts as zero wide, so its position is not shifted for
        // centring.
        const float width = FEngGetObjectRect(marker, &ml, &mt, &mr, &mb) ? mr - ml : 0.0f;
        FEngShowByName(PackageName, name);
        FEngSetObjectX(marker, ReplayMarkerX(Points[i].Time, Start, Duration, BarWidth, BarLeft, width));
    }

    const bool replaying = CoordinatorReplaying();
    // No replay flag means the menu was opened from the race. FromRace then has the first Update
    // keep the present, which still works after the jump below because JumpTo restores nothing
    // itself.
    if (!replaying)
    {
        PostRaceScreenExit(5);
        FromRace = 1;
    }
    if (PointCount > 0)
    {
        // A replay from the post-race screens starts at the first point; one opened during the
        // race starts at the latest.
        const int first = replaying ? 0 : PointCount - 1;
        JumpTo(Points[first].Snapshot, Points[first].Time);
    }
    // The controls stay hidden until Update has restored the first snapshot.
    FEngHide(PackageName, FE_OBJECT_MENU_FORWARD);
    for (int i = 0; i < gPlayerCount; i++)
        if (gPlayersByIndex[i] != nullptr) gPlayersByIndex[i]->SetCameraMode(0, false);
    const char *bar = "UI_PC_Help_Bar.fng";
    // Remembered so that the destructor puts the help bar back only if it was there.
    HelpBarWasShown = FEngIsPackageActive(bar);
    if (HelpBarWasShown) PostRacePopHelpBar();
    // JumpTo does not show the loading object while Opening is set, so clearing it here, after the
    // opening jump, lets later jumps show it.
    Opening = 0;
    SysTracePrint(SYS_TRACE_POSTRACE, "REPLAY: %d jump points over %.1f s\n", PointCount, Duration);
    InputScriptSignal("replay");
}

ReplayMenu::~ReplayMenu()
{
    // Only this menu's own pointer is cleared, so a menu that has since taken its place stays
    // reachable.
    if (sCurrentMenu == this) sCurrentMenu = nullptr;
    sActive = 0;
    if (HelpBarWasShown) PostRacePushHelpBar();
}

float ReplayMenu::CurrentTime() const
{
    // While a jump is pending the menu counts as already there. With points at 0, 30 and 60 s, two
    // quick skips back from 62 s thus reach 30 instead of choosing 60 twice.
    if (Target != nullptr) return TargetTime;
    return Seconds(gWorldTime.Ticks4000);
}

void ReplayMenu::JumpTo(SnapshotStream *snapshot, float time)
{
    FEngSetScriptByName(PackageName, "REPLAY_PLAY", "HIDE", true);
    // Each request restarts the settling time, so a run of quick skips loads only the last target.
    JumpRequestTime = RealSeconds();
    // A jump that replaces a pending one changes just the target; the coordinator has already been
    // asked to change state.
    if (Target == nullptr)
    {
        if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueEnterState(RCSTATE_PRERACE);
        if (!Opening && !Exiting) FEngSetScriptHash(PackageName, REPLAY_LOADING_OBJECT, FEHashUpper("Show"), true);
    }
    Target = snapshot;
    TargetTime = time;
    // Makes Update begin its wait anew for the new target.
    LoadRequested = 0;
    SetReplayPaused(true);
}

// Restores a snapshot for playing on: the world runs again from it on the recorded input.
static void RestoreForPlaying(SnapshotStream *snapshot)
{
    ReplayManager *rm = TheReplayManager;
    if (rm == nullptr) return;
    rm->RestoreSnapshot(snapshot);
    rm->HoldAtPresent = 0;
    rm->Paused = 0;
}

// Opened from the race, the menu first keeps the world as it stands now, the present to come back to;
// a race that recorded nothing has none, and its replay ends at once. A pending
// jump asks the streamer for its sections; once they are in and half a second has passed, the
// snapshot is restored and playing goes on (or, while leaving, the replay ends).
void ReplayMenu::Update()
{
    if (FromRace)
    {
        FromRace = 0;
        // An existing present is kept, not taken again, so it stays the moment to which the player
        // returns.
        if (FindPresent() == nullptr && TheReplayManager != nullptr &&
            TheReplayManager->TakeSnapshot("THE_PRESENT") != nullptr)
        {
            SysTracePrint(SYS_TRACE_POSTRACE, "REPLAY: the present at frame %d, world hash %04x\n", gWorldTime.FrameCounter, WorldHash());
        }
        // Looking it up again covers both a missing manager and a snapshot that could not be
        // taken.
        if (FindPresent() == nullptr)
        {
            LeaveReplay();
            return;
        }
    }
    // Counts a frame when the world's frame number has changed, so calls made while the world
    // stands still add nothing. The total goes to the closing trace line.
    if (TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_INSTANT_REPLAY &&
        gWorldTime.FrameCounter != LastPlayedFrame)
    {
        LastPlayedFrame = gWorldTime.FrameCounter;
        PlayedFrames++;
    }
    if (Target == nullptr) return;
    // The first call after a jump just marks it and returns, so readiness is tested on the next
    // call at the earliest.
    if (!LoadRequested)
    {
        LoadRequested = 1;
        return;
    }
    const float now = RealSeconds();
    // Requested at 10.0 s, the jump waits at 10.3 and goes on from 10.5. The second test ends the
    // wait if the clock reads earlier than the request, which would otherwise hold the jump up.
    if (now - JumpRequestTime < kJumpSettle && now >= JumpRequestTime) return;
    if (!gRaceGameFlowLinks.AreSectionsReady()) return;
    LoadRequested = 0;
    RestoreForPlaying(Target);
    // Cleared after the restore: from here CurrentTime reads the world clock again, and the next
    // JumpTo counts as a new jump.
    Target = nullptr;
    if (Exiting)
    {
        LeaveReplay();
        return;
    }
    // The restore moves the frame number, and without this the move would count as a played frame.
    LastPlayedFrame = gWorldTime.FrameCounter;
    FEngSetScriptHash(PackageName, REPLAY_LOADING_OBJECT, FEHashUpper("Hide"), true);
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->EnterState(RCSTATE_INSTANT_REPLAY);
    if (!ControlsHidden)
    {
        FEngShow(PackageName, FE_OBJECT_MENU_FORWARD);
        // Playing on: the play button goes and the pause button, which the paused jump's ticks hid,
        // comes back as a press of play would bring it.
        FEngSetScriptByName(PackageName, "REPLAY_PLAY", "HIDE", true);
        FEngSetScriptByName(PackageName, "REPLAY_PAUSE", "HIGHLIGHT", true);
    }
}

void ReplayMenu::Exit()
{
    // Exit can be asked for by the pad, by ReplayExit and by a replay that departs from its
    // recording; the first request counts.
    if (Exiting) return;
    Exiting = 1;
    SnapshotStream *present = FindPresent();
    // Leaving goes through a normal jump, so the present's sections are in before the world is
    // restored. With no present but a jump pending, Update leaves once that jump is done.
    if (present != nullptr)
        JumpTo(present, Start + Duration);
    else if (Target == nullptr)
        LeaveReplay();
    if (ControlsHidden)
    {
        ControlsHidden = 0;
        FEngShow(PackageName, FE_OBJECT_MENU_FORWARD);
    }
}

// Back to the present: to the post-race screens when the replay was opened from them, else to the
// pause. The present is restored (the world stands as it stood when the replay opened), the world goes
// on from it (recording too while the race runs), and the snapshot is let go so that the next replay
// keeps a new present.
void ReplayMenu::LeaveReplay()
{
    // The steps below change coordinator state and release the snapshot, so they must run once.
    if (Left) return;
    Left = 1;
    // Entering the post-race state pops the loading screen, which takes this menu's package and
    // this menu with it: what the rest needs of the menu is read now.
    const int playedFrames = PlayedFrames;
    RaceCoordinator *rc = TheRaceCoordinator;
    // The package goes back first: the screens the coordinator shows again find it in place.
    if (sReturnPackage != nullptr) FEngSwitchPackage(PackageName, sReturnPackage, nullptr);
    // A true answer also proves that rc is not null, which is why this branch uses it unchecked.
    if (CoordinatorReplaying())
    {
        rc->ReplayFlag = 0;
        // From the loading state the post-race state is entered directly; otherwise the
        // coordinator gets a message and makes the change itself.
        if (rc->State == RCSTATE_LOADING)
        {
            FEngSetScriptHash(PackageName, REPLAY_LOADING_OBJECT, FEHashUpper("Hide"), true);
            rc->EnterState(RCSTATE_POSTRACE);
        }
        else
            rc->QueueMessage(RCMSG_REPLAY_DONE, 0);
        SetReplayPaused(true);
    }
    else
    {
        FEngSetScriptHash(PackageName, REPLAY_LOADING_OBJECT, FEHashUpper("Hide"), true);
        if (rc != nullptr) rc->EnterState(RCSTATE_PAUSE);
        SetReplayPaused(false);
    }
    if (TheReplayManager != nullptr)
    {
        // Slow motion is a setting of the manager, not of the menu, and would outlast the replay
        // if it were not reset.
        TheReplayManager->SlowMotion = 0;
        SnapshotStream *present = FindPresent();
        if (present != nullptr)
        {
            TheReplayManager->RestoreSnapshot(present);
            TheReplayManager->HoldAtPresent = 0;
            TheReplayManager->ReleaseSnapshot(present);
        }
    }
    // Undoes the camera mode that the constructor set for each player.
    for (int i = 0; i < gPlayerCount; i++)
        if (gPlayersByIndex[i] != nullptr) gPlayersByIndex[i]->RestoreCamera(true);
    gRaceAudioLinks.Pause((int)REPLAY_AUDIO_PAUSE_REASON);
    SysTracePrint(SYS_TRACE_POSTRACE, "REPLAY: back to the present at frame %d, world hash %04x, %d frames played\n", gWorldTime.FrameCounter,
                WorldHash(), playedFrames);
}

// A click acts as the pad message of the first button under the pointer.
void ReplayMenu::MouseClick()
{
    bool under[REPLAY_MOUSE_BUTTONS];
    for (int i = 0; i < REPLAY_MOUSE_BUTTONS; i++)
        under[i] = FEngIsMouseClickOver(FEngFindObjectByName(PackageName, gReplayMouseObjects[i]));
    const int button = ReplayMouseTarget(under, MouseHeld != 0);
    if (button < 0) return;
    // Marked before the message goes out, so the same press cannot act on the hide button twice
    // while it is held down.
    if (button == REPLAY_MOUSE_HIDE) MouseHeld = 1;
    // Calls the handler again from inside itself, but with a pad message, so it does not come back
    // here.
    NotificationMessage(ReplayMouseMessage(button), nullptr, 0, nullptr);
}

void ReplayMenu::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    ReplayManager *rm = TheReplayManager;
    // Hidden controls come back with any press of the mouse.
    if (ControlsHidden && (gFEngMouse.Clicked[0] || gFEngMouse.Clicked[1]))
    {
        ControlsHidden = 0;
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FEHashUpper("SHOW"), true);
        MouseHeld = 1;
    }
    // The mark lasts until both mouse buttons are up.
    if (MouseHeld && !gFEngMouse.Held[0] && !gFEngMouse.Held[1]) MouseHeld = 0;
    switch (message)
    {
    case FE_MESSAGE_MOUSE_NEWS: MouseClick(); break;
    case FE_MESSAGE_PAD_BUTTON1:
        if (gPlayerCount > 0 && gPlayersByIndex[0] != nullptr) gPlayersByIndex[0]->CycleReplayView();
        FEngSetScriptByName(PackageName, "REPLAY_MOVE_CAMERA", "BLINK", true);
        break;
    // Toggles the pause and swaps the highlight between the play and pause buttons; the manager's
    // Paused flag decides which one shows.
    case FE_MESSAGE_BUTTON_PRESSED:
        if (rm == nullptr) break;
        rm->Paused = rm->Paused ? 0 : 1;
        FEngSetScriptByName(PackageName, "REPLAY_PLAY", rm->Paused ? "HIGHLIGHT" : "HIDE", true);
        FEngSetScriptByName(PackageName, "REPLAY_PAUSE", rm->Paused ? "HIDE" : "HIGHLIGHT", true);
        FEngSetScriptByName(PackageName, "REPLAY_SLOW", ControlsHidden ? "BLINK_TO_HIDE" : "SHOW", true);
        break;
    case FE_PAD_LTRIGGER: {
        // A skip always ends slow motion, even when there is no point to jump to.
        if (rm != nullptr) rm->SlowMotion = 0;
        FEngSendMessageToPackage(FEHashUpper("RESET_BUTTONS"), PackageName);
        FEngSetScriptByName(PackageName, "SKIP_BACK", "BLINK", true);
        const int i = ReplaySkipBack(Points, PointCount, CurrentTime());
        // Once leaving has begun, a skip must not replace the present as the pending target.
        if (i >= 0 && !Exiting) JumpTo(Points[i].Snapshot, Points[i].Time);
        break;
    }
    case FE_PAD_RTRIGGER: {
        if (rm != nullptr) rm->SlowMotion = 0;
        FEngSetScriptByName(PackageName, "SKIP_FORWARD", "BLINK", true);
        const int i = ReplaySkipForward(Points, PointCount, CurrentTime());
        if (i >= 0 && !Exiting) JumpTo(Points[i].Snapshot, Points[i].Time);
        break;
    }
    case FE_MESSAGE_PAD_START:
        // Slow motion can be switched only while the replay is playing.
        if (rm == nullptr || rm->Paused) break;
        rm->SlowMotion = rm->SlowMotion ? 0 : 1;
        FEngSetScriptByName(PackageName, "REPLAY_SLOW", rm->SlowMotion ? "HIGHLIGHT" : "RESET_BUTTONS", true);
        break;
    case FE_MESSAGE_PAD_BUTTON0:
        ControlsHidden = !ControlsHidden;
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FEHashUpper(ControlsHidden ? "HIDE" : "SHOW"), true);
        break;
    case FE_MESSAGE_PAD_BACK: Exit(); break;
    case REPLAY_HIDE_CONTROLS:
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FEHashUpper("HIDE"), true);
        // Keeps the player's own choice of hidden or shown controls for the cases below to put
        // back.
        ControlsHiddenBefore = ControlsHidden;
        ControlsHidden = 1;
        break;
    case REPLAY_AT_PRESENT_MESSAGE:
        SysTracePrint(SYS_TRACE_POSTRACE, "REPLAY: playing reached the present at frame %d\n", gWorldTime.FrameCounter);
        InputScriptSignal("present");
        [[fallthrough]];
    case 0xB4623F67u:
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FEHashUpper("SHOW"), true);
        ControlsHidden = ControlsHiddenBefore;
        break;
    case FE_MESSAGE_TICK: {
        // Nothing on the bar needs refreshing while the controls are hidden.
        if (ControlsHidden) break;
        // The loading state is left out, since a jump pauses the replay as well and is not a pause
        // the player chose.
        if (rm != nullptr && rm->Paused && TheRaceCoordinator != nullptr && TheRaceCoordinator->State != RCSTATE_LOADING)
        {
            FEngSetScriptByName(PackageName, "REPLAY_PAUSE", "HIDE", true);
            FEngSetScriptByName(PackageName, "REPLAY_PLAY", "HIGHLIGHT", true);
        }
        const float now = CurrentTime();
        const float progress = ReplayProgress(now, Start, Duration);
        FEObject *fill = FEngFindObjectByName(PackageName, "ScrollBar_fill");
        FEngSetObjectScaleX(fill, progress);
        // Progress runs from 0 to 1, so the position marker and the fill stay within the bar.
        FEngSetObjectX(FEngFindObjectByName(PackageName, "REPLAY_CURRENT"), BarLeft + progress * BarWidth);
        const int laps = TheRaceParameters.LapCount;
        FEngPrintfByName(PackageName, "NumberLaps", "/%2d", laps);
        const Player *first = gPlayerCount > 0 ? gPlayersByIndex[0] : nullptr;
        if (first != nullptr && first->car != nullptr && first->car->Racing != nullptr)
        {
            const int lap = first->car->Racing->LapsCompleted + 1;
            // After the last lap the count would read one too many: three completed laps of three
            // give 4, shown as 3.
            FEngPrintfByName(PackageName, "LapNumber", "%2d", lap < laps ? lap : laps);
        }
        char time[16];
        // Shows the time since the recording's start, in ticks: 12.5 s with a start of 10 s gives
        // 10000. It stays at zero until the world clock has passed the start.
        Timer(Seconds(gWorldTime.Ticks4000) > Start ? (int32_t)((now - Start) * 4000.0f) : 0).Print(time, 0);
        FEngPrintfByName(PackageName, "CurrentLapTime", "%s", time);
        break;
    }
    default: break;
    }
}

void ReplayUpdate()
{
    // Does nothing when no menu is open, so it can be called at any time.
    if (sCurrentMenu != nullptr) sCurrentMenu->Update();
}

void ReplayExit()
{
    if (sCurrentMenu != nullptr) sCurrentMenu->Exit();
}

// The played frames departed from the recording: the menu goes back to the present.
static void ReturnMenuToPresent()
{
    if (sCurrentMenu == nullptr) return;
    std::printf("REPLAY: the replay departed from the recording at frame %d\n", gWorldTime.FrameCounter);
    // Flushed at once because redirected output is buffered and the line could otherwise appear
    // late.
    std::fflush(stdout);
    ReplayExit();
}

static void SendFrontEndMessage(uint32_t message)
{
    // The message goes to the open menu's own package and is dropped when there is no menu.
    if (sCurrentMenu != nullptr) FEngSendMessageToPackage(message, sCurrentMenu->PackageName);
}

void InstallReplayMenuLinks()
{
    // Both functions look up sCurrentMenu when called, so the links can be installed before a menu
    // exists and stay in place after it closes.
    gReplayLinks.ReturnMenuToPresent = ReturnMenuToPresent;
    gReplayLinks.SendFrontEndMessage = SendFrontEndMessage;
}

// The in-game camera editor: a state machine driven from the pad on port 1
// that edits one camera track at a time through the camera database's key
// list, previews it through the game's own cameras, and saves the scripts.
// It draws nothing; its status field says what an overlay would report.
#include "anim/CameraEditor.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "anim/cameras/CameraCategories.h"
#include "anim/cameras/CameraDatabase.h"
#include "anim/cameras/CameraUpdate.h"
#include "anim/cameras/IceCameraMover.h"
#include "render/engine/eMatrices.h"
#include "render/views/eView.h"
#include "anim/scenes/AnimSceneManager.h"
#include "anim/scenes/SceneLoader.h"
#include "base/Graph.h"
#include "base/bAngle.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"
#include "base/core/PrintChannels.h"
#include "physics/CarState.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/roads/RoadNetwork.h"

// The wanted state: Update opens or closes the editor when this flag and EditorState disagree.
int32_t gCameraEditorOpen;
// Set by each Update while the editor is open and cleared on entering state 0.
int32_t gCameraEditorActive;
// Multiplies the scrubber's speed; ScrubberEvent keeps it between 1 and 20.
float gCameraShuttleSpeed = 3.0f;
// The end of the key that state 15 copies from: 0 for the start, 1 for the end.
int32_t gCameraCopyEnd;

// The car's body as it was when the editor opened. It is owned here, from leaving state 0 until
// state 0 is entered again.
static CarState *sSavedCar;

// Maps a centred stick value to -1..1. Values from -16 to 16 give 0, so a stick near rest moves
// nothing; 80 gives 0.3, and from 112 on the output is full.
static const GraphPoint kStickPoints[10] = {{-128, -1}, {-112, -1}, {-80, -0.3f}, {-48, -0.1f}, {-16, 0},
                                           {16, 0},     {48, 0.1f},  {80, 0.3f},   {112, 1},     {127, 1}};
static const Graph kStickCurve(kStickPoints, 10);

float EditorStickCurve(float x) { return kStickCurve.GetValue(x); }

// Raw event values rest at 128, so 128 becomes 0 and 208 becomes 80, which the curve turns into
// 0.3.
float EditorStick(int event) { return EditorStickCurve((float)(GetJoystickEventValue(1, event) - 128)); }

static CameraDatabase &DB() { return TheCameraDatabase; }

enum
{
    E_HOLD_LEFT = JOY_EVENT_CAMERA_EDITOR_HOLD_LEFT,
    E_HOLD_RIGHT = JOY_EVENT_CAMERA_EDITOR_HOLD_RIGHT,
    E_UP = JOY_EVENT_CAMERA_EDITOR_UP,
    E_DOWN = JOY_EVENT_CAMERA_EDITOR_DOWN,
    E_LEFT = JOY_EVENT_CAMERA_EDITOR_LEFT,
    E_RIGHT = JOY_EVENT_CAMERA_EDITOR_RIGHT,
    E_HELP = JOY_EVENT_CAMERA_EDITOR_HELP,
    E_HIDE = JOY_EVENT_CAMERA_EDITOR_HIDE,
    E_SCREENSHOT = JOY_EVENT_CAMERA_EDITOR_SCREENSHOT,
    E_COPY = JOY_EVENT_CAMERA_EDITOR_COPY,
    E_UNDO = JOY_EVENT_CAMERA_EDITOR_UNDO,
    E_PLAY = JOY_EVENT_CAMERA_EDITOR_PLAY_ANIMATION,
    E_PASTE = JOY_EVENT_CAMERA_EDITOR_PASTE,
    E_SELECT = JOY_EVENT_CAMERA_EDITOR_SELECT,
    E_CANCEL = JOY_EVENT_CAMERA_EDITOR_CANCEL,
    E_ALT = JOY_EVENT_CAMERA_EDITOR_ALT_1,
    E_SHUTTLE = JOY_EVENT_CAMERA_EDITOR_SHUTTLE_LEFT_RIGHT,
    E_SHUTTLE_SPEED = JOY_EVENT_CAMERA_EDITOR_SHUTTLE_SPEED,
};

// The events each state handles, and those it registers without a handler.
struct StateEvents
{
    int Handled[16];
    int HandledCount;
    int Read[16];
    int ReadCount;
};

// RegisterEvents and RemoveEvents both read this table, so a state takes away just what it added.
// Each list holds 16 entries and add does not check the bound; state 7 is the longest with 14
// handled events. States 0, 4 and 6 have none and so ignore the pad.
static StateEvents EventsOf(int state)
{
    StateEvents e = {};
    auto add = [&](std::initializer_list<int> handled, std::initializer_list<int> read) {
        for (int v : handled) e.Handled[e.HandledCount++] = v;
        for (int v : read) e.Read[e.ReadCount++] = v;
    };
    switch (state)
    {
    case 1:
    case 2:
    case 15: add({E_UP, E_DOWN, E_SELECT, E_CANCEL}, {E_HELP}); break;
    case 3:
    case 8: add({E_UP, E_DOWN, E_LEFT, E_RIGHT, E_SELECT}, {E_HELP}); break;
    case 5: add({E_PLAY, E_HIDE}, {}); break;
    case 7:
        add({E_SHUTTLE, E_SHUTTLE_SPEED, E_UP, E_DOWN, E_HOLD_LEFT, E_HOLD_RIGHT, E_SELECT, E_CANCEL, E_UNDO, E_COPY,
             E_PASTE, E_HIDE, E_PLAY, E_SCREENSHOT},
            {E_HELP});
        break;
    case 9:
    case 10:
        // Each end listens to its own hold button alone, because the release of that button is
        // what ends the state.
        add({E_SHUTTLE, E_SHUTTLE_SPEED, state == 9 ? E_HOLD_LEFT : E_HOLD_RIGHT, E_COPY, E_PASTE, E_SELECT, E_CANCEL},
            {E_HELP});
        break;
    case 11:
    case 12:
        add({E_SELECT, state == 11 ? E_HOLD_LEFT : E_HOLD_RIGHT, E_HIDE},
            {JOY_EVENT_CAMERA_EDITOR_ZOOM_OUT, JOY_EVENT_CAMERA_EDITOR_ZOOM_IN, JOY_EVENT_CAMERA_EDITOR_APERTURE_DEC,
             JOY_EVENT_CAMERA_EDITOR_APERTURE_INC, JOY_EVENT_CAMERA_EDITOR_CLIP_IN, JOY_EVENT_CAMERA_EDITOR_CLIP_OUT});
        break;
    case 13:
    case 14:
        add({E_SELECT, E_SCREENSHOT, E_HIDE},
            {JOY_EVENT_CAMERA_EDITOR_SHAKE_MAG, JOY_EVENT_CAMERA_EDITOR_SHAKE_FRQ,
             JOY_EVENT_CAMERA_EDITOR_LETTERBOX_OUT, JOY_EVENT_CAMERA_EDITOR_LETTERBOX_IN,
             JOY_EVENT_CAMERA_EDITOR_ZOOM_OUT, JOY_EVENT_CAMERA_EDITOR_ZOOM_IN});
        break;
    default: break;
    }
    return e;
}

void CameraEditorEventCallback(int port, int event, int value, void *)
{
    CameraEditor::OnEvent(port, event, value);
}

static void RegisterEvents(int state)
{
    const StateEvents e = EventsOf(state);
    for (int i = 0; i < e.HandledCount; i++) AddJoystickEventHandler(1, e.Handled[i], CameraEditorEventCallback, nullptr);
    for (int i = 0; i < e.ReadCount; i++) AddJoystickEventHandler(1, e.Read[i], nullptr, nullptr);
}

static void RemoveEvents(int state)
{
    const StateEvents e = EventsOf(state);
    for (int i = 0; i < e.HandledCount; i++)
        if (HasJoystickEventHandler(1, e.Handled[i])) RemoveJoystickEventHandler(1, e.Handled[i]);
    for (int i = 0; i < e.ReadCount; i++)
        if (HasJoystickEventHandler(1, e.Read[i])) RemoveJoystickEventHandler(1, e.Read[i]);
}

// ---- buffers ----

void CameraDatabase::AllocateEditorBuffers()
{
    // Buffers that already exist are kept, but the journal positions go back to 0 either way, so
    // each opening of the editor starts with no undo history.
    if (Journal == nullptr) Journal = new uint8_t[CAMERA_JOURNAL_BYTES];
    if (ParameterSnapshot == nullptr) ParameterSnapshot = new float[CAMERA_EDITOR_MAX_KEYS]();
    JournalBase = JournalWrite = 0;
}

void CameraDatabase::FreeEditorBuffers()
{
    // The pointers are cleared so that the next opening allocates again; deleting a null pointer
    // does nothing, so a second call is allowed.
    delete[] Journal;
    Journal = nullptr;
    delete[] ParameterSnapshot;
    ParameterSnapshot = nullptr;
    JournalBase = JournalWrite = 0;
}

// ---- scenes ----

static void StopEditorScene()
{
    CameraDatabase &db = DB();
    StopAllScenes(true);
    db.PlayingSceneId = -1;
    // Files are released only while a request is recorded. Clearing RequestedScene afterwards
    // keeps a second call from releasing them again.
    if (db.RequestedScene != 0) ReleaseSceneFiles();
    db.RequestedScene = 0;
    // The scene let go of the car: it stands still for the preview, and the player's camera returns.
    if (db.EditorCar != nullptr) db.EditorCar->SetMover(0);
    if (gPlayers[0] != nullptr && gPlayers[0]->cameraMover != nullptr) gPlayers[0]->RestoreCamera(true);
}

// The editor draws nothing: it says its state and its status on the console when they change.
static void PrintEditorStatus()
{
    // Indexed by the state number, so the order must follow the state values 0 to 15 used
    // throughout.
    static const char *const kStates[16] = {"OFF", "EXIT CONFIRM", "DELETE CONFIRM", "BROWSER", "LOADING",
                                            "PLAYING ANIMATION", "SCREENSHOT", "SCRUBBER", "CAMERA SETTINGS",
                                            "ADJUST START DISTANCE", "ADJUST END DISTANCE", "EDITING START KEY",
                                            "EDITING END KEY", "EDITING START KEY AUX", "EDITING END KEY AUX",
                                            "SELECT COPY MODE"};
    static const char *const kStatus[3] = {"", " (saving)", " (failed)"};
    static int shownState = -1, shownStatus = -1;
    const CameraDatabase &db = DB();
    if (db.EditorState == shownState && db.Status == shownStatus) return;
    // The pair is remembered before the range check, so a value without a name is passed over once
    // instead of being tested again each frame.
    shownState = db.EditorState;
    shownStatus = db.Status;
    if (shownState < 0 || shownState > 15 || shownStatus < 0 || shownStatus > 2) return;
    SysPrint(PRINT_CH_STD, "camera editor: %s%s\n", kStates[shownState], kStatus[shownStatus]);
}

static bool RequestEditorScene(uint32_t hash, int parameter)
{
    CameraDatabase &db = DB();
    if (!RequestSceneLoad(hash, parameter))
    {
        db.Status = 2;
        return false;
    }
    db.RequestedScene = hash;
    // Counted down once per update by UpdateLoading: 300 updates may pass without the scene, and
    // the 301st gives up.
    db.LoadTimeout = 300;
    CameraEditor::SetState(4);
    return true;
}

// ---- state changes ----

static bool IsEndState(int s) { return s == 10 || s == 12 || s == 14; }

// Runs while EditorState still holds the old state. It writes the finished edit to the undo
// journal, puts the scrub position back and removes the old state's handlers. Leaving state 0 is
// the opening of the editor, so the set-up for a whole session is done here too.
static void Leave(int old, int next)
{
    CameraDatabase &db = DB();
    if (old == 0)
    {
        StopAllScenes(true);
        Car *car = TheWorld != nullptr ? TheWorld->GetCar(0) : nullptr;
        db.EditorCar = car;
        db.Scrub = 0.0f;
        // A length of 1 is a placeholder until a track is selected, and keeps the length above
        // zero.
        db.TrackLength = db.LengthSnapshot = 1.0f;
        db.OpeningScrub = 0.0f;
        db.AllocateEditorBuffers();
        if (car != nullptr)
        {
            car->SetMover(0);
            delete sSavedCar;
            // The copy is taken on opening, before any preview can move the car; state 0 may write
            // it back.
            sSavedCar = new CarState(car->Body);
        }
        if (db.GroupKind == CAMERA_GROUP_ROUTE) db.FollowCarRoute();
        db.LoadCurrentTrack();
    }
    // A hidden overlay comes back on leaving the scrubber, except into playback, which keeps the
    // user's choice.
    if (old == 7 && next != 5) db.OverlayVisible = 1;
    // Compares against the snapshots Enter took for these states, so a whole stay in the state is
    // journalled at its end rather than frame by frame.
    if (old == 9 || old == 10)
    {
        db.JournalParameterChanges();
        db.JournalTangentChange();
    }
    if (old >= 11 && old <= 14) db.JournalKeyChange();
    // Undoes the jump to a key's edge that Enter made. Going from 9 to 11 restores the position
    // first and Enter saves it again, so a later return to 7 still finds the original place.
    if (old > 8) db.Scrub = db.EntryScrub;
    RemoveEvents(old);
}

// Runs after EditorState has changed. It takes the snapshots that Leave later compares with and
// registers the state's handlers last.
static void Enter(int state)
{
    CameraDatabase &db = DB();
    if (state > 8)
    {
        db.EntryScrub = db.Scrub;
        // An end is shown a hair before the next key begins, so the preview still belongs to this
        // key: with the next key at 0.5 the scrub is 0.499999.
        db.Scrub = IsEndState(state) ? db.GetKeyParameter(db.CurrentKey + 1, nullptr) - 0.000001f
                                     : db.GetKeyParameter(db.CurrentKey, nullptr);
    }
    switch (state)
    {
    case 0:
    {
        db.FreeRouteSpline();
        // This stops the car through SetMover(0), so the SetMover(1) below has to come after it.
        StopEditorScene();
        Car *car = db.EditorCar;
        if (car != nullptr)
        {
            car->SetMover(1);
            // The car goes back to its saved state only if the scrub position still equals the
            // opening one, which was 0. After other closings it stays where it is.
            if (db.Scrub == db.OpeningScrub && sSavedCar != nullptr)
            {
                const bVector3 forward = sSavedCar->matrix.v0.Vec3();
                car->Teleport(sSavedCar->position, 0.0f, bATan(forward.x, forward.y), false);
                // The full body is copied after Teleport, so the saved values replace whatever the
                // teleport set in it.
                car->Body = *sSavedCar;
            }
        }
        delete sSavedCar;
        sSavedCar = nullptr;
        db.FreeEditorBuffers();
        gCameraEditorActive = 0;
        break;
    }
    case 3: db.FreeRouteSpline(); break;
    case 8:
        // The snapshot keeps the audio trigger as it was; leaving through select compares the key
        // with it.
        db.SnapshotKey();
        // A key of type 0 has only its type to set: the cursor goes to row 0 and the up and down
        // events leave it there.
        if (db.Keys[db.CurrentKey].CameraType == 0) db.SettingsRow = 0;
        break;
    case 9:
    case 10:
        db.SnapshotParameters();
        db.SnapshotTangents();
        break;
    case 11:
    case 12:
        // The first update in the state skips the edit and only places the preview at the new
        // scrub position.
        db.WaitFrames = 1;
        db.GetOrbit();
        db.SnapshotKey();
        db.ClearKeyEdit();
        // The hold button is still down from state 9 or 10. Editing waits until its release clears
        // this latch.
        db.HoldLatch = 1;
        break;
    case 13:
    case 14:
        db.WaitFrames = 1;
        db.SnapshotKey();
        break;
    default: break;
    }
    RegisterEvents(state);
}

// Setting the current state again does nothing; otherwise the snapshots would be retaken in the
// middle of an edit and the handlers registered twice.
void CameraEditor::SetState(int state)
{
    CameraDatabase &db = DB();
    const int old = db.EditorState;
    if (state == old) return;
    Leave(old, state);
    db.EditorState = state;
    Enter(state);
}

void CameraEditor::Open()
{
    if (DB().EditorState < 1)
    {
        SetState(3);
        // Without this flag the next Update would see an open editor that nobody asked for and
        // close it.
        gCameraEditorOpen = 1;
    }
}

void CameraEditor::Close()
{
    if (DB().EditorState > 0)
    {
        SetState(0);
        // Left at 1, the flag would make the next Update open the editor again.
        gCameraEditorOpen = 0;
    }
}

bool CameraEditor::IsOpen() { return DB().EditorState > 0; }

// ---- events ----

static int Wrap(int v, int n) { return ((v % n) + n) % n; }

// Opens the browser's current choice. A scene is requested and waited for in state 4. A category
// does the same with its generic scene, but falls back to the scrubber without one. A route needs
// no scene and gets a spline along its road. Status 2 reports a failure and leaves the browser
// open.
static void BrowserSelect()
{
    CameraDatabase &db = DB();
    db.Status = 0;
    CameraTrackGroup *g = db.GetCurrentGroup();
    if (g == nullptr)
    {
        db.Status = 2;
        return;
    }
    switch (db.GroupKind)
    {
    case CAMERA_GROUP_SCENE:
        // The old scene is stopped and its files released before the new request, since
        // RequestedScene holds only one scene.
        StopEditorScene();
        RequestEditorScene(g->Key, db.TrackNumber);
        break;
    case CAMERA_GROUP_CATEGORY:
    {
        StopEditorScene();
        const GenericCameraCategory *c = FindCategory(g->Key);
        if (c != nullptr && RequestSceneLoad(c->GenericHash, db.TrackNumber))
        {
            db.RequestedScene = c->GenericHash;
            db.LoadTimeout = 300;
            CameraEditor::SetState(4);
            return;
        }
        const CameraTrack *t = db.GetCurrentTrack();
        // Without a loaded scene the track's own length counts; a missing track or a length of 0
        // becomes 1, so the division below is defined.
        db.TrackLength = t != nullptr && t->Length > 0.0f ? t->Length : 1.0f;
        db.Scrub = 0.0f;
        db.Status = 0;
        // The rate is the share of the track covered in a second: a length of 4 gives 0.25, so the
        // scrub runs from 0 to 1 in 4 seconds.
        gCameraPreviewRate = 1.0f / db.TrackLength;
        CameraEditor::SetState(7);
        break;
    }
    default:
    {
        StopEditorScene();
        Road *road = TheRoadNetwork.GetRoad(g->GetRoadId());
        // The road flag is reduced to 0 or 1 to compare with the group's direction; a group for
        // the other direction is refused.
        if (road == nullptr || ((road->Flags & ROAD_AGAINST_TRACK) != 0 ? 1 : 0) != g->GetDirection())
        {
            db.Status = 2;
            return;
        }
        db.BuildRouteSpline(road);
        db.Scrub = 0.0f;
        db.TrackLength = db.GetSplineLength();
        // Moves along the spline at 44.70273 units a second: a length of 447.0273 gives a rate of
        // 0.1, so 10 seconds for the whole. A length of 0 leaves the previous rate.
        if (db.TrackLength > 0.0f) gCameraPreviewRate = 44.70273f / db.TrackLength;
        CameraEditor::SetState(7);
        break;
    }
    }
}

// Changes the value on the browser's rows 0 to 2. Rows 3 and 4, which delete the track and write
// the scripts, have no value to step.
static void BrowserStep(int step)
{
    CameraDatabase &db = DB();
    switch (db.BrowserRow)
    {
    case 0:
        // Group and track numbers belong to one kind of group, so a new kind starts both again or
        // takes the route from the car.
        db.GroupKind = Wrap(db.GroupKind + step, 3);
        if (db.GroupKind == CAMERA_GROUP_ROUTE)
            db.FollowCarRoute();
        else
            db.GroupIndex = db.TrackNumber = 0;
        db.LoadCurrentTrack();
        break;
    case 1:
    {
        const int g = db.StepGroup(step);
        // An unchanged group keeps the track number and avoids a reload.
        if (g == db.GroupIndex) break;
        db.GroupIndex = g;
        db.TrackNumber = 0;
        db.LoadCurrentTrack();
        break;
    }
    case 2:
    {
        const CameraTrackGroup *g = db.GetCurrentGroup();
        if (g == nullptr || g->Count == 0) break;
        // One number more than the group's count can be reached: with two tracks the choices are
        // 0, 1 and 2, and a step back from 0 gives 2.
        db.TrackNumber = Wrap(db.TrackNumber + step, (int)g->Count + 1);
        db.LoadCurrentTrack();
        break;
    }
    default: break;
    }
}

// Changes one setting of the current key. The old value goes into the journal before the change. A
// flag needs no value, only the header, because flipping it again undoes it; a type or a space
// adds one word.
static void SettingsStep(int step)
{
    CameraDatabase &db = DB();
    CameraKey &k = db.Keys[db.CurrentKey];
    const int i = db.CurrentKey;
    auto toggle = [&](uint8_t *flag, int kind) {
        db.JournalHeader(kind, i, 4);
        *flag ^= 1;
    };
    switch (db.SettingsRow)
    {
    case 0:
        db.JournalHeader(CAMERA_UNDO_TYPE, i, 8);
        db.JournalWord(k.CameraType);
        // Switches between 0 and 18 only; any other type becomes 0.
        k.CameraType = k.CameraType == 0 ? 18 : 0;
        break;
    case 1: toggle(&k.SmoothEntry, CAMERA_UNDO_SMOOTH_ENTRY); break;
    case 2:
        db.JournalHeader(CAMERA_UNDO_EYE_SPACE, i, 8);
        db.JournalWord(k.EyeSpace);
        db.ChangeEyeSpace(i, db.CycleSpace(k.EyeSpace, step));
        break;
    case 3: toggle(&k.EyeInterpolation, CAMERA_UNDO_EYE_INTERPOLATION); break;
    case 4:
        db.JournalHeader(CAMERA_UNDO_LOOK_SPACE, i, 8);
        db.JournalWord(k.LookSpace);
        db.ChangeLookSpace(i, db.CycleSpace(k.LookSpace, step));
        break;
    case 5: toggle(&k.LookInterpolation, CAMERA_UNDO_LOOK_INTERPOLATION); break;
    case 6: toggle(&k.ConstrainToCars, CAMERA_UNDO_CONSTRAIN_CARS); break;
    case 7:
        // In a category group state 8 sets this flag to 1 each update on a key of nonzero type, so
        // the row does nothing there.
        if (db.GroupKind != CAMERA_GROUP_CATEGORY) toggle(&k.ConstrainToWorld, CAMERA_UNDO_CONSTRAIN_WORLD);
        break;
    case 8: toggle(&k.IgnoreOrientation, CAMERA_UNDO_IGNORE_ORIENTATION); break;
    case 9: toggle(&k.CarSpaceLag, CAMERA_UNDO_CAR_SPACE_LAG); break;
    // Not journalled here: OnEvent writes a single entry when the state is left by select, however
    // many steps were made.
    case 10: k.AudioTrigger = CameraDatabase::CycleDummy(k.AudioTrigger, step); break;
    default: break;
    }
}

// A negative argument pastes the whole copied key; 0 or 1 stores the copied edit fields into the
// start or the end. The whole key is journalled first in both cases, so one undo covers either.
static void PasteIntoKey(int which)
{
    CameraDatabase &db = DB();
    db.JournalHeader(CAMERA_UNDO_KEY, db.CurrentKey, 140);
    db.JournalKey(db.Keys[db.CurrentKey]);
    if (which < 0)
        db.PasteKey(db.CurrentKey);
    else
        db.StoreEditFields(db.CurrentKey, which);
}

static void ScrubberEvent(int event, int value)
{
    CameraDatabase &db = DB();
    switch (event)
    {
    case E_HOLD_LEFT: CameraEditor::SetState(9); break;
    case E_HOLD_RIGHT: CameraEditor::SetState(10); break;
    case E_UP: db.DeleteKey(db.CurrentKey, true); break;
    case E_DOWN: db.InsertKey(db.CurrentKey, true); break;
    case E_HIDE: db.OverlayVisible ^= 1; break;
    case E_SCREENSHOT:
        db.OverlayVisible = 0;
        db.ScreenshotFrames = 0;
        CameraEditor::SetState(6);
        break;
    case E_COPY: db.CopyKey(db.CurrentKey); break;
    case E_UNDO: db.Undo(); break;
    case E_PLAY: CameraEditor::SetState(5); break;
    case E_PASTE: PasteIntoKey(-1); break;
    case E_SELECT: CameraEditor::SetState(8); break;
    // With nothing in the journal there is nothing to lose, so the exit question is skipped.
    case E_CANCEL: CameraEditor::SetState(db.IsJournalEmpty() ? 3 : 1); break;
    // Only the stick position is stored. Update applies it each frame, so a stick held still keeps
    // moving the scrub without new events.
    case E_SHUTTLE: db.Analog[2] = EditorStickCurve((float)(value - 128)); break;
    case E_SHUTTLE_SPEED:
    {
        // Each event changes the speed by at most 0.5: from 3.0, a raw value of 208 adds 0.3 * 0.5
        // and gives 3.15.
        const float s = gCameraShuttleSpeed + EditorStickCurve((float)(value - 128)) * 0.5f;
        gCameraShuttleSpeed = s < 1.0f ? 1.0f : (s > 20.0f ? 20.0f : s);
        break;
    }
    default: break;
    }
}

void CameraEditor::OnEvent(int port, int event, int value)
{
    (void)port;
    CameraDatabase &db = DB();
    const int state = db.EditorState;
    const bool press = value != 0;
    // Only the HOLD buttons act on their release; every other event acts on its press.
    const bool holdEvent = event == E_HOLD_LEFT || event == E_HOLD_RIGHT;
    const bool analog = event == E_SHUTTLE || event == E_SHUTTLE_SPEED;
    // The two shuttle events pass at 0 as well, since for a stick that is a position and not a
    // release.
    if (!press && !holdEvent && !analog) return;
    const CameraKey &key = db.Keys[db.CurrentKey];
    switch (state)
    {
    case 1:
        if (event == E_UP || event == E_DOWN) db.ExitChoice = Wrap(db.ExitChoice + (event == E_UP ? -1 : 1), 3);
        if (event == E_CANCEL) SetState(7);
        if (event == E_SELECT)
        {
            if (db.ExitChoice == 0)
            {
                // A failed commit stays on the question, so the edits in the key list are not
                // dropped.
                if (db.Commit()) SetState(3);
            }
            else if (db.ExitChoice == 1)
            {
                // Reloading the track is what throws the edits away.
                db.LoadCurrentTrack();
                SetState(3);
            }
            else
            {
                db.ResetKeyList();
                SetState(7);
            }
        }
        break;
    case 2:
        // With two choices, up and down both come to the same step.
        if (event == E_UP || event == E_DOWN) db.DeleteChoice = Wrap(db.DeleteChoice + 1, 2);
        if (event == E_CANCEL) SetState(3);
        if (event == E_SELECT)
        {
            if (db.DeleteChoice == 1)
            {
                db.DeleteTrack();
                // The deleted track was the current one, so the key list has to be filled again.
                db.LoadCurrentTrack();
            }
            SetState(3);
        }
        break;
    case 3:
        if (event == E_UP || event == E_DOWN) db.BrowserRow = Wrap(db.BrowserRow + (event == E_UP ? -1 : 1), 5);
        if (event == E_LEFT || event == E_RIGHT) BrowserStep(event == E_LEFT ? -1 : 1);
        if (event == E_SELECT)
        {
            if (db.BrowserRow == 3)
            {
                const CameraTrackGroup *g = db.GetCurrentGroup();
                if (g != nullptr && g->Count > 0)
                {
                    // The question opens on choice 0, which keeps the track, so a quick second
                    // press deletes nothing.
                    db.DeleteChoice = 0;
                    SetState(2);
                }
            }
            else if (db.BrowserRow == 4)
                db.WriteScripts();
            else
                BrowserSelect();
        }
        break;
    case 5:
        if (event == E_HIDE) db.OverlayVisible ^= 1;
        if (event == E_PLAY)
        {
            // A route is played by advancing the scrub alone; the other kinds run a scene, which
            // must stop for the scrubber.
            if (db.GroupKind != CAMERA_GROUP_ROUTE)
                if (CAnimScene *scene = FindScene(db.PlayingSceneId))
                    if (scene->IsPlaying()) scene->Pause();
            SetState(7);
        }
        break;
    case 7:
        // A release can arrive here when state 11 or 12 was left while its button was still down.
        // Unchecked, it would enter state 9 or 10 with nothing held.
        if (holdEvent && !press) break;
        ScrubberEvent(event, value);
        break;
    case 8:
        if (event == E_UP || event == E_DOWN)
        {
            if (key.CameraType != 0) db.SettingsRow = Wrap(db.SettingsRow + (event == E_UP ? -1 : 1), 11);
        }
        if (event == E_LEFT || event == E_RIGHT) SettingsStep(event == E_LEFT ? -1 : 1);
        if (event == E_SELECT)
        {
            // The key already has the new trigger, so the old one for the journal comes from the
            // snapshot copy.
            if (key.AudioTrigger != db.EditCopy.AudioTrigger)
            {
                db.JournalHeader(CAMERA_UNDO_AUDIO_TRIGGER, db.CurrentKey, 8);
                db.JournalWord(db.EditCopy.AudioTrigger);
            }
            SetState(7);
        }
        break;
    case 9:
    case 10:
    {
        const int which = state == 9 ? 0 : 1;
        if (holdEvent)
        {
            // The state lasts as long as its button is held.
            if (!press) SetState(7);
            break;
        }
        if (event == E_COPY)
        {
            gCameraCopyEnd = which;
            SetState(15);
        }
        if (event == E_PASTE) PasteIntoKey(which);
        // Keys of type 0 have no eye, look or effect editing, so select and cancel do nothing on
        // them.
        if (event == E_SELECT && key.CameraType != 0) SetState(state == 9 ? 11 : 12);
        if (event == E_CANCEL && key.CameraType != 0) SetState(state == 9 ? 13 : 14);
        // Both sticks are only recorded here: index 2 moves the key in time and index 3 its
        // tangent, in Update.
        if (event == E_SHUTTLE) db.Analog[2] = EditorStickCurve((float)(value - 128));
        if (event == E_SHUTTLE_SPEED) db.Analog[3] = EditorStickCurve((float)(value - 128));
        break;
    }
    case 11:
    case 12:
        if (holdEvent)
        {
            // From this release on, PlaceEyeAndLook reads the sticks.
            if (!press) db.HoldLatch = 0;
            break;
        }
        if (event == E_SELECT) SetState(7);
        break;
    case 13:
    case 14:
    {
        if (holdEvent) break;
        const bool alt = GetJoystickEventValue(1, E_ALT) != 0;
        const int w = state == 13 ? 0 : 1;
        CameraKey &k = db.Keys[db.CurrentKey];
        if (event == E_SELECT) SetState(7);
        if (event == E_HIDE && alt) k.FxTint[w][0] = k.FxTint[w][1] = k.FxTint[w][2] = 128;
        if (event == E_SCREENSHOT && alt)
        {
            // The view's colour effect is the track camera's own record.
            const eView *view = eGetView(1);
            const CameraMover *m = view != nullptr ? view->GetFirstMover() : nullptr;
            // The kind is tested before the cast because static_cast makes no check of its own.
            const IceCameraMover *ice = m != nullptr && m->kind == CAMERA_MOVER_ICE
                                            ? static_cast<const IceCameraMover *>(m)
                                            : nullptr;
            // A negative slot means the camera has no effect, and the key then takes the same
            // plain values as without such a camera.
            if (ice != nullptr && ice->effectSlot >= 0)
            {
                // Effect strengths are kept as whole percent in a byte: 0.25 is stored as 25.
                k.FxIntensity[w] = (uint8_t)std::lround(ice->effectStrength * 100.0f);
                for (int c = 0; c < 3; c++) k.FxTint[w][c] = (uint8_t)std::lround(ice->effectTint[c]);
                k.FxGain[w][0] = (uint8_t)std::lround(ice->effectGain * 100.0f);
                k.FxGain[w][1] = 50;
            }
            else
            {
                k.FxIntensity[w] = 0;
                k.FxTint[w][0] = k.FxTint[w][1] = k.FxTint[w][2] = 128;
                k.FxGain[w][0] = 0;
                k.FxGain[w][1] = 50;
            }
        }
        break;
    }
    case 15:
        if (event == E_UP || event == E_DOWN) db.EditSection = Wrap(db.EditSection + (event == E_UP ? -1 : 1), 7);
        if (event == E_SELECT)
        {
            // Fills the copied fields from the end chosen when state 15 was entered; a paste in
            // state 9 or 10 puts them into a key.
            db.LoadEditFields(db.CurrentKey, gCameraCopyEnd);
            SetState(7);
        }
        if (event == E_CANCEL) SetState(7);
        break;
    default: break;
    }
}

// ---- the per-frame update ----

static float ClampF(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Moves the look point of the edited end, or with the alt button its eye. Stick positions become
// changes for this frame by way of dt, are applied to the orbit, the lens values and the point,
// and SetOrbit finishes the job.
static void PlaceEyeAndLook(float dt)
{
    CameraDatabase &db = DB();
    if (db.WaitFrames > 0)
    {
        db.WaitFrames--;
        return;
    }
    if (db.HoldLatch) return;
    CameraKey &k = db.Keys[db.CurrentKey];
    const int w = db.EditedEnd();
    const bool alt = GetJoystickEventValue(1, E_ALT) != 0;
    // A full stick turns 90 degrees a second, which is 1.5 degrees in a frame of 1/60 second.
    float yaw = EditorStick(JOY_EVENT_CAMERA_EDITOR_BUBBLE_SPIN) * 90.0f * dt;
    float pitch = -EditorStick(JOY_EVENT_CAMERA_EDITOR_BUBBLE_TILT) * 90.0f * dt;
    if (alt) yaw = -yaw, pitch = -pitch;
    float side = EditorStick(JOY_EVENT_CAMERA_EDITOR_BUBBLE_LEFT_RIGHT) * 50.0f * dt;
    float forward = -EditorStick(JOY_EVENT_CAMERA_EDITOR_BUBBLE_BACK_FORTH) * 50.0f * dt;
    float focus = 0.0f;
    if (alt)
    {
        side = 0.0f;
        // The change grows with the distance, which makes it finer close up; the added 1 lets it
        // start from a distance of 0.
        focus = (k.FocalDistance[w] + 1.0f) * forward;
        forward = 0.0f;
    }
    // Angles are 16 bits wide, so the mask lets the yaw run round past a full turn.
    db.OrbitYaw = (db.OrbitYaw + bDegToAng(yaw)) & 0xFFFF;
    // The cast reads the stored pitch as signed, so 0xFFFF counts as -1 and the limits on both
    // sides work. At 85 degrees the view stops short of straight up or down.
    int p = (int16_t)db.OrbitPitch + bDegToAng(pitch);
    const int limit = bDegToAng(85.0f);
    p = p < -limit ? -limit : (p > limit ? limit : p);
    db.OrbitPitch = p;
    float *a = db.Analog;
    a[5] = AnalogStep(a[5], 50, 25, 50, JOY_EVENT_CAMERA_EDITOR_BUBBLE_UP, JOY_EVENT_CAMERA_EDITOR_BUBBLE_DOWN, dt);
    k.Look[w][2] += a[5] * dt;
    a[4] = AnalogStep(a[4], 50, 25, 50, JOY_EVENT_CAMERA_EDITOR_BUBBLE_OUT, JOY_EVENT_CAMERA_EDITOR_BUBBLE_IN, dt);
    // The lower limit keeps the eye and the look point apart.
    db.OrbitDistance = ClampF(db.OrbitDistance + a[4] * dt, 0.5f, 1000.0f);
    a[0] = AnalogStep(a[0], 50, 50, 100, JOY_EVENT_CAMERA_EDITOR_ZOOM_IN, JOY_EVENT_CAMERA_EDITOR_ZOOM_OUT, dt);
    k.Lens[w] = ClampF(k.Lens[w] + a[0] * dt, 10.0f, 150.0f);
    k.FocalDistance[w] = ClampF(k.FocalDistance[w] + focus * dt, 0.0f, 100000.0f);
    if (alt)
    {
        // The speed's sign alone counts here: the aperture moves one step per update, between 0
        // and CAMERA_APERTURE_OFF.
        a[6] = AnalogStep(a[6], 1, 1, 10000, JOY_EVENT_CAMERA_EDITOR_APERTURE_DEC, JOY_EVENT_CAMERA_EDITOR_APERTURE_INC,
                          dt);
        if (a[6] > 0.0f && k.Aperture[w] < CAMERA_APERTURE_OFF) k.Aperture[w]++;
        if (a[6] < 0.0f && k.Aperture[w] > 0) k.Aperture[w]--;
    }
    else
    {
        a[1] = AnalogStep(a[1], 100, 10, 100, JOY_EVENT_CAMERA_EDITOR_CLIP_OUT, JOY_EVENT_CAMERA_EDITOR_CLIP_IN, dt);
        k.NearClip[w] = ClampF(k.NearClip[w] + a[1] * dt, 0.1f, 1000.0f);
    }
    float s, c;
    bSinCos(db.OrbitYaw, &s, &c);
    // Turns the stick movement to the orbit's heading: at yaw 0, forward moves along -x and side
    // along +y.
    bVector3 move(-s * side - c * forward, c * side - s * forward, 0.0f);
    // The movement is changed into the space that the moved point is stored in, which can differ
    // between eye and look.
    move = db.MoveIntoSpace(move, alt ? k.EyeSpace : k.LookSpace);
    float *point = alt ? k.Eye[w] : k.Look[w];
    point[0] += move.x;
    point[1] += CameraMirror ? -move.y : move.y;
    // The new orbit angles and distance are not written to the key above but left to this call, so
    // it comes after them and after the moved point.
    db.SetOrbit(alt);
}

// Rounds to the nearest whole number and limits before the cast, since a float outside the byte
// range has no defined result: 127.5 gives 128 and 300 gives 255.
static uint8_t RoundByte(float x) { return (uint8_t)ClampF(std::floor(x + 0.5f), 0.0f, 255.0f); }

// Edits the effects of one end of the key: tint, intensity, gain and bloom with the alt button
// held, camera shake and letterbox without it.
static void EditEffects(float dt)
{
    CameraDatabase &db = DB();
    if (db.WaitFrames > 0)
    {
        db.WaitFrames--;
        return;
    }
    if (db.HoldLatch) return;
    CameraKey &k = db.Keys[db.CurrentKey];
    const int w = db.EditedEnd();
    float *a = db.Analog;
    if (GetJoystickEventValue(1, E_ALT) != 0)
    {
        float h, s, v, x, y;
        BytesToHsv(k.FxTint[w], &h, &s, &v);
        // Hue and saturation become a point on a plane, so the two axes can steer the colour
        // straight through the middle instead of around a circle.
        PolarToXY(h, s, &x, &y);
        x = ClampF(x + EditorStick(JOY_EVENT_CAMERA_EDITOR_BUBBLE_SPIN) * dt, -1, 1);
        y = ClampF(y + EditorStick(JOY_EVENT_CAMERA_EDITOR_BUBBLE_TILT) * dt, -1, 1);
        a[0] = AnalogStep(a[0], 50, 50, 100, JOY_EVENT_CAMERA_EDITOR_ZOOM_IN, JOY_EVENT_CAMERA_EDITOR_ZOOM_OUT, dt);
        // The value stays at 0.1 or above. At 0 all three bytes would be 0, and the next frame
        // could no longer read a hue or saturation from them.
        v = ClampF(v + a[0] * dt, 0.1f, 1.0f);
        XYToPolar(x, y, &h, &s);
        float r = 0, g = 0, b = 0;
        HsvToRgb(h, s, v, &r, &g, &b);
        k.FxTint[w][0] = RoundByte(r * 255), k.FxTint[w][1] = RoundByte(g * 255), k.FxTint[w][2] = RoundByte(b * 255);
        // The byte is a percentage, and a negative stick raises it: 40 becomes 0.4, a full
        // negative stick over 0.1 second gives 0.5, and 50 is stored.
        k.FxIntensity[w] = RoundByte(
            ClampF(k.FxIntensity[w] * 0.01f - EditorStick(JOY_EVENT_CAMERA_EDITOR_BUBBLE_BACK_FORTH) * dt, 0, 1) * 100);
        k.FxGain[w][0] = RoundByte(
            ClampF(k.FxGain[w][0] * 0.01f - EditorStick(JOY_EVENT_CAMERA_EDITOR_BUBBLE_LEFT_RIGHT) * dt, 0, 1) * 100);
        a[8] = AnalogStep(a[8], 100, 1000, 100000, JOY_EVENT_CAMERA_EDITOR_BUBBLE_OUT, JOY_EVENT_CAMERA_EDITOR_BUBBLE_IN,
                          dt);
        // The step is rounded to whole units before it is added: a speed of 120 over 1/60 second
        // adds 2, and less than half a unit adds nothing.
        k.FxBloom[w] = (uint8_t)ClampF(k.FxBloom[w] + std::floor(a[8] * dt + 0.5f), 0, 100);
    }
    else
    {
        const float mag = EditorStick(JOY_EVENT_CAMERA_EDITOR_SHAKE_MAG) * 0.5f;
        const float frq = EditorStick(JOY_EVENT_CAMERA_EDITOR_SHAKE_FRQ) * 0.125f;
        // Cubing makes small stick movements very fine. A full stick gives 0.5 cubed, or 0.125 a
        // second, so the whole range takes 8 seconds.
        k.NoiseMagnitude[w] = ClampF(k.NoiseMagnitude[w] + mag * mag * mag * dt, 0, 1);
        k.NoiseFrequency[w] = ClampF(k.NoiseFrequency[w] + frq * frq * frq * dt, 0, 1);
        a[7] = AnalogStep(a[7], 100, 1000, 100000, JOY_EVENT_CAMERA_EDITOR_LETTERBOX_OUT,
                          JOY_EVENT_CAMERA_EDITOR_LETTERBOX_IN, dt);
        k.Letterbox[w] = (uint8_t)ClampF(k.Letterbox[w] + std::floor(a[7] * dt + 0.5f), 0, 100);
    }
}

// Waits for the requested scene, then creates it, pauses it for the scrubber and takes over its
// length. If the wait runs out, the browser returns with status 2.
static void UpdateLoading()
{
    CameraDatabase &db = DB();
    if (IsSceneLoadFinished(db.RequestedScene))
    {
        db.PlayingSceneId = CreateAndPlayScene(db.RequestedScene, db.TrackNumber, 0, 0);
        SetSceneFlag(db.PlayingSceneId, SCENE_FLAG_HAND_BACK_AT_COUNTDOWN, 0);
        CAnimScene *scene = FindScene(db.PlayingSceneId);
        // The scene starts by playing, but the scrubber sets the time itself until playback is
        // asked for.
        if (scene != nullptr && scene->IsPlaying()) scene->Pause();
        if (scene != nullptr)
        {
            WorldCollider collider;
            int surface = 0, found = 0;
            bVector3 normal;
            const bVector3 root(scene->Placement.v3.x, scene->Placement.v3.y, scene->Placement.v3.z);
            const float h = collider.GetWorldHeight(root, &surface, &normal, &found);
            // The ground height at the scene's root, or 0 where no ground is found.
            db.SceneGroundReference = found ? h : 0.0f;
        }
        db.Scrub = 0.0f;
        db.TrackLength = scene != nullptr ? scene->Length : 0.0f;
        if (db.TrackLength > 0.0f)
        {
            gCameraPreviewRate = 1.0f / db.TrackLength;
            // A category track takes the length of the scene it is previewed with.
            if (db.GroupKind == CAMERA_GROUP_CATEGORY)
                if (CameraTrack *t = db.GetCurrentTrack()) t->Length = db.TrackLength;
        }
        else
            db.TrackLength = 1.0f;  // a scene of no length previews over one second
        CameraEditor::SetState(7);
        return;
    }
    if (db.LoadTimeout < 1)
    {
        db.Status = 2;
        CameraEditor::SetState(3);
        return;
    }
    db.LoadTimeout--;
}

void CameraEditor::Update() { Update(CameraFrameStep()); }

// One step of the editor: first brings the state in line with the open flag, then runs the current
// state, and at the end places the preview camera at the scrub position.
void CameraEditor::Update(float dt)
{
    CameraDatabase &db = DB();
    if (gCameraEditorOpen && db.EditorState == 0) SetState(3);
    if (!gCameraEditorOpen && db.EditorState > 0) SetState(0);
    // A closed editor returns before the active flag is set, so the clearing done on entering
    // state 0 holds.
    if (db.EditorState == 0) return;
    gCameraEditorActive = 1;
    db.PreviewFrameTime = dt;
    if (db.OverlayVisible) AdvanceBlink(dt);
    switch (db.EditorState)
    {
    case 4: UpdateLoading(); break;
    case 5:
        if (db.GroupKind == CAMERA_GROUP_ROUTE)
        {
            db.Scrub += gCameraPreviewRate * dt;
            if (db.Scrub >= 1.0f)
            {
                db.Scrub = 0.0f;
                SetState(7);
            }
        }
        else if (CAnimScene *scene = FindScene(db.PlayingSceneId))
        {
            if (!scene->IsPlaying()) scene->Play();
            // The scene's own clock leads here and the scrub follows: 3 seconds into a length of 4
            // gives 0.75.
            db.Scrub = scene->Length > 0.0f ? scene->Time / scene->Length : 0.0f;
            if (db.Scrub >= 1.0f)
            {
                db.Scrub = 0.0f;
                if (scene->IsPlaying()) scene->Pause();
                SetState(7);
            }
        }
        break;
    case 6:
        // Tested before it is counted up, so from 0 the sixth update in this state returns to the
        // scrubber.
        if (db.ScreenshotFrames == 5)
        {
            db.OverlayVisible = 1;
            SetState(7);
        }
        db.ScreenshotFrames++;
        break;
    case 7:
        // With the speed at 3 and a track of 4 seconds, a full stick covers 0.75 of the track each
        // second. The limits hold the position at either end.
        db.Scrub = ClampF(db.Scrub + dt * gCameraPreviewRate * gCameraShuttleSpeed * db.Analog[2], 0.0f, 1.0f);
        db.CurrentKey = db.CurrentKeyAtScrub();
        break;
    case 8:
        if (db.GroupKind == CAMERA_GROUP_CATEGORY && db.Keys[db.CurrentKey].CameraType != 0)
            db.Keys[db.CurrentKey].ConstrainToWorld = 1;
        break;
    case 9:
        // The first key stays where it is. Others move by up to 0.4 of the track a second, and the
        // scrub follows so the preview shows the key's start.
        if (db.CurrentKey != 0) db.MoveKeyParameter(db.CurrentKey, dt * db.Analog[2] * 0.4f);
        db.Scrub = db.GetKeyParameter(db.CurrentKey, nullptr);
        db.AdjustTangent(db.CurrentKey, 0, db.Analog[3] * dt);
        break;
    case 10:
    {
        const float d = dt * db.Analog[2] * 0.4f;
        // A key ends where the next one begins, so moving its end moves the next key; the last key
        // has none.
        if (db.CurrentKey + 1 < db.KeyCount) db.MoveKeyParameter(db.CurrentKey + 1, d);
        if (db.CurrentKey == db.KeyCount - 1 && db.GroupKind == CAMERA_GROUP_CATEGORY)
        {
            // The end of a category's last key changes the track length instead: a full stick over
            // 0.05 second gives 0.02, which adds 1.2. The rate follows, so a preview still takes
            // the track's length.
            const float length = db.TrackLength + d * 60.0f;
            db.TrackLength = length < 1.0f ? 1.0f : length;
            gCameraPreviewRate = 1.0f / db.TrackLength;
        }
        db.Scrub = db.GetKeyParameter(db.CurrentKey + 1, nullptr) - 0.000001f;
        db.AdjustTangent(db.CurrentKey, 1, db.Analog[3] * dt);
        break;
    }
    case 11:
    case 12: PlaceEyeAndLook(dt); break;
    case 13:
    case 14: EditEffects(dt); break;
    default: break;
    }
    // The state is read again after the switch, which may have changed it: a scene that has just
    // loaded is previewed in the same update, while a fall back to the browser places nothing.
    if (db.EditorState >= 4) db.PlacePreview(db.Scrub);
    PrintEditorStatus();
}

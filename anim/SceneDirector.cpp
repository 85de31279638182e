#include "anim/SceneDirector.h"

#include <cstdio>
#include <cstring>

#include "anim/CameraEditor.h"
#include "anim/NISDirector.h"
#include "anim/cameras/CameraDatabase.h"
#include "race/world/World.h"
#include "anim/WorldAnimations.h"
#include "anim/cameras/CameraMovers.h"
#include "anim/scenes/AnimEventTrack.h"
#include "control/CarDriver.h"
#include "physics/movers/NISMover.h"
#include "race/world/Car.h"
#include "anim/scenes/AnimSceneManager.h"
#include "race/RaceLinks.h"

SceneDirector TheSceneDirector;

void SceneDirector::Reset() { std::memset((void *)this, 0, sizeof(*this)); }

static SceneDirector &D() { return TheSceneDirector; }

static bool ValidRequest(int kind) { return kind >= 0 && kind < 3; }

// A request of the director's own, or one a test left in the stand-in's record.
static bool HasDirectorRequest(int kind)
{
    const NISDirector &nis = TheNISDirector;
    const bool own = kind == RACE_SCENE_REQUEST_DYNO     ? nis.IsDynoSceneRequested()
                     : kind == RACE_SCENE_REQUEST_FINISH ? nis.IsFinishSceneRequested()
                                                         : nis.IsStartLineSceneRequested();
    return own || D().EventRequests[kind] != 0;
}

// The playing scene's own camera track ("Track <its parameter>"), or null.
static CameraTrack *SceneCameraTrack()
{
    const CAnimScene *scene = FindScene(FirstSceneId());
    CameraTrackGroup *g = scene != nullptr ? TheCameraDatabase.FindSceneGroup(scene->GetNameHash()) : nullptr;
    if (g == nullptr) return nullptr;
    char name[32];
    std::snprintf(name, sizeof(name), "Track %d", (int)scene->Param);
    return g->FindTrack(name);
}

// The camera track for the car standing at a position (the race passes the
// car's own position): the playing scene's track, else one chosen for the car;
// a track has status 2, none gives null with status 0.
// The choice draws from the presentation sequence, never the world's.
static void *FindCameraTrackAt(const float *position, bool, int, int *status)
{
    if (status != nullptr) *status = 0;
    Car *car = nullptr;
    for (int i = 0; TheWorld != nullptr && i < TheWorld->CarCount && car == nullptr; i++)
    {
        Car *c = TheWorld->GetCar(i);
        if (c != nullptr && &c->GetPosition()->x == position) car = c;
    }
    float parameter = 0.0f;
    CameraTrack *track = SceneCameraTrack();
    if (track == nullptr && car != nullptr) track = TheCameraDatabase.ChooseTrack(car, &parameter);
    if (track == nullptr) return nullptr;
    TheCameraDatabase.RememberTrack(track);
    if (status != nullptr) *status = 2;
    return track;
}

void InstallAnimRaceLinks()
{
    RaceSceneLinks &l = gRaceSceneLinks;
    // The race intro of slot 0 (its files came in with the track): started at the pre-race state,
    // holding the race until its countdown event, stopped by a skip or the race's end.
    l.StartPreRaceScene = [] {
        D().PreRaceStarts++;
        TheNISDirector.StartIntroSceneWhenLoaded();
    };
    l.IsScenePlaying = [] { return D().ScenePlaying != 0 || TheNISDirector.IsIntroPlaying(); };
    l.HasSceneEnded = [] { return D().ScenePlaying == 0 && !TheNISDirector.IsIntroHoldingRace(); };
    l.StopScene = [] {
        D().SceneStops++;
        D().ScenePlaying = 0;
        TheNISDirector.StopSlot(0);
    };
    // The event scene of slot 2: the director's dyno, finish and start-line requests, served in
    // that order while the race runs; the scene starts once loaded and stops at its length.
    l.HasEventSceneRequest = [](int kind) { return ValidRequest(kind) && HasDirectorRequest(kind); };
    l.PrepareEventScene = [](int) {
        D().EventPrepares++;
        TheNISDirector.PrepareEventScene();
    };
    l.IsEventSceneLoaded = [](int) { return TheNISDirector.CheckEventSceneLoaded(); };
    l.ClearEventSceneRequest = [](int kind) {
        if (!ValidRequest(kind)) return;
        D().EventRequests[kind] = 0;
        if (kind == RACE_SCENE_REQUEST_DYNO) TheNISDirector.ClearDynoSceneRequest();
        if (kind == RACE_SCENE_REQUEST_FINISH) TheNISDirector.ClearFinishSceneRequest();
        if (kind == RACE_SCENE_REQUEST_START_LINE) TheNISDirector.ClearStartLineSceneRequest();
    };
    l.HasRequestedEventScene = [] { return D().RequestedEventScene != 0; };
    l.StepEventScene = [] {
        TheNISDirector.UpdateEventScene();
        return D().EventSceneRaceOver != 0;
    };
    l.StopEventScene = [] {
        D().EventScenePlaying = 0;
        TheNISDirector.StopEventScene();
    };
    l.IsEventScenePlaying = [] { return D().EventScenePlaying != 0 || TheNISDirector.IsEventScenePlaying(); };
    l.IsIntroScene = [] { return TheNISDirector.HasIntroScene(); };
    // The race ending of slot 1: chosen and asked for when the race is over (the streamer moves to
    // the finish), started once its files and the sections round it are in, stopped when it has
    // run its length or the race leaves its results.
    l.IsSlot1SceneOver = [] { return TheNISDirector.IsSceneSlot1Finished(); };
    l.StopSlot1Scene = [] {
        D().Slot1Stops++;
        TheNISDirector.StopSceneSlot1();
    };
    l.StartPostRaceSceneLoad = [] {
        D().PostRaceLoads++;
        TheNISDirector.PrepareEnding();
        TheNISDirector.RequestSceneSlot1();
    };
    l.IsPostRaceSceneReady = [] { return TheNISDirector.IsSceneSlot1Ready(); };
    l.StartPostRaceScene = [] {
        D().PostRaceStarts++;
        TheNISDirector.StartSceneSlot1WhenLoaded();
    };
    l.PreRaceCameraStep = [] {};
    l.Step = [] {
        D().Steps++;
        TheNISDirector.EndIntroWhenDone();
        TheNISDirector.EndSceneSlot1WhenDone();
    };
    l.ResetCameraDirector = [] { D().DirectorResets++; };
    l.OnlinePreRace = [] { D().OnlinePreRaces++; };
    l.OnlineRaceStart = [] { D().OnlineStarts++; };
    l.SetCameraPullBack = [](float distance) { D().CameraPullBack = distance; };
    InstallAnimCameraLinks();
    l.FindCameraTrack = FindCameraTrackAt;
    l.IsCameraEditorActive = [] { return gCameraEditorOpen != 0 || CameraEditor::IsOpen(); };
    l.SetCameraEditor = [](bool on) {
        D().CameraEditor = on ? 1 : 0;
        gCameraEditorOpen = on ? 1 : 0;
    };
    // A new world: the camera groups of its scenes, roads and categories.
    l.ResetCameraEffectInputs = [] { TheCameraDatabase.BuildGroupLists(); };
    l.ClearRecentCameraTracks = [] { TheCameraDatabase.ClearRecentTracks(); };
    l.UpdateWorldAnimations = UpdateScenes;
    l.SnapshotWorldAnimations = SnapshotWorldAnimations;
    gWorldAnimScenePlaying = [] { return TheNISDirector.HasIntroScene() || TheNISDirector.IsEventScenePlaying(); };
    InstallEventTrackActions();
}

static NISMover *SceneMover(void *car)
{
    Car *c = static_cast<Car *>(car);
    return c->MoverKind == MOVER_KIND_NIS && c->Mover != nullptr ? static_cast<NISMover *>(c->Mover) : nullptr;
}

void InstallEventTrackActions()
{
    EventTrackActions &a = gEventTrackActions;
    a.GetSlotCar = [](int slot) -> void * { return GetSceneSlotCar(slot); };
    a.EmitEffect = [](void *car, int code, float intensity, int param) {
        gRaceCarRenderLinks.EmitCarEffect(static_cast<Car *>(car), code, intensity, param, nullptr);
    };
    a.SetHydraulic = [](void *car, bool extend, int wheel, float value) {
        CarDriver *d = static_cast<Car *>(car)->Driver;
        if (d == nullptr) return;
        (extend ? d->HydraulicPressurize : d->HydraulicBounce)[wheel] = value;
    };
    a.SetBrakeLock = [](void *car, float value) {
        if (NISMover *m = SceneMover(car)) m->SetFrontSpinFactor(value);
    };
    a.SetBurnout = [](void *car, float value) {
        if (NISMover *m = SceneMover(car)) m->SetExtraSpin(value);
    };
    a.SetTorque = [](void *car, float v1, float v2) {
        if (NISMover *m = SceneMover(car)) m->SetBodyTorques(v1, v2);
    };
    a.SendWorldMessage = [](uint32_t message, uint32_t target, float v1, float v2) {
        SendWorldAnimMessage(message, target, 0, v1, v2);
    };
}

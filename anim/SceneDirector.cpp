#include "anim/SceneDirector.h"

#include <cstring>

#include "anim/CameraMover.h"
#include "anim/scenes/AnimSceneManager.h"
#include "race/RaceLinks.h"

SceneDirector TheSceneDirector;

void SceneDirector::Reset() { std::memset((void *)this, 0, sizeof(*this)); }

static SceneDirector &D() { return TheSceneDirector; }

static bool ValidRequest(int kind) { return kind >= 0 && kind < 3; }

void InstallAnimRaceLinks()
{
    RaceSceneLinks &l = gRaceSceneLinks;
    l.StartPreRaceScene = [] { D().PreRaceStarts++; };
    l.IsScenePlaying = [] { return D().ScenePlaying != 0; };
    l.HasSceneEnded = [] { return D().ScenePlaying == 0; };
    l.StopScene = [] {
        D().SceneStops++;
        D().ScenePlaying = 0;
    };
    l.HasEventSceneRequest = [](int kind) { return ValidRequest(kind) && D().EventRequests[kind] != 0; };
    l.PrepareEventScene = [](int) { D().EventPrepares++; };
    l.IsEventSceneLoaded = [](int) { return true; };
    l.ClearEventSceneRequest = [](int kind) {
        if (ValidRequest(kind)) D().EventRequests[kind] = 0;
    };
    l.HasRequestedEventScene = [] { return D().RequestedEventScene != 0; };
    l.StepEventScene = [] { return D().EventSceneRaceOver != 0; };
    l.StopEventScene = [] { D().EventScenePlaying = 0; };
    l.IsEventScenePlaying = [] { return D().EventScenePlaying != 0; };
    l.IsIntroScene = [] { return false; };
    l.IsSlot1SceneOver = [] { return D().Slot1Scene == 0; };
    l.StopSlot1Scene = [] {
        D().Slot1Stops++;
        D().Slot1Scene = 0;
    };
    l.StartPostRaceSceneLoad = [] { D().PostRaceLoads++; };
    l.IsPostRaceSceneReady = [] { return true; };
    l.StartPostRaceScene = [] { D().PostRaceStarts++; };
    l.PreRaceCameraStep = [] {};
    l.Step = [] { D().Steps++; };
    l.ResetCameraDirector = [] { D().DirectorResets++; };
    l.OnlinePreRace = [] { D().OnlinePreRaces++; };
    l.OnlineRaceStart = [] { D().OnlineStarts++; };
    l.SetCameraPullBack = [](float distance) { D().CameraPullBack = distance; };
    l.CreateMover = [](const CameraMoverArgs *args) { return new CameraMover(*args); };
    l.DestroyMover = [](CameraMover *m) { delete m; };
    l.GetMoverType = [](const CameraMover *m) { return m != nullptr ? m->Type : -1; };
    l.PauseMover = [](CameraMover *m) { m->Pauses++; };
    l.RefreshMover = [](CameraMover *m) { m->Refreshes++; };
    l.SetMoverChaseView = [](CameraMover *m, int view) {
        if (m != nullptr) m->ChaseView = view;
    };
    l.SetMoverLookBack = [](CameraMover *m, bool on) { m->LookBack = on ? 1 : 0; };
    l.IsMoverDone = [](const CameraMover *m) { return m->Done != 0; };
    l.FindCameraTrack = [](const float *, bool, int, int *status) -> void * {
        if (status != nullptr) *status = 0;
        return nullptr;
    };
    l.IsCameraEditorActive = [] { return D().CameraEditor != 0; };
    l.SetCameraEditor = [](bool on) { D().CameraEditor = on ? 1 : 0; };
    l.UpdateWorldAnimations = UpdateScenes;
}

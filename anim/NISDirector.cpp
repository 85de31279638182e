// STAND-IN: see the header.
#include "anim/NISDirector.h"

#include "anim/scenes/AnimSceneManager.h"
#include "anim/scenes/SceneLoader.h"
#include "ai/traffic/TrafficCars.h"
#include "base/StringHash.h"

#include <cstring>

NISDirector TheNISDirector = [] {
    NISDirector d{};
    d.TrafficActive = 1;
    d.TrafficRunning = 1;
    return d;
}();

bool NISDirector::IsSceneSlot1Finished() const
{
    const NISSceneSlot &slot = Slots[1];
    if (slot.SceneId == 0) return true;
    // A scene that is gone waits for nothing.
    const CAnimScene *scene = FindScene(slot.SceneId);
    return scene == nullptr || scene->Length < scene->Time;
}

bool NISDirector::RequestSlotScene(int index, const SceneChoiceTables &tables, const SceneChoiceSituation &s, int kind,
                                   int directionCode)
{
    if (index < 0 || index >= NIS_SCENE_SLOTS) return false;
    NISSceneSlot &slot = Slots[index];
    if (slot.SceneHash == 0)
    {
        SceneChoice c;
        if (NISSelector::ChooseScene(tables, s, kind, directionCode, DynoRequestParameter != 0,
                                     StartLineSceneRequested, &c))
        {
            slot.SceneHash = c.Hash;
            slot.Param = c.Param;
            slot.ChoiceSource = c.Source;
            slot.ChoiceIndex = c.Index;
        }
    }
    if (slot.SceneHash != 0 && RequestSceneLoad(slot.SceneHash, slot.Param)) slot.Pending = 1;
    return slot.Pending != 0;
}

bool NISDirector::StartSlotSceneWhenLoaded(int index)
{
    if (index < 0 || index >= NIS_SCENE_SLOTS) return false;
    NISSceneSlot &slot = Slots[index];
    if (!slot.Pending || IsSceneLoading() || !IsSceneLoadFinished(slot.SceneHash)) return false;
    slot.Pending = 0;
    PauseTraffic();
    slot.SceneId = CreateAndPlayScene(slot.SceneHash, slot.Param, slot.ChoiceSource, slot.ChoiceIndex);
    return slot.SceneId != 0;
}

void NISDirector::StopSlot(int index)
{
    if (index < 0 || index >= NIS_SCENE_SLOTS) return;
    NISSceneSlot &slot = Slots[index];
    if (slot.Pending || slot.SceneId != 0)
    {
        if (slot.SceneId != 0) StopScene(slot.SceneId, true);
        ReleaseSceneFiles();
        ResumeTraffic();
    }
    slot = NISSceneSlot{};
}

bool NISDirector::IsIntroHoldingRace()
{
    const NISSceneSlot &slot = Slots[0];
    const CAnimScene *scene = slot.SceneId != 0 ? FindScene(slot.SceneId) : nullptr;
    if (scene == nullptr || !scene->IsPlaying()) return false;
    if (scene->GetFlag(SCENE_FLAG_COUNTDOWN_FOLLOWS) != 0 && HasSceneReachedEvent(slot.SceneId, bStringHash("StartCountdown")))
    {
        ResumeTraffic();
        return false;
    }
    return true;
}

void NISDirector::PauseTraffic()
{
    if (!TrafficRunning) return;
    TrafficActive = 0;
    SuspendTrafficCars();
    TrafficRunning = 0;
}

void NISDirector::ResumeTraffic()
{
    if (TrafficRunning) return;
    TrafficActive = 1;
    ResumeTrafficCars();
    TrafficRunning = 1;
}

static bool sPending = false;
static bool sPlaying = false;
static int sPrepareCount = 0;
static int sStopSlot1Count = 0;

bool NISDirector::IsEventScenePending()
{
    return sPending;
}

bool NISDirector::IsEventScenePlaying()
{
    return sPlaying;
}

void NISDirector::SetEventSceneState(bool pending, bool playing)
{
    sPending = pending;
    sPlaying = playing;
}

void NISDirector::PrepareEventScene()
{
    sPrepareCount++;
}

void NISDirector::StopSceneSlot1()
{
    sStopSlot1Count++;
}

int NISDirector::GetPrepareCount()
{
    return sPrepareCount;
}

int NISDirector::GetStopSlot1Count()
{
    return sStopSlot1Count;
}

bool NISDirector::CheckEventSceneLoaded() { return true; }
void NISDirector::PrepareIntroScene() { IntroPrepared = true; }
void NISDirector::StartIntroSceneLoad() {}
bool NISDirector::IsLoaderActive() const { return false; }
void NISDirector::ServiceLoader() {}
bool NISDirector::HasLoadToStart() const { return false; }
void NISDirector::StartLoad() {}

void NISDirector::OnTrackSwitch(bool, bool)
{
    FinishSceneRequested = false;
    StartLineSceneRequested = false;
    IntroPrepared = false;
}

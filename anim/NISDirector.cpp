// STAND-IN: see the header.
#include "anim/NISDirector.h"

NISDirector TheNISDirector;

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

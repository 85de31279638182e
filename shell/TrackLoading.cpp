#include "shell/TrackLoading.h"

#include "base/bRandom.h"
#include "fe/engine/LocalisedText.h"
#include "race/Joylog.h"
#include "race/RaceCoordinator.h"
#include "shell/FrontEndLoading.h"
#include "shell/GameFlowManager.h"
#include "shell/MainLoop.h"
#include "shell/OptionDescriptors.h"
#include "shell/Startup.h"
#include "shell/UnlockCodes.h"
#include "shell/services/JoylogConfig.h"

// STAND-IN: the steps walk the loading states in order, loading nothing, and the
// race runs with the race coordinator alone; the region and track loading replaces it.

static RaceCoordinator sRaceCoordinator;

// Any non-null pointer: the unload always waits for the reads in flight.
static const int kAlwaysWait = 0;

// Creates the race coordinator and loads the region, then the track.
void LoadingRegion(int32_t)
{
    GameFlowManager &flow = TheGameFlowManager;
    if (TheRaceCoordinator == nullptr)
    {
        sRaceCoordinator = RaceCoordinator();
        TheRaceCoordinator = &sRaceCoordinator;
    }
    flow.SetState(GAMEFLOW_STATE_LOADING_REGION);
    flow.SetState(GAMEFLOW_STATE_LOADING_TRACK);
    TheRaceCoordinator->QueueEnterState(RCSTATE_LOADING);
    flow.SetCallback(BeginGameFlowRacing, "BeginGameFlowRacing");
}

void BeginGameFlowRacing(int32_t)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    if (TheRaceCoordinator != nullptr)
    {
        TheRaceCoordinator->Begin();
        TheRaceCoordinator->QueueStateChange(RCSTATE_RACE_IN_PROGRESS);
    }
}

void TrackLoader::Unload()
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_UNLOADING_TRACK);
    WaitForQueuedFiles(&kAlwaysWait);
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->End();
    WaitForQueuedFiles(&kAlwaysWait);
    TheJoylogConfig.BootToRace = 0;

    uint32_t seed = bGetRandomSeed();
    if (JoylogIsPlaying())
        seed = JoylogRead(32, JOYLOG_CHANNEL_RANDOM);
    else if (JoylogIsRecording())
        JoylogWrite(seed, 32, JOYLOG_CHANNEL_RANDOM);
    bSetRandomSeed(seed);

    // No race here is a replay or a test run: the held-back changes always apply.
    if (gOptionChangeBuffer != nullptr) gOptionChangeBuffer->Apply();
    TheUnlockCodeManager.ApplyPending();
}

void RegionLoader::Unload()
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_UNLOADING_REGION);
    LoadLanguageResources(1, 0, 0, 0);
    TheRaceCoordinator = nullptr;
}

// Unloads the track and the region, then loads the front end again or, when
// the player is leaving, shows the marketing screen.
void BeginGameFlowUnloadTrack(int32_t)
{
    TrackLoader::Unload();
    RegionLoader::Unload();
    if (ExitState != EXIT_STATE_RUNNING)
        TheGameFlowManager.SetCallback(BeginGameFlowExitDemoDisc, "BeginGameFlowExitDemoDisc");
    else
        TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
}

// A track switch within the region: unload the track and load it again.
void BeginGameFlowSwitchTrack(int32_t)
{
    TrackLoader::Unload();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_TRACK);
    TheGameFlowManager.SetCallback(BeginGameFlowRacing, "BeginGameFlowRacing");
}

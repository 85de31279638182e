#include "shell/TrackLoading.h"

#include "race/RaceCoordinator.h"
#include "shell/FrontEndLoading.h"
#include "shell/GameFlowManager.h"
#include "shell/MainLoop.h"

// The least form of the region and track loading: the steps walk the loading
// states in order, loading nothing, and the race runs with the race
// coordinator alone. The region and track bundles come with the full loading code.

static RaceCoordinator sRaceCoordinator;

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

// Unloads the track and the region, then loads the front end again or, when
// the player is leaving, shows the marketing screen.
void BeginGameFlowUnloadTrack(int32_t)
{
    GameFlowManager &flow = TheGameFlowManager;
    flow.SetState(GAMEFLOW_STATE_UNLOADING_TRACK);
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->End();
    flow.SetState(GAMEFLOW_STATE_UNLOADING_REGION);
    TheRaceCoordinator = nullptr;
    if (ExitState != EXIT_STATE_RUNNING)
        flow.SetCallback(BeginGameFlowExitDemoDisc, "BeginGameFlowExitDemoDisc");
    else
        flow.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
}

// A track switch within the region: unload the track and load it again.
void BeginGameFlowSwitchTrack(int32_t)
{
    GameFlowManager &flow = TheGameFlowManager;
    flow.SetState(GAMEFLOW_STATE_UNLOADING_TRACK);
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->End();
    flow.SetState(GAMEFLOW_STATE_LOADING_TRACK);
    flow.SetCallback(BeginGameFlowRacing, "BeginGameFlowRacing");
}

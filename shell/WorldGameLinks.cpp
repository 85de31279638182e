#include "shell/WorldGameLinks.h"

#include "ai/RoadSegmentQueries.h"
#include "carrender/CarRenderWorldLinks.h"
#include "cars/CarLoader.h"
#include "physics/PhysicsWorldLinks.h"
#include "race/Joylog.h"
#include "race/RaceCoordinator.h"
#include "race/RaceWorldLinks.h"
#include "race/ReplayManager.h"
#include "render/RenderWorldLinks.h"
#include "world/SurfaceType.h"
#include "world/TrackStreamer.h"
#include "world/WorldLinks.h"

// The track streamer's view of the input log, the replay, the race coordinator
// and the car loader.
static bool StreamerReplayPlaying() { return TheReplayManager != nullptr && TheReplayManager->Playing; }
static bool StreamerReplayRecording() { return TheReplayManager != nullptr && TheReplayManager->Recording; }

static uint32_t StreamerReplayReadInput(int bits, int channel)
{
    return TheReplayManager != nullptr ? TheReplayManager->ReadInput(bits, channel) : 0;
}

static void StreamerReplayWriteInput(uint32_t value, int bits, int channel)
{
    if (TheReplayManager != nullptr) TheReplayManager->WriteInput(value, bits, channel);
}

static int StreamerCoordinatorNextState() { return TheRaceCoordinator != nullptr ? TheRaceCoordinator->NextState : -1; }

static void StreamerCoordinatorEnterState(int state)
{
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueEnterState(state);
}

static void StreamerCoordinatorStateChange(int state)
{
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueStart(state);
}

static bool StreamerCarLoaderBusy() { return TheCarLoader.IsBusy() != 0; }

static void InstallStreamerLinks()
{
    WorldStreamerLinks &l = gWorldStreamerLinks;
    l.JoylogValue = JoylogValue;
    l.IsReplayPlaying = StreamerReplayPlaying;
    l.IsReplayRecording = StreamerReplayRecording;
    l.ReplayReadInput = StreamerReplayReadInput;
    l.ReplayWriteInput = StreamerReplayWriteInput;
    l.GetRaceCoordinatorNextState = StreamerCoordinatorNextState;
    l.QueueRaceCoordinatorEnterState = StreamerCoordinatorEnterState;
    l.QueueRaceCoordinatorStateChange = StreamerCoordinatorStateChange;
    l.IsCarLoaderBusy = StreamerCarLoaderBusy;
    InstallTrackStreamerUserMemory();
}

void InstallWorldGameLinks()
{
    InitSurfaceHashes();
    InstallPhysicsWorldLinks();
    InstallRaceWorldLinks();
    InstallAIWorldLinks();
    InstallRenderWorldLinks();
    InstallCarRenderWorldLinks();
    InstallStreamerLinks();
}

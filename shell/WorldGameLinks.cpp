/*
 * Adapts the replay manager, race coordinator and car loader to the plain function pointers the
 * track streamer calls, and gives the world sounds a position lookup. The replay and coordinator
 * adapters test their global pointer on each call, so the links can be installed before those
 * objects exist. A single entry point runs this file's installers together with those of the other
 * subsystems.
 */
#include "shell/WorldGameLinks.h"

#include "ai/route/RoadSegmentQueries.h"
#include "anim/WorldAnimations.h"
#include "audio/world/AudioWorldLinks.h"
#include "carrender/CarRenderWorldLinks.h"
#include "cars/loader/CarLoader.h"
#include "physics/PhysicsWorldLinks.h"
#include "race/replay/Joylog.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/world/RaceWorldLinks.h"
#include "race/replay/ReplayManager.h"
#include "render/RenderWorldLinks.h"
#include "world/surfaces/SurfaceType.h"
#include "world/sections/TrackStreamer.h"
#include "world/WorldLinks.h"

// The track streamer's view of the input log, the replay, the race coordinator
// and the car loader.
static bool StreamerReplayPlaying() { return TheReplayManager != nullptr && TheReplayManager->Playing; }
static bool StreamerReplayRecording() { return TheReplayManager != nullptr && TheReplayManager->Recording; }

// Returns 0 without a replay manager, which a caller cannot tell from a recorded 0, so playback
// has to be checked first.
static uint32_t StreamerReplayReadInput(int bits, int channel)
{
    return TheReplayManager != nullptr ? TheReplayManager->ReadInput(bits, channel) : 0;
}

static void StreamerReplayWriteInput(uint32_t value, int bits, int channel)
{
    if (TheReplayManager != nullptr) TheReplayManager->WriteInput(value, bits, channel);
}

// Without a coordinator the answer is -1 rather than a state.
static int StreamerCoordinatorNextState() { return TheRaceCoordinator != nullptr ? TheRaceCoordinator->NextState : -1; }

static void StreamerCoordinatorEnterState(int state)
{
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueEnterState(state);
}

// Goes to QueueStart, unlike the enter-state adapter above; without a coordinator the request is
// dropped, not kept for later.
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
    InstallTrackStreamerUserMemoryLinks();
}

// The world sounds find planes and trains among the world animations: the
// object's name is both the tree's key and its entity's.
static void InstallAudioWorldGameLinks()
{
    // The lambda captures nothing, so it converts to a plain function pointer. When the lookup
    // fails it returns false before writing position or hidden, so the caller's values stay as
    // they were.
    gAudioWorldLinks.GetAnimatedObjectPosition = [](int, uint32_t hash, float position[3], bool *hidden) {
        bVector3 p;
        bool waiting = false;
        if (!GetWorldAnimEntityPosition(hash, hash, &p, &waiting)) return false;
        position[0] = p.x;
        position[1] = p.y;
        position[2] = p.z;
        *hidden = false;
        return true;
    };
}

void InstallWorldGameLinks()
{
    InstallAudioWorldGameLinks();
    InitSurfaceHashes();
    InstallPhysicsWorldLinks();
    InstallRaceWorldLinks();
    InstallAIWorldLinks();
    InstallRenderWorldLinks();
    InstallCarRenderWorldLinks();
    InstallStreamerLinks();
}

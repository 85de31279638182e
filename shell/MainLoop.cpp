#include "shell/MainLoop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anim/CameraEditor.h"
#include "anim/cameras/CameraUpdate.h"
#include "audio/AudioManager.h"
#include "medialib/sound/SoundOutput.h"
#include "base/WorldTime.h"
#include "base/core/PrintChannels.h"
#include "base/bRandom.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/FrontEndState.h"
#include "fe/race/postrace/ReplayMenu.h"
#include "fe/hud/InGameDialog.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "race/replay/Joylog.h"
#include "race/replay/JoystickEventPump.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceSession.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/replay/ReplayManager.h"
#include "race/world/World.h"
#include "render/passes/RenderFrame.h"
#include "render/engine/eEngine.h"
#include "render/packs/PlatformSolid.h"
#include "render/packs/PlatformTexture.h"
#include "shell/FrameReport.h"
#include "shell/FrameTime.h"
#include "shell/FrontEndLoading.h"
#include "shell/GameFlowManager.h"
#include "shell/RaceReport.h"
#include "shell/Startup.h"
#include "shell/TestWorldCamera.h"
#include "shell/TrackLoading.h"
#include "shell/WindowsLayer.h"
#include "input/CameraShake.h"
#include "input/Rumble.h"
#include "world/sections/TrackStreamer.h"

int32_t ExitState = EXIT_STATE_RUNNING;

void HandleExitRequest()
{
    if (ExitState != EXIT_STATE_REQUESTED) return;
    // A race that is still loading is left like a running one: its track and
    // region unload before the front end's turn.
    const int32_t state = TheGameFlowManager.State;
    if (state == GAMEFLOW_STATE_RACING || state == GAMEFLOW_STATE_LOADING_REGION || state == GAMEFLOW_STATE_LOADING_TRACK)
        TheGameFlowManager.SetCallback(BeginGameFlowUnloadTrack, "BeginGameFlowUnloadTrack");
    else
        TheGameFlowManager.SetCallback(UnloadingFrontEnd, "UnloadingFrontEnd");
    ExitState = EXIT_STATE_EXITING;
}

void PrintRunEnd()
{
    std::printf("vexorun: the run ended after %u frames%s\n", PlatformPolledFrames(),
                PlatformFrameLimitReached() ? ", closed at its frame limit" : "");
    std::fflush(stdout);
}

void CheckJoylogChecksums()
{
    const bool playing = JoylogIsPlaying();
    const bool recording = JoylogIsRecording();
    if (!playing && !recording) return;
    const uint16_t w = TheWorld != nullptr ? TheWorld->ComputeHash() : 0;
    const uint16_t f = FrontEndChecksum();
    const uint32_t seed = bGetRandomSeed();
    const uint32_t frame = (uint32_t)TheFrameClock.RealFrameCounter;
    const uint16_t s = (uint16_t)(w + f + seed + frame);
    if (playing)
    {
        const uint16_t recorded = (uint16_t)JoylogRead(16, JOYLOG_CHANNEL_CHECKSUM);
        for (int i = 0; i < 4; i++) JoylogRead(16, JOYLOG_CHANNEL_CHECKSUM);
        // The playback has departed from its recording: carry on live.
        if (recorded != s) JoylogStopPlayback();
    }
    else
    {
        JoylogWrite(s, 16, JOYLOG_CHANNEL_CHECKSUM);
        JoylogWrite(w, 16, JOYLOG_CHANNEL_CHECKSUM);
        JoylogWrite(f, 16, JOYLOG_CHANNEL_CHECKSUM);
        JoylogWrite((uint16_t)seed, 16, JOYLOG_CHANNEL_CHECKSUM);
        JoylogWrite((uint16_t)frame, 16, JOYLOG_CHANNEL_CHECKSUM);
    }
}

// The joystick pump runs once a frame; the world-stepped value is cleared
// just before it.
static void PumpFrameJoystickEvents()
{
    TheFrameClock.WorldStepped = 0;
    PumpJoystickEvents();
}

// Sets the world time step of this frame and steps the world when a race runs
// and is neither paused, halted, loading (but for the ending the loading state
// plays) nor held by a replay. Returns true when the world update ran.
static bool StepWorld()
{
    GameFlowManager &flow = TheGameFlowManager;
    bool stepped = false;
    if (flow.IsGamePaused())
    {
        gWorldTime.TimeStep = TheOnlineRaceManager.AdjustTimeStep(0.0f);
        PumpFrameJoystickEvents();
    }
    else if (flow.State == GAMEFLOW_STATE_RACING)
    {
        if (TheWorld != nullptr) TheWorld->UpdateTimeCallback(TheFrameClock.TimeStep);
        const bool halted = TheWorld != nullptr && TheWorld->IsHalted();
        const bool loading = TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_LOADING &&
                             !TheRaceCoordinator->IsPlayingPostRaceScene();
        if (halted || loading)
        {
            gWorldTime.TimeStep = TheOnlineRaceManager.AdjustTimeStep(0.0f);
            PumpFrameJoystickEvents();
            if (TheWorld != nullptr) TheWorld->ClearHalt(TheFrameClock.TimeStep);
        }
        else
        {
            if (TheReplayManager != nullptr) TheReplayManager->Update();
            if (TheReplayManager != nullptr && TheReplayManager->Frozen)
            {
                gWorldTime.TimeStep = TheOnlineRaceManager.AdjustTimeStep(0.0f);
                PumpFrameJoystickEvents();
                TheReplayManager->PostUpdate();
            }
            else
            {
                const float step = TheWorld != nullptr ? TheWorld->GetTimeStep(TheFrameClock.TimeStep) : TheFrameClock.TimeStep;
                const float x = TheOnlineRaceManager.AdjustTimeStep(step);
                gWorldTime.TimeStep = x;
                PumpFrameJoystickEvents();
                TheOnlineRaceManager.BeforeWorldUpdate();
                if (TheWorld != nullptr)
                {
                    TheWorld->Update(x);
                    stepped = true;
                }
                if (TheReplayManager != nullptr) TheReplayManager->PostUpdate();
            }
        }
    }
    else
    {
        gWorldTime.TimeStep = TheFrameClock.TimeStep;
        PumpFrameJoystickEvents();
    }
    return stepped;
}

// On the virtual clock a frame has no duration of its own: it lasts the
// shortest frame, rounded up to whole 1/200 s, which is a whole number of both
// the step units (1/1800 s) and the ticks (1/4000 s). Every frame then steps
// the world by the same time with nothing carried over, so a headless run
// steps the same way each time, whatever the loading threads read of the
// clock meanwhile.
static float VirtualFrameTime(const FrameClock &clock)
{
    const float fifths = std::ceil(clock.MinFrameTime * 200.0f - 0.001f);
    return (fifths < 1.0f ? 1.0f : fifths) * 0.005f;
}

// Scripted input that waits for the start of a race ("wait go") is released
// on the frame the race goes racing.
static void SignalRaceStart()
{
    static int sLastStage = -1;
    const int stage = RaceSessionExists() ? RaceGetStage() : -1;
    if (stage == RACE_STAGE_RACING && sLastStage != RACE_STAGE_RACING) InputScriptSignal("go");
    sLastStage = stage;
}

// The check run's switch "VX_NO_CAMERA_UPDATES=1": the frames run without the
// cameras' update, which must leave the world step exactly as it is.
static bool CameraUpdatesOn()
{
    static const bool on = [] {
        const char *value = std::getenv("VX_NO_CAMERA_UPDATES");
        return value == nullptr || std::strcmp(value, "1") != 0;
    }();
    return on;
}

static bool NoQueuedReadInFlight(void *) { return CountQueuedFilesInFlight() == 0; }

// On the virtual clock the reads a frame started are done before the next
// frame: a headless run then takes the same frames to load each time, however
// busy the machine is, and its world clock stands the same when the race
// starts. A recorded run records the completions the wait looks at, and its
// playback takes them from the log at the same points.
static void FinishFrameReads()
{
    if (!PlatformIsVirtualClock()) return;
    if (!bWaitForReads(NoQueuedReadInFlight, nullptr, READ_WAIT_QUEUED_READS, "headless frame"))
        SysPrintAlert("headless frame: the reads stalled\n");
}

void RunMainLoopFrame()
{
    FrameClock &clock = TheFrameClock;
    GameFlowManager &flow = TheGameFlowManager;

    FrameReportBeginFrame();
    HandleExitRequest();

    clock.FrameStartTicker = bGetTicker();
    eClearFrameCounters();
    // A recording appends each frame's records as the next frame starts: a
    // run ended by any signal leaves every whole frame it ran in its log.
    if (JoylogIsRecording()) JoylogRequestFlush();
    JoylogFlush();

    flow.Dispatch();
    flow.CheckIdleTimeout();
    UpdateInGameDialog();
    if (TheRaceCoordinator != nullptr)
    {
        TheRaceCoordinator->DispatchMessages();
        TheRaceCoordinator->PostMessage(RCMSG_UPDATE, 0);
    }
    ReplayUpdate();
    flow.Dispatch();

    if (flow.State != GAMEFLOW_STATE_RACING) CheckJoylogChecksums();
    UpdatePlayerModes();
    if (TheReplayManager != nullptr) TheReplayManager->UpdateChecksumScript();
    FrameReportMark(FRAME_PART_FRONT_END);

    // The busy wait of this frame counts into the next frame's measurement.
    const float elapsed = bGetTickerDifference(clock.PreviousTicker, bGetTicker()) * 0.001f;
    UpdateFrameTime(clock, PlatformIsVirtualClock() ? VirtualFrameTime(clock) : elapsed);
    clock.PreviousTicker = bGetTicker();
    FrameReportMark(FRAME_PART_WAITING);

    CameraEditor::Update();
    const bool worldStepped = StepWorld();
    SignalRaceStart();
    if (worldStepped) UpdateRaceReport(gWorldTime.TimeStep);

    TheOnlineRaceManager.Update(!worldStepped);
    FrameReportMark(FRAME_PART_WORLD);
    FrontEndTick();
    UpdatePlayers();
    FrameReportMark(FRAME_PART_FRONT_END);
    ApplyTestWorldCamera();
    if (CameraUpdatesOn()) UpdateCameras();
    FrameReportMark(FRAME_PART_WORLD);
    if (TheAudioManager != nullptr) TheAudioManager->Update(clock.TimeStep);
    // A headless device plays exactly the frame's time (nothing otherwise).
    SndAdvanceTime(clock.TimeStep);
    FrameReportMark(FRAME_PART_AUDIO);
    UpdateRumble(clock.TimeStep);
    UpdateCameraShakes(clock.TimeStep);
    TheTrackStreamer.Service();
    ServiceResourceFiles();
    FrameReportMark(FRAME_PART_WORLD);
    eRenderFrame();
    eServiceVertexBufferReleases();
    eServiceTextureReleases();
    // A device that could not be brought back ends the run in order.
    if (eGetDisplayFailure() != nullptr) ExitOnDisplayFailure();
    if (FEngFailedPackage() != nullptr) ExitOnPackageFailure();
    FrameReportMark(FRAME_PART_DRAWING);

    UpdateRealTicks(clock);
    UpdateWorldTicks(clock, gWorldTime);
    if (worldStepped) TheOnlineRaceManager.AfterWorldUpdate();
    FrameReportMark(FRAME_PART_WORLD);

    FinishFrameReads();
    FrameReportMark(FRAME_PART_WAITING);
    clock.FrameEndTicker = bGetTicker();
    UpdateFrameStatistics(clock);
    WindowsLayerPumpMessages();
    FrameReportMark(FRAME_PART_FRONT_END);
    FrameReportEndFrame();
}

void MainLoop()
{
    TheFrameClock.PreviousTicker = bGetTicker();
    do
    {
        RunMainLoopFrame();
    } while (ExitState != EXIT_STATE_QUIT);
    FrameReportPrint(stdout);
}

/*
 * Runs the program's game flow as a chain of plain functions, with one pending step held in a
 * single global manager. A step names its successor through SetCallback, or calls MarkBusy and
 * leaves the slot empty until a load's completion fills it. Dispatch drains that slot, so control
 * moves from step to step within one call until a step re-arms itself or names none. The idle
 * check, the track and front-end requests and the demo exit all feed the same slot, so a later
 * request replaces one not yet run.
 */
#include "shell/GameFlowManager.h"

#include <cstdarg>
#include <cstring>

#include "base/core/PrintChannels.h"
#include "base/core/SysTrace.h"
#include "base/files/ReadWait.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/RaceCoordinator.h"
#include "shell/FrontEndLoading.h"
#include "shell/MainLoop.h"
#include "shell/TrackLoading.h"
#include "runstate/FrameClock.h"
#include "runstate/IdleTimeoutRecord.h"

GameFlowManager TheGameFlowManager;

static const char kMarketingPackage[] = "LS_Demo_Marketing.fng";

void InitGameFlowPrint()
{
    SysRegisterPrintChannel(GAMEFLOW_PRINT_CHANNEL, "print_ch_gameflow");
    SysEnablePrintChannel(GAMEFLOW_PRINT_CHANNEL, SysTraceOn(SYS_TRACE_FLOW));
}

void GameFlowPrint(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    SysPrintChannel(GAMEFLOW_PRINT_CHANNEL, format, args);
    va_end(args);
}

// Falls back to the debug channel when the flow channel is off, so load messages go to one
// channel, not both.
void GameFlowLoadPrint(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    SysPrintChannel(SysIsPrintChannelOn(GAMEFLOW_PRINT_CHANNEL) ? GAMEFLOW_PRINT_CHANNEL : PRINT_CH_DEBUG, format, args);
    va_end(args);
}

const char *GetGameFlowStateName(int32_t state)
{
    // Indexed by state value, so the order must match GameFlowState: 6 gives
    // "GAMEFLOW_STATE_RACING", while -1 and 10 give "?". A state added after the last one needs a
    // name here and a new upper bound below.
    static const char *const kNames[] = {
        "GAMEFLOW_STATE_NONE",          "GAMEFLOW_STATE_LOADING_FRONTEND", "GAMEFLOW_STATE_UNLOADING_FRONTEND",
        "GAMEFLOW_STATE_IN_FRONTEND",   "GAMEFLOW_STATE_LOADING_REGION",   "GAMEFLOW_STATE_LOADING_TRACK",
        "GAMEFLOW_STATE_RACING",        "GAMEFLOW_STATE_UNLOADING_TRACK",  "GAMEFLOW_STATE_UNLOADING_REGION",
        "GAMEFLOW_STATE_EXIT_DEMO_DISC",
    };
    if (state < 0 || state > GAMEFLOW_STATE_EXIT_DEMO_DISC) return "?";
    return kNames[state];
}

GameFlowStep GameFlowManager::SetCallback(GameFlowStep step, const char *name)
{
    // StepArgument is left alone here; Dispatch resets it to 0 as it takes each step.
    Busy = 0;
    NextStep = step;
    StepName = name;
    return step;
}

void GameFlowManager::MarkBusy(const char *pendingName, int32_t step)
{
    NextStep = nullptr;
    StepName = nullptr;
    Busy = 1;
    PendingName = pendingName;
    PendingStep = step;
}

void GameFlowManager::SetState(int32_t state)
{
    // Compared before the assignment, so setting the same state again prints nothing.
    if (state != State) GameFlowPrint("GameFlow: state %s\n", GetGameFlowStateName(state));
    State = state;
}

// The states in which the flow waits for loads (or their unloads) to finish.
static bool IsLoadingState(int32_t state)
{
    return state == GAMEFLOW_STATE_LOADING_FRONTEND || state == GAMEFLOW_STATE_UNLOADING_FRONTEND ||
           state == GAMEFLOW_STATE_LOADING_REGION || state == GAMEFLOW_STATE_LOADING_TRACK ||
           state == GAMEFLOW_STATE_UNLOADING_TRACK || state == GAMEFLOW_STATE_UNLOADING_REGION;
}

void GameFlowManager::Dispatch()
{
    // Holds the pointer, not the text: names are compared by address, so they must outlive the
    // step, as string literals do.
    static const char *sLastPrinted = nullptr;
    // A load whose reads never complete would keep the flow waiting for ever:
    // it stops instead, naming the file; the stop step runs at the next dispatch.
    if ((Busy || IsLoadingState(State)) && bIsReadStalled() && StopGameFlowForStalledRead()) return;
    while (NextStep != nullptr)
    {
        GameFlowStep step = NextStep;
        const int32_t argument = StepArgument;
        const char *name = StepName;
        // The slot is emptied before the call, so whatever it holds afterwards was set during the
        // step. Clearing it after the call would lose the successor.
        NextStep = nullptr;
        StepArgument = 0;
        StepName = nullptr;
        // A waiting step re-arms itself every dispatch: report it once.
        if (name != nullptr && name != sLastPrinted)
        {
            // Drops trailing newlines so the format adds just one: "LoadingRegion\n" prints as 13
            // characters.
            size_t length = std::strlen(name);
            while (length > 0 && name[length - 1] == '\n') length--;
            GameFlowPrint("GameFlow: step %.*s\n", (int)length, name);
            sLastPrinted = name;
        }
        step(argument);
        // A step that named itself is waiting, so it runs again at the next dispatch instead of
        // spinning here. Only the step just run is compared, so two steps that keep naming each
        // other would never leave the loop.
        if (NextStep == step) break;
    }
    if (ServiceHook != nullptr) ServiceHook();
}

void GameFlowManager::BeginUnloadingFrontEnd() { SetCallback(UnloadingFrontEnd, "UnloadingFrontEnd"); }
void GameFlowManager::BeginLoadingRegion() { SetCallback(LoadingRegion, "LoadingRegion"); }
void GameFlowManager::BeginUnloadTrack() { SetCallback(BeginGameFlowUnloadTrack, "BeginGameFlowUnloadTrack"); }
void GameFlowManager::BeginSwitchTrack() { SetCallback(BeginGameFlowSwitchTrack, "BeginGameFlowSwitchTrack"); }

bool GameFlowManager::IsGamePaused() const
{
    return !TheOnlineRaceManager.IsOnline() && TheRaceCoordinator != nullptr &&
           TheRaceCoordinator->State == RCSTATE_PAUSE;
}

bool GameFlowManager::IsPostRace() const
{
    return TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_POSTRACE;
}

void GameFlowManager::CheckIdleTimeout()
{
    // Idle exits apply only in these two settled states; during a load or unload the check does
    // nothing.
    if (State != GAMEFLOW_STATE_IN_FRONTEND && State != GAMEFLOW_STATE_RACING) return;
    const int32_t now = TheFrameClock.RealTime4000;
    int32_t reason;
    if (TheIdleTimeoutRecord.IsAttractTimeoutReached(now))
        reason = IDLE_EXIT_ATTRACT;
    else if (TheIdleTimeoutRecord.IsInputTimeoutReached(now))
        reason = IDLE_EXIT_INPUT;
    else if (IdleForcedExitSetting != 0)
        reason = IDLE_EXIT_FORCED;
    else
        return;

    // With a coordinator present the exit goes through its message queue, and the flow's step is
    // not touched here.
    if (TheRaceCoordinator != nullptr)
    {
        TheRaceCoordinator->QueueMessage(RCMSG_IDLE_TIMEOUT, 0);
        NotifyFrontEndOfExit();
    }
    else if (State == GAMEFLOW_STATE_IN_FRONTEND)
        BeginUnloadingFrontEnd();
    TheIdleTimeoutRecord.SetExitReason(reason);
}

void BeginGameFlowExitDemoDisc(int32_t)
{
    // No next step is named, so the flow rests in this state until RequestExitDemoMarketing arms
    // the last one.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_EXIT_DEMO_DISC);
    FEngPopPackageWithJoy(nullptr);
    FEngPushPackageEx(6, kMarketingPackage, nullptr, 0xFF, nullptr);
}

void RequestExitDemoMarketing()
{
    TheGameFlowManager.SetCallback(GameFlowExitDemoMarketing, "GameFlowExitDemoMarketing");
}

void GameFlowExitDemoMarketing(int32_t)
{
    FEngPopPackage(kMarketingPackage);
    ExitState = EXIT_STATE_QUIT;
}

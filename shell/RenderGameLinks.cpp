// The program's part of the frame render's links: the game-flow state, the
// main loop's exit and the screenshot key.
#include "shell/RenderGameLinks.h"

#include "render/passes/RenderPassLinks.h"
#include "shell/GameFlowManager.h"
#include "shell/MainLoop.h"
#include "shell/WindowsLayer.h"

static int GetGameFlowState() { return (int)TheGameFlowManager.State; }

static bool IsMainLoopExiting() { return ExitState != EXIT_STATE_RUNNING; }

static bool TakeScreenshotRequest()
{
    const bool requested = gWindowKeys.ScreenshotRequest != 0;
    gWindowKeys.ScreenshotRequest = 0;
    return requested;
}

void InstallRenderGameLinks()
{
    gRenderPassLinks.GetGameFlowState = GetGameFlowState;
    gRenderPassLinks.IsMainLoopExiting = IsMainLoopExiting;
    gRenderPassLinks.TakeScreenshotRequest = TakeScreenshotRequest;
}

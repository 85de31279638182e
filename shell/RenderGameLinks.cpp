// The program's part of the frame render's links: the game-flow state, the
// main loop's exit and the screenshot key.
#include "shell/RenderGameLinks.h"

#include "fe/hud/HudRaceServices.h"
#include "performance/TuningRecord.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/TachometerTextures.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "shell/GameFlowManager.h"
#include "shell/MainLoop.h"
#include "shell/WindowsLayer.h"

#include <cstdlib>

static int GetGameFlowState() { return (int)TheGameFlowManager.State; }

static bool IsMainLoopExiting() { return ExitState != EXIT_STATE_RUNNING; }

// VX_SCREENSHOT_FRAMES: rendered frame numbers (from 0, separated by commas or
// spaces) on which a screenshot is taken as if F12 were pressed.
static int sShotFrames[64];
static int sShotFrameCount = -1;

static void ReadScreenshotFrames()
{
    sShotFrameCount = 0;
    const char *value = std::getenv("VX_SCREENSHOT_FRAMES");
    if (value == nullptr) return;
    const char *p = value;
    while (*p != 0 && sShotFrameCount < (int)(sizeof(sShotFrames) / sizeof(sShotFrames[0])))
    {
        char *end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p)
        {
            p++;
            continue;
        }
        if (n >= 0 && n < 0x7FFFFFFF) sShotFrames[sShotFrameCount++] = (int)n;
        p = end;
    }
}

static bool IsScreenshotFrame(int frame)
{
    if (sShotFrameCount < 0) ReadScreenshotFrames();
    for (int i = 0; i < sShotFrameCount; i++)
        if (sShotFrames[i] == frame) return true;
    return false;
}

// What a shot shows of the race, for checks made from outside: player 0's engine against its
// tachometer, and where every car stands.
static void PrintShotRaceState(int frame)
{
    Car *car = gPlayersByIndex[0] != nullptr ? gPlayersByIndex[0]->car : nullptr;
    if (car == nullptr || car->Tuning == nullptr) return;
    HudPrint("shot %d: engine %.1f rpm of %.1f, tachometer class %d\n", frame, car->GetBody()->rpm,
             car->Tuning->Engine.MaxRpm, GetTachometerClass(car->Tuning->Engine));
    for (int i = 0; TheWorld != nullptr && i < TheWorld->CarCount; i++)
        if (const Car *c = TheWorld->GetCar(i); c != nullptr && c->Racing != nullptr)
            HudPrint("shot %d: car %d at %.3f %.3f%s\n", frame, i, c->GetPosition()->x, c->GetPosition()->y,
                     c == car ? " (player 0)" : "");
}

static bool TakeScreenshotRequest()
{
    const int frame = eGetRenderedFrameCount();
    const bool scheduled = IsScreenshotFrame(frame);
    const bool requested = gWindowKeys.ScreenshotRequest != 0 || scheduled;
    gWindowKeys.ScreenshotRequest = 0;
    if (scheduled) PrintShotRaceState(frame);
    return requested;
}

void InstallRenderGameLinks()
{
    gRenderPassLinks.GetGameFlowState = GetGameFlowState;
    gRenderPassLinks.IsMainLoopExiting = IsMainLoopExiting;
    gRenderPassLinks.TakeScreenshotRequest = TakeScreenshotRequest;
}

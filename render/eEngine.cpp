#include "render/eEngine.h"

static PlatformWindow sGameFrameWindow;
static int sFrameCounters;
static float sViewMatrices[2][16];

void eInitEngine(PlatformWindowProc windowProc)
{
    // pending: frame arena, "ePolySlotPool" and the model and texture pools once the render layer is in
    if (sGameFrameWindow == nullptr)
        sGameFrameWindow = PlatformCreateWindow("GameFrame", "vexorun", 640, 480, windowProc);
}

PlatformWindow eGetGameFrameWindow() { return sGameFrameWindow; }

void eDestroyGameFrameWindow()
{
    PlatformWindow window = sGameFrameWindow;
    sGameFrameWindow = nullptr;
    PlatformDestroyWindow(window);
}

void eShutdownEngine() {}

void InitViewMatrices()
{
    for (int i = 0; i < 16; i++)
    {
        sViewMatrices[0][i] = (i % 5) == 0 ? 1.0f : 0.0f;
        sViewMatrices[1][i] = 0.0f;
    }
}

void eClearFrameCounters() { sFrameCounters = 0; }

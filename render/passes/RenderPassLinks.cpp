/*
 * Fills the table of callbacks through which the renderer reaches the cars, sky, weather, front
 * end and game flow. Every entry starts as a stub that draws nothing or gives a harmless answer,
 * so callers need no null tests. An entry added to the struct needs a stub here too, or it stays
 * null.
 */
#include "render/passes/RenderPassLinks.h"

static void NoView(eView *) {}
static void NoViewInt(eView *, int) {}
static void Nothing() {}
// Value initialisation zeroes the whole state, so the morph is off.
static void NoSky(eSkyState *out) { *out = eSkyState{}; }
static void NoFog(int, eViewFogState *out) { *out = eViewFogState{0.0f, 0.0f, 0}; }
static int NoRain(int, eRainDrop *, int) { return 0; }
static int NoCount() { return 0; }
// False tells the caller that the output was not written.
static bool NoShowroomCar(int, eShowroomCar *) { return false; }
static bool NoCar(int, float *, float *, float *) { return false; }
static void WhiteHeadlights(uint8_t *rgb) { rgb[0] = rgb[1] = rgb[2] = 255; }
static void NoDetail(bool) {}
// True means hidden, so eUpdateViewMode never turns the mirror on.
static bool NoMirror(CameraMover *) { return true; }
static void NoDelete(CameraMover *) {}
static void NoMessage(int) {}
// 0 matches neither the racing state (6) nor the front-end state (3).
static int NoState() { return 0; }
static bool No() { return false; }

static const RenderPassLinks kNeutralRenderPassLinks = {
    .RenderWorldCars = NoView,
    .RenderDrawableCars = NoViewInt,
    .RenderCarsInReflection = NoView,
    .RenderRaceCars = NoView,
    .RenderWorldObjects = NoViewInt,
    .RenderRain = NoView,
    .RenderWorldModels = NoViewInt,
    .RenderPlayerScene = NoViewInt,
    .RenderCarOverlays = NoViewInt,
    .RenderDrawableCarLights = NoViewInt,
    .RenderCarLightGlows = NoViewInt,
    .RenderWorldCarLights = NoView,
    .RenderCarEnvironmentMap = Nothing,
    .RenderSky = NoView,
    .UpdateSkyTimeOfDay = Nothing,
    .GetSkyState = NoSky,
    .GetViewFogState = NoFog,
    .GetRainDrops = NoRain,
    .GetShowroomCarCount = NoCount,
    .GetShowroomCar = NoShowroomCar,
    .GetPlayerCarFrame = NoCar,
    .GetCarHeadlightColour = WhiteHeadlights,
    .SetCarDetailFlags = NoDetail,
    .IsMirrorHidden = NoMirror,
    .DeleteMover = NoDelete,
    .FEngRenderBeforeWorld = Nothing,
    .FEngRenderAfterWorld = Nothing,
    .FEngCoversScreen = No,
    .BroadcastWorldRenderMessage = NoMessage,
    .GetGameFlowState = NoState,
    .IsMainLoopExiting = No,
    .TakeScreenshotRequest = No,
    .Draws2DOnly = No,
};

RenderPassLinks gRenderPassLinks = kNeutralRenderPassLinks;

void ResetRenderPassLinks() { gRenderPassLinks = kNeutralRenderPassLinks; }

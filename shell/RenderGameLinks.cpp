// The program's part of the frame render's links: the game-flow state, the
// main loop's exit and the screenshot key.
#include "shell/RenderGameLinks.h"

#include "anim/WorldAnimations.h"
#include "anim/scenes/AnimSceneManager.h"
#include "anim/scenes/SceneActors.h"
#include "base/StringHash.h"
#include "carrender/CarPasses.h"
#include "cars/loader/SkinCompositor.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "cars/ride/RideInfo.h"
#include "fe/hud/HudRaceServices.h"
#include "performance/TuningRecord.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/TachometerTextures.h"
#include "race/world/Car.h"
#include "race/world/SpaceNode.h"
#include "race/world/World.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/engine/eDisplay.h"
#include "render/views/Camera.h"
#include "render/views/eView.h"
#include "shell/GameFlowManager.h"
#include "shell/MainLoop.h"
#include "shell/WindowsLayer.h"

#include <cstdio>
#include <cstdlib>

static int GetGameFlowState() { return (int)TheGameFlowManager.State; }

static bool IsMainLoopExiting() { return ExitState != EXIT_STATE_RUNNING; }

// VX_SCREENSHOT_FRAMES: rendered frame numbers (from 0, separated by commas or
// spaces) on which a screenshot is taken as if F12 were pressed.
static int sShotFrames[1024];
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

// The scene the first player watches at a shot: its time, where its actors' nodes stand, and where
// the world animations' door panel is.
static void PrintShotSceneState(int frame)
{
    const Player *player = gPlayersByIndex[0];
    if (CAnimScene *scene = player != nullptr ? FindScene(player->sceneCamera) : nullptr)
    {
        HudPrint("shot %d: scene %08x time %.4f\n", frame, scene->GetNameHash(), scene->Time);
        bTList<CAnimSceneActor> &actors = scene->Actors;
        for (CAnimSceneActor *a = actors.GetHead(); a != actors.EndOfList(); a = a->GetNext())
        {
            SpaceNode *node = a->GetNode();
            if (node == nullptr) continue;
            if (node->Dirty) node->UpdateWorldTransform();
            HudPrint("shot %d: actor %08x at %.3f %.3f %.3f\n", frame, a->GetNodeId(), node->World.v3.x,
                     node->World.v3.y, node->World.v3.z);
        }
    }
    bVector3 door;
    if (GetWorldAnimEntityPosition(bStringHash("DemoGarageDoor_Frame"), bStringHash("DemoGarageDoor_Panel"), &door, nullptr))
        HudPrint("shot %d: door panel at %.3f %.3f %.3f\n", frame, door.x, door.y, door.z);
}

// What a shot shows of the cars, for checks made from outside: the first player view's camera
// (its view matrix by rows, field of view and screen) and each traffic car and racer the view
// draws, with the rotation it is drawn with (rows: forward, side, up), its position and its local
// box; a racer also with the colour of its ride's paint (red, green, blue).
static void PrintShotTrafficState(int frame)
{
    const eView *view = eGetView(1);
    const Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr || TheWorld == nullptr) return;
    const bMatrix4 &m = camera->matrix;
    HudPrint("shot %d: camera 1 rows %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f "
             "fov %d screen %d %d\n",
             frame, m(0, 0), m(0, 1), m(0, 2), m(0, 3), m(1, 0), m(1, 1), m(1, 2), m(1, 3), m(2, 0), m(2, 1), m(2, 2),
             m(2, 3), m(3, 0), m(3, 1), m(3, 2), m(3, 3), (int)camera->fov, eGetScreenWidth(), eGetScreenHeight());
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *c = TheWorld->GetCar(i);
        if (c == nullptr || !IsCarDrawnInView(c, camera, view)) continue;
        const bool traffic = c->GetDriverKind() == DRIVER_KIND_TRAFFIC;
        if (!traffic && c->Racing == nullptr) continue;
        const bMatrix4 &t = *c->GetRenderMatrix(1);
        const bVector3 &at = *c->GetRenderPosition(1);
        bVector3 lo, hi;
        c->GetLocalBounds(&lo, &hi);
        const CarPart *paint = c->Ride != nullptr ? c->Ride->GetPart(CARSLOT_BASE_PAINT) : nullptr;
        const uint32_t colour = paint != nullptr ? GetPaintColour(paint) : 0;
        char paintText[32] = "";
        if (!traffic) std::snprintf(paintText, sizeof(paintText), " paint %u %u %u", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        HudPrint("shot %d: %s %d rows %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.3f %.3f %.3f box %.3f %.3f "
                 "%.3f %.3f %.3f %.3f%s\n",
                 frame, traffic ? "traffic" : "racer", i, t(0, 0), t(0, 1), t(0, 2), t(1, 0), t(1, 1), t(1, 2), t(2, 0),
                 t(2, 1), t(2, 2), at.x, at.y, at.z, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, paintText);
    }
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
            HudPrint("shot %d: car %d at %.3f %.3f %.3f%s\n", frame, i, c->GetPosition()->x, c->GetPosition()->y,
                     c->GetPosition()->z, c == car ? " (player 0)" : "");
    PrintShotSceneState(frame);
    PrintShotTrafficState(frame);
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

// The program's part of the frame render's links: the game-flow state, the
// main loop's exit and the screenshot key.
#include "shell/RenderGameLinks.h"

#include "anim/WorldAnimations.h"
#include "anim/scenes/AnimSceneManager.h"
#include "anim/scenes/SceneActors.h"
#include "base/StringHash.h"
#include "carrender/CarLights.h"
#include "carrender/CarPasses.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/ShowroomCars.h"
#include "cars/loader/SkinCompositor.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "cars/ride/RideInfo.h"
#include "fe/hud/HudRaceServices.h"
#include "fe/hud/minimap/Minimap.h"
#include "performance/TuningRecord.h"
#include "platform/Input.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/TachometerTextures.h"
#include "race/world/Car.h"
#include "race/world/SpaceNode.h"
#include "race/world/World.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/engine/eDisplay.h"
#include "render/views/Camera.h"
#include "render/views/eRenderTarget.h"
#include "render/views/eView.h"
#include "shell/GameFlowManager.h"
#include "shell/MainLoop.h"
#include "shell/WindowsLayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static int GetGameFlowState() { return (int)TheGameFlowManager.State; }

static bool IsMainLoopExiting() { return ExitState != EXIT_STATE_RUNNING; }

// VX_DRAW_2D_ONLY=1: every frame draws its 2D passes (the front end, the HUD) and leaves the world
// pass out, so that a run measures what the HUD alone costs to draw; the world steps as ever.
static bool Draws2DOnly()
{
    static const bool on = [] {
        const char *value = std::getenv("VX_DRAW_2D_ONLY");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return on;
}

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

// VX_SCREENSHOT_AFTER: shots taken a number of rendered frames after the input script's signal of a
// name ("results:120"; "postracemenu#2:60" after its second signal), so that a scripted run's
// screens are shot wherever the race puts them. Each shot prints "shot N: after <entry>".
struct SignalShot
{
    char Name[64]; // room for the longest front-end package names
    int Count;     // the signal's ordinal, from 1
    int Frames;
    int SeenAt;    // rendered frame the signal was first seen on; -1 before
};
static SignalShot sSignalShots[16];
static int sSignalShotCount = -1;

static void ReadSignalShots()
{
    sSignalShotCount = 0;
    const char *p = std::getenv("VX_SCREENSHOT_AFTER");
    while (p != nullptr && *p != 0 && sSignalShotCount < (int)(sizeof(sSignalShots) / sizeof(sSignalShots[0])))
    {
        while (*p == ',' || *p == ' ') p++;
        // An entry runs to the next comma; its frames follow its last colon, so that a signal's
        // name may hold colons ("fe:UI_Main.fng:60"), and its ordinal a '#' before them.
        const char *end = p;
        while (*end != 0 && *end != ',') end++;
        const char *colon = nullptr;
        for (const char *c = p; c < end; c++)
            if (*c == ':') colon = c;
        const char *hash = nullptr;
        for (const char *c = p; colon != nullptr && c < colon; c++)
            if (*c == '#') hash = c;
        SignalShot &s = sSignalShots[sSignalShotCount];
        const char *nameEnd = hash != nullptr ? hash : colon;
        const int n = colon != nullptr ? (int)(nameEnd - p) : 0;
        char *parsed = nullptr;
        s.Count = hash != nullptr ? (int)std::strtol(hash + 1, &parsed, 10) : 1;
        const bool countOk = hash == nullptr || (parsed == colon && parsed != hash + 1);
        s.Frames = colon != nullptr ? (int)std::strtol(colon + 1, &parsed, 10) : -1;
        const bool framesOk = colon != nullptr && parsed == end && parsed != colon + 1;
        if (n > 0 && n < (int)sizeof(s.Name) && countOk && s.Count >= 1 && framesOk && s.Frames >= 0)
        {
            std::memcpy(s.Name, p, (size_t)n);
            s.Name[n] = 0;
            s.SeenAt = -1;
            sSignalShotCount++;
        }
        p = end;
    }
}

static bool IsSignalShotFrame(int frame)
{
    if (sSignalShotCount < 0) ReadSignalShots();
    bool shot = false;
    for (int i = 0; i < sSignalShotCount; i++)
    {
        SignalShot &s = sSignalShots[i];
        if (s.SeenAt < 0 && InputScriptSignalCount(s.Name) >= s.Count) s.SeenAt = frame;
        if (s.SeenAt < 0 || frame != s.SeenAt + s.Frames) continue;
        HudPrint("shot %d: after %s#%d:%d\n", frame, s.Name, s.Count, s.Frames);
        shot = true;
    }
    return shot;
}

static bool IsScreenshotFrame(int frame)
{
    if (sShotFrameCount < 0) ReadScreenshotFrames();
    bool shot = IsSignalShotFrame(frame);
    for (int i = 0; i < sShotFrameCount; i++)
        if (sShotFrames[i] == frame) shot = true;
    return shot;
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
        for (bNode *n = actors.HeadNode.Next; n != &actors.HeadNode; n = n->Next)
        {
            CAnimSceneActor *a = SceneActorOfNode(n);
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

// A view's camera as a shot's log gives it: its view matrix by rows, field of view and target size.
static void PrintShotCamera(int frame, int viewIndex, const Camera *camera, int width, int height)
{
    const bMatrix4 &m = camera->matrix;
    HudPrint("shot %d: camera %d rows %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f "
             "fov %d screen %d %d\n",
             frame, viewIndex, m(0, 0), m(0, 1), m(0, 2), m(0, 3), m(1, 0), m(1, 1), m(1, 2), m(1, 3), m(2, 0),
             m(2, 1), m(2, 2), m(2, 3), m(3, 0), m(3, 1), m(3, 2), m(3, 3), (int)camera->fov, width, height);
}

// A drawn car as a shot's log gives it: the rotation it is drawn with (rows: forward, side, up), its
// position, its local box and, with a ride, the colour of the ride's paint (red, green, blue).
static void PrintShotCarPlace(int frame, const char *what, int index, const bMatrix4 &t, const bVector3 &at,
                              const bVector3 &lo, const bVector3 &hi, const RideInfo *ride)
{
    char paintText[32] = "";
    if (ride != nullptr)
    {
        const CarPart *paint = ride->GetPart(CARSLOT_BASE_PAINT);
        const uint32_t colour = paint != nullptr ? GetPaintColour(paint) : 0;
        std::snprintf(paintText, sizeof(paintText), " paint %u %u %u", colour & 0xFF, (colour >> 8) & 0xFF,
                      (colour >> 16) & 0xFF);
    }
    HudPrint("shot %d: %s %d rows %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.3f %.3f %.3f box %.3f %.3f "
             "%.3f %.3f %.3f %.3f%s\n",
             frame, what, index, t(0, 0), t(0, 1), t(0, 2), t(1, 0), t(1, 1), t(1, 2), t(2, 0), t(2, 1), t(2, 2), at.x,
             at.y, at.z, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, paintText);
}

// A car a view draws, as a shot's log gives it.
static void PrintShotCar(int frame, const char *what, int index, const Car *c, int viewIndex)
{
    bVector3 lo, hi;
    c->GetLocalBounds(&lo, &hi);
    PrintShotCarPlace(frame, what, index, *c->GetRenderMatrix(viewIndex), *c->GetRenderPosition(viewIndex), lo, hi,
                      c->Ride);
}

// What a front-end shot shows of the showroom (the garage and shop screens): the first view's
// camera and each visible showroom car drawn in it, in the order the showroom lists them.
static void PrintShotShowroomState(int frame)
{
    const eView *view = eGetView(1);
    const Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr || eIsRacing() || !AnyShowroomCars()) return;
    PrintShotCamera(frame, 1, camera, eGetScreenWidth(), eGetScreenHeight());
    int index = 0;
    for (DrawableCar *car = GetFirstShowroomCar(); index < CountShowroomCars(); car = car->GetNext(), index++)
    {
        if (car->RenderInfo == nullptr || car->Visible == 0 || car->ViewIndex != 1) continue;
        PrintShotCarPlace(frame, "showroom car", index, car->Matrix, car->Position, car->RenderInfo->BoxMin,
                          car->RenderInfo->BoxMax, &car->Ride);
    }
}

// What a shot shows of the cars, for checks made from outside: the first player view's camera and
// each car the view draws, traffic and racers apart.
static void PrintShotTrafficState(int frame)
{
    const eView *view = eGetView(1);
    const Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr || TheWorld == nullptr) return;
    PrintShotCamera(frame, 1, camera, eGetScreenWidth(), eGetScreenHeight());
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *c = TheWorld->GetCar(i);
        if (c == nullptr || !IsCarDrawnInView(c, camera, view)) continue;
        const bool traffic = c->GetDriverKind() == DRIVER_KIND_TRAFFIC;
        if (!traffic && c->Racing == nullptr) continue;
        PrintShotCar(frame, traffic ? "traffic" : "racer", i, c, 1);
    }
}

// Calls f (index, car, render info) for each car with render data that the first player view draws.
template <class F> static void ForEachCarDrawnInFirstView(F f)
{
    const eView *view = eGetView(1);
    const Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr || TheWorld == nullptr) return;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *c = TheWorld->GetCar(i);
        const CarRenderInfo *info = c != nullptr ? (const CarRenderInfo *)c->RenderData : nullptr;
        if (info != nullptr && IsCarDrawnInView(c, camera, view)) f(i, c, info);
    }
}

// A point of a car's model space in the world, placed as the view draws the car.
static bVector3 CarModelPointInWorld(const Car *c, const float *p)
{
    const bMatrix4 &m = *c->GetRenderMatrix(1);
    const bVector3 &at = *c->GetRenderPosition(1);
    return bVector3(at.x + m(0, 0) * p[0] + m(1, 0) * p[1] + m(2, 0) * p[2],
                    at.y + m(0, 1) * p[0] + m(1, 1) * p[1] + m(2, 1) * p[2],
                    at.z + m(0, 2) * p[0] + m(1, 2) * p[1] + m(2, 2) * p[2]);
}

// Where a shot's first player view would show each car's light glows: for every car the view
// draws, each light that glows (its intensity above 0), brake light or headlight, at its place in
// the world (the car's render matrix and position on the light's flare); and each lamp of its
// models, where the model's marker stands as the car is drawn.
static void PrintShotGlowState(int frame)
{
    ForEachCarDrawnInFirstView([frame](int i, const Car *c, const CarRenderInfo *info) {
        for (int n = 0; n < CAR_RENDER_SLOTS; n++)
        {
            const eModel *model = info->PartModels[n][0][0];
            for (ePositionMarker *k = model != nullptr ? model->GetNextPositionMarker(nullptr) : nullptr;
                 k != nullptr; k = model->GetNextPositionMarker(k))
            {
                const int brake = GetLampMarkerKind(k->NameHash);
                if (brake < 0) continue;
                const bVector3 marker = GetMarkerPosition(k);
                const float p[3] = {marker.x, marker.y, marker.z};
                const bVector3 w = CarModelPointInWorld(c, p);
                HudPrint("shot %d: lamp car %d brake %d at %.3f %.3f %.3f\n", frame, i, brake, w.x, w.y, w.z);
            }
        }
        const CarGlowIntensities glow = GetCarGlowIntensities(info, 0);
        for (int f = 0; f < info->NumFlares; f++)
        {
            const CarLightFlare &l = info->Flares[f];
            const float intensity = GetCarFlareIntensity(glow, l.NameHash, 0.0f);
            if (intensity <= 0.0f) continue;
            const bVector3 w = CarModelPointInWorld(c, l.Position);
            HudPrint("shot %d: glow car %d brake %d intensity %.3f at %.3f %.3f %.3f\n", frame, i, (int)l.Brake,
                     intensity, w.x, w.y, w.z);
        }
    });
}

// Where a shot's first player view drew each car's projected shadow this frame: its alpha, the
// rim's scale and the centre it is scaled about, then the thrown outline point by point (world).
static void PrintShotShadowState(int frame)
{
    ForEachCarDrawnInFirstView([frame](int i, const Car *, const CarRenderInfo *info) {
        const CarShadowOutline &s = info->DrawnShadow;
        if (s.Frame != frame || s.Alpha <= 0) return;
        HudPrint("shot %d: shadow car %d alpha %d rim %.4f centre %.3f %.3f %.3f\n", frame, i, s.Alpha, s.RimScale,
                 s.Centre.x, s.Centre.y, s.Centre.z);
        for (int p = 0; p < s.Count; p++)
            HudPrint("shot %d: shadow car %d point %.3f %.3f %.3f\n", frame, i, s.Points[p].x, s.Points[p].y,
                     s.Points[p].z);
    });
}

// What a shot shows in the rear-view mirror while it is drawn: the mirror view's camera (its
// target's size) and every car, racer or traffic, that the mirror draws.
static void PrintShotMirrorState(int frame)
{
    const eView *view = eGetView(3);
    const Camera *camera = view != nullptr && view->Active ? view->GetCamera() : nullptr;
    if (camera == nullptr || TheWorld == nullptr) return;
    PrintShotCamera(frame, 3, camera, MIRROR_SIZE, MIRROR_SIZE);
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *c = TheWorld->GetCar(i);
        if (c != nullptr && IsCarDrawnInView(c, camera, view)) PrintShotCar(frame, "mirror car", i, c, 3);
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
    if (gMinimap != nullptr) HudPrint("shot %d: minimap turned %.4f\n", frame, gMinimap->Angle);
    PrintShotSceneState(frame);
    PrintShotTrafficState(frame);
    PrintShotGlowState(frame);
    PrintShotShadowState(frame);
    PrintShotMirrorState(frame);
}

static bool TakeScreenshotRequest()
{
    const int frame = eGetRenderedFrameCount();
    const bool scheduled = IsScreenshotFrame(frame);
    const bool requested = gWindowKeys.ScreenshotRequest != 0 || scheduled;
    gWindowKeys.ScreenshotRequest = 0;
    if (scheduled)
    {
        PrintShotRaceState(frame);
        PrintShotShowroomState(frame);
    }
    return requested;
}

void InstallRenderGameLinks()
{
    gRenderPassLinks.GetGameFlowState = GetGameFlowState;
    gRenderPassLinks.IsMainLoopExiting = IsMainLoopExiting;
    gRenderPassLinks.TakeScreenshotRequest = TakeScreenshotRequest;
    gRenderPassLinks.Draws2DOnly = Draws2DOnly;
}

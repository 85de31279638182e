// The mover each camera mode of a player makes, and the movers' entries of
// the race's and the frame render's link tables.
#include <cstring>

#include "anim/cameras/CameraMovers.h"
#include "anim/SceneDirector.h"
#include "anim/cameras/CameraUpdate.h"
#include "anim/cameras/IceCameraMover.h"
#include "audio/Listener.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eView.h"

int gCameraMoversMade;

// The road-side camera of the player's road stretch: the eye runs from the
// first spot to the second, both beside the road, while the car drives from
// the stretch's start (the target point) to level with the second spot. The
// car's route distance is its progress from the start along the line of the
// two spots; the field of view follows the same progress over the keys.
static void BuildRouteCamera(const CameraMoverArgs &args, RouteCameraDescription *d, RouteCameraPath *path,
                             float *routeOffset)
{
    std::memset((void *)d, 0, sizeof(*d));
    std::memset((void *)path, 0, sizeof(*path));
    d->eyeByProgress = 1;
    d->eyePointCount = 2;
    d->nearClip = 0.5f;
    d->farClip = 10000.0f;
    d->lookHeightStart = 0.2f;
    const bVector3 first(args.Eye[0], args.Eye[1], args.Eye[2]), second(args.Eye[3], args.Eye[4], args.Eye[5]);
    d->eyePoints[0] = bVector4(first.x, first.y, first.z, 0);
    d->eyePoints[1] = bVector4(second.x, second.y, second.z, 0);
    const bVector3 start = args.Target != nullptr ? bVector3(args.Target[0], args.Target[1], args.Target[2]) : first;
    bVector3 axis(0, 0, 0);
    if (bDistBetween(first, second) > 0.0f) bNormalize(&axis, second - first);
    // The mover measures from the first spot along the axis; from the start on is the route's.
    *routeOffset = bDot(first - start, axis);
    d->eyeProgressStart = d->fovProgressStart = 0.0f;
    d->eyeProgressEnd = d->fovProgressEnd = bDot(second - start, axis);
    for (int k = 0; k < 32; k++)
        d->fovPoints[k] = bVector4(args.Keys != nullptr ? args.Keys[k * 4] : 20.0f, 0, 0, 0);
}

CameraMover *CreateCameraMover(const CameraMoverArgs &args)
{
    CameraMover *m = nullptr;
    Car *car = args.TargetCar;
    const Player *owner = args.Owner;
    const bool lookBack = args.LookBack != 0;
    switch (args.Type)
    {
    case -1: m = new RearViewMirrorCameraMover(args.View, car); break;
    case 1:
        m = new CubicCameraMover(args.View, car, args.ChaseView, false, lookBack, true);
        break;
    case 2:
    {
        const bVector3 eye = args.Eye != nullptr ? bVector3(args.Eye[0], args.Eye[1], args.Eye[2]) : bVector3(0, 0, 4);
        m = new DebugWorldCameraMover(args.View, eye, bVector3(0, 0, 1), 1);
        break;
    }
    case 3: m = new TrackRouteEditorCameraMover(args.View); break;
    case 15:
    case 16:
        if (args.Eye != nullptr)
        {
            RouteCameraDescription d;
            RouteCameraPath path;
            float routeOffset = 0.0f;
            BuildRouteCamera(args, &d, &path, &routeOffset);
            auto *route = new TrackCarCameraMover(args.View, car, d, path, false);
            route->routeOffset = routeOffset;
            m = route;
        }
        else
            m = new CubicCameraMover(args.View, car, args.ChaseView, false, lookBack, true);
        break;
    case 17: m = new AutoPilotCameraMover(args.View); break;
    case 18: m = new IceCameraMover(args.View, car, static_cast<CameraTrack *>(args.Track)); break;
    case 19: m = new CopViewCameraMover(args.View, car, args.OtherCar); break;
    case 20: m = new ShowcaseCameraMover(args.View, args.Owner); break;
    case 21: m = new DynoCarCameraMover(args.View, car); break;
    default:
        if (args.Type >= 4 && args.Type <= 14) m = new OrbitCarCameraMover(args.View, car, 1);
        break;
    }
    if (m == nullptr) return nullptr;
    m->player = const_cast<Player *>(owner);
    gCameraMoversMade++;
    return m;
}

// The player view (1 or 2) whose driving mover follows the car, with its
// camera's eye, facing and up (the camera frame's y runs down the screen).
static bool GetCarCameraView(Car *car, ListenerCameraView *out)
{
    for (int index = 1; index <= 2; index++)
    {
        const eView *view = eGetView(index);
        const CameraMover *mover = view != nullptr ? view->GetFirstMover() : nullptr;
        const Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
        if (mover == nullptr || camera == nullptr || mover->GetTargetCar() != car) continue;
        const bMatrix4 &m = camera->matrix;
        const float eye[3] = {camera->position.x, camera->position.y, camera->position.z};
        const float facing[3] = {camera->direction.x, camera->direction.y, camera->direction.z};
        const float up[3] = {-m(0, 1), -m(1, 1), -m(2, 1)};
        for (int i = 0; i < 3; i++)
        {
            out->Position[i] = eye[i];
            out->Facing[i] = facing[i];
            out->Up[i] = up[i];
        }
        out->CameraKind = mover->kind;
        return true;
    }
    return false;
}

void InstallAnimAudioCameraLinks()
{
    gAudioCameraLinks.GetCarCameraView = GetCarCameraView;
    // STAND-IN: the camera code's override flags come with the camera editor's overrides; none is set.
    gAudioCameraLinks.AnyCameraOverride = [] { return false; };
    gAudioCameraLinks.SceneCameraCount = [] { return TheSceneDirector.ScenePlaying != 0 ? 1 : 0; };
}

void InstallAnimCameraLinks()
{
    InstallAnimAudioCameraLinks();
    RaceSceneLinks &l = gRaceSceneLinks;
    l.CreateMover = [](const CameraMoverArgs *args) { return CreateCameraMover(*args); };
    l.DestroyMover = [](CameraMover *m) { delete m; };
    l.GetMoverType = [](const CameraMover *m) { return m != nullptr ? (int)m->kind : -1; };
    l.PauseMover = [](CameraMover *m) {
        if (m != nullptr) m->Detach();
    };
    l.ResumeMover = [](CameraMover *m) {
        if (m != nullptr) m->Attach();
    };
    l.RefreshMover = [](CameraMover *m) {
        if (m != nullptr) m->Reset();
    };
    l.SetMoverChaseView = [](CameraMover *m, int type) {
        if (m != nullptr) m->SetCameraType(type);
    };
    l.SetMoverLookBack = [](CameraMover *m, bool on) {
        if (m != nullptr) m->SetLookBack(on);
    };
    l.IsMoverDone = [](const CameraMover *) { return false; };
    gCameraMoverLinks.GetPlayerCar = [](const Player *p) -> Car * { return p->car; };
}

void InstallAnimPassLinks()
{
    gRenderPassLinks.IsMirrorHidden = [](CameraMover *m) { return m->IsOutsideView(); };
    gRenderPassLinks.DeleteMover = [](CameraMover *m) { delete m; };
}

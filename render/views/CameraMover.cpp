#include "render/views/CameraMover.h"

#include "render/views/eView.h"

int gDebugWorldCameraMovers;

static Car *NoPlayerCar(const Player *) { return nullptr; }

CameraMoverLinks gCameraMoverLinks = {NoPlayerCar};

void ResetCameraMoverLinks() { gCameraMoverLinks.GetPlayerCar = NoPlayerCar; }

CameraMover::CameraMover(int index, int moverKind)
    : kind(moverKind), viewIndex(index), attached(0), view(nullptr),
      camera(nullptr), player(nullptr), savedHiddenCar(nullptr), savedHideAll(0)
{
    if (kind == CAMERA_MOVER_DEBUG_WORLD) gDebugWorldCameraMovers++;
    if (viewIndex == -1) return;
    view = viewIndex >= 0 && viewIndex < NUM_VIEWS ? eGetView(viewIndex) : nullptr;
    if (view == nullptr)
    {
        viewIndex = -1;
        return;
    }
    // A view that has no camera yet (before the views are set up) keeps the
    // mover in its list; the mover places nothing until it has one.
    camera = view->GetCamera();
    if (camera != nullptr)
    {
        camera->farClip = 10000.0f;
        savedHiddenCar = camera->hiddenCar;
        savedHideAll = camera->hideAll;
    }
    // The base's own attach: a derived one is not built yet.
    CameraMover::Attach();
}

CameraMover::~CameraMover()
{
    CameraMover::Detach();
    if (kind == CAMERA_MOVER_DEBUG_WORLD) gDebugWorldCameraMovers--;
}

void CameraMover::Attach()
{
    if (attached || view == nullptr) return;
    if (!view->AttachMover(this)) return;
    attached = 1;
    if (camera == nullptr) return;
    camera->hiddenCar = savedHiddenCar;
    camera->hideAll = savedHideAll;
    camera->nearClip = 0.5f;
}

void CameraMover::Detach()
{
    if (!attached) return;
    attached = 0;
    if (camera != nullptr)
    {
        savedHiddenCar = camera->hiddenCar;
        savedHideAll = camera->hideAll;
    }
    view->DetachMover(this);
}

Car *CameraMover::GetTargetCar() const { return player != nullptr ? gCameraMoverLinks.GetPlayerCar(player) : nullptr; }

bVector3 CameraMover::GetTargetPoint() const
{
    return camera != nullptr ? camera->target.Vec3() : bVector3(0, 0, 0);
}

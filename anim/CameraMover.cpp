/*
 * Keeps a table of the live camera movers and, once a frame, turns a mover's target car into a
 * look-at matrix for its view's camera. Construction enters a mover in the table and attaches it
 * to its view; destruction undoes both, so UpdateCameraMovers can walk the table without meeting a
 * deleted mover. The renderer reaches the mirror query and the deletion through the links that
 * InstallAnimPassLinks fills in.
 */
#include "anim/CameraMover.h"

#include "race/RaceLinks.h"
#include "race/world/Car.h"
#include "render/engine/eMatrices.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eView.h"

int gLiveCameraMovers;
int gCameraMoversMade;

enum
{
    MAX_LIVE_MOVERS = 16,
    MIRROR_MOVER_TYPE = -1,
    CHASE_MOVER_TYPE = 1,
};

static CameraMover *sLive[MAX_LIVE_MOVERS];

int GetCameraMoverStoredType(int type)
{
    // Negative types pass through unchanged, which keeps the mirror's -1 recognisable in
    // PlaceCamera. For the rest, 18 stays 18, 16 becomes 7 and 9 becomes 4.
    if (type < 0) return type;
    if (type <= 3 || (type >= 17 && type <= 21)) return type;
    if (type == 15 || type == 16) return 7;
    return 4;
}

static eView *MoverView(const CameraMover *m)
{
    return m->View >= 0 && m->View < NUM_VIEWS ? eGetView(m->View) : nullptr;
}

CameraMover::CameraMover(const CameraMoverArgs &args)
    : Type(GetCameraMoverStoredType(args.Type)), RequestedType(args.Type), View(args.View), TargetCar(args.TargetCar),
      OtherCar(args.OtherCar), Owner(args.Owner), ChaseView(args.ChaseView), Pauses(0), Refreshes(0),
      LookBack(args.LookBack ? 1 : 0), Done(0), Side(args.Side)
{
    gLiveCameraMovers++;
    gCameraMoversMade++;
    for (CameraMover *&slot : sLive)
        if (slot == nullptr)
        {
            slot = this;
            break;
        }
    if (eView *view = MoverView(this)) view->AttachMover(this);
}

CameraMover::~CameraMover()
{
    gLiveCameraMovers--;
    for (CameraMover *&slot : sLive)
        if (slot == this) slot = nullptr;
    if (eView *view = MoverView(this)) view->DetachMover(this);
}

// Behind and above the car looking past it; the mirror's from the roof looking back.
static void PlaceCamera(const CameraMover *m, float seconds)
{
    eView *view = MoverView(m);
    Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
    // Several movers can share a view; the one at the head of its list writes the camera, so the
    // others don't overwrite it.
    if (camera == nullptr || m->TargetCar == nullptr || view->GetFirstMover() != m) return;
    const bVector3 p = *m->TargetCar->GetPosition();
    bVector3 f = m->TargetCar->GetForwardVector();
    // Dropping the height keeps the camera level when the car is on a slope; normalizing again
    // keeps the offsets below at their full length.
    f.z = 0.0f;
    bNormalize(&f, f);
    const bVector3 up(0, 0, 1);
    bVector3 eye, target;
    if (m->Type == MIRROR_MOVER_TYPE)
    {
        eye = p + f * 0.5f + up * 1.2f;
        target = p - f * 10.0f + up * 1.0f;
        camera->FieldOfView = 0x2800;
    }
    else
    {
        // Looking back flips both offsets: the eye goes 6 ahead of the car and the target 4 behind
        // it.
        const float back = m->LookBack ? -6.0f : 6.0f;
        eye = p - f * back + up * 2.2f;
        target = p + f * (m->LookBack ? -4.0f : 4.0f) + up * 0.8f;
        camera->FieldOfView = 0x3000;
    }
    bMatrix4 matrix;
    eCreateLookAtMatrix(&matrix, eye, target, up);
    camera->SetCameraMatrix(matrix, seconds);
    camera->NearPlane = 0.5f;
    camera->FarPlane = 3000.0f;
}

void UpdateCameraMovers(float seconds)
{
    for (const CameraMover *m : sLive)
        if (m != nullptr) PlaceCamera(m, seconds);
}

bool IsCameraMoverHidingMirror(const CameraMover *m)
{
    if (m == nullptr || m->Type != CHASE_MOVER_TYPE) return true;
    return m->ChaseView == 0 || m->ChaseView == 1 || m->ChaseView == 5;
}

void InstallAnimPassLinks()
{
    gRenderPassLinks.IsMirrorHidden = [](CameraMover *m) { return IsCameraMoverHidingMirror(m); };
    gRenderPassLinks.DeleteMover = [](CameraMover *m) { delete m; };
}

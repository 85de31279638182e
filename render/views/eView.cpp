#include "render/views/eView.h"

#include "base/FrameMalloc.h"
#include "render/engine/eDisplay.h"
#include "render/packs/ModelPool.h"
#include "render/packs/Solids.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/ePlatformView.h"
#include "world/WorldLinks.h"

#include <cstdint>
#include <cstring>

static eView sViews[NUM_VIEWS];

// The index of a record of the view array, -1 for a view outside it.
static int IndexInArray(const eView *view)
{
    const uintptr_t p = (uintptr_t)view, base = (uintptr_t)sViews;
    if (p < base || p >= base + sizeof(sViews)) return -1;
    return (int)((p - base) / sizeof(eView));
}

eView::eView()
    : PlatformView(nullptr), ViewIndex(0), Active(0), ProjectionScale(0.0f), Float1C(1.0f), pCamera(nullptr),
      Movers(), NumMovers(0), LightContext(nullptr), RenderTarget(nullptr), Field34(0), Precipitation(nullptr),
      ModelsDrawn(0), FieldOfView(0)
{
    const int index = IndexInArray(this);
    ViewIndex = index >= 0 ? (uint32_t)index : 0;
    PlatformView = eGetPlatformView((int)ViewIndex);
    bIdentity(&LastMatrix);
}

eView::~eView()
{
    while (NumMovers > 0)
    {
        CameraMover *mover = Movers[0];
        DetachMover(mover);
        gRenderPassLinks.DeleteMover(mover);
    }
}

eView *eGetView(int index) { return &sViews[index]; }

void eView::SetCamera(const bMatrix4 &cameraToWorld, uint16_t fieldOfView)
{
    if (pCamera == nullptr) pCamera = &OwnCamera;
    bMatrix4 matrix;
    bInvertMatrix(&matrix, cameraToWorld);
    pCamera->SetCameraMatrix(matrix, 0.0f);
    pCamera->fov = fieldOfView;
    FieldOfView = fieldOfView;
}

void eView::GetCameraMatrix(bMatrix4 *out) const
{
    if (pCamera == nullptr)
        bIdentity(out);
    else
        bInvertMatrix(out, pCamera->matrix);
}

// The box (taken to the axis-aligned box around its transformed corners when
// a matrix is given) against the six planes; touching a plane counts as crossing.
int eView::GetVisibleState(const bVector3 &boxMin, const bVector3 &boxMax, const bMatrix4 *matrix) const
{
    return eBoxVisibility(PlatformView, boxMin, boxMax, matrix);
}

int eView::BoxVisibility(const bVector3 &min, const bVector3 &max, const bMatrix4 *matrix) const
{
    return eBoxVisibility(PlatformView, min, max, matrix);
}

int eView::PointVisibility(const bVector3 &point) const { return ePointVisibility(PlatformView, point); }

void eView::GetScreenPosition(bVector3 *out, const bVector3 &point) const
{
    eGetScreenPosition(PlatformView, out, point, eGetScreenWidth(), eGetScreenHeight());
}

void eCopyViewMatrix(bMatrix4 *out, const eView *view)
{
    if (view->GetCamera() != nullptr)
        *out = view->GetCamera()->matrix;
    else
        bIdentity(out);
}

float eView::GetProjectedSize(float size, float distance) const
{
    if (size * 0.5f < distance) return size * ProjectionScale / distance;
    return 2.0f * ProjectionScale;
}

// A sphere wholly behind the camera projects to nothing; one that reaches
// the camera is as large as the view allows.
float eView::GetProjectedSizeAt(const bVector3 &point, float radius) const
{
    if (pCamera == nullptr) return 0.0f;
    const bVector3 toPoint = point - pCamera->position.Vec3();
    if (bDot(toPoint, pCamera->direction.Vec3()) < -radius) return 0.0f;
    const float d = bLength(toPoint) - radius;
    if (d > radius * 0.5f) return radius * ProjectionScale / d;
    return 2.0f * ProjectionScale;
}

float eView::GetProjectedSegmentSize(const bVector3 &a, const bVector3 &b) const
{
    if (pCamera == nullptr) return 0.0f;
    const float radius = bLength(a - b) * 0.5f;
    const bVector3 centre = (a + b) * 0.5f;
    const bVector3 toCentre = centre - pCamera->position.Vec3();
    if (bDot(toCentre, pCamera->direction.Vec3()) < -radius) return 0.0f;
    const float d = bLength(toCentre) - radius;
    if (radius < d) return radius * ProjectionScale / d;
    return ProjectionScale;
}

void eView::ScaleMatrixTowardCamera(bMatrix4 *m, float factor) const
{
    if (pCamera == nullptr) return;
    const bVector3 &p = pCamera->position.Vec3();
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) (*m)(r, c) *= factor;
    const bVector3 t = p + (m->v3.Vec3() - p) * factor;
    m->v3 = bVector4(t.x, t.y, t.z, m->v3.w);
}

bool eView::IsPlayerView() const { return ViewIndex >= 1 && ViewIndex <= 10 && ViewIndex != 8; }

int eView::GetPlayer() const
{
    return ViewIndex == 2 || ViewIndex == 5 || ViewIndex == 7 || ViewIndex == 10 ? 1 : 0;
}

bool eView::AttachMover(CameraMover *mover)
{
    if (mover == nullptr || NumMovers >= MAX_VIEW_MOVERS) return false;
    for (int i = NumMovers; i > 0; i--) Movers[i] = Movers[i - 1];
    Movers[0] = mover;
    NumMovers++;
    eComputeViewMode();
    return true;
}

void eView::DetachMover(CameraMover *mover)
{
    for (int i = 0; i < NumMovers; i++)
        if (Movers[i] == mover)
        {
            for (int j = i + 1; j < NumMovers; j++) Movers[j - 1] = Movers[j];
            Movers[--NumMovers] = nullptr;
            break;
        }
    eComputeViewMode();
}

int eIsVisibleInPlayerView(const bVector3 &min, const bVector3 &max)
{
    const eView *view = eGetView(1);
    return view->Active && view->GetVisibleState(min, max, nullptr) != VIEW_OUTSIDE ? 1 : 0;
}

void eInitVisibilityEntry(eView *view, eVisibilityEntry *entry, uint32_t flags)
{
    uint32_t f = flags | 0x10;
    if (view->ViewIndex == 1 || view->ViewIndex == 2) f |= 0x02;
    if (eGetViewMode() == 3) f |= 0x01;
    const int direction = gWorldRaceLinks.GetRaceDirection != nullptr ? gWorldRaceLinks.GetRaceDirection() : 0;
    if (direction == 0) f |= 0x08;
    if (direction == 1) f |= 0x04;
    if ((flags & 0x1800) != 0) f |= 0x40;
    if (view->ViewIndex == 3) f |= 0x20;
    entry->View = view;
    entry->Flags = f;
}

// A world object's model instance (the player's aid arrows) is queued as any model: its solid with
// no light context of its own and no render flags.
void eView::RenderModel(const ModelInstance *model, const bMatrix4 *matrix)
{
    RenderModel(static_cast<const eModel *>(model), matrix, nullptr, 0);
}

// A model's solid queued in the view with its replacement textures (looked up as the meshes are queued)
// and a frame copy of its matrix, which the queue keeps until the flush; nothing while the model waits for
// its solid or the solid for its meshes.
void eView::RenderModel(const eModel *model, const bMatrix4 *matrix, eLightContext *lightContext, uint32_t flags)
{
    ModelsDrawn++;
    if (matrix != nullptr) LastMatrix = *matrix;
    eModelDraw draw;
    if (model == nullptr || !eGetSolidDraw(model->Solid, &draw)) return;
    bMatrix4 *copy = nullptr;
    if (matrix != nullptr)
    {
        copy = (bMatrix4 *)FrameMallocMatrices(1);
        if (copy == nullptr) return;
        *copy = *matrix;
    }
    eModel *patched = const_cast<eModel *>(model);
    patched->ApplyReplacementTextures();
    eRenderSolid(this, draw, copy, lightContext, flags, 0);
    patched->UndoReplacementTextures();
}

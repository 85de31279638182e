#include "render/views/eView.h"

#include "render/engine/eDisplay.h"
#include "render/engine/eMatrices.h"
#include "render/views/ePlatformView.h"

eView::eView() : Id(0), FieldOfView(0), Position(0, 0, 0), ModelsDrawn(0), LastModel(nullptr)
{
    bIdentity(&ViewMatrix);
    bIdentity(&LastMatrix);
}

void eView::SetCamera(const bMatrix4 &cameraToWorld, uint16_t fieldOfView)
{
    eInvertRigidTransform(&ViewMatrix, cameraToWorld);
    FieldOfView = fieldOfView;
    Position = bVector3(cameraToWorld(3, 0), cameraToWorld(3, 1), cameraToWorld(3, 2));
}

void eView::GetCameraMatrix(bMatrix4 *out) const { eInvertRigidTransform(out, ViewMatrix); }

void eView::RenderModel(const ModelInstance *model, const bMatrix4 *matrix)
{
    ModelsDrawn++;
    LastModel = model;
    LastMatrix = *matrix;
}

int eView::BoxVisibility(const bVector3 &min, const bVector3 &max, const bMatrix4 *matrix) const
{
    const ePlatformView *view = eGetPlatformView(Id);
    return view != nullptr ? eBoxVisibility(view, min, max, matrix) : EVISIBLE_OUTSIDE;
}

int eView::PointVisibility(const bVector3 &point) const
{
    const ePlatformView *view = eGetPlatformView(Id);
    return view != nullptr ? ePointVisibility(view, point) : EVISIBLE_OUTSIDE;
}

void eView::GetScreenPosition(bVector3 *out, const bVector3 &point) const
{
    const ePlatformView *view = eGetPlatformView(Id);
    if (view != nullptr)
        eGetScreenPosition(view, out, point, eGetScreenWidth(), eGetScreenHeight());
}

void eCopyViewMatrix(bMatrix4 *out, const eView *view)
{
    *out = view->ViewMatrix;
}

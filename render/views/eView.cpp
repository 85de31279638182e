#include "render/views/eView.h"

// The inverse of a rigid transform: the transposed rotation and the rotated,
// negated translation.
static void InvertRigid(bMatrix4 *out, const bMatrix4 &m)
{
    bIdentity(out);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) (*out)(r, c) = m(c, r);
    for (int c = 0; c < 3; c++)
        (*out)(3, c) = -(m(3, 0) * m(c, 0) + m(3, 1) * m(c, 1) + m(3, 2) * m(c, 2));
}

eView::eView() : FieldOfView(0), Position(0, 0, 0), ModelsDrawn(0), LastModel(nullptr)
{
    bIdentity(&ViewMatrix);
    bIdentity(&LastMatrix);
}

void eView::SetCamera(const bMatrix4 &cameraToWorld, uint16_t fieldOfView)
{
    InvertRigid(&ViewMatrix, cameraToWorld);
    FieldOfView = fieldOfView;
    Position = bVector3(cameraToWorld(3, 0), cameraToWorld(3, 1), cameraToWorld(3, 2));
}

void eView::GetCameraMatrix(bMatrix4 *out) const { InvertRigid(out, ViewMatrix); }

void eView::RenderModel(const ModelInstance *model, const bMatrix4 *matrix)
{
    ModelsDrawn++;
    LastModel = model;
    LastMatrix = *matrix;
}

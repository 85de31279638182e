#pragma once
// STAND-IN: a view's camera and model drawing; the render device's views replace it. The view
// keeps its camera as given and counts the models it is asked to draw, keeping the last one.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

struct ModelInstance;

struct eView
{
    bMatrix4 ViewMatrix;      // world to camera
    uint16_t FieldOfView;     // 16-bit angle
    bVector3 Position;
    int32_t ModelsDrawn;
    const ModelInstance *LastModel;
    bMatrix4 LastMatrix;

    eView();
    // Places the camera: the camera-to-world matrix (rows: right, up, forward, position).
    void SetCamera(const bMatrix4 &cameraToWorld, uint16_t fieldOfView);
    // The camera-to-world matrix: the inverse of the rigid view matrix.
    void GetCameraMatrix(bMatrix4 *out) const;
    void RenderModel(const ModelInstance *model, const bMatrix4 *matrix);
};

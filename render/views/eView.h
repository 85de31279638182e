#pragma once
// STAND-IN: a view's camera and model drawing; the render device's views replace it. The view
// keeps its camera as given and counts the models it is asked to draw, keeping the last one.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

struct ModelInstance;

struct eView
{
    int32_t Id;               // the view's number (0..21): its platform view record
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

    // The frustum tests of the view's platform record (render/views/ePlatformView.h):
    // 0 outside, 1 crossing, 2 inside; a point is outside or inside.
    int BoxVisibility(const bVector3 &min, const bVector3 &max, const bMatrix4 *matrix) const;
    int PointVisibility(const bVector3 &point) const;
    // The screen position of a point on the current back buffer.
    void GetScreenPosition(bVector3 *out, const bVector3 &point) const;
};

// The view matrix of a view.
void eCopyViewMatrix(bMatrix4 *out, const eView *view);

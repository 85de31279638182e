#pragma once
// The renderer's 22 views: player views, the mirror, the road reflection, the
// headlight projector, the environment-cube faces and the others the frame
// render picks among. Each has a camera, the camera movers attached to it and
// the backend's record of its matrices and frustum planes, and answers the
// visibility and projected-size questions of the rest of the system.
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "render/views/Camera.h"

#include <cstdint>

class CameraMover;
struct ePlatformView;
struct eLightContext;
struct eRenderTarget;
struct ModelInstance;
struct eModel;

enum
{
    NUM_VIEWS = 22,
    MAX_VIEW_MOVERS = 8,
};

// Visibility of a box against a view.
enum
{
    VIEW_OUTSIDE = 0,
    VIEW_CROSSING = 1,
    VIEW_INSIDE = 2,
};

struct eView
{
    ePlatformView *PlatformView;
    uint32_t ViewIndex;
    uint8_t Active;               // set by the frame render while the view is in use
    float ProjectionScale;        // projected size of one unit at distance 1
    float Float1C;                // 1.0 from construction
    Camera *pCamera;
    CameraMover *Movers[MAX_VIEW_MOVERS]; // attached movers, the latest first
    int32_t NumMovers;
    eLightContext *LightContext;  // this frame's, or null
    eRenderTarget *RenderTarget;
    uint32_t Field34;
    void *Precipitation;          // the view's rain and wetness, or null

    // What the model queue was given through this view (statistics of the frame).
    int32_t ModelsDrawn;
    bMatrix4 LastMatrix;
    uint16_t FieldOfView;         // the camera's, as of the last set-up
    Camera OwnCamera;             // the camera SetCamera gives a view that has none

    eView();
    ~eView();

    Camera *GetCamera() const { return pCamera; }
    void SetCamera(Camera *camera) { pCamera = camera; }
    // Gives the view a camera of its own (when it has none) placed at a
    // camera-to-world matrix with a field of view.
    void SetCamera(const bMatrix4 &cameraToWorld, uint16_t fieldOfView);
    // The camera-to-world matrix (identity without a camera).
    void GetCameraMatrix(bMatrix4 *out) const;

    // 0 outside, 1 crossing, 2 inside; with a matrix the box is first taken
    // to the axis-aligned box around its transformed corners.
    int GetVisibleState(const bVector3 &min, const bVector3 &max, const bMatrix4 *matrix) const;
    float GetProjectedSize(float size, float distance) const;
    float GetProjectedSizeAt(const bVector3 &point, float radius) const;
    float GetProjectedSegmentSize(const bVector3 &a, const bVector3 &b) const;
    void ScaleMatrixTowardCamera(bMatrix4 *matrix, float factor) const;
    bool IsPlayerView() const;
    // The player entry of the view: 1 (the second) for views 2, 5, 7 and 10, else 0.
    int GetPlayer() const;

    // Links a mover at the head of the view's list (false when the list is
    // full) or unlinks it; either recomputes the view mode.
    bool AttachMover(CameraMover *mover);
    void DetachMover(CameraMover *mover);
    bool HasMover() const { return NumMovers > 0; }
    CameraMover *GetFirstMover() const { return NumMovers > 0 ? Movers[0] : nullptr; }

    // The view's matrices and frustum planes of this frame from its camera and
    // target; a nonzero near override replaces the camera's near plane.
    void SetupMatrices(float nearOverride, float secondNearOverride);

    // Queues a model through the view (see the mesh queue).
    void RenderModel(const ModelInstance *model, const bMatrix4 *matrix);
    // Queues a model with its light context and render flags (the car renderer's form).
    void RenderModel(const eModel *model, const bMatrix4 *matrix, eLightContext *lightContext, uint32_t flags);

    // The frustum tests of the view's platform record (render/views/ePlatformView.h):
    // 0 outside, 1 crossing, 2 inside; a point is outside or inside.
    int BoxVisibility(const bVector3 &min, const bVector3 &max, const bMatrix4 *matrix) const;
    int PointVisibility(const bVector3 &point) const;
    // The screen position of a point on the current back buffer.
    void GetScreenPosition(bVector3 *out, const bVector3 &point) const;
};

// The view matrix of a view (identity without a camera).
void eCopyViewMatrix(bMatrix4 *out, const eView *view);

eView *eGetView(int index);
// 1 when player view 1 is active and the box is not outside it.
int eIsVisibleInPlayerView(const bVector3 &min, const bVector3 &max);

// One entry of the view list the track's visibility pass works from: the view
// and the flags its sections are collected with.
struct eVisibilityEntry
{
    eView *View;
    uint32_t Flags;
};

// Fills an entry for a view with the detail flags of its kind of drawing.
void eInitVisibilityEntry(eView *view, eVisibilityEntry *entry, uint32_t flags);

// Views of the device layer: a viewport of a context (clamped to its size)
// with its depth range, the target it draws into (the back buffer or an
// off-screen target), and its projection, world and view matrices with
// their product. Beginning a view begins the scene on its target; ending it
// ends the scene and makes the view it interrupted active again.
#pragma once

#include "base/bMatrix.h"

#include <cstdint>

namespace ZJGL
{

struct GraphicsContext;
struct OffscreenTarget;

struct View
{
    View *Restore;            // the view active when this one began
    View *Next;               // the context's views
    GraphicsContext *Context;
    int32_t X;
    int32_t Y;
    int32_t Width;
    int32_t Height;
    float Near;
    float Far;
    OffscreenTarget *Target;  // null: the context's back buffer
    bMatrix4 Projection;
    bMatrix4 World;
    bMatrix4 ViewMatrix;
    bMatrix4 Combined;        // view x projection
    float ScaleX;             // clip space to the viewport's pixels
    float ScaleY;
    float OffsetX;
    float OffsetY;
};

// A view of the whole context with identity matrices; null when memory runs out.
View *CreateView(GraphicsContext *context);
void DestroyView(View *view);

// Sets the viewport, clamped to the context's size (or the target's), and
// the factors that map clip space onto it.
void ViewSetViewport(View *view, int32_t x, int32_t y, int32_t width, int32_t height, float nearZ, float farZ);
// Sets the matrices and their product.
void ViewSetMatrices(View *view, const bMatrix4 *projection, const bMatrix4 *world, const bMatrix4 *viewMatrix);

// Binds the view's target, begins the scene, sets the viewport and the
// matrices; the view becomes the current one. False without a device.
bool ViewBegin(View *view);
// Ends the scene and restores the view that was active before.
void ViewEnd(View *view);

} // namespace ZJGL

/*
 * Manages views, each a viewport and a set of matrices on a context's back buffer or on a render
 * target, and points the device at them. Views nest: ViewBegin closes the outer view's scene and
 * remembers that view in Restore, and ViewEnd goes back to it. The chain of Restore pointers
 * starts at gDevice.CurrentView, so destroying a view has to mend it. Viewport and matrix changes
 * are only stored, and reach the device when the view is next applied.
 */
#include "gfxlib/device/DeviceView.h"

#include "gfxlib/ZJGLMatrix.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/device/DeviceBuffers.h"
#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/GraphicsContext.h"
#include "gfxlib/device/Profiler.h"

#include <cstring>

namespace ZJGL
{

// A target's own size wins, then the context's; a context width of 0 falls back to the back
// buffer's.
static uint32_t ContextWidth(const View *v)
{
    if (v->Target != nullptr)
        return v->Target->Width;
    if (v->Context->Width != 0)
        return v->Context->Width;
    return gDevice.Present.BackBufferWidth;
}

static uint32_t ContextHeight(const View *v)
{
    if (v->Target != nullptr)
        return v->Target->Height;
    if (v->Context->Height != 0)
        return v->Context->Height;
    return gDevice.Present.BackBufferHeight;
}

View *CreateView(GraphicsContext *context)
{
    if (context == nullptr)
        return nullptr;
    View *v = (View *)Alloc(sizeof(View), "ZJGL::View");
    if (v == nullptr)
        return nullptr;
    std::memset((void *)v, 0, sizeof(*v));
    v->Context = context;
    bIdentity(&v->Projection);
    bIdentity(&v->World);
    bIdentity(&v->ViewMatrix);
    bIdentity(&v->Combined);
    // Needs Context set and Target null, as they are by now, because the full size is read through
    // them.
    ViewSetViewport(v, 0, 0, (int32_t)ContextWidth(v), (int32_t)ContextHeight(v), 0.0f, 1.0f);
    v->Next = context->Views;
    context->Views = v;
    return v;
}

void DestroyView(View *view)
{
    if (view == nullptr)
        return;
    for (View **link = &view->Context->Views; *link != nullptr; link = &(*link)->Next)
    {
        if (*link == view)
        {
            *link = view->Next;
            break;
        }
    }
    ProfilerForgetView(view);
    if (gDevice.CurrentView == view)
        gDevice.CurrentView = view->Restore;
    // Any view, in any context, that would return to this one now returns to its predecessor, so
    // no Restore is left pointing at freed memory.
    for (GraphicsContext *c = gRoot.Contexts; c != nullptr; c = c->Next)
        for (View *other = c->Views; other != nullptr; other = other->Next)
            if (other->Restore == view)
                other->Restore = view->Restore;
    Free(view, sizeof(View));
}

static int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// Position is clamped before size, so the size is cut to what remains: in a width of 640, x 600
// and width 100 give 40. A negative x becomes 0 without shortening the width. Far is never below
// Near: 0.5 and 0.2 become 0.5 and 0.5.
void ViewSetViewport(View *v, int32_t x, int32_t y, int32_t width, int32_t height, float nearZ, float farZ)
{
    const int32_t w = (int32_t)ContextWidth(v), h = (int32_t)ContextHeight(v);
    v->X = Clamp(x, 0, w);
    v->Y = Clamp(y, 0, h);
    v->Width = Clamp(width, 0, w - v->X);
    v->Height = Clamp(height, 0, h - v->Y);
    v->Near = nearZ < 0.0f ? 0.0f : nearZ > 1.0f ? 1.0f : nearZ;
    v->Far = farZ < v->Near ? v->Near : farZ > 1.0f ? 1.0f : farZ;
    // Scale and offset map the range -1 to 1 to pixels. A 640 by 480 viewport at 0, 0 gets scales
    // 320 and -240 and offsets 320 and 240, so y 1 lands on row 0 at the top.
    v->ScaleX = (float)v->Width * 0.5f;
    v->ScaleY = -(float)v->Height * 0.5f;
    v->OffsetX = (float)v->X + (float)v->Width * 0.5f;
    v->OffsetY = (float)v->Y + (float)v->Height * 0.5f;
}

void ViewSetMatrices(View *v, const bMatrix4 *projection, const bMatrix4 *world, const bMatrix4 *viewMatrix)
{
    if (projection != nullptr)
        MatrixCopy(&v->Projection, projection);
    if (world != nullptr)
        MatrixCopy(&v->World, world);
    if (viewMatrix != nullptr)
        MatrixCopy(&v->ViewMatrix, viewMatrix);
    // Combined is rebuilt on each call, even if all three are null. It holds the view matrix and
    // projection; the world matrix is not part of it.
    MatrixCopy(&v->Combined, &v->ViewMatrix);
    MatrixMultiplyInPlace(&v->Combined, &v->Projection);
}

// Points the device at a view's target, viewport and matrices.
static void ApplyView(const View *v)
{
    RenderDevice *d = gDevice.Device;
    RenderSurface *target = v->Target != nullptr ? v->Target->Surface : v->Context->BackBuffer;
    // Set before the viewport, because SetRenderTarget in Direct3D 9 puts the viewport back to the
    // whole target.
    if (target != nullptr)
        d->SetRenderTarget(0, target);
    if (v->Target != nullptr)
        d->SetDepthStencilSurface(v->Target->Depth);
    else
        d->SetDepthStencilSurface(v->Context->DepthSurface);
    // A view clamped to no area sets no viewport of its own.
    if (v->Width > 0 && v->Height > 0)
    {
        RenderViewport viewport = {(uint32_t)v->X, (uint32_t)v->Y, (uint32_t)v->Width, (uint32_t)v->Height, v->Near,
                                   v->Far};
        d->SetViewport(&viewport);
    }
    d->SetTransform(RENDER_TS_PROJECTION, (const RenderMatrix *)&v->Projection);
    d->SetTransform(RENDER_TS_VIEW, (const RenderMatrix *)&v->ViewMatrix);
    d->SetTransform(RENDER_TS_WORLD, (const RenderMatrix *)&v->World);
}

bool ViewBegin(View *view)
{
    if (gDevice.Device == nullptr || view == nullptr)
        return false;
    // Beginning the view that is already current keeps its old Restore, so a view never returns to
    // itself.
    view->Restore = gDevice.CurrentView != view ? gDevice.CurrentView : view->Restore;
    if (view->Restore != nullptr)
        gDevice.Device->EndScene();
    ApplyView(view);
    gDevice.Device->BeginScene();
    gDevice.CurrentView = view;
    return true;
}

void ViewEnd(View *view)
{
    // Only the innermost view can be ended; a call for another view changes nothing.
    if (gDevice.Device == nullptr || view == nullptr || gDevice.CurrentView != view)
        return;
    gDevice.Device->EndScene();
    gDevice.CurrentView = view->Restore;
    view->Restore = nullptr;
    // The outer view's scene was closed when this one began, so its target and matrices are set
    // again and a new scene is opened.
    if (gDevice.CurrentView != nullptr)
    {
        ApplyView(gDevice.CurrentView);
        gDevice.Device->BeginScene();
    }
}

} // namespace ZJGL

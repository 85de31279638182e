/*
 * Keeps the linked list of contexts and drives the shared device through them. A context is
 * created with defaults, opened on its window, made current for a frame and presented at the
 * frame's end. The device and its present parameters live in gDevice and are shared, so opening a
 * second context resets the device the first one made.
 */
#include "gfxlib/device/GraphicsContext.h"

#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/device/DeviceFormats.h"
#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/DeviceView.h"
#include "gfxlib/device/Profiler.h"
#include "platform/Thread.h"

#include <cstdio>
#include <cstring>

namespace ZJGL
{

Root gRoot;

static void SleepWhileLost(GraphicsContext *)
{
    PlatformSleep(1);
}

static void NothingRestored(GraphicsContext *)
{
}

// Reads the window through the pointer at the time of the failure, and posts the message so the
// window handles it later from its queue.
static void CloseWindowOnFailedReset(GraphicsContext *context)
{
    if (context->HostWindow != nullptr)
        PlatformPostMessage(*context->HostWindow, PLATFORM_MSG_CLOSE, 0, 0);
}

GraphicsContext *CreateContext(PlatformWindow *hostWindow)
{
    GraphicsContext *c = (GraphicsContext *)Alloc(sizeof(GraphicsContext), "ZJGL::GraphicsContext");
    if (c == nullptr)
        return nullptr;
    std::memset((void *)c, 0, sizeof(*c));
    c->SwapEffect = SWAP_DISCARD;
    c->ColorDepth = c->ColorDepthWorking = 32;
    c->DepthBits = 24;
    c->StencilBits = 8;
    c->BackBufferCount = 1;
    c->VSync = 1;
    c->DepthWrite = 1;
    c->FogMode = FOG_EXP;
    c->FogStart = 0.0f;
    c->FogEnd = 1.0f;
    c->FogDensity = 1.0f;
    c->FrameIndex = 1;
    c->WindowMode = WINDOW_FULL_SCREEN;
    // Matches no window mode, so the first open counts as a change of mode; UsedWindow is still
    // null then, and no window is destroyed.
    c->PreviousWindowMode = -1;
    c->HostWindow = hostWindow;
    c->DeviceType = RENDER_DEVTYPE_HAL;
    std::snprintf(c->Name, sizeof(c->Name), "ZJGL PC");
    c->Owner = &gRoot;
    c->Idle = SleepWhileLost;
    c->Restored = NothingRestored;
    c->ResetFailed = CloseWindowOnFailedReset;
    c->Next = gRoot.Contexts;
    gRoot.Contexts = c;
    return c;
}

void DestroyContext(GraphicsContext *context)
{
    if (context == nullptr)
        return;
    // Walks the links rather than the nodes, so removing the head needs no special case.
    for (GraphicsContext **link = &gRoot.Contexts; *link != nullptr; link = &(*link)->Next)
    {
        if (*link == context)
        {
            *link = context->Next;
            break;
        }
    }
    // Relies on DestroyView taking the view off this list. The views point back to the context, so
    // they go before it is freed.
    while (context->Views != nullptr)
        DestroyView(context->Views);
    if (context->BackBuffer != nullptr)
        context->BackBuffer->Release();
    if (context->DepthSurface != nullptr)
        context->DepthSurface->Release();
    // DrawStateFlush reads the current context's DepthWrite and would otherwise follow a freed
    // pointer.
    if (gDevice.CurrentContext == context)
        gDevice.CurrentContext = nullptr;
    Free(context, sizeof(GraphicsContext));
}

int ContextOpen(GraphicsContext *context, bool windowed, bool probe)
{
    PlatformWindow window = context->HostWindow != nullptr ? *context->HostWindow : nullptr;
    if (window == nullptr)
        return 0;
    // A mode already on the requested side is kept: WINDOW_PROBE_WINDOWED stays when windowed is
    // true and becomes WINDOW_FULL_SCREEN when it is false.
    if (windowed != (context->WindowMode == WINDOW_WINDOWED || context->WindowMode == WINDOW_PROBE_WINDOWED))
        context->WindowMode = windowed ? WINDOW_WINDOWED : WINDOW_FULL_SCREEN;
    // Leaving a mode for a host mode, the window the device used before goes
    // (never the one it is about to use).
    if (context->WindowMode != context->PreviousWindowMode && context->WindowMode != WINDOW_PROBE_FULL_SCREEN &&
        context->WindowMode != WINDOW_PROBE_WINDOWED && context->UsedWindow != nullptr &&
        context->UsedWindow != window)
        PlatformDestroyWindow(context->UsedWindow);
    context->PreviousWindowMode = context->WindowMode;
    context->UsedWindow = window;
    if (!ChooseContextFormats(context, window, probe, &gDevice.Present))
        return 0;
    RenderResult result =
        gDevice.Device == nullptr ? CreateLayerDevice(context, probe) : ResetLayerDevice(context);
    return RENDER_SUCCEEDED(result) ? 1 : 0;
}

RenderResult ContextPresent(GraphicsContext *context)
{
    // Comes before the present because the profiler may draw its graph into the frame about to be
    // shown.
    ProfilerFrameEnd();
    if (gDevice.Device == nullptr)
        return RENDER_ERR_INVALIDCALL;
    PlatformSleep(0);
    RenderResult result = gDevice.Device->Present();
    if (result == RENDER_ERR_DEVICELOST)
        LostDeviceLoop(context);
    // With one back buffer the index runs 1, 0, 1, 0. It advances after a failed present too, but
    // not without a device.
    context->FrameIndex = (context->FrameIndex + 1) % (context->BackBufferCount + 1);
    gDevice.FrameCounter++;
    return result;
}

void ContextMakeCurrent(GraphicsContext *context)
{
    gDevice.CurrentContext = context;
    gDevice.FrameDraws = 0;
    gDevice.FramePrimitives = 0;
    PlatformMessage message;
    while (PlatformPeekMessage(&message, true))
        PlatformDispatchMessage(&message);
}

} // namespace ZJGL

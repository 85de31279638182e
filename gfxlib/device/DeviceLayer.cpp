/*
 * Keeps the layer's single render device, from creation through loss and reset to release, in the
 * shared gDevice. DeviceLayerStart must come first, since CreateLayerDevice refuses to work
 * without the system stored there. The present parameters must be filled in before a creation,
 * while a reset chooses them again. A reset gives up the device objects of buffers, shaders and
 * contexts, then takes the surfaces and makes the objects again. LostDeviceLoop drives that path
 * after a loss and reports the outcome through the context's callbacks.
 */
#include "gfxlib/device/DeviceLayer.h"

#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/device/AdapterInfo.h"
#include "gfxlib/device/DeviceBuffers.h"
#include "gfxlib/device/DeviceFormats.h"
#include "gfxlib/device/DeviceShaders.h"
#include "gfxlib/device/GraphicsContext.h"
#include "gfxlib/device/ImmediateBatcher.h"
#include "gfxlib/device/Profiler.h"
#include "gfxlib/device/RenderMethod.h"
#include "gfxlib/device/TextureStages.h"
#include "platform/RenderEffect.h"
#include "platform/Thread.h"
#include "platform/WindowInput.h"

#include <cstring>

// The layer's effect files (gfxlib/device/effects), embedded by the build.
extern const RenderResourceEntry kZJGLDeviceEffects[];
extern const uint32_t kZJGLDeviceEffectsCount;

namespace ZJGL
{

DeviceLayer gDevice = {nullptr, nullptr, {}, 0, nullptr, nullptr, false, false, -1, -1, {nullptr, nullptr},
                       false, 0, 0, 0, 0};

// Zero alone does not describe an empty layer: 0 in SoftwareVertexProcessing means software
// processing is known to be off. Both unknown values therefore go back to -1 after the memset.
static void ClearLayer()
{
    std::memset((void *)&gDevice, 0, sizeof(gDevice));
    gDevice.SoftwareVertexProcessing = -1;
    gDevice.VideoMemory = -1;
}

bool DeviceLayerStart(RenderSystem *system)
{
    if (system == nullptr)
        return false;
    // A second start takes the first one down whole, so its objects and system reference are not
    // left behind.
    if (gDevice.System != nullptr)
        DeviceLayerStop();
    ClearLayer();
    gDevice.System = system;
    system->AddRef();
    RenderRegisterResources(kZJGLDeviceEffects, kZJGLDeviceEffectsCount);
    ForgetStateCaches();
    // Stop also cleans up a start that got only part of the way, and gives back the reference
    // taken above.
    if (!StartImmediateBatcher() || !CreateBuiltInMethods())
    {
        DeviceLayerStop();
        return false;
    }
    return true;
}

void DeviceLayerStop()
{
    ProfilerStop();
    DestroyRenderMethods();
    StopImmediateBatcher();
    DestroyLayerBuffers();
    DestroyLayerShaders();
    // Each pass destroys the head, so DestroyContext has to take it off the list for the loop to
    // end.
    while (gRoot.Contexts != nullptr)
        DestroyContext(gRoot.Contexts);
    ReleaseLayerDevice();
    for (AdapterRecord *&record : gDevice.Adapters)
    {
        Free(record, sizeof(AdapterRecord));
        record = nullptr;
    }
    if (gDevice.System != nullptr)
        gDevice.System->Release();
    // Comes last, because the steps above still read the device, the records and the system from
    // gDevice.
    ClearLayer();
}

// The layer's objects give their device objects back before a reset or the
// device's end, and take new ones after a reset.
static void ReleaseLayerObjects()
{
    ReleaseBufferDeviceObjects();
    ReleaseShaderDeviceObjects();
}

static void ReleaseContextSurfaces()
{
    // Goes through all contexts, not just the one being reset: Direct3D 9 refuses a Reset while a
    // reference to the back buffer is held.
    for (GraphicsContext *c = gRoot.Contexts; c != nullptr; c = c->Next)
    {
        if (c->BackBuffer != nullptr)
            c->BackBuffer->Release();
        if (c->DepthSurface != nullptr)
            c->DepthSurface->Release();
        c->BackBuffer = c->DepthSurface = nullptr;
    }
}

// The back buffer and the depth surface of the context, and its colour depth.
static void TakeSurfaces(GraphicsContext *context)
{
    // Both getters add a reference, which ReleaseContextSurfaces gives back. Without an automatic
    // depth buffer, DepthSurface is left as it was.
    gDevice.Device->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &context->BackBuffer);
    if (gDevice.Present.EnableAutoDepthStencil)
        gDevice.Device->GetDepthStencilSurface(&context->DepthSurface);
    context->ColorDepthWorking = ColorDepthOfFormat(gDevice.Present.BackBufferFormat);
}

// Identifies the adapter into the record of the context's window mode and,
// outside the probe, decides what the hardware runs.
static void IdentifyAndDecide(GraphicsContext *context, bool probe)
{
    AdapterRecord *record = AdapterRecordFor(context->WindowMode);
    // Without a record, after a failed identification or in a probe, the two switches below keep
    // their earlier values.
    if (record == nullptr || IdentifyAdapter(gDevice.Device, record, nullptr, 0) == nullptr || probe)
        return;
    gDevice.HardwareVertexShaders = HardwareVertexShadersUsable(record->Caps, record->Key);
    gDevice.HardwareTransform = HardwareTransformUsable(record->Caps);
}

RenderResult CreateLayerDevice(GraphicsContext *context, bool probe)
{
    if (gDevice.System == nullptr || context->HostWindow == nullptr)
        return RENDER_ERR_INVALIDCALL;
    PlatformWindow window = *context->HostWindow;
    RenderDevice *device = nullptr;
    uint32_t flags = RENDER_CREATE_MIXED_VERTEXPROCESSING;
    // CreateDevice may write to the parameters it is given, so the software try starts again from
    // this copy.
    RenderPresentParameters asked = gDevice.Present;
    RenderResult result =
        gDevice.System->CreateDevice(0, context->DeviceType, window, flags, &gDevice.Present, &device);
    if (RENDER_FAILED(result))
    {
        flags = RENDER_CREATE_SOFTWARE_VERTEXPROCESSING;
        gDevice.Present = asked;
        result = gDevice.System->CreateDevice(0, context->DeviceType, window, flags, &gDevice.Present, &device);
    }
    if (RENDER_FAILED(result))
        return result;
    gDevice.Device = device;
    context->CreationFlags = flags;
    TakeSurfaces(context);
    // Has to run before the shaders are restored below, since that step marks each one software or
    // not by HardwareVertexShaders.
    IdentifyAndDecide(context, probe);
    if (probe)
        return RENDER_OK;
    // Shaders made before there was a device get theirs now.
    RestoreShaderDeviceObjects();
    ResetStateCaches();
    return RENDER_OK;
}

// A reset with the formats chosen anew.
static RenderResult ResetWithFormats(GraphicsContext *context, PlatformWindow window)
{
    if (!ChooseContextFormats(context, window, false, &gDevice.Present))
        return RENDER_ERR_NOTAVAILABLE;
    return gDevice.Device->Reset(&gDevice.Present);
}

RenderResult ResetLayerDevice(GraphicsContext *context)
{
    if (gDevice.Device == nullptr || context->HostWindow == nullptr)
        return RENDER_ERR_INVALIDCALL;
    PlatformWindow window = *context->HostWindow;
    // Direct3D 9 fails a Reset while default-pool resources are alive, so these go first. On the
    // failure returns below they stay released.
    ReleaseLayerObjects();
    ReleaseContextSurfaces();
    RenderResult result = ResetWithFormats(context, window);
    if (RENDER_FAILED(result))
    {
        // The window goes down and comes back before the one more try.
        PlatformMinimizeEvent(window, true);
        PlatformMinimizeEvent(window, false);
        PlatformActivateEvent(window, true);
        PlatformSleep(1);
        // Only this answer means that the device will take another Reset; with any other, the
        // first failure goes back to the caller.
        if (gDevice.Device->TestCooperativeLevel() != RENDER_ERR_DEVICENOTRESET)
            return result;
        result = ResetWithFormats(context, window);
        if (RENDER_FAILED(result))
            return result;
    }
    PlatformShowCursor(false);
    TakeSurfaces(context);
    IdentifyAndDecide(context, false);
    RestoreBufferDeviceObjects();
    RestoreShaderDeviceObjects();
    RenderDevice *d = gDevice.Device;
    // A reset puts render states, lights and material back to their defaults, so the layer's own
    // are set again here.
    d->SetRenderState(RENDER_RS_LIGHTING, gDevice.Lighting ? 1 : 0);
    d->SetRenderState(RENDER_RS_AMBIENT, gDevice.Ambient);
    RenderCaps caps;
    d->GetDeviceCaps(&caps);
    // At most three lights, or fewer if the device has fewer: a limit of 8 gives 3, 2 gives 2 and
    // 0 gives none.
    const uint32_t lights = caps.MaxActiveLights < 3 ? caps.MaxActiveLights : 3;
    for (uint32_t i = 0; i < lights; i++)
        d->LightEnable(i, true);
    RenderMaterial material;
    material.Diffuse = material.Ambient = material.Specular = material.Emissive = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Power = 1.0f;
    d->SetMaterial(&material);
    return RENDER_OK;
}

void LostDeviceLoop(GraphicsContext *context)
{
    if (gDevice.Device == nullptr)
        return;
    for (;;)
    {
        // While the device is lost, each turn calls the idle callback and dispatches at most one
        // message, so the window keeps answering. A state that is neither lost nor ready for a
        // reset ends the wait with no callback.
        RenderResult state = gDevice.Device->TestCooperativeLevel();
        if (state == RENDER_ERR_DEVICELOST)
        {
            context->Idle(context);
            PlatformMessage message;
            if (PlatformPeekMessage(&message, true))
                PlatformDispatchMessage(&message);
            continue;
        }
        if (state != RENDER_ERR_DEVICENOTRESET)
            return;
        // Marks the mode as unknown, so that the next SetLayerSoftwareVertexProcessing reaches the
        // device instead of being skipped as unchanged.
        gDevice.SoftwareVertexProcessing = -1;
        if (RENDER_FAILED(ResetLayerDevice(context)))
        {
            context->ResetFailed(context);
            return;
        }
        ResetStateCaches();
        context->Restored(context);
        return;
    }
}

void ReleaseLayerDevice()
{
    if (gDevice.Device == nullptr)
        return;
    // Done while the device pointer is still set, because ReleaseShaderDeviceObjects unbinds the
    // vertex shader through it.
    ReleaseLayerObjects();
    ReleaseContextSurfaces();
    gDevice.Device->Release();
    gDevice.Device = nullptr;
    gDevice.SoftwareVertexProcessing = -1;
}

void SetLayerSoftwareVertexProcessing(bool software)
{
    // The unknown value -1 equals neither 1 nor 0, so the first call after a creation or a loss
    // goes through in both directions.
    if (gDevice.Device == nullptr || gDevice.SoftwareVertexProcessing == (software ? 1 : 0))
        return;
    gDevice.Device->SetSoftwareVertexProcessing(software);
    gDevice.SoftwareVertexProcessing = software ? 1 : 0;
}

void CountLayerDraw(uint32_t primitives)
{
    gDevice.FrameDraws++;
    gDevice.FramePrimitives += primitives;
}

} // namespace ZJGL

/*
 * Owns the render system, the device and the game window, and carries them from start-up through
 * resets to shutdown. eInitDisplay reads the capabilities and options, makes the window, fills
 * ThePresentParameters and creates the device, and only then the effects, targets and batches that
 * depend on it. eResetDevice releases the targets and the quad vertex buffer, resets with the
 * parameters as they stand, lowers the settings if that fails, and builds everything again. The
 * steps share their results through statics and global records, so their order matters.
 */
#include "render/engine/eDisplay.h"

#include "base/core/PrintChannels.h"
#include "platform/WindowInput.h"
#include "render/RenderEngineLinks.h"
#include "render/engine/RenderOptions.h"
#include "render/packs/PlatformSolid.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/QuadBatch.h"
#include "render/passes/MeshRender.h"
#include "render/views/eEffect.h"
#include "render/views/eRenderTarget.h"

#include <cstdio>
#include <cstring>

RenderCaps TheDeviceCaps;
RenderPresentParameters ThePresentParameters;
const char *const DISPLAY_OPTIONS_PACKAGE = "UI_Options.fng";

enum
{
    QUAD_BATCH_QUADS = 1000,
    RESET_RETRIES = 3,
};

static RenderSystem *sSystem;
static RenderSystem *sInjectedSystem;
static RenderDevice *sDevice;
static PlatformWindow sWindow;
static int32_t sScreenWidth = 640;
static int32_t sScreenHeight = 480;
static int32_t sAntiAliasingMaximum;
static char sFailure[256];
static PlatformRect sWindowRect;
static PlatformRect sClientRect;

// Keeps the text for eGetDisplayFailure, which returns it until the next eInitDisplay clears it.
static void SetFailure(const char *what, RenderResult result)
{
    std::snprintf(sFailure, sizeof(sFailure), "%s (result 0x%08X: %s)", what, (unsigned)result,
                  RenderLastMessage()[0] != 0 ? RenderLastMessage() : "no message from the device");
    SysPrintAlert("render device: %s\n", sFailure);
}

const char *eGetDisplayFailure()
{
    return sFailure[0] != 0 ? sFailure : nullptr;
}

// Takes over the caller's reference: a system still waiting is released when another replaces it.
// eInitDisplay moves the waiting one into use only when it has no system yet, so this has to be
// called before it.
void eUseRenderSystem(RenderSystem *system)
{
    if (sInjectedSystem != nullptr)
        sInjectedSystem->Release();
    sInjectedSystem = system;
}

RenderDevice *eGetRenderDevice()
{
    return sDevice;
}

// True while the device came from eUseRenderDevice; eShutdownDisplay then drops the pointer
// without releasing it.
static bool sDeviceGiven;

void eUseRenderDevice(RenderDevice *device, int32_t width, int32_t height)
{
    sDevice = device;
    sDeviceGiven = device != nullptr;
    // Null only removes the device; the screen size and capabilities keep their last values.
    if (device == nullptr)
        return;
    sScreenWidth = width;
    sScreenHeight = height;
    device->GetDeviceCaps(&TheDeviceCaps);
}

RenderSystem *eGetRenderSystem()
{
    return sSystem;
}

int32_t eGetScreenWidth()
{
    return sScreenWidth;
}

int32_t eGetScreenHeight()
{
    return sScreenHeight;
}

int32_t eGetAntiAliasingMaximum()
{
    return sAntiAliasingMaximum;
}

PlatformWindow eGetGameFrameWindow()
{
    return sWindow;
}

// Asks the system rather than a device, so the capabilities are known before a device exists.
void eReadDeviceCaps()
{
    if (sSystem != nullptr)
        sSystem->GetDeviceCaps(0, RENDER_DEVTYPE_HAL, &TheDeviceCaps);
}

void eDisableFixedFunctionLights()
{
    const uint32_t lights = TheDeviceCaps.MaxActiveLights;
    // Neither 0 nor 0xFFFFFFFF is a usable count; the second would send the loop through some four
    // billion calls.
    if (sDevice == nullptr || lights == 0 || lights == 0xFFFFFFFFu)
        return;
    for (uint32_t i = 0; i < lights; i++)
        sDevice->LightEnable(i, false);
}

void eUnbindTextures()
{
    if (sDevice == nullptr)
        return;
    for (uint32_t stage = 0; stage < 8; stage++)
        sDevice->SetTexture(stage, nullptr);
}

// Reads the options, the device capabilities, the adapter quirk and the window, so these must be
// current before the call. The screen size changes at once, before a device has accepted it.
void eBuildPresentParameters(int32_t width, int32_t height)
{
    RenderPresentParameters &p = ThePresentParameters;
    std::memset(&p, 0, sizeof(p));
    p.BackBufferWidth = (uint32_t)width;
    p.BackBufferHeight = (uint32_t)height;
    p.BackBufferFormat = RENDER_FMT_A8R8G8B8;
    p.BackBufferCount = 0;
    if (TheRenderOptions.FSAALevel >= 1)
    {
        p.MultiSampleType = RENDER_MULTISAMPLE_NONMASKABLE;
        p.MultiSampleQuality = (uint32_t)TheRenderOptions.FSAALevel;
    }
    else
    {
        p.MultiSampleType = RENDER_MULTISAMPLE_NONE;
        p.MultiSampleQuality = 0;
    }
    const bool discard = (TheDeviceCaps.Caps3 & RENDER_CAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) != 0 || gAdapterQuirk != 0;
    p.SwapEffect = discard ? RENDER_SWAPEFFECT_DISCARD : RENDER_SWAPEFFECT_COPY;
    p.hDeviceWindow = sWindow;
    p.Windowed = 0; // the program always runs full screen (the window backend decides what that means)
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = RENDER_FMT_D24S8;
    p.Flags = 0;
    p.FullScreen_RefreshRateInHz = 0;
    p.PresentationInterval = TheRenderOptions.VSyncOn != 0 ? RENDER_PRESENT_INTERVAL_ONE : RENDER_PRESENT_INTERVAL_IMMEDIATE;
    sScreenWidth = width;
    sScreenHeight = height;
}

// The present parameters for the stored racing resolution.
static void BuildForRacingResolution()
{
    // An index outside 0 to 5 leaves both values unwritten, so 640 x 480 stands in that case.
    int32_t width = 640, height = 480;
    GetRacingResolutionSize(TheRenderOptions.RacingResolution, &width, &height);
    eBuildPresentParameters(width, height);
}

RenderResult eCreateDevice()
{
    if (sSystem == nullptr)
        return RENDER_ERR_NOTAVAILABLE;
    // The device call gets a copy because it may write into the structure; ThePresentParameters
    // keeps what was asked for, and the second attempt starts from a fresh copy.
    RenderPresentParameters p = ThePresentParameters;
    RenderResult r = sSystem->CreateDevice(0, RENDER_DEVTYPE_HAL, sWindow,
                                           RENDER_CREATE_HARDWARE_VERTEXPROCESSING | RENDER_CREATE_PUREDEVICE, &p,
                                           &sDevice);
    if (RENDER_FAILED(r))
    {
        // Software vertex processing is the fallback when the hardware pure device is refused.
        p = ThePresentParameters;
        r = sSystem->CreateDevice(0, RENDER_DEVTYPE_HAL, sWindow, RENDER_CREATE_SOFTWARE_VERTEXPROCESSING, &p,
                                  &sDevice);
    }
    if (RENDER_FAILED(r))
    {
        sDevice = nullptr;
        return r;
    }
    // One cleared frame is presented straight away, so the window shows black while the rest
    // loads.
    sDevice->BeginScene();
    sDevice->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER | RENDER_CLEAR_STENCIL, 0, 1.0f, 0);
    sDevice->EndScene();
    sDevice->Present();
    return r;
}

// Returns 0 on success and also when a device is already there, including one given from outside.
// After a failure the system and window are kept, and a later call uses them again.
int eInitDisplay(PlatformWindowProc windowProc)
{
    sFailure[0] = 0;
    if (sDevice != nullptr)
        return 0;
    if (sSystem == nullptr)
    {
        sSystem = sInjectedSystem != nullptr ? sInjectedSystem : RenderCreateSystem(RENDER_SDK_VERSION);
        sInjectedSystem = nullptr;
    }
    if (sSystem == nullptr)
    {
        SetFailure("no render system could be made", RENDER_ERR_NOTAVAILABLE);
        return RENDER_ERR_NOTAVAILABLE;
    }
    eReadDeviceCaps();
    EnumerateResolutions(sSystem);
    LoadRenderOptions();

    // The options are loaded by now, because the window is made at the stored racing resolution.
    int32_t width = 640, height = 480;
    GetRacingResolutionSize(TheRenderOptions.RacingResolution, &width, &height);
    if (sWindow == nullptr)
        sWindow = PlatformCreateWindow("GameFrame", "QRV Halvenmoor 2", width, height, windowProc);
    if (sWindow == nullptr)
    {
        SetFailure("the window \"GameFrame\" could not be made", RENDER_ERR_NOTAVAILABLE);
        return RENDER_ERR_NOTAVAILABLE;
    }
    PlatformShowCursor(false);
    PlatformGetWindowRect(sWindow, &sWindowRect);
    PlatformGetClientRect(sWindow, &sClientRect);

    uint32_t levels = 0;
    sSystem->CheckDeviceMultiSampleType(0, RENDER_DEVTYPE_HAL, RENDER_FMT_A8R8G8B8, false,
                                        RENDER_MULTISAMPLE_NONMASKABLE, &levels);
    // Quality levels count from 0, so 4 reported levels give a maximum of 3; with 0 or 1 level
    // there is nothing above 0 and anti-aliasing stays off.
    sAntiAliasingMaximum = levels > 0 ? (int32_t)levels - 1 : 0;
    if (TheAdapterIdentifier.VendorId == 0x1002 && IsWindows9x())
        sAntiAliasingMaximum = 0;

    eBuildPresentParameters(width, height);
    RenderResult r = eCreateDevice();
    if (RENDER_FAILED(r) && TheRenderOptions.FSAALevel > 0)
    {
        TheRenderOptions.FSAALevel = 0;
        sAntiAliasingMaximum = 0;
        TheRenderOptionMaxima.Of(RO_FSAA) = 0;
        TheRenderOptions.RacingResolution = 0;
        eBuildPresentParameters(width, height);
        r = eCreateDevice();
    }
    if (RENDER_FAILED(r))
    {
        SetFailure("the render device could not be created", r);
        return r;
    }

    // The effects come first because the maxima depend on which of them validate, and the clamp
    // needs those maxima.
    eLoadEffects();
    InitRenderCaps();
    ClampRenderOptions();
    eInitMeshRender();
    eCreateTargets();
    eCreateEnvironmentCubes();
    eBuildRenderTargetTable();
    eCreatePostTargets();
    eQuadBatchCreate(QUAD_BATCH_QUADS);
    gRenderEngineLinks.OpenSystemMouse();
    return 0;
}

// A reset attempt with the present parameters as they stand.
static RenderResult ResetOnce()
{
    RenderPresentParameters p = ThePresentParameters;
    return sDevice->Reset(&p);
}

RenderResult eResetDevice()
{
    if (sDevice == nullptr)
        return RENDER_ERR_INVALIDCALL;
    ComputeRenderOptionMaxima();
    // Targets and dynamic buffers must be gone before the reset: a Direct3D 9 style device refuses
    // to reset while such resources exist.
    eEffectsOnLostDevice();
    eReleaseTargets();
    eReleasePostTargets();
    eQuadBatchReleaseVertexBuffer();

    ResetOnce(); // the first reset's answer is not trusted; the second counts
    RenderResult r = ResetOnce();
    const bool fellBack = RENDER_FAILED(r);
    if (fellBack)
    {
        // The fallback gives up anti-aliasing first and resolution second. From racing resolution
        // 3, with every attempt failing, there are two resets as asked, three retries at 3, then
        // one each at 2, 1 and 0: eight in all.
        if (TheRenderOptions.FSAALevel > 0)
            TheRenderOptions.FSAALevel = 0;
        BuildForRacingResolution();
        for (int attempt = 0; attempt < RESET_RETRIES && RENDER_FAILED(r); attempt++)
            r = ResetOnce();
        while (RENDER_FAILED(r) && TheRenderOptions.RacingResolution > 0)
        {
            TheRenderOptions.RacingResolution--;
            BuildForRacingResolution();
            r = ResetOnce();
        }
        if (RENDER_FAILED(r))
        {
            // Nothing is rebuilt on this path, so the targets and the quad vertex buffer stay
            // released.
            SetFailure("the render device could not be reset at any resolution", r);
            return r;
        }
        // Sent only when a fallback worked, since the options in memory may now differ from what
        // was chosen.
        gRenderEngineLinks.SendFrontEndMessage(DISPLAY_FALLBACK_MESSAGE, DISPLAY_OPTIONS_PACKAGE);
    }
    eCreateTargets();
    eCreateEnvironmentCubes();
    eBuildRenderTargetTable();
    eFillEnvironmentCubeMap();
    eCreatePostTargets();
    eQuadBatchCreateVertexBuffer();
    // A reset returns the device's states to their defaults, so the frame's own are set again.
    eSetFrameDefaultStates();
    eEffectsOnResetDevice();
    return r;
}

// Resources are released before the device, and the device before the system. The window is left
// alone, so eInitDisplay can use it again.
void eShutdownDisplay()
{
    eShutdownMeshRender();
    eReleasePostTargets();
    eReleaseTargets();
    eReleaseLookupTextures();
    eReleaseEffects();
    eQuadBatchRelease();
    eReleaseAllPlatformTextures();
    eReleaseAllPlatformSolids();
    if (sDevice != nullptr && !sDeviceGiven)
    {
        eUnbindTextures();
        sDevice->Release();
    }
    sDevice = nullptr;
    sDeviceGiven = false;
    if (sSystem != nullptr)
    {
        sSystem->Release();
        sSystem = nullptr;
    }
    // Without this, InitRenderCaps would do nothing for the next device.
    ResetRenderCaps();
}

void eDestroyGameFrameWindow()
{
    eShutdownDisplay();
    // The static is cleared before the window is destroyed, so eGetGameFrameWindow returns null to
    // code that runs meanwhile.
    PlatformWindow window = sWindow;
    sWindow = nullptr;
    PlatformDestroyWindow(window);
}

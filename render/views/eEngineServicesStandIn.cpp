// STAND-IN: see the header.
#include "render/views/eEngineServicesStandIn.h"

#include "base/FrameMalloc.h"
#include "base/MemoryPool.h"
#include "base/bAngle.h"
#include "platform/RenderDevice.h"
#include "render/engine/RenderOptions.h"
#include "render/views/eEffect.h"
#include "render/views/eRenderTarget.h"

#include <cmath>
#include <cstring>

// Keeps the device, screen size, present parameters and platform textures in file statics that
// callers reach through plain functions. A device reset needs both the device and the present
// parameters to be set first; it releases targets and effects, resets, then rebuilds them. The
// filter getters turn the texture filtering option into device filter values, and the adapter's
// vendor id can hold them below anisotropic.
static RenderDevice *sDevice;
static int sScreenWidth = 640;
static int sScreenHeight = 480;

enum
{
    MAX_PLATFORM_TEXTURES = 256,
};

// A null Texture marks a free entry. The table holds bare pointers and takes no reference on
// either object.
static struct
{
    const TextureInfo *Texture;
    RenderBaseTexture *Platform;
} sPlatformTextures[MAX_PLATFORM_TEXTURES];

RenderDevice *eGetDevice() { return sDevice; }
void eSetDevice(RenderDevice *device) { sDevice = device; }
int eGetScreenWidth() { return sScreenWidth; }
int eGetScreenHeight() { return sScreenHeight; }

void eSetScreenSize(int width, int height)
{
    sScreenWidth = width;
    sScreenHeight = height;
}

static bool sApplyFlag;
static RenderPresentParameters sPresentParameters;
static bool sHasPresentParameters;

bool eIsApplyFlagSet() { return sApplyFlag; }
void eSetApplyFlag(bool on) { sApplyFlag = on; }

void eSetPresentParameters(const RenderPresentParameters &parameters)
{
    sPresentParameters = parameters;
    sHasPresentParameters = true;
}

// Everything of the default pool goes before the reset and comes back after it.
int eResetDevice()
{
    if (sDevice == nullptr || !sHasPresentParameters) return RENDER_ERR_INVALIDCALL;
    eReleasePostTargets();
    eReleaseTargets();
    eEffectsOnLostDevice();
    // Reset may write to the structure it is given, such as the real size for a zero width or
    // height, so it gets a copy and the stored parameters stay as set.
    RenderPresentParameters parameters = sPresentParameters;
    const RenderResult result = sDevice->Reset(&parameters);
    eEffectsOnResetDevice();
    if (result == RENDER_OK)
    {
        sScreenWidth = (int)parameters.BackBufferWidth;
        sScreenHeight = (int)parameters.BackBufferHeight;
    }
    eCreateTargets();
    eCreateEnvironmentCubes();
    eBuildRenderTargetTable();
    eFillEnvironmentCubeMap();
    eCreatePostTargets();
    return (int)result;
}

void eResetFrameMemory()
{
    enum
    {
        FRAME_MEMORY_SIZE = 409600,
    };
    static char *sBuffers[2];
    static int sCurrent;
    for (char *&buffer : sBuffers)
        if (buffer == nullptr) buffer = (char *)bMalloc(FRAME_MEMORY_SIZE, 0);
    // Flips between 0 and 1, so the previous frame's buffer keeps its contents for one more frame.
    sCurrent ^= 1;
    if (sBuffers[sCurrent] != nullptr) FrameMallocReset(sBuffers[sCurrent], FRAME_MEMORY_SIZE);
}

void eUpdateAnimatedTextures() {}

uint32_t eGetAdapterVendor()
{
    RenderSystem *system = nullptr;
    if (sDevice == nullptr || sDevice->GetDirect3D(&system) != RENDER_OK || system == nullptr)
        return 0;
    RenderAdapterIdentifier id = {};
    system->GetAdapterIdentifier(0, 0, &id);
    // GetDirect3D added a reference, which must be given back here.
    system->Release();
    return id.VendorId;
}

bool eHasAdapterQuirk() { return eGetAdapterVendor() == 0x102B; }

int eGetMinTextureFilter()
{
    const int f = TheRenderOptions.TextureFiltering;
    if (f == 2 && eHasAdapterQuirk()) return 2;
    // Options 0, 1 and 2 become 1, 2 and 3; other values pass through unchanged.
    return f >= 0 && f <= 2 ? f + 1 : f;
}

int eGetMagTextureFilter()
{
    const int f = TheRenderOptions.TextureFiltering;
    if (f != 2) return f >= 0 && f <= 1 ? f + 1 : f;
    RenderCaps caps = {};
    if (sDevice != nullptr) sDevice->GetDeviceCaps(&caps);
    // Without a device the caps stay zero, so option 2 gives 2 here.
    return (caps.TextureFilterCaps & RENDER_PTFILTERCAPS_MAGFANISOTROPIC) != 0 && !eHasAdapterQuirk() ? 3 : 2;
}

RenderBaseTexture *eGetPlatformTexture(const TextureInfo *texture)
{
    // Free entries hold a null Texture, so a null key would match one of them.
    if (texture == nullptr) return nullptr;
    for (const auto &e : sPlatformTextures)
        if (e.Texture == texture) return e.Platform;
    return nullptr;
}

void eSetPlatformTexture(const TextureInfo *texture, RenderBaseTexture *platform)
{
    // Updating a known texture in place keeps it to one entry; a null platform frees that entry
    // for reuse.
    for (auto &e : sPlatformTextures)
        if (e.Texture == texture)
        {
            e.Platform = platform;
            if (platform == nullptr) e.Texture = nullptr;
            return;
        }
    if (platform == nullptr) return;
    for (auto &e : sPlatformTextures)
        if (e.Texture == nullptr)
        {
            e.Texture = texture;
            e.Platform = platform;
            return;
        }
}

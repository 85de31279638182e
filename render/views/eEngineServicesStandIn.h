#pragma once
// STAND-IN: the engine layer's device and screen records, platform view records, matrix builders,
// screen poly and platform textures replace these; each is the least body the views, effects and
// passes need until then.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

class RenderDevice;
class RenderBaseTexture;
struct TextureInfo;

// The device the renderer draws with (null before the display exists) and the screen size.
RenderDevice *eGetDevice();
void eSetDevice(RenderDevice *device);
int eGetScreenWidth();
int eGetScreenHeight();
void eSetScreenSize(int width, int height);

// The options screens' apply flag; the device reset with the renderer's release and re-creation of its
// device objects around it (returns the reset's result).
bool eIsApplyFlagSet();
void eSetApplyFlag(bool on);
int eResetDevice();
// The present parameters the device was made with (kept for resets).
struct RenderPresentParameters;
void eSetPresentParameters(const RenderPresentParameters &parameters);

// Swaps the two frame scratch buffers and starts the frame's arena on the other one.
void eResetFrameMemory();
// Steps the animated textures (their frames follow the 60 Hz ticks).
void eUpdateAnimatedTextures();

// The adapter's vendor id and the quirk flag of vendor 0x102B.
uint32_t eGetAdapterVendor();
bool eHasAdapterQuirk();

// The effects' minification and magnification filter values from "g_TextureFiltering".
int eGetMinTextureFilter();
int eGetMagTextureFilter();

// The backend's record of a view: its matrices and six frustum planes {a, b, c, d}.
struct ePlatformView
{
    bMatrix4 ViewMatrix;
    bMatrix4 ProjectionMatrix;
    bMatrix4 ViewProjectionMatrix;
    bVector4 Planes[6];
};
static_assert(sizeof(ePlatformView) == 288, "platform view record");

ePlatformView *eGetPlatformView(int index);

// Row-vector matrix builders: a view matrix looking from eye to target; out = in x R about X or Y.
void eCreateLookAtMatrix(bMatrix4 *out, const bVector3 &eye, const bVector3 &target, const bVector3 &up);
void eRotateX(bMatrix4 *out, const bMatrix4 &in, int angle);
void eRotateY(bMatrix4 *out, const bMatrix4 &in, int angle);
// The axis-aligned box that bounds the box transformed by the matrix.
void eTransformBox(const bMatrix4 &matrix, bVector3 *min, bVector3 *max);

// The screen quad of the front end and the overlays (116 bytes).
struct ePoly
{
    float Corners[4][4];   // x, y, z, unused
    float UVs[4][2];
    uint8_t Colours[4][4]; // red, green, blue, alpha
    uint8_t Flags;         // bit 1: the corners' z with depth test and writes
    char Kind;             // 'a' projected coordinates, 'r' and 's' masked polygons
    uint8_t Pad[2];

    ePoly();
};
static_assert(sizeof(ePoly) == 116, "screen poly record");

// The texture scroll of a time: 0 in mode 0; else f = trunc(time / step) x rate in mode 2, time x
// rate otherwise, and the result f - trunc(f).
float eScrollFraction(float time, float rate, int mode, float step);

// The device texture of a texture record; null while it has none.
RenderBaseTexture *eGetPlatformTexture(const TextureInfo *texture);
void eSetPlatformTexture(const TextureInfo *texture, RenderBaseTexture *platform);

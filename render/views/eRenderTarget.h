#pragma once
// The render targets: a fixed table of ten entries that the views draw into
// (the back buffer, the road reflection, the mirror and the six faces of the
// dynamic environment cube), the environment cubes the car effect reads, and
// the screen copies, glow and half-size targets of the post-processing. What
// exists follows the render options; a surface that cannot be made switches
// its option off and lowers its maximum to 0.
#include <cstdint>

class RenderSurface;
class RenderTexture;
class RenderCubeTexture;
class RenderVertexBuffer;
class RenderIndexBuffer;
struct TextureInfo;

enum
{
    NUM_RENDER_TARGETS = 10,
    TARGET_BACK_BUFFER = 0,
    TARGET_ROAD_REFLECTION = 1,
    TARGET_SCREEN = 2,
    TARGET_MIRROR = 3,
    TARGET_CUBE_FIRST = 4,
    REFLECTION_WIDTH = 320,
    REFLECTION_HEIGHT = 240,
    MIRROR_SIZE = 256,
    STATIC_CUBE_EDGE = 256,
    DYNAMIC_CUBE_EDGE = 128,
    SCREEN_GRID_VERTICES = 100,
    SCREEN_GRID_INDICES = 486,
};

// How eSetRenderTarget clears: 0 not at all, 2 transparent black, others opaque black.
enum
{
    TARGET_NO_CLEAR = 0,
    TARGET_CLEAR = 1,
    TARGET_CLEAR_TRANSPARENT = 2,
};

struct eRenderTarget
{
    int32_t Entry;
    int32_t View;
    RenderSurface *Color;
    RenderSurface *Depth;       // may be none
    int32_t InUse;
    int32_t Width;
    int32_t Height;
};

eRenderTarget *eGetRenderTarget(int entry);
// The entry made current last (null before any).
eRenderTarget *eGetCurrentRenderTarget();
int eGetCurrentRenderTargetEntry();

void eCreateTargets();
void eCreateEnvironmentCubes();
void eBuildRenderTargetTable();
void eCreatePostTargets();
void eReleaseTargets();
void eReleasePostTargets();
// The managed lookup textures made once a run (the screen grid's indices, the
// gain and ramp maps); released at shutdown only.
void eReleaseLookupTextures();
// Copies the six face textures "XPOS" .. "ZNEG" into the static cube; a face of
// another size or format than the cube's is skipped with a message.
void eFillEnvironmentCubeMap();
// Draws what is queued, then makes an entry current (target, depth surface,
// viewport) with the given clearing.
void eSetRenderTarget(int entry, int clearMode);
// Makes the back buffer with the device's depth surface the current target and
// clears colour (to transparent black), depth and stencil: what a frame starts from.
void eClearBackBuffer();
// Looks up the mirror frame textures "RVM", "RVM_MASK" and "WHITE16X16_NOALPHA".
void eFindMirrorTextures();

RenderTexture *eGetRoadReflectionTexture(int index);
RenderSurface *eGetRoadReflectionSurface(int index);
RenderTexture *eGetMirrorTexture();
RenderCubeTexture *eGetStaticCube();
RenderCubeTexture *eGetDynamicCube();
// The back buffer that the post-processing and screenshots copy from, and the device's depth surface.
RenderSurface *eGetBackBufferCopySource();
RenderSurface *eGetDeviceDepthSurface();
RenderTexture *eGetScreenCopyTexture(int index);
RenderSurface *eGetScreenCopySurface(int index);
RenderTexture *eGetGlowTexture();
RenderSurface *eGetGlowSurface();
RenderSurface *eGetGlowMultisampleSurface();
RenderTexture *eGetHalfTexture(int index);
RenderSurface *eGetHalfSurface(int index);
RenderVertexBuffer *eGetScreenGridVertices();
RenderIndexBuffer *eGetScreenGridIndices();
RenderTexture *eGetGainMap();
RenderTexture *eGetRampMap();
// The mirror frame textures (0 "RVM", 1 "RVM_MASK", 2 "WHITE16X16_NOALPHA"); null when not loaded.
TextureInfo *eGetMirrorFrameTexture(int index);

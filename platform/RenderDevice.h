#pragma once
// The render device: the drawing interface the renderer calls in place of
// Direct3D 9. Its calls, arguments, result codes and object lifetimes follow
// Direct3D 9 (docs/RENDER-DEVICE.md maps each call), so the renderer is
// written as for that interface:
// - matrices are used with row vectors (p' = p M, translation in row 3);
// - clip-space depth runs from 0 to 1;
// - targets, textures and locked bits have their origin at the top left,
//   rows from the top;
// - pixel centres lie on whole screen coordinates, so a quad that covers a
//   target exactly samples texel centres when its texture coordinates are
//   moved by half a texel;
// - RENDER_CULL_CW drops triangles that run clockwise on the screen.
//
// Three backends take the calls: OpenGL 3.3 through an SDL2 window (the
// default), a recording backend that logs every call as text and can fail on
// request (platform/RenderRecord.h), and a null backend that drops every call
// (for measuring all but the drawing). The environment variable
// VX_RENDER_DEVICE ("gl", "record" or "none") picks one.
//
// Objects are reference-counted: a create call or a Get call that returns an
// object adds one reference, Release removes one and frees the object at 0.
// A surface of a texture (GetSurfaceLevel, GetCubeMapSurface) shares its
// texture's count, so the surface holds its texture alive. The device holds a
// reference to every object bound to it (textures, streams, indices, targets,
// declaration) until it is unbound. Reset refuses (RENDER_ERR_INVALIDCALL)
// while any object of the default pool lives or the back buffer or the
// automatic depth surface is referenced, as Direct3D 9 does.

#include "platform/RenderTypes.h"
#include "platform/Window.h"

#include <cstddef>
#include <cstdint>

class RenderDevice;
class RenderSystem;
class RenderBackend;
struct RenderDeviceState;
struct RenderProgram;

// The part every device object shares. The fields are the device's
// bookkeeping, read by its backends; callers use the methods.
class RenderResource
{
public:
    uint32_t AddRef();
    // Removes one reference; returns the count left. At 0 the object is freed.
    uint32_t Release();
    RenderDevice *GetDevice() const { return Device; }
    uint32_t GetType() const { return Type; }

    RenderDevice *Device = nullptr;
    uint32_t Type = 0;             // RENDER_RTYPE_*
    uint32_t Pool = 0;             // RENDER_POOL_*
    uint32_t Usage = 0;            // RENDER_USAGE_*
    uint32_t Format = 0;           // RENDER_FMT_*
    uint32_t RefCount = 0;     // the callers' references (they also hold the device)
    uint32_t BindCount = 0;        // the device's bindings
    uint32_t Serial = 0;           // creation number: names the object in logs
    RenderResource *Container = nullptr; // the texture a level surface belongs to
    void *Backend = nullptr;             // the backend's object
    RenderResource *LiveNext = nullptr;  // the device's list of live objects
    RenderResource *LivePrev = nullptr;

    virtual ~RenderResource();
};

// A two-dimensional image: a level or face of a texture, a render target, a
// depth-stencil surface or the back buffer.
class RenderSurface : public RenderResource
{
public:
    RenderResult GetDesc(RenderSurfaceDesc *out);
    // Locks a rectangle (the whole surface when null). Textures of the managed
    // and system pools, dynamic textures and lockable render targets lock;
    // other surfaces refuse. A lockable target's bits are read back from the
    // device first.
    RenderResult LockRect(RenderLockedRect *out, const RenderRect *rect, uint32_t flags);
    RenderResult UnlockRect();

    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t MultiSampleType = 0;
    uint32_t MultiSampleQuality = 0;
    uint32_t Face = 0;       // cube face of a texture surface
    uint32_t Level = 0;      // mip level of a texture surface
    bool Lockable = false;
    bool Implicit = false;       // the back buffer or the automatic depth surface
    uint8_t *Memory = nullptr;     // the kept copy of a managed or system texture level
    uint8_t *LockMemory = nullptr; // the bits handed out by a lock of a target
    uint32_t Pitch = 0;
    bool Locked = false;
    uint32_t LockFlags = 0;
    RenderRect LockArea = {};
};

class RenderBaseTexture : public RenderResource
{
public:
    uint32_t GetLevelCount() const { return Levels; }
    RenderResult GetLevelDesc(uint32_t level, RenderSurfaceDesc *out);

    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Levels = 0;
    uint32_t FaceCount = 0;        // 1 or 6
    RenderSurface *Surfaces = nullptr;   // Levels surfaces per face, face after face

    RenderSurface *SurfaceAt(uint32_t face, uint32_t level) const;
};

class RenderTexture : public RenderBaseTexture
{
public:
    RenderResult GetSurfaceLevel(uint32_t level, RenderSurface **out);
    RenderResult LockRect(uint32_t level, RenderLockedRect *out, const RenderRect *rect, uint32_t flags);
    RenderResult UnlockRect(uint32_t level);
};

class RenderCubeTexture : public RenderBaseTexture
{
public:
    RenderResult GetCubeMapSurface(uint32_t face, uint32_t level, RenderSurface **out);
    RenderResult LockRect(uint32_t face, uint32_t level, RenderLockedRect *out, const RenderRect *rect,
                          uint32_t flags);
    RenderResult UnlockRect(uint32_t face, uint32_t level);
};

// Vertex and index buffers. Lock hands out the kept copy; Unlock sends the
// locked range to the device. RENDER_LOCK_DISCARD starts a fresh buffer: the
// device never draws the old contents after it.
class RenderBuffer : public RenderResource
{
public:
    RenderResult Lock(uint32_t offset, uint32_t size, void **out, uint32_t flags);
    RenderResult Unlock();
    RenderResult GetDesc(RenderBufferDesc *out);

    uint32_t Size = 0;
    uint32_t FVF = 0;
    uint8_t *Memory = nullptr;
    bool Locked = false;
    uint32_t LockOffset = 0;
    uint32_t LockSize = 0;
    uint32_t LockFlags = 0;
    uint32_t MaxIndex = 0; // index buffers: the largest index held (checked before draws)
};

class RenderVertexBuffer : public RenderBuffer
{
};

class RenderIndexBuffer : public RenderBuffer
{
};

class RenderVertexDeclaration : public RenderResource
{
public:
    // Copies the elements (with the end element) into out when given; count
    // receives their number.
    RenderResult GetDeclaration(RenderVertexElement *out, uint32_t *count);

    RenderVertexElement Elements[RENDER_MAX_DECL_ELEMENTS + 1] = {};
    uint32_t Count = 0;       // elements before the end element
    uint32_t Strides[RENDER_MAX_STREAMS] = {}; // bytes each stream's elements reach
};

// A vertex program made from a token stream (CreateVertexShader): the
// program of an effect file that the tokens name, drawn with the shader
// constants of the device.
class RenderVertexShader : public RenderResource
{
public:
    RenderProgram *Program = nullptr;
    char Resource[64] = {};   // the effect file the tokens name
};

class RenderDevice
{
public:
    uint32_t AddRef();
    uint32_t Release();

    RenderResult TestCooperativeLevel();
    RenderResult Reset(RenderPresentParameters *parameters);
    // Shows the back buffer (always whole, in the device window).
    RenderResult Present();
    RenderResult GetDeviceCaps(RenderCaps *out);
    RenderResult GetDirect3D(RenderSystem **out);
    RenderResult GetCreationParameters(RenderCreationParameters *out);
    // Vertex processing on the processor for the draws that follow (a device
    // created with mixed processing switches; the backends draw the same).
    RenderResult SetSoftwareVertexProcessing(bool software);
    bool GetSoftwareVertexProcessing();

    RenderResult BeginScene();
    RenderResult EndScene();
    // Clears the current viewport (or the given rectangles inside it) of the
    // current target and depth-stencil surface.
    RenderResult Clear(uint32_t count, const RenderRect *rects, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil);
    // Clears the current viewport of the current target in the colour
    // channels of a RENDER_COLORWRITEENABLE_* mask only, the others kept: what
    // a quad over the viewport in that colour, drawn with that write mask and
    // without blending, leaves, without shading each pixel.
    RenderResult ClearMasked(uint32_t writeMask, uint32_t color);

    RenderResult GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, RenderSurface **out);
    RenderResult GetDepthStencilSurface(RenderSurface **out);
    RenderResult GetRenderTarget(uint32_t index, RenderSurface **out);
    // Makes a surface render target 0 and sets the viewport to all of it.
    RenderResult SetRenderTarget(uint32_t index, RenderSurface *surface);
    RenderResult SetDepthStencilSurface(RenderSurface *surface);
    RenderResult SetViewport(const RenderViewport *viewport);
    RenderResult GetViewport(RenderViewport *out);
    // Copies a rectangle of one surface into a rectangle of another, scaling
    // with the filter; null rectangles mean the whole surface.
    RenderResult StretchRect(RenderSurface *source, const RenderRect *sourceRect, RenderSurface *dest,
                             const RenderRect *destRect, uint32_t filter);

    RenderResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                               uint32_t pool, RenderTexture **out);
    RenderResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                   RenderCubeTexture **out);
    RenderResult CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                    uint32_t quality, bool lockable, RenderSurface **out);
    RenderResult CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                           uint32_t quality, bool discard, RenderSurface **out);
    RenderResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                    RenderVertexBuffer **out);
    RenderResult CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                   RenderIndexBuffer **out);
    RenderResult CreateVertexDeclaration(const RenderVertexElement *elements, RenderVertexDeclaration **out);
    // A vertex shader from a token stream of count tokens: a version token
    // (0xFFFEmmnn), a comment token (0xFFFE | length << 16) whose first word
    // is "VXFX" followed by the name of an effect file among the program's
    // resources (RenderEffect.h), and the end token 0x0000FFFF. The program
    // of the effect's first pass draws while the shader is set. Refused
    // (RENDER_ERR_INVALIDCALL and a message) when the tokens do not have that
    // shape or the effect does not build.
    RenderResult CreateVertexShader(const uint32_t *tokens, uint32_t count, RenderVertexShader **out);

    RenderResult SetRenderState(uint32_t state, uint32_t value);
    RenderResult GetRenderState(uint32_t state, uint32_t *out);
    RenderResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    RenderResult GetSamplerState(uint32_t sampler, uint32_t type, uint32_t *out);
    RenderResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    RenderResult GetTextureStageState(uint32_t stage, uint32_t type, uint32_t *out);
    RenderResult SetTexture(uint32_t stage, RenderBaseTexture *texture);
    RenderResult GetTexture(uint32_t stage, RenderBaseTexture **out);
    RenderResult SetTransform(uint32_t state, const RenderMatrix *matrix);
    RenderResult GetTransform(uint32_t state, RenderMatrix *out);
    RenderResult SetLight(uint32_t index, const RenderLight *light);
    RenderResult LightEnable(uint32_t index, bool enable);
    RenderResult SetMaterial(const RenderMaterial *material);

    RenderResult SetVertexDeclaration(RenderVertexDeclaration *declaration);
    RenderResult SetStreamSource(uint32_t stream, RenderVertexBuffer *buffer, uint32_t offset, uint32_t stride);
    RenderResult SetIndices(RenderIndexBuffer *buffer);
    // The vertex shader of the draws that follow; null: the fixed-function program.
    RenderResult SetVertexShader(RenderVertexShader *shader);
    // Float4 constants of vertex programs (RENDER_MAX_VS_CONSTANTS registers,
    // read as "uniform vec4 vx_VertexConstants[N]") and of fragment programs
    // (RENDER_MAX_PS_CONSTANTS, "vx_PixelConstants[N]"). Registers beyond
    // the device's are refused and nothing is set.
    RenderResult SetVertexShaderConstantF(uint32_t start, const float *values, uint32_t count);
    RenderResult GetVertexShaderConstantF(uint32_t start, float *out, uint32_t count);
    RenderResult SetPixelShaderConstantF(uint32_t start, const float *values, uint32_t count);
    RenderResult GetPixelShaderConstantF(uint32_t start, float *out, uint32_t count);

    RenderResult DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
    RenderResult DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t startIndex, uint32_t primitiveCount);
    // Draws from caller memory; afterwards stream 0 (and for the indexed form
    // the index buffer) is unbound, as in Direct3D.
    RenderResult DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void *vertices, uint32_t stride);
    RenderResult DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                        uint32_t primitiveCount, const void *indices, uint32_t indexFormat,
                                        const void *vertices, uint32_t stride);

    // Used by the effects (platform/RenderEffect.h): the program of the pass
    // being drawn (null: the fixed-function program) and its values.
    RenderBackend *GetBackend() const { return Backend; }
    void SetProgram(RenderProgram *program);
    RenderDeviceState *GetState() const { return State; }
    // Counts an object that must be released before a reset (an effect that
    // was not told the device is lost counts as one).
    void AddResetBlocker(int delta);

    // Owned by RenderSystem::CreateDevice.
    RenderSystem *System = nullptr;
    RenderBackend *Backend = nullptr;
    RenderDeviceState *State = nullptr;
};

// The adapter and the factory of devices (Direct3D's own object).
class RenderSystem
{
public:
    uint32_t AddRef();
    uint32_t Release();

    uint32_t GetAdapterCount();
    RenderResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, RenderAdapterIdentifier *out);
    uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format);
    RenderResult EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, RenderDisplayMode *out);
    RenderResult GetAdapterDisplayMode(uint32_t adapter, RenderDisplayMode *out);
    RenderResult GetDeviceCaps(uint32_t adapter, uint32_t deviceType, RenderCaps *out);
    RenderResult CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t usage,
                                   uint32_t resourceType, uint32_t format);
    // Whether a device can show back buffers of one format on a display of
    // another (full screen or in a window).
    RenderResult CheckDeviceType(uint32_t adapter, uint32_t deviceType, uint32_t displayFormat,
                                 uint32_t backBufferFormat, bool windowed);
    // Whether a depth format can be used with a target format on a display format.
    RenderResult CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                                        uint32_t targetFormat, uint32_t depthFormat);
    // The adapter's video memory in bytes; 0 when the backend cannot tell.
    uint32_t GetTotalVideoMemory();
    // qualityLevels receives the number of quality levels (0 when the type is
    // refused).
    RenderResult CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t format, bool windowed,
                                            uint32_t type, uint32_t *qualityLevels);
    // Creates the device on the window; the present parameters come back with
    // the sizes and formats the device chose.
    RenderResult CreateDevice(uint32_t adapter, uint32_t deviceType, PlatformWindow window, uint32_t behaviourFlags,
                              RenderPresentParameters *parameters, RenderDevice **out);

    uint32_t RefCount = 0;
    RenderBackend *Backend = nullptr;
};

enum RenderBackendKind
{
    RENDER_BACKEND_GL = 0,
    RENDER_BACKEND_RECORD = 1,
    RENDER_BACKEND_NULL = 2,
};

// Creates the render system of the backend VX_RENDER_DEVICE names ("gl", the
// default, "record" or "none"); null for an SDK version other than
// RENDER_SDK_VERSION or an unknown backend name (with a message).
RenderSystem *RenderCreateSystem(uint32_t sdkVersion);
// Creates the render system of a given backend.
RenderSystem *RenderCreateSystemOf(RenderBackendKind kind);
// The backend VX_RENDER_DEVICE asks for; false (with a message) when it
// names none.
bool RenderBackendFromEnvironment(RenderBackendKind *out);

// Messages of the device layer (refused formats, failed contexts, shader
// errors) go to this hook; the default writes them to standard error.
typedef void (*RenderMessageHook)(const char *text);
void RenderSetMessageHook(RenderMessageHook hook);
void RenderMessage(const char *format, ...);
// The text of the last message (for tests).
const char *RenderLastMessage();

// Bytes per pixel of a surface format; 0 for a format the device refuses.
uint32_t RenderFormatBytes(uint32_t format);
// The name of a format ("A8R8G8B8"), "?" for an unknown one.
const char *RenderFormatName(uint32_t format);

// The declaration of a flexible vertex format: position (XYZ), normal,
// diffuse, specular and up to eight two-float texture coordinates, then the
// end element; out holds RENDER_MAX_FVF_DECL_SIZE elements. Refused for
// other bits.
RenderResult D3DXDeclaratorFromFVF(uint32_t fvf, RenderVertexElement *out);

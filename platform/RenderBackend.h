#pragma once
// The interface between the render device (platform/RenderDevice.h) and the
// backends that draw: the device checks every call, keeps the state and the
// objects' kept copies, and hands the backend only calls that are valid. Used
// inside platform/ only.

#include "platform/RenderDevice.h"

#include <cstddef>
#include <cstdint>

// Everything the device was told, read by the backend when it draws.
struct RenderDeviceState
{
    uint32_t RenderStates[RENDER_RS_COUNT];
    uint32_t SamplerStates[RENDER_MAX_SAMPLERS][RENDER_SAMP_COUNT];
    uint32_t StageStates[RENDER_MAX_STAGES][RENDER_TSS_COUNT];
    RenderBaseTexture *Textures[RENDER_MAX_SAMPLERS];
    RenderMatrix World;
    RenderMatrix View;
    RenderMatrix Projection;
    RenderMatrix TextureTransforms[RENDER_MAX_STAGES];
    RenderLight Lights[RENDER_MAX_LIGHTS];
    bool LightEnabled[RENDER_MAX_LIGHTS];
    RenderMaterial Material;
    RenderViewport Viewport;
    RenderSurface *RenderTarget;
    RenderSurface *DepthStencil;
    RenderVertexDeclaration *Declaration;
    RenderVertexBuffer *Streams[RENDER_MAX_STREAMS];
    uint32_t StreamOffsets[RENDER_MAX_STREAMS];
    uint32_t StreamStrides[RENDER_MAX_STREAMS];
    RenderIndexBuffer *Indices;
    RenderProgram *Program;          // null: the fixed-function program
    RenderVertexShader *VertexShader;
    float VertexConstants[RENDER_MAX_VS_CONSTANTS][4];
    float PixelConstants[RENDER_MAX_PS_CONSTANTS][4];
    bool SoftwareVertexProcessing;
    uint32_t BehaviorFlags;          // of CreateDevice
    PlatformWindow FocusWindow;
    RenderPresentParameters Present;
    RenderSurface *BackBuffer;       // implicit surfaces of the device
    RenderSurface *AutoDepthStencil;
    bool InScene;
    uint32_t RefCount;
    uint32_t NextSerial;
    uint32_t Frame;                  // presents so far
    int ResetBlockers;               // effects holding device state
    RenderResource *Live;            // every live object
};

// One draw, checked against the bound buffers.
struct RenderDrawCall
{
    uint32_t PrimitiveType;
    uint32_t PrimitiveCount;
    uint32_t VertexCount;      // vertices (non-indexed) or indices (indexed) the primitives use
    bool Indexed;
    uint32_t StartVertex;      // non-indexed draws
    int32_t BaseVertex;        // indexed draws
    uint32_t MinIndex;
    uint32_t NumVertices;
    uint32_t StartIndex;
    const void *UserVertices;  // the vertices of an UP draw (stream 0), else null
    uint32_t UserStride;
    const void *UserIndices;   // the indices of an indexed UP draw, else null
    uint32_t UserIndexFormat;
};

// Kinds of state notification.
enum RenderStateKind
{
    RENDER_STATE_RENDER = 0,
    RENDER_STATE_SAMPLER = 1,
    RENDER_STATE_STAGE = 2,
};

// Types of program values.
enum RenderUniformType
{
    RENDER_UNIFORM_FLOAT = 0,   // Columns floats per element
    RENDER_UNIFORM_INT = 1,     // Columns ints per element
    RENDER_UNIFORM_MATRIX = 2,  // 16 floats per element, row-major
};

struct RenderUniformValue
{
    uint32_t Type;       // RENDER_UNIFORM_*
    uint32_t Columns;    // 1..4 for floats and ints
    uint32_t Elements;   // array length (1 for a single value)
    const void *Data;
};

class RenderBackend
{
public:
    virtual ~RenderBackend() {}
    virtual const char *Name() const = 0;

    // The adapter, answered before a device exists.
    virtual void GetAdapterIdentifier(uint32_t flags, RenderAdapterIdentifier *out) = 0;
    virtual void GetCaps(RenderCaps *out) = 0;
    virtual uint32_t GetModeCount(uint32_t format) = 0;
    virtual bool GetMode(uint32_t format, uint32_t index, RenderDisplayMode *out) = 0;
    // Quality levels of a multisample type for a format (0: refused).
    virtual uint32_t GetMultiSampleQualityLevels(uint32_t format, uint32_t type) = 0;
    // Format questions of CheckDeviceFormat, CheckDeviceType and
    // CheckDepthStencilMatch, and the video memory (0: not known).
    virtual bool SupportsFormat(uint32_t usage, uint32_t resourceType, uint32_t format) = 0;
    virtual bool SupportsDisplayFormats(uint32_t displayFormat, uint32_t backBufferFormat, bool windowed) = 0;
    virtual bool DepthMatches(uint32_t targetFormat, uint32_t depthFormat) = 0;
    virtual uint32_t GetTotalVideoMemory() = 0;

    // The device. CreateDevice makes the back buffer and the automatic depth
    // surface of the state's present parameters (their objects exist; the
    // backend fills their Backend fields).
    virtual RenderResult CreateDevice(PlatformWindow window, uint32_t behaviourFlags, RenderDeviceState *state) = 0;
    virtual RenderResult Reset(RenderDeviceState *state) = 0;
    virtual void DestroyDevice() = 0;
    virtual RenderResult TestCooperativeLevel() = 0;
    virtual RenderResult Present() = 0;
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;

    // Objects: textures (with their level surfaces), standalone surfaces,
    // buffers and declarations. Create may refuse with a result code.
    virtual RenderResult CreateObject(RenderResource *object) = 0;
    virtual void DestroyObject(RenderResource *object) = 0;
    // Writes a rectangle of bits into a texture surface.
    virtual void WriteSurface(RenderSurface *surface, const RenderRect &rect, const uint8_t *bits, uint32_t pitch) = 0;
    // Reads a rectangle of a surface that the device can read (targets).
    virtual bool ReadSurface(RenderSurface *surface, const RenderRect &rect, uint8_t *bits, uint32_t pitch) = 0;
    // A buffer's range changed (its kept copy holds the new bytes); discard
    // starts a fresh buffer.
    virtual void WriteBuffer(RenderBuffer *buffer, uint32_t offset, uint32_t size, bool discard) = 0;

    // State: the device has stored the new value in the state record.
    virtual void OnState(RenderStateKind kind, uint32_t index, uint32_t type, uint32_t value) = 0;
    virtual void OnTexture(uint32_t stage) = 0;
    virtual void OnTransform(uint32_t state) = 0;
    virtual void OnLight(uint32_t index) = 0;
    virtual void OnMaterial() = 0;
    virtual void OnViewport() = 0;
    virtual void OnTargets() = 0;
    virtual void OnStreams() = 0;
    virtual void OnProgram() = 0;
    // Shader constants start .. start + count - 1 changed (vertex or pixel).
    virtual void OnShaderConstants(bool vertex, uint32_t start, uint32_t count) = 0;

    virtual void Clear(uint32_t count, const RenderRect *rects, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil) = 0;
    // Clears the current viewport of the target in the channels of a
    // RENDER_COLORWRITEENABLE_* mask (not 0) only.
    virtual void ClearMasked(uint32_t writeMask, uint32_t color) = 0;
    virtual void Draw(const RenderDrawCall &call) = 0;
    virtual void StretchRect(RenderSurface *source, const RenderRect &sourceRect, RenderSurface *dest,
                             const RenderRect &destRect, uint32_t filter) = 0;

    // Programs of effect passes: GLSL 330 blocks and the names of their entry
    // functions. Null (with errors filled) when they do not build.
    virtual RenderProgram *CreateProgram(const char *name, const char *vertexSource, const char *vertexEntry,
                                         const char *fragmentSource, const char *fragmentEntry, char *errors,
                                         size_t errorsSize) = 0;
    virtual void DestroyProgram(RenderProgram *program) = 0;
    // The slot of a program value by name; -1 when the program has none.
    virtual int FindUniform(RenderProgram *program, const char *name) = 0;
    virtual void SetUniform(RenderProgram *program, int slot, const char *name, const RenderUniformValue &value) = 0;
    // Whether a technique may be chosen (the recording backend can refuse
    // named techniques); the effect has already built its programs.
    virtual bool ValidateTechnique(const char *effectName, uint32_t techniqueIndex) = 0;
    // A free line for the log (effect calls); the GL backend ignores it.
    virtual void Note(const char *text) = 0;
    // Whether notes are kept at all, so callers can skip formatting them.
    virtual bool WantsNotes() const { return false; }
};

RenderBackend *RenderCreateGlBackend();
RenderBackend *RenderCreateRecordBackend();
RenderBackend *RenderCreateNullBackend();

// What a device that can do everything the renderer asks reports: both
// backends answer these unless told otherwise.
void RenderDefaultCaps(RenderCaps *out);
uint32_t RenderDefaultModeCount(uint32_t format);
bool RenderDefaultSupportsFormat(uint32_t usage, uint32_t resourceType, uint32_t format);
bool RenderDefaultSupportsDisplayFormats(uint32_t displayFormat, uint32_t backBufferFormat);
bool RenderDefaultDepthMatches(uint32_t targetFormat, uint32_t depthFormat);
bool RenderDefaultMode(uint32_t format, uint32_t index, RenderDisplayMode *out);

// The size in bytes of each element type of a declaration; 0 for unknown.
uint32_t RenderDeclTypeSize(uint32_t type);
// Vertices (or indices) a draw of count primitives uses; 0 for an unknown type.
uint32_t RenderPrimitiveVertexCount(uint32_t type, uint32_t count);

// The OpenGL 3.3 backend of the render device. The back buffer is an
// offscreen framebuffer of the present size (multisampled when asked) that
// Present copies, upright, into the SDL window; the device is never lost.
// Every target keeps row 0 at its top, so rectangles, viewports and read-back
// rows are Direct3D's without conversion (see platform/RenderGl.h).

#include "platform/RenderGl.h"

#include "platform/RenderGlDrawReport.h"
#include "platform/RenderObjects.h"
#include "platform/VirtualMemory.h"
#include "platform/WindowSdl.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{

// A surface's storage: a level or face of a texture, its own texture, or a
// renderbuffer (multisampled targets and depth surfaces).
struct GlSurface
{
    // Zero when the pixels live in a renderbuffer: FramebufferFor attaches Renderbuffer when it is
    // set and Texture otherwise, so MakeSurfaceStorage fills exactly one of the two names.
    GLuint Texture = 0;
    // For a level of a cube texture this is the face's own target, which is what glTexSubImage2D
    // and the framebuffer attachment take; binding the texture needs GL_TEXTURE_CUBE_MAP instead.
    GLenum Target = GL_TEXTURE_2D;
    GLint Level = 0;
    // True only for a surface that made its own texture. The levels of a RenderBaseTexture borrow
    // the name held by their GlTexture, so FreeSurface must leave that name alone and
    // DestroyObject deletes it once.
    bool OwnsTexture = false;
    GLuint Renderbuffer = 0;
    // Where the surface goes in a framebuffer: colour, depth, or depth with stencil. ReadSurface
    // also uses it to tell colour surfaces from the others.
    GLenum Attachment = GL_COLOR_ATTACHMENT0;
    // 0 means not multisampled. A count above 0 goes with a renderbuffer, which can be blitted but
    // neither sampled nor written by WriteSurface.
    GLsizei Samples = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

struct GlTexture
{
    GLuint Name = 0;
    GLenum Target = GL_TEXTURE_2D;
    // One entry for each face and level, at face * Levels + level. RenderSurface::Backend and the
    // framebuffer cache keep pointers to these entries, so the vector must not be resized after
    // CreateObject has filled it.
    std::vector<GlSurface> Surfaces;
};

struct GlBuffer
{
    GLuint Name = 0;
};

struct GlFramebuffer
{
    // The two surfaces are the key of the cache in FramebufferFor, compared by address.
    // FreeSurface therefore drops every entry that names a surface it frees; otherwise a later
    // surface at the same address would find a framebuffer with dead attachments.
    GlSurface *Color = nullptr;
    GlSurface *Depth = nullptr;
    GLuint Name = 0;
    // The result of the completeness check made once, when the framebuffer was built. Users of the
    // framebuffer test it before they draw, read or copy.
    bool Complete = false;
};

// A stream buffer written front to back, one draw's data after another, and
// given fresh storage only when full: the driver never waits for draws that
// still read earlier parts (a software rasteriser would otherwise finish the
// whole frame so far before each draw from caller memory).
struct GlStreamRing
{
    uint32_t Capacity = 0; // bytes of the current storage (0: none yet)
    // The end of the last write. It only grows within one storage, which is why StreamWrite can
    // map the buffer unsynchronized: bytes a queued draw may still read are not written again.
    uint32_t Used = 0;
};

enum
{
    // The framebuffer cache is a fixed array whose slots are reused in turn. The scratch unit is
    // where textures are bound for creation and upload; 15 is also the cube unit of stage 7 (8 +
    // 7), so such work can replace a binding that draws rely on. A stream ring is 1 MiB, or larger
    // when a single write needs more.
    kMaxFramebuffers = 32,
    kScratchUnit = 15,
    kStreamRingBytes = 1u << 20,
};

// The colour textures' internal format: unsized, so that the driver may keep the texels in the
// layout they arrive in (Direct3D's A8R8G8B8, B, G, R, A in memory) as Mesa does. Uploads are then
// plain copies, and a back buffer in the window's own layout is shown by a copy instead of a draw
// of a textured quad over the whole window (the software rasteriser's present took longer than
// an empty frame's clears).
static const GLint kColourTextureFormat = GL_RGBA;

// The draw report's name of the kind of draw about to be made: program, texture 0 (its serial and
// size), blending, depth test and writes, alpha test and the target's size.
static std::string DrawKind(const RenderDeviceState *st, const RenderProgram *program, const char *how)
{
    // The depth figure is the test as ApplyStates makes it, on only when a depth surface is bound
    // as well. Without a texture in stage 0 the text says "#0 0x0". The result is cut to 255
    // characters if the program's name is long.
    const uint32_t *rs = st->RenderStates;
    const GlSurface *target = st->RenderTarget != nullptr ? (const GlSurface *)st->RenderTarget->Backend : nullptr;
    const RenderBaseTexture *t = st->Textures[0];
    char kind[256];
    std::snprintf(kind, sizeof(kind), "%s texture #%u %ux%u blend %u depth %u/%u alpha test %u target %ux%u%s",
                  program != nullptr ? program->Name.c_str() : "?", t ? t->Serial : 0u, t ? t->Width : 0u,
                  t ? t->Height : 0u, rs[RENDER_RS_ALPHABLENDENABLE],
                  (unsigned)(rs[RENDER_RS_ZENABLE] != 0 && st->DepthStencil != nullptr), rs[RENDER_RS_ZWRITEENABLE],
                  rs[RENDER_RS_ALPHATESTENABLE], target ? target->Width : 0u, target ? target->Height : 0u, how);
    return kind;
}

// The table is indexed by Direct3D's comparison number, which runs from 1 (never) to 8 (always): 4
// gives GL_LEQUAL. An unset 0 and anything above 8 count as always, so an unknown value drops no
// pixels.
static GLenum CompareFunc(uint32_t f)
{
    static const GLenum kFuncs[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f <= 8 ? kFuncs[f] : GL_ALWAYS;
}

// The two BOTH... source factors are not handled here, because they fix the destination factor
// too; ApplyStates deals with them before it calls this. Unknown factors become GL_ONE.
static GLenum BlendFactor(uint32_t b)
{
    switch (b)
    {
    case RENDER_BLEND_ZERO: return GL_ZERO;
    case RENDER_BLEND_ONE: return GL_ONE;
    case RENDER_BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case RENDER_BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case RENDER_BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case RENDER_BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case RENDER_BLEND_DESTALPHA: return GL_DST_ALPHA;
    case RENDER_BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case RENDER_BLEND_DESTCOLOR: return GL_DST_COLOR;
    case RENDER_BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case RENDER_BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case RENDER_BLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case RENDER_BLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

static GLenum BlendEquation(uint32_t op)
{
    switch (op)
    {
    case RENDER_BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case RENDER_BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case RENDER_BLENDOP_MIN: return GL_MIN;
    case RENDER_BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Indexed by Direct3D's operation number from 1 to 8. Entries 4 and 5 stop at the limits (GL_INCR,
// GL_DECR) while 7 and 8 wrap round; 0 and values past the table keep the stored stencil.
static GLenum StencilOp(uint32_t op)
{
    static const GLenum kOps[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP,
                                  GL_DECR_WRAP};
    return op <= 8 ? kOps[op] : GL_KEEP;
}

// OpenGL 3.3 core has no mode that mirrors once and then clamps, so MIRRORONCE is drawn as a
// repeating mirror. The two agree for coordinates from -1 to 1 and differ outside that range.
static GLenum AddressMode(uint32_t mode)
{
    switch (mode)
    {
    case RENDER_TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case RENDER_TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case RENDER_TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case RENDER_TADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

static GLenum PrimitiveMode(uint32_t type)
{
    switch (type)
    {
    case RENDER_PT_POINTLIST: return GL_POINTS;
    case RENDER_PT_LINELIST: return GL_LINES;
    case RENDER_PT_LINESTRIP: return GL_LINE_STRIP;
    case RENDER_PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case RENDER_PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Splits a Direct3D colour, alpha in the top byte, into red, green, blue, alpha from 0 to 1.
// 0x80FF0000 gives 1, 0, 0 and 128 / 255, about 0.5.
static void ColorOf(uint32_t argb, float out[4])
{
    out[0] = (float)((argb >> 16) & 0xFF) / 255.0f;
    out[1] = (float)((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (float)(argb & 0xFF) / 255.0f;
    out[3] = (float)(argb >> 24) / 255.0f;
}

// Gives the attribute location of a declaration element, or -1 for a usage the programs have no
// input for, which SetupVertices skips. Colour 0 is the diffuse and any other colour index the
// specular; texture coordinate sets 0 to 7 take locations 4 to 11.
static int AttributeOf(const RenderVertexElement &e)
{
    switch (e.Usage)
    {
    case RENDER_DECLUSAGE_POSITION: return GL_ATTRIB_POSITION;
    case RENDER_DECLUSAGE_NORMAL: return GL_ATTRIB_NORMAL;
    case RENDER_DECLUSAGE_COLOR: return e.UsageIndex == 0 ? GL_ATTRIB_COLOR0 : GL_ATTRIB_COLOR1;
    case RENDER_DECLUSAGE_TEXCOORD: return GL_ATTRIB_TEXCOORD0 + e.UsageIndex;
    case RENDER_DECLUSAGE_BLENDWEIGHT: return GL_ATTRIB_BLENDWEIGHT;
    case RENDER_DECLUSAGE_BLENDINDICES: return GL_ATTRIB_BLENDINDICES;
    default: return -1;
    }
}

// The default of 4 serves the four-float type and also the packed byte types, so this count may be
// used for the texture coordinate sets whatever their type.
static uint32_t ElementComponents(uint32_t type)
{
    switch (type)
    {
    case RENDER_DECLTYPE_FLOAT1: return 1;
    case RENDER_DECLTYPE_FLOAT2: return 2;
    case RENDER_DECLTYPE_FLOAT3: return 3;
    default: return 4;
    }
}

// Turns Direct3D's multisample type and quality into a sample count, 0 for none. The nonmaskable
// type doubles with quality: 0 gives 2, 1 gives 4, 2 gives 8, and 3 or more gives 16. Types 2 to
// 16 are the count themselves. The result is cut to what the driver allows, so 16 asked with a
// limit of 4 gives 4.
static GLsizei SamplesOf(uint32_t type, uint32_t quality, GLint maxSamples)
{
    GLsizei samples = 0;
    if (type == RENDER_MULTISAMPLE_NONMASKABLE)
        samples = (GLsizei)(2u << (quality < 4 ? quality : 3));
    else if (type >= 2 && type <= 16)
        samples = (GLsizei)type;
    return samples > maxSamples ? maxSamples : samples;
}

// Draws what the device state says, as late as it can. The On... calls only set dirty flags and
// raise version counters; Draw turns these into OpenGL calls. That delay is what lets draws be
// held back: held triangles still find the OpenGL state of their first draw. Methods that touch
// OpenGL objects or bindings at once must therefore call FlushBatch first. User-memory triangles
// and indexed ranges are not held at the same time, since Draw flushes both before it starts a new
// batch.
class GlBackend : public RenderBackend
{
public:
    ~GlBackend() override { DestroyDevice(); }
    const char *Name() const override { return "gl"; }

    void GetAdapterIdentifier(uint32_t flags, RenderAdapterIdentifier *out) override;
    void GetCaps(RenderCaps *out) override;
    uint32_t GetModeCount(uint32_t format) override { return RenderDefaultModeCount(format); }
    bool GetMode(uint32_t format, uint32_t index, RenderDisplayMode *out) override
    {
        return RenderDefaultMode(format, index, out);
    }
    uint32_t GetMultiSampleQualityLevels(uint32_t format, uint32_t type) override;
    bool SupportsFormat(uint32_t usage, uint32_t resourceType, uint32_t format) override
    {
        return RenderDefaultSupportsFormat(usage, resourceType, format);
    }
    bool SupportsDisplayFormats(uint32_t displayFormat, uint32_t backBufferFormat, bool) override
    {
        return RenderDefaultSupportsDisplayFormats(displayFormat, backBufferFormat);
    }
    bool DepthMatches(uint32_t targetFormat, uint32_t depthFormat) override
    {
        return RenderDefaultDepthMatches(targetFormat, depthFormat);
    }
    // OpenGL does not tell the video memory.
    uint32_t GetTotalVideoMemory() override { return 0; }

    RenderResult CreateDevice(PlatformWindow window, uint32_t behaviourFlags, RenderDeviceState *state) override;
    RenderResult Reset(RenderDeviceState *state) override;
    void DestroyDevice() override;
    RenderResult TestCooperativeLevel() override { return RENDER_OK; }
    RenderResult Present() override;
    void BeginScene() override {}
    void EndScene() override {}

    RenderResult CreateObject(RenderResource *object) override;
    void DestroyObject(RenderResource *object) override;
    void WriteSurface(RenderSurface *surface, const RenderRect &rect, const uint8_t *bits, uint32_t pitch) override;
    bool ReadSurface(RenderSurface *surface, const RenderRect &rect, uint8_t *bits, uint32_t pitch) override;
    void WriteBuffer(RenderBuffer *buffer, uint32_t offset, uint32_t size, bool discard) override;

    void OnState(RenderStateKind kind, uint32_t index, uint32_t type, uint32_t value) override;
    // The dirty bit makes ApplyTextures bind the stage again and stops draws from joining a batch.
    // StateVersion goes up too, because the kind of texture bound is part of the fixed-function
    // program's key.
    void OnTexture(uint32_t stage) override { TexturesDirty |= 1u << stage; StateVersion++; }
    void OnTransform(uint32_t state) override;
    void OnLight(uint32_t) override { StateVersion++; }
    void OnMaterial() override { StateVersion++; }
    // The viewport's size also sets the half-pixel offset that UploadBuiltins sends, so programs
    // must receive their values again, not just glViewport.
    void OnViewport() override { ViewportDirty = true; StateVersion++; }
    void OnTargets() override { TargetsDirty = true; }
    void OnStreams() override { StreamsDirty = true; }
    // Nothing to mark: Draw reads State->Program each time, and a held batch remembers its program
    // in DrawVersions, so a change of program keeps later draws from joining.
    void OnProgram() override {}
    // The range that changed is not kept. UploadBuiltins sends the whole constant arrays again to
    // a program whose version is behind.
    void OnShaderConstants(bool, uint32_t, uint32_t) override { ConstantsVersion++; }

    void Clear(uint32_t count, const RenderRect *rects, uint32_t flags, uint32_t color, float z,
               uint32_t stencil) override;
    void ClearMasked(uint32_t writeMask, uint32_t color) override;
    void Draw(const RenderDrawCall &call) override;
    void StretchRect(RenderSurface *source, const RenderRect &sourceRect, RenderSurface *dest,
                     const RenderRect &destRect, uint32_t filter) override;

    RenderProgram *CreateProgram(const char *name, const char *vertexSource, const char *vertexEntry,
                                 const char *fragmentSource, const char *fragmentEntry, char *errors,
                                 size_t errorsSize) override;
    void DestroyProgram(RenderProgram *program) override;
    int FindUniform(RenderProgram *program, const char *name) override;
    void SetUniform(RenderProgram *program, int slot, const char *name, const RenderUniformValue &value) override;
    // Neither argument is looked at; an open context is all that is asked for.
    bool ValidateTechnique(const char *, uint32_t) override { return Context != nullptr; }
    void Note(const char *) override {}

private:
    bool MakeCurrent();
    void ClearChannels(uint32_t count, const RenderRect *rects, uint32_t flags, uint32_t writeMask, uint32_t color,
                       float z, uint32_t stencil);
    void MakeImplicitSurfaces();
    void FreeImplicitSurfaces();
    bool MakeSurfaceStorage(GlSurface *s, uint32_t format, uint32_t width, uint32_t height, GLsizei samples,
                            bool texture);
    void FreeSurface(GlSurface *s);
    GlFramebuffer *FramebufferFor(GlSurface *color, GlSurface *depth);
    bool ApplyTargets();
    void ApplyStates();
    void ApplyTextures();
    void SetupVertices(const RenderDrawCall &call);
    bool CanJoinBatch(const RenderDrawCall &call) const;
    void AddToBatch(const RenderDrawCall &call);
    bool CanJoinIndexedBatch(const RenderDrawCall &call) const;
    void AddToIndexedBatch(const RenderDrawCall &call);
    void FlushIndexedBatch();
    void FlushBatch();
    void CopyShadows();
    uint32_t StreamWrite(GLenum target, GlStreamRing *ring, const void *data, uint32_t bytes, uint32_t unit);
    bool SameUserSetup(const RenderDrawCall &call) const;
    void UploadBuiltins(RenderProgram *program);
    void UseProgram(GLuint program);
    RenderProgram *ProgramToDraw();
    RenderProgram *FixedProgram();
    void SendUniform(GLuint program, GLint location, const RenderUniformValue &value);

    PlatformWindow Window = nullptr;
    SDL_Window *Sdl = nullptr;
    SDL_GLContext Context = nullptr;
    RenderDeviceState *State = nullptr;
    // Four is the least OpenGL 3.3 allows for GL_MAX_SAMPLES; CreateDevice replaces it with the
    // driver's own limit.
    GLint MaxSamples = 4;
    GLuint Vao = 0;
    GLuint Samplers[RENDER_MAX_SAMPLERS] = {};
    GLuint StreamVertices = 0;
    GLuint StreamIndices = 0;
    GlStreamRing VertexRing;
    GlStreamRing IndexRing;
    // What the vertex attributes were last pointed at for a draw from caller
    // memory (stream 0 at the start of the vertex ring): the next such draw with
    // the same declaration and streams leaves them as they are.
    // Triangles of draws from caller memory held back to go as one draw: the
    // first of them set the state up, and each later one joined while nothing
    // the draw reads changed.
    bool UseBatching = true;
    std::vector<uint8_t> Batch;      // triangle-list vertices
    // Also the size in bytes of each vertex in Batch. Only draws with the same stride can join,
    // because the vertex attributes were pointed with it.
    uint32_t BatchStride = 0;        // 0: nothing held
    std::string BatchReportKind;     // the held draws' kind in the draw report (its states when held)
    uint32_t BatchVertices = 0;
    // The versions of what a draw reads (states, transforms, constants) and its
    // program, as the first of held draws had them: a later draw joins only
    // while they are the same.
    struct DrawVersions
    {
        uint32_t States = 0, Transforms = 0, Constants = 0;
        const RenderProgram *Program = nullptr;
        bool operator==(const DrawVersions &) const = default;
    };
    // Uniform values set through SetUniform have no counter here. They need none, since SetUniform
    // flushes the held draws before it changes a value.
    DrawVersions CurrentVersions() const { return {StateVersion, TransformVersion, ConstantsVersion, State->Program}; }
    DrawVersions BatchVersions;
    // Indexed triangle lists from the bound buffers held back to go as one
    // multi-draw: the first set the state up, and each later one joined while
    // nothing the draw reads changed (the parts of a model that share a texture
    // and its values, drawn one after another). Each keeps its own index range
    // and base vertex, so the triangles are those the draws one by one give.
    std::vector<GLsizei> IndexedCounts;         // empty: nothing held
    std::vector<const void *> IndexedOffsets;
    std::vector<GLint> IndexedBaseVertices;
    std::string IndexedReportKind;
    GLenum IndexedType = GL_UNSIGNED_SHORT;
    const RenderIndexBuffer *IndexedBuffer = nullptr;
    DrawVersions IndexedVersions;
    // The states as last told, so that a state set again to its value changes nothing.
    uint32_t ShadowRender[RENDER_RS_COUNT] = {};
    uint32_t ShadowSampler[RENDER_MAX_SAMPLERS][RENDER_SAMP_COUNT] = {};
    uint32_t ShadowStage[RENDER_MAX_STAGES][RENDER_TSS_COUNT] = {};
    // Slots 0, 1 and 2 are world, view and projection; the texture matrix of stage n is at 3 + n.
    RenderMatrix ShadowTransforms[3 + RENDER_MAX_STAGES] = {};
    struct
    {
        // True only while the attributes point at the vertex ring. A set-up for a buffer draw, the
        // loss of a buffer, a reset, and a user draw with its own indices (which takes the element
        // binding) clear it.
        bool Valid;
        const RenderVertexDeclaration *Declaration;
        uint32_t Stride;
        const RenderVertexBuffer *Streams[RENDER_MAX_STREAMS];
        uint32_t Offsets[RENDER_MAX_STREAMS];
        uint32_t Strides[RENDER_MAX_STREAMS];
        const RenderIndexBuffer *Indices;
    } UserSetup = {};
    // How draws go, for comparison (VX_GL_DRAWS): "plain", every state told is
    // sent again and each draw from caller memory gives its stream buffer new
    // contents whole; "ring", states and values sent only when they change and
    // those draws written into the rings; otherwise also joined (below).
    bool UseRings = true;
    GLuint ResolveTexture = 0;
    uint32_t ResolveWidth = 0;
    uint32_t ResolveHeight = 0;
    // The fixed-function programs by texture stage setup, each built on first
    // use (null remembered for one that does not build); Fixed is the one for
    // the state of version FixedVersion.
    std::map<GlFixedFragmentKey, RenderProgram *> FixedPrograms;
    RenderProgram *Fixed = nullptr;
    uint32_t FixedVersion = 0;
    // The most anisotropic filtering the samplers ask for: 1 without the
    // extension and on software rasterisers, else the driver's limit (at most 16).
    uint32_t AnisotropyLimit = 1;
    GlSurface BackBuffer;
    GlSurface DepthBuffer;
    GlFramebuffer Framebuffers[kMaxFramebuffers];
    uint32_t NextFramebuffer = 0;
    // Mirrors the program last given to glUseProgram, so that UseProgram can skip repeats. Code
    // that changes the binding by another way must bring this back in step, as CreateProgram does.
    GLuint CurrentProgram = 0;
    bool StatesDirty = true;
    bool TargetsDirty = true;
    bool ViewportDirty = true;
    bool StreamsDirty = true;
    // One bit for each texture stage; 0xFF marks stages 0 to 7.
    uint32_t TexturesDirty = 0xFF;
    uint32_t SamplersDirty = 0xFF;
    // The counters start at 1 while a new RenderProgram records 0 as sent, so the first use of a
    // program uploads everything.
    uint32_t StateVersion = 1;
    uint32_t TransformVersion = 1;
    uint32_t ConstantsVersion = 1;
    bool TargetComplete = false;
    // What the bound declaration gives the fixed-function program.
    bool HasColor0 = false;
    bool HasColor1 = false;
    // By texture coordinate set, how many components the bound vertex layout supplies; 0 when it
    // has none. UploadBuiltins then passes 4 for the set.
    uint32_t TexCoordComponents[8] = {};
};

// ---------------------------------------------------------------------------
// Adapter

void GlBackend::GetAdapterIdentifier(uint32_t, RenderAdapterIdentifier *out)
{
    std::snprintf(out->Driver, sizeof(out->Driver), "vexorun-gl");
    // The strings of the driver can be asked for only with a current context. Before a device
    // exists the fixed texts stand in for them.
    if (Context && MakeCurrent())
    {
        std::snprintf(out->Description, sizeof(out->Description), "%s", (const char *)glGetString(GL_RENDERER));
        std::snprintf(out->Driver, sizeof(out->Driver), "%s", (const char *)glGetString(GL_VERSION));
    }
    else
    {
        std::snprintf(out->Description, sizeof(out->Description), "OpenGL 3.3 through SDL2");
    }
    std::snprintf(out->DeviceName, sizeof(out->DeviceName), "gl");
}

// The device's caps: the defaults, with anisotropic filtering as the open device
// does it (none on a software rasteriser, whose anisotropic sampling takes up
// to sixteen filtered reads a pixel and makes a frame many times slower).
void GlBackend::GetCaps(RenderCaps *out)
{
    RenderDefaultCaps(out);
    // Before a device is made the renderer is not known, so the default caps are given unchanged;
    // anisotropic filtering may then disappear from the caps once the device is open.
    if (!Context) return;
    out->MaxAnisotropy = AnisotropyLimit;
    if (AnisotropyLimit > 1) return;
    out->RasterCaps &= ~(uint32_t)RENDER_PRASTERCAPS_ANISOTROPY;
    const uint32_t anisotropic = RENDER_PTFILTERCAPS_MINFANISOTROPIC | RENDER_PTFILTERCAPS_MAGFANISOTROPIC;
    out->TextureFilterCaps &= ~anisotropic;
    out->CubeTextureFilterCaps &= ~anisotropic;
}

// Offers only the nonmaskable type, with two quality levels, and reports 0 for the others and for
// formats without a known size. The levels match SamplesOf: 2 << 0 is two samples and 2 << 1 is
// four.
uint32_t GlBackend::GetMultiSampleQualityLevels(uint32_t format, uint32_t type)
{
    if (RenderFormatBytes(format) == 0) return 0;
    // OpenGL 3.3 guarantees four samples: quality 0 is two, quality 1 four.
    if (type == RENDER_MULTISAMPLE_NONMASKABLE) return 2;
    return 0;
}

// ---------------------------------------------------------------------------
// Device

bool GlBackend::MakeCurrent()
{
    if (!Context || !Sdl || PlatformSdlWindowOf(Window) != Sdl) return false;
    if (SDL_GL_GetCurrentContext() == Context) return true;
    return SDL_GL_MakeCurrent(Sdl, Context) == 0;
}

// The address space an OpenGL context takes when it is made: the driver maps
// its code and, for a software driver, a compiler, threads and their heaps
// (about 270 MiB for llvmpipe on eight processors with the heaps fitted to a
// limit). A driver that runs out there fails inside itself with no error to
// give back, so under an address-space limit the context is not tried with
// less than this free.
static const uint64_t kGlContextAddressSpace = 512ull << 20;

// Whether an address-space limit leaves room for a context; says why not.
static bool AddressSpaceAllowsContext()
{
    // A limit of 0 means there is none. With a limit of 2048 MiB and 1600 in use, 1600 + 512 is
    // 2112, over the limit, so the context is refused and the message reports 448 MiB free. The
    // message tests used < limit before it subtracts, as the values are unsigned and would wrap.
    const uint64_t limit = PlatformAddressSpaceLimit();
    if (limit == 0) return true;
    const uint64_t used = PlatformAddressSpaceInUse();
    if (used + kGlContextAddressSpace <= limit) return true;
    RenderMessage("render device (gl): the address-space limit (ulimit -v) of %llu MiB leaves %llu MiB free, and an "
                  "OpenGL context needs about %llu MiB",
                  (unsigned long long)(limit >> 20), (unsigned long long)(used < limit ? (limit - used) >> 20 : 0),
                  (unsigned long long)(kGlContextAddressSpace >> 20));
    return false;
}

// A software rasteriser allocates each frame's binned scene afresh (tens of
// kilobytes for every change of drawing state) and frees it when the frame is
// drawn. With the C library's defaults those blocks go back to the system and
// come again as fresh pages, so every frame pays page faults for memory it had
// a moment before: freed memory stays with the process instead, up to a bound.
static void KeepFrameMemoryMapped()
{
#if defined(__GLIBC__)
    // These settings hold for the whole process. Blocks under 32 MiB come from the heap instead of
    // a mapping of their own that would be unmapped when freed; the heap gives its top back only
    // beyond 64 MiB of free space, and grows by 8 MiB more than it needs so that it grows seldom.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 8 << 20);
#endif
}

static bool FullScreenAsked(const RenderPresentParameters &p)
{
    // A full-screen request by itself still gets a window: VX_FULLSCREEN must also begin with 1.
    const char *value = std::getenv("VX_FULLSCREEN");
    return !p.Windowed && value && value[0] == '1';
}

// The stages before the first disabled one.
static int LiveStages(const RenderDeviceState *s)
{
    // Stages after the first disabled one do not count even if they are enabled. With stages 0, 1
    // and 3 on and 2 disabled, the result is 2.
    int live = 0;
    while (live < (int)RENDER_MAX_STAGES && s->StageStates[live][RENDER_TSS_COLOROP] != RENDER_TOP_DISABLE) live++;
    return live;
}

// A stage state as a key byte: operations past the byte's range are unknown
// ones (0), arguments keep their register and modifier bits.
static uint8_t OperationByte(uint32_t op) { return op <= 0xFF ? (uint8_t)op : 0; }
static uint8_t ArgumentByte(uint32_t arg) { return (uint8_t)(arg & 0x3F); }

// The texture stage setup of the state, as the fixed-function program is built for it.
static GlFixedFragmentKey FixedKeyOf(const RenderDeviceState *s)
{
    // The key starts all zero and only live stages are filled in, so two states that differ just
    // in stages past the first disabled one give equal keys and share one program.
    GlFixedFragmentKey key;
    key.StageCount = (uint8_t)LiveStages(s);
    key.Specular = s->RenderStates[RENDER_RS_SPECULARENABLE] ? 1 : 0;
    for (uint32_t i = 0; i < key.StageCount; i++)
    {
        const uint32_t *ts = s->StageStates[i];
        GlFixedFragmentKey::Stage &k = key.Stages[i];
        k.ColorOp = OperationByte(ts[RENDER_TSS_COLOROP]);
        k.ColorArg1 = ArgumentByte(ts[RENDER_TSS_COLORARG1]);
        k.ColorArg2 = ArgumentByte(ts[RENDER_TSS_COLORARG2]);
        k.ColorArg0 = ArgumentByte(ts[RENDER_TSS_COLORARG0]);
        k.AlphaOp = OperationByte(ts[RENDER_TSS_ALPHAOP]);
        k.AlphaArg1 = ArgumentByte(ts[RENDER_TSS_ALPHAARG1]);
        k.AlphaArg2 = ArgumentByte(ts[RENDER_TSS_ALPHAARG2]);
        k.AlphaArg0 = ArgumentByte(ts[RENDER_TSS_ALPHAARG0]);
        const RenderBaseTexture *t = i < RENDER_MAX_SAMPLERS ? s->Textures[i] : nullptr;
        k.TextureKind = !t ? 0 : t->Type == RENDER_RTYPE_CUBETEXTURE ? 2 : 1;
        k.ToTemp = ts[RENDER_TSS_RESULTARG] == RENDER_TA_TEMP ? 1 : 0;
        // Divided by the last of the coordinates the transform gives (four at most).
        const uint32_t flags = ts[RENDER_TSS_TEXTURETRANSFORMFLAGS];
        const uint32_t count = flags & 0xFF;
        // A projected transform with count 3 divides by the third coordinate. Without the
        // projected flag, or with a count of 0, nothing is divided; a count above 4 is taken as 4.
        k.ProjectCount = (flags & RENDER_TTFF_PROJECTED) && count > 0 ? (uint8_t)(count < 4 ? count : 4) : 0;
    }
    return key;
}

// Opens the window's context, proves it usable, then makes the objects that live as long as the
// device. Anything that can refuse the device comes before State is set: the address-space check,
// the window, the context, its version and the fixed-function program. Only one device can be open
// at a time.
RenderResult GlBackend::CreateDevice(PlatformWindow window, uint32_t, RenderDeviceState *state)
{
    if (Context)
    {
        RenderMessage("render device (gl): one device at a time");
        return RENDER_ERR_NOTAVAILABLE;
    }
    if (!AddressSpaceAllowsContext()) return RENDER_ERR_NOTAVAILABLE;
    const RenderPresentParameters &p = state->Present;
    char error[512] = "";
    Sdl = PlatformSdlWindowForGl(window, (int)p.BackBufferWidth, (int)p.BackBufferHeight, FullScreenAsked(p), error,
                                 sizeof(error));
    if (!Sdl)
    {
        RenderMessage("render device (gl): no window: %s", error);
        return RENDER_ERR_NOTAVAILABLE;
    }
    Window = window;
    Context = SDL_GL_CreateContext(Sdl);
    // No attributes are asked for here; SDL takes the version and profile from what was set for
    // the window before this call. The version is therefore checked below.
    if (!Context)
    {
        RenderMessage("render device (gl): no OpenGL 3.3 core context (driver %s): %s",
                      SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none", SDL_GetError());
        Sdl = nullptr;
        return RENDER_ERR_NOTAVAILABLE;
    }
    SDL_GL_MakeCurrent(Sdl, Context);
    if (epoxy_gl_version() < 33)
    {
        RenderMessage("render device (gl): the context gives OpenGL %d.%d, 3.3 is needed", epoxy_gl_version() / 10,
                      epoxy_gl_version() % 10);
        SDL_GL_DeleteContext(Context);
        Context = nullptr;
        return RENDER_ERR_NOTAVAILABLE;
    }
    char programErrors[2048] = "";
    // Building the program for the starting state now shows whether the driver can compile the
    // fixed-function shaders at all. FixedVersion stays 0, which no running StateVersion equals at
    // the start, so the first draw looks its program up by key again.
    const GlFixedFragmentKey firstKey = FixedKeyOf(state);
    Fixed = GlBuildFixedFunctionProgram(firstKey, programErrors, sizeof(programErrors));
    FixedVersion = 0;
    if (Fixed) FixedPrograms.emplace(firstKey, Fixed);
    if (!Fixed)
    {
        RenderMessage("render device (gl): the fixed-function program does not build: %s", programErrors);
        SDL_GL_DeleteContext(Context);
        Context = nullptr;
        return RENDER_ERR_NOTAVAILABLE;
    }
    glGetIntegerv(GL_MAX_SAMPLES, &MaxSamples);
    const bool software = GlIsSoftwareRenderer((const char *)glGetString(GL_RENDERER));
    if (software) KeepFrameMemoryMapped();
    AnisotropyLimit = 1;
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") && !software)
    {
        // The driver's limit is brought to a whole number from 1 to 16: 8.0 gives 8, and 16.0 or
        // more gives 16. A result of 1 makes GetCaps take anisotropic filtering out and
        // ApplyTextures leave the sampler parameter alone.
        GLfloat limit = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &limit);
        AnisotropyLimit = limit >= 16.0f ? 16u : limit > 1.0f ? (uint32_t)limit : 1u;
    }
    // The core profile draws nothing without a vertex array object. This single one stays bound
    // for the life of the device and holds the attribute pointers and the index buffer binding.
    glGenVertexArrays(1, &Vao);
    glBindVertexArray(Vao);
    glGenSamplers(RENDER_MAX_SAMPLERS, Samplers);
    glGenBuffers(1, &StreamVertices);
    glGenBuffers(1, &StreamIndices);
    VertexRing = GlStreamRing();
    IndexRing = GlStreamRing();
    UserSetup.Valid = false;
    {
        // "plain" turns off both the rings and the batching, "ring" only the batching; any other
        // value, or none, leaves both on. UseBatching is never true without UseRings, and Draw's
        // holding of draws depends on that.
        const char *draws = std::getenv("VX_GL_DRAWS");
        UseRings = !(draws && std::strcmp(draws, "plain") == 0);
        UseBatching = UseRings && !(draws && std::strcmp(draws, "ring") == 0);
        const char *report = std::getenv("VX_GL_DRAW_REPORT");
        if (report && report[0]) GlDrawReportStart(report);
    }
    BatchStride = 0;
    glFrontFace(GL_CCW);
    // Texels are four bytes each, so rows always meet this alignment and no padding is read or
    // written.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    SDL_GL_SetSwapInterval(p.PresentationInterval == RENDER_PRESENT_INTERVAL_ONE ? 1 : 0);
    // MakeImplicitSurfaces and CopyShadows read through State, so it must be set before they run.
    State = state;
    MakeImplicitSurfaces();
    // A new context has OpenGL's default state and no bindings, so every group is marked to be
    // sent at the first draw.
    StatesDirty = TargetsDirty = ViewportDirty = StreamsDirty = true;
    TexturesDirty = SamplersDirty = 0xFF;
    CopyShadows();
    return RENDER_OK;
}

// Makes the back buffer and, when asked for, the automatic depth surface. Without multisampling
// the back buffer is a texture; with it, a renderbuffer. Depth is always a renderbuffer with the
// same sample count, which a framebuffer needs to be complete. The Backend pointers lead to
// members of this object, not to heap memory, so DestroyObject must not delete them.
void GlBackend::MakeImplicitSurfaces()
{
    const RenderPresentParameters &p = State->Present;
    GLsizei samples = SamplesOf(p.MultiSampleType, p.MultiSampleQuality, MaxSamples);
    MakeSurfaceStorage(&BackBuffer, p.BackBufferFormat, p.BackBufferWidth, p.BackBufferHeight, samples, samples == 0);
    State->BackBuffer->Backend = &BackBuffer;
    if (p.EnableAutoDepthStencil)
    {
        MakeSurfaceStorage(&DepthBuffer, p.AutoDepthStencilFormat, p.BackBufferWidth, p.BackBufferHeight, samples,
                           false);
        State->AutoDepthStencil->Backend = &DepthBuffer;
    }
}

void GlBackend::FreeImplicitSurfaces()
{
    FreeSurface(&BackBuffer);
    FreeSurface(&DepthBuffer);
}

// Order matters: held draws go out while their surfaces still exist, the old surfaces are freed,
// and only then does State change, because the new surfaces take their size and format from it.
RenderResult GlBackend::Reset(RenderDeviceState *state)
{
    FlushBatch();
    if (!MakeCurrent()) return RENDER_ERR_DEVICELOST;
    FreeImplicitSurfaces();
    State = state;
    CopyShadows();
    MakeImplicitSurfaces();
    const RenderPresentParameters &p = state->Present;
    PlatformSdlResize(Window, (int)p.BackBufferWidth, (int)p.BackBufferHeight);
    SDL_GL_SetSwapInterval(p.PresentationInterval == RENDER_PRESENT_INTERVAL_ONE ? 1 : 0);
    StatesDirty = TargetsDirty = ViewportDirty = StreamsDirty = true;
    TexturesDirty = SamplersDirty = 0xFF;
    // The shadows were copied whole, so a value that changed in the state without an On... call
    // would go unseen. Raising the versions makes each program receive its states and transforms
    // again.
    StateVersion++;
    TransformVersion++;
    UserSetup.Valid = false;
    return RENDER_OK;
}

// Frees everything the device owns; the destructor calls it too, and without a context it ends
// after the flush. With the context current the OpenGL objects are deleted one by one. Otherwise
// only the C++ memory is freed here, and the objects go with the context.
void GlBackend::DestroyDevice()
{
    FlushBatch();
    if (!Context) return;
    if (MakeCurrent())
    {
        GlDrawReportFinish();
        FreeImplicitSurfaces();
        for (GlFramebuffer &f : Framebuffers)
            if (f.Name) glDeleteFramebuffers(1, &f.Name);
        for (auto &built : FixedPrograms) GlDestroyProgram(built.second);
        glDeleteSamplers(RENDER_MAX_SAMPLERS, Samplers);
        glDeleteBuffers(1, &StreamVertices);
        glDeleteBuffers(1, &StreamIndices);
        glDeleteVertexArrays(1, &Vao);
        if (ResolveTexture) glDeleteTextures(1, &ResolveTexture);
    }
    else
    {
        for (auto &built : FixedPrograms)
        {
            // The map may hold null for a setup that did not build. The untested twin hangs from
            // its program, so it has to be deleted first.
            if (built.second) delete built.second->Untested;
            delete built.second;
        }
    }
    // Emptying the entries matters for a later CreateDevice: a name left here would match the same
    // BackBuffer address and be used in a context that never made it.
    for (GlFramebuffer &f : Framebuffers) f = GlFramebuffer();
    FixedPrograms.clear();
    Fixed = nullptr;
    ResolveTexture = 0;
    SDL_GL_DeleteContext(Context);
    Context = nullptr;
    Sdl = nullptr;
    State = nullptr;
}

// Copies the back buffer to the window and swaps. Held draws are flushed first so that they belong
// to this frame. It reports RENDER_OK even when nothing could be shown, in keeping with a device
// that is never lost.
RenderResult GlBackend::Present()
{
    FlushBatch();
    GlDrawReportFramePresented();
    if (!MakeCurrent()) return RENDER_OK;
    GlSurface *source = &BackBuffer;
    uint32_t width = State->Present.BackBufferWidth, height = State->Present.BackBufferHeight;
    // The scissor test cuts blits as well as draws, so it has to be off for the whole picture to
    // be copied.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GlFramebuffer *from = FramebufferFor(source, nullptr);
    if (!from || !from->Complete) return RENDER_OK;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from->Name);
    if (GlDrawReportOn()) GlDrawReportBegin("present: the back buffer copied to the window");
    // OpenGL lets a multisampled source be blitted only between rectangles of the same size and
    // position. The first blit therefore resolves into a texture of the back buffer's size, and
    // the second turns the picture over and fits it to the window. The texture is kept between
    // frames until the size changes.
    if (source->Samples > 0)
    {
        // Resolve first: a multisampled copy cannot flip or scale.
        if (!ResolveTexture || ResolveWidth != width || ResolveHeight != height)
        {
            if (ResolveTexture) glDeleteTextures(1, &ResolveTexture);
            glGenTextures(1, &ResolveTexture);
            glActiveTexture(GL_TEXTURE0 + kScratchUnit);
            glBindTexture(GL_TEXTURE_2D, ResolveTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, kColourTextureFormat, (GLsizei)width, (GLsizei)height, 0, GL_BGRA,
                         GL_UNSIGNED_BYTE, nullptr);
            ResolveWidth = width;
            ResolveHeight = height;
        }
        GLuint resolve = 0;
        glGenFramebuffers(1, &resolve);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ResolveTexture, 0);
        glBlitFramebuffer(0, 0, (GLint)width, (GLint)height, 0, 0, (GLint)width, (GLint)height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(Sdl, &w, &h);
        glBlitFramebuffer(0, 0, (GLint)width, (GLint)height, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glDeleteFramebuffers(1, &resolve);
    }
    else
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(Sdl, &w, &h);
        // The destination runs from (0, h) to (w, 0). Row 0 of the back buffer, its top, thus
        // lands at y = h, the top of an OpenGL window, and the picture stands upright. Filtering
        // is needed only when the window's drawable size differs from the back buffer's.
        glBlitFramebuffer(0, 0, (GLint)width, (GLint)height, 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                          (uint32_t)w == width && (uint32_t)h == height ? GL_NEAREST : GL_LINEAR);
    }
    GlDrawReportEnd();
    if (GlDrawReportOn()) GlDrawReportBegin("present: the window shown");
    SDL_GL_SwapWindow(Sdl);
    GlDrawReportEnd();
    // The blits changed the framebuffer binding and the colour mask behind the dirty flags, so the
    // next draw must send both again.
    TargetsDirty = StatesDirty = true;
    return RENDER_OK;
}

// ---------------------------------------------------------------------------
// Objects

bool GlBackend::MakeSurfaceStorage(GlSurface *s, uint32_t format, uint32_t width, uint32_t height, GLsizei samples,
                                   bool texture)
{
    *s = GlSurface();
    s->Width = width;
    s->Height = height;
    s->Samples = samples;
    bool depth = format == RENDER_FMT_D24S8 || format == RENDER_FMT_D16;
    GLenum internal = format == RENDER_FMT_D24S8 ? GL_DEPTH24_STENCIL8
                      : format == RENDER_FMT_D16 ? GL_DEPTH_COMPONENT16
                                                 : GL_RGBA8;
    s->Attachment = format == RENDER_FMT_D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT
                    : depth                    ? GL_DEPTH_ATTACHMENT
                                               : GL_COLOR_ATTACHMENT0;
    if (texture && !depth)
    {
        glGenTextures(1, &s->Texture);
        s->OwnsTexture = true;
        glActiveTexture(GL_TEXTURE0 + kScratchUnit);
        glBindTexture(GL_TEXTURE_2D, s->Texture);
        glTexImage2D(GL_TEXTURE_2D, 0, kColourTextureFormat, (GLsizei)width, (GLsizei)height, 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, nullptr);
        // A texture with one level must say so. The default maximum level is 1000, and a sampler
        // that uses mipmaps would then find the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // The X byte of such texels is undefined, so reads are made to give alpha 1.
        if (format == RENDER_FMT_X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        // The scratch unit's binding changed, so the stages are bound again before the next draw.
        TexturesDirty = 0xFF;
    }
    else
    {
        glGenRenderbuffers(1, &s->Renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, s->Renderbuffer);
        if (samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, (GLsizei)width, (GLsizei)height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, internal, (GLsizei)width, (GLsizei)height);
    }
    return glGetError() == GL_NO_ERROR;
}

// Releases a surface's storage and resets it, but not the GlSurface itself. The cached
// framebuffers that use it are removed first, since they are found again by the surface's address.
// A borrowed texture name is left for its owner.
void GlBackend::FreeSurface(GlSurface *s)
{
    for (GlFramebuffer &f : Framebuffers)
    {
        if (f.Name && (f.Color == s || f.Depth == s))
        {
            glDeleteFramebuffers(1, &f.Name);
            f = GlFramebuffer();
        }
    }
    if (s->OwnsTexture && s->Texture) glDeleteTextures(1, &s->Texture);
    if (s->Renderbuffer) glDeleteRenderbuffers(1, &s->Renderbuffer);
    *s = GlSurface();
    TargetsDirty = true;
}

// The six cube face targets are consecutive numbers, so the face index is simply added to the
// first.
static GLenum FaceTarget(GLenum target, uint32_t face)
{
    return target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
}

// Makes the OpenGL side of a resource and hangs it on object->Backend. Backend is set before
// errors are looked at, so even after RENDER_ERR_OUTOFVIDEOMEMORY DestroyObject finds what was
// made. The flush comes first because the work below binds textures on a unit that held draws may
// sample.
RenderResult GlBackend::CreateObject(RenderResource *object)
{
    FlushBatch();
    if (!MakeCurrent()) return RENDER_ERR_DEVICELOST;
    // glGetError hands back errors from any earlier call. They are emptied out so that the checks
    // below report only this object's creation.
    while (glGetError() != GL_NO_ERROR) {}
    switch (object->Type)
    {
    case RENDER_RTYPE_TEXTURE:
    case RENDER_RTYPE_CUBETEXTURE:
    {
        RenderBaseTexture *t = static_cast<RenderBaseTexture *>(object);
        GlTexture *g = new GlTexture();
        g->Target = object->Type == RENDER_RTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glGenTextures(1, &g->Name);
        glActiveTexture(GL_TEXTURE0 + kScratchUnit);
        glBindTexture(g->Target, g->Name);
        // Levels counts from 1 and the OpenGL parameter is the last index: a texture with 5 levels
        // gets 4.
        glTexParameteri(g->Target, GL_TEXTURE_MAX_LEVEL, (GLint)t->Levels - 1);
        if (t->Format == RENDER_FMT_X8R8G8B8) glTexParameteri(g->Target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        // Sized once, before any pointer to an element is taken. With 3 levels, level 1 of face 2
        // is element 2 * 3 + 1 = 7.
        g->Surfaces.resize(t->Levels * t->FaceCount);
        for (uint32_t face = 0; face < t->FaceCount; face++)
        {
            for (uint32_t level = 0; level < t->Levels; level++)
            {
                RenderSurface *s = t->SurfaceAt(face, level);
                // The level's memory copy is uploaded at once when there is one; a null pointer
                // just reserves storage with undefined contents.
                glTexImage2D(FaceTarget(g->Target, face), (GLint)level, kColourTextureFormat, (GLsizei)s->Width,
                             (GLsizei)s->Height, 0, GL_BGRA, GL_UNSIGNED_BYTE, s->Memory);
                GlSurface &gs = g->Surfaces[face * t->Levels + level];
                gs.Texture = g->Name;
                gs.Target = FaceTarget(g->Target, face);
                gs.Level = (GLint)level;
                gs.Width = s->Width;
                gs.Height = s->Height;
                s->Backend = &gs;
            }
        }
        object->Backend = g;
        TexturesDirty = 0xFF;
        if (glGetError() != GL_NO_ERROR) return RENDER_ERR_OUTOFVIDEOMEMORY;
        return RENDER_OK;
    }
    case RENDER_RTYPE_SURFACE:
    {
        RenderSurface *s = static_cast<RenderSurface *>(object);
        GlSurface *g = new GlSurface();
        object->Backend = g;
        GLsizei samples = SamplesOf(s->MultiSampleType, s->MultiSampleQuality, MaxSamples);
        // Only a render target without multisampling becomes a texture. The rest are
        // renderbuffers, for which WriteSurface has nothing to write into.
        bool texture = samples == 0 && (s->Usage & RENDER_USAGE_RENDERTARGET);
        return MakeSurfaceStorage(g, s->Format, s->Width, s->Height, samples, texture) ? RENDER_OK
                                                                                        : RENDER_ERR_OUTOFVIDEOMEMORY;
    }
    case RENDER_RTYPE_VERTEXBUFFER:
    case RENDER_RTYPE_INDEXBUFFER:
    {
        RenderBuffer *b = static_cast<RenderBuffer *>(object);
        GlBuffer *g = new GlBuffer();
        object->Backend = g;
        glGenBuffers(1, &g->Name);
        // The copy target is used because it is not part of the vertex array object. Binding an
        // index buffer to GL_ELEMENT_ARRAY_BUFFER here would replace the one the draws are set up
        // with.
        glBindBuffer(GL_COPY_WRITE_BUFFER, g->Name);
        glBufferData(GL_COPY_WRITE_BUFFER, b->Size, b->Memory,
                     (b->Usage & RENDER_USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        return glGetError() == GL_NO_ERROR ? RENDER_OK : RENDER_ERR_OUTOFVIDEOMEMORY;
    }
    // These have no OpenGL object of their own: SetupVertices reads the declaration straight from
    // the device state.
    case RENDER_RTYPE_VERTEXDECLARATION:
    case RENDER_RTYPE_VERTEXSHADER:
        return RENDER_OK;
    default:
        return RENDER_ERR_INVALIDCALL;
    }
}

// Held draws may still read the object, so they go out first. The C++ side is deleted whether or
// not the context is current; the OpenGL names only when it is.
void GlBackend::DestroyObject(RenderResource *object)
{
    FlushBatch();
    // The Backend of an implicit surface is a member of this class, released by
    // FreeImplicitSurfaces.
    if (RenderObjectIsImplicit(object)) return;
    bool current = MakeCurrent();
    switch (object->Type)
    {
    case RENDER_RTYPE_TEXTURE:
    case RENDER_RTYPE_CUBETEXTURE:
    {
        GlTexture *g = (GlTexture *)object->Backend;
        if (!g) break;
        if (current)
        {
            // This drops the cached framebuffers that have a level attached. The texture itself is
            // not freed by the loop, as the levels do not own it; the call after it does that.
            for (GlSurface &s : g->Surfaces) FreeSurface(&s);
            glDeleteTextures(1, &g->Name);
        }
        delete g;
        TexturesDirty = 0xFF;
        break;
    }
    case RENDER_RTYPE_SURFACE:
    {
        GlSurface *g = (GlSurface *)object->Backend;
        if (g && current) FreeSurface(g);
        delete g;
        break;
    }
    case RENDER_RTYPE_VERTEXBUFFER:
    case RENDER_RTYPE_INDEXBUFFER:
    {
        GlBuffer *g = (GlBuffer *)object->Backend;
        if (g && current) glDeleteBuffers(1, &g->Name);
        delete g;
        // Attribute pointers and the recorded user set-up may refer to the deleted buffer. A new
        // buffer could appear at the same address and look unchanged, so both are made to be set
        // up again.
        StreamsDirty = true;
        UserSetup.Valid = false;
        break;
    }
    default:
        break;
    }
    object->Backend = nullptr;
}

// Uploads a rectangle of 32-bit texels. bits points at the rectangle's first texel, not the
// surface's, and pitch is the distance in bytes between rows. Draws held so far must see the old
// contents, hence the flush.
void GlBackend::WriteSurface(RenderSurface *surface, const RenderRect &rect, const uint8_t *bits, uint32_t pitch)
{
    FlushBatch();
    GlSurface *g = (GlSurface *)surface->Backend;
    if (!g || !MakeCurrent()) return;
    if (!g->Texture)
    {
        RenderMessage("render device (gl): surface #%u keeps no texture to write", surface->Serial);
        return;
    }
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(g->Target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, g->Texture);
    // OpenGL counts the row length in texels: a pitch of 1024 bytes is 256. It is put back to 0
    // afterwards because the other uploads expect rows without gaps.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(pitch / 4));
    glTexSubImage2D(g->Target, g->Level, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, GL_BGRA,
                    GL_UNSIGNED_BYTE, bits);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    TexturesDirty = 0xFF;
}

// Copies a rectangle of a colour surface into caller memory, and returns false for surfaces that
// cannot be read directly: multisampled ones, depth, or ones with an incomplete framebuffer.
// Targets keep row 0 at the top, so the rows arrive in Direct3D's order without turning over.
bool GlBackend::ReadSurface(RenderSurface *surface, const RenderRect &rect, uint8_t *bits, uint32_t pitch)
{
    FlushBatch();
    GlSurface *g = (GlSurface *)surface->Backend;
    if (!g || !MakeCurrent() || g->Samples > 0 || g->Attachment != GL_COLOR_ATTACHMENT0) return false;
    GlFramebuffer *f = FramebufferFor(g, nullptr);
    if (!f || !f->Complete) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f->Name);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ROW_LENGTH, (GLint)(pitch / 4));
    glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, GL_BGRA, GL_UNSIGNED_BYTE,
                 bits);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The read framebuffer is no longer the draw target's, so the next draw binds its target
    // again.
    TargetsDirty = true;
    return glGetError() == GL_NO_ERROR;
}

// Sends a range of the buffer's memory copy to OpenGL, at the same offset on both sides. Held
// indexed draws read these buffers only when they are flushed, so they must go before the contents
// change.
void GlBackend::WriteBuffer(RenderBuffer *buffer, uint32_t offset, uint32_t size, bool discard)
{
    FlushBatch();
    GlBuffer *g = (GlBuffer *)buffer->Backend;
    if (!g || !MakeCurrent()) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, g->Name);
    // A discard gives the buffer new storage: draws still queued keep the old.
    if (discard) glBufferData(GL_COPY_WRITE_BUFFER, buffer->Size, nullptr, GL_DYNAMIC_DRAW);
    // After a discard the new storage is undefined outside this range; only what is copied here
    // can be drawn from.
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, buffer->Memory + offset);
}

// ---------------------------------------------------------------------------
// State

// Copies the device's states into the shadows (at start-up and after a reset).
void GlBackend::CopyShadows()
{
    std::memcpy(ShadowRender, State->RenderStates, sizeof(ShadowRender));
    std::memcpy(ShadowSampler, State->SamplerStates, sizeof(ShadowSampler));
    std::memcpy(ShadowStage, State->StageStates, sizeof(ShadowStage));
    ShadowTransforms[0] = State->World;
    ShadowTransforms[1] = State->View;
    ShadowTransforms[2] = State->Projection;
    for (uint32_t i = 0; i < RENDER_MAX_STAGES; i++) ShadowTransforms[3 + i] = State->TextureTransforms[i];
}

// State already holds the new matrix when this is called, so the shadow is the only record of the
// old one. World, view and projection have their own counter, as they are sent apart from the
// rest. Texture matrices are sent with the fixed-function values and raise StateVersion.
void GlBackend::OnTransform(uint32_t state)
{
    const bool own = state == RENDER_TS_WORLD || state == RENDER_TS_VIEW || state == RENDER_TS_PROJECTION;
    const RenderMatrix *now = state == RENDER_TS_WORLD        ? &State->World
                              : state == RENDER_TS_VIEW       ? &State->View
                              : state == RENDER_TS_PROJECTION ? &State->Projection
                                                              : &State->TextureTransforms[state - RENDER_TS_TEXTURE0];
    RenderMatrix *shadow = state == RENDER_TS_WORLD        ? &ShadowTransforms[0]
                           : state == RENDER_TS_VIEW       ? &ShadowTransforms[1]
                           : state == RENDER_TS_PROJECTION ? &ShadowTransforms[2]
                                                           : &ShadowTransforms[3 + state - RENDER_TS_TEXTURE0];
    // In plain mode repeats count as changes, so everything is sent again.
    if (UseRings && std::memcmp(now, shadow, sizeof(RenderMatrix)) == 0) return;
    *shadow = *now;
    if (own)
        TransformVersion++;
    else
        StateVersion++;
}

// Takes a render, sampler or stage state that was set and leaves if it has the value it had.
// Sampler states mark only their own stage; others mark all the fixed OpenGL states. StateVersion
// always goes up on a change, since programs and the fixed-function key read all three kinds.
// index has no meaning for render states.
void GlBackend::OnState(RenderStateKind kind, uint32_t index, uint32_t type, uint32_t value)
{
    uint32_t *shadow = kind == RENDER_STATE_RENDER    ? &ShadowRender[type]
                       : kind == RENDER_STATE_SAMPLER ? &ShadowSampler[index][type]
                                                      : &ShadowStage[index][type];
    if (UseRings && *shadow == value) return;
    *shadow = value;
    if (kind == RENDER_STATE_SAMPLER)
        SamplersDirty |= 1u << index;
    else
        StatesDirty = true;
    StateVersion++;
}

// Finds the framebuffer for a pair of surfaces or builds it in the next slot in turn, deleting
// what was there. Either surface may be null. The result is never null but may be incomplete, so
// callers look at Complete. A failed pair stays cached and its message is not repeated at every
// draw.
GlFramebuffer *GlBackend::FramebufferFor(GlSurface *color, GlSurface *depth)
{
    for (GlFramebuffer &f : Framebuffers)
        if (f.Name && f.Color == color && f.Depth == depth) return &f;
    GlFramebuffer &f = Framebuffers[NextFramebuffer];
    NextFramebuffer = (NextFramebuffer + 1) % kMaxFramebuffers;
    if (f.Name) glDeleteFramebuffers(1, &f.Name);
    f = GlFramebuffer();
    f.Color = color;
    f.Depth = depth;
    glGenFramebuffers(1, &f.Name);
    glBindFramebuffer(GL_FRAMEBUFFER, f.Name);
    GlSurface *attached[2] = {color, depth};
    for (GlSurface *s : attached)
    {
        if (!s) continue;
        if (s->Renderbuffer)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, s->Attachment, GL_RENDERBUFFER, s->Renderbuffer);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, s->Attachment, s->Target, s->Texture, s->Level);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    f.Complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!f.Complete)
        RenderMessage("render device (gl): a target of %ux%u with its depth surface cannot be drawn (status 0x%x)",
                      color ? color->Width : 0, color ? color->Height : 0, status);
    // Building left the new framebuffer bound, whichever target the device has now.
    TargetsDirty = true;
    return &f;
}

// Binds the device's target and sends the viewport if either changed, and returns whether the
// target can be drawn to. The flag is cleared only after FramebufferFor, which sets it when it has
// to build one.
bool GlBackend::ApplyTargets()
{
    if (TargetsDirty)
    {
        GlSurface *color = (GlSurface *)State->RenderTarget->Backend;
        GlSurface *depth = State->DepthStencil ? (GlSurface *)State->DepthStencil->Backend : nullptr;
        GlFramebuffer *f = FramebufferFor(color, depth);
        glBindFramebuffer(GL_FRAMEBUFFER, f->Name);
        TargetComplete = f->Complete;
        TargetsDirty = false;
        ViewportDirty = true;
    }
    if (ViewportDirty)
    {
        const RenderViewport &v = State->Viewport;
        // Y goes through unchanged: with row 0 kept at the top of every target, Direct3D's
        // distance from the top is OpenGL's distance from row 0.
        glViewport((GLint)v.X, (GLint)v.Y, (GLsizei)v.Width, (GLsizei)v.Height);
        glDepthRange(v.MinZ, v.MaxZ);
        ViewportDirty = false;
    }
    return TargetComplete;
}

// Sends all render states whenever one of them changed; there is no tracking of single states.
// Other methods that alter masks or tests themselves set StatesDirty so that this restores them.
void GlBackend::ApplyStates()
{
    if (!StatesDirty) return;
    StatesDirty = false;
    const uint32_t *rs = State->RenderStates;
    bool depth = State->DepthStencil != nullptr;
    // Depth and stencil tests are turned on only with a depth surface bound, whatever the states
    // ask for.
    if (rs[RENDER_RS_ZENABLE] && depth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(rs[RENDER_RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareFunc(rs[RENDER_RS_ZFUNC]));
    if (rs[RENDER_RS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // The two BOTH... values set source and destination together, so the destination state is
    // ignored for them.
    uint32_t source = rs[RENDER_RS_SRCBLEND], dest = rs[RENDER_RS_DESTBLEND];
    if (source == RENDER_BLEND_BOTHSRCALPHA)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else if (source == RENDER_BLEND_BOTHINVSRCALPHA)
        glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    else
        glBlendFunc(BlendFactor(source), BlendFactor(dest));
    glBlendEquation(BlendEquation(rs[RENDER_RS_BLENDOP]));
    float factor[4];
    ColorOf(rs[RENDER_RS_BLENDFACTOR], factor);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    // Direct3D's clockwise triangles arrive counter-clockwise (y is flipped).
    uint32_t cull = rs[RENDER_RS_CULLMODE];
    if (cull == RENDER_CULL_CW || cull == RENDER_CULL_CCW)
    {
        glEnable(GL_CULL_FACE);
        // Clockwise triangles reach OpenGL counter-clockwise and so count as front faces: culling
        // CW culls the front and culling CCW the back.
        glCullFace(cull == RENDER_CULL_CW ? GL_FRONT : GL_BACK);
    }
    else
    {
        glDisable(GL_CULL_FACE);
    }
    uint32_t mask = rs[RENDER_RS_COLORWRITEENABLE];
    // The bits are red 1, green 2, blue 4 and alpha 8, so a mask of 7 writes colour and leaves
    // alpha alone.
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    if (rs[RENDER_RS_STENCILENABLE] && depth)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    glStencilFunc(CompareFunc(rs[RENDER_RS_STENCILFUNC]), (GLint)rs[RENDER_RS_STENCILREF], rs[RENDER_RS_STENCILMASK]);
    glStencilOp(StencilOp(rs[RENDER_RS_STENCILFAIL]), StencilOp(rs[RENDER_RS_STENCILZFAIL]),
                StencilOp(rs[RENDER_RS_STENCILPASS]));
    glStencilMask(rs[RENDER_RS_STENCILWRITEMASK]);
    uint32_t fill = rs[RENDER_RS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == RENDER_FILL_POINT ? GL_POINT : fill == RENDER_FILL_WIREFRAME ? GL_LINE
                                                                                                         : GL_FILL);
    if (rs[RENDER_RS_MULTISAMPLEANTIALIAS])
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    glDisable(GL_SCISSOR_TEST);
}

// Brings the texture units up to date for the stages marked dirty. Each stage has two units, n for
// a 2-D texture and 8 + n for a cube, and both use the stage's one sampler object. A program can
// thus sample either kind without the units being handed out anew.
void GlBackend::ApplyTextures()
{
    for (uint32_t stage = 0; stage < RENDER_MAX_SAMPLERS; stage++)
    {
        uint32_t bit = 1u << stage;
        if (SamplersDirty & bit)
        {
            const uint32_t *ss = State->SamplerStates[stage];
            GLuint s = Samplers[stage];
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, (GLint)AddressMode(ss[RENDER_SAMP_ADDRESSU]));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, (GLint)AddressMode(ss[RENDER_SAMP_ADDRESSV]));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_R, (GLint)AddressMode(ss[RENDER_SAMP_ADDRESSW]));
            float border[4];
            ColorOf(ss[RENDER_SAMP_BORDERCOLOR], border);
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
            // The comparison takes in the anisotropic filter, which is numbered above linear. It
            // is drawn as linear filtering with the anisotropy added further down.
            bool minLinear = ss[RENDER_SAMP_MINFILTER] >= RENDER_TEXF_LINEAR;
            uint32_t mip = ss[RENDER_SAMP_MIPFILTER];
            GLenum minFilter = mip == RENDER_TEXF_NONE    ? (minLinear ? GL_LINEAR : GL_NEAREST)
                               : mip == RENDER_TEXF_POINT ? (minLinear ? GL_LINEAR_MIPMAP_NEAREST
                                                                       : GL_NEAREST_MIPMAP_NEAREST)
                                                          : (minLinear ? GL_LINEAR_MIPMAP_LINEAR
                                                                       : GL_NEAREST_MIPMAP_LINEAR);
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, (GLint)minFilter);
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                                ss[RENDER_SAMP_MAGFILTER] >= RENDER_TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
            float bias;
            // Direct3D passes this float as the bits of a 32-bit state, so they are copied, not
            // converted: 0xBF800000 is -1.0.
            std::memcpy(&bias, &ss[RENDER_SAMP_MIPMAPLODBIAS], 4);
            glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, bias);
            // Direct3D names the most detailed level that may be used, which is OpenGL's smallest
            // level of detail: a value of 2 keeps levels 0 and 1 out.
            glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, (float)ss[RENDER_SAMP_MAXMIPLEVEL]);
            if (AnisotropyLimit > 1)
            {
                bool anisotropic = ss[RENDER_SAMP_MINFILTER] == RENDER_TEXF_ANISOTROPIC ||
                                   ss[RENDER_SAMP_MAGFILTER] == RENDER_TEXF_ANISOTROPIC;
                uint32_t level = ss[RENDER_SAMP_MAXANISOTROPY];
                level = level < 1 ? 1 : level > AnisotropyLimit ? AnisotropyLimit : level;
                // The value is set back to 1 when neither filter is anisotropic, because the
                // sampler object keeps what it was given before.
                glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropic ? (float)level : 1.0f);
            }
            glBindSampler(stage, s);
            glBindSampler(GL_CUBE_UNIT_BASE + stage, s);
        }
        if (TexturesDirty & bit)
        {
            const RenderBaseTexture *t = State->Textures[stage];
            const GlTexture *g = t ? (const GlTexture *)t->Backend : nullptr;
            // The unit for the other kind is bound to 0, so no earlier texture of this stage stays
            // behind there.
            bool cube = g && g->Target == GL_TEXTURE_CUBE_MAP;
            glActiveTexture(GL_TEXTURE0 + stage);
            glBindTexture(GL_TEXTURE_2D, g && !cube ? g->Name : 0);
            glActiveTexture(GL_TEXTURE0 + GL_CUBE_UNIT_BASE + stage);
            glBindTexture(GL_TEXTURE_CUBE_MAP, cube ? g->Name : 0);
        }
    }
    SamplersDirty = 0;
    TexturesDirty = 0;
}

void GlBackend::UseProgram(GLuint program)
{
    if (CurrentProgram == program) return;
    glUseProgram(program);
    CurrentProgram = program;
}

// The bound program, or the fixed-function one; its untested twin while the
// alpha test passes every pixel (off, or a comparison that always passes).
RenderProgram *GlBackend::ProgramToDraw()
{
    RenderProgram *program = State->Program ? State->Program : FixedProgram();
    // Null means that the fixed-function program for this setup does not build; Draw then draws
    // nothing.
    if (!program) return nullptr;
    const uint32_t *rs = State->RenderStates;
    const uint32_t func = rs[RENDER_RS_ALPHAFUNC];
    // A comparison number outside the known range counts as always passing, the same reading
    // CompareFunc gives it. Every other comparison keeps the tested program, even if its reference
    // value happens to let all pixels through.
    const bool tested = rs[RENDER_RS_ALPHATESTENABLE] && func >= RENDER_CMP_NEVER && func < RENDER_CMP_ALWAYS;
    return tested || !program->Untested ? program : program->Untested;
}

// The fixed-function program for the state's texture stages, built on first use.
RenderProgram *GlBackend::FixedProgram()
{
    // Everything the key is made from raises StateVersion when it changes, so an equal version
    // means the same program and the map need not be searched.
    if (FixedVersion == StateVersion) return Fixed;
    const GlFixedFragmentKey key = FixedKeyOf(State);
    auto found = FixedPrograms.find(key);
    if (found == FixedPrograms.end())
    {
        char errors[2048] = "";
        RenderProgram *built = GlBuildFixedFunctionProgram(key, errors, sizeof(errors));
        if (!built) RenderMessage("render device (gl): a fixed-function program does not build: %s", errors);
        // A null is stored as well, so a setup that fails is compiled and reported once and not at
        // every draw.
        found = FixedPrograms.emplace(key, built).first;
    }
    Fixed = found->second;
    FixedVersion = StateVersion;
    return Fixed;
}

// Sends the values the backend keeps for a program: the pixel offset and the
// alpha test always, the fixed-function state when the program reads it.
void GlBackend::UploadBuiltins(RenderProgram *p)
{
    // Uniforms belong to the program object, so each RenderProgram, and its untested twin
    // separately, records which versions it was last sent. The program must already be current, as
    // glUniform acts on the current one. Transforms and shader constants have their own counters
    // so that a change of matrix does not send the whole state.
    const GlBuiltinUniforms &b = p->Builtins;
    const RenderDeviceState *s = State;
    if (p->UploadedTransforms != TransformVersion)
    {
        p->UploadedTransforms = TransformVersion;
        // The floats go as they lie in memory. OpenGL reads them by columns, so Direct3D's rows
        // become columns and matrix times vector in GLSL equals Direct3D's vector times matrix.
        if (b.World >= 0) glUniformMatrix4fv(b.World, 1, GL_FALSE, &s->World.m[0][0]);
        if (b.View >= 0) glUniformMatrix4fv(b.View, 1, GL_FALSE, &s->View.m[0][0]);
        if (b.Projection >= 0) glUniformMatrix4fv(b.Projection, 1, GL_FALSE, &s->Projection.m[0][0]);
    }
    if (p->UploadedConstants != ConstantsVersion)
    {
        p->UploadedConstants = ConstantsVersion;
        // Sends no more registers than the program's array declares and no more than the device
        // state holds, whichever is less.
        GLint vertex = b.VertexConstantCount < (GLint)RENDER_MAX_VS_CONSTANTS ? b.VertexConstantCount
                                                                               : (GLint)RENDER_MAX_VS_CONSTANTS;
        GLint pixel = b.PixelConstantCount < (GLint)RENDER_MAX_PS_CONSTANTS ? b.PixelConstantCount
                                                                            : (GLint)RENDER_MAX_PS_CONSTANTS;
        if (b.VertexConstants >= 0 && vertex > 0) glUniform4fv(b.VertexConstants, vertex, &s->VertexConstants[0][0]);
        if (b.PixelConstants >= 0 && pixel > 0) glUniform4fv(b.PixelConstants, pixel, &s->PixelConstants[0][0]);
    }
    if (p->UploadedVersion == StateVersion) return;
    p->UploadedVersion = StateVersion;
    const uint32_t *rs = s->RenderStates;
    // Clip space is 2 wide over the viewport, so one pixel is 2 / width and half a pixel 1 /
    // width. For 800 pixels that is 0.00125.
    if (b.PixelOffset >= 0)
        glUniform2f(b.PixelOffset, 1.0f / (float)s->Viewport.Width, 1.0f / (float)s->Viewport.Height);
    // With the test switched off the program is told to compare with "always", so it needs no
    // separate switch.
    if (b.AlphaFunc >= 0)
        glUniform1i(b.AlphaFunc, rs[RENDER_RS_ALPHATESTENABLE] ? (GLint)rs[RENDER_RS_ALPHAFUNC] : (GLint)RENDER_CMP_ALWAYS);
    if (b.AlphaRef >= 0) glUniform1i(b.AlphaRef, (GLint)(rs[RENDER_RS_ALPHAREF] & 0xFF));
    float color[4];
    if (b.TextureFactor >= 0)
    {
        ColorOf(rs[RENDER_RS_TEXTUREFACTOR], color);
        glUniform4fv(b.TextureFactor, 1, color);
    }
    // From here on locations are not tested: OpenGL ignores a value sent to location -1, which is
    // what an unused uniform has.
    if (!p->FixedFunction) return;

    glUniformMatrix4fv(b.TexMatrix, RENDER_MAX_STAGES, GL_FALSE, &s->TextureTransforms[0].m[0][0]);
    GLint setup[RENDER_MAX_STAGES * 4];
    for (uint32_t i = 0; i < RENDER_MAX_STAGES; i++)
    {
        const uint32_t *ts = s->StageStates[i];
        uint32_t set = ts[RENDER_TSS_TEXCOORDINDEX] & 7;
        uint32_t components = TexCoordComponents[set] ? TexCoordComponents[set] : 4;
        uint32_t flags = ts[RENDER_TSS_TEXTURETRANSFORMFLAGS];
        // Four integers describe each stage. The first packs the coordinate set and its component
        // count: set 1 with two components is 1 + 2 * 256 = 513. The others are the way
        // coordinates are generated (bits 16 and 17 of the index state), the transform's count,
        // and whether the result is projected.
        setup[i * 4 + 0] = (GLint)(set | components << 8);
        setup[i * 4 + 1] = (GLint)((ts[RENDER_TSS_TEXCOORDINDEX] >> 16) & 3);
        setup[i * 4 + 2] = (GLint)(flags & 0xFF);
        setup[i * 4 + 3] = (flags & RENDER_TTFF_PROJECTED) ? 1 : 0;
    }
    glUniform1i(b.StageCount, LiveStages(s));
    glUniform4iv(b.TexCoordSetup, RENDER_MAX_STAGES, setup);
    glUniform1i(b.Lighting, rs[RENDER_RS_LIGHTING] ? 1 : 0);
    // With vertex colours off, all four sources become 0, the material, whatever the source states
    // say.
    bool vertexColor = rs[RENDER_RS_COLORVERTEX] != 0;
    glUniform4i(b.ColorSources, vertexColor ? (GLint)rs[RENDER_RS_DIFFUSEMATERIALSOURCE] : 0,
                vertexColor ? (GLint)rs[RENDER_RS_SPECULARMATERIALSOURCE] : 0,
                vertexColor ? (GLint)rs[RENDER_RS_AMBIENTMATERIALSOURCE] : 0,
                vertexColor ? (GLint)rs[RENDER_RS_EMISSIVEMATERIALSOURCE] : 0);
    glUniform2i(b.HasColor, HasColor0 ? 1 : 0, HasColor1 ? 1 : 0);
    glUniform1i(b.SpecularEnable, rs[RENDER_RS_SPECULARENABLE] ? 1 : 0);
    glUniform1i(b.NormalizeNormals, rs[RENDER_RS_NORMALIZENORMALS] ? 1 : 0);
    glUniform1i(b.LocalViewer, rs[RENDER_RS_LOCALVIEWER] ? 1 : 0);
    ColorOf(rs[RENDER_RS_AMBIENT], color);
    glUniform4fv(b.AmbientLight, 1, color);
    // Reads sixteen floats from Diffuse.r onwards, so the material's four colours must lie one
    // after another in its structure.
    glUniform4fv(b.Material, 4, &s->Material.Diffuse.r);
    // GLSL leaves pow(0, 0) undefined, so a power of zero or less is replaced by 1.
    glUniform1f(b.MaterialPower, s->Material.Power > 0.0f ? s->Material.Power : 1.0f);
    // Each array has room for eight lights of four floats. Only enabled lights are packed in,
    // without gaps: with lights 0 and 3 on, they take places 0 and 1 and the count is 2. The
    // light's type travels in the fourth float of the position and its range in the fourth of the
    // attenuation.
    float diffuse[32], specular[32], ambient[32], position[32], direction[32], attenuation[32];
    GLint count = 0;
    for (uint32_t i = 0; i < RENDER_MAX_LIGHTS; i++)
    {
        if (!s->LightEnabled[i]) continue;
        const RenderLight &l = s->Lights[i];
        float *d = diffuse + count * 4, *sp = specular + count * 4, *a = ambient + count * 4;
        std::memcpy(d, &l.Diffuse, 16);
        std::memcpy(sp, &l.Specular, 16);
        std::memcpy(a, &l.Ambient, 16);
        float *p4 = position + count * 4, *dir = direction + count * 4, *at = attenuation + count * 4;
        p4[0] = l.Position.x, p4[1] = l.Position.y, p4[2] = l.Position.z, p4[3] = (float)l.Type;
        dir[0] = l.Direction.x, dir[1] = l.Direction.y, dir[2] = l.Direction.z, dir[3] = 0.0f;
        at[0] = l.Attenuation0, at[1] = l.Attenuation1, at[2] = l.Attenuation2, at[3] = l.Range;
        count++;
    }
    glUniform1i(b.LightCount, count);
    if (count > 0)
    {
        glUniform4fv(b.LightDiffuse, count, diffuse);
        glUniform4fv(b.LightSpecular, count, specular);
        glUniform4fv(b.LightAmbient, count, ambient);
        glUniform4fv(b.LightPosition, count, position);
        glUniform4fv(b.LightDirection, count, direction);
        glUniform4fv(b.LightAttenuation, count, attenuation);
    }
}

// Whether a draw from caller memory finds the attributes already pointed as it needs.
bool GlBackend::SameUserSetup(const RenderDrawCall &call) const
{
    // The index buffer is compared too, although such a draw does not read it, because
    // SetupVertices also sets the element binding. Stream 0 is left out of the loop below, as the
    // caller's memory takes its place.
    if (!UserSetup.Valid || UserSetup.Declaration != State->Declaration || UserSetup.Stride != call.UserStride ||
        UserSetup.Indices != State->Indices)
        return false;
    for (uint32_t i = 1; i < RENDER_MAX_STREAMS; i++)
        if (UserSetup.Streams[i] != State->Streams[i] || UserSetup.Offsets[i] != State->StreamOffsets[i] ||
            UserSetup.Strides[i] != State->StreamStrides[i])
            return false;
    return true;
}

// Points the vertex attributes at the streams of the declaration (stream 0 at
// the stream buffer for a draw from caller memory).
void GlBackend::SetupVertices(const RenderDrawCall &call)
{
    bool user = call.UserVertices != nullptr;
    // For a buffer draw nothing has to be done while no stream changed. A user draw always gets
    // past here, as its stride is an argument of the draw and not part of the streams.
    if (!StreamsDirty && !user) return;
    if (user && UseRings && SameUserSetup(call)) return;
    StreamsDirty = user; // the next buffer draw must point back at the streams
    const RenderVertexDeclaration *decl = State->Declaration;
    UserSetup.Valid = user && UseRings;
    if (UserSetup.Valid)
    {
        UserSetup.Declaration = decl;
        UserSetup.Stride = call.UserStride;
        for (uint32_t i = 0; i < RENDER_MAX_STREAMS; i++)
        {
            UserSetup.Streams[i] = State->Streams[i];
            UserSetup.Offsets[i] = State->StreamOffsets[i];
            UserSetup.Strides[i] = State->StreamStrides[i];
        }
        UserSetup.Indices = State->Indices;
    }
    bool enabled[GL_ATTRIB_COUNT] = {};
    // The earlier layout is remembered so that the end of this method can tell whether the
    // fixed-function program has to hear of a change.
    bool hadColor0 = HasColor0, hadColor1 = HasColor1;
    HasColor0 = HasColor1 = false;
    uint32_t components[8] = {};
    for (uint32_t i = 0; i < decl->Count; i++)
    {
        const RenderVertexElement &e = decl->Elements[i];
        int location = AttributeOf(e);
        if (location < 0) continue;
        GLuint buffer = 0;
        uint32_t stride = 0, offset = 0;
        if (e.Stream == 0 && user)
        {
            buffer = StreamVertices;
            stride = call.UserStride;
        }
        else
        {
            const RenderVertexBuffer *vb = State->Streams[e.Stream];
            // An element whose stream has no buffer is treated as missing and gets the constant
            // value set further down.
            if (!vb) continue;
            buffer = ((const GlBuffer *)vb->Backend)->Name;
            stride = State->StreamStrides[e.Stream];
            offset = State->StreamOffsets[e.Stream];
        }
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // For user vertices this is only the place within one vertex, counted from the start of
        // the stream buffer. The draw's first vertex then chooses where in the ring to read, so
        // the pointers stay valid from draw to draw, even when the same buffer gets fresh storage.
        const void *pointer = (const void *)(uintptr_t)(offset + e.Offset);
        // GL_BGRA as the size makes OpenGL put Direct3D's colour bytes in red, green, blue, alpha
        // order, scaled to 0..1. The UBYTE4 type is not scaled: a byte of 255 arrives as 255.0, as
        // blend indices need.
        if (e.Type == RENDER_DECLTYPE_D3DCOLOR)
            glVertexAttribPointer((GLuint)location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, (GLsizei)stride, pointer);
        else if (e.Type == RENDER_DECLTYPE_UBYTE4)
            glVertexAttribPointer((GLuint)location, 4, GL_UNSIGNED_BYTE, GL_FALSE, (GLsizei)stride, pointer);
        else
            glVertexAttribPointer((GLuint)location, (GLint)ElementComponents(e.Type), GL_FLOAT, GL_FALSE,
                                  (GLsizei)stride, pointer);
        glEnableVertexAttribArray((GLuint)location);
        enabled[location] = true;
        if (location == GL_ATTRIB_COLOR0) HasColor0 = true;
        if (location == GL_ATTRIB_COLOR1) HasColor1 = true;
        if (e.Usage == RENDER_DECLUSAGE_TEXCOORD) components[e.UsageIndex] = ElementComponents(e.Type);
    }
    for (int location = 0; location < GL_ATTRIB_COUNT; location++)
    {
        if (enabled[location]) continue;
        glDisableVertexAttribArray((GLuint)location);
        // Direct3D's values of missing components: white diffuse, black specular.
        if (location == GL_ATTRIB_COLOR0)
            glVertexAttrib4f((GLuint)location, 1.0f, 1.0f, 1.0f, 1.0f);
        else if (location == GL_ATTRIB_COLOR1)
            glVertexAttrib4f((GLuint)location, 0.0f, 0.0f, 0.0f, 0.0f);
        else
            glVertexAttrib4f((GLuint)location, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    // UploadBuiltins reads these through StateVersion, so a layout that supplies other colours or
    // coordinate sizes has to raise it. That is why Draw calls this method before UploadBuiltins.
    if (std::memcmp(components, TexCoordComponents, sizeof(components)) != 0 || hadColor0 != HasColor0 ||
        hadColor1 != HasColor1)
    {
        std::memcpy(TexCoordComponents, components, sizeof(components));
        StateVersion++;
    }
    const RenderIndexBuffer *ib = State->Indices;
    // The element binding is kept in the vertex array object, so it lasts until the next set-up or
    // until a user draw binds its own indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib && ib->Backend ? ((const GlBuffer *)ib->Backend)->Name : 0);
}

// ---------------------------------------------------------------------------
// Drawing

void GlBackend::Clear(uint32_t count, const RenderRect *rects, uint32_t flags, uint32_t color, float z,
                      uint32_t stencil)
{
    ClearChannels(count, rects, flags, 15, color, z, stencil);
}

void GlBackend::ClearMasked(uint32_t writeMask, uint32_t color)
{
    // Only the colour target is cleared, so the depth of 1 and stencil of 0 passed here are not
    // used.
    ClearChannels(0, nullptr, RENDER_CLEAR_TARGET, writeMask, color, 1.0f, 0);
}

// Clears the viewport (or rectangles inside it) writing the colour channels of
// the mask; the next draw sends its own states again.
void GlBackend::ClearChannels(uint32_t count, const RenderRect *rects, uint32_t flags, uint32_t writeMask,
                              uint32_t color, float z, uint32_t stencil)
{
    FlushBatch();
    if (!MakeCurrent() || !ApplyTargets()) return;
    const RenderViewport &v = State->Viewport;
    // The viewport bounds the clear, which glClear does not do by itself; the scissor rectangle is
    // used for that.
    RenderRect viewport = {(int32_t)v.X, (int32_t)v.Y, (int32_t)(v.X + v.Width), (int32_t)(v.Y + v.Height)};
    float c[4];
    ColorOf(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(z);
    glClearStencil((GLint)(stencil & 0xFF));
    // glClear obeys the write masks. They are opened here regardless of the render states, since a
    // Direct3D clear is not limited by them, and StatesDirty at the end brings the states' own
    // masks back.
    glColorMask((writeMask & 1) != 0, (writeMask & 2) != 0, (writeMask & 4) != 0, (writeMask & 8) != 0);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glEnable(GL_SCISSOR_TEST);
    GLbitfield bits = 0;
    if (flags & RENDER_CLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & RENDER_CLEAR_ZBUFFER) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & RENDER_CLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
    // No rectangles means one pass over the whole viewport. Otherwise each is cut to the viewport:
    // in one 640 wide, a rectangle from 600 to 700 clears 600 to 640, and one that lies outside is
    // skipped.
    for (uint32_t i = 0; i < (count ? count : 1); i++)
    {
        RenderRect r = viewport;
        if (count)
        {
            const RenderRect &a = rects[i];
            r.left = a.left > r.left ? a.left : r.left;
            r.top = a.top > r.top ? a.top : r.top;
            r.right = a.right < r.right ? a.right : r.right;
            r.bottom = a.bottom < r.bottom ? a.bottom : r.bottom;
            if (r.right <= r.left || r.bottom <= r.top) continue;
        }
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (GlDrawReportOn())
        {
            char kind[96];
            std::snprintf(kind, sizeof(kind), "clear %s%s%schannels %x %dx%d",
                          (bits & GL_COLOR_BUFFER_BIT) ? "colour " : "", (bits & GL_DEPTH_BUFFER_BIT) ? "depth " : "",
                          (bits & GL_STENCIL_BUFFER_BIT) ? "stencil " : "", writeMask, r.right - r.left,
                          r.bottom - r.top);
            GlDrawReportBegin(kind);
        }
        glClear(bits);
        GlDrawReportEnd();
    }
    glDisable(GL_SCISSOR_TEST);
    StatesDirty = true;
}

// Writes bytes into a stream ring (bound at target) and returns their offset
// there, a whole number of units from its start: after the data already
// written when they fit, else at the start of fresh storage.
uint32_t GlBackend::StreamWrite(GLenum target, GlStreamRing *ring, const void *data, uint32_t bytes, uint32_t unit)
{
    // Rounds up to a whole unit, so that the offset divided by the stride is an exact vertex
    // number. With 100 bytes used and a unit of 24 it is 123 / 24 * 24 = 120. unit must not be 0.
    // The last test below catches a sum that wrapped past 32 bits.
    uint32_t offset = (ring->Used + unit - 1) / unit * unit;
    if (ring->Capacity == 0 || offset + bytes > ring->Capacity || offset < ring->Used)
    {
        uint32_t capacity = bytes > (uint32_t)kStreamRingBytes ? bytes : (uint32_t)kStreamRingBytes;
        // New storage under the same buffer name: draws still queued keep the old one, and
        // attribute pointers to this buffer remain valid.
        glBufferData(target, (GLsizeiptr)capacity, nullptr, GL_STREAM_DRAW);
        ring->Capacity = capacity;
        offset = 0;
    }
    // Unsynchronized means the driver does not wait for queued draws. That holds only because this
    // range was not written before in the current storage.
    void *to = glMapBufferRange(target, (GLintptr)offset, (GLsizeiptr)bytes,
                                GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (to)
    {
        std::memcpy(to, data, bytes);
        glUnmapBuffer(target);
    }
    else
    {
        glBufferSubData(target, (GLintptr)offset, (GLsizeiptr)bytes, data);
    }
    ring->Used = offset + bytes;
    return offset;
}

// Whether a draw may join the held triangles: triangles from caller memory
// drawn with every state, value and vertex layout the held ones had.
bool GlBackend::CanJoinBatch(const RenderDrawCall &call) const
{
    // StreamsDirty is not asked, because a user draw leaves it set on purpose; SameUserSetup
    // compares the streams themselves. The other flags must be clear, as a set one means OpenGL
    // does not yet have what this draw needs.
    return BatchStride != 0 && call.UserVertices && !call.Indexed && call.UserStride == BatchStride &&
           (call.PrimitiveType == RENDER_PT_TRIANGLELIST || call.PrimitiveType == RENDER_PT_TRIANGLESTRIP ||
            call.PrimitiveType == RENDER_PT_TRIANGLEFAN) &&
           !StatesDirty && !TargetsDirty && !ViewportDirty && TexturesDirty == 0 && SamplersDirty == 0 &&
           CurrentVersions() == BatchVersions && SameUserSetup(call);
}

// Appends a draw's triangles to the held ones as a list, each triangle's
// corners in the order the strip or fan gives them.
void GlBackend::AddToBatch(const RenderDrawCall &call)
{
    const uint8_t *v = (const uint8_t *)call.UserVertices;
    const uint32_t stride = call.UserStride, triangles = call.PrimitiveCount;
    const size_t at = Batch.size();
    // The vertices are copied now, so the caller may change or free its memory as soon as Draw
    // returns although the triangles are drawn later.
    Batch.resize(at + (size_t)triangles * 3 * stride);
    uint8_t *out = Batch.data() + at;
    for (uint32_t t = 0; t < triangles; t++)
    {
        uint32_t corner[3];
        // Strips and fans become separate triangles because a list is the only form in which
        // unrelated draws can be joined. In a strip every second triangle swaps its first two
        // corners to keep the winding: triangle 0 is 0, 1, 2 and triangle 1 is 2, 1, 3. Fan
        // triangle 1 is 0, 2, 3. Without the swap, culling would drop half of a strip.
        if (call.PrimitiveType == RENDER_PT_TRIANGLELIST)
            corner[0] = t * 3, corner[1] = t * 3 + 1, corner[2] = t * 3 + 2;
        else if (call.PrimitiveType == RENDER_PT_TRIANGLEFAN)
            corner[0] = 0, corner[1] = t + 1, corner[2] = t + 2;
        else if ((t & 1) == 0)
            corner[0] = t, corner[1] = t + 1, corner[2] = t + 2;
        else
            corner[0] = t + 1, corner[1] = t, corner[2] = t + 2;
        for (uint32_t c : corner)
        {
            std::memcpy(out, v + (size_t)c * stride, stride);
            out += stride;
        }
    }
    BatchVertices += triangles * 3;
}

// Whether an indexed draw may join the held ones: a triangle list from the
// bound buffers, the index buffer and every state, value and vertex set-up the
// held ones had.
bool GlBackend::CanJoinIndexedBatch(const RenderDrawCall &call) const
{
    // Here StreamsDirty must be clear, unlike for user draws: it alone tells whether the vertex
    // streams and the index buffer are still those the attributes point at.
    return !IndexedCounts.empty() && call.Indexed && call.UserVertices == nullptr &&
           call.PrimitiveType == RENDER_PT_TRIANGLELIST && State->Indices == IndexedBuffer && !StreamsDirty &&
           !StatesDirty && !TargetsDirty && !ViewportDirty && TexturesDirty == 0 && SamplersDirty == 0 &&
           CurrentVersions() == IndexedVersions;
}

void GlBackend::AddToIndexedBatch(const RenderDrawCall &call)
{
    // OpenGL takes the start as a byte offset into the bound index buffer: index 300 of a 16-bit
    // buffer is byte 600. For an indexed draw VertexCount is the number of indices.
    const uint32_t indexBytes = IndexedType == GL_UNSIGNED_INT ? 4 : 2;
    IndexedCounts.push_back((GLsizei)call.VertexCount);
    IndexedOffsets.push_back((const void *)(uintptr_t)(call.StartIndex * indexBytes));
    IndexedBaseVertices.push_back((GLint)call.BaseVertex);
}

// Draws the held indexed ranges, one draw when one is held.
void GlBackend::FlushIndexedBatch()
{
    // The held ranges use the program, attributes and index buffer that the first draw left bound;
    // nothing is set up here. If the context cannot be made current they are dropped, and the
    // arrays are emptied either way.
    if (IndexedCounts.empty()) return;
    const bool one = IndexedCounts.size() == 1;
    if (MakeCurrent())
    {
        if (GlDrawReportOn()) GlDrawReportBegin(IndexedReportKind + (one ? "" : " joined"));
        if (one)
            glDrawElementsBaseVertex(GL_TRIANGLES, IndexedCounts[0], IndexedType, IndexedOffsets[0],
                                     IndexedBaseVertices[0]);
        else
            glMultiDrawElementsBaseVertex(GL_TRIANGLES, IndexedCounts.data(), IndexedType, IndexedOffsets.data(),
                                          (GLsizei)IndexedCounts.size(), IndexedBaseVertices.data());
        GlDrawReportEnd();
    }
    IndexedCounts.clear();
    IndexedOffsets.clear();
    IndexedBaseVertices.clear();
}

// Draws the held triangles with the state their first draw set up.
void GlBackend::FlushBatch()
{
    // At most one of the two kinds is held, so this order does not change the order in which draws
    // reach the target.
    FlushIndexedBatch();
    if (BatchStride == 0) return;
    const uint32_t stride = BatchStride;
    // Marked as empty before the drawing, so every way out of this method leaves nothing held.
    BatchStride = 0;
    if (BatchVertices == 0 || !MakeCurrent()) return;
    glBindBuffer(GL_ARRAY_BUFFER, StreamVertices);
    // The attributes already point at the start of this buffer with this stride, so only the
    // number of the first vertex has to be worked out.
    const uint32_t first = StreamWrite(GL_ARRAY_BUFFER, &VertexRing, Batch.data(), BatchVertices * stride, stride) /
                           stride;
    if (GlDrawReportOn()) GlDrawReportBegin(BatchReportKind);
    glDrawArrays(GL_TRIANGLES, (GLint)first, (GLsizei)BatchVertices);
    GlDrawReportEnd();
    Batch.clear();
    BatchVertices = 0;
}

// Joins the call to a held batch if nothing it reads has changed. Otherwise it flushes, brings
// OpenGL up to date and then holds or issues the draw. The flush must come before the Apply...
// calls, since held draws still depend on the OpenGL state these replace. Targets come before
// states, and the program is made current before its values are uploaded.
void GlBackend::Draw(const RenderDrawCall &call)
{
    if (CanJoinBatch(call))
    {
        AddToBatch(call);
        return;
    }
    if (CanJoinIndexedBatch(call))
    {
        AddToIndexedBatch(call);
        return;
    }
    FlushBatch();
    if (!MakeCurrent() || !ApplyTargets()) return;
    ApplyStates();
    ApplyTextures();
    RenderProgram *program = ProgramToDraw();
    if (!program) return;
    UseProgram(program->Program);
    GLenum mode = PrimitiveMode(call.PrimitiveType);
    // Draws held for joining are counted when they go.
    struct ReportScope
    {
        // Closes the report's entry on whichever return leaves the method.
        ~ReportScope() { GlDrawReportEnd(); }
    } reportScope;
    if (call.UserVertices && UseRings)
    {
        // Stream 0 points at the ring's start; the draw starts at its vertices' place there.
        uint32_t vertices = call.Indexed ? call.MinIndex + call.NumVertices : call.VertexCount;
        // Set-up precedes the upload because a new vertex layout raises StateVersion, and
        // BatchVersions below is taken after both so that the next equal draw matches it.
        SetupVertices(call);
        UploadBuiltins(program);
        if (UseBatching && !call.Indexed &&
            (call.PrimitiveType == RENDER_PT_TRIANGLELIST || call.PrimitiveType == RENDER_PT_TRIANGLESTRIP ||
             call.PrimitiveType == RENDER_PT_TRIANGLEFAN))
        {
            // Held: later draws with the same state join it.
            BatchStride = call.UserStride;
            BatchVertices = 0;
            Batch.clear();
            BatchVersions = CurrentVersions();
            if (GlDrawReportOn()) BatchReportKind = DrawKind(State, program, " joined");
            AddToBatch(call);
            return;
        }
        if (GlDrawReportOn()) GlDrawReportBegin(DrawKind(State, program, ""));
        glBindBuffer(GL_ARRAY_BUFFER, StreamVertices);
        // For an indexed draw the indices count from the start of the caller's array, so
        // everything up to the highest vertex is copied: MinIndex 10 with 20 vertices copies 30,
        // the first ten included.
        const uint32_t first = StreamWrite(GL_ARRAY_BUFFER, &VertexRing, call.UserVertices,
                                           vertices * call.UserStride, call.UserStride) /
                               call.UserStride;
        if (call.Indexed)
        {
            uint32_t indexBytes = call.UserIndexFormat == RENDER_FMT_INDEX32 ? 4 : 2;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, StreamIndices);
            const uint32_t indexOffset = StreamWrite(GL_ELEMENT_ARRAY_BUFFER, &IndexRing, call.UserIndices,
                                                     call.VertexCount * indexBytes, indexBytes);
            // The indices are sent as the caller gave them, and the base vertex moves them to
            // where this draw's vertices lie in the ring.
            glDrawElementsBaseVertex(mode, (GLsizei)call.VertexCount,
                                     indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                     (const void *)(uintptr_t)indexOffset, (GLint)first);
            // The element binding belongs to the bound index buffer again at the next set-up.
            UserSetup.Valid = false;
        }
        else
        {
            glDrawArrays(mode, (GLint)first, (GLsizei)call.VertexCount);
        }
        return;
    }
    SetupVertices(call);
    UploadBuiltins(program);
    if (call.Indexed && UseRings && UseBatching && call.PrimitiveType == RENDER_PT_TRIANGLELIST)
    {
        // Held: later draws of the same buffers and state join it.
        IndexedType = State->Indices->Format == RENDER_FMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        // The index buffer is remembered by address for the test in CanJoinIndexedBatch. Its
        // contents cannot change while ranges are held, since WriteBuffer and DestroyObject flush
        // first.
        IndexedBuffer = State->Indices;
        IndexedVersions = CurrentVersions();
        if (GlDrawReportOn()) IndexedReportKind = DrawKind(State, program, "");
        AddToIndexedBatch(call);
        return;
    }
    if (GlDrawReportOn()) GlDrawReportBegin(DrawKind(State, program, ""));
    if (call.UserVertices)
    {
        // Reached only in plain mode. Each draw replaces the whole stream buffer, so its data
        // starts at 0 and needs no base vertex.
        uint32_t vertices = call.Indexed ? call.MinIndex + call.NumVertices : call.VertexCount;
        glBindBuffer(GL_ARRAY_BUFFER, StreamVertices);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vertices * call.UserStride, call.UserVertices, GL_STREAM_DRAW);
        // The storage is no longer the ring's, so the ring is marked as having none and its next
        // write would allocate again.
        VertexRing.Capacity = 0;
        if (call.Indexed)
        {
            uint32_t indexBytes = call.UserIndexFormat == RENDER_FMT_INDEX32 ? 4 : 2;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, StreamIndices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)call.VertexCount * indexBytes, call.UserIndices,
                         GL_STREAM_DRAW);
            IndexRing.Capacity = 0;
            glDrawElements(mode, (GLsizei)call.VertexCount, indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           nullptr);
        }
        else
        {
            glDrawArrays(mode, 0, (GLsizei)call.VertexCount);
        }
        return;
    }
    // Draws from the bound buffers that are not held come here: non-indexed ones, indexed ones
    // other than triangle lists, and all of them when batching is off.
    if (call.Indexed)
    {
        uint32_t indexBytes = State->Indices->Format == RENDER_FMT_INDEX32 ? 4 : 2;
        glDrawElementsBaseVertex(mode, (GLsizei)call.VertexCount,
                                 indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 (const void *)(uintptr_t)(call.StartIndex * indexBytes), call.BaseVertex);
    }
    else
    {
        glDrawArrays(mode, (GLint)call.StartVertex, (GLsizei)call.VertexCount);
    }
}

// Copies a rectangle of one colour surface to another, scaling when the sizes differ. Both sides
// keep row 0 at the top, so the rectangles are used as given. Held draws go first, as they may be
// drawing to the source or the destination.
void GlBackend::StretchRect(RenderSurface *source, const RenderRect &s, RenderSurface *dest, const RenderRect &d,
                            uint32_t filter)
{
    FlushBatch();
    if (!MakeCurrent()) return;
    GlSurface *from = (GlSurface *)source->Backend;
    GlSurface *to = (GlSurface *)dest->Backend;
    if (!from || !to) return;
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GlFramebuffer *read = FramebufferFor(from, nullptr);
    GlFramebuffer *draw = FramebufferFor(to, nullptr);
    if (!read->Complete || !draw->Complete) return;
    GLenum glFilter = filter == RENDER_STRETCH_LINEAR ? GL_LINEAR : GL_NEAREST;
    bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
    // OpenGL takes a multisampled source only with identical rectangles on both sides. A plain
    // resolve of the same area can thus go directly, and anything moved or scaled goes through a
    // single-sampled copy.
    if (from->Samples > 0 && !(sameSize && s.left == d.left && s.top == d.top))
    {
        // A multisampled source is resolved whole first, then copied.
        GlSurface resolved;
        MakeSurfaceStorage(&resolved, RENDER_FMT_A8R8G8B8, from->Width, from->Height, 0, true);
        GlFramebuffer *middle = FramebufferFor(&resolved, nullptr);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read->Name);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, middle->Name);
        glBlitFramebuffer(0, 0, (GLint)from->Width, (GLint)from->Height, 0, 0, (GLint)from->Width,
                          (GLint)from->Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, middle->Name);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw->Name);
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                          glFilter);
        // This must happen before the local variable goes out of scope: the framebuffer cache
        // holds its address, and FreeSurface removes that entry along with the texture.
        FreeSurface(&resolved);
    }
    else
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read->Name);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw->Name);
        if (GlDrawReportOn())
        {
            char kind[96];
            std::snprintf(kind, sizeof(kind), "copy %dx%d to %dx%d", s.right - s.left, s.bottom - s.top,
                          d.right - d.left, d.bottom - d.top);
            GlDrawReportBegin(kind);
        }
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                          glFilter);
        GlDrawReportEnd();
    }
    // The blits bound other framebuffers and the scissor and colour mask were changed, so the next
    // draw sends target and states again.
    TargetsDirty = StatesDirty = true;
}

// ---------------------------------------------------------------------------
// Programs

RenderProgram *GlBackend::CreateProgram(const char *name, const char *vertexSource, const char *vertexEntry,
                                        const char *fragmentSource, const char *fragmentEntry, char *errors,
                                        size_t errorsSize)
{
    FlushBatch();
    if (!MakeCurrent())
    {
        if (errors && errorsSize) std::snprintf(errors, errorsSize, "no OpenGL context");
        return nullptr;
    }
    RenderProgram *p =
        GlBuildProgram(name, vertexSource, vertexEntry, fragmentSource, fragmentEntry, errors, errorsSize);
    // Whatever program the build left current, both OpenGL and the record of it are set to none
    // here so that the two agree.
    CurrentProgram = 0;
    glUseProgram(0);
    return p;
}

// Held draws may use the program, so they are flushed first; null is accepted after that.
void GlBackend::DestroyProgram(RenderProgram *program)
{
    FlushBatch();
    if (!program) return;
    if (MakeCurrent())
    {
        // OpenGL keeps a deleted program alive while it is current, and its number may later be
        // given to a new one. Unbinding it, or its untested twin, keeps UseProgram from taking
        // that new program for the current one.
        if (CurrentProgram == program->Program || (program->Untested && CurrentProgram == program->Untested->Program))
            UseProgram(0);
        GlDestroyProgram(program);
    }
    else
    {
        delete program;
    }
}

// The slot handed out is the OpenGL location itself in the tested program, or -1 when the program
// has no such active uniform or there is no context.
int GlBackend::FindUniform(RenderProgram *program, const char *name)
{
    if (!MakeCurrent()) return -1;
    return glGetUniformLocation(program->Program, name);
}

void GlBackend::SetUniform(RenderProgram *program, int slot, const char *name, const RenderUniformValue &v)
{
    // A value set again as it was changes nothing (a value set anew on an effect is sent at its next pass).
    const size_t bytes = (size_t)v.Elements * (v.Type == RENDER_UNIFORM_MATRIX ? 64u : 4u * v.Columns);
    if (UseRings && slot >= 0 && slot < 4096)
    {
        if (program->Values.size() <= (size_t)slot) program->Values.resize((size_t)slot + 1);
        std::vector<uint8_t> &last = program->Values[(size_t)slot];
        // The comparison comes before the flush, so setting the same value again does not break up
        // a held batch.
        if (last.size() == bytes && std::memcmp(last.data(), v.Data, bytes) == 0) return;
        last.assign((const uint8_t *)v.Data, (const uint8_t *)v.Data + bytes);
    }
    // Held draws were made with the old value, and glUniform takes effect at once, so they must be
    // drawn before it is sent.
    FlushBatch();
    if (!MakeCurrent()) return;
    SendUniform(program->Program, slot, v);
    RenderProgram *twin = program->Untested;
    if (!twin || slot < 0 || slot >= 4096) return;
    if (program->UntestedSlots.size() <= (size_t)slot) program->UntestedSlots.resize((size_t)slot + 1, -2);
    GLint &location = program->UntestedSlots[(size_t)slot];
    // The twin is linked separately, so the same uniform may have another location there and is
    // looked up once by name. -2 means not looked up yet, and -1 that the twin does not use it.
    if (location == -2) location = name ? glGetUniformLocation(twin->Program, name) : -1;
    if (location >= 0) SendUniform(twin->Program, location, v);
}

// Sends a value to a program's uniform (the program is made current).
void GlBackend::SendUniform(GLuint program, GLint slot, const RenderUniformValue &v)
{
    // Elements is the array length, 1 for a single value. The upload call must match the uniform's
    // type and column count, or OpenGL refuses it; matrices go untransposed, as in UploadBuiltins.
    GLsizei n = (GLsizei)v.Elements;
    UseProgram(program);
    if (v.Type == RENDER_UNIFORM_MATRIX)
    {
        glUniformMatrix4fv(slot, n, GL_FALSE, (const GLfloat *)v.Data);
    }
    else if (v.Type == RENDER_UNIFORM_INT)
    {
        const GLint *i = (const GLint *)v.Data;
        if (v.Columns == 1) glUniform1iv(slot, n, i);
        else if (v.Columns == 2) glUniform2iv(slot, n, i);
        else if (v.Columns == 3) glUniform3iv(slot, n, i);
        else glUniform4iv(slot, n, i);
    }
    else
    {
        const GLfloat *f = (const GLfloat *)v.Data;
        if (v.Columns == 1) glUniform1fv(slot, n, f);
        else if (v.Columns == 2) glUniform2fv(slot, n, f);
        else if (v.Columns == 3) glUniform3fv(slot, n, f);
        else glUniform4fv(slot, n, f);
    }
}

} // namespace

bool GlIsSoftwareRenderer(const char *renderer)
{
    // The names are looked for anywhere in the string, case included, since drivers add details
    // such as the processor after them. A missing name counts as software, which leaves
    // anisotropic filtering off.
    if (!renderer) return true;
    static const char *const kSoftware[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader", "swrast"};
    for (const char *name : kSoftware)
        if (std::strstr(renderer, name)) return true;
    return false;
}

// The backend starts without a window or context; both come with CreateDevice. The caller receives
// it from new and has to delete it, which also destroys an open device.
RenderBackend *RenderCreateGlBackend() { return new GlBackend(); }

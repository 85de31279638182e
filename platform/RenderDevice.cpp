// The render device: checks each call as Direct3D 9 does, keeps the state
// and the objects, and hands valid calls to the backend.

#include "platform/RenderDevice.h"

#include "platform/EffectFile.h"
#include "platform/RenderBackend.h"
#include "platform/RenderEffect.h"
#include "platform/RenderObjects.h"
#include "platform/WindowInput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// Messages and formats

static RenderMessageHook sMessageHook;
// Holds the text of the latest message for RenderLastMessage. Each call to RenderMessage
// overwrites it, so a caller that wants to keep the text must copy it; longer messages are cut to
// 511 characters plus the terminator.
static char sLastMessage[512];

// A null hook sends messages back to standard error.
void RenderSetMessageHook(RenderMessageHook hook) { sMessageHook = hook; }

// The text is formatted into the shared buffer first, so RenderLastMessage works whether or not a
// hook is set. The hook gets a pointer to that same buffer, without a line break; a hook that
// itself calls RenderMessage replaces the text it is reading.
void RenderMessage(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(sLastMessage, sizeof(sLastMessage), format, args);
    va_end(args);
    if (sMessageHook)
        sMessageHook(sLastMessage);
    else
        std::fprintf(stderr, "%s\n", sLastMessage);
}

const char *RenderLastMessage() { return sLastMessage; }

// Knows only the formats the device can create surfaces in. The 0 for everything else also serves
// the automatic depth surface: with format UNKNOWN its pitch comes out as 0.
uint32_t RenderFormatBytes(uint32_t format)
{
    switch (format)
    {
    case RENDER_FMT_A8R8G8B8:
    case RENDER_FMT_X8R8G8B8:
    case RENDER_FMT_D24S8:
        return 4;
    case RENDER_FMT_D16:
        return 2;
    default:
        return 0;
    }
}

// Names more formats than the device accepts, because its main use is in refusal messages. The
// result is never null, so it can go straight into a %s; callers print the number beside it for
// formats that come out as "?".
const char *RenderFormatName(uint32_t format)
{
    switch (format)
    {
    case RENDER_FMT_UNKNOWN: return "UNKNOWN";
    case RENDER_FMT_A8R8G8B8: return "A8R8G8B8";
    case RENDER_FMT_X8R8G8B8: return "X8R8G8B8";
    case RENDER_FMT_R5G6B5: return "R5G6B5";
    case RENDER_FMT_A1R5G5B5: return "A1R5G5B5";
    case RENDER_FMT_A4R4G4B4: return "A4R4G4B4";
    case RENDER_FMT_P8: return "P8";
    case RENDER_FMT_D24S8: return "D24S8";
    case RENDER_FMT_D24X8: return "D24X8";
    case RENDER_FMT_D16: return "D16";
    case RENDER_FMT_D32: return "D32";
    case RENDER_FMT_D15S1: return "D15S1";
    case RENDER_FMT_D24X4S4: return "D24X4S4";
    case RENDER_FMT_D16_LOCKABLE: return "D16_LOCKABLE";
    case RENDER_FMT_X1R5G5B5: return "X1R5G5B5";
    case RENDER_FMT_R8G8B8: return "R8G8B8";
    case RENDER_FMT_INDEX16: return "INDEX16";
    case RENDER_FMT_INDEX32: return "INDEX32";
    default: return "?";
    }
}

// Both accepted formats take four bytes per pixel, and the pitch of textures and of the back
// buffer is computed as width * 4 on that ground. A format of another size added here would need
// those places changed too.
static bool IsColorFormat(uint32_t format)
{
    return format == RENDER_FMT_A8R8G8B8 || format == RENDER_FMT_X8R8G8B8;
}

static bool IsDepthFormat(uint32_t format)
{
    return format == RENDER_FMT_D24S8 || format == RENDER_FMT_D16;
}

// The 0 for an unknown type is what makes CreateVertexDeclaration refuse such an element.
uint32_t RenderDeclTypeSize(uint32_t type)
{
    switch (type)
    {
    case RENDER_DECLTYPE_FLOAT1: return 4;
    case RENDER_DECLTYPE_FLOAT2: return 8;
    case RENDER_DECLTYPE_FLOAT3: return 12;
    case RENDER_DECLTYPE_FLOAT4: return 16;
    case RENDER_DECLTYPE_D3DCOLOR: return 4;
    case RENDER_DECLTYPE_UBYTE4: return 4;
    default: return 0;
    }
}

// Four triangles use 12 vertices as a list but 6 as a strip or fan. The strip forms give a nonzero
// result even for a count of 0, so draws test the primitive count itself. Very large counts can
// wrap here; CheckDraw refuses anything above 0x100000 primitives before the result is used.
uint32_t RenderPrimitiveVertexCount(uint32_t type, uint32_t count)
{
    switch (type)
    {
    case RENDER_PT_POINTLIST: return count;
    case RENDER_PT_LINELIST: return count * 2;
    case RENDER_PT_LINESTRIP: return count + 1;
    case RENDER_PT_TRIANGLELIST: return count * 3;
    case RENDER_PT_TRIANGLESTRIP:
    case RENDER_PT_TRIANGLEFAN: return count + 2;
    default: return 0;
    }
}

void RenderDefaultCaps(RenderCaps *c)
{
    // Fields not named below must read as 0, and TextureOpCaps is built up with |= in the loop, so
    // it has to start empty.
    std::memset(c, 0, sizeof(*c));
    c->DeviceType = RENDER_DEVTYPE_HAL;
    c->Caps3 = RENDER_CAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
    c->PresentationIntervals = RENDER_PRESENT_INTERVAL_ONE | RENDER_PRESENT_INTERVAL_IMMEDIATE;
    c->DevCaps = RENDER_DEVCAPS_HWTRANSFORMANDLIGHT | RENDER_DEVCAPS_HWRASTERIZATION | RENDER_DEVCAPS_PUREDEVICE;
    c->PrimitiveMiscCaps = RENDER_PMISCCAPS_CULLNONE | RENDER_PMISCCAPS_CULLCW | RENDER_PMISCCAPS_CULLCCW |
                           RENDER_PMISCCAPS_COLORWRITEENABLE | RENDER_PMISCCAPS_BLENDOP;
    c->RasterCaps = RENDER_PRASTERCAPS_ANISOTROPY | RENDER_PRASTERCAPS_SCISSORTEST;
    c->ZCmpCaps = 0xFF;
    c->AlphaCmpCaps = 0xFF;
    c->SrcBlendCaps = 0x7FF | RENDER_PBLENDCAPS_BLENDFACTOR;
    c->DestBlendCaps = 0x7FF | RENDER_PBLENDCAPS_BLENDFACTOR;
    c->TextureCaps = RENDER_PTEXTURECAPS_PERSPECTIVE | RENDER_PTEXTURECAPS_ALPHA | RENDER_PTEXTURECAPS_PROJECTED |
                     RENDER_PTEXTURECAPS_CUBEMAP | RENDER_PTEXTURECAPS_MIPMAP | RENDER_PTEXTURECAPS_MIPCUBEMAP;
    c->TextureFilterCaps = RENDER_PTFILTERCAPS_MINFPOINT | RENDER_PTFILTERCAPS_MINFLINEAR |
                           RENDER_PTFILTERCAPS_MINFANISOTROPIC | RENDER_PTFILTERCAPS_MIPFPOINT |
                           RENDER_PTFILTERCAPS_MIPFLINEAR | RENDER_PTFILTERCAPS_MAGFPOINT |
                           RENDER_PTFILTERCAPS_MAGFLINEAR | RENDER_PTFILTERCAPS_MAGFANISOTROPIC;
    c->CubeTextureFilterCaps = c->TextureFilterCaps;
    c->TextureAddressCaps = RENDER_PTADDRESSCAPS_WRAP | RENDER_PTADDRESSCAPS_MIRROR | RENDER_PTADDRESSCAPS_CLAMP |
                            RENDER_PTADDRESSCAPS_BORDER;
    // The same 4096 limit is written out in CheckTextureArguments; the two have to change
    // together, or callers that trust the caps get refusals.
    c->MaxTextureWidth = 4096;
    c->MaxTextureHeight = 4096;
    c->MaxAnisotropy = 16;
    c->StencilCaps = 0xFF;
    // One bit per texture operation (bit op - 1) the fixed-function stages do.
    for (uint32_t op = RENDER_TOP_DISABLE; op <= RENDER_TOP_LERP; op++)
        if (op != 22 && op != 23) c->TextureOpCaps |= 1u << (op - 1);
    // These limits are the array sizes of RenderDeviceState, so a caller that stays within the
    // reported caps also stays within the index checks of SetTextureStageState, SetTexture,
    // SetLight and SetStreamSource.
    c->MaxTextureBlendStages = RENDER_MAX_STAGES;
    c->MaxSimultaneousTextures = RENDER_MAX_SAMPLERS;
    c->MaxActiveLights = RENDER_MAX_LIGHTS;
    c->MaxStreams = RENDER_MAX_STREAMS;
    c->MaxVertexIndex = 0xFFFFFF;
    // Stays just under the 0x100000 primitives that CheckDraw lets through.
    c->MaxPrimitiveCount = 0xFFFFF;
    c->VertexShaderVersion = RENDER_VS_VERSION_3_0;
    c->PixelShaderVersion = RENDER_PS_VERSION_3_0;
    c->NumSimultaneousRTs = 1;
    c->StretchRectFilterCaps = RENDER_PTFILTERCAPS_MINFPOINT | RENDER_PTFILTERCAPS_MINFLINEAR |
                               RENDER_PTFILTERCAPS_MAGFPOINT | RENDER_PTFILTERCAPS_MAGFLINEAR;
    c->MaxVertexShaderConst = RENDER_MAX_VS_CONSTANTS;
}

// A depth usage bit decides the answer by format alone, before the resource type is looked at.
// Without it, only surfaces, textures and cube textures in a color format are supported; other
// resource types get false.
bool RenderDefaultSupportsFormat(uint32_t usage, uint32_t resourceType, uint32_t format)
{
    if (usage & RENDER_USAGE_DEPTHSTENCIL) return IsDepthFormat(format);
    if (resourceType == RENDER_RTYPE_SURFACE || resourceType == RENDER_RTYPE_TEXTURE ||
        resourceType == RENDER_RTYPE_CUBETEXTURE)
        return IsColorFormat(format);
    return false;
}

// Full screen and in a window alike: X8R8G8B8 on the display, either 32-bit
// format in the back buffer.
bool RenderDefaultSupportsDisplayFormats(uint32_t displayFormat, uint32_t backBufferFormat)
{
    return displayFormat == RENDER_FMT_X8R8G8B8 && IsColorFormat(backBufferFormat);
}

bool RenderDefaultDepthMatches(uint32_t targetFormat, uint32_t depthFormat)
{
    return IsColorFormat(targetFormat) && IsDepthFormat(depthFormat);
}

// Turns a vertex format code into a declaration for stream 0. Elements come out in a fixed order:
// position, normal, diffuse, specular, then texture coordinates. Position, diffuse and one
// coordinate pair give offsets 0, 12 and 16, a vertex of 24 bytes. The caller's array needs room
// for up to 4 + 8 elements and the end marker.
RenderResult D3DXDeclaratorFromFVF(uint32_t fvf, RenderVertexElement *out)
{
    // A bit outside this mask is refused instead of skipped: an ignored field would leave the
    // offsets of the fields after it wrong.
    const uint32_t known = RENDER_FVF_XYZ | RENDER_FVF_NORMAL | RENDER_FVF_DIFFUSE | RENDER_FVF_SPECULAR |
                           RENDER_FVF_TEXCOUNT_MASK;
    uint32_t textures = (fvf & RENDER_FVF_TEXCOUNT_MASK) >> RENDER_FVF_TEXCOUNT_SHIFT;
    // All refusals come before the first write, so out is untouched when the code is not accepted.
    if (!out || (fvf & ~known) || textures > 8) return RENDER_ERR_INVALIDCALL;
    uint32_t count = 0;
    uint16_t offset = 0;
    // Appends one element at the running offset and moves the offset on by the element's size. The
    // order of the calls below is therefore the memory layout of the vertex.
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index) {
        out[count++] = {0, offset, type, RENDER_DECLMETHOD_DEFAULT, usage, index};
        offset = (uint16_t)(offset + RenderDeclTypeSize(type));
    };
    if (fvf & RENDER_FVF_XYZ) add(RENDER_DECLTYPE_FLOAT3, RENDER_DECLUSAGE_POSITION, 0);
    if (fvf & RENDER_FVF_NORMAL) add(RENDER_DECLTYPE_FLOAT3, RENDER_DECLUSAGE_NORMAL, 0);
    if (fvf & RENDER_FVF_DIFFUSE) add(RENDER_DECLTYPE_D3DCOLOR, RENDER_DECLUSAGE_COLOR, 0);
    if (fvf & RENDER_FVF_SPECULAR) add(RENDER_DECLTYPE_D3DCOLOR, RENDER_DECLUSAGE_COLOR, 1);
    for (uint32_t i = 0; i < textures; i++) add(RENDER_DECLTYPE_FLOAT2, RENDER_DECLUSAGE_TEXCOORD, (uint8_t)i);
    // The marker closes the list for readers such as CreateVertexDeclaration, which walks elements
    // until it meets the end stream.
    out[count] = RENDER_DECL_END();
    return RENDER_OK;
}

// The display modes a window can take: the racing resolutions and common
// wide ones, at 60 Hz.
static const uint32_t kDefaultModes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},
                                            {1280, 960},  {1280, 1024}, {1600, 1200}, {1920, 1080}};

// Other formats have no modes at all, and through this count RenderDefaultMode refuses each index
// for them.
uint32_t RenderDefaultModeCount(uint32_t format)
{
    return format == RENDER_FMT_X8R8G8B8 ? (uint32_t)(sizeof(kDefaultModes) / sizeof(kDefaultModes[0])) : 0;
}

// Leaves out untouched when the index is past the table. The order of the table matters:
// GetAdapterDisplayMode takes the last mode as the current one, which is 1920 x 1080 for a backend
// that answers from here.
bool RenderDefaultMode(uint32_t format, uint32_t index, RenderDisplayMode *out)
{
    if (index >= RenderDefaultModeCount(format)) return false;
    *out = {kDefaultModes[index][0], kDefaultModes[index][1], 60, RENDER_FMT_X8R8G8B8};
    return true;
}

// Render states are stored as 32-bit integers, so float-valued ones such as the fog end travel as
// raw bits: 1.0f becomes 0x3F800000. The memcpy gives the bits without breaking the aliasing rules
// a pointer cast would.
static uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

static void Identity(RenderMatrix *m)
{
    std::memset(m, 0, sizeof(*m));
    for (int i = 0; i < 4; i++) m->m[i][i] = 1.0f;
}

// The state of a new or reset device, as Direct3D 9 starts it.
static void SetDefaultState(RenderDeviceState *s)
{
    // Present must hold completed parameters before this runs, since the depth test and the
    // viewport are taken from it. Bound objects are left alone (UnbindAll handles those), and the
    // backend is not called: CreateDevice and Reset hand it the whole record instead.
    uint32_t *rs = s->RenderStates;
    std::memset(rs, 0, sizeof(s->RenderStates));
    // Depth testing starts on only if the device made its own depth surface.
    rs[RENDER_RS_ZENABLE] = s->Present.EnableAutoDepthStencil ? RENDER_ZB_TRUE : RENDER_ZB_FALSE;
    rs[RENDER_RS_FILLMODE] = RENDER_FILL_SOLID;
    rs[RENDER_RS_SHADEMODE] = RENDER_SHADE_GOURAUD;
    rs[RENDER_RS_ZWRITEENABLE] = 1;
    rs[RENDER_RS_LASTPIXEL] = 1;
    rs[RENDER_RS_SRCBLEND] = RENDER_BLEND_ONE;
    rs[RENDER_RS_DESTBLEND] = RENDER_BLEND_ZERO;
    rs[RENDER_RS_CULLMODE] = RENDER_CULL_CCW;
    rs[RENDER_RS_ZFUNC] = RENDER_CMP_LESSEQUAL;
    rs[RENDER_RS_ALPHAFUNC] = RENDER_CMP_ALWAYS;
    rs[RENDER_RS_FOGEND] = FloatBits(1.0f);
    rs[RENDER_RS_FOGDENSITY] = FloatBits(1.0f);
    rs[RENDER_RS_STENCILFAIL] = RENDER_STENCILOP_KEEP;
    rs[RENDER_RS_STENCILZFAIL] = RENDER_STENCILOP_KEEP;
    rs[RENDER_RS_STENCILPASS] = RENDER_STENCILOP_KEEP;
    rs[RENDER_RS_STENCILFUNC] = RENDER_CMP_ALWAYS;
    rs[RENDER_RS_STENCILMASK] = 0xFFFFFFFF;
    rs[RENDER_RS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[RENDER_RS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[RENDER_RS_CLIPPING] = 1;
    rs[RENDER_RS_LIGHTING] = 1;
    rs[RENDER_RS_COLORVERTEX] = 1;
    rs[RENDER_RS_LOCALVIEWER] = 1;
    rs[RENDER_RS_DIFFUSEMATERIALSOURCE] = RENDER_MCS_COLOR1;
    rs[RENDER_RS_SPECULARMATERIALSOURCE] = RENDER_MCS_COLOR2;
    rs[RENDER_RS_MULTISAMPLEANTIALIAS] = 1;
    rs[RENDER_RS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[RENDER_RS_COLORWRITEENABLE] = 0xF;
    rs[RENDER_RS_BLENDOP] = RENDER_BLENDOP_ADD;
    rs[RENDER_RS_BLENDFACTOR] = 0xFFFFFFFF;

    for (uint32_t i = 0; i < RENDER_MAX_SAMPLERS; i++)
    {
        uint32_t *ss = s->SamplerStates[i];
        std::memset(ss, 0, sizeof(s->SamplerStates[i]));
        ss[RENDER_SAMP_ADDRESSU] = RENDER_TADDRESS_WRAP;
        ss[RENDER_SAMP_ADDRESSV] = RENDER_TADDRESS_WRAP;
        ss[RENDER_SAMP_ADDRESSW] = RENDER_TADDRESS_WRAP;
        ss[RENDER_SAMP_MAGFILTER] = RENDER_TEXF_POINT;
        ss[RENDER_SAMP_MINFILTER] = RENDER_TEXF_POINT;
        ss[RENDER_SAMP_MIPFILTER] = RENDER_TEXF_NONE;
        ss[RENDER_SAMP_MAXANISOTROPY] = 1;
    }
    for (uint32_t i = 0; i < RENDER_MAX_STAGES; i++)
    {
        uint32_t *ts = s->StageStates[i];
        std::memset(ts, 0, sizeof(s->StageStates[i]));
        // Only stage 0 is active at the start; with the later stages disabled, the fixed-function
        // chain ends after one texture.
        ts[RENDER_TSS_COLOROP] = i == 0 ? RENDER_TOP_MODULATE : RENDER_TOP_DISABLE;
        ts[RENDER_TSS_COLORARG1] = RENDER_TA_TEXTURE;
        ts[RENDER_TSS_COLORARG2] = RENDER_TA_CURRENT;
        ts[RENDER_TSS_ALPHAOP] = i == 0 ? RENDER_TOP_SELECTARG1 : RENDER_TOP_DISABLE;
        ts[RENDER_TSS_ALPHAARG1] = RENDER_TA_TEXTURE;
        ts[RENDER_TSS_ALPHAARG2] = RENDER_TA_CURRENT;
        // Each stage starts out reading the texture coordinate set of its own number.
        ts[RENDER_TSS_TEXCOORDINDEX] = i;
        ts[RENDER_TSS_COLORARG0] = RENDER_TA_CURRENT;
        ts[RENDER_TSS_ALPHAARG0] = RENDER_TA_CURRENT;
        ts[RENDER_TSS_RESULTARG] = RENDER_TA_CURRENT;
        Identity(&s->TextureTransforms[i]);
    }
    Identity(&s->World);
    Identity(&s->View);
    Identity(&s->Projection);
    std::memset(s->Lights, 0, sizeof(s->Lights));
    for (uint32_t i = 0; i < RENDER_MAX_LIGHTS; i++)
    {
        s->Lights[i].Type = RENDER_LIGHT_DIRECTIONAL;
        s->Lights[i].Diffuse = {1, 1, 1, 0};
        s->Lights[i].Direction = {0, 0, 1};
        s->LightEnabled[i] = false;
    }
    std::memset(&s->Material, 0, sizeof(s->Material));
    // Covers the whole back buffer. The sizes are real by now, because CheckPresentParameters has
    // replaced zeros with the window's size.
    s->Viewport = {0, 0, s->Present.BackBufferWidth, s->Present.BackBufferHeight, 0.0f, 1.0f};
    std::memset(s->VertexConstants, 0, sizeof(s->VertexConstants));
    std::memset(s->PixelConstants, 0, sizeof(s->PixelConstants));
    // Written directly instead of through SetProgram, so no OnProgram call goes out from here.
    s->Program = nullptr;
    s->InScene = false;
}

// Drops every binding of the device (a reset and the end of the device).
static void UnbindAll(RenderDeviceState *s)
{
    // Each slot is cleared right after its binding is dropped, so running this twice does not give
    // a binding back twice. Reset depends on that when the backend refuses. Empty slots are passed
    // along as null.
    for (uint32_t i = 0; i < RENDER_MAX_SAMPLERS; i++)
    {
        RenderObjectUnbind(s->Textures[i]);
        s->Textures[i] = nullptr;
    }
    for (uint32_t i = 0; i < RENDER_MAX_STREAMS; i++)
    {
        RenderObjectUnbind(s->Streams[i]);
        s->Streams[i] = nullptr;
        s->StreamOffsets[i] = s->StreamStrides[i] = 0;
    }
    RenderObjectUnbind(s->Indices);
    s->Indices = nullptr;
    RenderObjectUnbind(s->Declaration);
    s->Declaration = nullptr;
    RenderObjectUnbind(s->RenderTarget);
    s->RenderTarget = nullptr;
    RenderObjectUnbind(s->DepthStencil);
    s->DepthStencil = nullptr;
    // The current program is not a counted binding and is not touched here; SetDefaultState and
    // Release clear it themselves.
    RenderObjectUnbind(s->VertexShader);
    s->VertexShader = nullptr;
}

// The back buffer and the automatic depth surface take the sizes of the
// present parameters; the device starts drawing into them.
static void SetImplicitSurfaces(RenderDeviceState *s)
{
    // The target and depth slots are overwritten without an unbind, so they must be empty on
    // entry: CreateDevice starts from a zeroed record, and Reset calls UnbindAll first.
    RenderPresentParameters &p = s->Present;
    RenderSurface *b = s->BackBuffer;
    b->Width = p.BackBufferWidth;
    b->Height = p.BackBufferHeight;
    b->Format = p.BackBufferFormat;
    b->MultiSampleType = p.MultiSampleType;
    b->MultiSampleQuality = p.MultiSampleQuality;
    b->Pitch = b->Width * 4;
    RenderSurface *d = s->AutoDepthStencil;
    d->Width = p.BackBufferWidth;
    d->Height = p.BackBufferHeight;
    // The depth surface object exists even when no automatic depth was asked for. It then has
    // format UNKNOWN and pitch 0 and is not bound. With depth, a width of 640 gives a pitch of
    // 2560 bytes for D24S8 and 1280 for D16.
    d->Format = p.EnableAutoDepthStencil ? p.AutoDepthStencilFormat : RENDER_FMT_UNKNOWN;
    d->MultiSampleType = p.MultiSampleType;
    d->MultiSampleQuality = p.MultiSampleQuality;
    d->Pitch = d->Width * RenderFormatBytes(d->Format);
    s->RenderTarget = b;
    // A binding is counted apart from the callers' references. RefCount therefore stays at 0 until
    // someone fetches the surface, which is what Reset looks at.
    RenderObjectBind(b);
    if (p.EnableAutoDepthStencil)
    {
        s->DepthStencil = d;
        RenderObjectBind(d);
    }
}

// Bypasses Register on purpose of lifetime: the surface takes no reference on the device, so the
// device's own surfaces cannot keep it alive. Size and format are still unset; SetImplicitSurfaces
// fills them. Linking puts the surface among the live objects that Reset and Release walk.
static RenderSurface *NewImplicitSurface(RenderDevice *device, uint32_t usage)
{
    RenderSurface *surface = new RenderSurface();
    surface->Device = device;
    surface->Type = RENDER_RTYPE_SURFACE;
    surface->Pool = RENDER_POOL_DEFAULT;
    surface->Usage = usage;
    surface->Implicit = true;
    RenderObjectLink(surface);
    return surface;
}

// Checks and completes present parameters; false (with a message) when the
// device cannot give them.
static bool CheckPresentParameters(RenderBackend *backend, RenderPresentParameters *p, PlatformWindow window)
{
    // A zero side means the client area of the window, for each side separately: 800 x 0 in a 1024
    // x 768 window becomes 800 x 768. The parameters are changed in place even if a later check
    // fails, so callers pass a copy.
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0)
    {
        // The starting values stand if the window call leaves the rectangle unchanged.
        PlatformRect client = {0, 0, 640, 480};
        PlatformGetClientRect(p->hDeviceWindow ? p->hDeviceWindow : window, &client);
        if (p->BackBufferWidth == 0) p->BackBufferWidth = (uint32_t)(client.Right - client.Left);
        if (p->BackBufferHeight == 0) p->BackBufferHeight = (uint32_t)(client.Bottom - client.Top);
    }
    if (p->BackBufferFormat == RENDER_FMT_UNKNOWN) p->BackBufferFormat = RENDER_FMT_X8R8G8B8;
    if (p->BackBufferCount == 0) p->BackBufferCount = 1;
    // Zero is tested again because a window can have an empty client area. A negative extent turns
    // into a huge number in the unsigned cast and fails the upper limit.
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0 || p->BackBufferWidth > 8192 ||
        p->BackBufferHeight > 8192)
    {
        RenderMessage("render device: a back buffer of %u x %u is refused", p->BackBufferWidth, p->BackBufferHeight);
        return false;
    }
    if (!IsColorFormat(p->BackBufferFormat))
    {
        RenderMessage("render device: back-buffer format %s (%u) is not supported",
                      RenderFormatName(p->BackBufferFormat), p->BackBufferFormat);
        return false;
    }
    // The depth format is looked at only when it will be used; without automatic depth any value
    // passes.
    if (p->EnableAutoDepthStencil && !IsDepthFormat(p->AutoDepthStencilFormat))
    {
        RenderMessage("render device: depth format %s (%u) is not supported",
                      RenderFormatName(p->AutoDepthStencilFormat), p->AutoDepthStencilFormat);
        return false;
    }
    if (p->MultiSampleType != RENDER_MULTISAMPLE_NONE)
    {
        // Qualities count from 0, so 4 levels allow 0 to 3. A type the backend does not offer has
        // 0 levels, and then even quality 0 is refused.
        uint32_t levels = backend->GetMultiSampleQualityLevels(p->BackBufferFormat, p->MultiSampleType);
        if (p->MultiSampleQuality >= levels)
        {
            RenderMessage("render device: multisampling %u quality %u is not available", p->MultiSampleType,
                          p->MultiSampleQuality);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// System

uint32_t RenderSystem::AddRef() { return ++RefCount; }

// Deletes the backend together with the system. Each device holds a reference on its system from
// CreateDevice, so the backend outlasts the devices that draw through it, even if the caller lets
// go of the system first.
uint32_t RenderSystem::Release()
{
    if (RefCount == 0) return 0;
    uint32_t left = --RefCount;
    if (left == 0)
    {
        delete Backend;
        delete this;
    }
    return left;
}

uint32_t RenderSystem::GetAdapterCount() { return 1; }

RenderResult RenderSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t flags, RenderAdapterIdentifier *out)
{
    if (adapter != 0 || !out) return RENDER_ERR_INVALIDCALL;
    // Clearing first means that fields the backend does not fill read as 0 or as empty text.
    std::memset(out, 0, sizeof(*out));
    Backend->GetAdapterIdentifier(flags, out);
    return RENDER_OK;
}

uint32_t RenderSystem::GetAdapterModeCount(uint32_t adapter, uint32_t format)
{
    return adapter == 0 ? Backend->GetModeCount(format) : 0;
}

RenderResult RenderSystem::EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, RenderDisplayMode *out)
{
    if (adapter != 0 || !out) return RENDER_ERR_INVALIDCALL;
    return Backend->GetMode(format, index, out) ? RENDER_OK : RENDER_ERR_INVALIDCALL;
}

// No current desktop mode is asked for: the last X8R8G8B8 mode in the backend's list is reported.
// An empty list gives NOTAVAILABLE.
RenderResult RenderSystem::GetAdapterDisplayMode(uint32_t adapter, RenderDisplayMode *out)
{
    if (adapter != 0 || !out) return RENDER_ERR_INVALIDCALL;
    uint32_t count = Backend->GetModeCount(RENDER_FMT_X8R8G8B8);
    if (count == 0 || !Backend->GetMode(RENDER_FMT_X8R8G8B8, count - 1, out)) return RENDER_ERR_NOTAVAILABLE;
    return RENDER_OK;
}

RenderResult RenderSystem::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, RenderCaps *out)
{
    if (adapter != 0 || !out) return RENDER_ERR_INVALIDCALL;
    if (deviceType != RENDER_DEVTYPE_HAL) return RENDER_ERR_NOTAVAILABLE;
    std::memset(out, 0, sizeof(*out));
    Backend->GetCaps(out);
    return RENDER_OK;
}

// INVALIDCALL means the question itself was wrong (adapter or device type), NOTAVAILABLE that the
// backend answered no. The display format, the unnamed parameter, has no influence on the answer.
RenderResult RenderSystem::CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t, uint32_t usage,
                                             uint32_t resourceType, uint32_t format)
{
    if (adapter != 0 || deviceType != RENDER_DEVTYPE_HAL) return RENDER_ERR_INVALIDCALL;
    return Backend->SupportsFormat(usage, resourceType, format) ? RENDER_OK : RENDER_ERR_NOTAVAILABLE;
}

RenderResult RenderSystem::CheckDeviceType(uint32_t adapter, uint32_t deviceType, uint32_t displayFormat,
                                           uint32_t backBufferFormat, bool windowed)
{
    if (adapter != 0 || deviceType != RENDER_DEVTYPE_HAL) return RENDER_ERR_INVALIDCALL;
    return Backend->SupportsDisplayFormats(displayFormat, backBufferFormat, windowed) ? RENDER_OK
                                                                                     : RENDER_ERR_NOTAVAILABLE;
}

RenderResult RenderSystem::CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, uint32_t,
                                                  uint32_t targetFormat, uint32_t depthFormat)
{
    if (adapter != 0 || deviceType != RENDER_DEVTYPE_HAL) return RENDER_ERR_INVALIDCALL;
    return Backend->DepthMatches(targetFormat, depthFormat) ? RENDER_OK : RENDER_ERR_NOTAVAILABLE;
}

uint32_t RenderSystem::GetTotalVideoMemory() { return Backend->GetTotalVideoMemory(); }

// The windowed flag is ignored. The level count is set to 0 before any check, so a caller that
// skips the result code still reads 0 after a refusal.
RenderResult RenderSystem::CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t format, bool,
                                                      uint32_t type, uint32_t *qualityLevels)
{
    if (qualityLevels) *qualityLevels = 0;
    if (adapter != 0 || deviceType != RENDER_DEVTYPE_HAL) return RENDER_ERR_INVALIDCALL;
    // No multisampling counts as one level without asking the backend.
    uint32_t levels = type == RENDER_MULTISAMPLE_NONE ? 1 : Backend->GetMultiSampleQualityLevels(format, type);
    if (levels == 0) return RENDER_ERR_NOTAVAILABLE;
    if (qualityLevels) *qualityLevels = levels;
    return RENDER_OK;
}

// Completes the parameters, builds the device with its state record and two implicit surfaces, and
// only then calls the backend, which finds a full record. The caller gets one reference on the
// device and, on success, the completed parameters back.
RenderResult RenderSystem::CreateDevice(uint32_t adapter, uint32_t deviceType, PlatformWindow window,
                                        uint32_t behaviourFlags, RenderPresentParameters *parameters,
                                        RenderDevice **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    if (adapter != 0 || !parameters) return RENDER_ERR_INVALIDCALL;
    if (deviceType != RENDER_DEVTYPE_HAL) return RENDER_ERR_NOTAVAILABLE;
    if (!window && !parameters->hDeviceWindow)
    {
        RenderMessage("render device: CreateDevice needs a window");
        return RENDER_ERR_INVALIDCALL;
    }
    // All work is done on this copy. The caller's structure is written only after the backend has
    // accepted, so a failed call leaves it as it was.
    RenderPresentParameters p = *parameters;
    if (!p.hDeviceWindow) p.hDeviceWindow = window;
    if (!CheckPresentParameters(Backend, &p, window)) return RENDER_ERR_INVALIDCALL;

    RenderDevice *device = new RenderDevice();
    RenderDeviceState *state = new RenderDeviceState();
    // A record of zeros means empty binding slots, no live objects and no reset blockers, which
    // SetImplicitSurfaces and the counters start from.
    std::memset(state, 0, sizeof(*state));
    device->System = this;
    device->Backend = Backend;
    device->State = state;
    state->RefCount = 1;
    state->Present = p;
    state->BehaviorFlags = behaviourFlags;
    // The focus window falls back to the device window, so it is set even if the caller gave only
    // the latter.
    state->FocusWindow = window ? window : p.hDeviceWindow;
    state->SoftwareVertexProcessing = (behaviourFlags & RENDER_CREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    // The surfaces are linked among the live objects, and that list sits in the state record, so
    // device->State is set before this.
    state->BackBuffer = NewImplicitSurface(device, RENDER_USAGE_RENDERTARGET);
    state->AutoDepthStencil = NewImplicitSurface(device, RENDER_USAGE_DEPTHSTENCIL);
    SetImplicitSurfaces(state);
    SetDefaultState(state);
    RenderResult result = Backend->CreateDevice(p.hDeviceWindow, behaviourFlags, state);
    if (RENDER_FAILED(result))
    {
        // SetImplicitSurfaces bound these two; the bindings are given back before the objects are
        // deleted. DepthStencil is null here when no automatic depth was asked for.
        RenderObjectUnbind(state->RenderTarget);
        RenderObjectUnbind(state->DepthStencil);
        // The implicit surfaces have no backend objects yet; free them here.
        RenderResource *objects[2] = {state->BackBuffer, state->AutoDepthStencil};
        for (RenderResource *o : objects) delete o;
        delete state;
        delete device;
        return result;
    }
    *parameters = p;
    // This reference on the system is the one RenderDevice::Release gives back as its last step.
    AddRef();
    *out = device;
    return RENDER_OK;
}

// ---------------------------------------------------------------------------
// Device lifetime

uint32_t RenderDevice::AddRef() { return ++State->RefCount; }

// Objects made by Register each hold a device reference, so the count reaches 0 only after those
// are gone too, not when the caller drops its own. The order of the teardown matters: bindings,
// objects, backend device, state record, and the system last.
uint32_t RenderDevice::Release()
{
    if (State->RefCount == 0) return 0;
    uint32_t left = --State->RefCount;
    if (left != 0) return left;
    // The last reference: drop the bindings, then whatever still lives (the
    // implicit surfaces, objects held only by bindings).
    State->RefCount = 1; // keep the device alive while its objects go
    UnbindAll(State);
    State->Program = nullptr;
    // The head is read afresh on each turn instead of following LiveNext, because destroying an
    // object takes it off the list, and a saved next pointer could be stale. The loop ends only
    // because of that removal.
    while (State->Live)
    {
        RenderResource *object = State->Live;
        if (!RenderObjectIsImplicit(object))
            RenderMessage("render device: object #%u was still alive when the device ended", object->Serial);
        RenderObjectDestroy(object);
    }
    // Comes after the objects, which still need the backend device when they are destroyed.
    Backend->DestroyDevice();
    // Kept in a local, since the member cannot be read after delete this. The system is released
    // last because that may delete the backend as well.
    RenderSystem *system = System;
    delete State;
    delete this;
    system->Release();
    return 0;
}

// Holders add a positive delta when they take device state and the matching negative one when they
// give it up. Reset is refused while the sum is above 0.
void RenderDevice::AddResetBlocker(int delta) { State->ResetBlockers += delta; }

RenderResult RenderDevice::TestCooperativeLevel() { return Backend->TestCooperativeLevel(); }

// Checks everything that can be checked before changing anything: a refusal for living objects or
// bad parameters leaves bindings and states in place. After that, all bindings and states go back
// to their start values, whether or not the backend succeeds.
RenderResult RenderDevice::Reset(RenderPresentParameters *parameters)
{
    if (!parameters) return RENDER_ERR_INVALIDCALL;
    // Everything of the default pool must be gone, as must the callers'
    // references of the back buffer and the depth surface.
    uint32_t blocking = 0;
    for (RenderResource *o = State->Live; o; o = o->LiveNext)
    {
        // The implicit surfaces are always on the list, so only a reference a caller still holds
        // from GetBackBuffer or a similar call counts against the reset.
        if (RenderObjectIsImplicit(o))
        {
            if (o->RefCount > 0) blocking++;
        }
        else if (o->Pool == RENDER_POOL_DEFAULT && o->Type != RENDER_RTYPE_VERTEXDECLARATION && o->RefCount > 0)
        {
            blocking++;
        }
    }
    if (blocking > 0 || State->ResetBlockers > 0)
    {
        RenderMessage("render device: Reset refused: %u default-pool objects and %d effects still hold the device",
                      blocking, State->ResetBlockers);
        Backend->Note("Reset refused: default-pool objects alive");
        return RENDER_ERR_INVALIDCALL;
    }
    RenderPresentParameters p = *parameters;
    if (!p.hDeviceWindow) p.hDeviceWindow = State->Present.hDeviceWindow;
    if (!CheckPresentParameters(Backend, &p, State->Present.hDeviceWindow)) return RENDER_ERR_INVALIDCALL;

    // Also empties the target and depth slots that SetImplicitSurfaces overwrites without
    // unbinding.
    UnbindAll(State);
    // Kept for the failure path, which needs the old sizes and formats for the implicit surfaces.
    RenderPresentParameters previous = State->Present;
    State->Present = p;
    SetImplicitSurfaces(State);
    // The backend finds the start states in place (it keeps its own record of the states told).
    SetDefaultState(State);
    RenderResult result = Backend->Reset(State);
    if (RENDER_FAILED(result))
    {
        // The device stays as it was (lost until a reset succeeds).
        UnbindAll(State);
        // Only the present parameters and the implicit surfaces return to what they were.
        // Textures, buffers and states set before the call are not restored.
        State->Present = previous;
        SetImplicitSurfaces(State);
        SetDefaultState(State);
        return result;
    }
    // Written a second time so that the record holds the start values whatever the backend changed
    // in it during its reset.
    SetDefaultState(State);
    *parameters = p;
    return RENDER_OK;
}

// Refused between BeginScene and EndScene. The frame counter moves on even if the backend reports
// an error, so it counts attempts, not pictures shown.
RenderResult RenderDevice::Present()
{
    if (State->InScene) return RENDER_ERR_INVALIDCALL;
    RenderResult result = Backend->Present();
    State->Frame++;
    return result;
}

RenderResult RenderDevice::GetDeviceCaps(RenderCaps *out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    std::memset(out, 0, sizeof(*out));
    Backend->GetCaps(out);
    return RENDER_OK;
}

RenderResult RenderDevice::GetDirect3D(RenderSystem **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    // The caller owns this reference and must release it.
    System->AddRef();
    *out = System;
    return RENDER_OK;
}

RenderResult RenderDevice::GetCreationParameters(RenderCreationParameters *out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = {RENDER_ADAPTER_DEFAULT, RENDER_DEVTYPE_HAL, State->FocusWindow, State->BehaviorFlags};
    return RENDER_OK;
}

// Stores the flag and leaves a note in the log; unlike the Set calls for states, it sends no
// OnState.
RenderResult RenderDevice::SetSoftwareVertexProcessing(bool software)
{
    State->SoftwareVertexProcessing = software;
    Backend->Note(software ? "SetSoftwareVertexProcessing 1" : "SetSoftwareVertexProcessing 0");
    return RENDER_OK;
}

bool RenderDevice::GetSoftwareVertexProcessing() { return State->SoftwareVertexProcessing; }

// Scenes do not nest: a second BeginScene, or an EndScene with none open, is an error and does not
// reach the backend. CheckDraw reads the same flag and refuses draws outside a scene.
RenderResult RenderDevice::BeginScene()
{
    if (State->InScene) return RENDER_ERR_INVALIDCALL;
    State->InScene = true;
    Backend->BeginScene();
    return RENDER_OK;
}

RenderResult RenderDevice::EndScene()
{
    if (!State->InScene) return RENDER_ERR_INVALIDCALL;
    State->InScene = false;
    Backend->EndScene();
    return RENDER_OK;
}

RenderResult RenderDevice::Clear(uint32_t count, const RenderRect *rects, uint32_t flags, uint32_t color, float z,
                                 uint32_t stencil)
{
    // Only the three lowest flag bits are known, and at least one must be set. A count above 0
    // needs the rectangles; a count of 0 goes through with or without them.
    if ((count > 0 && !rects) || flags == 0 || (flags & ~7u)) return RENDER_ERR_INVALIDCALL;
    // Besides refusing a clear of something not bound, this lets the next check read the depth
    // surface's format without a null test.
    if ((flags & (RENDER_CLEAR_ZBUFFER | RENDER_CLEAR_STENCIL)) && !State->DepthStencil)
        return RENDER_ERR_INVALIDCALL;
    // D24S8 is the one accepted depth format with stencil bits; D16 has none to clear.
    if ((flags & RENDER_CLEAR_STENCIL) && State->DepthStencil->Format != RENDER_FMT_D24S8)
        return RENDER_ERR_INVALIDCALL;
    if (z < 0.0f || z > 1.0f) return RENDER_ERR_INVALIDCALL;
    Backend->Clear(count, rects, flags, color, z, stencil);
    return RENDER_OK;
}

// A mask of 0 succeeds without a call, because the backend is promised a mask that is not 0.
RenderResult RenderDevice::ClearMasked(uint32_t writeMask, uint32_t color)
{
    if (writeMask & ~15u) return RENDER_ERR_INVALIDCALL;
    if (writeMask != 0) Backend->ClearMasked(writeMask, color);
    return RENDER_OK;
}

// ---------------------------------------------------------------------------
// Targets

static void ReturnSurface(RenderSurface *surface, RenderSurface **out)
{
    // The getters hand out a counted reference that the caller must release. One that is kept on
    // the back buffer or the depth surface makes the next Reset fail.
    if (surface) surface->AddRef();
    *out = surface;
}

// Just the first back buffer of the first swap chain can be fetched, even if the present
// parameters ask for a larger BackBufferCount.
RenderResult RenderDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, RenderSurface **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    if (swapChain != 0 || index != 0 || type != RENDER_BACKBUFFER_TYPE_MONO) return RENDER_ERR_INVALIDCALL;
    ReturnSurface(State->BackBuffer, out);
    return RENDER_OK;
}

RenderResult RenderDevice::GetDepthStencilSurface(RenderSurface **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    // Having no depth surface bound is reported apart from a bad argument, so callers can treat it
    // as an ordinary case.
    if (!State->DepthStencil) return RENDER_ERR_NOTFOUND;
    ReturnSurface(State->DepthStencil, out);
    return RENDER_OK;
}

RenderResult RenderDevice::GetRenderTarget(uint32_t index, RenderSurface **out)
{
    if (!out || index != 0) return RENDER_ERR_INVALIDCALL;
    ReturnSurface(State->RenderTarget, out);
    return RENDER_OK;
}

// Null is not owned. Setters that take null to mean unbind test for it before they ask.
static bool Owned(const RenderDevice *device, const RenderResource *object)
{
    return object && object->Device == device;
}

RenderResult RenderDevice::SetRenderTarget(uint32_t index, RenderSurface *surface)
{
    if (index != 0 || !Owned(this, surface) || !(surface->Usage & RENDER_USAGE_RENDERTARGET))
    {
        RenderMessage("render device: SetRenderTarget needs a render-target surface at index 0");
        return RENDER_ERR_INVALIDCALL;
    }
    // The new binding is taken before the old one is dropped. If the same surface is set again,
    // the other order could give up its last hold in between.
    RenderObjectBind(surface);
    RenderObjectUnbind(State->RenderTarget);
    State->RenderTarget = surface;
    // Setting a target resets the viewport to all of it, so a caller that wants a smaller viewport
    // must set it after the target, not before.
    State->Viewport = {0, 0, surface->Width, surface->Height, 0.0f, 1.0f};
    Backend->OnTargets();
    Backend->OnViewport();
    return RENDER_OK;
}

// Null is allowed and unbinds the depth surface; Clear then refuses the depth and stencil flags.
// Unlike SetRenderTarget, this leaves the viewport alone.
RenderResult RenderDevice::SetDepthStencilSurface(RenderSurface *surface)
{
    if (surface && (!Owned(this, surface) || !(surface->Usage & RENDER_USAGE_DEPTHSTENCIL)))
        return RENDER_ERR_INVALIDCALL;
    RenderObjectBind(surface);
    RenderObjectUnbind(State->DepthStencil);
    State->DepthStencil = surface;
    Backend->OnTargets();
    return RENDER_OK;
}

RenderResult RenderDevice::SetViewport(const RenderViewport *viewport)
{
    if (!viewport) return RENDER_ERR_INVALIDCALL;
    // Not null while the device lives: SetRenderTarget refuses null, and a reset binds the back
    // buffer again.
    const RenderSurface *target = State->RenderTarget;
    // The sums are made in 64 bits. With X = 0xFFFFFFFF and Width = 2, a 32-bit sum would wrap to
    // 1 and pass.
    if (viewport->Width == 0 || viewport->Height == 0 || (uint64_t)viewport->X + viewport->Width > target->Width ||
        (uint64_t)viewport->Y + viewport->Height > target->Height || viewport->MinZ < 0.0f ||
        viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ)
        return RENDER_ERR_INVALIDCALL;
    State->Viewport = *viewport;
    Backend->OnViewport();
    return RENDER_OK;
}

RenderResult RenderDevice::GetViewport(RenderViewport *out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = State->Viewport;
    return RENDER_OK;
}

// Right and bottom are exclusive, so right may equal the width. Empty and reversed rectangles are
// refused as well.
static bool RectInside(const RenderRect &r, const RenderSurface *s)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= (int32_t)s->Width &&
           r.bottom <= (int32_t)s->Height;
}

// A null rectangle stands for the whole surface. Color surfaces only; the destination must be a
// render target without multisampling, while the source may be multisampled but has to be in the
// default pool.
RenderResult RenderDevice::StretchRect(RenderSurface *source, const RenderRect *sourceRect, RenderSurface *dest,
                                       const RenderRect *destRect, uint32_t filter)
{
    if (!Owned(this, source) || !Owned(this, dest) || source == dest)
        return RENDER_ERR_INVALIDCALL;
    RenderRect s = {0, 0, (int32_t)source->Width, (int32_t)source->Height};
    RenderRect d = {0, 0, (int32_t)dest->Width, (int32_t)dest->Height};
    if (sourceRect) s = *sourceRect;
    if (destRect) d = *destRect;
    bool colour = IsColorFormat(source->Format) && IsColorFormat(dest->Format);
    if (!colour || !(dest->Usage & RENDER_USAGE_RENDERTARGET) || source->Pool != RENDER_POOL_DEFAULT ||
        dest->MultiSampleType != RENDER_MULTISAMPLE_NONE || !RectInside(s, source) || !RectInside(d, dest) ||
        filter > RENDER_STRETCH_LINEAR)
    {
        RenderMessage("render device: StretchRect from surface #%u to #%u refused", source->Serial, dest->Serial);
        return RENDER_ERR_INVALIDCALL;
    }
    Backend->StretchRect(source, s, dest, d, filter);
    return RENDER_OK;
}

// ---------------------------------------------------------------------------
// Creation

static RenderResult Register(RenderDevice *device, RenderResource *object)
{
    object->Device = device;
    // Linked before the backend sees it, so the failure path can use the ordinary
    // RenderObjectDestroy.
    RenderObjectLink(object);
    RenderResult result = device->Backend->CreateObject(object);
    if (RENDER_FAILED(result))
    {
        RenderObjectDestroy(object);
        return result;
    }
    object->RefCount = 1;
    device->AddRef();
    return RENDER_OK;
}

// Halves the larger side down to 1 and counts the steps: 256 x 64 gives 9 levels, and 5 x 3 gives
// 3 (5, 2, 1).
static uint32_t FullChain(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    uint32_t size = width > height ? width : height;
    while (size > 1)
    {
        size >>= 1;
        levels++;
    }
    return levels;
}

static bool CheckTextureArguments(uint32_t width, uint32_t height, uint32_t usage, uint32_t format, uint32_t pool)
{
    if (width == 0 || height == 0 || width > 4096 || height > 4096) return false;
    if (!IsColorFormat(format))
    {
        RenderMessage("render device: texture format %s (%u) is not supported", RenderFormatName(format), format);
        return false;
    }
    // Any usage bit not listed, depth-stencil included, is refused for textures.
    if (usage & ~(RENDER_USAGE_RENDERTARGET | RENDER_USAGE_DYNAMIC | RENDER_USAGE_WRITEONLY)) return false;
    if ((usage & RENDER_USAGE_RENDERTARGET) && pool != RENDER_POOL_DEFAULT) return false;
    if ((usage & RENDER_USAGE_DYNAMIC) && (usage & RENDER_USAGE_RENDERTARGET)) return false;
    // Relies on SCRATCH being the highest pool number, so that one comparison covers the range.
    return pool <= RENDER_POOL_SCRATCH;
}

// Shared by plain and cube textures. Fills in the texture and one surface for each face and level,
// then registers the texture alone; the surfaces are reached through it and are not linked by
// themselves. It owns the texture from the start and frees it on failure.
static RenderResult CreateAnyTexture(RenderDevice *device, RenderBaseTexture *texture, uint32_t type, uint32_t width,
                                     uint32_t height, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool)
{
    uint32_t chain = FullChain(width, height);
    // 0 asks for the full chain, and a number beyond it is cut down: 20 levels for a 256 x 256
    // texture become 9.
    if (levels == 0 || levels > chain) levels = chain;
    if (usage & RENDER_USAGE_RENDERTARGET) levels = levels > 1 ? levels : 1;
    texture->Type = type;
    texture->Pool = pool;
    texture->Usage = usage;
    texture->Format = format;
    texture->Width = width;
    texture->Height = height;
    texture->Levels = levels;
    texture->FaceCount = type == RENDER_RTYPE_CUBETEXTURE ? 6 : 1;
    // One flat array for all faces, reached through SurfaceAt. A cube of edge 128 has 8 levels, so
    // 48 surfaces.
    texture->Surfaces = new RenderSurface[levels * texture->FaceCount];
    // Textures that can be locked keep a copy of their bits.
    bool kept = pool != RENDER_POOL_DEFAULT || (usage & RENDER_USAGE_DYNAMIC);
    for (uint32_t face = 0; face < texture->FaceCount; face++)
    {
        for (uint32_t level = 0; level < levels; level++)
        {
            RenderSurface *s = texture->SurfaceAt(face, level);
            s->Device = device;
            s->Type = RENDER_RTYPE_SURFACE;
            s->Pool = pool;
            s->Usage = usage;
            s->Format = format;
            // Ties the level to its texture, since the level has no entry of its own among the
            // live objects.
            s->Container = texture;
            // A side that would shift to 0 stays at 1, as the smaller side of an oblong texture
            // reaches 1 first: 256 x 64 at level 7 is 2 x 1.
            s->Width = width >> level ? width >> level : 1;
            s->Height = height >> level ? height >> level : 1;
            s->Face = face;
            s->Level = level;
            s->Pitch = s->Width * 4;
            if (kept)
            {
                // Zeroed, so a texture that is locked before anything was written reads as zeros.
                s->Memory = (uint8_t *)std::calloc((size_t)s->Pitch * s->Height, 1);
                if (!s->Memory)
                {
                    // Levels not reached yet have no memory, and free accepts null. The texture is
                    // not registered at this point, so it is deleted directly and not through
                    // RenderObjectDestroy.
                    for (uint32_t i = 0; i < levels * texture->FaceCount; i++) std::free(texture->Surfaces[i].Memory);
                    delete[] texture->Surfaces;
                    delete texture;
                    return RENDER_E_OUTOFMEMORY;
                }
            }
        }
    }
    return Register(device, texture);
}

RenderResult RenderDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                         uint32_t format, uint32_t pool, RenderTexture **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    if (!CheckTextureArguments(width, height, usage, format, pool)) return RENDER_ERR_INVALIDCALL;
    RenderTexture *texture = new RenderTexture();
    RenderResult result =
        CreateAnyTexture(this, texture, RENDER_RTYPE_TEXTURE, width, height, levels, usage, format, pool);
    // Set only on success, because after a failure the texture has already been freed.
    if (RENDER_SUCCEEDED(result)) *out = texture;
    return result;
}

// The edge length serves as both width and height, so the checks and the level count are those of
// a square texture.
RenderResult RenderDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format,
                                             uint32_t pool, RenderCubeTexture **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    if (!CheckTextureArguments(edge, edge, usage, format, pool)) return RENDER_ERR_INVALIDCALL;
    RenderCubeTexture *texture = new RenderCubeTexture();
    RenderResult result =
        CreateAnyTexture(this, texture, RENDER_RTYPE_CUBETEXTURE, edge, edge, levels, usage, format, pool);
    if (RENDER_SUCCEEDED(result)) *out = texture;
    return result;
}

// Makes the standalone surfaces, both render targets and depth surfaces; the usage decides which
// family of formats is allowed. They are placed in the default pool, so one that a caller still
// holds blocks Reset.
static RenderResult CreateSurface(RenderDevice *device, uint32_t width, uint32_t height, uint32_t format,
                                  uint32_t multiSample, uint32_t quality, uint32_t usage, bool lockable,
                                  RenderSurface **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    bool depth = usage == RENDER_USAGE_DEPTHSTENCIL;
    if (width == 0 || height == 0 || width > 8192 || height > 8192) return RENDER_ERR_INVALIDCALL;
    if (depth ? !IsDepthFormat(format) : !IsColorFormat(format))
    {
        RenderMessage("render device: surface format %s (%u) is not supported", RenderFormatName(format), format);
        return RENDER_ERR_INVALIDCALL;
    }
    // A multisampled surface cannot be lockable, and its quality must be below the level count the
    // backend gives for this format.
    if (multiSample != RENDER_MULTISAMPLE_NONE &&
        (lockable || quality >= device->Backend->GetMultiSampleQualityLevels(format, multiSample)))
        return RENDER_ERR_INVALIDCALL;
    RenderSurface *surface = new RenderSurface();
    surface->Type = RENDER_RTYPE_SURFACE;
    surface->Pool = RENDER_POOL_DEFAULT;
    surface->Usage = usage;
    surface->Format = format;
    surface->Width = width;
    surface->Height = height;
    surface->MultiSampleType = multiSample;
    // Quality is not checked when there is no multisampling, so a stray value is dropped here
    // instead of stored.
    surface->MultiSampleQuality = multiSample == RENDER_MULTISAMPLE_NONE ? 0 : quality;
    surface->Lockable = lockable;
    surface->Pitch = width * RenderFormatBytes(format);
    RenderResult result = Register(device, surface);
    if (RENDER_SUCCEEDED(result)) *out = surface;
    return result;
}

RenderResult RenderDevice::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                              uint32_t quality, bool lockable, RenderSurface **out)
{
    return CreateSurface(this, width, height, format, multiSample, quality, RENDER_USAGE_RENDERTARGET, lockable, out);
}

// The unnamed discard flag is ignored, and depth surfaces are never lockable.
RenderResult RenderDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                                     uint32_t multiSample, uint32_t quality, bool,
                                                     RenderSurface **out)
{
    return CreateSurface(this, width, height, format, multiSample, quality, RENDER_USAGE_DEPTHSTENCIL, false, out);
}

// Takes over the buffer and frees it on failure. A copy of the bytes is kept in memory for every
// pool; DrawIndexedPrimitive reads indices from it.
static RenderResult CreateBuffer(RenderDevice *device, RenderBuffer *buffer, uint32_t type, uint32_t length,
                                 uint32_t usage, uint32_t format, uint32_t fvf, uint32_t pool)
{
    buffer->Type = type;
    buffer->Pool = pool;
    buffer->Usage = usage;
    buffer->Format = format;
    buffer->Size = length;
    buffer->FVF = fvf;
    // CheckBufferArguments has refused a length of 0, so a null result here means that memory ran
    // out.
    buffer->Memory = (uint8_t *)std::calloc(length, 1);
    if (!buffer->Memory)
    {
        delete buffer;
        return RENDER_E_OUTOFMEMORY;
    }
    return Register(device, buffer);
}

static bool CheckBufferArguments(uint32_t length, uint32_t usage, uint32_t pool)
{
    // 256u << 20 is 268435456 bytes, the largest buffer accepted.
    if (length == 0 || length > (256u << 20) || pool > RENDER_POOL_SCRATCH) return false;
    if ((usage & RENDER_USAGE_DYNAMIC) && pool == RENDER_POOL_MANAGED) return false;
    return (usage & ~(RENDER_USAGE_DYNAMIC | RENDER_USAGE_WRITEONLY | RENDER_USAGE_SOFTWAREPROCESSING)) == 0;
}

RenderResult RenderDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                              RenderVertexBuffer **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    if (!CheckBufferArguments(length, usage, pool)) return RENDER_ERR_INVALIDCALL;
    RenderVertexBuffer *buffer = new RenderVertexBuffer();
    RenderResult result = CreateBuffer(this, buffer, RENDER_RTYPE_VERTEXBUFFER, length, usage, 0, fvf, pool);
    if (RENDER_SUCCEEDED(result)) *out = buffer;
    return result;
}

RenderResult RenderDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                             RenderIndexBuffer **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    if (!CheckBufferArguments(length, usage, pool)) return RENDER_ERR_INVALIDCALL;
    // The two widths matter later: draws take 4 bytes per index for INDEX32 and 2 otherwise.
    if (format != RENDER_FMT_INDEX16 && format != RENDER_FMT_INDEX32) return RENDER_ERR_INVALIDCALL;
    RenderIndexBuffer *buffer = new RenderIndexBuffer();
    RenderResult result = CreateBuffer(this, buffer, RENDER_RTYPE_INDEXBUFFER, length, usage, format, 0, pool);
    if (RENDER_SUCCEEDED(result)) *out = buffer;
    return result;
}

// Copies the elements up to the end marker, refusing any the device cannot draw with, and works
// out how many bytes of each stream a vertex reads. The caller's array is not kept.
RenderResult RenderDevice::CreateVertexDeclaration(const RenderVertexElement *elements,
                                                   RenderVertexDeclaration **out)
{
    if (!out || !elements) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    RenderVertexDeclaration *decl = new RenderVertexDeclaration();
    uint32_t count = 0;
    for (; elements[count].Stream != 0xFF; count++)
    {
        const RenderVertexElement &e = elements[count];
        uint32_t size = RenderDeclTypeSize(e.Type);
        bool known = e.Usage == RENDER_DECLUSAGE_POSITION || e.Usage == RENDER_DECLUSAGE_NORMAL ||
                     e.Usage == RENDER_DECLUSAGE_COLOR || e.Usage == RENDER_DECLUSAGE_TEXCOORD ||
                     e.Usage == RENDER_DECLUSAGE_BLENDWEIGHT || e.Usage == RENDER_DECLUSAGE_BLENDINDICES;
        // Texture coordinates have sets 0 to 7, colors 0 and 1, and other uses just 0. That is
        // also the most D3DXDeclaratorFromFVF produces.
        bool indexOk = e.Usage == RENDER_DECLUSAGE_TEXCOORD ? e.UsageIndex < 8
                       : e.Usage == RENDER_DECLUSAGE_COLOR  ? e.UsageIndex < 2
                                                            : e.UsageIndex == 0;
        // The count test comes first and also stops a list without an end marker before it runs
        // over the element array.
        if (count >= RENDER_MAX_DECL_ELEMENTS || e.Stream >= RENDER_MAX_STREAMS || size == 0 || !known ||
            !indexOk || e.Method != RENDER_DECLMETHOD_DEFAULT)
        {
            RenderMessage("render device: vertex element %u (use %u, type %u) is not supported", count, e.Usage,
                          e.Type);
            delete decl;
            return RENDER_ERR_INVALIDCALL;
        }
        // The same use and index may appear only once across all streams, or a shader input would
        // have two sources.
        for (uint32_t j = 0; j < count; j++)
        {
            if (decl->Elements[j].Usage == e.Usage && decl->Elements[j].UsageIndex == e.UsageIndex)
            {
                delete decl;
                return RENDER_ERR_INVALIDCALL;
            }
        }
        decl->Elements[count] = e;
        // Strides keeps the furthest byte read in the stream, not the distance between vertices,
        // which comes from SetStreamSource. Elements of 12, 4 and 8 bytes at offsets 0, 12 and 16
        // end at 12, 16 and 24, so the value is 24. A 0 means that the stream is not read.
        uint32_t end = (uint32_t)e.Offset + size;
        if (end > decl->Strides[e.Stream]) decl->Strides[e.Stream] = end;
    }
    decl->Elements[count] = RENDER_DECL_END();
    decl->Count = count;
    decl->Type = RENDER_RTYPE_VERTEXDECLARATION;
    decl->Pool = RENDER_POOL_MANAGED;
    RenderResult result = Register(this, decl);
    if (RENDER_SUCCEEDED(result)) *out = decl;
    return result;
}

static RenderResult RefuseShader(const char *why)
{
    RenderMessage("render device: vertex shader refused: %s", why);
    return RENDER_ERR_INVALIDCALL;
}

// The effect-file name a shader's tokens carry: the version token, then
// comment tokens until the end token; the first comment that starts with
// "VXFX" names the file. False when the tokens do not end inside count.
static bool ShaderResourceName(const uint32_t *tokens, uint32_t count, char *name, size_t size)
{
    const uint32_t kTag = RENDER_FOURCC('V', 'X', 'F', 'X');
    name[0] = '\0';
    // The shortest accepted form is a version token and an end token. The upper half 0xFFFE marks
    // a vertex shader.
    if (count < 2 || (tokens[0] >> 16) != 0xFFFE) return false;
    for (uint32_t at = 1; at < count;)
    {
        uint32_t token = tokens[at];
        // The end token is the only way to succeed, and only if a name that is not empty was found
        // before it.
        if (token == 0x0000FFFF) return name[0] != '\0';
        // Nothing but comments may stand between version and end; a real shader instruction makes
        // the tokens unusable here.
        if ((token & 0xFFFF) != 0xFFFE) return false;
        uint32_t words = (token >> 16) & 0x7FFF;
        // The length does not count the comment token itself. Comparing with what is left, instead
        // of adding to at, cannot overflow, since at is below count.
        if (words > count - at - 1) return false;
        if (name[0] == '\0' && words >= 2 && tokens[at + 1] == kTag)
        {
            size_t length = 0;
            const char *text = (const char *)&tokens[at + 2];
            // The tag takes the first word of the comment, and the rest is text: 4 words leave at
            // most 12 characters. The copy stops at the first null, at that limit, or at size - 1,
            // so a long name is cut.
            size_t limit = (size_t)(words - 1) * 4;
            while (length < limit && length + 1 < size && text[length]) length++;
            std::memcpy(name, text, length);
            name[length] = '\0';
        }
        // Steps over the comment token and its words.
        at += 1 + words;
    }
    return false;
}

// The tokens are not run as shader code; they only name an effect file. The first pass of that
// file's first technique is built into a program with both its vertex and its fragment part, and
// the shader object carries that program.
RenderResult RenderDevice::CreateVertexShader(const uint32_t *tokens, uint32_t count, RenderVertexShader **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    char name[64];
    if (!tokens || !ShaderResourceName(tokens, count, name, sizeof(name)))
        return RefuseShader("the tokens name no effect file");
    const char *text = nullptr;
    uint32_t size = 0;
    if (!RenderFindResource(name, &text, &size))
    {
        RenderMessage("render device: vertex shader refused: no effect file \"%s\"", name);
        return RENDER_ERR_INVALIDCALL;
    }
    EffectFileData file;
    char errors[512] = "";
    // A file that parses but has no technique or no pass leaves errors empty, which is why the
    // message falls back to "no pass".
    if (!EffectFileParse(text, size, &file, errors, sizeof(errors), RenderFindResource) || file.Techniques.empty() ||
        file.Techniques[0].PassCount == 0)
    {
        RenderMessage("render device: vertex shader refused: %s: %s", name, errors[0] ? errors : "no pass");
        return RENDER_ERR_INVALIDCALL;
    }
    const EffectPassDecl &pass = file.Passes[file.Techniques[0].FirstPass];
    // A negative index means that the pass names no such entry function, so it must not be used on
    // the Entries list.
    if (pass.VertexEntry < 0 || pass.FragmentEntry < 0)
        return RefuseShader("the effect's first pass has no shader entries");
    RenderProgram *program = Backend->CreateProgram(name, file.VertexCode.c_str(),
                                                    file.Entries[(size_t)pass.VertexEntry].c_str(),
                                                    file.FragmentCode.c_str(),
                                                    file.Entries[(size_t)pass.FragmentEntry].c_str(), errors,
                                                    sizeof(errors));
    if (!program)
    {
        RenderMessage("render device: vertex shader refused: %s does not build: %s", name, errors);
        return RENDER_ERR_INVALIDCALL;
    }
    RenderVertexShader *shader = new RenderVertexShader();
    shader->Type = RENDER_RTYPE_VERTEXSHADER;
    shader->Pool = RENDER_POOL_MANAGED;
    shader->Program = program;
    std::snprintf(shader->Resource, sizeof(shader->Resource), "%s", name);
    RenderResult result = Register(this, shader);
    if (RENDER_SUCCEEDED(result)) *out = shader;
    return result;
}

// ---------------------------------------------------------------------------
// State

RenderResult RenderDevice::SetRenderState(uint32_t state, uint32_t value)
{
    // Like the other setters here, this checks the index, writes the record and then tells the
    // backend, which may read the new value from the record. The value itself is not checked, and
    // setting the same value again is reported again.
    if (state >= RENDER_RS_COUNT) return RENDER_ERR_INVALIDCALL;
    State->RenderStates[state] = value;
    Backend->OnState(RENDER_STATE_RENDER, 0, state, value);
    return RENDER_OK;
}

RenderResult RenderDevice::GetRenderState(uint32_t state, uint32_t *out)
{
    if (state >= RENDER_RS_COUNT || !out) return RENDER_ERR_INVALIDCALL;
    *out = State->RenderStates[state];
    return RENDER_OK;
}

RenderResult RenderDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    // State types start at 1 for samplers and texture stages, so entry 0 of each row is not
    // reachable through these calls.
    if (sampler >= RENDER_MAX_SAMPLERS || type == 0 || type >= RENDER_SAMP_COUNT) return RENDER_ERR_INVALIDCALL;
    State->SamplerStates[sampler][type] = value;
    Backend->OnState(RENDER_STATE_SAMPLER, sampler, type, value);
    return RENDER_OK;
}

RenderResult RenderDevice::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t *out)
{
    if (sampler >= RENDER_MAX_SAMPLERS || type == 0 || type >= RENDER_SAMP_COUNT || !out)
        return RENDER_ERR_INVALIDCALL;
    *out = State->SamplerStates[sampler][type];
    return RENDER_OK;
}

RenderResult RenderDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (stage >= RENDER_MAX_STAGES || type == 0 || type >= RENDER_TSS_COUNT) return RENDER_ERR_INVALIDCALL;
    State->StageStates[stage][type] = value;
    Backend->OnState(RENDER_STATE_STAGE, stage, type, value);
    return RENDER_OK;
}

RenderResult RenderDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t *out)
{
    if (stage >= RENDER_MAX_STAGES || type == 0 || type >= RENDER_TSS_COUNT || !out) return RENDER_ERR_INVALIDCALL;
    *out = State->StageStates[stage][type];
    return RENDER_OK;
}

// Null unbinds the sampler. Textures in system memory or the scratch pool cannot be drawn from and
// are refused. Setting the texture that is already bound changes no count and is not reported to
// the backend.
RenderResult RenderDevice::SetTexture(uint32_t stage, RenderBaseTexture *texture)
{
    if (stage >= RENDER_MAX_SAMPLERS) return RENDER_ERR_INVALIDCALL;
    if (texture && (!Owned(this, texture) || texture->Pool == RENDER_POOL_SYSTEMMEM ||
                    texture->Pool == RENDER_POOL_SCRATCH))
        return RENDER_ERR_INVALIDCALL;
    if (State->Textures[stage] == texture) return RENDER_OK;
    RenderObjectBind(texture);
    RenderObjectUnbind(State->Textures[stage]);
    State->Textures[stage] = texture;
    Backend->OnTexture(stage);
    return RENDER_OK;
}

RenderResult RenderDevice::GetTexture(uint32_t stage, RenderBaseTexture **out)
{
    if (stage >= RENDER_MAX_SAMPLERS || !out) return RENDER_ERR_INVALIDCALL;
    *out = State->Textures[stage];
    // The caller must release this reference; an empty sampler gives null with a success code.
    if (*out) (*out)->AddRef();
    return RENDER_OK;
}

// The one place that maps a transform number to its matrix, used for reading and writing. Texture
// transforms are numbered in a row from RENDER_TS_TEXTURE0, one for each stage; other numbers give
// null, which both callers turn into an error.
static RenderMatrix *TransformSlot(RenderDeviceState *s, uint32_t state)
{
    if (state == RENDER_TS_WORLD) return &s->World;
    if (state == RENDER_TS_VIEW) return &s->View;
    if (state == RENDER_TS_PROJECTION) return &s->Projection;
    if (state >= RENDER_TS_TEXTURE0 && state < (uint32_t)RENDER_TS_TEXTURE0 + RENDER_MAX_STAGES)
        return &s->TextureTransforms[state - RENDER_TS_TEXTURE0];
    return nullptr;
}

RenderResult RenderDevice::SetTransform(uint32_t state, const RenderMatrix *matrix)
{
    RenderMatrix *slot = TransformSlot(State, state);
    if (!slot || !matrix) return RENDER_ERR_INVALIDCALL;
    *slot = *matrix;
    Backend->OnTransform(state);
    return RENDER_OK;
}

RenderResult RenderDevice::GetTransform(uint32_t state, RenderMatrix *out)
{
    RenderMatrix *slot = TransformSlot(State, state);
    if (!slot || !out) return RENDER_ERR_INVALIDCALL;
    *out = *slot;
    return RENDER_OK;
}

RenderResult RenderDevice::SetLight(uint32_t index, const RenderLight *light)
{
    if (index >= RENDER_MAX_LIGHTS || !light) return RENDER_ERR_INVALIDCALL;
    // Tests the kinds as a range, with POINT the lowest and DIRECTIONAL the highest. Setting a
    // light does not switch it on; LightEnable does that separately, and the two may come in
    // either order.
    if (light->Type < RENDER_LIGHT_POINT || light->Type > RENDER_LIGHT_DIRECTIONAL) return RENDER_ERR_INVALIDCALL;
    State->Lights[index] = *light;
    Backend->OnLight(index);
    return RENDER_OK;
}

RenderResult RenderDevice::LightEnable(uint32_t index, bool enable)
{
    if (index >= RENDER_MAX_LIGHTS) return RENDER_ERR_INVALIDCALL;
    State->LightEnabled[index] = enable;
    Backend->OnLight(index);
    return RENDER_OK;
}

RenderResult RenderDevice::SetMaterial(const RenderMaterial *material)
{
    if (!material) return RENDER_ERR_INVALIDCALL;
    State->Material = *material;
    Backend->OnMaterial();
    return RENDER_OK;
}

// The backend hears of a new declaration, new streams and new indices through the same OnStreams
// call. Null is accepted, but draws are refused until a declaration is set.
RenderResult RenderDevice::SetVertexDeclaration(RenderVertexDeclaration *declaration)
{
    if (declaration && !Owned(this, declaration)) return RENDER_ERR_INVALIDCALL;
    if (State->Declaration == declaration) return RENDER_OK;
    RenderObjectBind(declaration);
    RenderObjectUnbind(State->Declaration);
    State->Declaration = declaration;
    Backend->OnStreams();
    return RENDER_OK;
}

RenderResult RenderDevice::SetStreamSource(uint32_t stream, RenderVertexBuffer *buffer, uint32_t offset,
                                           uint32_t stride)
{
    if (stream >= RENDER_MAX_STREAMS || (buffer && !Owned(this, buffer))) return RENDER_ERR_INVALIDCALL;
    // The nonzero stride matters beyond this call: DrawIndexedPrimitive divides by the stride of a
    // bound stream. Whether the vertices fit in the buffer is left to the draws, since it depends
    // on the declaration.
    if (buffer && (offset >= buffer->Size || stride == 0 || stride > 1024)) return RENDER_ERR_INVALIDCALL;
    RenderObjectBind(buffer);
    RenderObjectUnbind(State->Streams[stream]);
    State->Streams[stream] = buffer;
    // An empty stream has offset and stride 0, whatever values came with the null buffer.
    State->StreamOffsets[stream] = buffer ? offset : 0;
    State->StreamStrides[stream] = buffer ? stride : 0;
    Backend->OnStreams();
    return RENDER_OK;
}

RenderResult RenderDevice::SetIndices(RenderIndexBuffer *buffer)
{
    if (buffer && !Owned(this, buffer)) return RENDER_ERR_INVALIDCALL;
    RenderObjectBind(buffer);
    RenderObjectUnbind(State->Indices);
    State->Indices = buffer;
    Backend->OnStreams();
    return RENDER_OK;
}

RenderResult RenderDevice::SetVertexShader(RenderVertexShader *shader)
{
    if (shader && !Owned(this, shader)) return RENDER_ERR_INVALIDCALL;
    if (State->VertexShader != shader)
    {
        RenderObjectBind(shader);
        RenderObjectUnbind(State->VertexShader);
        State->VertexShader = shader;
    }
    // Runs even when the shader is unchanged, because SetProgram may have put another program in
    // place since; setting the shader again brings its own back. A null shader returns to the
    // fixed-function program.
    SetProgram(shader ? shader->Program : nullptr);
    return RENDER_OK;
}

// Stores registers start .. start + count - 1 of a constant file of size
// registers; refused (with a message) when they run past it.
static RenderResult SetConstants(RenderDevice *device, bool vertex, uint32_t start, const float *values,
                                 uint32_t count)
{
    float(*file)[4] = vertex ? device->State->VertexConstants : device->State->PixelConstants;
    const uint32_t size = vertex ? RENDER_MAX_VS_CONSTANTS : RENDER_MAX_PS_CONSTANTS;
    if (!values) return RENDER_ERR_INVALIDCALL;
    // Added in 64 bits, so a huge start cannot wrap around and land inside the registers.
    if ((uint64_t)start + count > size)
    {
        RenderMessage("render device: %s constants %u..%u beyond the %u registers", vertex ? "vertex" : "pixel",
                      start, start + count - 1, size);
        return RENDER_ERR_INVALIDCALL;
    }
    // Copies nothing and sends no notice to the backend. The range check still comes first, so
    // even an empty write must not start beyond the last register + 1.
    if (count == 0) return RENDER_OK;
    // A register is four floats, 16 bytes: start 4 and count 3 write 48 bytes into registers 4 to
    // 6.
    std::memcpy(file[start], values, (size_t)count * 16);
    device->Backend->OnShaderConstants(vertex, start, count);
    return RENDER_OK;
}

// Reads the device's own record; the backend is not asked.
static RenderResult GetConstants(const RenderDevice *device, bool vertex, uint32_t start, float *out, uint32_t count)
{
    const float(*file)[4] = vertex ? device->State->VertexConstants : device->State->PixelConstants;
    const uint32_t size = vertex ? RENDER_MAX_VS_CONSTANTS : RENDER_MAX_PS_CONSTANTS;
    if (!out || (uint64_t)start + count > size) return RENDER_ERR_INVALIDCALL;
    std::memcpy(out, file[start], (size_t)count * 16);
    return RENDER_OK;
}

RenderResult RenderDevice::SetVertexShaderConstantF(uint32_t start, const float *values, uint32_t count)
{
    return SetConstants(this, true, start, values, count);
}

RenderResult RenderDevice::GetVertexShaderConstantF(uint32_t start, float *out, uint32_t count)
{
    return GetConstants(this, true, start, out, count);
}

RenderResult RenderDevice::SetPixelShaderConstantF(uint32_t start, const float *values, uint32_t count)
{
    return SetConstants(this, false, start, values, count);
}

RenderResult RenderDevice::GetPixelShaderConstantF(uint32_t start, float *out, uint32_t count)
{
    return GetConstants(this, false, start, out, count);
}

// Stores a plain pointer and takes no hold on the program, so whoever made it must keep it alive
// while it is set. The bound vertex shader stays as it is, and an unchanged program is not
// reported.
void RenderDevice::SetProgram(RenderProgram *program)
{
    if (State->Program == program) return;
    State->Program = program;
    Backend->OnProgram();
}

// ---------------------------------------------------------------------------
// Drawing

// Whether every stream the declaration reads holds vertices up to last.
static bool StreamsCover(const RenderDeviceState *s, uint64_t last, bool userStream0)
{
    // Needs a declaration; CheckDraw has made sure of one. With userStream0, stream 0 comes from
    // caller memory of unknown length and is skipped.
    const RenderVertexDeclaration *decl = s->Declaration;
    for (uint32_t stream = 0; stream < RENDER_MAX_STREAMS; stream++)
    {
        if (decl->Strides[stream] == 0) continue;
        if (stream == 0 && userStream0) continue;
        const RenderVertexBuffer *buffer = s->Streams[stream];
        if (!buffer) return false;
        // The last vertex needs only the bytes that are read, not a full stride. With offset 0,
        // stride 32, 24 bytes read and last = 99, the end is 3168 + 24 = 3192, so a buffer of 3192
        // bytes is enough. The sum is in 64 bits and cannot wrap.
        uint64_t end = s->StreamOffsets[stream] + last * s->StreamStrides[stream] + decl->Strides[stream];
        if (end > buffer->Size) return false;
    }
    return true;
}

static RenderResult RefuseDraw(const char *why)
{
    RenderMessage("render device: draw refused: %s", why);
    return RENDER_ERR_INVALIDCALL;
}

// Checks the parts of a draw every form shares; sets call.VertexCount.
static RenderResult CheckDraw(const RenderDeviceState *s, RenderDrawCall *call)
{
    if (!s->InScene) return RefuseDraw("outside BeginScene and EndScene");
    if (!s->Declaration) return RefuseDraw("no vertex declaration");
    // A result of 0 means an unknown type only if primitives were asked for, since an empty list
    // also needs 0 vertices.
    call->VertexCount = RenderPrimitiveVertexCount(call->PrimitiveType, call->PrimitiveCount);
    if (call->VertexCount == 0 && call->PrimitiveCount != 0) return RefuseDraw("unknown primitive type");
    if (call->PrimitiveCount > 0x100000) return RefuseDraw("too many primitives");
    return RENDER_OK;
}

RenderResult RenderDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
    RenderDrawCall call = {};
    call.PrimitiveType = type;
    call.PrimitiveCount = primitiveCount;
    call.StartVertex = startVertex;
    RenderResult result = CheckDraw(State, &call);
    // A draw of nothing succeeds without looking at the streams. Past this point VertexCount is at
    // least 1, so subtracting 1 below cannot go under 0.
    if (RENDER_FAILED(result) || primitiveCount == 0) return result;
    // Passes the number of the last vertex read: from vertex 10, two triangles as a list use 6
    // vertices, so 15.
    if (!StreamsCover(State, (uint64_t)startVertex + call.VertexCount - 1, false))
        return RefuseDraw("vertices beyond the end of a stream");
    Backend->Draw(call);
    return RENDER_OK;
}

// Whether the indices of an indexed draw stay inside the vertices: the
// buffer's bound of its largest index answers most draws; otherwise the
// indices of the draw are read.
static bool IndicesInside(const uint8_t *indices, uint32_t count, uint32_t indexBytes, uint32_t bound,
                          uint64_t available)
{
    // The bound is at least as large as any index in the buffer. With 100 vertices a bound of 99
    // settles the matter; a bound of 200 does not prove a bad draw, so the indices actually used
    // are read.
    if (bound < available) return true;
    return RenderLargestIndex(indices, count, indexBytes) < available;
}

// Checks in order that the indices lie in the index buffer, and that each index, moved by the base
// vertex, lies in every stream the declaration reads. minIndex and numVertices are passed on to
// the backend without being tested.
RenderResult RenderDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minIndex,
                                                uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount)
{
    RenderDrawCall call = {};
    call.PrimitiveType = type;
    call.PrimitiveCount = primitiveCount;
    call.Indexed = true;
    call.BaseVertex = baseVertexIndex;
    call.MinIndex = minIndex;
    call.NumVertices = numVertices;
    call.StartIndex = startIndex;
    RenderResult result = CheckDraw(State, &call);
    if (RENDER_FAILED(result) || primitiveCount == 0) return result;
    const RenderIndexBuffer *ib = State->Indices;
    if (!ib) return RefuseDraw("no index buffer");
    uint32_t indexBytes = ib->Format == RENDER_FMT_INDEX32 ? 4 : 2;
    if ((uint64_t)startIndex + call.VertexCount > ib->Size / indexBytes)
        return RefuseDraw("indices beyond the end of the index buffer");
    // The reach of the streams is computed with unsigned numbers, which a negative base would turn
    // into a huge offset.
    if (baseVertexIndex < 0) return RefuseDraw("a negative base vertex");
    // The vertices the smallest stream holds from the base vertex on.
    uint64_t available = UINT64_MAX;
    for (uint32_t stream = 0; stream < RENDER_MAX_STREAMS; stream++)
    {
        uint32_t reach = State->Declaration->Strides[stream];
        if (reach == 0) continue;
        const RenderVertexBuffer *vb = State->Streams[stream];
        if (!vb) return RefuseDraw("a stream the declaration reads is not set");
        uint64_t offset = State->StreamOffsets[stream] + (uint64_t)baseVertexIndex * State->StreamStrides[stream];
        // Counts the vertices that fit from the base vertex on. With a size of 2400, stride 24, 24
        // bytes read and base 10, the offset is 240 and (2400 - 240 - 24) / 24 + 1 = 90, so
        // indices 0 to 89 are good. When not even one vertex fits, the count is 0, which also
        // keeps the subtraction from wrapping.
        uint64_t count = offset + reach > vb->Size ? 0 : (vb->Size - offset - reach) / State->StreamStrides[stream] + 1;
        if (count < available) available = count;
    }
    // Starts at the first index of this draw. MaxIndex covers the whole buffer, so it can be
    // larger than what this draw uses.
    if (!IndicesInside(ib->Memory + (size_t)startIndex * indexBytes, call.VertexCount, indexBytes, ib->MaxIndex,
                       available))
        return RefuseDraw("an index beyond the end of a stream");
    Backend->Draw(call);
    return RENDER_OK;
}

// Unbinds stream 0 (and the indices) after a draw from caller memory.
static void ClearUserStreams(RenderDevice *device, bool indices)
{
    // Direct3D 9 leaves these bindings empty after such a draw, so callers must set stream 0, and
    // the indices, again before the next ordinary draw. Refused draws and draws of 0 primitives
    // return earlier and keep the bindings.
    RenderDeviceState *s = device->State;
    RenderObjectUnbind(s->Streams[0]);
    s->Streams[0] = nullptr;
    s->StreamOffsets[0] = s->StreamStrides[0] = 0;
    if (indices)
    {
        RenderObjectUnbind(s->Indices);
        s->Indices = nullptr;
    }
    device->Backend->OnStreams();
}

RenderResult RenderDevice::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void *vertices,
                                           uint32_t stride)
{
    RenderDrawCall call = {};
    call.PrimitiveType = type;
    call.PrimitiveCount = primitiveCount;
    call.UserVertices = vertices;
    call.UserStride = stride;
    RenderResult result = CheckDraw(State, &call);
    if (RENDER_FAILED(result)) return result;
    // The stride must cover the bytes the declaration reads from stream 0. This comes before the
    // test for 0 primitives, so bad arguments are refused even if nothing would be drawn.
    if (!vertices || stride == 0 || stride < State->Declaration->Strides[0]) return RefuseDraw("bad user vertices");
    if (primitiveCount == 0) return RENDER_OK;
    // Only the other streams can be measured. The length of the caller's memory is not known here;
    // it must hold VertexCount * stride bytes, the last vertex at least as far as it is read.
    if (!StreamsCover(State, call.VertexCount - 1, true))
        return RefuseDraw("vertices beyond the end of a stream");
    Backend->Draw(call);
    ClearUserStreams(this, false);
    return RENDER_OK;
}

RenderResult RenderDevice::DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                                  uint32_t primitiveCount, const void *indices, uint32_t indexFormat,
                                                  const void *vertices, uint32_t stride)
{
    RenderDrawCall call = {};
    call.PrimitiveType = type;
    call.PrimitiveCount = primitiveCount;
    call.Indexed = true;
    call.MinIndex = minIndex;
    call.NumVertices = numVertices;
    call.UserVertices = vertices;
    call.UserStride = stride;
    call.UserIndices = indices;
    call.UserIndexFormat = indexFormat;
    RenderResult result = CheckDraw(State, &call);
    if (RENDER_FAILED(result)) return result;
    if (!vertices || !indices || stride == 0 || stride < State->Declaration->Strides[0] ||
        (indexFormat != RENDER_FMT_INDEX16 && indexFormat != RENDER_FMT_INDEX32))
        return RefuseDraw("bad user vertices or indices");
    if (primitiveCount == 0) return RENDER_OK;
    uint32_t indexBytes = indexFormat == RENDER_FMT_INDEX32 ? 4 : 2;
    // The given range is the only limit known for caller memory: minIndex 4 and numVertices 8
    // allow indices up to 11. The sum is made in 64 bits so that it cannot wrap.
    if (RenderLargestIndex((const uint8_t *)indices, call.VertexCount, indexBytes) >= (uint64_t)minIndex + numVertices)
        return RefuseDraw("an index beyond the given vertices");
    Backend->Draw(call);
    ClearUserStreams(this, true);
    return RENDER_OK;
}

// ---------------------------------------------------------------------------
// Backend choice

bool RenderBackendFromEnvironment(RenderBackendKind *out)
{
    const char *value = std::getenv("VX_RENDER_DEVICE");
    if (!value || !value[0] || std::strcmp(value, "gl") == 0)
    {
        *out = RENDER_BACKEND_GL;
        return true;
    }
    if (std::strcmp(value, "record") == 0)
    {
        *out = RENDER_BACKEND_RECORD;
        return true;
    }
    if (std::strcmp(value, "none") == 0)
    {
        *out = RENDER_BACKEND_NULL;
        return true;
    }
    RenderMessage("render device: VX_RENDER_DEVICE=%s names no backend (gl, record or none)", value);
    return false;
}

// Any kind other than the recording and the null backend gets GL. The system owns the backend from
// here on and starts with one reference, the caller's.
RenderSystem *RenderCreateSystemOf(RenderBackendKind kind)
{
    RenderBackend *backend = kind == RENDER_BACKEND_RECORD ? RenderCreateRecordBackend()
                             : kind == RENDER_BACKEND_NULL ? RenderCreateNullBackend()
                                                           : RenderCreateGlBackend();
    if (!backend) return nullptr;
    RenderSystem *system = new RenderSystem();
    system->RefCount = 1;
    system->Backend = backend;
    return system;
}

// Gives null for a wrong version without a message, and null for an unknown backend name after
// RenderBackendFromEnvironment has reported it.
RenderSystem *RenderCreateSystem(uint32_t sdkVersion)
{
    if (sdkVersion != RENDER_SDK_VERSION) return nullptr;
    RenderBackendKind kind;
    if (!RenderBackendFromEnvironment(&kind)) return nullptr;
    return RenderCreateSystemOf(kind);
}

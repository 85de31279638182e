/*
 * Holds the constants and plain records a renderer passes to its device: state ids and their
 * values, formats, flag bits, vertex layouts, capabilities and result codes. There is no code
 * beyond a few macros. A setting is a pair of 32-bit words, an id from one of the state enums and
 * a value from the matching value enum, and values that are really floats travel as their bit
 * pattern. The capability bits are tested against the fields of RenderCaps, and the limits at the
 * end give the sizes of the device tables. Changing a number breaks agreement with stored data, so
 * add constants rather than renumbering them.
 */
#pragma once
// Constants and records of the render device (platform/RenderDevice.h) and its
// effects (platform/RenderEffect.h). Every value is the one Direct3D 9 gives
// the constant of the same name after its prefix (RENDER_RS_ZENABLE is
// D3DRS_ZENABLE, RENDER_FMT_A8R8G8B8 is D3DFMT_A8R8G8B8), so numbers stored in
// data, registry values or logs mean the same on both sides. Only what the
// renderer uses is declared; docs/RENDER-DEVICE.md maps every call.

#include <cstdint>

// Signed on purpose: an HRESULT marks failure in its top bit, which makes every failure code
// negative, and the two test macros look only at the sign.
typedef int32_t RenderResult;

// Result codes (HRESULTs of Direct3D and D3DX).
#define RENDER_OK ((RenderResult)0)
// The literal is too large for a signed int and so is unsigned; the cast turns it into the
// negative number that RENDER_FAILED expects.
#define RENDER_E_FAIL ((RenderResult)0x80004005)
#define RENDER_E_OUTOFMEMORY ((RenderResult)0x8007000E)
// Direct3D's own codes carry 0x876 as the facility and a decimal code in the low word: 0x0818 is
// 2072, and RENDER_ERR_INVALIDCALL's 0x086C is 2156.
#define RENDER_ERR_WRONGTEXTUREFORMAT ((RenderResult)0x88760818)
#define RENDER_ERR_UNSUPPORTEDCOLOROPERATION ((RenderResult)0x88760819)
#define RENDER_ERR_CONFLICTINGRENDERSTATE ((RenderResult)0x88760821)
#define RENDER_ERR_NOTFOUND ((RenderResult)0x88760866)
// In Direct3D a lost device cannot be reset yet, while RENDER_ERR_DEVICENOTRESET says that it now
// can, so a recovery loop must tell the two apart.
#define RENDER_ERR_DEVICELOST ((RenderResult)0x88760868)
#define RENDER_ERR_DEVICENOTRESET ((RenderResult)0x88760869)
#define RENDER_ERR_NOTAVAILABLE ((RenderResult)0x8876086A)
#define RENDER_ERR_INVALIDCALL ((RenderResult)0x8876086C)
#define RENDER_ERR_OUTOFVIDEOMEMORY ((RenderResult)0x8876017C)
// Any value from zero up counts as success, so testing for equality with RENDER_OK is stricter
// than this. The argument is cast first, which lets an unsigned copy of a code work too.
#define RENDER_SUCCEEDED(r) ((RenderResult)(r) >= 0)
#define RENDER_FAILED(r) ((RenderResult)(r) < 0)

enum : uint32_t
{
    RENDER_SDK_VERSION = 32,
    RENDER_ADAPTER_DEFAULT = 0,
    RENDER_ENUM_WHQL_LEVEL = 2,
};

enum RenderDeviceType : uint32_t
{
    RENDER_DEVTYPE_HAL = 1,
    RENDER_DEVTYPE_REF = 2,
    RENDER_DEVTYPE_SW = 3,
};

// Behaviour flags of CreateDevice.
enum : uint32_t
{
    // Direct3D otherwise switches the calling thread's x87 unit to single precision, which changes
    // the results of double arithmetic elsewhere in the program.
    RENDER_CREATE_FPU_PRESERVE = 0x02,
    RENDER_CREATE_PUREDEVICE = 0x10,
    // Direct3D wants exactly one of the software, hardware and mixed bits, and accepts the pure
    // device bit only along with hardware processing.
    RENDER_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    RENDER_CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    RENDER_CREATE_MIXED_VERTEXPROCESSING = 0x80,
};

// Channel names run from the high bits to the low ones, so little-endian memory shows them
// reversed: the A8R8G8B8 value 0x80FF0000 is stored as 00 00 FF 80. The fixed 32-bit base also
// lets a RenderFormat hold a RENDER_FOURCC code, such as 0x31545844 for the letters D, X, T, 1.
enum RenderFormat : uint32_t
{
    RENDER_FMT_UNKNOWN = 0,
    RENDER_FMT_R8G8B8 = 20,
    RENDER_FMT_A8R8G8B8 = 21,   // bytes in memory: B, G, R, A
    RENDER_FMT_X8R8G8B8 = 22,   // bytes in memory: B, G, R, unused (read as 255)
    RENDER_FMT_R5G6B5 = 23,
    RENDER_FMT_X1R5G5B5 = 24,
    RENDER_FMT_A1R5G5B5 = 25,
    RENDER_FMT_A4R4G4B4 = 26,
    RENDER_FMT_R3G3B2 = 27,
    RENDER_FMT_A8 = 28,
    RENDER_FMT_A8R3G3B2 = 29,
    RENDER_FMT_X4R4G4B4 = 30,
    RENDER_FMT_A8P8 = 40,
    RENDER_FMT_P8 = 41,
    RENDER_FMT_L8 = 50,
    RENDER_FMT_A8L8 = 51,
    RENDER_FMT_A4L4 = 52,
    RENDER_FMT_V8U8 = 60,
    RENDER_FMT_L6V5U5 = 61,
    RENDER_FMT_X8L8V8U8 = 62,
    RENDER_FMT_Q8W8V8U8 = 63,
    RENDER_FMT_V16U16 = 64,
    RENDER_FMT_W11V11U10 = 65,
    RENDER_FMT_D16_LOCKABLE = 70,
    RENDER_FMT_D32 = 71,
    RENDER_FMT_D15S1 = 73,
    RENDER_FMT_D24S8 = 75,
    RENDER_FMT_D24X8 = 77,
    RENDER_FMT_D24X4S4 = 79,
    RENDER_FMT_D16 = 80,
    // Sixteen-bit indices reach vertex 65535 at most; larger meshes need INDEX32 at twice the
    // memory.
    RENDER_FMT_INDEX16 = 101,
    RENDER_FMT_INDEX32 = 102,
};

// Formats named by four characters (the video and block-compressed ones).
#define RENDER_FOURCC(a, b, c, d) \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
     ((uint32_t)(uint8_t)(d) << 24))

// Under Direct3D the pool decides what a device reset costs: DEFAULT resources must be released
// before it and created again afterwards, while MANAGED ones are restored from a system-memory
// copy.
enum RenderPool : uint32_t
{
    RENDER_POOL_DEFAULT = 0,
    RENDER_POOL_MANAGED = 1,
    RENDER_POOL_SYSTEMMEM = 2,
    RENDER_POOL_SCRATCH = 3,
};

enum : uint32_t
{
    RENDER_USAGE_RENDERTARGET = 0x1,
    RENDER_USAGE_DEPTHSTENCIL = 0x2,
    RENDER_USAGE_WRITEONLY = 0x8,
    RENDER_USAGE_SOFTWAREPROCESSING = 0x10,
    RENDER_USAGE_DYNAMIC = 0x200,
};

// NOOVERWRITE promises not to touch data the device may still be reading; DISCARD gives up the old
// contents so that a fresh block can be handed out. A dynamic buffer is usually appended to with
// the first and restarted with the second when full.
enum : uint32_t
{
    RENDER_LOCK_READONLY = 0x10,
    RENDER_LOCK_NOSYSLOCK = 0x800,
    RENDER_LOCK_NOOVERWRITE = 0x1000,
    RENDER_LOCK_DISCARD = 0x2000,
};

enum : uint32_t
{
    RENDER_CLEAR_TARGET = 1,
    RENDER_CLEAR_ZBUFFER = 2,
    RENDER_CLEAR_STENCIL = 4,
};

// From 2 up the value is the sample count, but 1 is not one sample: it selects the non-maskable
// mode, whose level is given by the separate quality field.
enum RenderMultiSampleType : uint32_t
{
    RENDER_MULTISAMPLE_NONE = 0,
    RENDER_MULTISAMPLE_NONMASKABLE = 1,
    RENDER_MULTISAMPLE_2_SAMPLES = 2,
    RENDER_MULTISAMPLE_4_SAMPLES = 4,
    RENDER_MULTISAMPLE_8_SAMPLES = 8,
};

enum RenderSwapEffect : uint32_t
{
    RENDER_SWAPEFFECT_DISCARD = 1,
    RENDER_SWAPEFFECT_FLIP = 2,
    RENDER_SWAPEFFECT_COPY = 3,
};

enum : uint32_t
{
    RENDER_PRESENT_INTERVAL_DEFAULT = 0,
    RENDER_PRESENT_INTERVAL_ONE = 1,
    // Uses the top bit, so it needs the unsigned 32-bit base and would turn negative in a signed
    // int.
    RENDER_PRESENT_INTERVAL_IMMEDIATE = 0x80000000,
};

enum : uint32_t
{
    RENDER_BACKBUFFER_TYPE_MONO = 0,
};

// A face is axis * 2, plus 1 for the negative side, with X, Y, Z as 0, 1, 2: negative Y is 1 * 2 +
// 1 = 3. Loops over the six faces rely on this order.
enum RenderCubeFace : uint32_t
{
    RENDER_CUBEMAP_FACE_POSITIVE_X = 0,
    RENDER_CUBEMAP_FACE_NEGATIVE_X = 1,
    RENDER_CUBEMAP_FACE_POSITIVE_Y = 2,
    RENDER_CUBEMAP_FACE_NEGATIVE_Y = 3,
    RENDER_CUBEMAP_FACE_POSITIVE_Z = 4,
    RENDER_CUBEMAP_FACE_NEGATIVE_Z = 5,
};

// Direct3D draw calls count primitives, not vertices. Ten triangles take 30 vertices as a list but
// 12 as a strip or fan; ten lines take 20 as a list and 11 as a strip.
enum RenderPrimitiveType : uint32_t
{
    RENDER_PT_POINTLIST = 1,
    RENDER_PT_LINELIST = 2,
    RENDER_PT_LINESTRIP = 3,
    RENDER_PT_TRIANGLELIST = 4,
    RENDER_PT_TRIANGLESTRIP = 5,
    RENDER_PT_TRIANGLEFAN = 6,
};

// Render states.
enum RenderStateType : uint32_t
{
    // Ids are sparse, and the gaps belong to Direct3D states not declared here. They stay below
    // RENDER_RS_COUNT, so an id can index a state table directly.
    RENDER_RS_ZENABLE = 7,
    RENDER_RS_FILLMODE = 8,
    RENDER_RS_SHADEMODE = 9,
    RENDER_RS_ZWRITEENABLE = 14,
    RENDER_RS_ALPHATESTENABLE = 15,
    RENDER_RS_LASTPIXEL = 16,
    RENDER_RS_SRCBLEND = 19,
    RENDER_RS_DESTBLEND = 20,
    RENDER_RS_CULLMODE = 22,
    RENDER_RS_ZFUNC = 23,
    RENDER_RS_ALPHAREF = 24,
    RENDER_RS_ALPHAFUNC = 25,
    RENDER_RS_DITHERENABLE = 26,
    RENDER_RS_ALPHABLENDENABLE = 27,
    RENDER_RS_FOGENABLE = 28,
    RENDER_RS_SPECULARENABLE = 29,
    RENDER_RS_FOGCOLOR = 34,
    RENDER_RS_FOGTABLEMODE = 35,
    // FOGSTART, FOGEND and FOGDENSITY take a float's bits, not a converted integer: 1.0 is passed
    // as 0x3F800000, and passing 1 would mean a number close to zero.
    RENDER_RS_FOGSTART = 36,
    RENDER_RS_FOGEND = 37,
    RENDER_RS_FOGDENSITY = 38,
    RENDER_RS_RANGEFOGENABLE = 48,
    RENDER_RS_STENCILENABLE = 52,
    RENDER_RS_STENCILFAIL = 53,
    RENDER_RS_STENCILZFAIL = 54,
    RENDER_RS_STENCILPASS = 55,
    RENDER_RS_STENCILFUNC = 56,
    RENDER_RS_STENCILREF = 57,
    RENDER_RS_STENCILMASK = 58,
    RENDER_RS_STENCILWRITEMASK = 59,
    RENDER_RS_TEXTUREFACTOR = 60,
    RENDER_RS_WRAP0 = 128,
    RENDER_RS_CLIPPING = 136,
    RENDER_RS_LIGHTING = 137,
    RENDER_RS_AMBIENT = 139,
    RENDER_RS_FOGVERTEXMODE = 140,
    RENDER_RS_COLORVERTEX = 141,
    RENDER_RS_LOCALVIEWER = 142,
    RENDER_RS_NORMALIZENORMALS = 143,
    RENDER_RS_DIFFUSEMATERIALSOURCE = 145,
    RENDER_RS_SPECULARMATERIALSOURCE = 146,
    RENDER_RS_AMBIENTMATERIALSOURCE = 147,
    RENDER_RS_EMISSIVEMATERIALSOURCE = 148,
    RENDER_RS_VERTEXBLEND = 151,
    // A mask with one bit per user clip plane, not a boolean: 5 turns on planes 0 and 2.
    RENDER_RS_CLIPPLANEENABLE = 152,
    RENDER_RS_MULTISAMPLEANTIALIAS = 161,
    RENDER_RS_MULTISAMPLEMASK = 162,
    RENDER_RS_PATCHEDGESTYLE = 163,
    RENDER_RS_PATCHSEGMENTS = 164,   // Direct3D 8's; stored only
    RENDER_RS_COLORWRITEENABLE = 168,
    RENDER_RS_BLENDOP = 171,
    RENDER_RS_SCISSORTESTENABLE = 174,
    // The constant colour read by RENDER_BLEND_BLENDFACTOR and its inverse.
    RENDER_RS_BLENDFACTOR = 193,
    RENDER_RS_COUNT = 256, // size of the state table
};

enum : uint32_t
{
    RENDER_ZB_FALSE = 0,
    RENDER_ZB_TRUE = 1,
};

enum : uint32_t
{
    RENDER_FILL_POINT = 1,
    RENDER_FILL_WIREFRAME = 2,
    RENDER_FILL_SOLID = 3,
};

enum : uint32_t
{
    RENDER_SHADE_FLAT = 1,
    RENDER_SHADE_GOURAUD = 2,
};

// Each factor scales one side before the blend operation joins them. With SRCALPHA and
// INVSRCALPHA, ADD, and alpha 0.25, a source of 0.8 over 0.4 gives 0.2 + 0.3 = 0.5.
enum RenderBlend : uint32_t
{
    RENDER_BLEND_ZERO = 1,
    RENDER_BLEND_ONE = 2,
    RENDER_BLEND_SRCCOLOR = 3,
    RENDER_BLEND_INVSRCCOLOR = 4,
    RENDER_BLEND_SRCALPHA = 5,
    RENDER_BLEND_INVSRCALPHA = 6,
    RENDER_BLEND_DESTALPHA = 7,
    RENDER_BLEND_INVDESTALPHA = 8,
    RENDER_BLEND_DESTCOLOR = 9,
    RENDER_BLEND_INVDESTCOLOR = 10,
    RENDER_BLEND_SRCALPHASAT = 11,
    RENDER_BLEND_BOTHSRCALPHA = 12,
    RENDER_BLEND_BOTHINVSRCALPHA = 13,
    RENDER_BLEND_BLENDFACTOR = 14,
    RENDER_BLEND_INVBLENDFACTOR = 15,
};

enum RenderBlendOp : uint32_t
{
    RENDER_BLENDOP_ADD = 1,
    // SUBTRACT is source minus destination, and REVSUBTRACT is destination minus source.
    RENDER_BLENDOP_SUBTRACT = 2,
    RENDER_BLENDOP_REVSUBTRACT = 3,
    RENDER_BLENDOP_MIN = 4,
    RENDER_BLENDOP_MAX = 5,
};

// Value minus one is a mask of accepted outcomes: 1 less, 2 equal, 4 greater. LESSEQUAL is 4, and
// 4 - 1 = 3 accepts less and equal; NOTEQUAL is 6, and 5 accepts less and greater. The new value,
// or the reference for alpha-reference and stencil tests, is compared with the other operand.
enum RenderCmpFunc : uint32_t
{
    RENDER_CMP_NEVER = 1,
    RENDER_CMP_LESS = 2,
    RENDER_CMP_EQUAL = 3,
    RENDER_CMP_LESSEQUAL = 4,
    RENDER_CMP_GREATER = 5,
    RENDER_CMP_NOTEQUAL = 6,
    RENDER_CMP_GREATEREQUAL = 7,
    RENDER_CMP_ALWAYS = 8,
};

// Culling as Direct3D names it: CW drops triangles whose corners run
// clockwise on the screen, CCW (the default) counter-clockwise ones.
enum RenderCull : uint32_t
{
    RENDER_CULL_NONE = 1,
    RENDER_CULL_CW = 2,
    RENDER_CULL_CCW = 3,
};

// The SAT forms stop at the ends of the range, while INCR and DECR wrap: on eight bits, 255 stays
// 255 with INCRSAT and becomes 0 with INCR.
enum RenderStencilOp : uint32_t
{
    RENDER_STENCILOP_KEEP = 1,
    RENDER_STENCILOP_ZERO = 2,
    RENDER_STENCILOP_REPLACE = 3,
    RENDER_STENCILOP_INCRSAT = 4,
    RENDER_STENCILOP_DECRSAT = 5,
    RENDER_STENCILOP_INVERT = 6,
    RENDER_STENCILOP_INCR = 7,
    RENDER_STENCILOP_DECR = 8,
};

// Bits to combine: 7 writes colour and leaves the target's alpha alone, 15 writes all four
// channels.
enum : uint32_t
{
    RENDER_COLORWRITEENABLE_RED = 1,
    RENDER_COLORWRITEENABLE_GREEN = 2,
    RENDER_COLORWRITEENABLE_BLUE = 4,
    RENDER_COLORWRITEENABLE_ALPHA = 8,
};

enum : uint32_t
{
    RENDER_MCS_MATERIAL = 0,
    RENDER_MCS_COLOR1 = 1,
    RENDER_MCS_COLOR2 = 2,
};

// Sampler states.
enum RenderSamplerStateType : uint32_t
{
    // Ids start at 1, so slot 0 of a table of RENDER_SAMP_COUNT entries belongs to no state
    // declared here.
    RENDER_SAMP_ADDRESSU = 1,
    RENDER_SAMP_ADDRESSV = 2,
    RENDER_SAMP_ADDRESSW = 3,
    RENDER_SAMP_BORDERCOLOR = 4,
    RENDER_SAMP_MAGFILTER = 5,
    RENDER_SAMP_MINFILTER = 6,
    RENDER_SAMP_MIPFILTER = 7,
    RENDER_SAMP_MIPMAPLODBIAS = 8,  // a float's bits
    // Index of the most detailed level that may be used, so 0 allows the full-size image and
    // higher numbers drop detail.
    RENDER_SAMP_MAXMIPLEVEL = 9,
    RENDER_SAMP_MAXANISOTROPY = 10,
    RENDER_SAMP_COUNT = 14,
};

// For a coordinate of 1.25, WRAP samples at 0.25, MIRROR at 0.75 and CLAMP at the edge, 1.0;
// BORDER returns the sampler's border colour instead.
enum RenderTextureAddress : uint32_t
{
    RENDER_TADDRESS_WRAP = 1,
    RENDER_TADDRESS_MIRROR = 2,
    RENDER_TADDRESS_CLAMP = 3,
    RENDER_TADDRESS_BORDER = 4,
    RENDER_TADDRESS_MIRRORONCE = 5,
};

enum RenderTextureFilter : uint32_t
{
    // As a mip filter, NONE turns mipmapping off.
    RENDER_TEXF_NONE = 0,
    RENDER_TEXF_POINT = 1,
    RENDER_TEXF_LINEAR = 2,
    RENDER_TEXF_ANISOTROPIC = 3,
};

// Texture stage states of the fixed-function stages.
enum RenderTextureStageStateType : uint32_t
{
    RENDER_TSS_COLOROP = 1,
    RENDER_TSS_COLORARG1 = 2,
    RENDER_TSS_COLORARG2 = 3,
    RENDER_TSS_ALPHAOP = 4,
    RENDER_TSS_ALPHAARG1 = 5,
    RENDER_TSS_ALPHAARG2 = 6,
    // The four matrix entries, and the luminance scale and offset further down, are floats passed
    // as bits.
    RENDER_TSS_BUMPENVMAT00 = 7,
    RENDER_TSS_BUMPENVMAT01 = 8,
    RENDER_TSS_BUMPENVMAT10 = 9,
    RENDER_TSS_BUMPENVMAT11 = 10,
    RENDER_TSS_TEXCOORDINDEX = 11,
    RENDER_TSS_BUMPENVLSCALE = 22,
    RENDER_TSS_BUMPENVLOFFSET = 23,
    RENDER_TSS_TEXTURETRANSFORMFLAGS = 24,
    // The third argument, which only the three-operand operations MULTIPLYADD and LERP read.
    RENDER_TSS_COLORARG0 = 26,
    RENDER_TSS_ALPHAARG0 = 27,
    RENDER_TSS_RESULTARG = 28,
    RENDER_TSS_CONSTANT = 32,
    RENDER_TSS_COUNT = 33,
};

// Stages run in order, and the first whose colour operation is DISABLE ends the chain. For
// arguments 0.5 and 0.75, MODULATE gives 0.375, MODULATE2X gives 0.75, and ADDSIGNED gives 0.5 +
// 0.75 - 0.5 = 0.75.
enum RenderTextureOp : uint32_t
{
    RENDER_TOP_DISABLE = 1,
    RENDER_TOP_SELECTARG1 = 2,
    RENDER_TOP_SELECTARG2 = 3,
    RENDER_TOP_MODULATE = 4,
    RENDER_TOP_MODULATE2X = 5,
    RENDER_TOP_MODULATE4X = 6,
    RENDER_TOP_ADD = 7,
    RENDER_TOP_ADDSIGNED = 8,
    RENDER_TOP_ADDSIGNED2X = 9,
    RENDER_TOP_SUBTRACT = 10,
    RENDER_TOP_ADDSMOOTH = 11,
    RENDER_TOP_BLENDDIFFUSEALPHA = 12,
    RENDER_TOP_BLENDTEXTUREALPHA = 13,
    RENDER_TOP_BLENDFACTORALPHA = 14,
    RENDER_TOP_BLENDTEXTUREALPHAPM = 15,
    RENDER_TOP_BLENDCURRENTALPHA = 16,
    RENDER_TOP_PREMODULATE = 17,
    RENDER_TOP_MODULATEALPHA_ADDCOLOR = 18,
    RENDER_TOP_MODULATECOLOR_ADDALPHA = 19,
    RENDER_TOP_MODULATEINVALPHA_ADDCOLOR = 20,
    RENDER_TOP_MODULATEINVCOLOR_ADDALPHA = 21,
    RENDER_TOP_DOTPRODUCT3 = 24,
    RENDER_TOP_MULTIPLYADD = 25,
    // Argument 0 is the weight: arg0 * arg1 + (1 - arg0) * arg2.
    RENDER_TOP_LERP = 26,
};

// Texture stage arguments, with the two modifier bits.
enum : uint32_t
{
    RENDER_TA_DIFFUSE = 0,
    RENDER_TA_CURRENT = 1,
    RENDER_TA_TEXTURE = 2,
    RENDER_TA_TFACTOR = 3,
    RENDER_TA_SPECULAR = 4,
    RENDER_TA_TEMP = 5,
    RENDER_TA_CONSTANT = 6,
    // Strips the modifiers: 0x12 is the complemented texture colour, and 0x12 & 0x0F gives back
    // RENDER_TA_TEXTURE.
    RENDER_TA_SELECTMASK = 0x0F,
    RENDER_TA_COMPLEMENT = 0x10,
    RENDER_TA_ALPHAREPLICATE = 0x20,
};

// Texture coordinate sources of TEXCOORDINDEX (high word; low word = set).
enum : uint32_t
{
    // A source is combined with a set number, so 0x20001 means camera-space position with set 1.
    // Split the words before comparing either half.
    RENDER_TSS_TCI_PASSTHRU = 0x00000,
    RENDER_TSS_TCI_CAMERASPACENORMAL = 0x10000,
    RENDER_TSS_TCI_CAMERASPACEPOSITION = 0x20000,
    RENDER_TSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
};

enum : uint32_t
{
    RENDER_TTFF_DISABLE = 0,
    RENDER_TTFF_COUNT1 = 1,
    RENDER_TTFF_COUNT2 = 2,
    RENDER_TTFF_COUNT3 = 3,
    RENDER_TTFF_COUNT4 = 4,
    // A flag added to a count: 3 | 256 = 259 transforms to three coordinates and divides the first
    // two by the third.
    RENDER_TTFF_PROJECTED = 256,
};

enum RenderTransformStateType : uint32_t
{
    RENDER_TS_VIEW = 2,
    RENDER_TS_PROJECTION = 3,
    RENDER_TS_TEXTURE0 = 16,  // TEXTURE0 + n for stages 0..7
    // Equals Direct3D's first world matrix. It lies far beyond the texture ids, which end at 16 +
    // 7 = 23, so a table indexed by id would need 257 entries.
    RENDER_TS_WORLD = 256,
};

enum RenderLightType : uint32_t
{
    RENDER_LIGHT_POINT = 1,
    RENDER_LIGHT_SPOT = 2,
    RENDER_LIGHT_DIRECTIONAL = 3,
};

// Vertex declaration element types, methods and uses.
enum RenderDeclType : uint8_t
{
    // For the FLOAT types the value is the component count minus one: FLOAT3 is 2 and takes 3 * 4
    // = 12 bytes. D3DCOLOR and UBYTE4 take four bytes each.
    RENDER_DECLTYPE_FLOAT1 = 0,
    RENDER_DECLTYPE_FLOAT2 = 1,
    RENDER_DECLTYPE_FLOAT3 = 2,
    RENDER_DECLTYPE_FLOAT4 = 3,
    RENDER_DECLTYPE_D3DCOLOR = 4,  // one 32-bit ARGB value: bytes B, G, R, A
    RENDER_DECLTYPE_UBYTE4 = 5,
    RENDER_DECLTYPE_UNUSED = 17,
};

enum : uint8_t
{
    RENDER_DECLMETHOD_DEFAULT = 0,
};

// A usage and its index together name one vertex input, such as TEXCOORD with index 1 for the
// second coordinate set. POSITIONT marks positions already in screen space, which skip the
// transforms.
enum RenderDeclUsage : uint8_t
{
    RENDER_DECLUSAGE_POSITION = 0,
    RENDER_DECLUSAGE_BLENDWEIGHT = 1,
    RENDER_DECLUSAGE_BLENDINDICES = 2,
    RENDER_DECLUSAGE_NORMAL = 3,
    RENDER_DECLUSAGE_PSIZE = 4,
    RENDER_DECLUSAGE_TEXCOORD = 5,
    RENDER_DECLUSAGE_TANGENT = 6,
    RENDER_DECLUSAGE_BINORMAL = 7,
    RENDER_DECLUSAGE_POSITIONT = 9,
    RENDER_DECLUSAGE_COLOR = 10,
};

// Fog modes of FOGTABLEMODE and FOGVERTEXMODE.
enum : uint32_t
{
    RENDER_FOG_NONE = 0,
    RENDER_FOG_EXP = 1,
    RENDER_FOG_EXP2 = 2,
    // Linear fog uses the start and end distances: from 10 to 50, a point at 20 keeps (50 - 20) /
    // (50 - 10) = 0.75 of its colour. The exponential modes use the density instead.
    RENDER_FOG_LINEAR = 3,
};

// Flexible vertex formats: the bits of a vertex laid out in this order
// (D3DXDeclaratorFromFVF, RenderDevice.h, turns one into a declaration).
enum : uint32_t
{
    // Example: 0x112 is position, normal and (0x112 & 0xF00) >> 8 = 1 texture coordinate set. With
    // the default two floats per set, the vertex takes 12 + 12 + 8 = 32 bytes.
    RENDER_FVF_XYZ = 0x002,
    RENDER_FVF_NORMAL = 0x010,
    RENDER_FVF_PSIZE = 0x020,
    RENDER_FVF_DIFFUSE = 0x040,
    RENDER_FVF_SPECULAR = 0x080,
    RENDER_FVF_TEXCOUNT_MASK = 0xF00,
    RENDER_FVF_TEXCOUNT_SHIFT = 8,
    RENDER_MAX_FVF_DECL_SIZE = 65, // elements, with the end element
};

enum RenderTextureFilterStretch : uint32_t
{
    RENDER_STRETCH_NONE = 0,
    RENDER_STRETCH_POINT = 1,
    RENDER_STRETCH_LINEAR = 2,
};

// Capability bits the renderer reads.
enum : uint32_t
{
    RENDER_CAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = 0x20,

    // Each group below belongs to its own field of RenderCaps, and bits repeat between groups, so
    // testing a bit against the wrong field compiles and gives a meaningless answer.
    RENDER_DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
    RENDER_DEVCAPS_HWRASTERIZATION = 0x80000,
    RENDER_DEVCAPS_PUREDEVICE = 0x100000,

    RENDER_PMISCCAPS_CULLNONE = 0x10,
    RENDER_PMISCCAPS_CULLCW = 0x20,
    RENDER_PMISCCAPS_CULLCCW = 0x40,
    RENDER_PMISCCAPS_COLORWRITEENABLE = 0x80,
    RENDER_PMISCCAPS_BLENDOP = 0x800,

    RENDER_PRASTERCAPS_FOGVERTEX = 0x80,
    RENDER_PRASTERCAPS_FOGTABLE = 0x100,
    RENDER_PRASTERCAPS_FOGRANGE = 0x10000,
    RENDER_PRASTERCAPS_ANISOTROPY = 0x20000,
    RENDER_PRASTERCAPS_WFOG = 0x100000,
    RENDER_PRASTERCAPS_SCISSORTEST = 0x1000000,

    // The bit is 1 << (factor - 1): SRCALPHA is 5 and gives 0x10. BLENDFACTOR is 14 and gives
    // 0x2000, which in Direct3D covers its inverse as well.
    RENDER_PBLENDCAPS_ZERO = 0x1,
    RENDER_PBLENDCAPS_ONE = 0x2,
    RENDER_PBLENDCAPS_SRCCOLOR = 0x4,
    RENDER_PBLENDCAPS_INVSRCCOLOR = 0x8,
    RENDER_PBLENDCAPS_SRCALPHA = 0x10,
    RENDER_PBLENDCAPS_INVSRCALPHA = 0x20,
    RENDER_PBLENDCAPS_DESTALPHA = 0x40,
    RENDER_PBLENDCAPS_INVDESTALPHA = 0x80,
    RENDER_PBLENDCAPS_DESTCOLOR = 0x100,
    RENDER_PBLENDCAPS_INVDESTCOLOR = 0x200,
    RENDER_PBLENDCAPS_SRCALPHASAT = 0x400,
    RENDER_PBLENDCAPS_BLENDFACTOR = 0x2000,

    RENDER_PTEXTURECAPS_PERSPECTIVE = 0x1,
    // With POW2 alone, texture sizes must be powers of two; NONPOW2CONDITIONAL beside it allows
    // other sizes under restrictions, such as clamped addressing and no mipmaps.
    RENDER_PTEXTURECAPS_POW2 = 0x2,
    RENDER_PTEXTURECAPS_ALPHA = 0x4,
    RENDER_PTEXTURECAPS_NONPOW2CONDITIONAL = 0x100,
    RENDER_PTEXTURECAPS_PROJECTED = 0x400,
    RENDER_PTEXTURECAPS_CUBEMAP = 0x800,
    RENDER_PTEXTURECAPS_MIPMAP = 0x4000,
    RENDER_PTEXTURECAPS_MIPCUBEMAP = 0x10000,

    RENDER_PTFILTERCAPS_MINFPOINT = 0x100,
    RENDER_PTFILTERCAPS_MINFLINEAR = 0x200,
    RENDER_PTFILTERCAPS_MINFANISOTROPIC = 0x400,
    RENDER_PTFILTERCAPS_MIPFPOINT = 0x10000,
    RENDER_PTFILTERCAPS_MIPFLINEAR = 0x20000,
    RENDER_PTFILTERCAPS_MAGFPOINT = 0x1000000,
    RENDER_PTFILTERCAPS_MAGFLINEAR = 0x2000000,
    RENDER_PTFILTERCAPS_MAGFANISOTROPIC = 0x4000000,

    RENDER_PTADDRESSCAPS_WRAP = 0x1,
    RENDER_PTADDRESSCAPS_MIRROR = 0x2,
    RENDER_PTADDRESSCAPS_CLAMP = 0x4,
    RENDER_PTADDRESSCAPS_BORDER = 0x8,

    // The high word tells vertex (0xFFFE) from pixel (0xFFFF) programs, and the low word is major
    // and minor, a byte each. Versions of one kind can be compared as numbers, but any pixel
    // version exceeds any vertex version.
    RENDER_VS_VERSION_1_1 = 0xFFFE0101,
    RENDER_VS_VERSION_3_0 = 0xFFFE0300,
    RENDER_PS_VERSION_1_1 = 0xFFFF0101,
    RENDER_PS_VERSION_3_0 = 0xFFFF0300,
};

// A 4 x 4 float matrix, row-major, used with row vectors (p' = p M).
struct RenderMatrix
{
    // Indexed [row][column], so translation sits in m[3][0] to m[3][2]. With row vectors, products
    // apply left to right: world * view * projection.
    float m[4][4];
};

struct RenderColorValue
{
    float r, g, b, a;
};

struct RenderVector
{
    float x, y, z;
};

struct RenderRect
{
    int32_t left, top, right, bottom;
};

struct RenderViewport
{
    uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct RenderLockedRect
{
    // Bytes from one row to the next, which may exceed width times pixel size because of padding.
    // Step rows by Pitch, never by width; in block-compressed formats a row is a row of blocks.
    int32_t Pitch;
    void *pBits;
};

struct RenderSurfaceDesc
{
    // Kept as a plain integer, so four-character codes fit beside the RenderFormat values.
    uint32_t Format;
    uint32_t Type;    // RENDER_RTYPE_*
    uint32_t Usage;
    uint32_t Pool;
    uint32_t MultiSampleType;
    uint32_t MultiSampleQuality;
    uint32_t Width;
    uint32_t Height;
};

struct RenderBufferDesc
{
    uint32_t Format;  // RENDER_FMT_INDEX16/32 for index buffers, 0 for vertex buffers
    uint32_t Usage;
    uint32_t Pool;
    uint32_t Size;
    uint32_t FVF;
};

enum RenderResourceType : uint32_t
{
    RENDER_RTYPE_SURFACE = 1,
    RENDER_RTYPE_TEXTURE = 3,
    RENDER_RTYPE_CUBETEXTURE = 5,
    RENDER_RTYPE_VERTEXBUFFER = 6,
    RENDER_RTYPE_INDEXBUFFER = 7,
    RENDER_RTYPE_VERTEXDECLARATION = 100, // not a Direct3D resource type; our own
    RENDER_RTYPE_VERTEXSHADER = 101,      // our own too
};

struct RenderVertexElement
{
    // 0xFF here marks the end element, and code walking a declaration must stop there, since the
    // array carries no count. Offset is in bytes from the start of the vertex in its stream.
    uint16_t Stream;
    uint16_t Offset;
    uint8_t Type;
    uint8_t Method;
    uint8_t Usage;
    uint8_t UsageIndex;
};

// Two 16-bit and four 8-bit members make 4 + 4 = 8 bytes, the size of Direct3D's element; padding
// or an added member would change the stride of declaration arrays.
static_assert(sizeof(RenderVertexElement) == 8, "vertex element layout");

// The element that ends a declaration.
#define RENDER_DECL_END() {0xFF, 0, RENDER_DECLTYPE_UNUSED, 0, 0, 0}

struct RenderLight
{
    uint32_t Type;
    // The order is diffuse, specular, ambient, whereas RenderMaterial has ambient before specular,
    // so brace initialisers cannot be copied between the two.
    RenderColorValue Diffuse;
    RenderColorValue Specular;
    RenderColorValue Ambient;
    RenderVector Position;
    RenderVector Direction;
    float Range;
    float Falloff;
    // Brightness is divided by A0 + A1 * d + A2 * d * d: with 1, 0.5 and 0.25 at distance 2, that
    // is 1 + 1 + 1 = 3, leaving a third. All three at zero would divide by zero.
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    // Theta is the full angle of the spot's inner cone and Phi that of the outer one, in radians.
    float Theta;
    float Phi;
};

struct RenderMaterial
{
    RenderColorValue Diffuse;
    RenderColorValue Ambient;
    RenderColorValue Specular;
    RenderColorValue Emissive;
    float Power;
};

struct RenderDisplayMode
{
    uint32_t Width;
    uint32_t Height;
    uint32_t RefreshRate;
    uint32_t Format;
};

struct PlatformWindowRecord;

struct RenderPresentParameters
{
    uint32_t BackBufferWidth;
    uint32_t BackBufferHeight;
    uint32_t BackBufferFormat;
    uint32_t BackBufferCount;
    uint32_t MultiSampleType;
    uint32_t MultiSampleQuality;
    uint32_t SwapEffect;
    PlatformWindowRecord *hDeviceWindow;
    int32_t Windowed;
    int32_t EnableAutoDepthStencil;
    uint32_t AutoDepthStencilFormat;
    uint32_t Flags;
    uint32_t FullScreen_RefreshRateInHz;
    uint32_t PresentationInterval;
};

struct RenderAdapterIdentifier
{
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    int64_t DriverVersion;
    uint32_t VendorId;
    uint32_t DeviceId;
    uint32_t SubSysId;
    uint32_t Revision;
    uint8_t DeviceIdentifier[16];
    uint32_t WHQLLevel;
};

// The device capabilities: the fields of Direct3D's record that the
// renderer and the graphics library read.
struct RenderCaps
{
    // Being a selection of fields, this record does not share the layout of D3DCAPS9 and must be
    // filled field by field, not by copying memory.
    uint32_t DeviceType;
    uint32_t AdapterOrdinal;
    uint32_t Caps;
    uint32_t Caps2;
    uint32_t Caps3;
    uint32_t PresentationIntervals;
    uint32_t DevCaps;
    uint32_t PrimitiveMiscCaps;
    uint32_t RasterCaps;
    uint32_t ZCmpCaps;
    uint32_t SrcBlendCaps;
    uint32_t DestBlendCaps;
    uint32_t AlphaCmpCaps;
    uint32_t TextureCaps;
    uint32_t TextureFilterCaps;
    uint32_t CubeTextureFilterCaps;
    uint32_t TextureAddressCaps;
    uint32_t MaxTextureWidth;
    uint32_t MaxTextureHeight;
    uint32_t MaxAnisotropy;
    float GuardBandLeft;
    float GuardBandTop;
    float GuardBandRight;
    float GuardBandBottom;
    uint32_t StencilCaps;
    uint32_t TextureOpCaps;
    uint32_t MaxTextureBlendStages;
    uint32_t MaxSimultaneousTextures;
    uint32_t VertexProcessingCaps;
    uint32_t MaxActiveLights;
    uint32_t MaxStreams;
    uint32_t MaxVertexIndex;
    uint32_t MaxPrimitiveCount;
    uint32_t VertexShaderVersion;
    uint32_t PixelShaderVersion;
    uint32_t NumSimultaneousRTs;
    uint32_t StretchRectFilterCaps;
    uint32_t MaxVertexShaderConst;
};

// What CreateDevice was given.
struct RenderCreationParameters
{
    uint32_t AdapterOrdinal;
    uint32_t DeviceType;
    PlatformWindowRecord *hFocusWindow;
    uint32_t BehaviorFlags;
};

// Limits of the device tables.
enum : uint32_t
{
    // These are counts, so valid indices end one lower: streams run from 0 to 3. The eight stages
    // match the eight texture transforms.
    RENDER_MAX_SAMPLERS = 8,
    RENDER_MAX_STAGES = 8,
    RENDER_MAX_LIGHTS = 8,
    RENDER_MAX_STREAMS = 4,
    RENDER_MAX_DECL_ELEMENTS = 16,
    // At 16 bytes a register this makes 4096 bytes for vertex programs, and the 32 below make 512.
    RENDER_MAX_VS_CONSTANTS = 256,  // float4 registers of vertex programs
    RENDER_MAX_PS_CONSTANTS = 32,   // and of fragment programs
};

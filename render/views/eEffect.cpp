/*
 * Loads one effect for each drawing slot, picks the first technique the device accepts, and wraps
 * its parameters and passes. eLoadEffects makes the shared parameter pool and reads the device's
 * capabilities before each effect's Load needs them. Setters reach parameters through a table from
 * semantics to handles and do nothing where the effect lacks one. A draw runs Begin, BeginPass,
 * EndPass and EndEffect. While an effect is current, the blend and alpha test setters write to a
 * shared array, which eCommitBlendState hands to the effect; with none current they set the device
 * directly.
 */
#include "render/views/eEffect.h"

#include "base/StringHash.h"
#include "base/bMatrix.h"
#include "base/core/PrintChannels.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eDisplay.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/ePlatformView.h"
#include "render/views/eRenderTarget.h"
#include "render/views/eView.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The effect files embedded by the library's build.
extern const RenderResourceEntry kRenderEffects[];
extern const uint32_t kRenderEffectsCount;

// Vertex layouts: (element type, element use) codes; type 8 ends the list.
// Types 0..4 FLOAT1..FLOAT4, D3DCOLOR; uses 0..8 POSITION, NORMAL, COLOR,
// TEXCOORD0..3, BLENDWEIGHT, BLENDINDICES.
static const uint8_t kLayoutA[][2] = {{2, 0}, {4, 2}, {1, 3}, {8, 0}};
// The layout for bones: three weights and three indices, all as floats, bring a vertex to 60
// bytes.
static const uint8_t kLayoutB[][2] = {{2, 0}, {2, 1}, {4, 2}, {1, 3}, {2, 7}, {2, 8}, {8, 0}};
static const uint8_t kLayoutC[][2] = {{2, 0}, {2, 1}, {4, 2}, {1, 3}, {8, 0}};
// Four texture coordinate pairs for the filter effects, 48 bytes a vertex.
static const uint8_t kLayoutD[][2] = {{2, 0}, {4, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {8, 0}};

// Tells Start which textures, matrices and device states a slot needs before its passes run.
enum HookKind
{
    HOOK_NONE,
    HOOK_HEADLIGHT,
    HOOK_REFLECTION,
    HOOK_HEADLIGHT_REFLECTION,
    HOOK_CAR,
    HOOK_FILTER,
};

// The position in this table is the slot number. SkipTechnique tests slots by number, so
// reordering the rows would change which effects it applies to.
static const struct
{
    const char *Resource;
    const uint8_t (*Layout)[2];
    HookKind Hook;
} kEffectSlots[NUM_EFFECTS] = {
    {"IDI_WORLD_FX", kLayoutA, HOOK_NONE},
    {"IDI_WORLDHEADLIGHT_FX", kLayoutA, HOOK_HEADLIGHT},
    {"IDI_WORLDREFLECT_FX", kLayoutA, HOOK_REFLECTION},
    {"IDI_WORLDHEADLIGHTREFLECT_FX", kLayoutA, HOOK_HEADLIGHT_REFLECTION},
    {"IDI_WORLDBONE_FX", kLayoutB, HOOK_NONE},
    {"IDI_CAR_FX", kLayoutC, HOOK_CAR},
    {"IDI_WORLDMIN_FX", kLayoutA, HOOK_NONE},
    {"IDI_WORLDNOFOG_FX", kLayoutA, HOOK_NONE},
    {"IDI_FE_FX", kLayoutA, HOOK_NONE},
    {"IDI_DEPTH_WORLD_FX", kLayoutA, HOOK_NONE},
    {"IDI_DEPTH_WORLDHEADLIGHT_FX", kLayoutA, HOOK_HEADLIGHT},
    {"IDI_DEPTH_WORLDREFLECT_FX", kLayoutA, HOOK_REFLECTION},
    {"IDI_DEPTH_WORLDHEADLIGHTREFLECT_FX", kLayoutA, HOOK_HEADLIGHT_REFLECTION},
    {"IDI_WORLDNODEPTH_FX", kLayoutA, HOOK_NONE},
    {"IDI_WORLDHEADLIGHTNODEPTH_FX", kLayoutA, HOOK_HEADLIGHT},
    {"IDI_FILTER_FX", kLayoutD, HOOK_FILTER},
    {"IDI_OVERBRIGHT_FX", kLayoutD, HOOK_FILTER},
    {"IDI_SCREENFILTER_FX", kLayoutA, HOOK_NONE},
    {"IDI_DEPTH_OF_FIELD_FX", kLayoutD, HOOK_FILTER},
    {"IDI_RAIN_DROP_FX", kLayoutA, HOOK_NONE},
    {"IDI_SKYMORPH_FX", kLayoutA, HOOK_NONE},
    {"IDI_HORIZON_FOG_FX", kLayoutA, HOOK_NONE},
    {"IDI_RUNWAYLIGHT_FX", kLayoutA, HOOK_NONE},
};

// Semantics as the effect files declare them, in the order of eEffectParameter: the setters index
// Parameters by that enum, so a name out of place would send values to another parameter.
static const char *const kParameterNames[NUM_EFFECT_PARAMETERS] = {
    "AMBIENT", "AMBIENTCOEFF", "BLENDSTATE", "BASEMINTEXTUREFILTER", "BASEMAGTEXTUREFILTER",
    "BASETEXTUREFILTERPARAM", "BLENDMATRICES", "DiffuseMap", "DIFFUSEMIN", "DIFFUSERANGE", "DIFFUSETEX",
    "DISPLACEMAP", "DOFFALLOFF", "DOFOFFSET1", "DOFOFFSET2", "ENVMAPANGE", "ENVMAPMIN", "ENVMAPPOWER",
    "EnvMapTexture", "FECOLORWRITEFLAG", "FILTERBLEND", "FILTERTEXTURE0", "FILTERTEXTURE1", "FILTERTEXTURE2",
    "FILTERTEXTURE3", "FILTERWEIGHTS", "FOCALRANGE", "FOGCOLOR", "FOGON", "FOGVALUE", "GAINMAP", "HARMONIC",
    "HEADLIGHTCLIPMAT", "HEADLIGHTCLIPTEX", "HEADLIGHTCOLOR", "HEADLIGHTTEX", "HEADLIGHTWVP", "LOCALEYEPOS",
    "MOTIONALPHA", "OVERBRIGHTGREYSCALE", "OVERBRIGHTOFFSET", "RAINDROPOFFSET", "RAINDROPALPHA", "RAMPMAP",
    "REFLECTEDPROJ", "REFLECTEDTEX", "REFLECTEDTEXMIN", "SATURATIONSCALE", "SCREENOFFSET", "SPECULARMIN",
    "SPECULARPOWER", "SPECULARRANGE", "SKYMORPHALPHA", "SKYMORPHALPHA2", "SKYMORPHTEXTURE", "TEXTUREOFFSET",
    "TEXTUREOFFSETMATRIX", "TINTCOLOR", "WORLDVIEW", "WORLDVIEWPROJECTION",
};

static eEffect *sEffects[NUM_EFFECTS];
static ID3DXEffectPool *sPool;
static eEffect *sCurrent;
// In order: alpha test enable, alpha reference, blend enable, source factor, destination factor.
// It is shared by all effects and is not reset when another begins.
static int32_t sBlendState[BLENDSTATE_VALUES];
static RenderTexture *sClipRamp;
static RenderAdapterIdentifier sAdapter;
static RenderCaps sCaps;
// Stays set through eReleaseEffects, so a later load does not register the embedded files again.
static bool sResourcesRegistered;

// The table's slots sorted by hash, so a semantic finds its slot by binary search.
static struct
{
    uint32_t Hash;
    uint8_t Slot;
} sHashIndex[NUM_EFFECT_PARAMETERS];
static bool sHashIndexBuilt;

// An insertion sort of the hashes, done once because the names never change. FindParameterSlot
// relies on the ascending order.
static void BuildHashIndex()
{
    if (sHashIndexBuilt) return;
    for (int i = 0; i < NUM_EFFECT_PARAMETERS; i++)
    {
        const uint32_t h = bStringHash(kParameterNames[i]);
        int j = i;
        for (; j > 0 && sHashIndex[j - 1].Hash > h; j--) sHashIndex[j] = sHashIndex[j - 1];
        sHashIndex[j].Hash = h;
        sHashIndex[j].Slot = (uint8_t)i;
    }
    sHashIndexBuilt = true;
}

static int FindParameterSlot(uint32_t hash)
{
    // Finds the first hash not below the wanted one. lo ends at NUM_EFFECT_PARAMETERS when the
    // hash is above all others, so the range is checked before the entry is read. An unknown
    // semantic gives -1.
    int lo = 0, hi = NUM_EFFECT_PARAMETERS;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (sHashIndex[mid].Hash < hash)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < NUM_EFFECT_PARAMETERS && sHashIndex[lo].Hash == hash ? sHashIndex[lo].Slot : -1;
}

// Adds the element sizes up to the end code: kLayoutA gives 12 + 4 + 8 = 24 bytes.
static int LayoutStride(const uint8_t (*layout)[2])
{
    static const int kSizes[] = {4, 8, 12, 16, 4};
    int stride = 0;
    for (int i = 0; layout[i][0] != 8; i++) stride += kSizes[layout[i][0]];
    return stride;
}

static RenderVertexDeclaration *CreateDeclaration(RenderDevice *device, const uint8_t (*layout)[2])
{
    static const uint8_t kTypes[] = {RENDER_DECLTYPE_FLOAT1, RENDER_DECLTYPE_FLOAT2, RENDER_DECLTYPE_FLOAT3,
                                     RENDER_DECLTYPE_FLOAT4, RENDER_DECLTYPE_D3DCOLOR};
    static const uint8_t kSizes[] = {4, 8, 12, 16, 4};
    static const uint8_t kUses[][2] = {{RENDER_DECLUSAGE_POSITION, 0}, {RENDER_DECLUSAGE_NORMAL, 0},
                                       {RENDER_DECLUSAGE_COLOR, 0},    {RENDER_DECLUSAGE_TEXCOORD, 0},
                                       {RENDER_DECLUSAGE_TEXCOORD, 1}, {RENDER_DECLUSAGE_TEXCOORD, 2},
                                       {RENDER_DECLUSAGE_TEXCOORD, 3}, {RENDER_DECLUSAGE_BLENDWEIGHT, 0},
                                       {RENDER_DECLUSAGE_BLENDINDICES, 0}};
    // Room for seven elements and the end marker; the longest layouts here have six.
    RenderVertexElement elements[8];
    int n = 0;
    uint16_t offset = 0;
    for (; layout[n][0] != 8; n++)
    {
        const uint8_t type = layout[n][0], use = layout[n][1];
        // Elements are packed without gaps: kLayoutA places its position at 0, colour at 12 and
        // texture coordinates at 16. The offsets must agree with LayoutStride.
        elements[n] = {0, offset, kTypes[type], RENDER_DECLMETHOD_DEFAULT, kUses[use][0], kUses[use][1]};
        offset = (uint16_t)(offset + kSizes[type]);
    }
    elements[n] = RENDER_DECL_END();
    RenderVertexDeclaration *declaration = nullptr;
    // On failure the slot has no declaration. Begin then leaves the device's declaration alone,
    // and the next Load tries again.
    if (device->CreateVertexDeclaration(elements, &declaration) != RENDER_OK) return nullptr;
    return declaration;
}

// The techniques a slot does not try on adapters that draw them wrongly.
static bool SkipTechnique(int slot, int index)
{
    const uint32_t vendor = sAdapter.VendorId, device = sAdapter.DeviceId;
    // Applies to the two reflecting world slots and drops techniques 0 to 2, so on these adapters
    // the search starts at technique 3.
    if ((slot == 2 || slot == 3) && index <= 2 && (vendor == 0x1039 || (vendor == 0x8086 && device == 0x2572)))
        return true;
    if (slot == 5 && index == 0 && vendor == 0x102B) return true;
    if (slot == 15 && index == 0 && vendor == 0x1039) return true;
    return false;
}

// Fills only the name and hash table. Nothing is asked of the device until Load, so an object can
// exist without a device.
eEffect::eEffect(int slot)
    : Slot(slot), Stride(LayoutStride(kEffectSlots[slot].Layout)), TechniqueIndex(-1), Technique(0),
      NoEnvironmentTechnique(0), EnvironmentTermOff(false), NumPasses(0),
      ShaderFlag(false), Parameters(), Effect(nullptr), Declaration(nullptr)
{
    for (int i = 0; i < NUM_EFFECT_PARAMETERS; i++)
    {
        std::strncpy(Parameters[i].Name, kParameterNames[i], sizeof(Parameters[i].Name) - 1);
        Parameters[i].Hash = bStringHash(kParameterNames[i]);
    }
}

eEffect::~eEffect() { Release(); }

// The handles belong to the effect and are cleared along with it, which turns the setters into
// no-ops. The pointers are nulled, so a second call releases nothing twice.
void eEffect::Release()
{
    if (Effect != nullptr) Effect->Release();
    Effect = nullptr;
    if (Declaration != nullptr) Declaration->Release();
    Declaration = nullptr;
    for (eEffectParameterSlot &p : Parameters) p.Handle = 0;
    Technique = 0;
    NumPasses = 0;
}

// Walks the effect's own parameters and files each handle under the slot of its semantic.
// Parameters without a semantic, or with one not in the table, are passed over; if two share a
// semantic, the later one is used.
void eEffect::FindParameters()
{
    BuildHashIndex();
    for (eEffectParameterSlot &p : Parameters) p.Handle = 0;
    if (Effect == nullptr) return;
    RenderEffectDesc desc = {};
    Effect->GetDesc(&desc);
    for (uint32_t i = 0; i < desc.Parameters; i++)
    {
        const RenderEffectHandle handle = Effect->GetParameter(0, i);
        RenderEffectParameterDesc pd = {};
        if (handle == 0 || Effect->GetParameterDesc(handle, &pd) != RENDER_OK || pd.Semantic == nullptr) continue;
        const int slot = FindParameterSlot(bStringHash(pd.Semantic));
        if (slot >= 0) Parameters[slot].Handle = handle;
    }
}

// True means that the effect file loaded. Whether the device accepted one of its techniques shows
// in TechniqueIndex, which stays -1 when none passed. Calling it again replaces the effect in
// place.
bool eEffect::Load()
{
    RenderDevice *device = eGetRenderDevice();
    if (Effect != nullptr) Effect->Release();
    Effect = nullptr;
    for (eEffectParameterSlot &p : Parameters) p.Handle = 0;
    Technique = 0;
    TechniqueIndex = -1;
    NoEnvironmentTechnique = 0;
    EnvironmentTermOff = false;
    NumPasses = 0;
    ShaderFlag = false;
    if (device == nullptr) return false;
    // Kept from one load to the next, since a slot's layout never changes.
    if (Declaration == nullptr) Declaration = CreateDeclaration(device, kEffectSlots[Slot].Layout);

    ID3DXBuffer *errors = nullptr;
    if (D3DXCreateEffectFromResourceA(device, nullptr, kEffectSlots[Slot].Resource, nullptr, nullptr, 0, sPool,
                                      &Effect, &errors) != RENDER_OK)
    {
        SysPrintAlert("effect %s did not load: %s\n", kEffectSlots[Slot].Resource,
                      errors != nullptr ? (const char *)errors->GetBufferPointer() : "not found");
        if (errors != nullptr) errors->Release();
        Effect = nullptr;
        return false;
    }
    // The compiler may also return messages with a successful load, so the buffer is released on
    // this path too.
    if (errors != nullptr) errors->Release();
    // Must come before the technique loop, whose setters would do nothing without handles.
    FindParameters();

    // Techniques are tried in file order and the first that validates is kept, so a file lists its
    // preferred ones first.
    for (int i = 0; i < MAX_EFFECT_TECHNIQUES; i++)
    {
        const RenderEffectHandle technique = Effect->GetTechnique((uint32_t)i);
        if (technique == 0) continue;
        int32_t shader = 0;
        const RenderEffectHandle annotation = Effect->GetAnnotationByName(technique, "shader");
        if (annotation != 0) Effect->GetInt(annotation, &shader);
        if (SkipTechnique(Slot, i)) continue;
        // Validation looks at the states the passes would set, and those come from parameters, so
        // usable values go in first. Here test and blending are off, with the source alpha and
        // inverse source alpha factors; a factor of 0 is not a valid one.
        static const int32_t kValidationBlend[BLENDSTATE_VALUES] = {0, 0, 0, 5, 6};
        SetIntArray(EPARAM_BLENDSTATE, kValidationBlend, BLENDSTATE_VALUES);
        SetInt(EPARAM_BASEMINTEXTUREFILTER, (int)GetTextureMinFilter());
        SetInt(EPARAM_BASEMAGTEXTUREFILTER, (int)GetTextureMagFilter());
        SetInt(EPARAM_FOGON, 1);
        SetInt(EPARAM_BASETEXTUREFILTERPARAM, (int32_t)sCaps.MaxAnisotropy);
        SetInt(EPARAM_FECOLORWRITEFLAG, 15);
        if (Effect->ValidateTechnique(technique) != RENDER_OK) continue;
        TechniqueIndex = i;
        Technique = technique;
        Effect->SetTechnique(technique);
        // Start reads this to tell shader techniques from fixed-function ones. A technique without
        // the annotation counts as fixed-function.
        ShaderFlag = shader != 0;
        break;
    }
    if (Technique != 0)
    {
        RenderEffectTechniqueDesc td = {};
        Effect->GetTechniqueDesc(Technique, &td);
        NumPasses = td.Passes < MAX_EFFECT_PASSES ? (int)td.Passes : MAX_EFFECT_PASSES;
        // The twin must draw the same passes; it is validated as the chosen one was.
        char twinName[96];
        // snprintf returns the length it wanted to write, so a name too long for the buffer is
        // refused rather than looked up cut short. A technique named "T0" would look for
        // "T0NoEnvironment".
        if (td.Name != nullptr && std::snprintf(twinName, sizeof(twinName), "%sNoEnvironment", td.Name) < (int)sizeof(twinName))
        {
            const RenderEffectHandle twin = Effect->GetTechniqueByName(twinName);
            RenderEffectTechniqueDesc twinDesc = {};
            if (twin != 0 && Effect->GetTechniqueDesc(twin, &twinDesc) == RENDER_OK && twinDesc.Passes == td.Passes &&
                Effect->ValidateTechnique(twin) == RENDER_OK)
                NoEnvironmentTechnique = twin;
        }
    }
    if (Slot == EFFECT_DEPTH_WORLD) SetFloat(EPARAM_FOCALRANGE, 0.009f);
    return true;
}

// A handle of 0 means that the effect has no such parameter, so this and the setters below can be
// called for any slot without asking first.
void eEffect::SetInt(eEffectParameter p, int32_t value)
{
    if (Effect != nullptr && Parameters[p].Handle != 0) Effect->SetInt(Parameters[p].Handle, value);
}

void eEffect::SetIntArray(eEffectParameter p, const int32_t *values, uint32_t count)
{
    if (Effect != nullptr && Parameters[p].Handle != 0) Effect->SetIntArray(Parameters[p].Handle, values, count);
}

void eEffect::SetFloat(eEffectParameter p, float value)
{
    if (Effect != nullptr && Parameters[p].Handle != 0) Effect->SetFloat(Parameters[p].Handle, value);
}

void eEffect::SetVector(eEffectParameter p, const float *vector4)
{
    if (Effect != nullptr && Parameters[p].Handle != 0) Effect->SetVector(Parameters[p].Handle, vector4);
}

void eEffect::SetVectorArray(eEffectParameter p, const float *vectors4, uint32_t count)
{
    if (Effect != nullptr && Parameters[p].Handle != 0) Effect->SetVectorArray(Parameters[p].Handle, vectors4, count);
}

void eEffect::SetMatrix(eEffectParameter p, const bMatrix4 &matrix)
{
    // The cast needs bMatrix4 to have the memory layout of the device's matrix, sixteen floats row
    // by row.
    if (Effect != nullptr && Parameters[p].Handle != 0)
        Effect->SetMatrix(Parameters[p].Handle, (const RenderMatrix *)&matrix);
}

void eEffect::SetMatrixArray(eEffectParameter p, const bMatrix4 *matrices, uint32_t count)
{
    if (Effect != nullptr && Parameters[p].Handle != 0)
        Effect->SetMatrixArray(Parameters[p].Handle, (const RenderMatrix *)matrices, count);
}

void eEffect::SetTexture(eEffectParameter p, RenderBaseTexture *texture)
{
    if (Effect != nullptr && Parameters[p].Handle != 0) Effect->SetTexture(Parameters[p].Handle, texture);
}

// The projective matrix of the fixed-function reflection: the view's
// projection, then the bias into texture space, with the third column replaced
// by the fourth so that the divide uses w.
static void BuildReflectionProjection(bMatrix4 *out)
{
    const eRenderTarget *target = eGetCurrentRenderTarget();
    // Without a current target the projection of view 1 is used.
    const int view = target != nullptr ? target->View : 1;
    bMatrix4 bias;
    bIdentity(&bias);
    // Maps clip space to texture space: x from -1..1 to 0..1, and y from 1..-1 to 0..1, because
    // texture rows run downwards. The point (-1, 1) lands on (0, 0).
    bias(0, 0) = 0.5f;
    bias(1, 1) = -0.5f;
    bias(3, 0) = 0.5f;
    bias(3, 1) = 0.5f;
    bMatrix4Multiply(out, eGetPlatformView(view)->ProjectionMatrix, bias);
    for (int r = 0; r < 4; r++) (*out)(r, 2) = (*out)(r, 3);
}

static RenderBaseTexture *FindNamedTexture(const char *name)
{
    // Looked up by name at each Start, so no texture pointer is kept here between draws.
    return eGetDeviceTexture(eFindTextureInfo(bStringHash(name)));
}

// Called from Begin ahead of the first pass, so BeginPass applies the parameters set here and no
// CommitChanges is needed.
void eEffect::Start()
{
    RenderDevice *device = eGetRenderDevice();
    const HookKind hook = kEffectSlots[Slot].Hook;
    if (hook == HOOK_HEADLIGHT || hook == HOOK_HEADLIGHT_REFLECTION)
    {
        SetTexture(EPARAM_HEADLIGHTTEX, FindNamedTexture("HEADLIGHTS"));
        SetTexture(EPARAM_HEADLIGHTCLIPTEX, sClipRamp);
    }
    if (hook == HOOK_REFLECTION || hook == HOOK_HEADLIGHT_REFLECTION)
        SetTexture(EPARAM_REFLECTEDTEX, eGetRoadReflectionTexture(0));
    // A fixed-function technique takes the headlight colour from the device's texture factor
    // instead of a shader parameter.
    if ((hook == HOOK_HEADLIGHT || hook == HOOK_HEADLIGHT_REFLECTION) && !ShaderFlag && device != nullptr)
        device->SetRenderState(RENDER_RS_TEXTUREFACTOR, eGetHeadlightTextureFactor());
    if (hook == HOOK_REFLECTION || hook == HOOK_HEADLIGHT_REFLECTION)
    {
        // Only the fixed-function techniques get the projection matrix from here. On the shader
        // path the combined slot gets its smallest reflection amount, and the plain reflection
        // slot needs nothing more.
        if (!ShaderFlag)
        {
            bMatrix4 projection;
            BuildReflectionProjection(&projection);
            SetMatrix(EPARAM_REFLECTEDPROJ, projection);
        }
        else if (hook == HOOK_HEADLIGHT_REFLECTION)
            SetFloat(EPARAM_REFLECTEDTEXMIN, 0.1f);
    }
    // The cube drawn each frame serves racing; outside a race the static cube stands in.
    if (hook == HOOK_CAR)
        SetTexture(EPARAM_ENVMAPTEXTURE,
                   eIsRacing() ? (RenderBaseTexture *)eGetDynamicCube() : (RenderBaseTexture *)eGetStaticCube());
    // The filter vertices carry finished coordinates for four stages. A texture transform left on
    // by an earlier effect would change them.
    if (hook == HOOK_FILTER && device != nullptr)
        for (uint32_t stage = 0; stage < 4; stage++)
            device->SetTextureStageState(stage, RENDER_TSS_TEXTURETRANSFORMFLAGS, RENDER_TTFF_DISABLE);
}

void eEffect::End() {}

void eEffect::Begin()
{
    // Screen quads waiting for the draw of the effect that is current go before another begins.
    eFlushScreenQuadBatch();
    // Set before Start and the passes: from here on eSetBlend and eSetAlphaTest store their values
    // for this effect.
    sCurrent = this;
    Start();
    RenderDevice *device = eGetRenderDevice();
    if (device != nullptr && Declaration != nullptr) device->SetVertexDeclaration(Declaration);
    uint32_t passes = 0;
    // With flags 0 the effect library saves the device state here and restores it in End. The pass
    // count is not kept, as Load has already stored it in NumPasses.
    if (Effect != nullptr) Effect->Begin(&passes, 0);
}

void eEffect::SetEnvironmentTerm(bool on)
{
    // Switching the term off has an effect only when Load found a twin technique; otherwise the
    // full technique stays. Asking for the state already set returns early and costs no technique
    // change.
    const bool off = !on && NoEnvironmentTechnique != 0;
    if (Effect == nullptr || Technique == 0 || off == EnvironmentTermOff) return;
    Effect->SetTechnique(off ? NoEnvironmentTechnique : Technique);
    EnvironmentTermOff = off;
}

// Needed after parameters change between BeginPass and EndPass, which otherwise would not reach
// the device for the next draw.
void eEffect::CommitChanges()
{
    if (Effect != nullptr) Effect->CommitChanges();
}

void eEffect::BeginPass(int pass)
{
    if (Effect != nullptr) Effect->BeginPass((uint32_t)pass);
}

void eEffect::EndPass()
{
    if (Effect != nullptr) Effect->EndPass();
}

void eEffect::EndEffect()
{
    // Waiting quads belong to this effect, so they are drawn before it ends.
    eFlushScreenQuadBatch();
    End();
    if (Effect != nullptr) Effect->End();
    // Leaves another effect current if one has begun in the meantime.
    if (sCurrent == this) sCurrent = nullptr;
}

// Texel 33 + k of the ramp is 255 sqrt(1 - k / 15), the rest 0: the headlight's
// falloff toward the edge of its beam.
static void CreateClipRamp(RenderDevice *device)
{
    // The texture is in the managed pool and so survives a device reset; one creation is enough
    // until eReleaseEffects.
    if (sClipRamp != nullptr) return;
    if (device->CreateTexture(64, 1, 0, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &sClipRamp) != RENDER_OK)
    {
        sClipRamp = nullptr;
        return;
    }
    RenderLockedRect locked = {};
    if (sClipRamp->LockRect(0, &locked, nullptr, 0) != RENDER_OK) return;
    uint8_t *texels = (uint8_t *)locked.pBits;
    std::memset(texels, 0, 64 * 4);
    // The first value, at texel 33, is 255. The last, at texel 47, is 255 sqrt(1 / 15), cut to 65.
    for (int k = 0; k < 15; k++)
    {
        const uint8_t v = (uint8_t)(int)(255.0f * std::sqrt(1.0f - (float)k * 0.06666667f));
        // All four channels get the same value, so their byte order does not matter.
        std::memset(texels + (33 + k) * 4, v, 4);
    }
    sClipRamp->UnlockRect(0);
}

void eLoadEffects()
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return;
    if (!sResourcesRegistered)
    {
        RenderRegisterResources(kRenderEffects, kRenderEffectsCount);
        sResourcesRegistered = true;
    }
    device->GetDeviceCaps(&sCaps);
    const uint32_t trilinear =
        RENDER_PTFILTERCAPS_MINFLINEAR | RENDER_PTFILTERCAPS_MAGFLINEAR | RENDER_PTFILTERCAPS_MIPFLINEAR;
    // Counts what the device can do: 1 for linear filtering in all three directions, plus 1 for
    // anisotropic minification, so 0 to 2. Both the option and its maximum are set to this.
    int filtering = (sCaps.TextureFilterCaps & trilinear) == trilinear ? 1 : 0;
    if ((sCaps.TextureFilterCaps & RENDER_PTFILTERCAPS_MINFANISOTROPIC) != 0) filtering++;
    TheRenderOptionMaxima.Of(RO_TEXTURE_FILTERING) = filtering;
    TheRenderOptions.TextureFiltering = filtering;

    // The effects are tied to the pool they were created with, so a new pool requires the reload
    // of all of them below.
    if (sPool != nullptr) sPool->Release();
    sPool = nullptr;
    D3DXCreateEffectPool(&sPool);
    for (int i = 0; i < NUM_EFFECTS; i++)
        if (sEffects[i] == nullptr) sEffects[i] = new eEffect(i);

    device->GetDeviceCaps(&sCaps);
    // Zeroed first: if the adapter cannot be asked, no vendor matches and SkipTechnique drops
    // nothing. It must be filled before the Load calls.
    sAdapter = RenderAdapterIdentifier{};
    RenderSystem *system = nullptr;
    if (device->GetDirect3D(&system) == RENDER_OK && system != nullptr)
    {
        system->GetAdapterIdentifier(0, RENDER_ENUM_WHQL_LEVEL, &sAdapter);
        // GetDirect3D adds a reference, which is given back here.
        system->Release();
    }
    for (eEffect *effect : sEffects) effect->Load();
    CreateClipRamp(device);
}

// Effects go before the pool they share. The slots are nulled, so eGetEffect answers null until
// the next eLoadEffects.
void eReleaseEffects()
{
    for (eEffect *&effect : sEffects)
    {
        delete effect;
        effect = nullptr;
    }
    if (sPool != nullptr) sPool->Release();
    sPool = nullptr;
    if (sClipRamp != nullptr) sClipRamp->Release();
    sClipRamp = nullptr;
    sCurrent = nullptr;
}

// Must precede the reset of the device, with eEffectsOnResetDevice after it: the effects let go of
// device resources that would make the reset fail.
void eEffectsOnLostDevice()
{
    for (eEffect *effect : sEffects)
        if (effect != nullptr && effect->Effect != nullptr) effect->Effect->OnLostDevice();
}

void eEffectsOnResetDevice()
{
    for (eEffect *effect : sEffects)
        if (effect != nullptr && effect->Effect != nullptr)
        {
            effect->Effect->OnResetDevice();
            // The handles are looked up afresh once the effect is back, because the setters trust
            // the stored ones.
            effect->FindParameters();
        }
}

eEffect *eGetEffect(int slot) { return slot >= 0 && slot < NUM_EFFECTS ? sEffects[slot] : nullptr; }
eEffect *eGetCurrentEffect() { return sCurrent; }

bool eIsEffectValid(int slot)
{
    const eEffect *e = eGetEffect(slot);
    return e != nullptr && e->IsValid();
}

int eGetEffectTechnique(int slot)
{
    const eEffect *e = eGetEffect(slot);
    return e != nullptr ? e->TechniqueIndex : -1;
}
// Forgets the current effect without ending it; later blend and alpha test calls go straight to
// the device.
void eClearCurrentEffect() { sCurrent = nullptr; }
// Reads the table without a range check, so the slot must be 0 to NUM_EFFECTS - 1.
const char *eGetEffectResourceName(int slot) { return kEffectSlots[slot].Resource; }

void eSetAlphaTest(int enable, int reference)
{
    // With an effect current, the pair is only stored. It has no influence on drawing until
    // eCommitBlendState passes it on.
    if (sCurrent != nullptr)
    {
        sBlendState[0] = enable;
        sBlendState[1] = reference;
        return;
    }
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return;
    device->SetRenderState(RENDER_RS_ALPHATESTENABLE, (uint32_t)enable);
    device->SetRenderState(RENDER_RS_ALPHAREF, (uint32_t)reference);
}

void eSetBlend(int enable, int source, int destination)
{
    if (sCurrent != nullptr)
    {
        sBlendState[2] = enable;
        sBlendState[3] = source;
        sBlendState[4] = destination;
        return;
    }
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return;
    device->SetRenderState(RENDER_RS_ALPHABLENDENABLE, (uint32_t)enable);
    device->SetRenderState(RENDER_RS_SRCBLEND, (uint32_t)source);
    device->SetRenderState(RENDER_RS_DESTBLEND, (uint32_t)destination);
}

void eCommitBlendState()
{
    // Sends all five values, including any left from an earlier effect, so a caller that needs
    // certain states sets both pairs of setters first. Inside a pass CommitChanges must follow.
    if (sCurrent != nullptr) sCurrent->SetIntArray(EPARAM_BLENDSTATE, sBlendState, BLENDSTATE_VALUES);
}

const int32_t *eGetBlendState() { return sBlendState; }

// Gives each frame a known start, so that states left by the last one do not carry over. The
// device states come first and the shared blend array last.
void eSetFrameDefaultStates()
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return;
    device->SetRenderState(RENDER_RS_ZENABLE, 1);
    device->SetRenderState(RENDER_RS_ZWRITEENABLE, 1);
    device->SetRenderState(RENDER_RS_ZFUNC, RENDER_CMP_LESSEQUAL);
    // With the reference at 0, an enabled alpha test drops exactly the fully transparent pixels.
    device->SetRenderState(RENDER_RS_ALPHAFUNC, RENDER_CMP_GREATER);
    device->SetRenderState(RENDER_RS_SPECULARENABLE, 1);
    device->SetRenderState(RENDER_RS_LIGHTING, 0);
    device->SetRenderState(RENDER_RS_CULLMODE, RENDER_CULL_NONE);
    device->SetRenderState(RENDER_RS_FOGENABLE, 0);
    device->SetRenderState(RENDER_RS_COLORWRITEENABLE, 15);
    for (uint32_t s = 0; s < 4; s++)
    {
        device->SetSamplerState(s, RENDER_SAMP_MINFILTER, RENDER_TEXF_LINEAR);
        device->SetSamplerState(s, RENDER_SAMP_MAGFILTER, RENDER_TEXF_LINEAR);
        device->SetSamplerState(s, RENDER_SAMP_MIPFILTER, RENDER_TEXF_POINT);
    }
    device->SetRenderState(RENDER_RS_MULTISAMPLEANTIALIAS, TheRenderOptions.FSAALevel > 0 ? 1 : 0);
    for (uint32_t stage = 0; stage < 8; stage++)
    {
        device->SetTextureStageState(stage, RENDER_TSS_COLOROP, RENDER_TOP_DISABLE);
        device->SetTextureStageState(stage, RENDER_TSS_ALPHAOP, RENDER_TOP_DISABLE);
        device->SetTextureStageState(stage, RENDER_TSS_TEXTURETRANSFORMFLAGS, RENDER_TTFF_DISABLE);
        // Each stage reads the coordinate set of its own number, undoing any remapping.
        device->SetTextureStageState(stage, RENDER_TSS_TEXCOORDINDEX, stage);
    }
    eEffect *world = sEffects[EFFECT_WORLD];
    if (world == nullptr) return;
    // World is begun only to be current, which sends the next two calls to the shared array. The
    // array then starts the frame with test and blending off, and the commit copies it into the
    // effect.
    world->Begin();
    eSetBlend(0, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA);
    eSetAlphaTest(0, 0);
    eCommitBlendState();
    world->EndEffect();
}

RenderTexture *eGetHeadlightClipRamp() { return sClipRamp; }

uint32_t eGetHeadlightTextureFactor()
{
    // The casts cut the fractions: 178.5, 204 and 229.5 become 178, 204 and 229, which pack to
    // 0x00B2CCE5 with alpha 0.
    const uint32_t r = (uint32_t)(0.7f * 255.0f), g = (uint32_t)(0.8f * 255.0f), b = (uint32_t)(0.9f * 255.0f);
    return r << 16 | g << 8 | b;
}

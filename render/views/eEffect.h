#pragma once
// The renderer's 23 effects. Every draw goes through one: each slot's effect
// file is loaded from the program's resources into one shared pool, given
// the vertex declaration of its layout, set to the first technique the device
// validates, and has its parameters found by semantic in a fixed table of 60.
// While an effect is current (between its start and end), blend and
// alpha-test changes collect in the five-integer "BLENDSTATE" block that every
// effect reads; otherwise they go straight to the device.
#include "platform/RenderEffect.h"

#include <cstdint>

struct bMatrix4;

enum eEffectSlot
{
    EFFECT_WORLD = 0,
    EFFECT_WORLD_HEADLIGHT = 1,
    EFFECT_WORLD_REFLECT = 2,
    EFFECT_WORLD_HEADLIGHT_REFLECT = 3,
    EFFECT_WORLD_BONE = 4,
    EFFECT_CAR = 5,
    EFFECT_WORLD_MIN = 6,
    EFFECT_WORLD_NOFOG = 7,
    EFFECT_FE = 8,
    EFFECT_DEPTH_WORLD = 9,
    EFFECT_DEPTH_WORLD_HEADLIGHT = 10,
    EFFECT_DEPTH_WORLD_REFLECT = 11,
    EFFECT_DEPTH_WORLD_HEADLIGHT_REFLECT = 12,
    EFFECT_WORLD_NODEPTH = 13,
    EFFECT_WORLD_HEADLIGHT_NODEPTH = 14,
    EFFECT_FILTER = 15,
    EFFECT_OVERBRIGHT = 16,
    EFFECT_SCREENFILTER = 17,
    EFFECT_DEPTH_OF_FIELD = 18,
    EFFECT_RAIN_DROP = 19,
    EFFECT_SKYMORPH = 20,
    EFFECT_HORIZON_FOG = 21,
    EFFECT_RUNWAYLIGHT = 22,
    NUM_EFFECTS = 23,
};

// The parameter table's slots, in order; the effect files name these semantics.
enum eEffectParameter
{
    EPARAM_AMBIENT,
    EPARAM_AMBIENTCOEFF,
    EPARAM_BLENDSTATE,
    EPARAM_BASEMINTEXTUREFILTER,
    EPARAM_BASEMAGTEXTUREFILTER,
    EPARAM_BASETEXTUREFILTERPARAM,
    EPARAM_BLENDMATRICES,
    EPARAM_DIFFUSEMAP,
    EPARAM_DIFFUSEMIN,
    EPARAM_DIFFUSERANGE,
    EPARAM_DIFFUSETEX,
    EPARAM_DISPLACEMAP,
    EPARAM_DOFFALLOFF,
    EPARAM_DOFOFFSET1,
    EPARAM_DOFOFFSET2,
    EPARAM_ENVMAPANGE,
    EPARAM_ENVMAPMIN,
    EPARAM_ENVMAPPOWER,
    EPARAM_ENVMAPTEXTURE,
    EPARAM_FECOLORWRITEFLAG,
    EPARAM_FILTERBLEND,
    EPARAM_FILTERTEXTURE0,
    EPARAM_FILTERTEXTURE1,
    EPARAM_FILTERTEXTURE2,
    EPARAM_FILTERTEXTURE3,
    EPARAM_FILTERWEIGHTS,
    EPARAM_FOCALRANGE,
    EPARAM_FOGCOLOR,
    EPARAM_FOGON,
    EPARAM_FOGVALUE,
    EPARAM_GAINMAP,
    EPARAM_HARMONIC,
    EPARAM_HEADLIGHTCLIPMAT,
    EPARAM_HEADLIGHTCLIPTEX,
    EPARAM_HEADLIGHTCOLOR,
    EPARAM_HEADLIGHTTEX,
    EPARAM_HEADLIGHTWVP,
    EPARAM_LOCALEYEPOS,
    EPARAM_MOTIONALPHA,
    EPARAM_OVERBRIGHTGREYSCALE,
    EPARAM_OVERBRIGHTOFFSET,
    EPARAM_RAINDROPOFFSET,
    EPARAM_RAINDROPALPHA,
    EPARAM_RAMPMAP,
    EPARAM_REFLECTEDPROJ,
    EPARAM_REFLECTEDTEX,
    EPARAM_REFLECTEDTEXMIN,
    EPARAM_SATURATIONSCALE,
    EPARAM_SCREENOFFSET,
    EPARAM_SPECULARMIN,
    EPARAM_SPECULARPOWER,
    EPARAM_SPECULARRANGE,
    EPARAM_SKYMORPHALPHA,
    EPARAM_SKYMORPHALPHA2,
    EPARAM_SKYMORPHTEXTURE,
    EPARAM_TEXTUREOFFSET,
    EPARAM_TEXTUREOFFSETMATRIX,
    EPARAM_TINTCOLOR,
    EPARAM_WORLDVIEW,
    EPARAM_WORLDVIEWPROJECTION,
    NUM_EFFECT_PARAMETERS,
};

enum
{
    MAX_EFFECT_TECHNIQUES = 16,
    MAX_EFFECT_PASSES = 16,
    BLENDSTATE_VALUES = 5,
};

struct eEffectParameterSlot
{
    char Name[33];
    uint32_t Hash;              // bStringHash of the name
    RenderEffectHandle Handle;  // 0 when the effect lacks the parameter
};

// One effect slot. The start hook binds what the slot's kind needs when a
// pass begins; the end hook does nothing.
class eEffect
{
public:
    explicit eEffect(int slot);
    virtual ~eEffect();
    virtual void Start();
    virtual void End();

    // Loads the slot's effect file; false when it fails to load (the effect
    // then has no technique and is not valid).
    bool Load();
    // Fills the parameter handles by semantic; again after every reset.
    void FindParameters();
    void Release();

    bool IsValid() const { return Technique != 0; }
    bool IsShader() const { return ShaderFlag; }
    bool Has(eEffectParameter p) const { return Parameters[p].Handle != 0; }
    RenderEffectHandle GetHandle(eEffectParameter p) const { return Parameters[p].Handle; }

    // Setters by table slot; a parameter the effect lacks is left alone.
    void SetInt(eEffectParameter p, int32_t value);
    void SetIntArray(eEffectParameter p, const int32_t *values, uint32_t count);
    void SetFloat(eEffectParameter p, float value);
    void SetVector(eEffectParameter p, const float *vector4);
    void SetVectorArray(eEffectParameter p, const float *vectors4, uint32_t count);
    void SetMatrix(eEffectParameter p, const bMatrix4 &matrix);
    void SetMatrixArray(eEffectParameter p, const bMatrix4 *matrices, uint32_t count);
    void SetTexture(eEffectParameter p, RenderBaseTexture *texture);

    // The protocol of a draw: Begin makes the effect current, runs the start
    // hook, sets the vertex declaration and begins the technique; End runs the
    // end hook and ends it, leaving no effect current.
    void Begin();
    void CommitChanges();
    void BeginPass(int pass);
    void EndPass();
    void EndEffect();

    // Draws the chosen technique, or its twin without the environment term when off (an effect
    // whose chosen technique has a "<name>NoEnvironment" twin; the others ignore it). Between frames
    // only: the twin is exact only while every draw's environment colours are zero.
    void SetEnvironmentTerm(bool on);

    int Slot;
    int Stride;                 // of the slot's vertex layout
    int TechniqueIndex;         // -1 before a technique is chosen
    RenderEffectHandle Technique;
    RenderEffectHandle NoEnvironmentTechnique; // the chosen technique's twin, 0 when it has none
    bool EnvironmentTermOff;    // the twin is the current technique
    int NumPasses;
    bool ShaderFlag;            // the technique's "shader" annotation is nonzero
    eEffectParameterSlot Parameters[NUM_EFFECT_PARAMETERS];
    ID3DXEffect *Effect;
    RenderVertexDeclaration *Declaration;
};

// Loads the 23 effects (creating the objects the first time), then the headlight clip ramp.
void eLoadEffects();
// Releases every effect, its declaration, the pool and the clip ramp.
void eReleaseEffects();
// The effects' part of a device reset.
void eEffectsOnLostDevice();
void eEffectsOnResetDevice();

eEffect *eGetEffect(int slot);
// Whether a slot's effect chose a technique that validates, and its index (-1 when none).
bool eIsEffectValid(int slot);
int eGetEffectTechnique(int slot);
eEffect *eGetCurrentEffect();
// Forgets the current effect without ending it (the frame and target changes start clean).
void eClearCurrentEffect();
// The resource name of a slot ("IDI_WORLD_FX").
const char *eGetEffectResourceName(int slot);
// The vertex stride of a slot's layout: 60 skinned, 36 car, 48 the filters, 24 the rest.
inline int eGetEffectStride(int slot)
{
    if (slot == EFFECT_WORLD_BONE) return 60;
    if (slot == EFFECT_CAR) return 36;
    if (slot == EFFECT_FILTER || slot == EFFECT_OVERBRIGHT || slot == EFFECT_DEPTH_OF_FIELD) return 48;
    return 24;
}

// Alpha test and blending: into the block while an effect is current, else the device's states.
void eSetAlphaTest(int enable, int reference);
void eSetBlend(int enable, int source, int destination);
void eCommitBlendState();
const int32_t *eGetBlendState();
// The defaults restored between passes.
void eSetFrameDefaultStates();

// The 64 x 1 headlight clip ramp.
RenderTexture *eGetHeadlightClipRamp();
// The headlight colour of the fixed-function techniques, as the texture factor.
uint32_t eGetHeadlightTextureFactor();

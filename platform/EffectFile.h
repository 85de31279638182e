#pragma once
// The text format of effect files: parameters, techniques with annotations,
// passes whose states are constants or read a parameter, and GLSL 330 code.
// Both render backends read it.
//
//   # comments run to the end of the line (so do // comments)
//   shared float4x4 WorldViewProj : WORLDVIEWPROJECTION;
//   float4 FogColour : FOGCOLOR = {0.5, 0.5, 0.5, 1};
//   int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};
//   texture DiffuseMap : DIFFUSEMAP;
//
//   technique Shaded < int shader = 1; >
//   {
//       pass P0
//       {
//           ZEnable = TRUE;
//           AlphaTestEnable = BlendState[0];
//           SrcBlend = BlendState[3];
//           Texture[0] = DiffuseMap;
//           MinFilter[0] = LINEAR;
//           VertexShader = TransformVertex;
//           PixelShader = ShadePixel;
//       }
//   }
//
//   glsl vertex
//   ... GLSL 330 (declarations and the entry functions) ...
//   endglsl
//   glsl fragment
//   #include "WORLD_FOG_PIXEL"
//   ...
//   endglsl
//
// Types: bool, int, float, float2, float3, float4, float4x4 and texture; any
// but texture may be an array ([N]). "shared" parameters are shared by every
// effect of an effect pool that declares them with the same name and type.
// Pass states are the render states, the indexed sampler states
// (MinFilter[n] ...), texture stage states (ColorOp[n] ...), Texture[n], the
// transforms (WorldTransform[0], ViewTransform, ProjectionTransform,
// TextureTransform[n]) and the two shader entries; a pass without shader
// entries draws with the fixed-function program. A value is a number, a value
// name of the state (LESSEQUAL, SRCALPHA ...; several joined with |), or a
// parameter, whole or one element (BlendState[3]), read when the pass begins
// and at CommitChanges.
//
// Vertex entries are functions "vec4 name()" that return the clip-space
// position (Direct3D conventions) and write their own outputs; fragment entries
// are "vec4 name()" returning the colour. The vertex inputs are vx_Position,
// vx_Normal, vx_Color, vx_Color1, vx_TexCoord0..7, vx_BlendWeight and
// vx_BlendIndices; textures are read through vx_Texture0..7 (2-D) and
// vx_Cube0..7 (cube). Matrices arrive so that "M * v" is Direct3D's v M.

#include <cstdint>
#include <string>
#include <vector>

enum EffectParameterType : uint8_t
{
    EFFECT_TYPE_BOOL = 0,
    EFFECT_TYPE_INT = 1,
    EFFECT_TYPE_FLOAT = 2,
    EFFECT_TYPE_TEXTURE = 3,
};

enum
{
    EFFECT_NAME_SIZE = 32,
    EFFECT_MAX_PARAMETERS = 256,
    EFFECT_MAX_TECHNIQUES = 64,
    EFFECT_MAX_PASSES = 16,
    EFFECT_MAX_ASSIGNMENTS = 128,   // per pass
    EFFECT_MAX_ANNOTATIONS = 16,    // per technique
    EFFECT_MAX_ELEMENTS = 1024,
    EFFECT_MAX_TEXT = 1 << 20,
};

struct EffectParameterDecl
{
    char Name[EFFECT_NAME_SIZE];
    char Semantic[EFFECT_NAME_SIZE];
    uint8_t Type;        // EFFECT_TYPE_*
    uint8_t Rows;        // 4 for float4x4, else 1
    uint8_t Columns;     // 1..4 (4 for float4x4)
    bool Shared;
    uint16_t Elements;   // 0: not an array
    uint32_t FirstDefault; // index into EffectFileData::Defaults
    uint32_t DefaultCount; // 0: no default (all zero)
};

struct EffectAnnotation
{
    char Name[EFFECT_NAME_SIZE];
    uint8_t Type;        // EFFECT_TYPE_INT, EFFECT_TYPE_FLOAT or EFFECT_TYPE_BOOL
    int32_t IntValue;
    float FloatValue;
};

// What a pass assignment sets.
enum EffectStateClass : uint8_t
{
    EFFECT_STATE_RENDER = 0,   // Id: a render state
    EFFECT_STATE_SAMPLER = 1,  // Id: a sampler state, Index: the sampler
    EFFECT_STATE_STAGE = 2,    // Id: a texture stage state, Index: the stage
    EFFECT_STATE_TEXTURE = 3,  // Index: the stage; the value is a texture parameter
    EFFECT_STATE_TRANSFORM = 4,// Id: a transform state; the value is a matrix parameter
};

struct EffectAssignment
{
    uint8_t Class;       // EffectStateClass
    uint8_t Index;
    uint16_t Id;
    bool FromParameter;
    uint16_t Parameter;  // with FromParameter
    uint16_t Element;    // the element of the parameter read (0 for a whole scalar)
    uint32_t Value;      // the constant otherwise
};

struct EffectPassDecl
{
    char Name[EFFECT_NAME_SIZE];
    uint32_t FirstAssignment;
    uint32_t AssignmentCount;
    int32_t VertexEntry;   // index into Entries, -1: fixed function
    int32_t FragmentEntry;
};

struct EffectTechniqueDecl
{
    char Name[EFFECT_NAME_SIZE];
    uint32_t FirstAnnotation;
    uint32_t AnnotationCount;
    uint32_t FirstPass;
    uint32_t PassCount;
};

struct EffectFileData
{
    std::vector<EffectParameterDecl> Parameters;
    std::vector<uint32_t> Defaults;         // raw 32-bit values (ints, or floats' bits)
    std::vector<EffectTechniqueDecl> Techniques;
    std::vector<EffectAnnotation> Annotations;
    std::vector<EffectPassDecl> Passes;
    std::vector<EffectAssignment> Assignments;
    std::vector<std::string> Entries;       // shader entry names
    std::string VertexCode;                 // the glsl vertex blocks, joined
    std::string FragmentCode;
};

// Finds the text of a fragment that a glsl block includes: false when there is
// none of that name. RenderFindResource (platform/RenderEffect.h) is one.
typedef bool (*EffectIncludeFinder)(const char *name, const char **text, uint32_t *size);

// Parses an effect file. False with a message ("line 12: unknown state
// \"ZEnabel\"") in error when the text is not a valid effect. A glsl block's
// line "#include "NAME"" is replaced by the text findInclude gives for NAME; a
// reader without a finder, an unknown name and a fragment that includes
// another are refused.
bool EffectFileParse(const char *text, size_t length, EffectFileData *out, char *error, size_t errorSize,
                     EffectIncludeFinder findInclude = nullptr);

// The number of 32-bit values a parameter holds.
uint32_t EffectParameterValueCount(const EffectParameterDecl &parameter);

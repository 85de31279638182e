#pragma once
// Effects: the D3DX effect interface over the render device. An effect is read
// from an effect file (platform/EffectFile.h) stored as a named resource of
// the program; it holds parameters (found by index, name or semantic),
// techniques with annotations, and passes that set device states and the
// program of their shader entries. Effects made with one pool share their
// "shared" parameters.
//
// The protocol is D3DX's: SetTechnique, Begin (which remembers the states the
// technique's passes set, unless RENDER_FX_DONOTSAVESTATE, and restores them at
// End), then per pass BeginPass, draws, EndPass. Parameter values reach the
// device only when a pass begins and at CommitChanges, and then only those set
// since the pass's program was last given its values. A null handle (a
// parameter or technique the effect lacks) is refused with
// RENDER_ERR_INVALIDCALL and changes nothing. Textures set on an effect stay
// alive while it holds them but do not stop a device reset. An effect holds
// the device until OnLostDevice, and again after OnResetDevice: a device reset
// is refused while an effect has not been told the device is lost.

#include "platform/RenderDevice.h"

#include <cstdint>

typedef uint32_t RenderEffectHandle; // 0: none

enum : uint32_t
{
    RENDER_FX_DONOTSAVESTATE = 1,
    RENDER_FX_DONOTSAVESHADERSTATE = 2,
    RENDER_FX_DONOTSAVESAMPLERSTATE = 4,
};

struct RenderEffectDesc
{
    uint32_t Parameters;
    uint32_t Techniques;
};

struct RenderEffectParameterDesc
{
    const char *Name;
    const char *Semantic;   // null when the parameter has none
    uint32_t Type;          // EFFECT_TYPE_* of platform/EffectFile.h
    uint32_t Rows;
    uint32_t Columns;
    uint32_t Elements;      // 0: not an array
    uint32_t Annotations;
    uint32_t Bytes;
};

struct RenderEffectTechniqueDesc
{
    const char *Name;
    uint32_t Passes;
    uint32_t Annotations;
};

struct RenderEffectData;
struct RenderEffectPoolData;

// A block of bytes handed out by the effect calls (compile errors).
class ID3DXBuffer
{
public:
    void *GetBufferPointer();
    uint32_t GetBufferSize();
    uint32_t AddRef();
    uint32_t Release();

    uint32_t RefCount = 1;
    char *Bytes = nullptr;
    uint32_t Size = 0;
};

class ID3DXEffectPool
{
public:
    uint32_t AddRef();
    uint32_t Release();

    RenderEffectPoolData *Data = nullptr;
};

class ID3DXEffect
{
public:
    uint32_t AddRef();
    uint32_t Release();
    RenderResult GetDevice(RenderDevice **out);
    RenderResult GetPool(ID3DXEffectPool **out);
    RenderResult GetDesc(RenderEffectDesc *out);

    // Parameters: parent must be 0 (top-level parameters only).
    RenderEffectHandle GetParameter(RenderEffectHandle parent, uint32_t index);
    RenderEffectHandle GetParameterByName(RenderEffectHandle parent, const char *name);
    // Semantics match without regard to case.
    RenderEffectHandle GetParameterBySemantic(RenderEffectHandle parent, const char *semantic);
    RenderResult GetParameterDesc(RenderEffectHandle parameter, RenderEffectParameterDesc *out);

    RenderEffectHandle GetTechnique(uint32_t index);
    RenderEffectHandle GetTechniqueByName(const char *name);
    RenderResult GetTechniqueDesc(RenderEffectHandle technique, RenderEffectTechniqueDesc *out);
    RenderEffectHandle GetPass(RenderEffectHandle technique, uint32_t index);
    RenderEffectHandle GetAnnotationByName(RenderEffectHandle object, const char *name);
    // RENDER_OK when the technique's passes can draw on this device.
    RenderResult ValidateTechnique(RenderEffectHandle technique);
    RenderResult SetTechnique(RenderEffectHandle technique);
    RenderEffectHandle GetCurrentTechnique();

    RenderResult Begin(uint32_t *passes, uint32_t flags);
    RenderResult BeginPass(uint32_t pass);
    RenderResult CommitChanges();
    RenderResult EndPass();
    RenderResult End();

    // Setters convert between bools, ints and floats as D3DX does; counts are
    // in values (SetIntArray), vectors (SetVectorArray) or matrices.
    RenderResult SetBool(RenderEffectHandle parameter, bool value);
    RenderResult SetInt(RenderEffectHandle parameter, int32_t value);
    RenderResult SetIntArray(RenderEffectHandle parameter, const int32_t *values, uint32_t count);
    RenderResult SetFloat(RenderEffectHandle parameter, float value);
    RenderResult SetFloatArray(RenderEffectHandle parameter, const float *values, uint32_t count);
    RenderResult SetVector(RenderEffectHandle parameter, const float *vector4);
    RenderResult SetVectorArray(RenderEffectHandle parameter, const float *vectors4, uint32_t count);
    RenderResult SetMatrix(RenderEffectHandle parameter, const RenderMatrix *matrix);
    RenderResult SetMatrixArray(RenderEffectHandle parameter, const RenderMatrix *matrices, uint32_t count);
    RenderResult SetTexture(RenderEffectHandle parameter, RenderBaseTexture *texture);
    // Readers: parameters and annotations.
    RenderResult GetBool(RenderEffectHandle handle, bool *out);
    RenderResult GetInt(RenderEffectHandle handle, int32_t *out);
    RenderResult GetFloat(RenderEffectHandle handle, float *out);
    RenderResult GetIntArray(RenderEffectHandle parameter, int32_t *out, uint32_t count);
    RenderResult GetFloatArray(RenderEffectHandle parameter, float *out, uint32_t count);
    RenderResult GetMatrix(RenderEffectHandle parameter, RenderMatrix *out);
    RenderResult GetTexture(RenderEffectHandle parameter, RenderBaseTexture **out);

    RenderResult OnLostDevice();
    RenderResult OnResetDevice();

    RenderEffectData *Data = nullptr;
};

RenderResult D3DXCreateEffectPool(ID3DXEffectPool **out);
// Reads an effect from text. errors (when given) receives the reason of a
// failure as text.
RenderResult D3DXCreateEffect(RenderDevice *device, const void *data, uint32_t length, const void *defines,
                              void *include, uint32_t flags, ID3DXEffectPool *pool, ID3DXEffect **out,
                              ID3DXBuffer **errors);
// Reads the effect stored as the program's resource of that name (names
// match without regard to case); module, defines and include are not used.
RenderResult D3DXCreateEffectFromResourceA(RenderDevice *device, void *module, const char *resource,
                                           const void *defines, void *include, uint32_t flags,
                                           ID3DXEffectPool *pool, ID3DXEffect **out, ID3DXBuffer **errors);

// The program's resources: tables of named texts that the program registers
// at start-up (effect files are embedded this way). The tables must outlive
// their use; a later table wins over an earlier one for the same name.
struct RenderResourceEntry
{
    const char *Name;
    const char *Data;
    uint32_t Size;
};

void RenderRegisterResources(const RenderResourceEntry *entries, uint32_t count);
bool RenderFindResource(const char *name, const char **data, uint32_t *size);

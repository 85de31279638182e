// The vertex and pixel shaders of the device layer. A vertex shader is a
// declaration token stream (streams and registers of the vertex data) and a
// function token stream; shaders with equal declaration and function tokens
// share one device shader, counted, until the last release. The layer keeps
// the tokens, so that a device reset can make the device objects again.
#pragma once

#include "platform/RenderDevice.h"

#include <cstdint>

namespace ZJGL
{

struct VertexShaderRecord
{
    uint32_t *Declaration;  // the layer's copies of the tokens
    uint32_t DeclarationCount;
    uint32_t *Function;
    uint32_t FunctionCount;
    RenderVertexDeclaration *DeviceDeclaration;
    RenderVertexShader *DeviceShader;
    int32_t Software;       // made while the hardware runs no vertex shaders
    int32_t RefCount;
    VertexShaderRecord *Next;
};

// A pixel shader's tokens. The device draws every pass with the program of
// its vertex shader, so a bound pixel shader only stops the texture stages.
struct PixelShaderRecord
{
    uint32_t *Function;
    uint32_t FunctionCount;
    int32_t RefCount;
    PixelShaderRecord *Next;
};

// Declaration tokens: a stream token (1 << 29 | stream), register tokens
// (2 << 29 | type << 16 | register; types FLOAT1-4, D3DCOLOR, UBYTE4;
// registers 0 position, 1 blend weight, 2 blend indices, 3 normal, 5 diffuse,
// 6 specular, 7-14 texture coordinates 0-7), skip tokens
// (2 << 29 | 1 << 28 | words << 16) and the end token 0xFFFFFFFF. Fills the
// elements with the end element; false for tokens of another shape.
bool DeclarationFromTokens(const uint32_t *tokens, uint32_t count, RenderVertexElement *out, uint32_t outCount);

// A shader shared with an equal one when there is one; null when the tokens
// are refused or memory runs out.
VertexShaderRecord *CreateLayerVertexShader(const uint32_t *declaration, uint32_t declarationCount,
                                            const uint32_t *function, uint32_t functionCount);
void ReleaseLayerVertexShader(VertexShaderRecord *shader);
// Binds a shader's declaration and program (null: the fixed-function
// pipeline); a software shader switches software vertex processing on.
bool BindLayerVertexShader(VertexShaderRecord *shader);

// Binds the declaration of a flexible vertex format (made once per format
// and device) for fixed-function draws; false for a format it cannot make.
bool BindLayerFVF(uint32_t fvf);

PixelShaderRecord *CreateLayerPixelShader(const uint32_t *function, uint32_t functionCount);
void ReleaseLayerPixelShader(PixelShaderRecord *shader);
void BindLayerPixelShader(PixelShaderRecord *shader);
bool PixelShaderBound();

// The shaders' device objects go before a reset and come back after it.
void ReleaseShaderDeviceObjects();
void RestoreShaderDeviceObjects();
// Frees every shader (the layer's end).
void DestroyLayerShaders();

// The vertex shaders alive (for tests).
uint32_t LayerVertexShaderCount();

} // namespace ZJGL

# Skinned models: each vertex moved by up to three bones of a sixteen-matrix
# palette, lit by the model's light context.

float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4x4 WorldView : WORLDVIEW;
float4x4 TexOffsetMatrix : TEXTUREOFFSETMATRIX;
float4 TexOffset : TEXTUREOFFSET = {0, 0, 0, 0};
int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};
int BaseMinFilter : BASEMINTEXTUREFILTER = 2;
int BaseMagFilter : BASEMAGTEXTUREFILTER = 2;
int BaseAnisotropy : BASETEXTUREFILTERPARAM = 1;
texture DiffuseMap : DiffuseMap;
shared int FogOn : FOGON = 0;
shared float4 FogValue : FOGVALUE = {250, 0.004, 0.6, 0};
shared int FogColour : FOGCOLOR = 0;
shared float FocalRange : FOCALRANGE = 0.009;
float4 Harmonic[10] : HARMONIC;
float4 LocalEyePosition : LOCALEYEPOS = {0, 0, 3, 1};
float4 DiffuseMin : DIFFUSEMIN = {0.5, 0.5, 0.5, 0};
float4 DiffuseRange : DIFFUSERANGE = {0.5, 0.5, 0.5, 0};
int AmbientCoefficient : AMBIENTCOEFF = 0;
float4x4 BlendMatrices[16] : BLENDMATRICES;

technique Shaded < int shader = 1; >
{
    pass P0
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        Texture[0] = DiffuseMap;
        MinFilter[0] = BaseMinFilter;
        MagFilter[0] = BaseMagFilter;
        MipFilter[0] = POINT;
        MaxAnisotropy[0] = BaseAnisotropy;
        ColorWriteEnable = RED | GREEN | BLUE | ALPHA;
        VertexShader = LitVertex;
        PixelShader = LitPixel;
    }
    pass P1
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = FALSE;
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        Texture[0] = DiffuseMap;
        MinFilter[0] = BaseMinFilter;
        MagFilter[0] = BaseMagFilter;
        MipFilter[0] = POINT;
        MaxAnisotropy[0] = BaseAnisotropy;
        ColorWriteEnable = ALPHA;
        VertexShader = LitVertex;
        PixelShader = DepthPixel;
    }
}

technique Fixed < int shader = 0; >
{
    pass P0
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        Texture[0] = DiffuseMap;
        MinFilter[0] = BaseMinFilter;
        MagFilter[0] = BaseMagFilter;
        MipFilter[0] = POINT;
        MaxAnisotropy[0] = BaseAnisotropy;
        Lighting = TRUE;
        SpecularEnable = TRUE;
        DiffuseMaterialSource = MATERIAL;
        AmbientMaterialSource = MATERIAL;
        Ambient = AmbientCoefficient;
        ColorOp[0] = MODULATE;
        ColorArg1[0] = TEXTURE;
        ColorArg2[0] = DIFFUSE;
        AlphaOp[0] = SELECTARG1;
        AlphaArg1[0] = TEXTURE;
        ColorOp[1] = DISABLE;
        AlphaOp[1] = DISABLE;
    }
}

glsl vertex
uniform mat4 WorldViewProj;
uniform mat4 WorldView;
uniform mat4 TexOffsetMatrix;
uniform mat4 BlendMatrices[16];
out vec4 v_Colour;
out vec2 v_Uv;
out vec3 v_Normal;
out vec3 v_Position;
out float v_Distance;
#include "WORLD_FOG_VERTEX"

vec4 LitVertex()
{
    // Up to three bones of a palette of sixteen, by weight.
    vec4 position = vec4(0.0);
    vec3 normal = vec3(0.0);
    for (int i = 0; i < 3; i++)
    {
        mat4 bone = BlendMatrices[int(vx_BlendIndices[i]) & 15];
        position += vx_BlendWeight[i] * (bone * vec4(vx_Position.xyz, 1.0));
        normal += vx_BlendWeight[i] * (bone * vec4(vx_Normal, 0.0)).xyz;
    }
    if (position.w == 0.0) position = vec4(vx_Position.xyz, 1.0);
    if (dot(normal, normal) == 0.0) normal = vx_Normal;
    v_Colour = vx_Color;
    v_Uv = (TexOffsetMatrix * vec4(vx_TexCoord0.xy, 1.0, 0.0)).xy;
    v_Normal = normal;
    v_Position = position.xyz;
    v_Distance = (WorldView * position).z;
    SetFog(v_Distance);
    return WorldViewProj * position;
}
endglsl
glsl fragment
uniform float FocalRange;
uniform vec4 Harmonic[10];
uniform vec4 LocalEyePosition;
uniform vec4 DiffuseMin;
uniform vec4 DiffuseRange;
in vec4 v_Colour;
in vec2 v_Uv;
in vec3 v_Normal;
in vec3 v_Position;
in float v_Distance;

#include "WORLD_FOG_PIXEL"

// The irradiance of the ten harmonic groups in a model-space direction.
vec4 Irradiance(vec3 n)
{
    return Harmonic[0] + Harmonic[1] * n.x * n.x + Harmonic[2] * n.y * n.y + Harmonic[3] * n.z * n.z +
           Harmonic[4] * n.x * n.y + Harmonic[5] * n.x * n.z + Harmonic[6] * n.y * n.z + Harmonic[7] * n.x +
           Harmonic[8] * n.y + Harmonic[9] * n.z;
}

vec3 Diffuse(vec3 n)
{
    return DiffuseMin.rgb + DiffuseRange.rgb * max(Irradiance(n).rgb, vec3(0.0));
}

vec4 LitPixel()
{
    vec4 base = texture(vx_Texture0, v_Uv) * v_Colour;
    return vec4(ApplyFog(base.rgb * Diffuse(normalize(v_Normal))), base.a);
}

vec4 DepthPixel()
{
    return vec4(0.0, 0.0, 0.0, clamp(v_Distance * FocalRange, 0.0, 1.0));
}
endglsl

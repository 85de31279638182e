# Cars: the body lit by the light context's irradiance, with a highlight and
# the environment cube (the dynamic one while racing). A plainer shader
# technique without the cube comes second, the device's own lights third.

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
float4 SpecularMin : SPECULARMIN = {0, 0, 0, 0};
float4 SpecularRange : SPECULARRANGE = {0, 0, 0, 0};
float SpecularPower : SPECULARPOWER = 8;
float4 EnvMapMin : ENVMAPMIN = {0, 0, 0, 0};
float4 EnvMapRange : ENVMAPANGE = {0, 0, 0, 0};
float EnvMapPower : ENVMAPPOWER = 1;
texture EnvMap : EnvMapTexture;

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
        Texture[1] = EnvMap;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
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
        Texture[1] = EnvMap;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        ColorWriteEnable = ALPHA;
        VertexShader = LitVertex;
        PixelShader = DepthPixel;
    }
}

technique Plain < int shader = 1; >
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
        VertexShader = LitVertex;
        PixelShader = PlainPixel;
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

# The shaded technique's twin for frames whose environment term is nothing
# (the environment map turned off sets its colours to zero): the same passes and
# states, with a pixel shader that neither samples the cube nor works out the
# fresnel power. Kept last so that the techniques before it keep their places.
technique ShadedNoEnvironment < int shader = 1; >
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
        Texture[1] = EnvMap;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        ColorWriteEnable = RED | GREEN | BLUE | ALPHA;
        VertexShader = LitVertex;
        PixelShader = LitNoEnvironmentPixel;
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
        Texture[1] = EnvMap;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        ColorWriteEnable = ALPHA;
        VertexShader = LitVertex;
        PixelShader = DepthPixel;
    }
}

glsl vertex
uniform mat4 WorldViewProj;
uniform mat4 WorldView;
uniform mat4 TexOffsetMatrix;
uniform vec4 Harmonic[10];
uniform vec4 LocalEyePosition;
uniform float SpecularPower;
uniform float EnvMapPower;
out vec4 v_Colour;
out vec2 v_Uv;
out vec3 v_Normal;
// The way from the surface to the eye, not normalised: linear in the position, so interpolated
// it is what a pixel would work out from its own position.
out vec3 v_ToEye;
out float v_Distance;
// The light's mean direction and the highlight's and the environment's powers, the same at every
// vertex of a draw.
flat out vec3 v_Mean;
flat out vec2 v_Powers;
#include "WORLD_FOG_VERTEX"

vec4 LitVertex()
{
    vec4 position = vec4(vx_Position.xyz, 1.0);
    vec3 normal = vx_Normal;
    v_Colour = vx_Color;
    v_Uv = (TexOffsetMatrix * vec4(vx_TexCoord0.xy, 1.0, 0.0)).xy;
    v_Normal = normal;
    v_ToEye = LocalEyePosition.xyz - position.xyz;
    v_Mean = normalize(vec3(Harmonic[7].w, Harmonic[8].w, Harmonic[9].w) + vec3(0.0, 0.0, 1e-4));
    v_Powers = vec2(max(SpecularPower, 1.0), max(EnvMapPower, 0.1));
    v_Distance = (WorldView * position).z;
    SetFog(v_Distance);
    return WorldViewProj * position;
}
endglsl
glsl fragment
uniform float FocalRange;
uniform vec4 Harmonic[10];
uniform vec4 DiffuseMin;
uniform vec4 DiffuseRange;
uniform vec4 SpecularMin;
uniform vec4 SpecularRange;
uniform vec4 EnvMapMin;
uniform vec4 EnvMapRange;
in vec4 v_Colour;
in vec2 v_Uv;
in vec3 v_Normal;
in vec3 v_ToEye;
in float v_Distance;
flat in vec3 v_Mean;
flat in vec2 v_Powers;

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

// Diffuse light from the irradiance, a highlight along the light's mean
// direction and the environment cube toward grazing angles. What is the same
// for the whole draw or linear across a triangle comes from the vertices.
vec4 LitPixel()
{
    vec4 base = texture(vx_Texture0, v_Uv) * v_Colour;
    vec3 n = normalize(v_Normal);
    vec3 toEye = normalize(v_ToEye);
    vec3 mirrored = reflect(-toEye, n);
    float highlight = pow(max(dot(mirrored, v_Mean), 0.0), v_Powers.x);
    float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), v_Powers.y);
    vec3 environment = texture(vx_Cube1, mirrored).rgb;
    vec3 colour = base.rgb * Diffuse(n) + (SpecularMin.rgb + SpecularRange.rgb * highlight) +
                  environment * (EnvMapMin.rgb + EnvMapRange.rgb * fresnel);
    return vec4(ApplyFog(colour), base.a);
}

// LitPixel for a draw whose environment colours are zero: its environment term is exactly zero.
vec4 LitNoEnvironmentPixel()
{
    vec4 base = texture(vx_Texture0, v_Uv) * v_Colour;
    vec3 n = normalize(v_Normal);
    vec3 toEye = normalize(v_ToEye);
    vec3 mirrored = reflect(-toEye, n);
    float highlight = pow(max(dot(mirrored, v_Mean), 0.0), v_Powers.x);
    vec3 colour = base.rgb * Diffuse(n) + (SpecularMin.rgb + SpecularRange.rgb * highlight);
    return vec4(ApplyFog(colour), base.a);
}

vec4 PlainPixel()
{
    vec4 base = texture(vx_Texture0, v_Uv) * v_Colour;
    return vec4(ApplyFog(base.rgb * Diffuse(normalize(v_Normal))), base.a);
}

vec4 DepthPixel()
{
    return vec4(0.0, 0.0, 0.0, clamp(v_Distance * FocalRange, 0.0, 1.0));
}
endglsl

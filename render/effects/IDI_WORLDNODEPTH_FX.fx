# The world without depth output: strips, glows and blended surfaces that
# leave the depth buffer as it is.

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
        ZWriteEnable = FALSE;
        VertexShader = WorldVertex;
        PixelShader = WorldPixel;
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
        ZWriteEnable = FALSE;
        Lighting = FALSE;
        ColorOp[0] = MODULATE;
        ColorArg1[0] = TEXTURE;
        ColorArg2[0] = DIFFUSE;
        AlphaOp[0] = MODULATE;
        AlphaArg1[0] = TEXTURE;
        AlphaArg2[0] = DIFFUSE;
        ColorOp[1] = DISABLE;
        AlphaOp[1] = DISABLE;
        VertexShader = FixedVertex;
        PixelShader = FixedPixel;
    }
}

glsl vertex
uniform mat4 WorldViewProj;
uniform mat4 WorldView;
uniform mat4 TexOffsetMatrix;
// The device transforms of the fixed-function technique.
uniform mat4 vx_World;
uniform mat4 vx_View;
uniform mat4 vx_Projection;
out vec4 v_Colour;
out vec2 v_Uv;
out float v_Distance;
#include "WORLD_FOG_VERTEX"

vec2 ScrolledUv()
{
    return (TexOffsetMatrix * vec4(vx_TexCoord0.xy, 1.0, 0.0)).xy;
}

vec4 WorldVertex()
{
    vec4 position = vec4(vx_Position.xyz, 1.0);
    v_Colour = vx_Color;
    v_Uv = ScrolledUv();
    v_Distance = (WorldView * position).z;
    SetFog(v_Distance);
    return WorldViewProj * position;
}

vec4 FixedVertex()
{
    vec4 position = vec4(vx_Position.xyz, 1.0);
    vec4 eye = vx_View * (vx_World * position);
    v_Colour = vx_Color;
    v_Uv = vx_TexCoord0.xy;
    v_Distance = eye.z;
    SetFog(v_Distance);
    return vx_Projection * eye;
}
endglsl
glsl fragment
in vec4 v_Colour;
in vec2 v_Uv;
in float v_Distance;

#include "WORLD_FOG_PIXEL"

vec4 WorldPixel()
{
    vec4 base = texture(vx_Texture0, v_Uv) * v_Colour;
    vec3 colour = base.rgb;
    colour = ApplyFog(colour);
    return vec4(colour, base.a);
}

vec4 FixedPixel()
{
    vec4 base = texture(vx_Texture0, v_Uv) * v_Colour;
    vec3 colour = base.rgb;
    colour = ApplyFog(colour);
    return vec4(colour, base.a);
}
endglsl

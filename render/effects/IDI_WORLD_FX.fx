# The world's geometry: textured, coloured by its vertices, fogged with the
# player view's fog. A second pass writes the depth-of-field distance into
# alpha when the frame's focus is known. Pass states hold until the effect
# ends, so the first pass opens all four channels again after the second
# pass of the mesh before it wrote alpha alone.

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
        VertexShader = WorldVertex;
        PixelShader = WorldPixel;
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
        VertexShader = WorldVertex;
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
uniform float FocalRange;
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

vec4 DepthPixel()
{
    float coverage = texture(vx_Texture0, v_Uv).a * v_Colour.a;
    return vec4(0.0, 0.0, 0.0, coverage > 0.0 ? clamp(v_Distance * FocalRange, 0.0, 1.0) : 0.0);
}

vec4 FixedPixel()
{
    vec4 base = texture(vx_Texture0, v_Uv) * v_Colour;
    vec3 colour = base.rgb;
    colour = ApplyFog(colour);
    return vec4(colour, base.a);
}
endglsl

# Headlit blended surfaces without depth output.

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
texture HeadlightMap : HEADLIGHTTEX;
texture HeadlightClip : HEADLIGHTCLIPTEX;
float4x4 HeadlightWvp : HEADLIGHTWVP;
float4x4 HeadlightClipMatrix : HEADLIGHTCLIPMAT;
float4 HeadlightColour : HEADLIGHTCOLOR = {1, 1, 1, 0};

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
        Texture[1] = HeadlightMap;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = HeadlightClip;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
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
        Texture[1] = HeadlightMap;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = HeadlightClip;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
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
uniform mat4 HeadlightWvp;
uniform mat4 HeadlightClipMatrix;
out vec4 v_Colour;
out vec2 v_Uv;
out float v_Distance;
#include "WORLD_FOG_VERTEX"
out vec4 v_Headlight;
out vec4 v_HeadlightClip;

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
    v_Headlight = HeadlightWvp * position;
    v_HeadlightClip = v_Headlight;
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
    v_Headlight = HeadlightWvp * eye;
    v_HeadlightClip = HeadlightClipMatrix * eye;
    return vx_Projection * eye;
}
endglsl
glsl fragment
uniform vec4 HeadlightColour;
uniform vec4 vx_TextureFactor;
in vec4 v_Colour;
in vec2 v_Uv;
in float v_Distance;
in vec4 v_Headlight;
in vec4 v_HeadlightClip;

#include "WORLD_FOG_PIXEL"

// The projector's image where the surface faces the headlights: the
// coordinates (shifted by the projector's bias) back into 0..1, faded by the
// clip ramp along the beam.
vec3 Headlight(vec3 colour, vec3 tint)
{
    if (v_Headlight.w <= 0.0) return colour;
    vec2 ndc = v_Headlight.xy / v_Headlight.w - 0.5;
    vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    float ramp = texture(vx_Texture2, vec2(clamp(v_Headlight.w * 0.01, 0.0, 1.0) * 0.5 + 0.5, 0.5)).r;
    vec3 light = texture(vx_Texture1, uv).rgb * tint * ramp;
    return colour + colour * light;
}

vec4 WorldPixel()
{
    vec4 base = texture(vx_Texture0, v_Uv) * v_Colour;
    vec3 colour = base.rgb;
    colour = Headlight(colour, HeadlightColour.rgb);
    colour = ApplyFog(colour);
    return vec4(colour, base.a);
}

vec4 FixedPixel()
{
    vec4 base = texture(vx_Texture0, v_Uv) * v_Colour;
    vec3 colour = base.rgb;
    colour = Headlight(colour, vx_TextureFactor.rgb);
    colour = ApplyFog(colour);
    return vec4(colour, base.a);
}
endglsl

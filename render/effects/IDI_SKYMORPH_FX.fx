# The morphing sky: the sky texture blended from the previous one of the
# time-of-day sequence by the morph's phase.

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
texture SkyMorphTexture : SKYMORPHTEXTURE;
float SkyMorphAlpha : SKYMORPHALPHA = 0;
int SkyMorphAlpha2 : SKYMORPHALPHA2 = 0;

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
        Texture[1] = SkyMorphTexture;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        VertexShader = SkyVertex;
        PixelShader = SkyPixel;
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
        Texture[1] = SkyMorphTexture;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        Lighting = FALSE;
        TextureFactor = SkyMorphAlpha2;
        ColorOp[0] = SELECTARG1;
        ColorArg1[0] = TEXTURE;
        AlphaOp[0] = SELECTARG1;
        AlphaArg1[0] = TEXTURE;
        ColorOp[1] = BLENDFACTORALPHA;
        ColorArg1[1] = CURRENT;
        ColorArg2[1] = TEXTURE;
        AlphaOp[1] = SELECTARG1;
        AlphaArg1[1] = CURRENT;
        ColorOp[2] = DISABLE;
        AlphaOp[2] = DISABLE;
    }
}

glsl vertex
uniform mat4 WorldViewProj;
uniform mat4 TexOffsetMatrix;
out vec4 v_Colour;
out vec2 v_Uv;

vec4 SkyVertex()
{
    v_Colour = vx_Color;
    v_Uv = (TexOffsetMatrix * vec4(vx_TexCoord0.xy, 1.0, 0.0)).xy;
    return WorldViewProj * vec4(vx_Position.xyz, 1.0);
}
endglsl
glsl fragment
uniform float SkyMorphAlpha;
in vec4 v_Colour;
in vec2 v_Uv;

vec4 SkyPixel()
{
    vec4 current = texture(vx_Texture0, v_Uv);
    vec4 previous = texture(vx_Texture1, v_Uv);
    return mix(previous, current, SkyMorphAlpha) * v_Colour;
}
endglsl

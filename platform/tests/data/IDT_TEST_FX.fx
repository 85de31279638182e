# The render device's test effect: a shaded technique and a fixed-function
# one that draw the same textured, tinted geometry with the blend and alpha
# test states of the BLENDSTATE block.

shared float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4 Tint : TINTCOLOR = {1, 1, 1, 1};
int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};
texture DiffuseMap : DiffuseMap;
float FocalRange : FOCALRANGE = 0.5;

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
        MinFilter[0] = POINT;
        MagFilter[0] = POINT;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        VertexShader = TransformVertex;
        PixelShader = TintedPixel;
    }
}

technique Fixed < int shader = 0; float weight = 0.25; >
{
    pass P0
    {
        Lighting = FALSE;
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        Texture[0] = DiffuseMap;
        MinFilter[0] = POINT;
        MagFilter[0] = POINT;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        ColorOp[0] = MODULATE;
        ColorArg1[0] = TEXTURE;
        ColorArg2[0] = DIFFUSE;
        AlphaOp[0] = MODULATE;
        AlphaArg1[0] = TEXTURE;
        AlphaArg2[0] = DIFFUSE;
        ColorOp[1] = DISABLE;
        AlphaOp[1] = DISABLE;
    }
}

glsl vertex
uniform mat4 WorldViewProj;
out vec4 v_Color;
out vec2 v_Uv;

vec4 TransformVertex()
{
    v_Color = vx_Color;
    v_Uv = vx_TexCoord0.xy;
    return WorldViewProj * vec4(vx_Position.xyz, 1.0);
}
endglsl

glsl fragment
uniform vec4 Tint;
in vec4 v_Color;
in vec2 v_Uv;

vec4 TintedPixel()
{
    return texture(vx_Texture0, v_Uv) * v_Color * Tint;
}
endglsl

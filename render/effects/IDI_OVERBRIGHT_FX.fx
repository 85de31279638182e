# Over-bright: the bright part of the image above the exposure's offset,
# weighted by the grey scale.

int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};
texture FilterTexture0 : FILTERTEXTURE0;
texture FilterTexture1 : FILTERTEXTURE1;
texture FilterTexture2 : FILTERTEXTURE2;
texture FilterTexture3 : FILTERTEXTURE3;
float4 FilterWeights[4] : FILTERWEIGHTS;
float4 OverBrightGrey : OVERBRIGHTGREYSCALE = {0.5882353, 0.5882353, 0.5882353, 0.78431374};
float OverBrightOffset : OVERBRIGHTOFFSET = 0.4;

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
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        Texture[0] = FilterTexture0;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        VertexShader = FilterVertex;
        PixelShader = Bright1;
    }
    pass P1
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        Texture[0] = FilterTexture0;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = FilterTexture1;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        MipFilter[1] = NONE;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        VertexShader = FilterVertex;
        PixelShader = Bright2;
    }
    pass P2
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        Texture[0] = FilterTexture0;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = FilterTexture1;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        MipFilter[1] = NONE;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = FilterTexture2;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        MipFilter[2] = NONE;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        VertexShader = FilterVertex;
        PixelShader = Bright3;
    }
    pass P3
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        Texture[0] = FilterTexture0;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = FilterTexture1;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        MipFilter[1] = NONE;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = FilterTexture2;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        MipFilter[2] = NONE;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        Texture[3] = FilterTexture3;
        MinFilter[3] = LINEAR;
        MagFilter[3] = LINEAR;
        MipFilter[3] = NONE;
        AddressU[3] = CLAMP;
        AddressV[3] = CLAMP;
        VertexShader = FilterVertex;
        PixelShader = Bright4;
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
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        Texture[0] = FilterTexture0;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Lighting = FALSE;
        ColorOp[0] = SELECTARG1;
        ColorArg1[0] = TEXTURE;
        AlphaOp[0] = SELECTARG1;
        AlphaArg1[0] = TEXTURE;
        ColorOp[1] = DISABLE;
        AlphaOp[1] = DISABLE;
    }
    pass P1
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        Texture[0] = FilterTexture0;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = FilterTexture1;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        MipFilter[1] = NONE;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Lighting = FALSE;
        ColorOp[0] = SELECTARG1;
        ColorArg1[0] = TEXTURE;
        AlphaOp[0] = SELECTARG1;
        AlphaArg1[0] = TEXTURE;
        ColorOp[1] = DISABLE;
        AlphaOp[1] = DISABLE;
    }
    pass P2
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        Texture[0] = FilterTexture0;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = FilterTexture1;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        MipFilter[1] = NONE;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = FilterTexture2;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        MipFilter[2] = NONE;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        Lighting = FALSE;
        ColorOp[0] = SELECTARG1;
        ColorArg1[0] = TEXTURE;
        AlphaOp[0] = SELECTARG1;
        AlphaArg1[0] = TEXTURE;
        ColorOp[1] = DISABLE;
        AlphaOp[1] = DISABLE;
    }
    pass P3
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        Texture[0] = FilterTexture0;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = FilterTexture1;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        MipFilter[1] = NONE;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = FilterTexture2;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        MipFilter[2] = NONE;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        Texture[3] = FilterTexture3;
        MinFilter[3] = LINEAR;
        MagFilter[3] = LINEAR;
        MipFilter[3] = NONE;
        AddressU[3] = CLAMP;
        AddressV[3] = CLAMP;
        Lighting = FALSE;
        ColorOp[0] = SELECTARG1;
        ColorArg1[0] = TEXTURE;
        AlphaOp[0] = SELECTARG1;
        AlphaArg1[0] = TEXTURE;
        ColorOp[1] = DISABLE;
        AlphaOp[1] = DISABLE;
    }
}

glsl vertex
out vec4 v_Colour;
out vec2 v_Uv[4];

vec4 FilterVertex()
{
    v_Colour = vx_Color;
    v_Uv[0] = vx_TexCoord0.xy;
    v_Uv[1] = vx_TexCoord1.xy;
    v_Uv[2] = vx_TexCoord2.xy;
    v_Uv[3] = vx_TexCoord3.xy;
    return vec4(vx_Position.xyz, 1.0);
}
endglsl
glsl fragment
uniform vec4 FilterWeights[4];
uniform vec4 OverBrightGrey;
uniform float OverBrightOffset;
in vec4 v_Colour;
in vec2 v_Uv[4];

vec4 Bright1()
{
    vec4 sum = vec4(0.0);
    sum += max(texture(vx_Texture0, v_Uv[0]) - vec4(OverBrightOffset), vec4(0.0)) * OverBrightGrey * FilterWeights[0] * 4.0;
    return sum;
}

vec4 Bright2()
{
    vec4 sum = vec4(0.0);
    sum += max(texture(vx_Texture0, v_Uv[0]) - vec4(OverBrightOffset), vec4(0.0)) * OverBrightGrey * FilterWeights[0] * 4.0;
    sum += max(texture(vx_Texture1, v_Uv[1]) - vec4(OverBrightOffset), vec4(0.0)) * OverBrightGrey * FilterWeights[1] * 4.0;
    return sum;
}

vec4 Bright3()
{
    vec4 sum = vec4(0.0);
    sum += max(texture(vx_Texture0, v_Uv[0]) - vec4(OverBrightOffset), vec4(0.0)) * OverBrightGrey * FilterWeights[0] * 4.0;
    sum += max(texture(vx_Texture1, v_Uv[1]) - vec4(OverBrightOffset), vec4(0.0)) * OverBrightGrey * FilterWeights[1] * 4.0;
    sum += max(texture(vx_Texture2, v_Uv[2]) - vec4(OverBrightOffset), vec4(0.0)) * OverBrightGrey * FilterWeights[2] * 4.0;
    return sum;
}

vec4 Bright4()
{
    vec4 sum = vec4(0.0);
    sum += max(texture(vx_Texture0, v_Uv[0]) - vec4(OverBrightOffset), vec4(0.0)) * OverBrightGrey * FilterWeights[0] * 4.0;
    sum += max(texture(vx_Texture1, v_Uv[1]) - vec4(OverBrightOffset), vec4(0.0)) * OverBrightGrey * FilterWeights[1] * 4.0;
    sum += max(texture(vx_Texture2, v_Uv[2]) - vec4(OverBrightOffset), vec4(0.0)) * OverBrightGrey * FilterWeights[2] * 4.0;
    sum += max(texture(vx_Texture3, v_Uv[3]) - vec4(OverBrightOffset), vec4(0.0)) * OverBrightGrey * FilterWeights[3] * 4.0;
    return sum;
}
endglsl

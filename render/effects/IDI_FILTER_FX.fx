# The four-tap screen filter: pass N sums N + 1 taps of the filter textures,
# each weighted by its four-component weight; the coordinates of every tap come
# with the quad. A second shader technique follows for adapters that draw the
# first one wrongly, then the device's stages, which copy the first tap.

int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};
texture FilterTexture0 : FILTERTEXTURE0;
texture FilterTexture1 : FILTERTEXTURE1;
texture FilterTexture2 : FILTERTEXTURE2;
texture FilterTexture3 : FILTERTEXTURE3;
float4 FilterWeights[4] : FILTERWEIGHTS;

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
        PixelShader = Taps1;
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
        PixelShader = Taps2;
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
        PixelShader = Taps3;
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
        PixelShader = Taps4;
    }
}

technique Shaded2 < int shader = 1; >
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
        PixelShader = Taps1;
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
        PixelShader = Taps2;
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
        PixelShader = Taps3;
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
        PixelShader = Taps4;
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
in vec4 v_Colour;
in vec2 v_Uv[4];

vec4 Taps1()
{
    vec4 sum = vec4(0.0);
    sum += texture(vx_Texture0, v_Uv[0]) * FilterWeights[0];
    return sum;
}

vec4 Taps2()
{
    vec4 sum = vec4(0.0);
    sum += texture(vx_Texture0, v_Uv[0]) * FilterWeights[0];
    sum += texture(vx_Texture1, v_Uv[1]) * FilterWeights[1];
    return sum;
}

vec4 Taps3()
{
    vec4 sum = vec4(0.0);
    sum += texture(vx_Texture0, v_Uv[0]) * FilterWeights[0];
    sum += texture(vx_Texture1, v_Uv[1]) * FilterWeights[1];
    sum += texture(vx_Texture2, v_Uv[2]) * FilterWeights[2];
    return sum;
}

vec4 Taps4()
{
    vec4 sum = vec4(0.0);
    sum += texture(vx_Texture0, v_Uv[0]) * FilterWeights[0];
    sum += texture(vx_Texture1, v_Uv[1]) * FilterWeights[1];
    sum += texture(vx_Texture2, v_Uv[2]) * FilterWeights[2];
    sum += texture(vx_Texture3, v_Uv[3]) * FilterWeights[3];
    return sum;
}
endglsl

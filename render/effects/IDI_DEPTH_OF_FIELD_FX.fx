# Depth of field: the sharp image (its alpha the distance written by the
# depth effects) blended toward the blurred half-size image outside the focus
# range.

int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};
texture FilterTexture0 : FILTERTEXTURE0;
texture FilterTexture1 : FILTERTEXTURE1;
texture FilterTexture2 : FILTERTEXTURE2;
texture FilterTexture3 : FILTERTEXTURE3;
float4 FilterWeights[4] : FILTERWEIGHTS;
float DofFalloff : DOFFALLOFF = 1;
float DofOffset1 : DOFOFFSET1 = 0;
float DofOffset2 : DOFOFFSET2 = 0;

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
        Texture[1] = FilterTexture1;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        MipFilter[1] = NONE;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        VertexShader = FilterVertex;
        PixelShader = FocusPixel;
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
uniform float DofFalloff;
uniform float DofOffset1;
uniform float DofOffset2;
in vec4 v_Colour;
in vec2 v_Uv[4];

vec4 FocusPixel()
{
    vec4 sharp = texture(vx_Texture0, v_Uv[0]);
    vec4 blurred = texture(vx_Texture1, v_Uv[1]);
    float d = sharp.a;
    float blur = clamp(max(d * DofFalloff + DofOffset1, DofOffset2 - d * DofFalloff), 0.0, 1.0);
    return vec4(mix(sharp.rgb, blurred.rgb, blur), 1.0);
}
endglsl

# The bleach-bypass colour grade: the gain curves of the gain map, then the
# ramp map's lift of blue with a loss of saturation, then the tint; each pass
# reads one screen copy and writes the other. The second technique folds the
# first two passes into one.

float4x4 WorldViewProj : WORLDVIEWPROJECTION;
int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};
texture DiffuseMap : DiffuseMap;
texture GainMap : GAINMAP;
texture RampMap : RAMPMAP;
float FilterBlend : FILTERBLEND = 0.8;
float SaturationScale : SATURATIONSCALE = 0.4;
float4 TintColour : TINTCOLOR = {0.025, 0.075, 0.2, 0.3};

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
        Texture[1] = GainMap;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = RampMap;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        VertexShader = ScreenVertex;
        PixelShader = CurvePixel;
    }
    pass P1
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
        Texture[1] = GainMap;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = RampMap;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        VertexShader = ScreenVertex;
        PixelShader = RampPixel;
    }
    pass P2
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
        Texture[1] = GainMap;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = RampMap;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        VertexShader = ScreenVertex;
        PixelShader = TintPixel;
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
        Texture[0] = DiffuseMap;
        MinFilter[0] = POINT;
        MagFilter[0] = POINT;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = GainMap;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = RampMap;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        VertexShader = ScreenVertex;
        PixelShader = CurveRampPixel;
    }
    pass P1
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
        Texture[1] = GainMap;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = RampMap;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        VertexShader = ScreenVertex;
        PixelShader = TintPixel;
    }
}

technique Fixed < int shader = 0; >
{
    pass P0
    {
        Texture[0] = DiffuseMap;
        MinFilter[0] = POINT;
        MagFilter[0] = POINT;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = GainMap;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = RampMap;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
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
        Texture[0] = DiffuseMap;
        MinFilter[0] = POINT;
        MagFilter[0] = POINT;
        MipFilter[0] = NONE;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = GainMap;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        Texture[2] = RampMap;
        MinFilter[2] = LINEAR;
        MagFilter[2] = LINEAR;
        AddressU[2] = CLAMP;
        AddressV[2] = CLAMP;
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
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
uniform mat4 WorldViewProj;
out vec2 v_Uv;

vec4 ScreenVertex()
{
    v_Uv = vx_TexCoord0.xy;
    return WorldViewProj * vec4(vx_Position.xyz, 1.0);
}
endglsl
glsl fragment
uniform float FilterBlend;
uniform float SaturationScale;
uniform vec4 TintColour;
in vec2 v_Uv;

vec3 Curves(vec3 c)
{
    vec4 redGreen = texture(vx_Texture1, vec2(c.g, c.r));
    vec4 blue = texture(vx_Texture1, vec2(0.5, c.b));
    return vec3(redGreen.r, redGreen.g, blue.b);
}

vec3 Ramp(vec3 c)
{
    float luminance = dot(c, vec3(0.3, 0.59, 0.11));
    vec3 grey = mix(c, vec3(luminance), SaturationScale * FilterBlend);
    return vec3(grey.rg, texture(vx_Texture2, vec2(grey.b, 0.5)).b);
}

vec4 CurvePixel()
{
    vec4 c = texture(vx_Texture0, v_Uv);
    return vec4(mix(c.rgb, Curves(c.rgb), FilterBlend), c.a);
}

vec4 RampPixel()
{
    vec4 c = texture(vx_Texture0, v_Uv);
    return vec4(mix(c.rgb, Ramp(c.rgb), FilterBlend), c.a);
}

vec4 CurveRampPixel()
{
    vec4 c = texture(vx_Texture0, v_Uv);
    return vec4(mix(c.rgb, Ramp(Curves(c.rgb)), FilterBlend), c.a);
}

vec4 TintPixel()
{
    vec4 c = texture(vx_Texture0, v_Uv);
    return vec4(mix(c.rgb, clamp(c.rgb + TintColour.rgb, 0.0, 1.0), TintColour.a), c.a);
}
endglsl
